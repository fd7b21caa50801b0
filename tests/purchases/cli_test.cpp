// kaldex-cli compra: purchases from a script, through the purchase window's rules.
#include "base/fs.h"
#include "cli/cli_run.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>

namespace {

// A temp installation with the company tables, supplier P001, and product FER-0019 holding 10 at
// cost 28.00. Tests post documents through the CLI and read the tables back.
struct Shop
{
    // inst is built from dir.path(). This works because dir is declared before inst and members
    // are constructed in declaration order.
    Shop() : inst(fixtures::makeInstallation(dir.path()))
    {
        base::FileSystem& fs = base::FileSystem::real();
        store::createCompanyTables(fs, inst.dataFolder);
        auto s = store::openTable(fs, inst.dataFolder, "Proveedo.dbf");
        s->append();
        s->setText("CLAVE_P", "P001");
        s->setText("NOMBR_P", "Aceros del Norte");
        s->post();
        auto p = store::openTable(fs, inst.dataFolder, "Inventar.dbf");
        p->append();
        p->setText("CLPRO_I", "FER-0019");
        p->setText("DSCPR_I", "Bisagra de libro");
        p->setNumber("EXIST_I", 10);
        p->setText("ULCOS_I", "28.00");
        p->setText("CPROM_I", "28.00");
        p->post();
    }

    // Writes the JSON to a file in the temp dir and returns its path in single quotes, quoted the
    // same way as the ini path in run.
    std::string json(const std::string& name, const std::string& text)
    {
        std::string path = dir.file(name);
        fixtures::writeFile(path, text);
        return "'" + path + "'";
    }

    CliResult run(const std::string& arguments, bool stderrToo = false)
    {
        // Every command runs against company 1 with the admin key; stderrToo also captures error
        // output.
        return runCli("--ini '" + inst.iniPath + "' --empresa 1 --clave admin compra " + arguments, stderrToo);
    }

    // Looks the key up through the given index tag and returns "?" when no record matches. The
    // deletion check relies on that marker.
    std::string field(const std::string& file, const std::string& tag, const store::Value& key, const std::string& name)
    {
        store::OpenOptions o;
        o.tag = tag;
        auto t = store::openTable(base::FileSystem::real(), inst.dataFolder, file, o);
        return t->findKey(key) ? t->text(name) : "?";
    }

    // Maps each regular file's name to its bytes, leaving out kaldex.lck. Two snapshots compare
    // equal only if no other data file changed.
    std::map<std::string, std::string> snapshot()
    {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(inst.dataFolder))
            if (e.is_regular_file() && e.path().filename() != "kaldex.lck")
                out[e.path().filename().string()] = fixtures::readFile(e.path().string());
        return out;
    }

    fixtures::TempDir dir;
    fixtures::Installation inst;
};

// Ten of FER-0019 at 30.25 with no tax given: 302.50 with iva 0.00.
const char* const kExample = R"({"proveedor": "P001", "fecha": "2026-12-01", "moneda": "M.N.",
    "lineas": [{"producto": "FER-0019", "cantidad": 10, "costo": 30.25}]})";

TEST(CompraCommand, PostsAReceiptAndShowsDeletesAndGeneratesThroughTheWindow)
{
    Shop shop;
    CliResult r = shop.run("alta recepcion " + shop.json("r.json", kExample));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // 10 × 30.25 = 302.50, with no discounts or tax.
    EXPECT_EQ(r.output, "numero\t1\nsubtotal\t302.50\ndescuento\t0.00\ndescuento_financiero\t0.00\n"
                        "iva\t0.00\ntotal\t302.50\n");
    // 10 at 28 and 10 at 30.25 → 20 at 29.125.
    EXPECT_EQ(shop.field("Inventar.dbf", "ICLPRO", store::Value{"FER-0019"}, "EXIST_I"), "20.000");
    EXPECT_EQ(shop.field("Inventar.dbf", "ICLPRO", store::Value{"FER-0019"}, "CPROM_I"), "29.1250");
    // The receipt moves the supplier balance and adds a payable charge, number 1, of the same
    // 302.50.
    EXPECT_EQ(shop.field("Proveedo.dbf", "ICLAPRO", store::Value{"P001"}, "SALDO_P"), "302.50");
    EXPECT_EQ(shop.field("Cuepagar.dbf", "NUCOM", store::Value{"1"}, "SALDO_CP"), "302.50");

    // muestra prints the document as JSON; costs carry four decimals and totals two.
    CliResult shown = shop.run("muestra recepcion 1");
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    auto doc = nlohmann::json::parse(shown.output);
    EXPECT_EQ(doc["tipo"], "Recepción");
    EXPECT_EQ(doc["encabezado"]["NOMBR_O"], "Aceros del Norte");
    EXPECT_EQ(doc["lineas"][0]["costo"], "30.2500");
    EXPECT_EQ(doc["totales"]["total"], "302.50");

    // An order of 4 at the last cost (30.25, 16 %), turned into receipt 2.
    ASSERT_EQ(shop.run("alta orden " + shop.json("o.json", R"({"proveedor": "P001", "iva": 16,
        "lineas": [{"producto": "FER-0019", "cantidad": 4}]})"))
                  .exitCode,
              0);
    // Recording an order does not move stock: still 20.
    EXPECT_EQ(shop.field("Inventar.dbf", "ICLPRO", store::Value{"FER-0019"}, "EXIST_I"), "20.000");
    // Order 1 becomes receipt 2, and its 4 units enter stock, 20 → 24.
    CliResult made = shop.run("genera orden 1 recepcion");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_EQ(made.output.substr(0, 9), "numero\t2\n");
    EXPECT_NE(made.output.find("total\t140.36\n"), std::string::npos) << made.output; // 121.00 + 19.36
    EXPECT_EQ(shop.field("Inventar.dbf", "ICLPRO", store::Value{"FER-0019"}, "EXIST_I"), "24.000");

    // Receipt 1 had no payments, so it can be deleted.
    EXPECT_EQ(shop.run("borra recepcion 1").exitCode, 0);
    EXPECT_EQ(shop.field("Comprase.dbf", "ICOMENC", store::Value{1.0}, "CLDOC_O"), "?");
    // The deleted receipt's 10 units leave stock: 24 → 14.
    EXPECT_EQ(shop.field("Inventar.dbf", "ICLPRO", store::Value{"FER-0019"}, "EXIST_I"), "14.000");
    // 302.50 + 140.36 − 302.50 leaves only receipt 2's charge.
    EXPECT_EQ(shop.field("Proveedo.dbf", "ICLAPRO", store::Value{"P001"}, "SALDO_P"), "140.36");
}

// A payment of 100.00 makes receipt 1 undeletable. Every case must exit with 1, print its message,
// and leave the data folder unchanged.
TEST(CompraCommand, RefusesBadDocumentsWithAMessageAndWritesNothing)
{
    Shop shop;
    ASSERT_EQ(shop.run("alta recepcion " + shop.json("r.json", kExample)).exitCode, 0);
    {
        // 100.00 paid on receipt 1.
        store::OpenOptions o;
        o.tag = "NUCOM";
        auto t = store::openTable(base::FileSystem::real(), shop.inst.dataFolder, "Cuepagar.dbf", o);
        ASSERT_TRUE(t->findKey(store::Value{"1"}));
        t->edit();
        t->setText("SALDO_CP", "202.50");
        t->post();
    }
    // Taken after the payment edit, so only the refused commands are compared.
    auto before = shop.snapshot();
    struct Case
    {
        const char* name;
        std::string arguments;
        const char* message;
    } cases[] = {
        {"unknown supplier",
         "alta recepcion " +
             shop.json("a.json", R"({"proveedor": "X", "lineas": [{"producto": "FER-0019", "cantidad": 1}]})"),
         "No existe"},
        {"unknown product",
         "alta recepcion " +
             shop.json("b.json", R"({"proveedor": "P001", "lineas": [{"producto": "NADA", "cantidad": 1}]})"),
         "El Producto No Se encuenta"},
        {"negative quantity",
         "alta recepcion " +
             shop.json("c.json", R"({"proveedor": "P001", "lineas": [{"producto": "FER-0019", "cantidad": -3}]})"),
         "La cantidad no puede ser negativa"},
        {"unknown currency", "alta recepcion " + shop.json("d.json", R"({"proveedor": "P001", "moneda": "Yen",
             "lineas": [{"producto": "FER-0019", "cantidad": 1}]})"),
         "Moneda desconocida: Yen"},
        {"no lines", "alta recepcion " + shop.json("e.json", R"({"proveedor": "P001", "lineas": []})"), "lineas"},
        {"bad date", "alta orden " + shop.json("f.json", R"({"proveedor": "P001", "fecha": "01/12/2026",
             "lineas": [{"producto": "FER-0019", "cantidad": 1}]})"),
         "Fecha no válida"},
        {"bad type", "alta compra " + shop.json("g.json", kExample), "Tipo de compra no válido"},
        {"missing document", "borra orden 7", "No existe Orden de Compra 7"},
        {"paid receipt", "borra recepcion 1", "La Compra no puede Eliminarse porque Tiene Movimientos"},
        {"receipt from a receipt", "genera recepcion 1 recepcion", "No se puede generar"},
    };
    for (const Case& c : cases) {
        // true adds error output to r.output, where the messages are searched.
        CliResult r = shop.run(c.arguments, true);
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
    }
    // Map equality compares every file name and every byte.
    EXPECT_TRUE(shop.snapshot() == before) << "the company changed";
}

} // namespace
