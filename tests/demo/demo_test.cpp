/*
 * Builds one demonstration installation in memory, with 150 planned documents and a chosen
 * administrator key, and shares it across the Demo tests, which only read it. Those tests check
 * that the expected program and company files and indexes exist, that every table has records, and
 * the two demo users' rights. They then recompute stock, customer and supplier balances, and
 * document totals from the detail tables, and compare them with the stored figures, using Money
 * for exact equality. Separate tests check that generation repeats exactly for a given seed, and
 * inspect the shipped field catalog, help lines and button help.
 */
#include "base/fs.h"
#include "base/identifiers.h"
#include "base/money.h"
#include "base/path.h"
#include "config/fieldcatalog.h"
#include "config/settings.h"
#include "config/users.h"
#include "demo/demo.h"
#include "demo/people.h"
#include "shell/buttonhelp.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

using base::Money;

namespace {

// One small demonstration installation shared by the tests of this file.
class Demo : public ::testing::Test
{
protected:
    // Runs once for the whole suite. s_counts keeps the numbers actually produced, because the
    // invoice count can fall below the 150 planned documents.
    static void SetUpTestSuite()
    {
        s_fs = new base::MemoryFileSystem;
        demo::DemoOptions options;
        options.documents = 150;
        options.adminKey = "s3creta";
        s_counts = demo::createDemo(*s_fs, "/kaldex", options);
    }
    // Frees the shared file system after the last test of the suite.
    static void TearDownTestSuite()
    {
        delete s_fs;
        s_fs = nullptr;
    }

    // Opens a table of the demo company folder, optionally ordered by an index tag.
    static std::unique_ptr<store::Table> open(const std::string& name, const std::string& tag = "")
    {
        return store::openTable(*s_fs, "/kaldex/datos1", name, store::OpenOptions{tag});
    }
    // Calls f for every record of the table, in physical order.
    template <typename F> static void each(const std::string& name, F f)
    {
        auto t = open(name);
        for (t->first(); !t->eof(); t->next())
            f(*t);
    }
    // Reads a numeric field as Money, so totals compare exactly with EXPECT_EQ rather than within
    // a tolerance.
    static Money money(const store::Table& t, const char* field) { return Money::fromDouble(t.number(field)); }

    static base::MemoryFileSystem* s_fs;
    static demo::DemoCounts s_counts;
};

base::MemoryFileSystem* Demo::s_fs = nullptr;
demo::DemoCounts Demo::s_counts;

} // namespace

TEST_F(Demo, InstallsEveryFileOfAProgramFolderAndCompany)
{
    base::FileSystem& fs = *s_fs;
    for (const char* file :
         {"usuarios.def", "confcamp.cmp", "Gener1.cnf", "kaldex.ini", "clientes.des", "movin.des", "ayuda/describe.des",
          "Deta.db", "Detacomp.db", "Detaminv.db", "Arqueo.DB", "ClieAuxi.dbf", "datos1/Indices.cnf"})
        EXPECT_TRUE(fs.exists(base::joinPath("/kaldex", file))) << file;
    for (const char* folder : {"tempo", "consulta", "ayuda"})
        EXPECT_TRUE(fs.isDirectory(base::joinPath("/kaldex", folder))) << folder;
    for (const auto* t : store::fileCheckTables())
        EXPECT_TRUE(fs.exists(base::joinPath("/kaldex/datos1", t->fileName))) << t->fileName;

    EXPECT_EQ(config::readTextLine(fs, "/kaldex/kaldex.ini", 1), "/kaldex");
    EXPECT_EQ(config::readTextLine(fs, "/kaldex/kaldex.ini", 2), config::companyFilePath("/kaldex", 1));
    const std::string company = config::companyFilePath("/kaldex", 1);
    // Company settings are read by position: 8 is the data folder, 9 the company name.
    EXPECT_EQ(config::companySetting(fs, company, 8).value, "/kaldex/datos1");
    EXPECT_EQ(config::companySetting(fs, company, 9).value, demo::kDemoCompanyName);
    EXPECT_EQ(config::companySetting(fs, company, 5).value, "16");
}

TEST_F(Demo, HasTheProductionIndexesTheFileCheckAsksFor)
{
    // Each table the file check indexes must have a .mdx named after its base name.
    for (const auto* t : store::indexedFileCheckTables())
        EXPECT_TRUE(s_fs->exists(base::joinPath("/kaldex/datos1", t->baseName() + ".mdx"))) << t->fileName;
}

TEST_F(Demo, EveryCompanyTableHasRecords)
{
    for (const auto& spec : store::companyTables())
        EXPECT_GT(open(spec.fileName)->recordCount(), 0) << spec.fileName;
    // Invoices are counted from the table itself, and must match what generation reported.
    EXPECT_EQ(open("Facturae.dbf")->recordCount(), s_counts.invoices);
    EXPECT_GT(s_counts.invoices, 140); // nearly every planned invoice finds stock
}

TEST_F(Demo, AdministratorHasTheGivenKeyAndTheClerkOnlyAFewRights)
{
    config::UsersFile users(*s_fs, "/kaldex");
    // userByKey returns the user's position: the administrator is 0 and the clerk is 1.
    EXPECT_EQ(users.userByKey("s3creta"), 0);
    EXPECT_EQ(users.userByKey(demo::kDemoClerkKey), 1);
    EXPECT_EQ(users.checkRight(0, config::rights::kConfiguracion), config::RightCheck::Granted);
    namespace r = config::rights;
    struct Case
    {
        int position;
        config::RightCheck expected;
    };
    // The clerk may view and add customers and may view invoicing, but may not remove customers,
    // change invoices, or open purchases or configuration.
    for (const Case& c :
         {Case{r::kClientes, config::RightCheck::Granted}, Case{r::kFacturacion, config::RightCheck::Granted},
          Case{r::add(r::kClientes), config::RightCheck::Granted},
          Case{r::remove(r::kClientes), config::RightCheck::Denied}, Case{r::kCompras, config::RightCheck::Denied},
          Case{r::kConfiguracion, config::RightCheck::Denied},
          Case{r::change(r::kFacturacion), config::RightCheck::Denied}})
        EXPECT_EQ(users.checkRight(1, c.position), c.expected) << c.position;
}

TEST_F(Demo, StockIsTheSumOfMovementsAndNeverNegative)
{
    std::map<std::string, double> moved;
    each("Movinven.dbf", [&](store::Table& t) {
        long type = static_cast<long>(t.integer("TIMOV_MI"));
        double q = t.number("CANTI_MI");
        // Movement types 51 and above, and type 2, add their quantity; every other type subtracts
        // it. The net for each product must equal its EXIST_I.
        moved[t.text("CLPRO_MI")] += (type >= 51 || type == 2) ? q : -q;
    });
    int products = 0;
    each("Inventar.dbf", [&](store::Table& t) {
        ++products;
        double stock = t.number("EXIST_I");
        EXPECT_GE(stock, 0);
        EXPECT_NEAR(stock, moved[t.text("CLPRO_I")], 1e-6) << t.text("CLPRO_I");
        EXPECT_GT(t.number("CPROM_I"), 0) << t.text("CLPRO_I");
    });
    EXPECT_EQ(products, s_counts.products);
    // Per-warehouse stock adds up to the product's stock.
    std::map<std::string, double> byWarehouse;
    // Stock summed over warehouses must equal each product's EXIST_I.
    each("Multialm.dbf", [&](store::Table& t) { byWarehouse[t.text("CLPRO_MA")] += t.number("EXIST_MA"); });
    each("Inventar.dbf",
         [&](store::Table& t) { EXPECT_NEAR(byWarehouse[t.text("CLPRO_I")], t.number("EXIST_I"), 1e-6); });
}

TEST_F(Demo, CustomerAndAccountBalancesAgreeWithTheReceivables)
{
    std::map<std::string, Money> charges, credits;
    std::map<long long, Money> accountBalance, mainBalance;
    each("Cucobrar.dbf", [&](store::Table& t) {
        Money amount = money(t, "IMCUE_CC");
        // Operation "A" is a credit. It lowers the account balance, while every other operation
        // raises it.
        bool credit = t.text("OPERA_CC") == "A";
        (credit ? credits : charges)[t.text("CLCLI_CC")] += amount;
        long long account = t.integer("NUFAC_CC");
        accountBalance[account] += credit ? -amount : amount;
        // Only the type "1" record of an account stores SALDO_CC. It must equal the net of all
        // that account's movements.
        if (t.text("TIMOV_CC") == "1")
            mainBalance[account] = money(t, "SALDO_CC");
        EXPECT_EQ(money(t, credit ? "ABONO_CC" : "CARGO_CC"), amount);
    });
    for (const auto& [account, balance] : accountBalance) {
        // at() throws if an account has movements but no type "1" record, which fails the test.
        EXPECT_EQ(mainBalance.at(account), balance) << "cuenta " << account;
        EXPECT_GE(balance, Money{}) << "cuenta " << account;
    }
    std::map<long long, Money> totals;
    each("Facturae.dbf", [&](store::Table& t) { totals[t.integer("CLDOC_F")] = money(t, "IMTOD_F"); });
    // There is one type "1" account per invoice, and its amount equals that invoice's IMTOD_F.
    EXPECT_EQ(totals.size(), mainBalance.size());
    each("Cucobrar.dbf", [&](store::Table& t) {
        if (t.text("TIMOV_CC") == "1") {
            EXPECT_EQ(money(t, "IMCUE_CC"), totals[t.integer("NUFAC_CC")]);
        }
    });

    std::map<std::string, Money> invoiced;
    each("Facturae.dbf", [&](store::Table& t) { invoiced[t.text("CLCLI_F")] += money(t, "IMTOD_F"); });
    // Each customer's charges, credits, balance and purchases must match the receivables and
    // invoices recomputed for that customer.
    each("Cliente.dbf", [&](store::Table& t) {
        const std::string key = t.text("CLCLI_C");
        EXPECT_EQ(money(t, "CARGO_C"), charges[key]) << key;
        EXPECT_EQ(money(t, "ABONO_C"), credits[key]) << key;
        EXPECT_EQ(money(t, "SALDO_C"), charges[key] - credits[key]) << key;
        EXPECT_EQ(money(t, "COMPR_C"), invoiced[key]) << key;
    });
}

TEST_F(Demo, SupplierBalancesAgreeWithThePayables)
{
    std::map<std::string, Money> charges, credits;
    std::map<std::string, Money> accountBalance, chargeBalance;
    each("Cuepagar.dbf", [&](store::Table& t) {
        Money amount = money(t, "IMCUE_CP");
        bool credit = t.text("OPERA_CP") == "A";
        (credit ? credits : charges)[t.text("CLPRO_CP")] += amount;
        accountBalance[t.text("NUCOM_CP")] += credit ? -amount : amount;
        // Type "51" records carry the balance of each purchase. There must be one per purchase the
        // generator made.
        if (t.text("TIMOV_CP") == "51")
            chargeBalance[t.text("NUCOM_CP")] = money(t, "SALDO_CP");
    });
    for (const auto& [account, balance] : accountBalance)
        EXPECT_EQ(chargeBalance.at(account), balance) << "compra " << account;
    EXPECT_EQ(static_cast<int>(chargeBalance.size()), s_counts.purchases);
    each("Proveedo.dbf", [&](store::Table& t) {
        const std::string key = t.text("CLAVE_P");
        EXPECT_EQ(money(t, "SALDO_P"), charges[key] - credits[key]) << key;
        EXPECT_EQ(money(t, "CARGO_P"), charges[key]) << key;
    });
}

TEST_F(Demo, SalesDocumentTotalsAreTheSumOfTheirLinesWithTax)
{
    const std::vector<std::pair<const char*, const char*>> families = {
        {"Facturae.dbf", "Facturad.dbf"}, {"Remision.dbf", "Remisiod.dbf"}, {"Pedido.dbf", "Pedidod.dbf"},
        {"Cotizaci.dbf", "Cotizacd.dbf"}, {"Credito.dbf", "CreditoD.dbf"},  {"Devoluc.dbf", "DevolucD.dbf"}};
    for (const auto& [headers, lines] : families) {
        std::map<long long, Money> sums;
        each(lines, [&](store::Table& t) {
            Money gross = Money::fromDouble(t.number("PUNPR_FD")) * t.number("CANTI_FD");
            // Worked example: price 100 × quantity 2 = 200 gross; a 10 % line discount leaves 180
            // added to the document's unrounded sum.
            sums[t.integer("CLDOC_FD")] += gross - gross * (t.number("PDES1_FD") / 100.0);
        });
        int documents = 0;
        each(headers, [&](store::Table& t) {
            ++documents;
            Money subtotal = money(t, "SUBTO_F");
            // The line sum is rounded to cents only once, here. Tax is the subtotal × IMIM1_F %,
            // rounded: 180.00 at 16 % gives 28.80, for a total of 208.80.
            EXPECT_EQ(subtotal, sums[t.integer("CLDOC_F")].roundCents()) << headers << " " << t.integer("CLDOC_F");
            EXPECT_EQ(money(t, "IMIM2_F"), (subtotal * (t.number("IMIM1_F") / 100.0)).roundCents());
            EXPECT_EQ(money(t, "IMTOD_F"), subtotal + money(t, "IMIM2_F"));
            EXPECT_EQ(t.number("IMIM1_F"), 16);
        });
        EXPECT_GT(documents, 0) << headers;
    }
}

TEST_F(Demo, PurchaseTotalsFollowTheDiscountsAndTax)
{
    std::map<long long, Money> sums;
    each("Comprasd.dbf", [&](store::Table& t) {
        Money gross = Money::fromDouble(t.number("CUNIT_OD")) * t.number("CANTI_OD");
        sums[t.integer("CLDOC_OD")] += gross - gross * (t.number("PODES_OD") / 100.0);
    });
    each("Comprase.dbf", [&](store::Table& t) {
        Money sum = sums[t.integer("CLDOC_O")];
        // The header discount applies after the line discounts, and each step is rounded. Example:
        // a sum of 1000 at 5 % gives a discount of 50 and a net of 950. Tax at 16 % is 152, so
        // IMDOC_O is 1102.
        Money discount = (sum * (t.number("DTOTA_O") / 100.0)).roundCents();
        Money net = (sum - discount).roundCents();
        Money tax = (net * (t.number("TIMPU_O") / 100.0)).roundCents();
        // SUBTO_O stores the amount before the header discount, which is net + discount.
        EXPECT_EQ(money(t, "SUBTO_O"), net + discount) << t.integer("CLDOC_O");
        EXPECT_EQ(money(t, "IMPMO_O"), tax);
        EXPECT_EQ(money(t, "IMDOC_O"), (net + tax).roundCents());
        EXPECT_EQ(t.text("STDOC_O"), "C");
    });
}

TEST_F(Demo, CustomersCarryWellFormedTaxAndPopulationKeys)
{
    // A company RFC starts with three letters, where "&" is allowed; a person's starts with four.
    // Both end with six digits and three characters.
    const std::regex personRfc("[A-Z]{4}[0-9]{6}[A-Z0-9]{3}"), companyRfc("[A-Z&]{3}[0-9]{6}[A-Z0-9]{3}");
    const std::regex curp("[A-Z]{4}[0-9]{6}[HM][A-Z]{2}[B-DF-HJ-NP-TV-Z]{3}[A-Z0-9][0-9]");
    int persons = 0, companies = 0;
    each("Cliente.dbf", [&](store::Table& t) {
        const std::string rfc = t.text("RFCXX_C"), key = t.text("CURPX_C");
        if (key.empty()) {
            ++companies;
            EXPECT_TRUE(std::regex_match(rfc, companyRfc)) << rfc;
        } else {
            ++persons;
            EXPECT_TRUE(std::regex_match(rfc, personRfc)) << rfc;
            EXPECT_TRUE(std::regex_match(key, curp)) << key;
            EXPECT_EQ(rfc.substr(0, 10), key.substr(0, 10)); // name letters and birth date agree
        }
        // The last character is the check digit computed from all the characters before it.
        EXPECT_EQ(rfc.back(), demo::rfcCheckDigit(rfc.substr(0, rfc.size() - 1))) << rfc;
        // The windows' checks find nothing to say about the demo's keys.
        EXPECT_EQ(base::rfcProblem(rfc), std::nullopt) << rfc;
        if (!key.empty())
            EXPECT_EQ(base::curpProblem(key), std::nullopt) << key;
    });
    EXPECT_GT(persons, 0);
    EXPECT_GT(companies, 0);
}

TEST(DemoPeople, CheckDigitsOfPublishedExamples)
{
    // Identifiers printed in the tax and population registries' own examples.
    EXPECT_EQ(demo::rfcCheckDigit("GODE561231GR"), '8');
    EXPECT_EQ(demo::curpCheckDigit("HEGG560427MVZRRL0"), '4');
    EXPECT_EQ(demo::plainUpper("Peña Álvarez"), "PEXA ALVAREZ");
}

TEST(DemoGeneration, TheSameSeedGivesTheSameCompanyAndAnotherSeedAnother)
{
    // Builds a 40-document company from a seed in its own file system.
    auto build = [](std::uint32_t seed) {
        auto fs = std::make_unique<base::MemoryFileSystem>();
        demo::fillDemoCompany(*fs, "/d", 40, seed);
        return fs;
    };
    auto a = build(7), b = build(7), c = build(8);
    for (const char* table : {"Cliente.dbf", "Facturad.dbf", "Movinven.dbf", "Cucobrar.dbf"}) {
        const std::string path = base::joinPath("/d", table);
        // Each of the four tables is byte-identical for the same seed and differs for another
        // seed.
        EXPECT_EQ(a->readAll(path), b->readAll(path)) << table;
        EXPECT_NE(a->readAll(path), c->readAll(path)) << table;
    }
}

// ---- shipped program files --------------------------------------------------------------------

TEST(ShippedFieldCatalog, FormatRangesStartWithFieldZeroOfTheirTable)
{
    base::MemoryFileSystem fs;
    demo::writeShippedFieldCatalog(fs, "/p");
    const std::string path = "/p/confcamp.cmp";
    for (const auto& range : demo::formatFieldRanges()) {
        const store::TableSpec* spec = store::findTable(range.fileName);
        ASSERT_NE(spec, nullptr);
        // Within a format range, record first + k describes field k of the table: item 1 is the
        // field name and item 2 its description.
        for (int record = range.first; record <= range.last; ++record) {
            const auto& field = spec->fields[static_cast<std::size_t>(record - range.first)];
            EXPECT_EQ(config::fieldCatalogItem(fs, path, record, 1), field.name) << range.title << " " << record;
            EXPECT_EQ(config::fieldCatalogItem(fs, path, record, 2), field.description);
        }
    }
    EXPECT_EQ(config::fieldCatalogItem(fs, path, 1, 1), "CLCLI_C");
    EXPECT_EQ(config::fieldCatalogItem(fs, path, 228, 1), "CLPRO_I");
    EXPECT_EQ(config::fieldCatalogItem(fs, path, 295, 1), "NUCOM_CP");
}

TEST(ShippedFieldCatalog, EveryTableHasItsFieldsAtFiftyTimesItsNumber)
{
    base::MemoryFileSystem fs;
    demo::writeShippedFieldCatalog(fs, "/p");
    const std::string path = "/p/confcamp.cmp";
    for (const auto& spec : store::companyTables()) {
        // Table numbers are looked up by upper-cased file name. A negative result means the table
        // is not in the catalog.
        int t = config::fieldCatalogTableNumber(fs, path, base::toUpperAscii(spec.fileName));
        ASSERT_GE(t, 0) << spec.fileName;
        // Ordendet.dbf shares comprasd.dbf's number, so its fields are not checked separately.
        if (base::equalsIgnoreCase(spec.fileName, "Ordendet.dbf")) {
            EXPECT_EQ(t, config::fieldCatalogTableNumber(fs, path, "comprasd.dbf"));
            continue;
        }
        // Field k sits at record 50 × t + 1 + k. For t = 4, the first field is record 201.
        for (std::size_t k = 0; k < spec.fields.size(); ++k)
            EXPECT_EQ(config::fieldCatalogItem(fs, path, 50 * t + 1 + static_cast<int>(k), 1), spec.fields[k].name)
                << spec.fileName;
        // The record just after the last field is described as "No Disponible".
        EXPECT_EQ(config::fieldCatalogItem(fs, path, 50 * t + 1 + static_cast<int>(spec.fields.size()), 2),
                  "No Disponible");
    }
    // The supplier window's non-indexed search reads records t+1 onwards.
    int supplier = config::fieldCatalogTableNumber(fs, path, "proveedo.dbf");
    EXPECT_EQ(config::fieldCatalogItem(fs, path, supplier + 1, 1), "CLAVE_P");

    int movements = config::fieldCatalogTableNumber(fs, path, "movinven.dbf");
    struct Case
    {
        int record;
        const char* type;
    };
    int customers = config::fieldCatalogTableNumber(fs, path, "cliente.dbf");
    // Item 3 of a field record is the field type's name.
    for (const Case& c : {Case{50 * customers + 1, "ftString"}, Case{50 * customers + 15, "ftDate"},
                          Case{50 * customers + 19, "ftFloat"}, Case{50 * movements + 3, "ftSmallint"},
                          Case{50 * movements + 1, "ftFloat"}})
        EXPECT_EQ(config::fieldCatalogItem(fs, path, c.record, 3), c.type) << c.record;
}

TEST(ShippedHelpLines, EachWindowHasTwoLinesPerInputInWindows1252)
{
    base::MemoryFileSystem fs;
    demo::installProgramFiles(fs, "/p");
    const std::pair<const char*, int> inputs[] = {{"clientes.des", 19}, {"proveedo.des", 15}, {"vendedor.des", 5},
                                                  {"inventa.des", 33},  {"factu.des", 17},    {"compra.des", 11},
                                                  {"movin.des", 6}};
    for (const auto& [file, count] : inputs) {
        auto lines = config::readTextLines(fs, base::joinPath("/p", file));
        ASSERT_TRUE(lines) << file;
        // Each help file has two non-empty lines per input.
        EXPECT_EQ(static_cast<int>(lines->size()), 2 * count) << file;
        for (const auto& l : *lines)
            EXPECT_FALSE(l.empty()) << file;
    }
    auto commission = config::helpLines(fs, "/p", "vendedor.des", 5);
    ASSERT_TRUE(commission);
    // helpLines returns converted text, so "comisión" is found in it, while the raw bytes below
    // hold the Windows-1252 byte 0xF3 and CRLF line ends.
    EXPECT_NE(commission->first.find("comisión"), std::string::npos);
    const std::string bytes = fs.readAll("/p/vendedor.des");
    EXPECT_NE(bytes.find("comisi\xF3n"), std::string::npos); // Windows-1252
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
}

TEST(ShippedHelpLines, ButtonHelpIsReadByTopicNumber)
{
    base::MemoryFileSystem fs;
    demo::installProgramFiles(fs, "/p");
    const std::string bytes = fs.readAll("/p/ayuda/describe.des");
    // The file is a whole number of fixed-size records, and topic n starts at n ×
    // kButtonHelpRecordSize.
    ASSERT_EQ(bytes.size() % shell::kButtonHelpRecordSize, 0u);
    auto topic = [&](std::size_t n) {
        return shell::ButtonHelp::decode(bytes.substr(n * shell::kButtonHelpRecordSize, shell::kButtonHelpRecordSize));
    };
    EXPECT_EQ(bytes.size() / shell::kButtonHelpRecordSize, 122u);
    EXPECT_EQ(topic(110).title, "Empresa");
    EXPECT_EQ(topic(112).title, "Proveedores");
    // The longest description keeps its ending, so it was not cut to fit the record.
    EXPECT_TRUE(topic(112).description.ends_with("(Ctrl+P)")); // not cut
    for (std::size_t n : {55u, 56u, 57u, 58u, 5u, 14u, 121u})
        EXPECT_FALSE(topic(n).description.empty()) << n;
    // Topic 30 is an unused slot with an empty title.
    EXPECT_TRUE(topic(30).title.empty());
}
