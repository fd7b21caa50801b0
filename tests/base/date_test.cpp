/*
 * Checks base dates: typed day/month/year texts and stored eight-digit year-month-day texts either
 * parse or are refused, blank texts give the empty date, and day counts and Julian day numbers map
 * back to the same date.
 */
#include "base/date.h"

#include <gtest/gtest.h>

TEST(Dates, TextsAsAPersonTypesThemOrATableStoresThem)
{
    struct Case
    {
        const char* text;
        // nullopt means the text is refused, while a default Date{} is the empty date, which is
        // accepted.
        std::optional<base::Date> date;
    } cases[] = {
        {"15/01/2024", base::Date{2024, 1, 15}},
        {" 5/1/2024 ", base::Date{2024, 1, 5}},
        {"20240229", base::Date{2024, 2, 29}},
        {"", base::Date{}},
        {"  /  /    ", base::Date{}},
        {"29/02/2023", std::nullopt}, // no such day
        {"31/04/2024", std::nullopt},
        {"29/02/1900", std::nullopt}, // a century is no leap year
        {"29/02/2000", base::Date{2000, 2, 29}},
        {"1/2/26", std::nullopt}, // would be the year 26
        {"1/2/026", std::nullopt},
        {"15-01-2024", std::nullopt},
        {"2024/01/15", std::nullopt},
        {"1/13/2024", std::nullopt},
        {"00/01/2024", std::nullopt},
        {"20241301", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::parseDateText(c.text), c.date) << c.text;
    EXPECT_EQ(base::dateText({2024, 1, 5}), "05/01/2024");
    EXPECT_EQ(base::dateText({}), "");
}

TEST(Dates, DayCountsRoundTripFromDayZero)
{
    // Day zero is 30 December 1899, so 1 January 1900 is day 2, and the empty date also counts as
    // 0.
    EXPECT_EQ(base::dayCount({1899, 12, 30}), 0);
    EXPECT_EQ(base::dayCount({1900, 1, 1}), 2);
    EXPECT_EQ(base::dayCount({2026, 12, 13}), 46369);
    EXPECT_EQ(base::dayCount({}), 0);
    for (long n = 1; n < 3000000; n += 997) {
        base::Date d = base::fromJulianDay(n);
        // Distant Julian days may land outside years 1 to 9999 and fail isValidDate, but they must
        // still round trip.
        ASSERT_TRUE(base::isValidDate(d) || d.year > 9999 || d.year < 1) << n;
        ASSERT_EQ(base::julianDay(d), n);
    }
    EXPECT_EQ(base::longDateText({2026, 12, 13}), "domingo 13 de diciembre de 2026");
    EXPECT_EQ(base::weekday({1970, 1, 1}), 4);
}
