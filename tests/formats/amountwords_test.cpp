/*
 * Checks amountInWords, which writes an amount as upper-case Spanish words inside parentheses,
 * with the cents as NN/100 followed by the currency's suffix. The amount is rounded to cents
 * before the integer part is taken, and the words for one unit, for whole millions and for other
 * amounts come from the CurrencyWords given, usually pesoWords. The traditional spelling is the
 * default and keeps its own forms, such as a leading space, UN MIL and VENTITRES; the standard
 * spelling drops those and also raises accented letters. Amounts must round into 0 to
 * 2147483647.99 or std::range_error is thrown, and limitCurrencyWords cuts each currency word to
 * 30 characters.
 */
#include "formats/amountwords.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using formats::amountInWords;

// Each amount is parsed as a Decimal, so the cents come from its written digits with no binary
// error.
struct Case
{
    const char* amount;
    const char* words;
};

// Every example of the amount-in-words table, plus the edges where the grammar turns.
const Case kCases[] = {
    {"0", "(CERO  PESOS 00/100 M.N.)"},
    {"0.5", "(CERO  PESOS 50/100 M.N.)"},
    {"1", "( UN PESO 00/100 M.N.)"},
    {"1.99", "( UN PESO 99/100 M.N.)"},
    {"21", "( VEINTIUN PESOS 00/100 M.N.)"},
    {"23", "( VENTITRES PESOS 00/100 M.N.)"},
    {"30", "( TREINTA PESOS 00/100 M.N.)"},
    {"31", "( TREINTA Y UN PESOS 00/100 M.N.)"},
    {"100", "( CIEN PESOS 00/100 M.N.)"},
    {"101", "( CIENTO UN PESOS 00/100 M.N.)"},
    {"1000", "( UN MIL PESOS 00/100 M.N.)"},
    {"1100", "( UN MIL CIEN PESOS 00/100 M.N.)"},
    {"21000", "( VEINTIUN MIL PESOS 00/100 M.N.)"},
    {"101000", "( CIENTO UN MIL PESOS 00/100 M.N.)"},
    {"1000000", "( UN MILL\xC3\xB3N PESOS 00/100 M.N.)"},
    {"1500000.25", "( UN MILL\xC3\xB3N QUINIENTOS MIL PESOS 25/100 M.N.)"},
    {"2000000", "( DOS MILLONES DE PESOS 00/100 M.N.)"},
    {"1000000000", "( UN MIL MILLONES DE PESOS 00/100 M.N.)"},
    {"2147483647", "( DOS MIL CIENTO CUARENTA Y SIETE MILLONES CUATROCIENTOS OCHENTA Y TRES MIL SEISCIENTOS "
                   "CUARENTA Y SIETE PESOS 00/100 M.N.)"},
    // Edges: "cien" only for exactly 100 in the three lower groups; 2 is plural; rounding to
    // cents happens before the integer part is taken; 10 to 29 are single words.
    {"2", "( DOS PESOS 00/100 M.N.)"},
    {"100000", "( CIEN MIL PESOS 00/100 M.N.)"},
    {"100000000", "( CIEN MILLONES DE PESOS 00/100 M.N.)"},
    {"0.999", "( UN PESO 00/100 M.N.)"},
    {"0.005", "(CERO  PESOS 01/100 M.N.)"},
    {"16", "( DIECISEIS PESOS 00/100 M.N.)"},
    {"40", "( CUARENTA PESOS 00/100 M.N.)"},
    {"999", "( NOVECIENTOS NOVENTA Y NUEVE PESOS 00/100 M.N.)"},
    {"1001", "( UN MIL UN PESOS 00/100 M.N.)"},
    {"2000001", "( DOS MILLONES UN PESOS 00/100 M.N.)"},
    {"2147483647.99", "( DOS MIL CIENTO CUARENTA Y SIETE MILLONES CUATROCIENTOS OCHENTA Y TRES MIL "
                      "SEISCIENTOS CUARENTA Y SIETE PESOS 99/100 M.N.)"},
};

// For example, "0.005" rounds half up to 01 cents, and "0.999" rounds to 1.00 before the integer
// part is taken, giving UN PESO.
TEST(AmountInWords, ExamplesAndEdges)
{
    for (const Case& c : kCases) {
        auto amount = base::Decimal::parse(c.amount);
        ASSERT_TRUE(amount) << c.amount;
        // With no spelling given, the traditional one is used, as BothSpellings confirms row by
        // row.
        EXPECT_EQ(amountInWords(*amount, formats::pesoWords()), c.words) << c.amount;
    }
}

// The same amounts in both spellings: the traditional text is what every printed document has
// carried and must not move; the standard one follows the grammar.
struct Both
{
    // Compared with traditional, standard drops the leading space, writes MIL where traditional
    // writes UN MIL, and puts DE after an exact single million as it does after MILLONES.
    const char* amount;
    const char* traditional;
    const char* standard;
};

const Both kBoth[] = {
    {"0", "(CERO  PESOS 00/100 M.N.)", "(CERO PESOS 00/100 M.N.)"},
    {"1", "( UN PESO 00/100 M.N.)", "(UN PESO 00/100 M.N.)"},
    {"16", "( DIECISEIS PESOS 00/100 M.N.)", "(DIECIS\xC3\x89IS PESOS 00/100 M.N.)"},
    {"21", "( VEINTIUN PESOS 00/100 M.N.)", "(VEINTI\xC3\x9AN PESOS 00/100 M.N.)"},
    {"22", "( VEINTIDOS PESOS 00/100 M.N.)", "(VEINTID\xC3\x93S PESOS 00/100 M.N.)"},
    {"23", "( VENTITRES PESOS 00/100 M.N.)", "(VEINTITR\xC3\x89S PESOS 00/100 M.N.)"},
    {"26", "( VEINTISEIS PESOS 00/100 M.N.)", "(VEINTIS\xC3\x89IS PESOS 00/100 M.N.)"},
    {"31.5", "( TREINTA Y UN PESOS 50/100 M.N.)", "(TREINTA Y UN PESOS 50/100 M.N.)"},
    {"100", "( CIEN PESOS 00/100 M.N.)", "(CIEN PESOS 00/100 M.N.)"},
    {"1000", "( UN MIL PESOS 00/100 M.N.)", "(MIL PESOS 00/100 M.N.)"},
    {"1023", "( UN MIL VENTITRES PESOS 00/100 M.N.)", "(MIL VEINTITR\xC3\x89S PESOS 00/100 M.N.)"},
    {"21000", "( VEINTIUN MIL PESOS 00/100 M.N.)", "(VEINTI\xC3\x9AN MIL PESOS 00/100 M.N.)"},
    {"100000", "( CIEN MIL PESOS 00/100 M.N.)", "(CIEN MIL PESOS 00/100 M.N.)"},
    {"116216", "( CIENTO DIECISEIS MIL DOSCIENTOS DIECISEIS PESOS 00/100 M.N.)",
     "(CIENTO DIECIS\xC3\x89IS MIL DOSCIENTOS DIECIS\xC3\x89IS PESOS 00/100 M.N.)"},
    {"1000000", "( UN MILL\xC3\xB3N PESOS 00/100 M.N.)", "(UN MILL\xC3\x93N DE PESOS 00/100 M.N.)"},
    {"1001000", "( UN MILL\xC3\xB3N UN MIL PESOS 00/100 M.N.)", "(UN MILL\xC3\x93N MIL PESOS 00/100 M.N.)"},
    {"1500000.25", "( UN MILL\xC3\xB3N QUINIENTOS MIL PESOS 25/100 M.N.)",
     "(UN MILL\xC3\x93N QUINIENTOS MIL PESOS 25/100 M.N.)"},
    {"2000000", "( DOS MILLONES DE PESOS 00/100 M.N.)", "(DOS MILLONES DE PESOS 00/100 M.N.)"},
    {"2000001", "( DOS MILLONES UN PESOS 00/100 M.N.)", "(DOS MILLONES UN PESOS 00/100 M.N.)"},
    {"1000000000", "( UN MIL MILLONES DE PESOS 00/100 M.N.)", "(MIL MILLONES DE PESOS 00/100 M.N.)"},
    {"1001000000", "( UN MIL UN MILL\xC3\xB3N PESOS 00/100 M.N.)", "(MIL UN MILLONES DE PESOS 00/100 M.N.)"},
    {"2147483647.99",
     "( DOS MIL CIENTO CUARENTA Y SIETE MILLONES CUATROCIENTOS OCHENTA Y TRES MIL SEISCIENTOS CUARENTA Y SIETE "
     "PESOS 99/100 M.N.)",
     "(DOS MIL CIENTO CUARENTA Y SIETE MILLONES CUATROCIENTOS OCHENTA Y TRES MIL SEISCIENTOS CUARENTA Y SIETE "
     "PESOS 99/100 M.N.)"},
};

TEST(AmountInWords, BothSpellings)
{
    for (const Both& c : kBoth) {
        auto amount = base::Decimal::parse(c.amount);
        ASSERT_TRUE(amount) << c.amount;
        EXPECT_EQ(amountInWords(*amount, formats::pesoWords()), c.traditional) << c.amount;
        // Passing Traditional explicitly must give exactly the default output.
        EXPECT_EQ(amountInWords(*amount, formats::pesoWords(), formats::Spelling::Traditional), c.traditional)
            << c.amount;
        EXPECT_EQ(amountInWords(*amount, formats::pesoWords(), formats::Spelling::Standard), c.standard) << c.amount;
    }
    // The currency's own accented letters are raised too, and the range is the same.
    formats::CurrencyWords dollars{"dólar", "de dólares", "dólares", "sólo"};
    // In standard spelling the accented letters inside the currency words are raised as well.
    EXPECT_EQ(amountInWords(3.0, dollars, formats::Spelling::Standard), "(TRES D\xC3\x93LARES 00/100 S\xC3\x93LO)");
    // The range check is the same in standard spelling: -1 and 2147483648 both throw.
    EXPECT_THROW(amountInWords(-1.0, dollars, formats::Spelling::Standard), std::range_error);
    EXPECT_THROW(amountInWords(2147483648.0, dollars, formats::Spelling::Standard), std::range_error);
}

TEST(AmountInWords, DoubleInputRoundsOnItsDecimalDigits)
{
    // 1.005 is 1.00499999... in binary; the printed cents follow the decimal digits.
    EXPECT_EQ(amountInWords(1.005, formats::pesoWords()), "( UN PESO 01/100 M.N.)");
    // 1234.56 keeps its 56 cents, and the traditional thousands start with UN MIL.
    EXPECT_EQ(amountInWords(1234.56, formats::pesoWords()), "( UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N.)");
}

TEST(AmountInWords, CurrencyWordsChooseByAmount)
{
    formats::CurrencyWords dollars{"dolar", "de dolares", "dolares", "USD"};
    EXPECT_EQ(amountInWords(1.0, dollars), "( UN DOLAR 00/100 USD)");
    EXPECT_EQ(amountInWords(3000000.0, dollars), "( TRES MILLONES DE DOLARES 00/100 USD)");
    EXPECT_EQ(amountInWords(3000001.5, dollars), "( TRES MILLONES UN DOLARES 50/100 USD)");
    // Only a to z are raised: the suffix's own accents stay.
    formats::CurrencyWords euros{"euro", "de euros", "euros", "sólo"};
    // Traditional spelling raises only a to z, so the suffix keeps its lower-case accented letter,
    // as "SóLO" shows.
    EXPECT_EQ(amountInWords(5.0, euros), "( CINCO EUROS 00/100 SóLO)");
}

TEST(AmountInWords, RefusesNegativeAndOversizedAmounts)
{
    EXPECT_THROW(amountInWords(-1.0, formats::pesoWords()), std::range_error);
    // 2147483648 is one past 2147483647, the largest whole amount accepted.
    EXPECT_THROW(amountInWords(2147483648.0, formats::pesoWords()), std::range_error);
    EXPECT_THROW(amountInWords(1e15, formats::pesoWords()), std::range_error);
    // A negative amount that rounds to nothing is zero.
    EXPECT_EQ(amountInWords(-0.001, formats::pesoWords()), "(CERO  PESOS 00/100 M.N.)");
}

// The fields are given in the order singular, after-millions, plural, suffix. The 40- and
// 31-character words are cut to 30, while the one-letter words pass unchanged.
TEST(AmountInWords, CurrencyWordsAreCutAtThirtyCharacters)
{
    auto w = formats::limitCurrencyWords({std::string(40, 'a'), "b", "c", std::string(31, 'd')});
    EXPECT_EQ(w.singular, std::string(30, 'a'));
    EXPECT_EQ(w.suffix, std::string(30, 'd'));
    EXPECT_EQ(w.afterMillions, "b");
}

} // namespace
