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

namespace {

const char* const kUsage = "Uso: kaldex-cli --empresa N --clave CLAVE cxp ORDEN\n"
                           "  abono DOCUMENTO IMPORTE [--concepto C] [--fecha AAAA-MM-DD]   registra un pago\n"
                           "  estado PROVEEDOR                                              estado de cuenta (TSV)";

} // namespace

int cmdCxp(Context& ctx)
{
    std::vector<std::string> args = positional(ctx, {"--concepto", "--fecha", "--empresa", "--clave"});
    if (args.empty() || (args[0] == "abono" && args.size() != 3) || (args[0] == "estado" && args.size() != 2) ||
        (args[0] != "abono" && args[0] != "estado"))
        throw std::runtime_error(kUsage);
    auto company = openCompany(ctx);
    shell::Session& session = *company->session;
    auto& principal = program::mainWindow(session);
    if (args[0] == "abono") {
        principal.xCompra1Click();
        auto& detail = dynamic_cast<receivables::AccountWindow&>(session.registry().get(shell::win::kCxPDetalle));
        if (!detail.visible)
            throw std::runtime_error("No se Tiene Acceso a las Cuentas por Pagar");
        const std::string* conceptOption = option(ctx, "--concepto");
        const std::string* date = option(ctx, "--fecha");
        accounts::enterPayment(*company, detail, shell::win::kCxPagar,
                               {args[1], args[2], conceptOption ? *conceptOption : "52", date ? *date : ""},
                               "No Existe la Cuenta por Pagar de la Compra ");
        return 0;
    }
    principal.Proveedor1Click();
    auto& window =
        dynamic_cast<receivables::PartyAccountsWindow&>(session.registry().get(shell::win::kConsultaCuePagar));
    if (!window.visible)
        throw std::runtime_error("No se Tiene Acceso a las Cuentas por Pagar");
    if (!window.showParty(args[1]))
        throw std::runtime_error("El Proveedor " + args[1] + " No Existe");
    accounts::writeStatement(window);
    return 0;
}

} // namespace cli
