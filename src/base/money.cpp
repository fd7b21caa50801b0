/*
 * Moves amounts between doubles, decimal text and 64-bit counts of ten-thousandths by way of
 * Decimal, a sign plus two digit strings, so every rounding acts on decimal digits.
 * Decimal::rounded rounds a digit string half away from zero with carry, and toScaled rounds to a
 * scale and reads the joined digits as one integer. Money::fromDouble, Money::parse and operator*
 * all pass through toScaled and throw or give nothing when it overflows, while Money::rounded
 * works on the units alone.
 */
#include "base/money.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace base {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only zeros give an empty string, which Decimal reads as an integer part of zero.
std::string stripLeadingZeros(std::string digits)
{
    std::size_t i = 0;
    while (i < digits.size() && digits[i] == '0')
        ++i;
    return digits.substr(i);
}

// The value of `d` in units of 10^-scale, rounded; nothing when it does not fit in 64 bits.
std::optional<std::int64_t> toScaled(const Decimal& d, int scale)
{
    // rounded pads or cuts the fraction to exactly `scale` digits, so the joined digits are the
    // value times 10^scale: 12.34567 at scale 4 gives "12" and "3457", read as 123457.
    Decimal r = d.rounded(scale);
    std::string digits = stripLeadingZeros(r.integer + r.fraction);
    if (digits.empty())
        return 0;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // Too many digits make from_chars report out of range, and a magnitude above INT64_MAX is
    // refused whatever the sign.
    if (ec != std::errc() || end != digits.data() + digits.size() ||
        magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    auto value = static_cast<std::int64_t>(magnitude);
    return r.negative ? -value : value;
}

std::int64_t powerOfTen(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

Decimal Decimal::fromDouble(double value)
{
    Decimal d;
    if (!std::isfinite(value) || value == 0.0)
        return d;
    // Shortest round-trip digits in scientific form: "-1.005e+00".
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    auto ePos = text.find('e');
    std::string digits;
    // The mantissa's digits without the point: "1.005e+00" gives "1005" and exponent 0, so point 1
    // makes integer "1" and fraction "005".
    for (char c : text.substr(0, ePos))
        if (isDigit(c))
            digits += c;
    int exponent = 0;
    std::string_view expText = text.substr(ePos + 1);
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    // value = 0.d1d2d3... x 10^(exponent + 1)
    int point = exponent + 1;
    auto n = static_cast<int>(digits.size());
    if (point <= 0) {
        d.fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= n) {
        d.integer = digits + std::string(static_cast<std::size_t>(point - n), '0');
    } else {
        d.integer = digits.substr(0, static_cast<std::size_t>(point));
        d.fraction = digits.substr(static_cast<std::size_t>(point));
    }
    return d;
}

Decimal Decimal::fromScaled(std::int64_t units, int scale)
{
    Decimal d;
    d.negative = units < 0;
    // Negated as -(units + 1) + 1 so that the most negative int64 does not overflow when its sign
    // is dropped.
    std::uint64_t magnitude =
        d.negative ? static_cast<std::uint64_t>(-(units + 1)) + 1 : static_cast<std::uint64_t>(units);
    std::string digits = std::to_string(magnitude);
    // Padding to scale + 1 digits leaves at least one digit before the split: -5 at scale 4
    // becomes "00005", integer "" after stripping and fraction "0005".
    if (digits.size() < static_cast<std::size_t>(scale) + 1)
        digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    std::size_t split = digits.size() - static_cast<std::size_t>(scale);
    d.integer = stripLeadingZeros(digits.substr(0, split));
    d.fraction = digits.substr(split);
    return d;
}

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        d.negative = text[i++] == '-';
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (isDigit(c)) {
            d.integer += c;
            anyDigit = true;
        } else if (c == ',' && anyDigit && i + 1 < text.size() && isDigit(text[i + 1])) {
            continue;
        } else {
            break;
        }
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            d.fraction += text[i];
            anyDigit = true;
        }
    }
    // A lone sign or point, or anything left over such as an inner blank or a second point, makes
    // the text no number; ".5" and "5." are accepted.
    if (!anyDigit || i != text.size())
        return std::nullopt;
    d.integer = stripLeadingZeros(d.integer);
    return d;
}

Decimal Decimal::rounded(int decimals) const
{
    Decimal r = *this;
    auto places = static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
    if (r.fraction.size() <= places) {
        r.fraction.append(places - r.fraction.size(), '0');
        return r;
    }
    // Only the first dropped digit decides, and the magnitude goes up whatever the sign, which is
    // half away from zero: 1.005 to 2 places keeps "00" and carries to "101", split into "1" and
    // "01".
    bool up = r.fraction[places] >= '5';
    r.fraction.resize(places);
    if (!up)
        return r;
    std::string digits = r.integer + r.fraction;
    int i = static_cast<int>(digits.size()) - 1;
    // The carry runs over trailing nines, and when all are nines a 1 is prefixed: 9.995 to 2
    // places gives "1000", split into "10" and "00".
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
        digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0)
        ++digits[static_cast<std::size_t>(i)];
    else
        digits.insert(digits.begin(), '1');
    std::size_t split = digits.size() - places;
    r.integer = stripLeadingZeros(digits.substr(0, split));
    r.fraction = digits.substr(split);
    return r;
}

bool Decimal::isZero() const
{
    for (char c : integer + fraction)
        if (c != '0')
            return false;
    return true;
}

std::string Decimal::toString() const
{
    std::string s = negative && !isZero() ? "-" : "";
    s += integer.empty() ? "0" : integer;
    if (!fraction.empty())
        s += "." + fraction;
    return s;
}

std::string fixedDecimal(double value, int decimals)
{
    return Decimal::fromDouble(value).rounded(decimals).toString();
}

Money Money::fromDouble(double value)
{
    // Checked here because Decimal::fromDouble would quietly turn a NaN or infinity into zero.
    if (!std::isfinite(value))
        throw std::range_error("Importe no numérico");
    auto units = toScaled(Decimal::fromDouble(value), 4);
    if (!units)
        throw std::range_error("Importe fuera de rango");
    return Money(*units);
}

std::optional<Money> Money::parse(std::string_view text)
{
    auto d = Decimal::parse(text);
    if (!d)
        return std::nullopt;
    auto units = toScaled(*d, 4);
    if (!units)
        return std::nullopt;
    return Money(*units);
}

std::string Money::toString(int decimals) const
{
    return toDecimal().rounded(decimals < 0 ? 0 : (decimals > 4 ? 4 : decimals)).toString();
}

Money Money::rounded(int decimals) const
{
    std::int64_t step = powerOfTen(4 - (decimals < 0 ? 0 : (decimals > 4 ? 4 : decimals)));
    // Division truncates toward zero, so the remainder carries the value's sign and is compared
    // with half a step on its own side: -12350 units to cents gives q -123 and r -50, and -100 <=
    // -100 moves q to -124, that is -1.24, while -12345 stays -1.23.
    std::int64_t q = m_units / step;
    std::int64_t r = m_units % step;
    if (r * 2 >= step)
        ++q;
    else if (r * 2 <= -step)
        --q;
    return Money(q * step);
}

Money Money::operator*(double factor) const
{
    // The product is already in ten-thousandths, so it is rounded to whole units through its
    // shortest decimal digits: 10001 units (1.0001) times 0.5 is 5000.5, which gives 5001 units.
    double product = static_cast<double>(m_units) * factor;
    if (!std::isfinite(product))
        throw std::range_error("Importe fuera de rango");
    auto units = toScaled(Decimal::fromDouble(product), 0);
    if (!units)
        throw std::range_error("Importe fuera de rango");
    return Money(*units);
}

} // namespace base
