// kaldex-cli proveedor: the supplier window's work from a script, through its controller.
#include "base/fs.h"
#include "base/path.h"
#include "cli_run.h"
#include "config/reportlist.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>

namespace {

// Company creates the company tables and stores one purchase for supplier P01, dated 5 March 2026
// for 1250.5, before any supplier exists. The "compras" steps read that row. inst is initialised
// from dir.path(), so dir must stay declared first.
struct Company
{
    Company()
    {
        store::createCompanyTables(base::FileSystem::real(), inst.dataFolder);
        // Each record is written through append, then the field setters, then post.
        auto purchases = store::openTable(base::FileSystem::real(), inst.dataFolder, "Comprase.dbf");
        purchases->append();
        purchases->setNumber("CLDOC_O", 1);
        purchases->setText("CLPRV_O", "P01");
        purchases->setDate("FEDOC_O", base::Date{2026, 3, 5});
        purchases->setNumber("IMDOC_O", 1250.5);
        purchases->post();
    }
    CliResult run(const std::string& arguments)
    {
        return runCli("--ini '" + inst.iniPath + "' --empresa 1 --clave admin proveedor " + arguments, true);
    }
    // Opens Proveedo.dbf under the ICLAPRO tag so that findKey looks up a supplier key. It returns
    // the table positioned on that record, or nullptr when the key is absent.
    std::unique_ptr<store::Table> supplier(const std::string& key)
    {
        store::OpenOptions options;
        options.tag = "ICLAPRO";
        auto t = store::openTable(base::FileSystem::real(), inst.dataFolder, "Proveedo.dbf", options);
        return t->findKey(store::Value{key}) ? std::move(t) : nullptr;
    }

    fixtures::TempDir dir;
    fixtures::Installation inst = fixtures::makeInstallation(dir.path());
};

} // namespace

TEST(ProveedorCommand, AddChangeShowAndDeleteThroughTheWindow)
{
    Company c;
    // The steps share one company and run in order. P01 is created first, its balance blocks
    // deletion until it is set back to 0, and the last steps see it gone.
    struct Step
    {
        const char* arguments;
        int exitCode;
        const char* said; // a part of what was printed; "" = anything
    } steps[] = {
        // A wrong RFC is named and saved all the same.
        {"alta P01 'NOMBR_P=Aceros del Norte' RFCXX_P=GODE561231GR7 DCRED_P=30", 0,
         "El dígito verificador del R.F.C. no corresponde: dice 7 y debería ser 8"},
        {"alta P01 NOMBR_P=Otro", 1, "La Clave ya Existe Es Necesario Cambiarla"},
        {"alta P02 FAXXX_P=123", 1, "El campo FAXXX_P no se captura en la ventana de proveedores"},
        {"cambia P01 DCRED_P=treinta", 1, "Valor no Valido Revise Por Favor"},
        {"cambia P01 SALDO_P=\\$1,500.00", 0, ""},
        {"muestra P01", 0, "RFCXX_P\tR.F.C.\tGODE561231GR7"},
        {"muestra P01", 0, "SALDO_P\tSaldo\t$1,500.00"},
        {"muestra P09", 1, "El Proveedor P09 No Existe"},
        {"elimina P01", 1, "No Es Posible Eliminar un Proveedor con Saldo"},
        {"cambia P01 SALDO_P=0", 0, ""},
        {"contacto P01 CONTA_P=Rosa 'CARGO_P=Gerente de Ventas'", 0, ""},
        {"compras P01", 0, "Mar\t1,250.50\n"},
        {"elimina P01", 0, ""},
        {"muestra P01", 1, "No Existe"},
        {"borra P01", 1, "Uso: kaldex-cli proveedor"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.arguments);
        CliResult r = c.run(s.arguments);
        EXPECT_EQ(r.exitCode, s.exitCode) << r.output;
        EXPECT_NE(r.output.find(s.said), std::string::npos) << r.output;
        // rfind with position 0 is a prefix test, so this check runs only after the refused "alta
        // P02".
        if (std::string(s.arguments).rfind("alta P02", 0) == 0) {
            EXPECT_EQ(c.supplier("P02"), nullptr) << "a refused entry leaves nothing";
        }
        // The refused value "treinta" must leave the 30 stored by the first alta.
        if (std::string(s.arguments) == "cambia P01 DCRED_P=treinta") {
            EXPECT_EQ(c.supplier("P01")->number("DCRED_P"), 30);
        }
    }
    // After P01 is deleted, the one contact added by "contacto" is still in ContProv.dbf under key
    // P01.
    auto contacts = store::openTable(base::FileSystem::real(), c.inst.dataFolder, "ContProv.dbf");
    ASSERT_EQ(contacts->recordCount(), 1);
    EXPECT_EQ(contacts->text("CLAVE_P"), "P01");
    EXPECT_EQ(contacts->text("CARGO_P"), "Gerente de Ventas");
}

TEST(ProveedorCommand, PurchasesChartAsPngAndSavedQueries)
{
    Company c;
    ASSERT_EQ(c.run("alta P01 NOMBR_P=Uno").exitCode, 0);
    std::string png = base::joinPath(c.dir.path(), "compras.png");
    CliResult r = c.run("compras P01 --png '" + png + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    int lines = 0;
    for (char ch : r.output)
        lines += ch == '\n';
    // The purchases text printed alongside the PNG must have exactly 12 newline characters.
    EXPECT_EQ(lines, 12) << r.output;
    std::string bytes = base::FileSystem::real().readAll(png);
    // The first 8 bytes must be the standard PNG signature.
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");

    // Two saved queries are registered in proveedo.for, but only saldos.cmp gets a file under
    // report/. The listing must show that one alone.
    config::appendReport(base::FileSystem::real(), c.inst.programFolder, "proveedo.for", {"saldos.cmp", "Saldos"});
    config::appendReport(base::FileSystem::real(), c.inst.programFolder, "proveedo.for", {"falta.cmp", "Falta"});
    base::FileSystem::real().writeAll(base::joinPath(c.inst.programFolder, "report/saldos.cmp"), "SALDO_P\n");
    CliResult q = c.run("consultas");
    EXPECT_EQ(q.exitCode, 0) << q.output;
    EXPECT_EQ(q.output, "saldos.cmp\tSaldos\n");
}
