/*
 * Implements Cifra as a count of millionths in an int64. Text is parsed through base::Decimal's
 * digits. Products and quotients are computed in 128 bits and brought back to six decimals by
 * divRound, which rounds half away from zero and throws range_error when the result leaves int64.
 */
#include "cfdi/decimal.h"

#include <stdexcept>

namespace cfdi {

namespace {

using Wide = __int128;

std::int64_t divRound(Wide value, Wide divisor)
{
    // C++ division truncates toward zero, so the remainder is compared by magnitude. For example,
    // -7/2 gives q=-3 and r=1; because 2·1 ≥ 2, q moves away from zero to -4.
    Wide q = value / divisor, r = value % divisor;
    if (r < 0)
        r = -r;
    if (2 * r >= (divisor < 0 ? -divisor : divisor))
        q += (value < 0) != (divisor < 0) ? -1 : 1;
    if (q > INT64_MAX || q < INT64_MIN)
        throw std::range_error("Importe fuera de rango");
    return static_cast<std::int64_t>(q);
}

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    // Valid only for n from 0 to 6 (results 1 to 1000000), which is why redondeada needs
    // `decimales` in that range.
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

Cifra Cifra::deNumero(double value)
{
    base::Decimal d = base::Decimal::fromDouble(value).rounded(6);
    auto c = lee(d.toString());
    if (!c)
        throw std::range_error("Cantidad fuera de rango");
    return *c;
}

std::optional<Cifra> Cifra::lee(std::string_view text)
{
    auto d = base::Decimal::parse(text);
    // Capping the integer part at 12 digits keeps 12+6 = 18 digits, which fits below INT64_MAX.
    if (!d || d->integer.size() > 12)
        return std::nullopt;
    base::Decimal r = d->rounded(6);
    std::int64_t v = 0;
    for (char c : r.integer)
        v = v * 10 + (c - '0');
    std::string frac = r.fraction;
    // The fraction is padded to six digits: "1.5" becomes 1 followed by 500000, which is 1500000.
    frac.resize(6, '0');
    for (char c : frac)
        v = v * 10 + (c - '0');
    return Cifra(r.negative ? -v : v);
}

Cifra Cifra::redondeada(int decimales) const
{
    // For example, 1.234567 to 2 decimals: the unit is 10000, divRound(1234567, 10000) gives 123,
    // and the result is 1230000.
    std::int64_t unit = pow10(6 - decimales);
    return Cifra(divRound(m_u, unit) * unit);
}

std::string Cifra::texto(int decimales) const
{
    std::int64_t r = redondeada(decimales).m_u;
    bool neg = r < 0;
    std::uint64_t a = neg ? static_cast<std::uint64_t>(-r) : static_cast<std::uint64_t>(r);
    std::string out = std::to_string(a / kEscala);
    if (decimales > 0) {
        std::string frac = std::to_string(a % kEscala);
        frac.insert(0, 6 - frac.size(), '0');
        out += '.' + frac.substr(0, static_cast<std::size_t>(decimales));
    }
    // The sign comes from the rounded value, so -0.001 at 2 decimals prints "0.00" and not
    // "-0.00".
    return (neg && r != 0 ? "-" : "") + out;
}

int Cifra::decimalesUsados() const
{
    std::int64_t a = m_u < 0 ? -m_u : m_u;
    int d = 6;
    // Trailing zero digits are dropped: 1500000 loses five zeros, giving 1, which prints as "1.5".
    // Zero gives 0.
    while (d > 0 && a % 10 == 0) {
        a /= 10;
        --d;
    }
    return d;
}

std::string Cifra::textoCorto() const
{
    return texto(decimalesUsados());
}

Cifra Cifra::operator*(Cifra o) const
{
    return Cifra(divRound(static_cast<Wide>(m_u) * o.m_u, kEscala));
}

Cifra Cifra::operator/(Cifra o) const
{
    if (o.m_u == 0)
        throw std::domain_error("División entre cero");
    return Cifra(divRound(static_cast<Wide>(m_u) * kEscala, o.m_u));
}

} // namespace cfdi
