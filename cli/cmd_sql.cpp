// kaldex-cli sql "SELECT ..." [--tsv SALIDA]: runs a read-only query over the company's tables
// through the SQL report window (Spanish keywords are translated as there; tables are named by
// their file, "cliente.dbf", their path in the data folder or their name, cliente) and prints the
// result as tab-separated text with a header line, or writes it to SALIDA.
#include "cli/commands.h"
#include "cli/company.h"
#include "shell/registry.h"
#include "shell/windownames.h"
#include "sql/reportesql.h"
#include "tabular/grid.h"

#include <iostream>
#include <sstream>
#include <stdexcept>

namespace cli {

int cmdSql(Context& ctx)
{
    auto company = openCompany(ctx);
    auto args = positional(ctx, {"--tsv"});
    const std::string* out = option(ctx, "--tsv");
    if (args.size() != 1 || (flag(ctx, "--tsv") && !out))
        throw std::runtime_error("Uso: kaldex-cli --empresa N --clave K sql \"SELECT ...\" [--tsv SALIDA]");
    auto window = company->session->registry().create(shell::win::kSQL);
    auto& sqlWindow = dynamic_cast<sql::TFormaSQL&>(*window);
    sqlWindow.FormCreate();
    sqlWindow.codigo.clear();
    std::istringstream lines(args[0]);
    for (std::string line; std::getline(lines, line);)
        sqlWindow.codigo.push_back(line);
    sqlWindow.BitBtn1Click();
    // The window said why (on stderr) when the query did not run.
    if (!sqlWindow.resultado.isOpen())
        return 1;
    tabular::Grid grid = sqlWindow.resultado.toGrid();
    if (out)
        tabular::writeTsvFile(grid, *out);
    else
        tabular::writeTsv(grid, std::cout);
    return 0;
}

} // namespace cli
