/*
 * Builds the three static specs that turn the receivables account windows into payables ones: the
 * document account, the movement entry form and the supplier query, each naming the payables
 * ledger, its grid columns and its captions. The detail and movement specs name each other's
 * window class, and the query spec carries the detail spec. The supplier query adds its own
 * balance refresh and sends two of its reports to the report engine by name, while the other
 * reports fall to the base window. Registration then adds all three controllers to the catalogue.
 */
#include "payables/windows.h"

#include "config/users.h"
#include "payables/ledger.h"
#include "reports/runner.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"

#include <exception>

namespace payables {

// The spec is a function-local static, built on the first call, and every later call returns a
// reference to that same object.
const receivables::AccountWindowSpec& cxpDetalleSpec()
{
    static const receivables::AccountWindowSpec spec{
        .ledger = payablesLedger(),
        .className = shell::win::kCxPDetalle,
        .caption = "Cuentas X Pagar",
        .entryClass = shell::win::kCxPagar,
        .grid = {{"TIMOV_CP", "Movimiento"},
                 {"CONCE_CP", "Concepto"},
                 {"NUDOC_CP", "Documento"},
                 {"FEAPL_CP", "Fecha de Pago"},
                 {"FEVEN_CP", "Vencimiento"},
                 {"CARGO_CP", "Cargo", true},
                 {"ABONO_CP", "Abono", true}},
        .numberWord = "Compra No. ",
        .partyWord = "Proveedor ",
        .module = config::rights::kCuentasPagar,
        .newCaption = "Nueva cuenta",
        .changeCaption = "Cambia datos",
        .deleteCaption = "Elimina cuenta",
    };
    return spec;
}

const receivables::MovementWindowSpec& cxPagarSpec()
{
    static const receivables::MovementWindowSpec spec{
        .ledger = payablesLedger(),
        .className = shell::win::kCxPagar,
        .caption = "Cuentas por Pagar",
        .detailClass = shell::win::kCxPDetalle,
        .fields = {{"EditCLPRO_CP", "Clave proveedor:"},
                   {"EditTIMOV_CP", "Tipo de movimiento:"},
                   {"EditNUCOM_CP", "Número de compra:"},
                   {"EditNUDOC_CP", "Número de documento:"},
                   {"EditNUREF_CP", "Número de referencia:"},
                   {"EditIMCUE_CP", "Importe de la cuenta:"},
                   {"EditFEAPL_CP", "Fecha de aplicación:"},
                   {"EditFEVEN_CP", "Fecha de vencimiento:"}},
        .partyLookup = shell::win::kConProvee,
    };
    return spec;
}

const receivables::QuerySpec& cuePagarSpec()
{
    // Calling cxpDetalleSpec here builds the detail spec first if it is not built yet, so the
    // query carries it for the detail it shows on Enter or a double click.
    static const receivables::QuerySpec spec{
        .ledger = payablesLedger(),
        .detail = cxpDetalleSpec(),
        .className = shell::win::kConsultaCuePagar,
        .caption = "Consulta de Cuentas por Pagar",
        .grid = {{"NUCOM_CP", "Número de Compra"},
                 {"FEAPL_CP", "Fecha Aplic."},
                 {"FEVEN_CP", "Fecha Venc."},
                 {"IMCUE_CP", "Importe", true},
                 {"SALDO_CP", "Saldo", true}},
        .nameWord = "Nombre:  ",
        .statusBar = "Oprime Enter ó Doble Click  para Ver  Detalle y Movimientos",
        .module = config::rights::kCuentasPagar,
        .statementTitle = "Reporte de Cuentas por Pagar Detallado al Día ",
    };
    return spec;
}

void TFormaConsultaCuePagar::ActualizalosSaldos1Click(std::optional<receivables::Period> period)
{
    // Without an open book there is nothing to refresh, and the accounts on screen stay as they
    // were.
    if (!ensureOpen())
        return;
    try {
        // The progress callback gets the position, the total and the supplier's name. An empty
        // name shows blank text rather than a bare "Nombre  ".
        receivables::refreshBalances(session().fs, *book(), {"CARGO_P", "ABONO_P", "SALDO_P"},
                                     receivables::RefreshKind::OpenCharges, period,
                                     [this](int at, int of, const std::string& name) {
                                         session().ui.progress(at, of, name.empty() ? "" : "Nombre  " + name);
                                     });
    } catch (const std::exception& e) {
        // The book is closed before the message, so the next action has to go through ensureOpen
        // again.
        book()->close();
        session().message(e.what());
        return;
    }
    // This is reached only after a refresh that ran to its end, so the grid is redrawn with the
    // new balances. The failure path returns before it.
    showAccounts();
}

// Only the two supplier lists go to the report engine by name; kConsulta and kCuentasDetallado
// fall to the base window's runReport.
void TFormaConsultaCuePagar::runReport(int report)
{
    // Supplier reports are declared ones of the report engine; the detailed printout of a range of
    // accounts and the query are not built yet.
    if (report == kProveedoresConSaldo)
        reports::runReport(session(), "pagar-proveedores-saldo");
    else if (report == kTodosLosProveedores)
        reports::runReport(session(), "pagar-proveedores");
    else
        PartyAccountsWindow::runReport(report);
}

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaCxPDetalle>();
    catalog.add<TFormaCxPagar>();
    catalog.add<TFormaConsultaCuePagar>();
}

} // namespace payables
