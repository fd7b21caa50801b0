// kaldex-cli divisa and precios: the currency windows and price maintenance from a script.
#include "base/fs.h"
#include "cli_run.h"
#include "demo/demo.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>

namespace {

// A company for the currency and price commands; building it writes its tables and the shipped
// field catalog. `dir` is declared before `inst`, so the temporary folder exists when
// makeInstallation uses its path.
struct CliCompany
{
    CliCompany()
    {
        store::createCompanyTables(base::FileSystem::real(), inst.dataFolder);
        demo::writeShippedFieldCatalog(base::FileSystem::real(), inst.programFolder);
    }
    CliResult run(const std::string& arguments, bool stderrToo = true)
    {
        // Every run logs into company 1 with the admin key, through the fixture's start-up file.
        // Stderr is kept by default so that refusals can be matched.
        return runCli("--ini '" + inst.iniPath + "' --empresa 1 --clave admin " + arguments, stderrToo);
    }
    fixtures::TempDir dir;
    fixtures::Installation inst = fixtures::makeInstallation(dir.path());
};

} // namespace

TEST(DivisaCommand, WritesTheCurrencyFileRecordsDailyValuesAndUpdates)
{
    CliCompany c;
    EXPECT_EQ(c.run("divisa pon 1 M.N. 1.00 PESO 'DE PESOS' PESOS M.N. '$'").exitCode, 0);
    EXPECT_EQ(c.run("divisa pon 3 DLLS 16.5").exitCode, 0);
    CliResult list = c.run("divisa lista", false);
    EXPECT_EQ(list.exitCode, 0);
    // The list has seven rows, one line each, with eight tab-separated columns. Rows never set
    // show only their number and seven empty columns, and row 3 has only a name and a value.
    EXPECT_EQ(list.output, "1\tM.N.\t1.00\tPESO\tDE PESOS\tPESOS\tM.N.\t$\n"
                           "2\t\t\t\t\t\t\t\n"
                           "3\tDLLS\t16.5\t\t\t\t\t\n"
                           "4\t\t\t\t\t\t\t\n5\t\t\t\t\t\t\t\n6\t\t\t\t\t\t\t\n7\t\t\t\t\t\t\t\n");

    EXPECT_EQ(c.run("divisa tipo DLLS 17.5 --fecha 2026-12-10").exitCode, 0);
    EXPECT_EQ(c.run("divisa tipo M.N. 1 --fecha 2026-12-10").exitCode, 0);
    EXPECT_EQ(c.run("divisa tipo DLLS 17.25 --fecha 2026-12-10").exitCode, 0); // the same record again
    CliResult update = c.run("divisa actualiza", false);
    EXPECT_EQ(update.exitCode, 0);
    // actualiza prints each named currency with its value; DLLS shows 17.25, the last value
    // recorded for that day.
    EXPECT_EQ(update.output, "M.N.\t1.00\nDLLS\t17.25\n");
    CliResult day = c.run("divisa diario --fecha 2026-12-10", false);
    // Dates come back as dd/mm/yyyy and values with four decimals. The fourth column matches each
    // value divided by 17.25: 17.25/17.25 = 1.0000 and 1/17.25 ≈ 0.0580.
    EXPECT_EQ(day.output, "10/12/2026\tDLLS\t17.2500\t1.0000\n10/12/2026\tM.N.\t1.0000\t0.0580\n");
    CliResult average = c.run("divisa promedio --mes 2026-12", false);
    // With a single day recorded in December, the month's average equals that day's fourth column.
    EXPECT_EQ(average.output, "DLLS\t1.0000\nM.N.\t0.0580\n");

    struct Case
    {
        const char* arguments;
        const char* message;
    } refused[] = {
        {"divisa tipo EURO 5", "La Divisa No Está en el Archivo de Divisas"},
        {"divisa tipo DLLS mucho --fecha 2026-12-10", "Valor no Valido Revise Por Favor"},
        {"divisa tipo DLLS 5 --fecha 2026-02-30", "Fecha no Válida: 2026-02-30"},
        {"divisa pon 8 EURO 20", "La Fila debe ser de 1 a 7"},
        {"divisa pon 2 EURO veinte", "El Valor de la Divisa debe ser un Número"},
    };
    // Each refusal exits with 1, and its message reaches the merged output.
    for (const auto& r : refused) {
        CliResult out = c.run(r.arguments);
        EXPECT_EQ(out.exitCode, 1) << r.arguments;
        EXPECT_NE(out.output.find(r.message), std::string::npos) << r.arguments << ": " << out.output;
    }
    // An unknown subcommand is a usage error: exit 2, with the command's usage line.
    CliResult wrong = c.run("divisa borra");
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.output.find("Uso: kaldex-cli divisa"), std::string::npos) << wrong.output;
    // After the refusals, the list differs from the first one only in row 3's value, where 16.5
    // has become the 17.25 that actualiza wrote.
    EXPECT_EQ(c.run("divisa lista", false).output, list.output.replace(list.output.find("16.5"), 4, "17.25"));
}

TEST(PreciosCommand, ChangesThePricesThatPassTheConditionsOrSaysWhyNot)
{
    CliCompany c;
    {
        // Two products, A and B, with all five prices at 50 and last purchases on 15 May and 1
        // June. The block closes the table before any command runs.
        auto t = store::openTable(base::FileSystem::real(), c.inst.dataFolder, "Inventar.dbf");
        const std::pair<const char*, base::Date> products[] = {{"A", {2026, 5, 15}}, {"B", {2026, 6, 1}}};
        for (const auto& [key, date] : products) {
            t->append();
            t->setText("CLPRO_I", key);
            t->setText("LIPRO_I", "HERR");
            for (const char* f : {"PPUBL_I", "PLIS2_I", "PLIS3_I", "PLIS4_I", "PMINI_I"})
                t->setNumber(f, 50);
            t->setDate("FEULC_I", date);
            t->post();
        }
    }
    // Reads through the ICLPRO index so that A comes before B, and prints PPUBL_I, PLIS2_I and
    // PMINI_I for each product.
    auto prices = [&] {
        std::string out;
        auto t = store::openTable(base::FileSystem::real(), c.inst.dataFolder, "Inventar.dbf", {"ICLPRO"});
        for (t->first(); !t->eof(); t->next())
            out += t->text("CLPRO_I") + " " + t->text("PPUBL_I") + " " + t->text("PLIS2_I") + " " + t->text("PMINI_I") +
                   "\n";
        return out;
    };
    // With no price named, the 10 % goes on every price of every product, so 50 becomes 55.
    CliResult all = c.run("precios --porcentaje 10", false);
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.output, "2 productos actualizados\n");
    EXPECT_EQ(prices(), "A 55.00 55.00 55.00\nB 55.00 55.00 55.00\n");

    // Price 1 and PMINI_I lose 5 only where both conditions hold. B's 01/06/2026 passes the >=
    // test and A's 15/05/2026 does not, so only B's PPUBL_I and PMINI_I fall to 50, and its
    // PLIS2_I stays at 55.
    CliResult some =
        c.run("precios 1 PMINI_I --importe -5 --condicion 'FEULC_I >= 01/06/2026' --condicion LIPRO_I=HERR", false);
    EXPECT_EQ(some.exitCode, 0);
    EXPECT_EQ(some.output, "1 producto actualizado\n");
    EXPECT_EQ(prices(), "A 55.00 55.00 55.00\nB 50.00 55.00 50.00\n");

    struct Case
    {
        const char* arguments;
        const char* message;
    } refused[] = {
        {"precios 7 --importe 1", "Precio Desconocido: 7"},
        {"precios --importe uno", "El Monto debe ser un Número"},
        {"precios --importe 1 --condicion 'LIPRO_I=>HERR'", "La Condición \"=>\" de LIPRO_I no es Válida"},
        {"precios --importe 1 --condicion 'FEULC_I>=2026-06-01'", "no es una Fecha Válida"},
        {"precios --importe 1 --condicion 'NADA_I=1'", "El Campo NADA_I No Está en el Catálogo"},
        {"precios --importe 1 --condicion 'PPUBL_I>1' --condicion 'PPUBL_I<9'", "Sólo una Condición por Campo"},
    };
    for (const auto& r : refused) {
        CliResult out = c.run(r.arguments);
        EXPECT_EQ(out.exitCode, 1) << r.arguments;
        EXPECT_NE(out.output.find(r.message), std::string::npos) << r.arguments << ": " << out.output;
    }
    // Giving no amount, or an amount and a percentage together, is a usage error with exit 2.
    for (const char* wrong : {"precios", "precios --importe 1 --porcentaje 2"}) {
        CliResult out = c.run(wrong);
        EXPECT_EQ(out.exitCode, 2) << wrong;
        EXPECT_NE(out.output.find("Uso: kaldex-cli precios"), std::string::npos) << out.output;
    }
    // None of the refused or malformed runs changed a price.
    EXPECT_EQ(prices(), "A 55.00 55.00 55.00\nB 50.00 55.00 50.00\n");
}
