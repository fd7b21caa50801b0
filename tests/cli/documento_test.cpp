// kaldex-cli documento: sales documents from a script, through the sales window's rules.
#include "base/fs.h"
#include "base/money.h"
#include "config/settings.h"
#include "cli_run.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <future>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A company with customer C0001 (30 days of credit), seller V01 with a 3.00 commission, and
// products FER-0019 at 50.00 and FER-0020 at 12.30, each with 100 in stock.
struct Shop
{
    // `dir` is declared before `inst`, so the temporary folder exists when it is used here. The
    // table handles are locals and close when the constructor ends.
    Shop() : inst(fixtures::makeInstallation(dir.path()))
    {
        base::FileSystem& fs = base::FileSystem::real();
        store::createCompanyTables(fs, inst.dataFolder);
        auto c = store::openTable(fs, inst.dataFolder, "Cliente.dbf");
        c->append();
        c->setText("CLCLI_C", "C0001");
        c->setText("NOMBR_C", "Ferretería La Paz");
        c->setNumber("DCRED_C", 30);
        c->post();
        auto v = store::openTable(fs, inst.dataFolder, "Vendedor.dbf");
        v->append();
        v->setText("CLVEN_V", "V01");
        v->setText("COMIS_V", "3.00");
        v->post();
        auto p = store::openTable(fs, inst.dataFolder, "Inventar.dbf");
        for (const auto& [key, price] : {std::pair{"FER-0019", "50.00"}, std::pair{"FER-0020", "12.30"}}) {
            p->append();
            p->setText("CLPRO_I", key);
            p->setText("DSCPR_I", std::string("Martillo ") + key);
            p->setNumber("EXIST_I", 100);
            p->setText("PPUBL_I", price);
            p->post();
        }
    }

    // Writes a JSON document into the temporary folder and returns its path in single quotes,
    // ready for the command line.
    std::string json(const std::string& name, const std::string& text)
    {
        std::string path = dir.file(name);
        fixtures::writeFile(path, text);
        return "'" + path + "'";
    }

    // An empty `ini` means the fixture's start-up file. A copy can be named instead, as the
    // concurrent test does for each process.
    CliResult run(const std::string& arguments, bool stderrToo = false, const std::string& ini = "")
    {
        return runCli("--ini '" + (ini.empty() ? inst.iniPath : ini) + "' --empresa 1 --clave admin documento " +
                          arguments,
                      stderrToo);
    }

    // Looks the key up through the index `tag` and returns the field as text. It returns "?" when
    // the key is not there, which is how a deleted document shows up.
    std::string field(const std::string& file, const std::string& tag, const store::Value& key, const std::string& name)
    {
        store::OpenOptions o;
        o.tag = tag;
        auto t = store::openTable(base::FileSystem::real(), inst.dataFolder, file, o);
        return t->findKey(key) ? t->text(name) : "?";
    }

    // Maps each regular file of the data folder, except kaldex.lck, to its contents. Two snapshots
    // compare equal only when no table or index changed.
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

// Two units at 45.5, a price that replaces the product's 50.00, make 91.00 before tax.
const char* const kExample = R"({"cliente": "C0001", "vendedor": "V01", "fecha": "2026-12-01", "moneda": "M.N.",
    "lineas": [{"producto": "FER-0019", "cantidad": 2, "precio": 45.5}]})";

} // namespace

TEST(DocumentoCommand, PostsAnInvoiceAndPrintsItsNumberAndTotals)
{
    Shop shop;
    CliResult r = shop.run("alta factura " + shop.json("f.json", kExample));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The company's tax (15 %) applies when the document names none.
    EXPECT_EQ(r.output, "numero\t1\nsubtotal\t91.00\ndescuento_comercial\t0.00\ndescuento_financiero\t0.00\n"
                        "iva\t13.65\ntotal\t104.65\n");
    // Stock falls from 100 to 98. Receivable 1 and the customer's balance take the total, the
    // header takes the seller's 3.00 commission, and the ISO date is stored as dd/mm/yyyy.
    EXPECT_EQ(shop.field("Inventar.dbf", "ICLPRO", store::Value{"FER-0019"}, "EXIST_I"), "98.000");
    EXPECT_EQ(shop.field("Cucobrar.dbf", "ICUECOB", store::Value{1.0}, "SALDO_CC"), "104.65");
    EXPECT_EQ(shop.field("Cliente.dbf", "ICLACLI", store::Value{"C0001"}, "SALDO_C"), "104.65");
    EXPECT_EQ(shop.field("Facturae.dbf", "INUMENC", store::Value{1.0}, "CTOVE_F"), "3.00");
    EXPECT_EQ(shop.field("Facturae.dbf", "INUMENC", store::Value{1.0}, "FEDOC_F"), "01/12/2026");
}

TEST(DocumentoCommand, OptionalKeysAndTheStoredDocumentAsJson)
{
    Shop shop;
    // Keys that kExample leaves out are given here: a currency with its value, both discounts, a
    // tax rate, observations, and a comment line between two product lines.
    CliResult r = shop.run("alta factura " + shop.json("f.json", R"({"cliente": "C0001", "moneda": "Dólar",
        "valor_divisa": 20, "descuento_comercial": 10, "descuento_financiero": 5, "iva": 16,
        "observaciones": "Entregar en bodega",
        "lineas": [{"producto": "FER-0020", "cantidad": 10, "descuento": 10},
                   {"comentario": "Precio especial"},
                   {"producto": "FER-0019", "cantidad": 1}]})"));
    // The financial discount is taken after the commercial one: 160.70 − 16.07 = 144.63, and 5 %
    // of that is 7.23. Then 137.40 × 16 % = 21.98.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // 10 × 12.30 less 10 % = 110.70, plus 50.00: 160.70; 16.07 and 7.23 off; tax on 137.40.
    EXPECT_EQ(r.output, "numero\t1\nsubtotal\t160.70\ndescuento_comercial\t16.07\ndescuento_financiero\t7.23\n"
                        "iva\t21.98\ntotal\t159.38\n");
    // The balance is charged in pesos: (160.70 + 16 %) × 20.
    EXPECT_EQ(shop.field("Cliente.dbf", "ICLACLI", store::Value{"C0001"}, "SALDO_C"), "3728.24");
    // muestra prints the stored document as JSON, with the header's fields under their table
    // names.
    CliResult shown = shop.run("muestra factura 1");
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    auto doc = nlohmann::json::parse(shown.output);
    EXPECT_EQ(doc["numero"], 1);
    EXPECT_EQ(doc["encabezado"]["NOMDI_F"], "Dólar");
    EXPECT_EQ(doc["encabezado"]["NOMBR_F"], "Ferretería La Paz");
    ASSERT_EQ(doc["lineas"].size(), 3u);
    // The comment line keeps its place among the lines, with COMENTARIO as its product and its
    // text upper-cased; amounts carry four decimals.
    EXPECT_EQ(doc["lineas"][1]["producto"], "COMENTARIO");
    EXPECT_EQ(doc["lineas"][1]["descripcion"], "PRECIO ESPECIAL");
    EXPECT_EQ(doc["lineas"][0]["importe"], "110.7000");
    EXPECT_EQ(doc["totales"]["total"], "159.38");
}

TEST(DocumentoCommand, RefusesBadDocumentsWithAMessageAndWritesNothing)
{
    Shop shop;
    // Taken before any refused run, so the end of the test can show that none of them wrote to the
    // data folder.
    auto before = shop.snapshot();
    struct Case
    {
        const char* name;
        std::string arguments;
        const char* message;
    } cases[] = {
        {"unknown customer",
         "alta factura " +
             shop.json("a.json", R"({"cliente": "X", "lineas": [{"producto": "FER-0019", "cantidad": 1}]})"),
         "No existe"},
        {"unknown product",
         "alta factura " +
             shop.json("b.json", R"({"cliente": "C0001", "lineas": [{"producto": "NADA", "cantidad": 1}]})"),
         "El Producto No Se encuenta"},
        {"short stock",
         "alta factura " +
             shop.json("c.json", R"({"cliente": "C0001", "lineas": [{"producto": "FER-0019", "cantidad": 500}]})"),
         "No Existen Suficientes Existencias"},
        {"no lines", "alta factura " + shop.json("d.json", R"({"cliente": "C0001", "lineas": []})"), "lineas"},
        {"not json", "alta factura " + shop.json("e.json", "{cliente"), "no es JSON"},
        {"bad date",
         "alta factura " +
             shop.json(
                 "f.json",
                 R"({"cliente": "C0001", "fecha": "01/12/2026", "lineas": [{"producto": "FER-0019", "cantidad": 1}]})"),
         "Fecha no válida"},
        {"bad type", "alta recibo " + shop.json("g.json", kExample), "Tipo de documento no válido"},
        {"missing document", "cancela factura 7", "No existe Factura 7"},
    };
    // Each case exits with 1, and its message appears in the merged output.
    for (const Case& c : cases) {
        CliResult r = shop.run(c.arguments, true);
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
    }
    EXPECT_TRUE(shop.snapshot() == before) << "the company changed";
}

TEST(DocumentoCommand, CancelsGeneratesAndDeletes)
{
    Shop shop;
    // A delivery note comes first; genera turns it into invoice 1, whose receivable carries the
    // same 104.65 as a direct invoice.
    ASSERT_EQ(shop.run("alta remision " + shop.json("r.json", kExample)).exitCode, 0);
    CliResult generated = shop.run("genera remision 1 factura");
    ASSERT_EQ(generated.exitCode, 0) << generated.output;
    EXPECT_EQ(generated.output.substr(0, 9), "numero\t1\n");
    EXPECT_EQ(shop.field("Cucobrar.dbf", "ICUECOB", store::Value{1.0}, "IMCUE_CC"), "104.65");
    EXPECT_EQ(shop.run("cancela factura 1").exitCode, 0);
    // Cancelling a second time is refused with exactly this one line, and the status stays the C
    // of the first cancellation.
    CliResult again = shop.run("cancela factura 1", true);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.output, "La Factura Ya Fue Cancelada\n");
    EXPECT_EQ(shop.field("Facturae.dbf", "INUMENC", store::Value{1.0}, "STATU_F"), "C");
    // Once the delivery note is deleted, its number is no longer found, so field returns "?".
    EXPECT_EQ(shop.run("borra remision 1").exitCode, 0);
    EXPECT_EQ(shop.field("Remision.dbf", "INUMENC", store::Value{1.0}, "CLDOC_F"), "?");
    // The delivery note took 2 and the invoice made from it 2; both gave them back.
    EXPECT_EQ(shop.field("Inventar.dbf", "ICLPRO", store::Value{"FER-0019"}, "EXIST_I"), "100.000");
}

TEST(DocumentoCommand, ProcessesPostingAtOnceTakeDistinctNumbers)
{
    Shop shop;
    std::string file = shop.json("f.json", kExample);
    // Six posts of the same document run at once.
    constexpr int kProcesses = 6;
    std::vector<std::future<CliResult>> runs;
    for (int i = 0; i < kProcesses; ++i) {
        // Each workstation has its start-up file of its own (a login rewrites it).
        std::string ini = shop.dir.file("kaldex" + std::to_string(i) + ".ini");
        std::filesystem::copy_file(shop.inst.iniPath, ini);
        runs.push_back(
            std::async(std::launch::async, [&shop, file, ini] { return shop.run("alta factura " + file, true, ini); }));
    }
    // The first line of each output is "numero\tN", so six distinct lines mean six distinct
    // numbers.
    std::set<std::string> numbers;
    std::string outputs;
    for (auto& f : runs) {
        CliResult r = f.get();
        ASSERT_EQ(r.exitCode, 0) << r.output;
        numbers.insert(r.output.substr(0, r.output.find('\n')));
        outputs += r.output + "--\n";
        EXPECT_NE(r.output.find("total\t104.65\n"), std::string::npos) << r.output;
    }
    // This is only a diagnostic: the stored header numbers and movements, printed when the numbers
    // clash.
    std::string stored;
    {
        auto h = store::openTable(base::FileSystem::real(), shop.inst.dataFolder, "Facturae.dbf");
        for (h->first(); h->recNo() != 0 && !h->eof(); h->next())
            stored += h->text("CLDOC_F") + " ";
        auto m = store::openTable(base::FileSystem::real(), shop.inst.dataFolder, "Movinven.dbf");
        stored += "| movements ";
        for (m->first(); m->recNo() != 0 && !m->eof(); m->next())
            stored += m->text("CLDOC_MI") + "/" + m->text("REFMO_MI") + " ";
    }
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kProcesses)) << outputs << stored;
    // Every post took 2, so 100 − 6 × 2 = 88 remain, and the balance is 6 × 104.65 = 627.90.
    EXPECT_EQ(shop.field("Inventar.dbf", "ICLPRO", store::Value{"FER-0019"}, "EXIST_I"), "88.000");
    EXPECT_EQ(shop.field("Cliente.dbf", "ICLACLI", store::Value{"C0001"}, "SALDO_C"), "627.90");
}

// A posting killed at any moment: the next login rolls back what the journal holds, and the
// company adds up (stock, headers, receivables and the balance agree on the invoices there are).
TEST(DocumentoCommand, APostingKilledAnywhereLeavesTheCompanyConsistent)
{
    Shop shop;
    std::string file = shop.json("f.json", kExample);
    std::string cli = KALDEX_CLI_PATH;
    // A fixed seed makes the kill moments repeat from run to run.
    std::mt19937 random(20261213);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The child becomes a shell that posts kExample's invoice over and over until it is
        // killed; _exit(127) is reached only if execl fails.
        pid_t child = ::fork();
        if (child == 0) {
            // A group of its own, so that one kill ends the loop and the posting it runs.
            ::setpgid(0, 0);
            std::string loop = "while :; do '" + cli + "' --ini '" + shop.inst.iniPath +
                               "' --empresa 1 --clave admin documento alta factura " + file + " >/dev/null 2>&1; done";
            ::execl("/bin/sh", "sh", "-c", loop.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // fork returns -1 on failure. The parent then waits 300000 + random() % 900000
        // microseconds, between 0.3 and just under 1.2 seconds. It also sets the child's group
        // itself, so the group exists whichever process runs first, and then kills the whole
        // group.
        ASSERT_GT(child, 0);
        ::usleep(static_cast<useconds_t>(300000 + random() % 900000));
        ::setpgid(child, child);
        ::kill(-child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The next login undoes an interrupted posting.
        ASSERT_EQ(runCli("--ini '" + shop.inst.iniPath + "' --empresa 1 --clave admin entrar", true).exitCode, 0);
        // Invoices accumulate over the rounds, and the number of headers present now is what stock
        // and balances must agree with.
        int invoices = 0;
        {
            auto h = store::openTable(base::FileSystem::real(), shop.inst.dataFolder, "Facturae.dbf");
            for (h->first(); h->recNo() != 0 && !h->eof(); h->next())
                ++invoices;
        }
        // Each invoice takes 2 from FER-0019's 100; for example, 3 invoices leave 94.000.
        std::string stock = std::to_string(100 - 2 * invoices) + ".000";
        EXPECT_EQ(shop.field("Inventar.dbf", "ICLPRO", store::Value{"FER-0019"}, "EXIST_I"), stock);
        // fromUnits counts ten-thousandths here: 1046500 is 104.6500, so 3 invoices give 3139500,
        // printed as "313.95".
        std::string balance = base::Money::fromUnits(1046500LL * invoices).toString(2);
        // With no invoice there is no receivable to look up. Otherwise the newest receivable,
        // whose number equals the count, still owes the whole 104.65.
        if (invoices > 0) {
            EXPECT_EQ(shop.field("Cliente.dbf", "ICLACLI", store::Value{"C0001"}, "SALDO_C"), balance);
            EXPECT_EQ(shop.field("Cucobrar.dbf", "ICUECOB", store::Value{static_cast<double>(invoices)}, "SALDO_CC"),
                      "104.65");
        }
    }
}

// The range printed to one PDF through the invoice type's format, each invoice with its own line.
TEST(DocumentoCommand, ImprimePrintsARangeOfInvoicesToOnePdf)
{
    Shop shop;
    base::FileSystem& fs = base::FileSystem::real();
    // The format fact.fmt prints each header's number and, between &iniciaciclo and &terminaciclo,
    // each line's CLAVE. The fourteenth line of the company file (index 13) names it as the
    // invoice format.
    fs.makeDirectories(shop.inst.programFolder + "/consulta");
    fixtures::writeFile(shop.inst.programFolder + "/consulta/fact.fmt",
                        "@10,2,CLDOC_F\r\n&iniciaciclo\r\n@10,5,CLAVE\r\n&terminaciclo\r\n");
    auto lines = config::readTextLines(fs, shop.inst.companyFile).value();
    // The company file may have fewer than 14 lines; resizing it first keeps index 13 valid.
    lines.resize(std::max<std::size_t>(lines.size(), 14));
    lines[13] = "fact.fmt";
    config::writeTextLines(fs, shop.inst.companyFile, lines);
    // Invoices 1, 2 and 3 take one unit each, of FER-0019, FER-0020 and FER-0019 again. f.json is
    // rewritten before each post.
    for (const char* product : {"FER-0019", "FER-0020", "FER-0019"}) {
        std::string doc = std::string(R"({"cliente": "C0001", "lineas": [{"producto": ")") + product +
                          R"(", "cantidad": 1}]})";
        ASSERT_EQ(shop.run("alta factura " + shop.json("f.json", doc)).exitCode, 0);
    }

    const std::string pdf = shop.dir.file("rango.pdf");
    CliResult r = shop.run("imprime factura 2 3 --pdf '" + pdf + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(fixtures::readFile(pdf).substr(0, 5), "%PDF-");
    // The text is checked only where pdftotext is installed; otherwise only the PDF header is
    // checked.
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
        std::string text;
        if (FILE* pipe = ::popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                text.append(buffer, n);
            ::pclose(pipe);
        }
        // Invoice 1 (FER-0019) is outside the range: invoice 2's line comes first, then 3's.
        ASSERT_NE(text.find("FER-0020"), std::string::npos) << text;
        EXPECT_NE(text.find("FER-0019", text.find("FER-0020")), std::string::npos) << text;
        EXPECT_EQ(text.find("FER-0019"), text.rfind("FER-0019")) << "invoice 1 printed too: " << text;
    }

    // Without --pdf, with the range reversed, and for invoices 7 to 9 into a folder that is not
    // there, each run exits with 1 and says why.
    struct Case
    {
        const char* arguments;
        const char* said;
    } cases[] = {
        {"imprime factura 2 3", "Falta la salida"},
        {"imprime factura 3 2 --pdf x.pdf", "El rango no es válido"},
        {"imprime factura 7 9 --pdf '/no/existe/x.pdf'", "No Existe"},
    };
    for (const Case& c : cases) {
        CliResult bad = shop.run(c.arguments, true);
        EXPECT_EQ(bad.exitCode, 1) << c.arguments;
        EXPECT_NE(bad.output.find(c.said), std::string::npos) << c.arguments << ": " << bad.output;
    }
}
