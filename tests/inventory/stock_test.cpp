// The stock rules, case by case: every edge of the exit, entry and average-cost rules is one row,
// checked on values and again through a real product table (so the stored fields keep what the
// rule computed), then the key rules that keep a line on its own product.
#include "base/fs.h"
#include "fixtures/fixtures.h"
#include "inventory/stock.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>

namespace {

using base::Money;
using inventory::StockState;

// Money::parse's result is dereferenced without a check, so every literal passed here, including
// each text field of the rule rows, is expected to parse.
Money m(const char* text)
{
    return *Money::parse(text);
}

// Builds a new, empty table file in the folder from the definition the catalog keeps under that
// file name; findTable's result is dereferenced, so the name must be one the catalog lists.
std::unique_ptr<store::Table> createCompanyTable(const std::string& folder, const char* name)
{
    return store::createTable(base::FileSystem::real(), folder, name, store::definitionOf(*store::findTable(name)));
}

// Appends one product and posts it. The description is derived from the key, and stock and average
// go through Money before being stored as doubles, so they carry the same decimal value the rule
// rows use.
void addProduct(store::Table& products, const std::string& key, const char* stock, const char* average)
{
    products.append();
    products.setText("CLPRO_I", key);
    products.setText("DSCPR_I", "Producto " + key);
    products.setNumber("EXIST_I", m(stock).toDouble());
    products.setNumber("CPROM_I", m(average).toDouble());
    products.post();
}

// One row of the movement rule: the product's stock and average before, the movement type with its
// quantity and unit cost, and the stock and average the rule must leave. Every amount is decimal
// text read through m.
struct RuleCase
{
    const char* name;
    const char* stock;
    const char* average;
    int type;
    const char* quantity;
    const char* cost;
    const char* stockAfter;
    const char* averageAfter;
};

// Worked rows. Type 51 from 10 at 5 plus 10 at 7 gives 20 units at (50 + 70) / 20 = 6. From 2 at 0
// plus 1 at 1 the average is 1/3, stored as 0.3333. From 2 at 1 plus 1 at 0 it is 2/3, stored as
// 0.6667. From 3 at 10 plus 1 at 10.01 it is 40.01 / 4 = 10.0025. Negative stock counts as zero:
// -4 plus 2 at 3 averages to 3. When stock and quantity are both zero, the line's own cost is
// taken and nothing is divided.
const RuleCase kRules[] = {
    {"exit_takes_stock", "10", "5", 1, "3", "0", "7", "5"},
    {"exit_of_type_50_is_an_exit", "10", "5", 50, "4", "9", "6", "5"},
    {"exit_of_type_0_is_an_exit", "10", "5", 0, "1", "9", "9", "5"},
    {"exit_larger_than_stock_leaves_zero", "3", "5", 1, "5", "0", "0", "5"},
    {"exit_from_stored_negative_stock_leaves_zero", "-2", "5", 3, "1", "0", "0", "5"},
    {"exit_with_decimals_is_exact", "1", "5", 1, "0.001", "0", "0.999", "5"},
    {"entry_51_averages", "10", "5", 51, "10", "7", "20", "6"},
    {"entry_57_initial_inventory_averages", "0", "0", 57, "12", "30.25", "12", "30.25"},
    {"entry_52_keeps_the_average", "10", "5", 52, "10", "7", "20", "5"},
    {"entry_56_keeps_the_average", "10", "5", 56, "1", "100", "11", "5"},
    {"entry_58_keeps_the_average", "10", "5", 58, "1", "100", "11", "5"},
    {"entry_51_into_negative_stock_averages_as_from_zero", "-4", "9", 51, "2", "3", "0", "3"},
    {"entry_51_stock_and_quantity_zero_gives_the_line_cost", "0", "8", 51, "0", "2.5", "0", "2.5"},
    {"entry_51_negative_stock_quantity_zero_gives_the_line_cost", "-3", "8", 51, "0", "2.5", "0", "2.5"},
    {"entry_of_type_51_rounds_the_average_to_four_decimals", "2", "0", 51, "1", "1", "3", "0.3333"},
    {"average_rounds_half_away_from_zero", "2", "1", 51, "1", "0", "3", "0.6667"},
    {"average_of_cents_is_exact", "3", "10", 51, "1", "10.01", "4", "10.0025"},
    {"entry_of_fractions_of_a_unit", "0.5", "100", 57, "0.25", "40", "0.75", "80"},
};

// Parameterised over RuleCase; it holds no state of its own.
class StockRule : public testing::TestWithParam<RuleCase>
{};

// Each row is checked twice, first on plain values through applyMovement and then through
// ProductStock on a stored table. Both sides are compared as toString text, so a value that comes
// back from a double is held to the same digits as the computed one.
TEST_P(StockRule, OnValuesAndOnTheProductTable)
{
    const RuleCase& c = GetParam();
    StockState expected{m(c.stockAfter), m(c.averageAfter)};
    StockState after = inventory::applyMovement({m(c.stock), m(c.average)}, c.type, m(c.quantity), m(c.cost));
    EXPECT_EQ(after.stock.toString(), expected.stock.toString());
    EXPECT_EQ(after.average.toString(), expected.average.toString());

    fixtures::TempDir dir;
    auto products = createCompanyTable(dir.path(), "Inventar.dbf");
    // OTRO and ZZZ are placed on either side of the target key with stock 1, so an edit that lands
    // on a neighbouring record shows up in the loop below.
    addProduct(*products, "OTRO", "1", "1");
    addProduct(*products, "FER-0019", c.stock, c.average);
    addProduct(*products, "ZZZ", "1", "1");
    inventory::ProductStock stock(*products);
    // apply returns true only when the key was found; find then repositions the table so number()
    // reads the edited record.
    ASSERT_TRUE(stock.apply("FER-0019", c.type, m(c.quantity), m(c.cost)));
    ASSERT_TRUE(stock.find("FER-0019"));
    // The stored doubles go back through Money::fromDouble, so a value that does not survive the
    // round trip through the table's number field fails here.
    EXPECT_EQ(Money::fromDouble(products->number("EXIST_I")).toString(), expected.stock.toString());
    EXPECT_EQ(Money::fromDouble(products->number("CPROM_I")).toString(), expected.average.toString());
    for (const char* other : {"OTRO", "ZZZ"}) {
        ASSERT_TRUE(stock.find(other));
        EXPECT_EQ(products->number("EXIST_I"), 1) << other << " was changed";
    }
}

// The fourth argument names each generated test after the row's name, which is why every row name
// uses only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StockRule, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// In the listed cases every type from 51 up is an entry and every type from 50 down, -1 and 0
// included, is an exit. Only 51 and 57 recompute the average. The reserved flag holds for -1, 0,
// 1, 7, 51, 52, 56 and 57 but not for 8, 50, 58 or 99.
TEST(StockRules, MovementTypesByNumber)
{
    struct Case
    {
        int type;
        bool entry, averages, reserved;
    };
    const Case cases[] = {
        {-1, false, false, true}, {0, false, false, true},   {1, false, false, true},  {7, false, false, true},
        {8, false, false, false}, {50, false, false, false}, {51, true, true, true},   {52, true, false, true},
        {56, true, false, true},  {57, true, true, true},    {58, true, false, false}, {99, true, false, false},
    };
    for (const Case& c : cases) {
        // Tags every failed expectation with the type, since all the cases share one test.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(inventory::isEntryType(c.type), c.entry);
        EXPECT_EQ(inventory::recomputesAverage(c.type), c.averages);
        EXPECT_EQ(inventory::isReservedType(c.type), c.reserved);
    }
}

// Returned goods and stock given back go up without touching the average; stock taken back has
// the same floor as an exit.
TEST(StockRules, AddAndRemoveKeepTheAverageAndTheFloor)
{
    fixtures::TempDir dir;
    auto products = createCompanyTable(dir.path(), "Inventar.dbf");
    addProduct(*products, "P1", "2", "7.5");
    inventory::ProductStock stock(*products);
    // addStock hands the product table to the callback during its own edit. Here the callback sets
    // VANCA_I, and the check below proves that the value was stored together with the stock
    // change.
    ASSERT_TRUE(stock.addStock("P1", m("3"), [](store::Table& p) { p.setNumber("VANCA_I", -3); }));
    EXPECT_EQ(products->number("EXIST_I"), 5);
    EXPECT_EQ(products->number("CPROM_I"), 7.5);
    EXPECT_EQ(products->number("VANCA_I"), -3) << "the caller's change rides in the same edit";
    // Taking 8 from the 5 now in stock stops at 0, as an exit larger than the stock does, and the
    // average stays 7.5.
    ASSERT_TRUE(stock.removeStock("P1", m("8")));
    EXPECT_EQ(products->number("EXIST_I"), 0);
    EXPECT_EQ(products->number("CPROM_I"), 7.5);
}

// A key is a whole key: no prefix, no longer key cut to a product's width, no other letter case,
// and never a key the movement table would have to cut.
TEST(StockRules, ProductsAreFoundByTheirWholeKey)
{
    fixtures::TempDir dir;
    auto products = createCompanyTable(dir.path(), "Inventar.dbf");
    const std::string thirty(30, 'A');
    const std::string thirtyFive = thirty + "BBBBB"; // the widest key a product has
    addProduct(*products, "FER-0019", "10", "1");
    // FER-00190 starts with FER-0019, so a lookup that matched on a prefix would land on the wrong
    // record for one of the two.
    addProduct(*products, "FER-00190", "10", "1");
    addProduct(*products, thirty, "10", "1");
    addProduct(*products, thirtyFive, "10", "1");
    inventory::ProductStock stock(*products);

    struct Case
    {
        std::string key;
        bool found;
        std::string product; // the record it must land on
    };
    // Trailing spaces are ignored, but a shorter prefix, another letter case, an empty or blank
    // key, and a key one character longer than either width must not match anything.
    const Case cases[] = {
        {"FER-0019", true, "FER-0019"},
        {"FER-0019   ", true, "FER-0019"},
        {"FER-00190", true, "FER-00190"},
        {"FER-001", false, ""},
        {"fer-0019", false, ""},
        {"", false, ""},
        {"   ", false, ""},
        {thirty, true, thirty},
        {thirtyFive, true, thirtyFive},
        {thirty + "B", false, ""},
        {thirtyFive + "C", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.key + "'");
        // ASSERT stops the test here, so text() below is only read when the table is positioned on
        // the expected record.
        ASSERT_EQ(stock.find(c.key), c.found);
        if (c.found) {
            EXPECT_EQ(products->text("CLPRO_I"), c.product);
        }
        // An exit of 1 unit at zero cost must succeed exactly when find did. FER-0019 is hit
        // twice, once plain and once with trailing spaces, and each other found key is hit once,
        // giving stock 8 and 9 in the loop below.
        EXPECT_EQ(stock.apply(c.key, 1, m("1"), Money()), c.found);
    }
    for (const std::string& key : {std::string("FER-0019"), std::string("FER-00190"), thirty, thirtyFive}) {
        ASSERT_TRUE(stock.find(key));
        EXPECT_EQ(products->number("EXIST_I"), key == "FER-0019" ? 8 : 9) << key;
    }

    EXPECT_TRUE(inventory::fitsMovementKey(thirty));
    EXPECT_TRUE(inventory::fitsMovementKey(thirty + "   "));
    // Ñ followed by 29 N is 30 characters but 31 bytes in UTF-8, one more than the limit, so this
    // holding shows the width is counted in characters.
    EXPECT_TRUE(inventory::fitsMovementKey("Ñ" + std::string(29, 'N'))) << "characters, not bytes";
    EXPECT_FALSE(inventory::fitsMovementKey(thirty + "B"));
}

TEST(StockRules, MovementLinesKeepEveryFieldAndRefuseKeysTheyWouldCut)
{
    fixtures::TempDir dir;
    auto movements = createCompanyTable(dir.path(), "Movinven.dbf");
    auto products = createCompanyTable(dir.path(), "Inventar.dbf");
    addProduct(*products, "FER-0019", "2", "10");
    inventory::ProductStock stock(*products);

    inventory::MovementLine line;
    line.number = 12;
    line.date = base::Date{2026, 12, 13};
    line.type = 51;
    line.product = "FER-0019";
    line.description = "Martillo de uña 16 oz";
    line.quantity = m("2.5");
    line.unitCost = m("30.1234");
    line.unitPrice = m("45.5");
    line.warehouse = 3;
    line.reference = "REMISIÓN 4471";
    line.counterpart = "P0001";
    line.counterpartAsTyped = "P0001";
    line.origin = "C";
    line.salesperson = "V01";
    // postMovement writes the line to the movement table and applies the stock rule for its type
    // to the product in the same call.
    ASSERT_TRUE(inventory::postMovement(*movements, stock, line));
    movements->first();
    inventory::MovementLine back = inventory::readMovement(*movements);
    EXPECT_EQ(back.number, 12);
    EXPECT_EQ(back.date, line.date);
    EXPECT_EQ(back.type, 51);
    EXPECT_EQ(back.product, "FER-0019");
    EXPECT_EQ(back.description, line.description);
    EXPECT_EQ(back.quantity, line.quantity);
    EXPECT_EQ(back.unitCost, line.unitCost);
    EXPECT_EQ(back.unitPrice, line.unitPrice);
    EXPECT_EQ(back.warehouse, 3);
    EXPECT_EQ(back.reference, line.reference);
    EXPECT_EQ(back.counterpart, "P0001");
    EXPECT_EQ(back.counterpartAsTyped, "P0001");
    EXPECT_EQ(back.origin, "C");
    EXPECT_EQ(back.salesperson, "V01");
    ASSERT_TRUE(stock.find("FER-0019"));
    // 2 in stock plus 2.5 entered gives 4.5.
    EXPECT_EQ(products->number("EXIST_I"), 4.5);
    // Read as text to check the stored digits: 2 × 10 + 2.5 × 30.1234 = 95.3085, and 95.3085 / 4.5
    // = 21.17966…, which rounds to 21.1797.
    EXPECT_EQ(products->text("CPROM_I"), "21.1797") << "(2*10 + 2.5*30.1234) / 4.5";

    // A line for a product nobody has is still written; no stock moves.
    line.product = "NO-EXISTE";
    // Returns false because no product matches, yet the record count of 2 shows the line itself
    // was written.
    EXPECT_FALSE(inventory::postMovement(*movements, stock, line));
    EXPECT_EQ(movements->recordCount(), 2);

    // 31 characters, one over the movement width, so writeMovement must throw instead of storing a
    // shortened key.
    line.product = std::string(31, 'X');
    try {
        inventory::writeMovement(*movements, line);
        FAIL() << "a 31-character key was written";
    } catch (const store::Error& e) {
        EXPECT_EQ(std::string(e.what()), inventory::longKeyMessage(line.product));
        EXPECT_NE(std::string(e.what()).find("más de 30 caracteres"), std::string::npos);
    }
    // The refused line leaves no record behind and returns the table to Browse, not in the middle
    // of an edit.
    EXPECT_EQ(movements->recordCount(), 2);
    EXPECT_EQ(movements->state(), store::EditState::Browse);
}

} // namespace
