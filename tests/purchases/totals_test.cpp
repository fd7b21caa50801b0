// The numbers of a purchase: line amounts, the totals with both discounts and tax, the cost a
// receipt line brings in and the average it takes out again. Each table row is worked by hand.
#include "purchases/totals.h"

#include <gtest/gtest.h>

using purchases::Money;

namespace {

// Unwraps the parse result with value(), so every literal in the tables below must be a readable
// amount. No row checks an unreadable one here; decimalOf at the end covers that.
Money m(const char* text)
{
    return Money::parse(text).value();
}

// All fields are text, as a person would type them. amount is the expected result written the way
// toString(4) prints it, always with four decimals.
struct LineCase
{
    const char* name;
    const char* quantity;
    const char* cost;
    const char* discount;
    const char* amount;
};

class LineAmount : public ::testing::TestWithParam<LineCase>
{};

// The result is compared as four-decimal text, so only rounding at that place shows. Plain: 10 ×
// 30.25 = 302.5 → "302.5000". LineDiscount: 4 × 12.50 = 50, less 5 % = 47.5. FullDiscount: 3 ×
// 9.99 less 100 % leaves 0.
TEST_P(LineAmount, IsQuantityTimesCostLessTheDiscountRoundedOnceToFourDecimals)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(purchases::lineAmount(m(c.quantity), m(c.cost), m(c.discount)).toString(4), c.amount);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineAmount,
    ::testing::Values(LineCase{"Plain", "10", "30.25", "0", "302.5000"},
                      LineCase{"LineDiscount", "4", "12.50", "5", "47.5000"},
                      // 1.333 × 0.3333 = 0.44428890; less 7.5 % = 0.410967232 → 0.4110 (one rounding).
                      LineCase{"RoundedOnce", "1.333", "0.3333", "7.5", "0.4110"},
                      // 0.001 × 0.0005 = 0.0000005: rounds half away from zero to 0.0000.
                      LineCase{"BelowATenThousandth", "0.001", "0.0005", "0", "0.0000"},
                      LineCase{"FullDiscount", "3", "9.99", "100", "0.0000"},
                      LineCase{"NoQuantity", "0", "12", "0", "0.0000"}),
    [](const auto& info) { return std::string(info.param.name); });

// document and financial are the two document-level discount percentages and tax is the tax
// percentage. Each line is given as quantity, cost and line discount.
struct TotalsCase
{
    const char* name;
    std::vector<purchases::LineValues> lines;
    const char* document;
    const char* financial;
    const char* tax;
    // subtotal, D1, D2, tax, total
    std::array<const char*, 5> expected;
};

class Totals : public ::testing::TestWithParam<TotalsCase>
{};

// The financial discount comes off what the document discount leaves. Worked example: 1000 less 10
// % = 900; 5 % of 900 = 45; 855 × 15 % = 128.25; 855 + 128.25 = 983.25. NoDiscounts: 30.30 × 16 %
// = 4.848 → 4.85, total 35.15.
TEST_P(Totals, FollowTheDiscountsAndTaxEachRoundedToCents)
{
    const TotalsCase& c = GetParam();
    purchases::Totals t = purchases::computeTotals(c.lines, {m(c.document), m(c.financial), m(c.tax)});
    // got is built in the same order as expected, so the "value i" message names which of the five
    // differs.
    std::array<std::string, 5> got = {t.subtotal.toString(2), t.documentDiscount.toString(2),
                                      t.financialDiscount.toString(2), t.tax.toString(2), t.total.toString(2)};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(got[i], c.expected[i]) << "value " << i;
    // amounts holds one entry per input line, and none for NoLines, where every total stays zero
    // even though percentages are set.
    EXPECT_EQ(t.amounts.size(), c.lines.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Totals,
    ::testing::Values(
        // The worked example: 1000.00, 10 % and 5 % and 15 % tax.
        TotalsCase{"DocumentAndFinancialDiscount",
                   {{m("10"), m("100"), m("0")}},
                   "10",
                   "5",
                   "15",
                   {"1000.00", "100.00", "45.00", "128.25", "983.25"}},
        TotalsCase{
            "NoDiscounts", {{m("3"), m("10.10"), m("0")}}, "0", "0", "16", {"30.30", "0.00", "0.00", "4.85", "35.15"}},
        // The sum keeps four decimals until the discount: 0.3333 × 3 = 0.9999; 10 % = 0.09999 → 0.10;
        // 0.9999 − 0.10 = 0.8999 → 0.90; tax 16 % of 0.90 = 0.144 → 0.14.
        TotalsCase{"SumAtFourDecimals",
                   {{m("3"), m("0.3333"), m("0")}},
                   "10",
                   "0",
                   "16",
                   {"1.00", "0.10", "0.00", "0.14", "1.04"}},
        // Halves go away from zero at each step: 0.25 × 50 % = 0.125 → 0.13; 0.12 × 50 % = 0.06.
        TotalsCase{"HalvesAwayFromZero",
                   {{m("1"), m("0.25"), m("0")}},
                   "50",
                   "50",
                   "0",
                   {"0.25", "0.13", "0.06", "0.00", "0.06"}},
        // Line discounts come off each line; the document discount then off the sum.
        TotalsCase{"LineAndDocumentDiscounts",
                   {{m("10"), m("20"), m("5")}, {m("2"), m("7.5"), m("0")}},
                   "10",
                   "0",
                   "16",
                   {"205.00", "20.50", "0.00", "29.52", "214.02"}},
        TotalsCase{"NoLines", {}, "10", "5", "16", {"0.00", "0.00", "0.00", "0.00", "0.00"}}),
    [](const auto& info) { return std::string(info.param.name); });

// cost is the unit cost, followed by the two discount percentages. net is the expected unit cost
// as four-decimal text.
struct CostCase
{
    const char* name;
    const char* cost;
    const char* documentDiscount;
    const char* lineDiscount;
    const char* net;
};

class NetUnitCost : public ::testing::TestWithParam<CostCase>
{};

// A non-zero document discount replaces the line discount rather than adding to it: 100 less 10 %
// = 90, not 85.5 and not 95. "0.00" counts as no document discount, the same as "0", so the value
// decides and not the text. RoundedToFourDecimals: 0.3333 less 3 % = 0.323301 → 0.3233.
TEST_P(NetUnitCost, TakesTheDocumentDiscountInsteadOfTheLineDiscountWhenThereIsOne)
{
    const CostCase& c = GetParam();
    EXPECT_EQ(purchases::netUnitCost(m(c.cost), m(c.documentDiscount), m(c.lineDiscount)).toString(4), c.net);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetUnitCost,
                         ::testing::Values(CostCase{"DocumentReplacesLine", "100", "10", "5", "90.0000"},
                                           CostCase{"LineWhenNoDocumentDiscount", "100", "0", "5", "95.0000"},
                                           CostCase{"ZeroWrittenWithDecimals", "100", "0.00", "5", "95.0000"},
                                           CostCase{"NoDiscount", "30.25", "0", "0", "30.2500"},
                                           CostCase{"RoundedToFourDecimals", "0.3333", "3", "0", "0.3233"}),
                         [](const auto& info) { return std::string(info.param.name); });

// stockNow and averageNow are the stock and average after the entry. quantity and cost are the
// entry being taken out. average is the expected result.
struct WithdrawCase
{
    const char* name;
    const char* stockNow;
    const char* quantity;
    const char* averageNow;
    const char* cost;
    const char* average;
};

class WithdrawnAverage : public ::testing::TestWithParam<WithdrawCase>
{};

// The average is the value left over the stock left, (stockNow × averageNow − quantity × cost) /
// (stockNow − quantity). If no stock is left, if the stock is negative, or if the value left is
// negative, averageNow is kept. NothingLeft: 10 − 10 = 0. LessStock: 4 − 10 < 0.
// NegativeValueLeft: 12 × 5 − 10 × 30 = −240.
TEST_P(WithdrawnAverage, UndoesTheEntryOrKeepsTheAverage)
{
    const WithdrawCase& c = GetParam();
    EXPECT_EQ(purchases::withdrawnAverage(m(c.stockNow), m(c.quantity), m(c.averageNow), m(c.cost)).toString(4),
              c.average);
}

INSTANTIATE_TEST_SUITE_P(Cases, WithdrawnAverage,
                         ::testing::Values(
                             // 10 at 20.00 took 10 at 30.00: 20 at 25.00. Taking the 10 out gives 20.00 back.
                             WithdrawCase{"ExactInverse", "20", "10", "25", "30", "20.0000"},
                             // 10 at 20 took 20 at 30: 30 at 26.6667 (rounded). Out again: (800.001 − 600) / 10.
                             WithdrawCase{"InverseOfARoundedAverage", "30", "20", "26.6667", "30", "20.0001"},
                             WithdrawCase{"NothingLeft", "10", "10", "30", "30", "30.0000"},
                             WithdrawCase{"LessStockThanTheEntry", "4", "10", "30", "30", "30.0000"},
                             // The goods left would be worth less than nothing: costs moved meanwhile.
                             WithdrawCase{"NegativeValueLeft", "12", "10", "5", "30", "5.0000"},
                             WithdrawCase{"NegativeStockCountsAsNone", "-5", "1", "7", "3", "7.0000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Surrounding spaces are trimmed. Empty or non-numeric text gives zero rather than failing.
TEST(DecimalOf, ReadsTypedPercentagesAndTakesAnythingElseAsZero)
{
    EXPECT_EQ(purchases::decimalOf("16.5").toString(4), "16.5000");
    EXPECT_EQ(purchases::decimalOf(" 10 ").toString(4), "10.0000");
    EXPECT_EQ(purchases::decimalOf("").toString(4), "0.0000");
    EXPECT_EQ(purchases::decimalOf("diez").toString(4), "0.0000");
}

} // namespace
