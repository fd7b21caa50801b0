// Six-decimal fixed point: exact reading of the tables' numbers and rounding half away from zero.
#include "cfdi/decimal.h"

#include <gtest/gtest.h>

namespace {

using cfdi::Cifra;

// One case: two factors written as text, the decimals to print, and the expected text.
struct Producto
{
    const char* a;
    const char* b;
    int decimales;
    const char* esperado;
};

class Redondea : public ::testing::TestWithParam<Producto>
{};

TEST_P(Redondea, ProductoRedondeado)
{
    const Producto& p = GetParam();
    // Both factors are read exactly, multiplied, and printed rounded to the given decimals.
    EXPECT_EQ((Cifra::lee(p.a).value() * Cifra::lee(p.b).value()).texto(p.decimales), p.esperado);
}

// For example, 2868.11 × 0.16 = 458.8976 gives 458.90. -0.004 rounds to 0.00 with no sign.
// 999999999.99 × 1000 still prints all its digits.
INSTANTIATE_TEST_SUITE_P(Casos, Redondea,
                         ::testing::Values(Producto{"2868.11", "0.16", 2, "458.90"}, // 458.8976
                                           Producto{"0.05", "0.16", 2, "0.01"},      // 0.008
                                           Producto{"10.125", "1", 2, "10.13"},      // half away from zero
                                           Producto{"-10.125", "1", 2, "-10.13"},
                                           Producto{"-0.004", "1", 2, "0.00"}, // no "-0.00"
                                           Producto{"3", "333.33", 0, "1000"}, Producto{"1.5", "1.5", 6, "2.250000"},
                                           Producto{"999999999.99", "1000", 2, "999999999990.00"}));

TEST(Cifra, LecturaYTexto)
{
    // In binary 0.1 + 0.2 is 0.30000000000000004. deNumero keeps the shortest digits, 0.3.
    EXPECT_EQ(Cifra::deNumero(0.1 + 0.2).texto(6), "0.300000") << "shortest digits, not the binary value";
    EXPECT_EQ(Cifra::deNumero(29.997).textoCorto(), "29.997");
    // Seven decimals are rounded half away from zero to six: 1.0000005 becomes 1.000001.
    EXPECT_EQ(Cifra::lee("1.0000005")->textoCorto(), "1.000001");
    EXPECT_EQ(Cifra::lee("17.2534")->textoCorto(), "17.2534");
    EXPECT_EQ(Cifra::lee("4")->textoCorto(), "4");
    EXPECT_FALSE(Cifra::lee("12a"));
    EXPECT_FALSE(Cifra::lee(""));
    // Division keeps six decimals, rounded: 10/3 gives 3.333333, and 2/3 gives 0.666667.
    EXPECT_EQ((Cifra::entero(10) / Cifra::entero(3)).texto(6), "3.333333");
    EXPECT_EQ((Cifra::entero(2) / Cifra::entero(3)).texto(6), "0.666667");
}

} // namespace
