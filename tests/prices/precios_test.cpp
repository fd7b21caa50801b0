// Price maintenance through its controller: the grid from the field catalogue, amounts and
// percentages over the products that pass the conditions, refusals that write nothing, and a
// failure halfway through writing that leaves every price as it was.
#include "currencies/harness.h"

#include "base/path.h"
#include "catalogues/catalogue.h"
#include "config/fieldcatalog.h"
#include "demo/demo.h"
#include "prices/precios.h"
#include "shell/windownames.h"

using namespace prices;
using comptest::CompanyHarness;

namespace {

// A product row to load into Inventar.dbf; a default lastPurchase is empty and leaves FEULC_I
// unset, as product D in the condition cases shows.
struct Product
{
    std::string key;
    std::string line;
    double price; // the five prices are price, price+1, ... price+4
    base::Date lastPurchase{};
};

// A company with the shipped field catalogue and its products.
struct Company
{
    // The shipped field catalogue is written before any window opens, since the price grid's rows
    // are built from it.
    Company() { demo::writeShippedFieldCatalog(h.fs, h.inst.programFolder); }

    // Loads every row inside one BulkLoad that finish() closes; the five prices follow
    // kPriceFields in order, so a price of 50 stores 50, 51, 52, 53 and 54.
    void addProducts(const std::vector<Product>& products)
    {
        auto t = h.open("Inventar.dbf");
        store::BulkLoad bulk(*t);
        for (const auto& p : products) {
            t->append();
            t->setText("CLPRO_I", p.key);
            t->setText("DSCPR_I", "Producto " + p.key);
            t->setText("LIPRO_I", p.line);
            for (int i = 0; i < kPriceCount; ++i)
                t->setNumber(kPriceFields[static_cast<std::size_t>(i)], p.price + i);
            if (!p.lastPurchase.empty())
                t->setDate("FEULC_I", p.lastPurchase);
            t->post();
        }
        bulk.finish();
    }
    // "key:p1/p2/p3/p4/p5" of every product in key order.
    std::vector<std::string> prices()
    {
        std::vector<std::string> out;
        // The ICLPRO index gives the key order that every expected list follows.
        auto t = h.open("Inventar.dbf", "ICLPRO");
        for (t->first(); !t->eof(); t->next()) {
            std::string row = t->text("CLPRO_I") + ":";
            for (int i = 0; i < kPriceCount; ++i)
                row += (i ? "/" : "") + t->text(kPriceFields[static_cast<std::size_t>(i)]);
            out.push_back(row);
        }
        return out;
    }
    std::string publicPrice(const std::string& key)
    {
        auto t = h.open("Inventar.dbf", "ICLPRO");
        // Finds the key through the index and reads PPUBL_I, the price that amount 0 changes, as
        // the progress test shows with 10 plus 1 giving 11.00.
        return t->findKey(store::Value{key}) ? t->text("PPUBL_I") : "(no existe)";
    }
    TFormaPreciosInventario& window()
    {
        // Showing the window is what rebuilds its rows from the catalogue file and resets its
        // mode, which the grid test relies on after rewriting the catalogue.
        auto& w = h.window<TFormaPreciosInventario>();
        h.session.show(w);
        return w;
    }
    // Reports a test failure naming the field and returns -1 when the grid has no row for it.
    int row(TFormaPreciosInventario& w, const std::string& field)
    {
        for (std::size_t i = 0; i < w.filas.size(); ++i)
            if (w.filas[i].field == field)
                return static_cast<int>(i);
        ADD_FAILURE() << field << " is not in the grid";
        return -1;
    }

    CompanyHarness h;
};

// Inherits Company so each test reaches the harness h and the helpers directly.
class PricesTest : public ::testing::Test, public Company
{};

} // namespace

TEST_F(PricesTest, TheGridListsTheCataloguedFieldsOfTheProductsWithTheirTypes)
{
    auto& w = window();
    ASSERT_FALSE(w.filas.empty());
    EXPECT_EQ(w.filas.front().field, "CLPRO_I");
    EXPECT_EQ(w.filas.front().description, "Clave del Producto");
    // The type kept per row decides how a condition on it is compared: FEULC_I as a date, PPUBL_I
    // as a number, LIPRO_I as text.
    EXPECT_EQ(w.filas[static_cast<std::size_t>(row(w, "FEULC_I"))].type, "ftDate");
    EXPECT_EQ(w.filas[static_cast<std::size_t>(row(w, "PPUBL_I"))].type, "ftFloat");
    EXPECT_EQ(w.filas[static_cast<std::size_t>(row(w, "LIPRO_I"))].type, "ftString");
    for (const auto& r : w.filas) {
        EXPECT_NE(r.description, "No Disponible");
        // A freshly shown grid has no operator or value on any row.
        EXPECT_TRUE(r.op.empty() && r.value.empty());
    }
    EXPECT_EQ(w.montos, (std::array<std::string, 5>{"0", "0", "0", "0", "0"}));
    EXPECT_EQ(w.label3(), "Monto $");
    // Label3Click switches the amounts from fixed sums to percentages, and the label text shows
    // which mode is on.
    w.Label3Click();
    EXPECT_EQ(w.label3(), "Porcentaje %");

    // Entries marked "No Disponible", and fields the table does not have, get no row.
    config::FieldCatalogTable products{"inventar.dbf",
                                       {{"", "", "inventar.dbf", "", "", ""},
                                        {"", "CLPRO_I", "Clave", "", "", ""},
                                        {"", "PPUBL_I", "No Disponible", "", "", ""},
                                        {"", "NOEXI_I", "Campo que no existe", "", "", ""}}};
    // Rewrites the catalogue with only the product table's entries; the entry with no field name
    // yields no row either, leaving just CLPRO_I.
    config::writeFieldCatalog(h.fs, base::joinPath(h.inst.programFolder, config::kFieldCatalogFile), {products});
    h.session.show(w);
    ASSERT_EQ(w.filas.size(), 1u);
    EXPECT_EQ(w.filas[0].description, "Clave");
    // Showing the window again also puts it back on amounts.
    EXPECT_EQ(w.label3(), "Monto $");
}

TEST_F(PricesTest, ChangesThePricesOfTheProductsThatPassEveryCondition)
{
    // One run: percentage selects the mode through Label3Click, amounts go one per price, changed
    // is the count the window reports, and prices are the expected rows in key order.
    struct Case
    {
        const char* what;
        bool percentage;
        std::array<const char*, 5> amounts;
        std::vector<Condition> conditions;
        std::int64_t changed;
        std::vector<std::string> prices;
    };
    // A and B are in line HERR, C and D in PINT; D has no last-purchase date.
    const std::vector<Product> products = {
        {"A", "HERR", 50, {2026, 5, 15}},
        {"B", "HERR", 150, {2026, 6, 1}},
        {"C", "PINT", 33.33, {2026, 11, 30}},
        {"D", "PINT", 100},
    };
    // Worked values: 10 % on A's 50 gives 55.00 and on 51 gives 56.10, and C's 33.33 gives 36.663,
    // written 36.66. Amounts 10, 0, -1, 0.5, 0 take A's 50..54 to 60, 51, 51, 53.5, 54. A -10 %
    // limited by FEULC_I takes B to 135.00 and C's 33.33 to 30.00, while A's date is earlier and D
    // has none. PPUBL_I > 90 with LIPRO_I not HERR leaves only D, whose "100" would sort below
    // "90" as text.
    const Case cases[] = {
        {"no conditions, 10 %",
         true,
         {"10", "10", "10", "10", "10"},
         {},
         4,
         {"A:55.00/56.10/57.20/58.30/59.40", "B:165.00/166.10/167.20/168.30/169.40", "C:36.66/37.76/38.86/39.96/41.06",
          "D:110.00/111.10/112.20/113.30/114.40"}},
        {"amounts, one per price",
         false,
         {"10", "0", "-1", "0.5", "0"},
         {},
         4,
         {"A:60.00/51.00/51.00/53.50/54.00", "B:160.00/151.00/151.00/153.50/154.00", "C:43.33/34.33/34.33/36.83/37.33",
          "D:110.00/101.00/101.00/103.50/104.00"}},
        {"dates compared as dates, not as texts",
         true,
         {"-10", "0", "0", "0", "0"},
         {{"FEULC_I", ">=", "01/06/2026", "ftDate"}},
         2,
         {"A:50.00/51.00/52.00/53.00/54.00", "B:135.00/151.00/152.00/153.00/154.00", "C:30.00/34.33/35.33/36.33/37.33",
          "D:100.00/101.00/102.00/103.00/104.00"}},
        {"numbers compared as numbers, and every condition must hold",
         false,
         {"1", "1", "1", "1", "1"},
         {{"PPUBL_I", ">", "90", "ftFloat"}, {"LIPRO_I", "<>", "HERR", "ftString"}},
         1,
         {"A:50.00/51.00/52.00/53.00/54.00", "B:150.00/151.00/152.00/153.00/154.00", "C:33.33/34.33/35.33/36.33/37.33",
          "D:101.00/102.00/103.00/104.00/105.00"}},
        {"all at zero: nothing moves, every visited product is still posted",
         false,
         {"0", "0", "0", "0", "0"},
         {{"LIPRO_I", "=", "PINT", "ftString"}},
         2,
         {"A:50.00/51.00/52.00/53.00/54.00", "B:150.00/151.00/152.00/153.00/154.00", "C:33.33/34.33/35.33/36.33/37.33",
          "D:100.00/101.00/102.00/103.00/104.00"}},
    };
    // Each case on a company of its own.
    for (const auto& c : cases) {
        // Each case gets a harness of its own, since a run writes prices that the next case must
        // not see.
        CompanyHarness fresh;
        demo::writeShippedFieldCatalog(fresh.fs, fresh.inst.programFolder);
        auto t = fresh.open("Inventar.dbf");
        for (const auto& p : products) {
            t->append();
            t->setText("CLPRO_I", p.key);
            t->setText("LIPRO_I", p.line);
            for (int i = 0; i < kPriceCount; ++i)
                t->setNumber(kPriceFields[static_cast<std::size_t>(i)], p.price + i);
            if (!p.lastPurchase.empty())
                t->setDate("FEULC_I", p.lastPurchase);
            t->post();
        }
        // Drops the test's handle on Inventar.dbf before the window opens the same table.
        t.reset();
        auto& w = fresh.window<TFormaPreciosInventario>();
        fresh.session.show(w);
        if (c.percentage)
            w.Label3Click();
        for (int i = 0; i < kPriceCount; ++i)
            ASSERT_TRUE(w.setMonto(i, c.amounts[static_cast<std::size_t>(i)]));
        for (const auto& cond : c.conditions)
            for (std::size_t r = 0; r < w.filas.size(); ++r)
                if (w.filas[r].field == cond.field) {
                    w.setCell(static_cast<int>(r), 2, cond.op);
                    w.setCell(static_cast<int>(r), 3, cond.value);
                }
        // Marked visible so that hiding on success can be checked.
        w.visible = true;
        ASSERT_TRUE(w.BitBtn1Click()) << c.what;
        EXPECT_FALSE(w.visible) << c.what;
        // In the all-zero case changed is still 2, because it counts the PINT products that passed
        // whether or not a price moved.
        EXPECT_EQ(w.changed, c.changed) << c.what;
        std::vector<std::string> got;
        auto k = fresh.open("Inventar.dbf", "ICLPRO");
        for (k->first(); !k->eof(); k->next()) {
            std::string line = k->text("CLPRO_I") + ":";
            for (int i = 0; i < kPriceCount; ++i)
                line += (i ? "/" : "") + k->text(kPriceFields[static_cast<std::size_t>(i)]);
            got.push_back(line);
        }
        EXPECT_EQ(got, c.prices) << c.what;
        // A run that succeeds raises no message.
        EXPECT_TRUE(fresh.ui.messages.empty()) << c.what;
    }
}

TEST_F(PricesTest, ShowsProgressAndRefreshesTheProductWindow)
{
    // 250 products at price 10, enough for the progress to move in several steps.
    std::vector<Product> many;
    for (int i = 0; i < 250; ++i)
        many.push_back({"P" + std::to_string(1000 + i), "X", 10});
    addProducts(many);
    auto& w = window();
    ASSERT_TRUE(w.setMonto(0, "1"));
    ASSERT_TRUE(w.BitBtn1Click());
    // The progress rises step by step to (100, 100), and a final (0, 0) hides it, while
    // barraProgreso keeps 100.
    ASSERT_GE(h.ui.steps.size(), 3u);
    for (std::size_t i = 1; i + 1 < h.ui.steps.size(); ++i)
        EXPECT_GT(h.ui.steps[i].first, h.ui.steps[i - 1].first);
    EXPECT_EQ(h.ui.steps[h.ui.steps.size() - 2], std::make_pair(100, 100));
    EXPECT_EQ(h.ui.steps.back(), std::make_pair(0, 0)); // hidden at the end
    EXPECT_EQ(h.ui.captions.front(), "Precios Inventario");
    EXPECT_EQ(w.barraProgreso, 100);
    // Only the product window is refreshed after the write.
    EXPECT_EQ(h.ui.refreshed, std::vector<std::string>{shell::win::kInventario});
    // P1100's first price of 10 plus amount 1 reads 11.00.
    EXPECT_EQ(publicPrice("P1100"), "11.00");
}

TEST_F(PricesTest, InputToCorrectIsRefusedWithItsReasonAndNothingIsWritten)
{
    addProducts({{"A", "HERR", 50, {2026, 5, 15}}});
    auto& w = window();
    // A non-numeric amount is refused at once with kMsgAmountNumber, and the stored amount stays
    // "0".
    EXPECT_FALSE(w.setMonto(0, "diez"));
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{kMsgAmountNumber});
    EXPECT_EQ(w.montos[0], "0");
    w.setMonto(0, "5");

    struct Case
    {
        const char* field;
        const char* op;
        const char* value;
        std::string message;
    };
    // Each bad condition gives one message naming the operator or value and the field: an operator
    // outside the six listed, a day the month lacks, a two-digit year, and a word where a number
    // belongs.
    const Case cases[] = {
        {"LIPRO_I", "=>", "HERR", "La Condición \"=>\" de LIPRO_I no es Válida (use =, <, >, <>, <= o >=)"},
        {"FEULC_I", ">=", "31/02/2026", "El Valor \"31/02/2026\" de FEULC_I no es una Fecha Válida"},
        {"FEULC_I", ">=", "01/06/26", "El Valor \"01/06/26\" de FEULC_I no es una Fecha Válida"},
        {"PPUBL_I", ">", "cien", "El Valor \"cien\" de PPUBL_I no es un Número"},
    };
    for (const auto& c : cases) {
        // Showing again rebuilds the rows, so when BitBtn1Click checks them only this case's
        // condition is set.
        h.session.show(w);
        w.setMonto(0, "5");
        int r = row(w, c.field);
        w.setCell(r, 2, c.op);
        w.setCell(r, 3, c.value);
        w.visible = true;
        // A refusal keeps the window visible.
        EXPECT_FALSE(w.BitBtn1Click()) << c.op << " " << c.value;
        EXPECT_TRUE(w.visible);
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{c.message});
    }
    // More conditions than the product window's filter holds.
    h.session.show(w);
    w.setMonto(0, "5");
    ASSERT_GT(w.filas.size(), 30u);
    // 31 rows each get "<>" with an empty value, one more than the 30 allowed, and that count
    // alone brings the refusal.
    for (int r = 0; r < 31; ++r)
        w.setCell(r, 2, "<>"), w.setCell(r, 3, "");
    EXPECT_FALSE(w.BitBtn1Click());
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"Sólo se Pueden Usar 30 Condiciones a la Vez"});

    // After every refusal A's PPUBL_I is still 50.00 and no window was refreshed.
    EXPECT_EQ(publicPrice("A"), "50.00");
    EXPECT_TRUE(h.ui.refreshed.empty());
    // BitBtn2Click hides the window without writing.
    w.BitBtn2Click();
    EXPECT_FALSE(w.visible);
    EXPECT_EQ(publicPrice("A"), "50.00");
}

TEST_F(PricesTest, AFailureHalfwayThroughWritingLeavesEveryPriceAsBefore)
{
    std::vector<Product> many;
    // 600 products whose prices cycle through 10 to 16, so the write spans many changes on disk.
    for (int i = 0; i < 600; ++i)
        many.push_back({"P" + std::to_string(10000 + i), "X", 10.0 + i % 7});
    // Shows the window, switches to percentages and sets +10 % on the first price and -10 % on the
    // fifth; showing first clears what an earlier run left in the grid.
    auto run = [](TFormaPreciosInventario& w, shell::Session& session) {
        session.show(w);
        w.Label3Click();
        w.setMonto(0, "10");
        w.setMonto(4, "-10");
        return w.BitBtn1Click();
    };
    // What the change gives when the disk holds, on a company of its own.
    std::vector<std::string> pricesAfter;
    {
        // The expected outcome comes from a separate company with the same products and no fault
        // set.
        Company other;
        other.addProducts(many);
        ASSERT_TRUE(run(other.window(), other.h.session));
        pricesAfter = other.prices();
    }
    addProducts(many);
    const std::string dbf = h.inst.dataFolder + "/Inventar.dbf";
    const std::string mdx = h.inst.dataFolder + "/Inventar.mdx";
    base::FileSystem& disk = base::FileSystem::real();
    // The raw bytes of the table and its index file are kept to tell an untouched disk from a
    // rewritten one.
    const std::string dbfBefore = disk.readAll(dbf), mdxBefore = disk.readAll(mdx);
    const std::vector<std::string> pricesBefore = prices();
    // The change must alter some price, or the comparisons below would prove nothing.
    ASSERT_NE(pricesBefore, pricesAfter);

    // The disk fails after more and more changes: before the journal, inside it, while the
    // tables are being written, and after them.
    auto& w = window();
    int untouched = 0;
    // Each turn lets one more change through before the disk fails; -1 turns the fault off before
    // anything else reads the files.
    for (int changes = 0; changes < 100; ++changes) {
        h.faults.failChangesAfter(changes);
        bool done = run(w, h.session);
        h.faults.failChangesAfter(-1);
        if (done)
            break;
        // Each failed run reports kMsgPostError.
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{catalogues::kMsgPostError});
        // A process that died while writing the tables leaves the journal; the next opening of
        // the company undoes the change.
        store::recoverJournal(h.fs, h.inst.dataFolder);
        // A table identical byte for byte means the change was undone; then the index must match
        // too, and the prices must read back the same.
        if (disk.readAll(dbf) == dbfBefore) {
            ASSERT_TRUE(disk.readAll(mdx) == mdxBefore) << "after " << changes << " changes";
            ASSERT_EQ(prices(), pricesBefore) << "after " << changes << " changes";
            ++untouched;
            continue;
        }
        // Only a failure after the journal was gone (the change was complete on disk) may leave
        // the new prices, and then every one of them.
        ASSERT_EQ(prices(), pricesAfter) << "after " << changes << " changes";
        break;
    }
    // At least four failure points must have ended with the disk untouched before the change first
    // took.
    EXPECT_GT(untouched, 3);
    // Whether the loop ended with a completed run or with a failure after the journal, the new
    // prices must be in place.
    EXPECT_EQ(prices(), pricesAfter);
}
