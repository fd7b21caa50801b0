/*
 * Pins down Money, an amount held as a signed 64-bit count of ten-thousandths: decimal text in and
 * out, doubles converted by their shortest decimal digits, exact sums and products, and rounding
 * half away from zero. base::fixedDecimal is checked for the same rounding of doubles. The static
 * asserts forbid building Money from a double, while its operators still take double operands.
 */
#include "base/money.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

using base::Decimal;
using base::Money;

static_assert(!std::is_convertible_v<double, Money>, "a double never turns into money silently");
static_assert(!std::is_constructible_v<Money, double>, "only Money::fromDouble takes a double");

TEST(Money, DecimalTextRoundTrips)
{
    struct Case
    {
        const char* text;
        // units is the text times 10000: "12.3456" is 123456, and the largest accepted value is
        // INT64_MAX.
        std::int64_t units;
        const char* shown;
    } cases[] = {
        {"12.3456", 123456, "12.3456"},
        {"-0.0001", -1, "-0.0001"},
        {"1,234.5", 12345000, "1234.5000"},
        {" 7 ", 70000, "7.0000"},
        {".5", 5000, "0.5000"},
        {"0.00005", 1, "0.0001"}, // a fifth decimal is rounded half away from zero
        {"-0.00005", -1, "-0.0001"},
        {"-0.00004", 0, "0.0000"},
        {"922337203685477.5807", INT64_MAX, "922337203685477.5807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto m = Money::parse(c.text);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->units(), c.units);
        EXPECT_EQ(m->toString(), c.shown);
    }
    // Refused: empty text, a lone sign, letters, a second point, exponents, a leading comma, and
    // one unit past INT64_MAX.
    for (const char* bad : {"", "-", "abc", "1.2.3", "12a", "1e5", ",5", "922337203685477.5808"})
        EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
}

TEST(Money, DoublesRoundOnTheirDecimalValue)
{
    EXPECT_EQ(Money::fromDouble(12.3456).units(), 123456);
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).units(), 3000); // 0.30000000000000004
    EXPECT_EQ(Money::fromDouble(1.00005).units(), 10001);
    EXPECT_EQ(Money::fromDouble(-1.00005).units(), -10001);
    // 2.675 is stored in binary as 2.67499999..., but fromDouble reads it as 26750 units, so
    // rounding to cents goes up to 2.68.
    EXPECT_EQ(Money::fromDouble(2.675).roundCents().units(), 26800); // binary 2.67499999...
    EXPECT_EQ(Money::fromDouble(1.005).roundCents(), Money::fromUnits(10100));
    EXPECT_EQ(Money::fromDouble(-1.005).roundCents(), Money::fromUnits(-10100));
    EXPECT_EQ(Money::fromDouble(1.0049).roundCents(), Money::fromUnits(10000));
    // A value beyond the unit range and NaN both throw std::range_error.
    EXPECT_THROW(Money::fromDouble(1e300), std::range_error);
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::range_error);
}

TEST(Money, ArithmeticStaysExact)
{
    // Adding ten cents a thousand times is exactly one hundred, unlike doubles.
    Money total;
    double sum = 0;
    for (int i = 0; i < 1000; ++i) {
        total += 0.1;
        sum += 0.1;
    }
    // A thousand additions of 1000 units give exactly 1000000 units, that is 100.0000.
    EXPECT_EQ(total, Money::fromUnits(1000000));
    EXPECT_NE(sum, 100.0);

    Money price = *Money::parse("12.3456");
    EXPECT_EQ((price * 3).units(), 370368);
    EXPECT_EQ((price * 0.5).units(), 61728);
    // One unit times 0.5 is half a unit, which rounds away from zero to 1; likewise -1 gives -1.
    EXPECT_EQ((Money::fromUnits(1) * 0.5).units(), 1); // half a ten-thousandth goes away from zero
    EXPECT_EQ((Money::fromUnits(-1) * 0.5).units(), -1);
    EXPECT_EQ(price - price, Money());
    EXPECT_LT(-price, Money());
    // 0.00004 is 0.4 of a unit and rounds to nothing, so price is unchanged.
    EXPECT_EQ(price + 0.00004, price);

    struct Case
    {
        std::int64_t units;
        int decimals;
        // expected is in units: 12350 (1.2350) rounded to 2 decimals is 12400 (1.24), and 14999
        // rounded to 0 decimals is 10000.
        std::int64_t expected;
    } rounding[] = {
        {12345, 2, 12300}, {12350, 2, 12400},   {-12350, 2, -12400}, {-12349, 2, -12300},
        {15000, 0, 20000}, {-15000, 0, -20000}, {14999, 0, 10000},   {123456, 4, 123456},
    };
    for (const auto& c : rounding)
        EXPECT_EQ(Money::fromUnits(c.units).rounded(c.decimals).units(), c.expected) << c.units << " " << c.decimals;
    EXPECT_EQ(Money::fromUnits(-5000).toString(0), "-1");
    // -0.4999 rounds to zero and prints with no minus sign.
    EXPECT_EQ(Money::fromUnits(-4999).toString(0), "0");
}

TEST(Decimal, ShortestDigitsOfDoubles)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.005, 2, "1.01"},       {2.5, 0, "3"},
        {-2.5, 0, "-3"},          {0.0, 2, "0.00"},
        {-0.001, 2, "0.00"},      {9.995, 2, "10.00"},
        {1e-7, 3, "0.000"},       {123456789012.0, 0, "123456789012"},
        {0.000123, 5, "0.00012"}, {1e21, 0, "1000000000000000000000"},
    };
    // The binary value of 1.005 lies just below 1.005, yet it gives "1.01" because rounding works
    // on its shortest decimal digits.
    for (const auto& c : cases)
        EXPECT_EQ(base::fixedDecimal(c.value, c.decimals), c.text) << c.value;
}
