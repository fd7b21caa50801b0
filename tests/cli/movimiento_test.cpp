// kaldex-cli movimiento alta / muestra and existencias: a movement document posted from JSON
// moves stock and cost as the window would, prints back as it was given, and anything wrong in it
// is said in Spanish with nothing written.
#include "base/fs.h"
#include "cli_run.h"
#include "fixtures/fixtures.h"
#include "inventory/company.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// CliCompany builds a company through invtest::makeCompany inside the temporary folder. inst is
// initialised from dir.path(), so dir must stay declared before inst.
struct CliCompany
{
    CliCompany() : inst(invtest::makeCompany(dir.path())) {}
    // Every command gets the company options and "--clave admin". With stderrToo set, the error
    // messages are part of the output.
    CliResult run(const std::string& arguments, bool stderrToo = false)
    {
        return runCli("--ini '" + inst.iniPath + "' --empresa 1 --clave admin " + arguments, stderrToo);
    }
    // Writes the text into the temporary folder and returns its path wrapped in single quotes,
    // ready to paste into a command line.
    std::string write(const std::string& name, const std::string& text)
    {
        fixtures::writeFile(dir.file(name), text);
        return "'" + dir.file(name) + "'";
    }
    // Concatenates the raw bytes of the movement and inventory tables and their indexes. Two equal
    // snapshots mean that none of those four files changed.
    std::string dataSnapshot()
    {
        std::string all;
        for (const char* f : {"Movinven.dbf", "Movinven.mdx", "Inventar.dbf", "Inventar.mdx"})
            all += fixtures::readFile(inst.dataFolder + "/" + f);
        return all;
    }
    fixtures::TempDir dir;
    fixtures::Installation inst;
};

TEST(MovimientoCommand, PostsShowsAndMovesStock)
{
    CliCompany c;
    // cantidad and costo are given as numbers on the first line and as strings on the second, so
    // both forms must be accepted. Only the second line carries a precio.
    std::string file = c.write("entrada.json", R"({"tipo": 51, "fecha": "2026-12-13", "referencia": "FAC-88",
        "contraparte": "P0007", "almacen": 2,
        "lineas": [{"producto": "FER-0019", "cantidad": 5, "costo": 30.25},
                   {"producto": "FER-0020", "cantidad": "2.5", "costo": "11.1", "precio": 20}]})");
    CliResult posted = c.run("movimiento alta " + file);
    ASSERT_EQ(posted.exitCode, 0) << posted.output;
    // Posting the same file twice is not refused. The documents are numbered 1 and then 2.
    EXPECT_EQ(posted.output, "numero\t1\n");
    EXPECT_EQ(c.run("movimiento alta " + file).output, "numero\t2\n");

    CliResult shown = c.run("movimiento muestra 1");
    ASSERT_EQ(shown.exitCode, 0);
    auto doc = nlohmann::json::parse(shown.output);
    EXPECT_EQ(doc["numero"], 1);
    EXPECT_EQ(doc["tipo"], 51);
    EXPECT_EQ(doc["fecha"], "2026-12-13");
    EXPECT_EQ(doc["almacen"], 2);
    EXPECT_EQ(doc["referencia"], "FAC-88");
    EXPECT_EQ(doc["contraparte"], "P0007");
    ASSERT_EQ(doc["lineas"].size(), 2u);
    EXPECT_EQ(doc["lineas"][0]["producto"], "FER-0019");
    // The description and the price of 45 are taken from the product record, not from the
    // document, since the first line gave neither.
    EXPECT_EQ(doc["lineas"][0]["descripcion"], "Martillo de uña 16 oz") << "the product's own description";
    EXPECT_EQ(doc["lineas"][0]["cantidad"], 5.0);
    EXPECT_EQ(doc["lineas"][0]["costo"], 30.25);
    EXPECT_EQ(doc["lineas"][0]["precio"], 45.0) << "the product's public price";
    EXPECT_EQ(doc["lineas"][1]["cantidad"], 2.5);
    EXPECT_EQ(doc["lineas"][1]["costo"], 11.1);

    // FER-0019: 10 at 28, +5 at 30.25 -> 28.75, +5 at 30.25 -> 29.125 over 20.
    // FER-0020: 0, +2.5 at 11.1 twice -> 5 at 11.1.
    CliResult stock = c.run("existencias");
    ASSERT_EQ(stock.exitCode, 0);
    // Stock is printed with three decimals and the average cost with four. The whole text is
    // compared, so any change in order, spacing or rounding fails here.
    EXPECT_EQ(stock.output, "producto\texistencia\tcosto_promedio\n"
                            "FER-0019\t20.000\t29.1250\n"
                            "FER-0020\t5.000\t11.1000\n"
                            "PIN-0100\t4.000\t850.0000\n");
    EXPECT_EQ(c.run("existencias --producto PIN-0100").output,
              "producto\texistencia\tcosto_promedio\nPIN-0100\t4.000\t850.0000\n");

    // An exit (tipo 1) of 7 units of PIN-0100, which holds only 4, and with no cost given.
    std::string exit = c.write("salida.json", R"({"tipo": 1, "fecha": "2026-12-14",
        "lineas": [{"producto": "PIN-0100", "cantidad": 7}]})");
    EXPECT_EQ(c.run("movimiento alta " + exit).output, "numero\t3\n");
    // Stock is clamped at 0 rather than going to -3. The average cost stays at 850.
    EXPECT_EQ(c.run("existencias --producto PIN-0100").output,
              "producto\texistencia\tcosto_promedio\nPIN-0100\t0.000\t850.0000\n")
        << "an exit beyond the stock stops at 0";
}

TEST(MovimientoCommand, RefusesBadDocumentsWithoutWritingAnything)
{
    CliCompany c;
    const std::string before = c.dataSnapshot();
    // 31 characters, one more than the 30 that a movement's product key holds.
    const std::string longKey(31, 'K');
    struct Case
    {
        const char* name;
        std::string json;
        std::string message;
    };
    // Each document has exactly one fault and expects a message fragment. In "unknown product in a
    // later line" the first line is valid, so a passing snapshot shows that the whole document is
    // checked before anything is written.
    const Case cases[] = {
        {"not json", "{\"tipo\": 51,", "no es JSON válido"},
        {"no type", R"({"fecha": "2026-12-13", "lineas": [{"producto": "FER-0019", "cantidad": 1}]})",
         "Falta el tipo de movimiento"},
        {"unknown type", R"({"tipo": 99, "fecha": "2026-12-13", "lineas": [{"producto": "FER-0019", "cantidad": 1}]})",
         "No Existe Tipo de Movimiento"},
        {"bad date", R"({"tipo": 51, "fecha": "13/12/2026", "lineas": [{"producto": "FER-0019", "cantidad": 1}]})",
         "AAAA-MM-DD"},
        {"impossible date",
         R"({"tipo": 51, "fecha": "2026-02-30", "lineas": [{"producto": "FER-0019", "cantidad": 1}]})", "no es válida"},
        {"no lines", R"({"tipo": 51, "fecha": "2026-12-13", "lineas": []})", "no tiene líneas"},
        {"unknown product in a later line",
         R"({"tipo": 51, "fecha": "2026-12-13", "lineas": [{"producto": "FER-0019", "cantidad": 1},
            {"producto": "NO-EXISTE", "cantidad": 1}]})",
         "El Producto No Se encuenta: NO-EXISTE"},
        {"key longer than a movement keeps",
         R"({"tipo": 51, "fecha": "2026-12-13", "lineas": [{"producto": ")" + longKey + R"(", "cantidad": 1}]})",
         "más de 30 caracteres"},
        {"negative quantity",
         R"({"tipo": 51, "fecha": "2026-12-13", "lineas": [{"producto": "FER-0019", "cantidad": -1}]})",
         "La cantidad no puede ser negativa"},
        {"zero quantity", R"({"tipo": 51, "fecha": "2026-12-13", "lineas": [{"producto": "FER-0019", "cantidad": 0}]})",
         "es cero"},
        {"quantity not a number",
         R"({"tipo": 51, "fecha": "2026-12-13", "lineas": [{"producto": "FER-0019", "cantidad": "cinco"}]})",
         "no es un número"},
        {"warehouse out of range",
         R"({"tipo": 51, "fecha": "2026-12-13", "almacen": 11, "lineas": [{"producto": "FER-0019", "cantidad": 1}]})",
         "El almacén debe estar entre 1 y 10"},
        {"misspelt key", R"({"tipo": 51, "fecha": "2026-12-13", "lineas": [{"producto": "FER-0019", "cantida": 1}]})",
         "Clave desconocida de la línea 1: \"cantida\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Every case overwrites the same doc.json. stderr is captured because that is where the
        // refusal is printed.
        CliResult r = c.run("movimiento alta " + c.write("doc.json", k.json), true);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find(k.message), std::string::npos) << r.output;
    }
    CliResult missing = c.run("movimiento alta '" + c.dir.file("no-hay.json") + "'", true);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("No se puede leer el archivo"), std::string::npos);
    // Compared only once, after all the refusals and the missing file, so a write by any one of
    // them fails this check.
    EXPECT_EQ(c.dataSnapshot(), before) << "a refused document wrote something";

    // Nothing has been posted in this test, so movement 9 cannot exist. The output is compared
    // exactly, with nothing besides the message.
    CliResult none = c.run("movimiento muestra 9", true);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.output, "El movimiento 9 no existe\n");
    // "FER-00" is only the start of real keys and must not match them as a prefix.
    CliResult unknown = c.run("existencias --producto FER-00", true);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.output, "El Producto No Se encuenta: FER-00\n");
}

} // namespace
