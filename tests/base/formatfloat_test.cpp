#include "base/formatfloat.h"

#include <gtest/gtest.h>

using base::formatFloat;
using base::Money;

TEST(FormatFloat, ThePicturesOfTheReports)
{
    struct Case
    {
        double value;
        const char* picture;
        const char* text;
    } cases[] = {
        {1234567.891, "###,###,##0.00", "1,234,567.89"},
        {0, "###,###,##0.00", "0.00"},
        {0.5, "###,###,##0.00", "0.50"},
        {-1234.5, "###,###,##0.00", "-1,234.50"},
        {-0.001, "###,###,##0.00", "0.00"}, // no "-0.00"
        {999.995, "###,###,##0.00", "1,000.00"},
        {1.005, "###########0.00", "1.01"},
        {1234567.0, "###########0.00", "1234567.00"},
        {3.14159265, "##0.0000", "3.1416"},
        {12345.6, "##0.0000", "12345.6000"}, // more digits than placeholders: all of them shown
        {1234567.5, "###,###,##0", "1,234,568"},
        {999, "###,###,##0", "999"},
        {1000, "###,###,##0", "1,000"},
        {123456789012.0, "###,###,##0", "123,456,789,012"},
        {2048, "#,###\" KB\"", "2,048 KB"},
        {0, "#,###\" KB\"", " KB"}, // '#' only: zero shows no digit
        {5, "$#,##0.00", "$5.00"},
        {-5, "$#,##0.00", "-$5.00"},
        {0.25, "#.##", ".25"},
        {5, "#.##", "5"},
        {2.5, "0.0#", "2.5"},
        {2.567, "0.0#", "2.57"},
        {5551234567.0, "(000) 000-0000", "(555) 123-4567"},
        {-3, "#,##0.00;(#,##0.00)", "(3.00)"},
        {0, "#,##0.00;(#,##0.00);\"cero\"", "cero"},
        {0.001, "#,##0.00;;\"-\"", "-"}, // zero as the first section rounds it
        {-2, "0.00;;'nada'", "-2.00"},   // an empty negative section falls back to the first
        {1.5, "", "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(c.value, c.picture), c.text) << c.value << " " << c.picture;
}

TEST(FormatFloat, MoneyIsFormattedFromItsExactValue)
{
    // 0.125 in ten-thousandths is exact, so the half rounds away from zero.
    EXPECT_EQ(formatFloat(*Money::parse("0.125"), "##0.00"), "0.13");
    EXPECT_EQ(formatFloat(*Money::parse("-1234567.8950"), "###,###,##0.00"), "-1,234,567.90");
    EXPECT_EQ(formatFloat(*Money::parse("12.3456"), "##0.0000"), "12.3456");
}
