/*
 * Customer catalogue: a static CatalogueSpec hands the shared catalogue window its table, key,
 * editors, copy-back list, posted fields, messages and print format, and the window class adds
 * only what is the customer's own. The shared window calls back into it through its virtual hooks:
 * after each record change the charge and payment labels are rebuilt, deletion is guarded by the
 * balance, a salesperson pick also stores the name, leaving the RFC or CURP field checks the
 * identifier, and reports go to the report runner under "Clientes".
 */
#include "catalogues/clientes.h"

#include "catalogues/contactos.h"
#include "catalogues/fieldtext.h"
#include "catalogues/lookup.h"
#include "cfdi/datosfiscales.h"
#include "config/users.h"
#include "reports/runner.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/windownames.h"

namespace catalogues {

const CatalogueSpec& clientesSpec()
{
    // A function-local static is built once on first use and outlives every window, which matters
    // because CatalogueWindow keeps only a const reference to it. NOMVE_C has no editor yet sits
    // in copyBack: lookupPicked fills it through setSourceText. CARGO_C and ABONO_C are posted
    // fields outside the copy-back, so a Save of a change never rolls them back.
    static const CatalogueSpec spec{
        .className = shell::win::kClientes,
        .caption = "Clientes",
        .mainFile = "Cliente.DBF",
        .keyTag = "ICLACLI",
        .nameTag = "NOMBR_C",
        .keyField = "CLCLI_C",
        .editCopy = "ClieAuxi.dbf",
        .fields =
            {
                {.editor = "EditCLCLI_C", .field = "CLCLI_C", .caption = "Clave:", .helpLine = 1},
                {.editor = "EditNOMBR_C", .field = "NOMBR_C", .caption = "Nombre:", .helpLine = 3},
                {.editor = "EditTELEF_C", .field = "TELEF_C", .caption = "Telefono:", .helpLine = 5},
                {.editor = "DBEdit1", .field = "FAXXX_C", .caption = "Fax:", .helpLine = 7},
                {.editor = "EditRFCXX_C", .field = "RFCXX_C", .caption = "R.F.C.", .helpLine = 9},
                {.editor = "EditCURPX_C", .field = "CURPX_C", .caption = "C.U.R.P", .helpLine = 11},
                {.editor = "EditDIREC_C", .field = "DIREC_C", .caption = "Dirección:", .helpLine = 13},
                {.editor = "EditDIRE2_C", .field = "DIRE2_C", .caption = "", .helpLine = 15},
                {.editor = "EditPOBLA_C", .field = "POBLA_C", .caption = "Población:", .helpLine = 17},
                {.editor = "EditCPXXX_C", .field = "CPXXX_C", .caption = "Código Postal:", .helpLine = 19},
                {.editor = "EditDREPA_C", .field = "DREPA_C", .caption = "Días de Revisión y Pago:", .helpLine = 21},
                {.editor = "EditZONAX_C", .field = "ZONAX_C", .caption = "Zona:", .helpLine = 23},
                {.editor = "EditDCRED_C", .field = "DCRED_C", .caption = "Días de Credito:", .helpLine = 25},
                {.editor = "EditFULCO_C", .field = "FULCO_C", .caption = "Fecha Última de Compra:", .helpLine = 27},
                {.editor = "EditCLVEN_C",
                 .field = "CLVEN_C",
                 .caption = "Clave del Vendedor:",
                 .helpLine = 29,
                 .lookup = shell::win::kConVendedores},
                {.editor = "EditSALDO_C", .field = "SALDO_C", .caption = "Saldo:", .helpLine = 31, .amount = true},
                {.editor = "EditCOMPR_C",
                 .field = "COMPR_C",
                 .caption = "Ventas Totales:",
                 .helpLine = 33,
                 .amount = true},
                {.editor = "DBEdit3", .field = "COBRA_C", .caption = "Cobranza", .helpLine = 35},
                {.editor = "DBEdit2", .field = "VENTA_C", .caption = "Ventas", .helpLine = 37},
            },
        .copyBack = {"CLCLI_C", "NOMBR_C", "TELEF_C", "FAXXX_C", "RFCXX_C", "CURPX_C", "DIREC_C",
                     "DIRE2_C", "POBLA_C", "CPXXX_C", "DREPA_C", "ZONAX_C", "DCRED_C", "FULCO_C",
                     "CLVEN_C", "SALDO_C", "COMPR_C", "COBRA_C", "VENTA_C", "NOMVE_C"},
        // Sales and collections move these; CARGO_C and ABONO_C are outside the copy-back as well.
        .postedFields = {"SALDO_C", "COMPR_C", "FULCO_C", "CARGO_C", "ABONO_C"},
        .rightsModule = config::rights::kClientes,
        .helpLines = "clientes.des",
        .helpText = "\\ayuda\\clientes.rtf",
        .toolbarHelp = {.cambios = 0, .nuevo = 1, .guardar = 2, .buscar = 3, .imprimir = 4},
        .printFormat = {.companyLine = config::line::kCustomerFormat},
        .msgFormatMissing = "No Existe",
        .emptyKeyFirst = true,
        .guardBeforeConfirm = true,
        .msgEmptyKey = "La Clave No Existe",
        .msgChangedKeyUsed = "La clave esta Repetida...",
        .msgLeaveEmptyKey = "Es Necesario Escribir una Clave...",
        .msgEditError = "No se Pueden Editar los Datos Registro en Uso",
    };
    return spec;
}

TFormaClientes::TFormaClientes(shell::Session& session) : CatalogueWindow(session, clientesSpec())
{
    // Runs before the tables are open, so mainTable() is null and both labels start at zero; here
    // the call resolves to this class's own override.
    recordChanged();
}

void TFormaClientes::recordChanged()
{
    const store::Table* t = mainTable();
    // A record being entered has no postings yet, so New shows zeros too; e.g. a CARGO_C of 1234.5
    // while browsing gives "Cargos $      1,234.50".
    bool shown = t && hasRecord() && mode() != Mode::New;
    cargo = amountLabel("Cargos ", shown ? t->number("CARGO_C") : 0.0);
    abono = amountLabel("Abonos ", shown ? t->number("ABONO_C") : 0.0);
    m_warnings.reset();
}

std::optional<std::string> TFormaClientes::deleteRefusal()
{
    // An exact comparison: any non-zero balance, negative or tiny, refuses. With
    // guardBeforeConfirm set, this runs before the delete confirmation is asked.
    if (mainTable()->number("SALDO_C") != 0.0)
        return std::string(kMsgHasBalance);
    return std::nullopt;
}

void TFormaClientes::lookupPicked(int index, shell::Window& lookup)
{
    // The salesperson's name is kept beside the key.
    if (field(index).field == std::string("CLVEN_C"))
        setSourceText("NOMVE_C", dynamic_cast<TFormaConVendedores&>(lookup).picked.name);
}

void TFormaClientes::fieldExited(int index)
{
    // Copied into std::string so that == compares text rather than char pointers.
    std::string name = field(index).field;
    if (name == "RFCXX_C")
        m_warnings.left(session(), name, Identifier::Rfc, fieldText(index));
    else if (name == "CURPX_C")
        m_warnings.left(session(), name, Identifier::Curp, fieldText(index));
}

void TFormaClientes::SpeedButton1Click()
{
    // Only while browsing a shown record: during New or Changing the key on screen may not be in
    // the file yet.
    if (!tablesOpen() || !hasRecord() || mode() != Mode::Browsing)
        return;
    auto& contacts = session().registry().as<TFormaContactos>();
    contacts.showFor(fieldText(keyIndex()));
}

void TFormaClientes::DatosFiscales1Click()
{
    if (!tablesOpen() || !hasRecord() || mode() != Mode::Browsing)
        return;
    // Trailing blanks of the fixed-width key are trimmed before the fiscal data is looked up.
    cfdi::showFiscalDataOf(session(), 0, trimRight(fieldText(keyIndex())));
}

std::vector<CatalogueWindow::Command> TFormaClientes::commands()
{
    // The lambdas capture this, so the commands are valid only while this window lives.
    return {{"Contactos", "SpeedButton1", [this] { SpeedButton1Click(); }},
            {"Datos Fiscales", "DatosFiscales1", [this] { DatosFiscales1Click(); }}};
}

std::vector<std::string> TFormaClientes::reports() const
{
    return {"Lis&tado de Clientes", "Cliente y Tele&fono", "Sa&ldos",
            "Car&gos y Abonos",     "Ventas &Por Cliente", "Saldos Por &Zona"};
}

void TFormaClientes::runReport(int index)
{
    // The index goes through unchanged, so the order of reports() must match the runner's order
    // for "Clientes".
    reports::runReportOf(session(), "Clientes", index);
}

} // namespace catalogues
