/*
 * Runs the sales document window: a header walked field by field with Enter, a grid of product
 * lines, and the commands that post, cancel, delete, generate, print and report documents of the
 * kinds in salesKinds(). facturaSpec fixes the order of the header, which the kPos constants
 * index, and the grid's columns; the base DocumentWindow calls the hooks defined here as the
 * person enters and leaves header fields and grid columns. recomputeTotals derives m_totals from
 * the grid rows and the header's discount and tax texts, and writes each line's amount back to the
 * grid. Every change to stored data goes through inTransaction, which builds a SalesPosting on a
 * new store transaction and commits only once the body has finished.
 */
#include "sales/factura.h"

#include "base/codepage.h"
#include "base/date.h"
#include "base/formatfloat.h"
#include "catalogues/lookup.h"
#include "cfdi/facturacion.h"
#include "cfdi/facturaelectronica.h"
#include "config/settings.h"
#include "config/users.h"
#include "currencies/monedafile.h"
#include "formats/interpreter.h"
#include "receivables/detalle.h"
#include "reports/runner.h"
#include "sales/types.h"
#include "shell/change.h"
#include "shell/registry.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/error.h"
#include "store/transaction.h"

#include <algorithm>

namespace sales {

// Texts the window shows through message(); kMsgConfirmRemove is the question confirmRemoval asks,
// with No as the default answer.
const char* const kMsgNoCustomer = "No se puede Guardar la Factura faltan datos del Cliente";
const char* const kMsgCustomerMissing = "No existe";
const char* const kMsgProductMissing = "El Producto No Se encuenta";
const char* const kMsgShortStock = "No Existen Suficientes Existencias para Surtir lo Solicitado";
const char* const kMsgShortStockSave = "Las Compras son Superiores a las Existencias";
const char* const kMsgIncomplete = "No fue Posible Surtir todos los Productos";
const char* const kMsgConfirmRemove = "¿ Esta Seguro que Desea Eliminar el Documento ?";
const char* const kMsgAlreadyCancelled = "La Factura Ya Fue Cancelada";
const char* const kMsgCancelStamped = "El documento tiene CFDI timbrado: solicite también su cancelación ante el SAT";
const char* const kMsgHasCollections = "El documento No Puede Eliminarse Posee Movimientos";
const char* const kMsgChargeExists = "La Cuenta ya Existe No es Posible Generarla";

namespace {

using documents::HeaderKind;

// Rights numbers handed to the spec for new and changed documents; kRightChange also guards
// cancelling and deleting in confirmRemoval.
constexpr int kRightNew = 20;
constexpr int kRightChange = 22;
// Customer name, address, R.F.C. and postal code are cut to this length by base::utf8Left before
// they go into the header labels.
constexpr std::size_t kLabelWidth = 60;

// Header positions of the Enter walk (1-based), as the window numbers them.
constexpr int kPosCustomer = 2;
// These follow the order of the header list in facturaSpec: 5 is the currency name NOMDI_F, 6 the
// salesperson, 13 the due date FEVEN_F and 17 the warehouse NALMA_F.
constexpr int kPosCurrency = 5;
constexpr int kPosSalesperson = 6;
constexpr int kPosDue = 13;
constexpr int kPosWarehouse = 17;

base::Money moneyOf(const store::Table& t, int field)
{
    // A blank field and a text Money::parse rejects both give a zero amount, so a bad cell counts
    // as 0 in the totals.
    return t.isBlank(field) ? base::Money() : base::Money::parse(t.getText(field)).value_or(base::Money());
}

base::Money moneyOf(const store::Table& t, const char* field)
{
    return moneyOf(t, t.fieldIndexOrThrow(field));
}

double numberOf(const store::Table& t, const char* field)
{
    // fieldIndexOrThrow makes a wrong field name fail at once instead of reading an unrelated
    // field; a blank number reads as 0.0.
    int f = t.fieldIndexOrThrow(field);
    return t.isBlank(f) ? 0.0 : t.getNumber(f);
}

void setMoney(store::Table& t, const char* field, base::Money m)
{
    t.setNumber(field, m.toDouble());
}

std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    std::size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

std::string upper(std::string s)
{
    // Each char goes through shell::toUpperLetter, so "Servi" compares equal to "SERVI" in the
    // stock checks.
    for (char& c : s)
        c = shell::toUpperLetter(c);
    return s;
}

std::string cut(const std::string& s, std::size_t n)
{
    return base::utf8Left(s, n);
}

} // namespace

std::vector<CurrencyEntry> nationalCurrency()
{
    // The single peso entry at value 1.00 used whenever no other currency list is available.
    return {{"M.N.", "1.00", formats::pesoWords()}};
}

std::vector<CurrencyEntry> companyCurrencies(shell::Session& session)
{
    // records stays empty when the file cannot be read, so the loop below is skipped and the peso
    // list is returned.
    std::vector<CurrencyEntry> list;
    std::optional<std::vector<currencies::CurrencyRecord>> records;
    try {
        records = currencies::readCurrencyFile(session.fs, session.dataFolder());
    } catch (const std::exception& e) {
        // An unreadable file must not stop a sale in pesos; the person is told why the list is short.
        session.message(e.what());
    }
    if (records)
        for (const auto& r : *records) {
            // Records with no name are gaps in the file and are not offered.
            if (r[currencies::kName].empty())
                continue;
            list.push_back({r[currencies::kName], r[currencies::kValue],
                            formats::limitCurrencyWords({r[currencies::kText1], r[currencies::kText2],
                                                         r[currencies::kText3], r[currencies::kText4]})});
        }
    // A file with only unnamed records also falls back to pesos, so the list offered is never
    // empty.
    return list.empty() ? nationalCurrency() : list;
}

const documents::DocumentSpec& facturaSpec()
{
    // Built once on first call and shared by every window; the header's order defines the 1-based
    // positions used by the Enter walk and by headerText(index).
    static const documents::DocumentSpec spec{
        .className = shell::win::kFactura,
        .caption = "Ventas",
        .kinds = salesKinds(),
        .numberField = "CLDOC_F",
        .numberTag = "INUMENC",
        .lineNumberField = "CLDOC_FD",
        .lineTag = "CLDOC_FD",
        .header =
            {
                {"EditCLDOC_F", "CLDOC_F", "Número:", HeaderKind::Number},
                {"EditCLCLI_F", "CLCLI_F", "Clave Cliente:"},
                {"EditCLPED_F", "CLPED_F", "Refer 1:"},
                {"EditREMIS_F", "REMIS_F", "Refer 2:"},
                {"EditDIVIS_F", "NOMDI_F", "Moneda:", HeaderKind::List},
                {"EditCLVEN_F", "CLVEN_F", "Vendedor:"},
                {"EditCTOVE_F", "CTOVE_F", "Com:", HeaderKind::Number},
                {"EditBCLIM_F", "BCLIM_F", "Mostra:"},
                {"EditCONDI_F", "CONDI_F", "Cond.:", HeaderKind::Number},
                {"EditDESTI_F", "DESTI_F", "Destino:"},
                {"EditFEDOC_F", "FEDOC_F", "Fecha:", HeaderKind::Date},
                {"EditFEENT_F", "FEENT_F", "Entrega:", HeaderKind::Date},
                {"EditFEVEN_F", "FEVEN_F", "Vencimiento:", HeaderKind::Date},
                {"EditIMIM1_F", "IMIM1_F", "I.V.A. %", HeaderKind::Number},
                // The crossing of the design: EditDESFI_F edits the commercial discount DECOT_F,
                // EditDECOT_F the financial one DESFI_F.
                {"EditDESFI_F", "DECOT_F", "Desc. Com:", HeaderKind::Number},
                {"EditDECOT_F", "DESFI_F", "Desc. Fin:", HeaderKind::Number},
                {"EditNALMA_F", "NALMA_F", "Alm.:", HeaderKind::Number},
                {"EditVALDI_F", "DIVIS_F", "Valor Div.", HeaderKind::Number, false},
                {"Nombre", "NOMBR_F", "Nombre", HeaderKind::Label, false},
                {"Direccion", "DIREC_F", "Dirección", HeaderKind::Label, false},
                {"Direc2", "DIRE2_F", "", HeaderKind::Label, false},
                {"Poblacion", "POBLA_F", "Población", HeaderKind::Label, false},
                {"RFC", "RFCXX_F", "R.F.C.", HeaderKind::Label, false},
                {"CodigoPostal", "CPXXX_F", "C.P.", HeaderKind::Label, false},
            },
        .scratchFile = "Deta.db",
        .columns =
            {
                {"CANTIDAD", "Cantidad", 3},
                {"CLAVE", "Clave"},
                {"PRODUCTO", "Producto"},
                {"DESCUENTO", "Descuento", 2},
                {"PRECIO", "Precio", 2},
                {"IMPORTE", "Importe", 3, true},
            },
        .rightNew = kRightNew,
        .rightChange = kRightChange,
    };
    return spec;
}

// The window's behaviour beyond the hooks below comes from DocumentWindow configured by the shared
// spec.
TFormaFactura::TFormaFactura(shell::Session& session) : DocumentWindow(session, facturaSpec())
{}

// ---- document texts -------------------------------------------------------------------------

SalesDocument TFormaFactura::document()
{
    // Builds the document from what is on screen: the header texts by field name and one SalesLine
    // per grid row. IMPORTE is not read, because posting works from quantity, price and discount.
    SalesDocument doc;
    doc.code = currentKind().code;
    // The generated mark survives only on kind 'F'; switching kinds also clears it in kindChanged.
    doc.generated = generated && doc.code == 'F';
    doc.number = number();
    // Header positions are 1-based, matching the kPos constants; entries with an empty field name
    // are left out.
    for (int i = 1; i <= headerCount(); ++i)
        if (headerField(i).field[0])
            doc.header.emplace_back(headerField(i).field, headerText(i));
    documents::LineGrid& g = grid();
    for (int row = 0; row < g.rowCount(); ++row) {
        store::Table& t = g.line(row);
        SalesLine line;
        line.quantity = numberOf(t, "CANTIDAD");
        // Only the key is trimmed; it is later looked up in the product index and compared across
        // rows.
        line.key = trimmed(t.text("CLAVE"));
        line.description = t.text("PRODUCTO");
        line.unit = t.text("UNIDAD");
        line.price = moneyOf(t, "PRECIO");
        line.discount = numberOf(t, "DESCUENTO");
        line.cost = moneyOf(t, "COSTO");
        doc.lines.push_back(line);
    }
    return doc;
}

// Fills the window from a document: header texts by field, then the grid rebuilt row by row with
// each amount recomputed from quantity, price and discount rather than taken from the document.
void TFormaFactura::load(const SalesDocument& doc)
{
    for (const auto& [field, value] : doc.header)
        putHeaderText(field, value);
    documents::LineGrid& g = grid();
    // Clearing first means the grid ends with exactly the document's lines and no rows from the
    // document shown before.
    g.clear();
    store::Table& t = g.table();
    for (const SalesLine& line : doc.lines) {
        t.append();
        t.setNumber("CANTIDAD", line.quantity);
        t.setText("CLAVE", line.key);
        t.setText("PRODUCTO", line.description);
        t.setText("UNIDAD", line.unit);
        setMoney(t, "PRECIO", line.price);
        t.setNumber("DESCUENTO", line.discount);
        setMoney(t, "COSTO", line.cost);
        setMoney(t, "IMPORTE", lineAmount(line.quantity, line.price, line.discount));
        t.post();
    }
    // The grid is reloaded after the appends so it shows the new rows, then placed on the first
    // cell before the totals are redone over those rows.
    g.reload();
    g.place(0, 0);
    recomputeTotals();
}

void TFormaFactura::showStoredLine(const documents::StoredRecord& stored, store::Table& line)
{
    // Maps a stored line's fields onto the grid's columns; the amount is recomputed rather than
    // read back.
    double quantity = stored.number("CANTI_FD");
    base::Money price = stored.money("PUNPR_FD");
    double discount = stored.number("PDES1_FD");
    line.setNumber("CANTIDAD", quantity);
    line.setText("CLAVE", stored.text("CLPRO_FD"));
    line.setText("PRODUCTO", stored.text("DEPRO_FD"));
    line.setText("UNIDAD", stored.text("UNIDA_FD"));
    setMoney(line, "PRECIO", price);
    // COPRO_FD keeps the unit cost: the line's cost is quantity × unit cost.
    setMoney(line, "COSTO", stored.money("COPRO_FD") * quantity);
    line.setNumber("DESCUENTO", discount);
    setMoney(line, "IMPORTE", lineAmount(quantity, price, discount));
}

void TFormaFactura::recomputeTotals()
{
    documents::LineGrid& g = grid();
    // With no grid attached there are no rows to add up, so the totals go back to zero.
    if (!g.attached()) {
        m_totals = {};
        return;
    }
    // Blank discount texts are written as "0" while the panel is enabled, so the header shows the
    // value the totals use.
    if (panelEnabled) {
        if (headerText("DECOT_F").empty())
            putHeaderText("DECOT_F", "0");
        if (headerText("DESFI_F").empty())
            putHeaderText("DESFI_F", "0");
    }
    std::vector<LineValues> values;
    for (int row = 0; row < g.rowCount(); ++row) {
        store::Table& t = g.line(row);
        values.push_back(
            {numberOf(t, "CANTIDAD"), moneyOf(t, "PRECIO"), numberOf(t, "DESCUENTO"), moneyOf(t, "COSTO")});
    }
    // m_totals.amounts follows the order of `values`, which is the grid's row order, so it is
    // indexed by row below.
    m_totals = computeTotals(values, {headerText("DECOT_F"), headerText("DESFI_F"), headerText("IMIM1_F")});
    // Amounts are written back only when the grid can be edited, and only to rows whose amount
    // differs, so an unchanged grid is not put into edit.
    if (g.editable) {
        for (int row = 0; row < g.rowCount(); ++row) {
            store::Table& t = g.line(row);
            if (moneyOf(t, "IMPORTE") == m_totals.amounts[static_cast<std::size_t>(row)])
                continue;
            t.edit();
            setMoney(t, "IMPORTE", m_totals.amounts[static_cast<std::size_t>(row)]);
            t.post();
        }
    }
}

std::vector<std::pair<std::string, std::string>> TFormaFactura::labels() const
{
    // Pairs of screen label name and text; the three amounts are shown in the screen's money
    // format.
    return {
        {"SumarTotal", shell::screenAmount(m_totals.subtotal.toDouble())},
        {"ImpuestoValor", shell::screenAmount(m_totals.tax.toDouble())},
        {"TotalFact", shell::screenAmount(m_totals.total.toDouble())},
        {"Estado", m_status},
        {"FolioFiscal", m_folioFiscal},
    };
}

// Presets a new document: today's date, the company's tax and discount rates and pesos at 1.00. It
// also drops the generated mark left by a previous document.
void TFormaFactura::documentStarted()
{
    generated = false;
    m_status.clear();
    putHeaderText("FEDOC_F", base::dateText(session().clock.today()));
    auto tax = session().companyLine(config::line::kIva);
    auto discount = session().companyLine(config::line::kDiscount);
    // A rate missing from the company settings, or one that does not parse as a decimal, becomes
    // "0"; a valid one is written back in Decimal's own text.
    auto asNumber = [](const std::optional<std::string>& text) {
        auto d = text ? base::Decimal::parse(*text) : std::nullopt;
        return d ? d->toString() : std::string("0");
    };
    putHeaderText("IMIM1_F", asNumber(tax));
    putHeaderText("DECOT_F", asNumber(discount));
    putHeaderText("NOMDI_F", "M.N.");
    putHeaderText("DIVIS_F", "1.00");
}

bool TFormaFactura::mayChange()
{
    // A cancelled document has given its stock and its charge back: changing it would give them
    // back a second time.
    if (headerTable()->text("STATU_F") == "C") {
        message(kMsgAlreadyCancelled);
        return false;
    }
    return true;
}

std::optional<cfdi::TipoDocumento> TFormaFactura::fiscalKind() const
{
    // Only these two kinds are fiscal documents; every other kind has no stamp to read, print or
    // cancel.
    if (std::string_view(currentKind().name) == "Factura")
        return cfdi::TipoDocumento::Factura;
    if (std::string_view(currentKind().name) == "Nota de Crédito")
        return cfdi::TipoDocumento::NotaCredito;
    return std::nullopt;
}

void TFormaFactura::documentShown()
{
    // Both labels are cleared first, so a document with no fiscal kind, or none shown, keeps no
    // text from the one before.
    m_status.clear();
    m_folioFiscal.clear();
    if (auto tipo = fiscalKind(); tipo && hasDocument()) {
        try {
            m_folioFiscal = cfdi::Facturacion::leyenda(session().fs, dataFolder(), *tipo, static_cast<long>(number()));
        } catch (const std::exception&) {
            // An unreadable fiscal file leaves the label empty; the document shows as ever.
        }
    }
    if (hasDocument()) {
        std::string s = headerTable()->text("STATU_F");
        // An empty status means active; a code other than those listed leaves the status label
        // empty.
        if (s.empty())
            m_status = "Activa";
        else if (s == "C")
            m_status = "Cancelada";
        else if (s == "D")
            m_status = "Dev. Total";
        else if (s == "P")
            m_status = "Dev. Parcial";
    }
}

void TFormaFactura::kindChanged()
{
    // A document generated for one kind is not treated as generated once the kind changes.
    generated = false;
}

// ---- header rules ---------------------------------------------------------------------------

bool TFormaFactura::lookUpCustomer()
{
    std::string key = headerText("CLCLI_F");
    std::unique_ptr<store::Table> customers;
    bool found = false;
    // An empty key is taken as not found without a lookup; a store error is shown and ends the
    // check without touching the labels.
    try {
        customers = openData("Cliente.dbf", "ICLACLI");
        found = !key.empty() && customers->findKey(store::Value{key});
    } catch (const store::Error& e) {
        message(e.what());
        return false;
    }
    if (!found) {
        message(kMsgCustomerMissing);
        // The name and address labels are emptied so the header does not keep texts from a
        // different customer.
        for (const char* f : {"NOMBR_F", "DIREC_F", "DIRE2_F", "POBLA_F"})
            putHeaderText(f, "");
        // Sends the Enter walk back to the customer field; returning false keeps it from moving
        // on.
        focusIndex = kPosCustomer;
        return false;
    }
    const std::pair<const char*, const char*> copies[] = {{"NOMBR_F", "NOMBR_C"}, {"DIREC_F", "DIREC_C"},
                                                          {"DIRE2_F", "DIRE2_C"}, {"POBLA_F", "POBLA_C"},
                                                          {"RFCXX_F", "RFCXX_C"}, {"CPXXX_F", "CPXXX_C"}};
    for (const auto& [to, from] : copies)
        putHeaderText(to, cut(customers->text(from), kLabelWidth));
    // The customer's credit days become the condition that headerEntered later turns into a due
    // date.
    putHeaderText("CONDI_F", customers->text("DCRED_C"));
    return true;
}

void TFormaFactura::lookUpSalesperson()
{
    std::string key = headerText("CLVEN_F");
    try {
        auto people = openData("Vendedor.dbf", "ICLAVEN");
        // An empty or unknown salesperson leaves the commission as it was; store errors are shown
        // and otherwise ignored.
        if (!key.empty() && people->findKey(store::Value{key}))
            putHeaderText("CTOVE_F", people->text("COMIS_V"));
    } catch (const store::Error& e) {
        message(e.what());
    }
}

void TFormaFactura::headerEntered(int index)
{
    if (index == kPosCurrency) {
        // The currency list is read again each time the field is entered; an empty field is then
        // preset with the list's first entry.
        m_currencyList = currencies(session());
        if (!m_currencyList.empty() && headerText(index).empty())
            EditDIVIS_FChange(0);
    } else if (index == kPosDue && !headerText("CONDI_F").empty()) {
        auto delivery = base::parseDateText(headerText("FEENT_F"));
        long long days = shell::parseInteger(headerText("CONDI_F"));
        if (delivery && base::isValidDate(*delivery) && days >= 0)
            putHeaderText("FEVEN_F", base::dateText(dueDate(*delivery, static_cast<int>(days))));
    }
}

bool TFormaFactura::headerExited(int index)
{
    // Only the customer field can hold the walk; it passes only when the customer exists.
    if (index == kPosCustomer)
        return lookUpCustomer();
    if (index == kPosSalesperson)
        lookUpSalesperson();
    else if (index == kPosCurrency && headerText(index) == "M.N.")
        putHeaderText("DIVIS_F", "1.00");
    return true;
}

std::vector<std::string> TFormaFactura::listOf(int index) const
{
    std::vector<std::string> names;
    if (index == kPosCurrency)
        for (const CurrencyEntry& c : m_currencyList.empty() ? nationalCurrency() : m_currencyList)
            names.push_back(c.name);
    return names;
}

void TFormaFactura::listChosen(int index, int entry)
{
    if (index == kPosCurrency)
        EditDIVIS_FChange(entry);
}

void TFormaFactura::EditDIVIS_FChange(int entry)
{
    // The list is loaded on first use, so choosing from it works even before the field was
    // entered.
    if (m_currencyList.empty())
        m_currencyList = currencies(session());
    // An entry outside the list is ignored and the header keeps its currency.
    if (entry < 0 || entry >= static_cast<int>(m_currencyList.size()))
        return;
    putHeaderText("NOMDI_F", m_currencyList[static_cast<std::size_t>(entry)].name);
    putHeaderText("DIVIS_F", m_currencyList[static_cast<std::size_t>(entry)].value);
}

void TFormaFactura::openHeaderLookup(int index)
{
    // Any index other than the customer's opens the salespeople catalogue; headerKey calls this
    // only for those two positions.
    const char* name = index == kPosCustomer ? shell::win::kConClientes : shell::win::kConVendedores;
    shell::Window* w = session().registry().find(name);
    if (!w)
        return;
    auto* lookup = dynamic_cast<catalogues::LookupWindow*>(w);
    if (lookup)
        lookup->startAt(headerText(index));
    // The catalogue reports a pick by setting tag to 1; tag is zeroed before and after so an
    // earlier pick is not read as a new one.
    w->tag = 0;
    session().showModal(*w);
    bool picked = w->tag == 1;
    w->tag = 0;
    // A window that is not a LookupWindow is still shown, but no key can be taken from it.
    if (!picked || !lookup)
        return;
    setHeaderText(index, lookup->pickedKey);
    // The picked key then goes through the same lookup as a typed one, filling the labels and
    // commission.
    if (index == kPosCustomer)
        lookUpCustomer();
    else
        lookUpSalesperson();
}

bool TFormaFactura::headerKey(int index, int key)
{
    // Returning true tells the caller the key was handled; F2 on the customer or salesperson field
    // opens its catalogue.
    if (key == documents::keys::kF2 && (index == kPosCustomer || index == kPosSalesperson)) {
        openHeaderLookup(index);
        return true;
    }
    // Enter on the warehouse, the last field of the walk, moves into the line grid.
    if (index == kPosWarehouse && key == documents::keys::kEnter) {
        EnterGrid();
        return true;
    }
    return false;
}

// ---- line rules -----------------------------------------------------------------------------

bool TFormaFactura::sellBeyondStock()
{
    // Selling beyond stock is allowed unless the company setting is exactly "N"; a missing setting
    // allows it.
    auto line = session().companyLine(config::line::kSellWithoutStock);
    return !line || *line != "N";
}

bool TFormaFactura::stockRefuses(store::Table& product, store::Table& line)
{
    // Every other line of the same product counts with this one.
    std::string key = trimmed(line.text("CLAVE"));
    base::Money wanted = base::Money::fromDouble(numberOf(line, "CANTIDAD"));
    documents::LineGrid& g = grid();
    int current = g.row();
    for (int row = 0; row < g.rowCount(); ++row) {
        if (row == current)
            continue;
        store::Table& other = g.line(row);
        if (trimmed(other.text("CLAVE")) == key)
            wanted += base::Money::fromDouble(numberOf(other, "CANTIDAD"));
    }
    // The loop moved the grid's table over the other rows; this puts it back on the row being
    // edited.
    g.line(current);
    base::Money available = base::Money::fromDouble(numberOf(product, "EXIST_I")) - wanted;
    // Services and companies that sell beyond stock are never refused; a shortage only warns on
    // other kinds.
    if (available >= base::Money() || upper(trimmed(product.text("LIPRO_I"))) == "SERVI" || sellBeyondStock())
        return false;
    message(kMsgShortStock);
    char code = currentKind().code;
    // Only kinds 'F' and 'R' send the walk back to the quantity after the warning.
    return code == 'F' || code == 'R';
}

// Called as the walk enters a column: a returned column sends the cursor back there, and nullopt
// lets it stay.
std::optional<int> TFormaFactura::columnEntered(documents::LineGrid& g, int column)
{
    store::Table& line = g.current();
    switch (column) {
    case kCantidad:
        recomputeTotals();
        // recomputeTotals moves across the rows, so the current row is selected again.
        g.current();
        return std::nullopt;
    case kClave:
        // A key cannot be entered before its quantity; the walk goes back to Cantidad.
        if (line.isBlank(line.fieldIndexOrThrow("CANTIDAD")))
            return kCantidad;
        return std::nullopt;
    case kProducto: {
        if (line.isBlank(line.fieldIndexOrThrow("CANTIDAD")))
            return kClave;
        std::string key = trimmed(line.text("CLAVE"));
        // A comment line keeps its typed text as the description, with no product lookup.
        if (key == kCommentKey)
            return std::nullopt;
        std::unique_ptr<store::Table> products;
        bool found = false;
        try {
            products = openData("Inventar.dbf", "ICLPRO");
            found = !key.empty() && products->findKey(store::Value{key});
        } catch (const store::Error& e) {
            message(e.what());
            return kClave;
        }
        if (!found) {
            message(kMsgProductMissing);
            return kClave;
        }
        // When stockRefuses returns true it has already shown its message, so the walk returns to
        // the quantity.
        if (stockRefuses(*products, line))
            return kCantidad;
        double quantity = numberOf(line, "CANTIDAD");
        base::Money price = moneyOf(*products, "PPUBL_I");
        line.edit();
        line.setText("PRODUCTO", products->text("DSCPR_I"));
        setMoney(line, "PRECIO", price);
        line.setText("UNIDAD", products->text("UMEDI_I"));
        // The line's cost is the unit cost times the quantity, computed here once.
        setMoney(line, "COSTO", moneyOf(*products, "CPROM_I") * quantity);
        setMoney(line, "IMPORTE", lineAmount(quantity, price, numberOf(line, "DESCUENTO")));
        line.post();
        return std::nullopt;
    }
    case kPrecio: {
        // The price choices are rebuilt each time: list prices 2 to 4 and the minimum price of the
        // product. An unknown key or an unreadable file leaves the list empty.
        priceChoices.clear();
        std::string key = trimmed(line.text("CLAVE"));
        try {
            auto products = openData("Inventar.dbf", "ICLPRO");
            if (!key.empty() && products->findKey(store::Value{key}))
                for (const char* f : {"PLIS2_I", "PLIS3_I", "PLIS4_I", "PMINI_I"})
                    priceChoices.push_back(products->text(f));
        } catch (const store::Error&) {
            // No list to offer; the price is typed.
        }
        return std::nullopt;
    }
    // Leaving the amount recomputes it from the line's own quantity, price and discount, then the
    // walk returns to Cantidad.
    case kImporte:
        line.edit();
        setMoney(line, "IMPORTE",
                 lineAmount(numberOf(line, "CANTIDAD"), moneyOf(line, "PRECIO"), numberOf(line, "DESCUENTO")));
        line.post();
        return kCantidad;
    default:
        return std::nullopt;
    }
}

void TFormaFactura::openProductLookup(documents::LineGrid& g)
{
    shell::Window* w = session().registry().find(shell::win::kConProduct);
    if (!w)
        return;
    auto* lookup = dynamic_cast<catalogues::LookupWindow*>(w);
    if (lookup)
        lookup->startAt(trimmed(g.current().text("CLAVE")));
    w->tag = 0;
    session().showModal(*w);
    bool picked = w->tag == 1;
    w->tag = 0;
    if (!picked || !lookup)
        return;
    // The cursor is placed on Clave so setCell writes the picked key there, then moved on to
    // Producto.
    g.place(g.row(), kClave);
    g.setCell(lookup->pickedKey);
    g.moveTo(g.row(), kProducto);
}

bool TFormaFactura::keyDown(documents::LineGrid& g, int key)
{
    if (key == documents::keys::kF2) {
        openProductLookup(g);
        return true;
    }
    if (key == documents::keys::kF4) {
        store::Table& line = g.current();
        line.edit();
        // Quantity 1 keeps the quantity from being blank, so the checks in columnEntered let the
        // comment line pass.
        line.setText("CLAVE", kCommentKey);
        line.setNumber("CANTIDAD", 1);
        line.post();
        return true;
    }
    if (key == 118) { // F7
        // Only marks the print switch; the printing itself is not done here.
        switches.print = true;
        return true;
    }
    return false;
}

// ---- saving ---------------------------------------------------------------------------------

bool TFormaFactura::inTransaction(const std::function<void(SalesPosting&)>& body)
{
    try {
        // retryWhileBusy may run the lambda more than once, so each try opens its own transaction
        // and posting, and the bodies given here must be safe to repeat.
        shell::retryWhileBusy(session(), [&] {
            store::Transaction change(session().fs, dataFolder());
            SalesPosting posting(session().fs, dataFolder(), kind());
            body(posting);
            // Nothing is committed unless the body returns; a throw skips the commit and lands in
            // the handlers below.
            change.commit();
        });
        return true;
    } catch (const store::Error& e) {
        message(e.what());
        return false;
    } catch (const std::exception& e) {
        // Other failures are shown after the general posting message, so the person sees that the
        // save failed and why.
        message(std::string(documents::kMsgPostError) + ": " + e.what());
        return false;
    }
}

bool TFormaFactura::generatedStockRefuses()
{
    // A generated invoice is checked against stock only when the company refuses to sell beyond
    // it.
    if (sellBeyondStock())
        return false;
    try {
        auto products = openData("Inventar.dbf", "ICLPRO");
        for (const SalesLine& line : document().lines) {
            // Comment lines, lines without a key, unknown products and services have no stock to
            // check.
            if (line.isComment() || line.key.empty() || !products->findKey(store::Value{line.key}))
                continue;
            if (upper(trimmed(products->text("LIPRO_I"))) == "SERVI")
                continue;
            // Each line's quantity is compared with the product's stock; on a shortage the cursor
            // goes to the quantity of the grid's current row.
            if (base::Money::fromDouble(numberOf(*products, "EXIST_I")) - base::Money::fromDouble(line.quantity) <
                base::Money()) {
                message(kMsgShortStockSave);
                grid().place(grid().row(), kCantidad);
                return true;
            }
        }
    } catch (const store::Error& e) {
        message(e.what());
        // A store error also blocks the save, since the stock could not be checked.
        return true;
    }
    return false;
}

bool TFormaFactura::saveDocument()
{
    SalesDocument doc = document();
    // A new document cannot be saved without a customer key; a changed one keeps the check it
    // passed before.
    if (mode() == documents::Mode::New && doc.text("CLCLI_F").empty()) {
        message(kMsgNoCustomer);
        return false;
    }
    if (doc.generated && generatedStockRefuses())
        return false;
    Posted posted;
    bool isNew = mode() == documents::Mode::New;
    // The number shown before posting, handed to postChange along with the edited document.
    std::int64_t original = number();
    if (!inTransaction(
            [&](SalesPosting& posting) { posted = isNew ? posting.postNew(doc) : posting.postChange(doc, original); }))
        return false;
    lastPosted = posted;
    // The header shows the number the posting assigned, which a new document only gets here.
    putHeaderText("CLDOC_F", std::to_string(posted.number));
    generated = false;
    // An incomplete posting has still saved; the message only warns that not every product was
    // supplied.
    if (posted.incomplete)
        message(kMsgIncomplete);
    return true;
}

// ---- cancelling and deleting ----------------------------------------------------------------

bool TFormaFactura::confirmRemoval()
{
    // Removal needs the browsing mode, a document on screen and the change right before the
    // question is asked.
    if (mode() != documents::Mode::Browsing || !hasDocument() || !rightOf(kRightChange))
        return false;
    return session().ui.confirm(kMsgConfirmRemove, shell::DefaultAnswer::No);
}

void TFormaFactura::Cancelar1Click()
{
    if (!confirmRemoval())
        return;
    std::int64_t n = number();
    // Stays NotFound when the posting finds no document; only the two outcomes below get their own
    // handling.
    CancelOutcome outcome = CancelOutcome::NotFound;
    if (!inTransaction([&](SalesPosting& posting) { outcome = posting.cancel(n); }))
        return;
    if (outcome == CancelOutcome::AlreadyCancelled)
        message(kMsgAlreadyCancelled);
    // The document is shown again after cancelling, so its new status appears.
    returnTo(n);
    // A stamped document is cancelled before the tax authority too: the electronic-invoice
    // window opens on it for the reason and the request.
    if (outcome == CancelOutcome::Cancelled && m_folioFiscal.rfind("Folio fiscal: ", 0) == 0) {
        message(kMsgCancelStamped);
        FacturaElectronica1Click();
    }
}

void TFormaFactura::FacturaElectronica1Click()
{
    auto tipo = fiscalKind();
    if (mode() != documents::Mode::Browsing || !hasDocument() || !tipo)
        return;
    auto& window = session().registry().as<cfdi::TFormaFacturaElectronica>();
    // The electronic-invoice window takes 0 for an invoice and 1 for a credit note.
    window.openOn(*tipo == cfdi::TipoDocumento::Factura ? 0 : 1, static_cast<long>(number()));
    session().showModal(window);
    // What the window did shows on the document.
    documentShown();
}

void TFormaFactura::Eliminar1Click()
{
    if (!confirmRemoval())
        return;
    std::int64_t n = number();
    DeleteOutcome outcome = DeleteOutcome::NotFound;
    if (!inTransaction([&](SalesPosting& posting) { outcome = posting.remove(n); }))
        return;
    // A document with collections is left in place and shown again.
    if (outcome == DeleteOutcome::HasCollections) {
        message(kMsgHasCollections);
        returnTo(n);
        return;
    }
    // The document now current is the next one in number order (or the last one).
    showAt([n](store::Table& h) {
        // findNearest lands on the next higher number; a record number of 0 means nothing lies
        // past it, so the last document is shown. Deleting 15 out of 14, 15 and 16 shows 16;
        // deleting 16 shows 15.
        h.findNearest(store::Value{static_cast<double>(n)});
        if (h.recNo() == 0)
            h.last();
        return true;
    });
}

void TFormaFactura::GeneraCuentaporCobrar1Click()
{
    // Only an invoice of kind 'F' on screen, while browsing, can generate a receivable.
    if (mode() != documents::Mode::Browsing || !hasDocument() || currentKind().code != 'F')
        return;
    std::int64_t n = number();
    bool made = false;
    if (!inTransaction([&](SalesPosting& posting) { made = posting.generateReceivable(n); }))
        return;
    // generateReceivable answers false when the account already exists.
    if (!made)
        message(kMsgChargeExists);
}

// ---- totals, generate, observations, printing -----------------------------------------------

void TFormaFactura::BotonPagoClick()
{
    // Needs a kind with payments, a document and the receivables right; the account is opened by
    // the document number as text.
    if (!paymentEnabled() || !hasDocument() || !rightOf(config::rights::kCuentasCobrar))
        return;
    auto& account = session().registry().as<receivables::TFormaCxCDetalle>();
    account.showAccount(std::to_string(number()));
    session().showModal(account);
}

void TFormaFactura::BotonTotalesClick()
{
    recomputeTotals();
    // The rows the totals panel shows, in this order, each with its amount formatted for the
    // screen.
    breakdown = {
        {"SubTotal", shell::screenAmount(m_totals.subtotal.toDouble())},
        {"Descuento Comercial", shell::screenAmount(m_totals.commercial.toDouble())},
        {"Descuento Financiero", shell::screenAmount(m_totals.financial.toDouble())},
        {"I.V.A.", shell::screenAmount(m_totals.tax.toDouble())},
        {"TOTAL", shell::screenAmount(m_totals.total.toDouble())},
    };
    documents::PrintJob job;
    // Pesos by default; preparePrint replaces the words with those of the document's currency when
    // it is on the list.
    job.words = formats::pesoWords();
    preparePrint(job);
    formats::Spelling spelling = formats::companySpelling(session().fs, session().login.companyFile);
    try {
        // A total that cannot be put into words leaves the words empty instead of stopping the
        // panel.
        breakdownWords = formats::amountInWords(m_totals.total.toDecimal(), job.words, spelling);
    } catch (const std::exception&) {
        breakdownWords.clear();
    }
}

bool TFormaFactura::generateEnabled(const std::string& target) const
{
    if (mode() != documents::Mode::Browsing || !hasDocument())
        return false;
    // A kind can produce only the kinds named in its generates list.
    for (const char* g : currentKind().generates)
        if (target == g)
            return true;
    return false;
}

void TFormaFactura::Generar(const std::string& target)
{
    if (!generateEnabled(target))
        return;
    int to = kindOfName(target);
    if (to < 0)
        return;
    // The source is read before the kind changes and a new document starts, because both replace
    // what the window shows.
    SalesDocument source = document();
    BaseChange(to);
    BotonNuevoClick();
    // If no new document was started, the copy is abandoned.
    if (mode() != documents::Mode::New)
        return;
    static const char* const kCopied[] = {"CLCLI_F", "NOMBR_F", "DIREC_F", "DIRE2_F", "POBLA_F", "RFCXX_F", "CPXXX_F",
                                          "CLVEN_F", "CTOVE_F", "BCLIM_F", "CONDI_F", "DESTI_F", "FEDOC_F", "FEENT_F",
                                          "FEVEN_F", "IMIM1_F", "DESFI_F", "DECOT_F",
                                          // The currency goes with the document, or a generated
                                          // invoice in dollars would be charged in pesos.
                                          "NOMDI_F", "DIVIS_F"};
    SalesDocument copy;
    // The number is not copied, so the new document gets its own when saved.
    for (const char* f : kCopied)
        copy.set(f, source.text(f));
    copy.lines = source.lines;
    load(copy);
    // Only an invoice is marked generated, which makes saveDocument check its stock with
    // generatedStockRefuses.
    generated = target == "Factura";
}

std::string TFormaFactura::observaciones()
{
    if (!hasDocument())
        return {};
    try {
        auto memo = openData("factuobs.dbf", "CLDOC_FO");
        // The memo is keyed by document number; a missing record or a store error gives no
        // observations.
        if (memo->findKey(store::Value{static_cast<double>(number())}))
            return memo->text("OBSER_FO");
    } catch (const store::Error&) {
    }
    return {};
}

bool TFormaFactura::guardarObservaciones(const std::string& text)
{
    // Observations are kept only for kinds that take payments.
    if (!currentKind().payment || !hasDocument())
        return false;
    std::int64_t n = number();
    // The posting is not used; the transaction alone covers the memo write.
    return inTransaction([&](SalesPosting&) {
        auto memo = openData("factuobs.dbf", "CLDOC_FO");
        // An existing memo is overwritten; otherwise a new one is added under the document number.
        if (memo->findKey(store::Value{static_cast<double>(n)})) {
            memo->edit();
        } else {
            memo->append();
            memo->setInteger("CLDOC_FO", n);
        }
        memo->setText("OBSER_FO", text);
        memo->post();
    });
}

void TFormaFactura::preparePrint(documents::PrintJob& job)
{
    std::string name = headerText("NOMDI_F");
    // The words of the currency named on the header replace the defaults; a name not on the list
    // leaves them as they were.
    for (const CurrencyEntry& c : currencies(session()))
        if (c.name == name)
            job.words = c.words;
    // A stamped invoice or credit note prints its stamp; a format without fiscal lines ignores it.
    if (auto tipo = fiscalKind(); tipo && hasDocument()) {
        try {
            job.fiscal =
                cfdi::Facturacion::datosParaImprimir(session().fs, dataFolder(), *tipo, static_cast<long>(number()));
        } catch (const std::exception&) {
            // An unreadable fiscal file does not stop the printout; the stamp is left off.
            job.fiscal.clear();
        }
    }
}

void TFormaFactura::ReporteClick(int index)
{
    if (mode() != documents::Mode::Browsing)
        return;
    reports::RunHooks hooks;
    // The Ventas reports read the header and line files of the kind on screen in place of the
    // invoice files.
    hooks.tables = {{"Facturae.dbf", currentKind().headerFile}, {"Facturad.dbf", currentKind().lineFile}};
    reports::runReportOf(session(), "Ventas", index, hooks);
}

} // namespace sales
