// kaldex-cli producto: the product window from a script, with its rules and messages.
#include "base/fs.h"
#include "base/path.h"
#include "cli_run.h"
#include "demo/demo.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "store/catalog.h"

#include <gtest/gtest.h>

// The installation is built by hand: empty company tables plus the demo's program files, with no
// demo records. The product list therefore holds only what this test adds.
TEST(ProductoCommand, EntersChangesListsAndRefusesAsTheWindowDoes)
{
    fixtures::TempDir dir;
    fixtures::Installation inst = fixtures::makeInstallation(dir.path());
    store::createCompanyTables(base::FileSystem::real(), inst.dataFolder);
    demo::installProgramFiles(base::FileSystem::real(), inst.programFolder);
    const std::string company = "--ini '" + inst.iniPath + "' --empresa 1 --clave admin producto ";

    // The quotes keep the space inside the value. The reply lists the stored record as field/value
    // lines, including KITXX_I and TICOS_I defaults that were not given and the price formatted as
    // $120.50.
    CliResult added = runCli(company + "alta P1 'DSCPR_I=Martillo de uña' PPUBL_I=120.5 SERIE_I=S", true);
    EXPECT_EQ(added.exitCode, 0) << added.output;
    for (const char* line : {"CLPRO_I\tP1\n", "DSCPR_I\tMartillo de uña\n", "PPUBL_I\t$120.50\n", "SERIE_I\tS\n",
                             "KITXX_I\tN\n", "TICOS_I\tPROM\n"})
        EXPECT_NE(added.output.find(line), std::string::npos) << line << added.output;

    // The cases run in order against the same product. The description change must happen before
    // "lista" sees it. An empty expected output matches anything, because find("") returns 0.
    struct Case
    {
        std::string arguments;
        int exitCode;
        std::string output; // found in what was printed
    } cases[] = {
        {"alta P1 DSCPR_I=Otro", 1, "La Clave del Producto ya Existe No Es Posible Darlo de Alta"},
        {"alta " + std::string(31, 'K'), 1, "La Clave del Producto No Puede Tener Más de 30 Caracteres"},
        {"cambia P1 EXIST_I=5", 1, "no se captura"},
        {"cambia P1 PPUBL_I=abc", 1, "Valor no Valido Revise Por Favor"},
        {"cambia P1 'DSCPR_I=Martillo de uña curva'", 0, "DSCPR_I\tMartillo de uña curva\n"},
        {"muestra P9", 1, "El Producto P9 No Existe"},
        {"lista", 0, "P1\tMartillo de uña curva\t$120.50\t0.000\n"},
        {"etiqueta P1 --pdf '" + dir.file("etiqueta.pdf") + "'", 0, ""},
    };
    for (const auto& c : cases) {
        CliResult r = runCli(company + c.arguments, true);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << ": " << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.arguments << ": " << r.output;
    }
    EXPECT_TRUE(base::FileSystem::real().exists(dir.file("etiqueta.pdf")));
    // Only stdout is kept. The refused price "abc" and EXIST_I=5 must have left the price at
    // $120.50 and the stock at 0.000.
    CliResult list = runCli(company + "lista", false);
    EXPECT_EQ(list.output, "P1\tMartillo de uña curva\t$120.50\t0.000\n") << "nothing refused was written";
}
