// kaldex-cli cxp: payables from the command line, through the payables windows as cxc goes
// through the receivables ones.
#include "cli/accounts.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "program/principal.h"
#include "program/windows.h"
#include "shell/registry.h"
#include "shell/windownames.h"

#include <stdexcept>

namespace cli {

int cmdCxp(Context& ctx)
{
    static const accounts::LedgerCommand command{
        "Uso: kaldex-cli --empresa N --clave CLAVE cxp ORDEN\n"
        "  abono DOCUMENTO IMPORTE [--concepto C] [--fecha AAAA-MM-DD]   registra un pago\n"
        "  estado PROVEEDOR                                              estado de cuenta (TSV)",
        &program::TFormaPrincipal::xCompra1Click,
        shell::win::kCxPDetalle,
        shell::win::kCxPagar,
        "52",
        "No Existe la Cuenta por Pagar de la Compra ",
        &program::TFormaPrincipal::Proveedor1Click,
        shell::win::kConsultaCuePagar,
        "El Proveedor ",
        "No se Tiene Acceso a las Cuentas por Pagar"};
    return accounts::runLedgerCommand(ctx, command);
}

} // namespace cli
