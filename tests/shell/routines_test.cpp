/*
 * Checks the shell's small routines against fixed tables of inputs and expected results, covering
 * text checks, codes, amounts and dates. Each row's input is streamed into its failure message, so
 * a mismatch names the case that broke.
 */
#include "base/date.h"
#include "program/sistema.h"
#include "shell/routines.h"
#include "shell/scriptedui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace shell;

TEST(Routines, MessageBoxPadsShortTextsAndBeeps)
{
    ScriptedUi ui;
    showMessage(ui, "Hola");
    showMessage(ui, "Diez letra");
    ASSERT_EQ(ui.messages.size(), 2u);
    // "Hola" is under ten characters, so blanks are appended; "Diez letra" has exactly ten and
    // passes unchanged.
    EXPECT_EQ(ui.messages[0], "Hola         ");
    EXPECT_EQ(ui.messages[1], "Diez letra");
    EXPECT_EQ(ui.beeps, 202);
    // Characters, not bytes, decide: nine accented letters are still short.
    EXPECT_EQ(messageText("ñññññññññ"), "ñññññññññ         ");
}

TEST(Routines, NumberAndDateChecks)
{
    struct IntCase
    {
        const char* text;
        long long value;
    } ints[] = {{"12", 12}, {"-3", -3}, {"", -1}, {"1a", -1}, {"99999999999", -1}, {"+7", 7}, {"-", -1}};
    for (const auto& c : ints)
        EXPECT_EQ(parseInteger(c.text), c.value) << c.text;

    // These expectations require a leading letter to pass and a trailing one to fail; the empty
    // text fails.
    EXPECT_TRUE(allDigits("A1"));
    EXPECT_FALSE(allDigits("1A"));
    EXPECT_FALSE(allDigits(""));
    EXPECT_TRUE(digitsOrPoint("12."));
    EXPECT_FALSE(digitsOrPoint("12,"));

    struct DateCase
    {
        const char* text;
        bool ok;
    } dates[] = {{"12/12/2026", true},  {"31/02/2026", true},  {"99/99/__26", true},  {"1/12/2026", false},
                 {"ab/12/2026", false}, {"12/12/20_6", false}, {"12/12/-026", false}, {"12-12-2026", true}};
    for (const auto& c : dates)
        EXPECT_EQ(dateTextCheck(c.text), c.ok) << c.text;
}

TEST(Routines, CodesNamesAndLetters)
{
    const std::pair<const char*, int> ops[] = {{"=", 61},  {"<", 60},  {">", 62}, {"<>", 88},
                                               {"<=", 89}, {">=", 90}, {"&", 87}, {"!=", 5}};
    for (const auto& [op, code] : ops) {
        int value = 5;
        // "!=" is not a known operator, so value keeps its starting 5.
        comparisonCode(op, value);
        EXPECT_EQ(value, code) << op;
    }
    std::string month = "sin cambio";
    monthName(7, month);
    EXPECT_EQ(month, "julio");
    monthName(12, month);
    EXPECT_EQ(month, "Diciembre");
    // Thirteen is out of range, so the string keeps what the previous call wrote.
    monthName(13, month);
    EXPECT_EQ(month, "Diciembre");

    const std::pair<int, char> types[] = {{1, 'c'}, {16, 'c'}, {2, 'e'},  {12, 'e'}, {4, 'w'},  {6, 'f'},
                                          {7, '$'}, {9, 'd'},  {11, 'd'}, {13, 'b'}, {17, 'g'}, {18, 'x'}};
    for (const auto& [type, letter] : types)
        EXPECT_EQ(fieldTypeLetter(type), letter) << type;
    EXPECT_EQ(toUpperLetter('q'), 'Q');
    EXPECT_EQ(toUpperLetter('_'), '_');
    EXPECT_EQ(toUpperLetter('1'), '1');
}

TEST(Routines, AmountsRoundHalvesAwayFromZero)
{
    // 1.005 and 2.675 are stored just below their halves in binary, so these rows check that
    // rounding still goes up; -0.001 must print with no minus sign.
    const std::pair<double, const char*> cases[] = {
        {1.005, "1.01"}, {2.675, "2.68"}, {-1.005, "-1.01"}, {0.0, "0.00"}, {1234567.891, "1234567.89"},
        {-0.001, "0.00"}};
    for (const auto& [v, text] : cases)
        EXPECT_EQ(formatAmount(v), text) << v;
}

TEST(Routines, AmountsOnScreenCarryTheDollarSignAndGroupsAndReadBack)
{
    struct Case
    {
        double amount;
        std::size_t width;
        const char* shown;
    };
    // With width 0 there is no padding and the minus goes before the dollar sign; with width 14
    // the dollar sign stays left and the signed figure is right-aligned, and a figure too wide is
    // printed whole.
    const Case cases[] = {
        {1500, 0, "$1,500.00"},
        {0.005, 0, "$0.01"},
        {-3.5, 0, "-$3.50"},
        {1234567.891, 0, "$1,234,567.89"},
        {1234.5, 14, "$      1,234.50"},
        {1000000, 14, "$  1,000,000.00"},
        {-1500, 14, "$     -1,500.00"},
        {123456789012.0, 14, "$123,456,789,012.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screenAmount(c.amount, c.width), c.shown) << c.amount;
        // Reading the shown text back gives the amount rounded to cents, e.g. 1234567.891 reads
        // back as 1234567.89.
        EXPECT_EQ(parseScreenAmount(c.shown), std::round(c.amount * 100) / 100) << c.shown;
    }
    // Surrounding blanks, one leading dollar sign and comma groups are accepted; a second or
    // trailing dollar sign, words or several points give nullopt.
    const std::pair<const char*, std::optional<double>> typed[] = {
        {"2500.5", 2500.5},     {" $ 2,500.50 ", 2500.5},    {"$-7", -7.0},         {"1,234", 1234.0},
        {"", std::nullopt},     {"$", std::nullopt},         {"$$5", std::nullopt}, {"5$", std::nullopt},
        {"diez", std::nullopt}, {"1,2,3.4.5", std::nullopt},
    };
    for (const auto& [text, amount] : typed)
        EXPECT_EQ(parseScreenAmount(text), amount) << text;
}

TEST(Routines, LongDateInSpanish)
{
    EXPECT_EQ(base::longDateText({2026, 12, 12}), "sábado 12 de diciembre de 2026");
    EXPECT_EQ(base::longDateText({2000, 1, 1}), "sábado 1 de enero de 2000");
    EXPECT_EQ(base::longDateText({2024, 2, 29}), "jueves 29 de febrero de 2024");
}

TEST(SystemScreen, FiguresAreGroupedWithTheFixedSeparators)
{
    std::string memoria, carga, disco;
    program::formatSystemFigures({16384000, 37, 123456789}, memoria, carga, disco);
    EXPECT_EQ(memoria, "16,384,000 KB");
    EXPECT_EQ(carga, "37 %");
    EXPECT_EQ(disco, "123,456,789 Kbytes.");
}
