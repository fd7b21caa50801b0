// kaldex-cli reporte: the list of reports, a report run as its window runs it into each output,
// and the refusals.
#include "base/fs.h"
#include "base/path.h"
#include "cli_run.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>

namespace {

// One customer row as addCustomers writes it into Cliente.dbf.
struct Customer
{
    const char* key;
    const char* name;
    const char* zone;
    double balance;
};

// Opens Cliente.dbf once and appends, fills and posts one record per customer, in the order given.
void addCustomers(const std::string& dataFolder, std::initializer_list<Customer> customers)
{
    auto t = store::openTable(base::FileSystem::real(), dataFolder, "Cliente.dbf");
    for (const Customer& c : customers) {
        t->append();
        t->setText("CLCLI_C", c.key);
        t->setText("NOMBR_C", c.name);
        t->setText("ZONAX_C", c.zone);
        t->setNumber("SALDO_C", c.balance);
        t->post();
    }
}

} // namespace

TEST(ReporteCommand, ListsRunsAndRefuses)
{
    fixtures::TempDir dir;
    fixtures::Installation inst = fixtures::makeInstallation(dir.path());
    store::createCompanyTables(base::FileSystem::real(), inst.dataFolder);
    // Dora has an empty zone and a negative balance, which exercises the empty-group label and
    // negative totals.
    addCustomers(inst.dataFolder, {{"C01", "Ana", "NORTE", 100.5},
                                   {"C02", "Beto", "SUR", 20},
                                   {"C03", "Carla", "NORTE", 10},
                                   {"C04", "Dora", "", -5.25}});
    const std::string company = "--ini '" + inst.iniPath + "' --empresa 1 --clave admin reporte ";

    // Listing reports needs no company options. Each line holds a report name, a tab and its menu
    // path.
    CliResult list = runCli("reporte", true);
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("ventas-comisiones\tVentas > Reportes > Comisiones\n"), std::string::npos);
    EXPECT_NE(list.output.find("clientes-saldos-zona\tClientes > Reportes > Saldos Por Zona\n"), std::string::npos);

    // The balance by zone: a header line, one line per group, the totals last.
    CliResult zones = runCli(company + "clientes-saldos-zona --tsv -", false);
    // "--tsv -" sends the table to stdout. The empty zone sorts first and is shown as N.A. NORTE
    // is 100.5 + 10 = 110.5 and carries Ana's name. The total is 100.5 + 20 + 10 − 5.25 = 125.25.
    // Numbers are printed without padding.
    EXPECT_EQ(zones.exitCode, 0);
    EXPECT_EQ(zones.output, "Zona\tNombre\tSaldo\n"
                            "N.A.\tDora\t-5.25\n"
                            "NORTE\tAna\t110.5\n"
                            "SUR\tBeto\t20\n"
                            "TOTALES\t\t125.25\n");

    // The key range C02 to C03 yields Beto (20) and Carla (10). The condition SALDO_C>=15 drops
    // Carla, so the total is 20.
    CliResult ranged =
        runCli(company + "clientes-saldos --desde C02 --hasta C03 --condicion 'SALDO_C>=15' --tsv -", false);
    EXPECT_EQ(ranged.exitCode, 0);
    EXPECT_EQ(ranged.output, "Cliente\tNombre\tSaldo\nC02\tBeto\t20\nTOTALES\t\t20\n");

    // Each format is recognised by its leading bytes. An xlsx file is a zip archive, so it begins
    // with "PK".
    struct Output
    {
        const char* option;
        const char* file;
        std::string magic;
    } outputs[] = {{"--xlsx", "zonas.xlsx", "PK"}, {"--pdf", "zonas.pdf", "%PDF"}, {"--png", "zonas.png", "\x89PNG"}};
    for (const Output& o : outputs) {
        CliResult r = runCli(company + "clientes-saldos-zona " + o.option + " '" + dir.file(o.file) + "'", true);
        EXPECT_EQ(r.exitCode, 0) << o.option << ": " << r.output;
        std::string bytes = fixtures::readFile(dir.file(o.file));
        EXPECT_EQ(bytes.substr(0, o.magic.size()), o.magic) << o.option;
    }

    // The window's own export, in the program folder's "\tempo".
    CliResult exported = runCli(company + "clientes-saldos-zona --exporta", false);
    EXPECT_EQ(exported.exitCode, 0);
    std::string exel = base::joinPath(inst.programFolder, "tempo/exel.tmp");
    EXPECT_EQ(exported.output, exel + "\n");
    EXPECT_NE(fixtures::readFile(exel).find("NORTE"), std::string::npos);

    // Every refusal exits with 1. A missing output option or two output options get the usage
    // text. The others cover an impossible date, an unknown field, a non-numeric value and a
    // condition with no operator.
    struct Refusal
    {
        std::string arguments;
        std::string message;
    } refusals[] = {
        {"no-existe --tsv -", "No existe el reporte no-existe"},
        {"clientes-saldos", "Uso: kaldex-cli"},
        {"clientes-saldos --tsv - --pdf x.pdf", "Uso: kaldex-cli"},
        {"ventas-dia --inicio 2024-02-31 --tsv -", "Fecha no válida en --inicio"},
        {"clientes-saldos --condicion 'NADA=1' --tsv -", "El Campo NADA No Existe en la Tabla"},
        {"clientes-saldos --condicion 'SALDO_C>x' --tsv -", "Solo se Aceptan Valores Numéricos"},
        {"clientes-saldos --condicion 'SALDO_C' --tsv -", "Condición no válida"},
    };
    for (const Refusal& r : refusals) {
        CliResult run = runCli(company + r.arguments, true);
        EXPECT_EQ(run.exitCode, 1) << r.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(r.message), std::string::npos) << r.arguments << ": " << run.output;
    }
}
