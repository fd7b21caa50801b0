/*
 * Implements the supplier catalogue window, its contacts window and its supplier lookup. Beside
 * the main table, the catalogue opens the purchase headers ComprasE read-only in supplier order.
 * On each record change it rebuilds the charge and credit labels, clears the identifier warnings
 * and, while the chart page is shown, sums the supplier's purchases by month through
 * monthlyPurchases. Consultas reads the first and last supplier keys from a separate read-only
 * opening of the supplier file and passes them, with the offered reports, to the modal query
 * window. A supplier with any non-zero balance cannot be deleted.
 */
#include "catalogues/proveedo.h"

#include "base/error.h"
#include "base/money.h"
#include "catalogues/fieldtext.h"
#include "config/users.h"
#include "reports/runner.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/windownames.h"
#include "sql/consulta.h"

#include <algorithm>
#include <cmath>

namespace catalogues {

namespace {

// The company-file line that names the supplier sheet of "\consulta\".
constexpr int kSupplierFormatLine = 25;

// Gives "" for a field the table lacks, so a pick from a file without an optional column still
// succeeds.
std::string textOf(const store::Table& table, const char* field)
{
    int f = table.fieldIndex(field);
    return f < 0 ? std::string() : displayText(table, f);
}

const GridSpec& contactosProveedorSpec()
{
    // The contacts file is read in supplier-key order, so one supplier's contacts sit together.
    static const GridSpec spec{shell::win::kContactosProveedor,
                               "Contactos del Proveedor",
                               "ContProv.dbf",
                               "ICLAPRO",
                               "CLAVE_P",
                               {{"CLAVE_P", "Proveedor", 6},
                                {"CONTA_P", "Contacto", 30},
                                {"CARGO_P", "Cargo", 20},
                                {"TELEF_P", "Telefono", 15},
                                {"FAXXX_P", "Número de Fax", 15},
                                {"MAILX_P", "Correo Electrónico", 30}}};
    return spec;
}

const GridSpec& conProveeSpec()
{
    static const GridSpec spec{shell::win::kConProvee,
                               "Consulta de Proveedores",
                               "proveedo.dbf",
                               "ICLAPRO",
                               "CLAVE_P",
                               {{"CLAVE_P", "Clave", 6},
                                {"NOMBR_P", "Nombre", 35},
                                {"DIREC_P", "Dirección", 30},
                                {"POBLA_P", "Población", 20},
                                {"RFCXX_P", "R.F.C.", 15},
                                {"TELEF_P", "Telefono", 15}}};
    return spec;
}

} // namespace

const CatalogueSpec& proveedoSpec()
{
    // Built once, on the first call. CLVEN_P's lookup names the salesperson window. SALDO_P and
    // COMPR_P are marked as amounts. copyBack lists the fields written from ProvAux.dbf to the
    // supplier file on Save.
    static const CatalogueSpec spec{
        .className = shell::win::kProveedo,
        .caption = "Proveedores",
        .mainFile = "Proveedo.DBF",
        .keyTag = "ICLAPRO",
        .nameTag = "NOMBR_P",
        .keyField = "CLAVE_P",
        .editCopy = "ProvAux.dbf",
        .fields =
            {
                {.editor = "EditCLAVE_P", .field = "CLAVE_P", .caption = "Clave", .helpLine = 1},
                {.editor = "EditNOMBR_P", .field = "NOMBR_P", .caption = "Nombre", .helpLine = 3},
                // The editor's name says STATU but it edits the telephone.
                {.editor = "EditSTATU_P", .field = "TELEF_P", .caption = "Telefono", .helpLine = 5},
                {.editor = "EditRFCXX_P", .field = "RFCXX_P", .caption = "R.F.C.", .helpLine = 7},
                {.editor = "EditDIREC_P", .field = "DIREC_P", .caption = "Dirección", .helpLine = 9},
                {.editor = "EditPOBLA_P", .field = "POBLA_P", .caption = "Población", .helpLine = 11},
                {.editor = "EditCPXXX_P", .field = "CPXXX_P", .caption = "C.P.", .helpLine = 13},
                {.editor = "EditDREPA_P", .field = "DREPA_P", .caption = "Días de revisión y pago", .helpLine = 15},
                {.editor = "EditZONAX_P", .field = "ZONAX_P", .caption = "Zona ó clasificación", .helpLine = 17},
                {.editor = "EditDCRED_P", .field = "DCRED_P", .caption = "Días de crédito", .helpLine = 19},
                {.editor = "EditFULCO_P", .field = "FULCO_P", .caption = "Fecha de última compra", .helpLine = 21},
                {.editor = "EditCLVEN_P",
                 .field = "CLVEN_P",
                 .caption = "Clave de vendedor",
                 .helpLine = 23,
                 .lookup = shell::win::kConVendedores},
                {.editor = "EditSALDO_P", .field = "SALDO_P", .caption = "Saldo", .helpLine = 25, .amount = true},
                {.editor = "EditCOMPR_P",
                 .field = "COMPR_P",
                 .caption = "Compras Totales",
                 .helpLine = 27,
                 .amount = true},
                // Written by each purchase and outside the copy-back: typing into it would be lost.
                {.editor = "DBEdit1",
                 .field = "ULTCO_P",
                 .caption = "Número de Última Compra",
                 .helpLine = 29,
                 .kind = FieldKind::ReadOnly},
            },
        .copyBack = {"CLAVE_P", "NOMBR_P", "TELEF_P", "RFCXX_P", "DIREC_P", "POBLA_P", "CPXXX_P", "DREPA_P", "ZONAX_P",
                     "DCRED_P", "FULCO_P", "CLVEN_P", "SALDO_P", "COMPR_P"},
        // Purchases and payments move these; CARGO_P, ABONO_P and ULTCO_P are outside the copy-back too.
        .postedFields = {"SALDO_P", "COMPR_P", "FULCO_P", "CARGO_P", "ABONO_P", "ULTCO_P"},
        .rightsModule = config::rights::kProveedores,
        .helpLines = "proveedo.des",
        .helpText = "\\ayuda\\proveedo.rtf",
        .toolbarHelp = {.cambios = 10, .nuevo = 11, .guardar = 12, .buscar = 13, .imprimir = 14},
        .printFormat = {.companyLine = kSupplierFormatLine},
    };
    return spec;
}

const std::array<const char*, 12>& monthLabels()
{
    static const std::array<const char*, 12> labels = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                                       "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
    return labels;
}

MonthlyPurchases monthlyPurchases(store::Table& purchases, const std::string& supplier)
{
    // Sums are kept as base::Money and turned into doubles only once per month, after all records
    // are added.
    std::array<base::Money, 12> sums{};
    std::string key = fullKey(purchases, "CLPRV_O", supplier);
    // The range stays set after return, as the header states, so the caller's table shows only
    // this supplier.
    purchases.setRange(store::Value{key}, store::Value{key});
    // These lookups throw when either field is missing, before any sum is made.
    int date = purchases.fieldIndexOrThrow("FEDOC_O");
    int amount = purchases.fieldIndexOrThrow("IMDOC_O");
    // recNo 0 after first means the range is empty, and the loop then never reads a record.
    for (purchases.first(); purchases.recNo() != 0 && !purchases.eof(); purchases.next()) {
        // A purchase without a date belongs to no month.
        if (purchases.isBlank(date))
            continue;
        int month = purchases.getDate(date).month;
        // A month outside 1..12 is left out of every sum.
        if (month >= 1 && month <= 12)
            sums[static_cast<std::size_t>(month - 1)] += purchases.getNumber(amount);
    }
    MonthlyPurchases out;
    double largest = 0;
    for (std::size_t m = 0; m < 12; ++m) {
        out.months[m] = sums[m].toDouble();
        largest = std::max(largest, out.months[m]);
    }
    // largest starts at 0, so a supplier with no purchases, or only negative months, gets scale 0.
    // For example, a largest month of 1234.5 gives 1235.
    out.scale = std::round(largest);
    return out;
}

TFormaProveedo::TFormaProveedo(shell::Session& session) : CatalogueWindow(session, proveedoSpec())
{
    // Run at construction, so the labels exist before any record is shown ("Cargos " with 0).
    recordChanged();
}

void TFormaProveedo::openExtraTables()
{
    store::OpenOptions options;
    options.tag = "CLPRV_O";
    options.readOnly = true;
    // The purchase headers are opened in supplier order, as monthlyPurchases requires, and
    // read-only because the chart only sums them.
    m_compras = store::openTable(session().fs, session().dataFolder(), "ComprasE.dbf", options);
}

void TFormaProveedo::closeExtraTables()
{
    m_compras.reset();
}

void TFormaProveedo::recordChanged()
{
    const store::Table* t = mainTable();
    // The labels show 0 when there is no record, and while a new supplier is being entered, whose
    // fields are not yet saved.
    bool shown = t && hasRecord() && mode() != Mode::New;
    cargo = amountLabel("Cargos ", shown ? t->number("CARGO_P") : 0.0);
    abono = amountLabel("Abonos ", shown ? t->number("ABONO_P") : 0.0);
    m_warnings.reset();
    // The purchases are summed only while the chart page is on screen. FolderChange sums them when
    // the page is turned to.
    if (folder == 1)
        sumPurchases();
}

std::optional<std::string> TFormaProveedo::deleteRefusal()
{
    // Any balance at all, a tenth of a cent included, is still owed.
    if (mainTable()->number("SALDO_P") != 0.0)
        return std::string(kMsgHasBalance);
    return std::nullopt;
}

void TFormaProveedo::fieldExited(int index)
{
    // The RFC is checked when its field is left, on the text as typed.
    if (field(index).field == std::string("RFCXX_P"))
        m_warnings.left(session(), "RFCXX_P", Identifier::Rfc, fieldText(index));
}

void TFormaProveedo::SpeedButton1Click()
{
    // Contacts open only while browsing a record, for the key shown in the key field.
    if (!tablesOpen() || !hasRecord() || mode() != Mode::Browsing)
        return;
    session().registry().as<TFormaContactosProveedor>().showFor(fieldText(keyIndex()));
}

void TFormaProveedo::Consultas1Click()
{
    if (!tablesOpen() || mode() != Mode::Browsing)
        return;
    // The bounds stay "" when the supplier file has no records.
    QueryRequest request{"proveedo.dbf", proveedoSpec().keyTag, "", "", "0", kQueryList, {}};
    bool read = step("", [&] {
        store::OpenOptions options;
        options.tag = proveedoSpec().keyTag;
        options.readOnly = true;
        // A separate read-only opening leaves the main table's order and position untouched.
        auto keys = store::openTable(session().fs, session().dataFolder(), proveedoSpec().mainFile, options);
        keys->first();
        if (keys->recNo() != 0) {
            request.from = trimRight(keys->text("CLAVE_P"));
            keys->last();
            request.to = trimRight(keys->text("CLAVE_P"));
        }
    });
    if (!read)
        return;
    try {
        // If the report list cannot be read, the message is shown and the query window is not
        // opened.
        request.offered = config::offeredReports(session().fs, session().programFolder(), kQueryList);
    } catch (const base::IoError& e) {
        message(e.what());
        return;
    }
    // consulta is replaced only once every part was read, so it always holds the last request that
    // reached the query window.
    consulta = std::move(request);
    session().registry().as<sql::TFormaConsulta>().openFor(
        {consulta.table, consulta.tag, consulta.from, consulta.to, consulta.counter, consulta.list, consulta.offered});
    session().showModal(session().registry().get(shell::win::kConsulta));
}

void TFormaProveedo::FolderChange(int page)
{
    // Any page other than 1 counts as the data page.
    folder = page == 1 ? 1 : 0;
    if (folder == 1)
        sumPurchases();
}

void TFormaProveedo::sumPurchases()
{
    // The chart is emptied first, so no record, a new one or a failed sum leaves it blank.
    compras = {};
    graficaTitulo.clear();
    if (!m_compras || !hasRecord() || mode() == Mode::New)
        return;
    std::string key = trimRight(mainTable()->text("CLAVE_P"));
    graficaTitulo = "Compras por Mes de " + key + " " + trimRight(mainTable()->text("NOMBR_P"));
    MonthlyPurchases sums;
    // compras is replaced only when the sum succeeded.
    if (step("", [&] { sums = monthlyPurchases(*m_compras, key); }))
        compras = sums;
}

std::vector<CatalogueWindow::Command> TFormaProveedo::commands()
{
    return {{"Contactos", "SpeedButton1", [this] { SpeedButton1Click(); }},
            {"Consultas", "Consultas1", [this] { Consultas1Click(); }},
            {"Gráfica", "Grafica1", [this] { Grafica1Click(); }}};
}

std::vector<std::string> TFormaProveedo::reports() const
{
    return {"Saldos", "Cargos, Abonos y Saldo"};
}

// ---- contacts -------------------------------------------------------------------------------------

TFormaContactosProveedor::TFormaContactosProveedor(shell::Session& session)
    : ContactsWindow(session, contactosProveedorSpec())
{}

// ---- lookup ---------------------------------------------------------------------------------------

TFormaConProvee::TFormaConProvee(shell::Session& session) : LookupWindow(session, conProveeSpec())
{}

void TFormaConProvee::takePick(const store::Table& table)
{
    // A missing or blank DCRED_P gives 0 credit days.
    int dcred = table.fieldIndex("DCRED_P");
    picked = {textOf(table, "CLAVE_P"), textOf(table, "NOMBR_P"),
              textOf(table, "DIREC_P"), textOf(table, "POBLA_P"),
              textOf(table, "RFCXX_P"), dcred < 0 || table.isBlank(dcred) ? 0.0 : table.getNumber(dcred)};
}

void TFormaProveedo::runReport(int index)
{
    // index follows reports(): 0 Saldos, 1 "Cargos, Abonos y Saldo".
    reports::runReportOf(session(), "Proveedores", index);
}

} // namespace catalogues
