#pragma once
// Fixed-point numbers with six decimals, the finest the CFDI uses (quantities, unit values, tax
// rates and exchange rates). Amounts of the dBase tables (ten-thousandths, base::Money) and
// their quantities (doubles in the files) come in exactly through their decimal digits; products
// are rounded half away from zero on their exact value, never through a binary fraction.
#include "base/money.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cfdi {

class Cifra
{
public:
    static constexpr std::int64_t kEscala = 1000000;

    constexpr Cifra() = default;
    static constexpr Cifra deMillonesimas(std::int64_t u) { return Cifra(u); }
    static Cifra entero(std::int64_t v) { return Cifra(v * kEscala); }
    static Cifra deMoney(base::Money m) { return Cifra(m.units() * (kEscala / base::Money::kScale)); }
    // A number read from a dBase numeric field: its shortest decimal digits, rounded to six
    // decimals.
    static Cifra deNumero(double value);
    // "[-]digits[.digits]"; more than six decimals are rounded. Nothing for another text.
    static std::optional<Cifra> lee(std::string_view text);

    constexpr std::int64_t millonesimas() const { return m_u; }
    // Rounded half away from zero to `decimales` (0 to 6).
    Cifra redondeada(int decimales) const;
    // Exactly `decimales` decimals ("116.00", "0.160000").
    std::string texto(int decimales) const;
    // The shortest text that keeps the value: trailing zeros and a bare point dropped ("4",
    // "1.5", "956.04").
    std::string textoCorto() const;
    bool esCero() const { return m_u == 0; }
    bool negativa() const { return m_u < 0; }
    // Number of decimals the value needs (0 to 6).
    int decimalesUsados() const;

    constexpr Cifra operator-() const { return Cifra(-m_u); }
    constexpr Cifra operator+(Cifra o) const { return Cifra(m_u + o.m_u); }
    constexpr Cifra operator-(Cifra o) const { return Cifra(m_u - o.m_u); }
    Cifra& operator+=(Cifra o)
    {
        m_u += o.m_u;
        return *this;
    }
    Cifra& operator-=(Cifra o)
    {
        m_u -= o.m_u;
        return *this;
    }
    // Exact product rounded half away from zero to six decimals.
    Cifra operator*(Cifra o) const;
    // Quotient rounded half away from zero to six decimals; the divisor must not be zero.
    Cifra operator/(Cifra o) const;
    constexpr auto operator<=>(const Cifra&) const = default;

private:
    constexpr explicit Cifra(std::int64_t u) : m_u(u) {}
    std::int64_t m_u = 0;
};

} // namespace cfdi
