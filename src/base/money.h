#pragma once
// Amounts of money in integer ten-thousandths, and the decimal rounding every printed or keyed
// number goes through.
//
// Rounding always works on the decimal digits of a value, never on its binary image: a double is
// first turned into the shortest decimal text that reads back as the same double (1.005 stays
// "1.005", not 1.00499999999999989...), and that text is rounded half away from zero. This is
// what a person expects on an invoice and what the old dBase STR() did.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// A signed decimal number as digits. `integer` has no leading zeros (empty for values below 1);
// `fraction` holds the digits after the point.
struct Decimal
{
    bool negative = false;
    std::string integer;
    std::string fraction;

    // The shortest digits that read back as `value`. Not-a-number and infinities give zero.
    static Decimal fromDouble(double value);
    // units / 10^scale, exactly.
    static Decimal fromScaled(std::int64_t units, int scale);
    // Parses "[-+]digits[.digits]", blanks around it allowed and ',' taken as a grouping mark in
    // the integer part. Nothing when the text is not a number.
    static std::optional<Decimal> parse(std::string_view text);

    // Rounded half away from zero to exactly `decimals` fraction digits.
    Decimal rounded(int decimals) const;
    bool isZero() const;
    // "-12.50"; a zero never carries a sign; "0" stands before the point of values below 1.
    std::string toString() const;
};

// `value` with exactly `decimals` decimals, rounded half away from zero ("1.01" for 1.005, 2).
std::string fixedDecimal(double value, int decimals);

class Money
{
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }
    // Rounded to the nearest ten-thousandth. Throws std::range_error beyond the representable range
    // or for a value that is not a number.
    static Money fromDouble(double value);
    // Decimal text ("1234.5", "-0.0001", "1,234.56"); more than four decimals are rounded.
    static std::optional<Money> parse(std::string_view text);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return static_cast<double>(m_units) / kScale; }
    Decimal toDecimal() const { return Decimal::fromScaled(m_units, 4); }
    // Fixed decimals (0 to 4), rounded half away from zero: "12.35" for 12.345 with 2.
    std::string toString(int decimals = 4) const;

    // Rounded half away from zero to `decimals` places (0 to 4).
    Money rounded(int decimals) const;
    Money roundCents() const { return rounded(2); }

    constexpr Money operator-() const { return Money(-m_units); }
    constexpr Money operator+(Money other) const { return Money(m_units + other.m_units); }
    constexpr Money operator-(Money other) const { return Money(m_units - other.m_units); }
    Money& operator+=(Money other)
    {
        m_units += other.m_units;
        return *this;
    }
    Money& operator-=(Money other)
    {
        m_units -= other.m_units;
        return *this;
    }
    // A double operand is first rounded to the nearest ten-thousandth.
    Money operator+(double value) const { return *this + fromDouble(value); }
    Money operator-(double value) const { return *this - fromDouble(value); }
    Money& operator+=(double value) { return *this += fromDouble(value); }
    Money& operator-=(double value) { return *this -= fromDouble(value); }
    // Quantity times price: the product rounded to the nearest ten-thousandth.
    Money operator*(double factor) const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

} // namespace base
