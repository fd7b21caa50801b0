// kaldex-cli valida rfc|curp VALOR: checks a tax registry key (RFC) or a population registry key
// (CURP) as the customer and supplier windows do when the field is left. No company is needed.
#include "base/identifiers.h"
#include "cli/commands.h"

#include <iostream>

namespace cli {

int cmdValida(Context& ctx)
{
    std::vector<std::string> args = positional(ctx, {});
    if (args.size() != 2 || (args[0] != "rfc" && args[0] != "curp")) {
        std::cerr << "Uso: kaldex-cli valida rfc|curp VALOR\n";
        return 1;
    }
    auto problem = args[0] == "rfc" ? base::rfcProblem(args[1]) : base::curpProblem(args[1]);
    if (problem) {
        std::cerr << *problem << "\n";
        return 1;
    }
    std::cout << "valido\n";
    return 0;
}

} // namespace cli
