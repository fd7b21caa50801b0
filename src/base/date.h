#pragma once
// Dates, once: the day count every stored date arithmetic uses, validity, the "dd/MM/yyyy" text a
// person reads and types, and the long Spanish form. Every layer reaches dates through here.
#include "base/clock.h"

#include <optional>
#include <string>

namespace base {

// Julian day number; 0 for the empty date.
long julianDay(Date d);
// The date of a Julian day number; the empty date for 0 or less.
Date fromJulianDay(long jdn);

// Day 0 of the stored date arithmetic (30/12/1899): dates held as numbers count from it.
constexpr long kDayZeroJdn = 2415019;
inline long dayCount(Date d)
{
    return d.empty() ? 0 : julianDay(d) - kDayZeroJdn;
}
inline Date fromDayCount(long days)
{
    return fromJulianDay(days + kDayZeroJdn);
}

bool isLeapYear(int year);
// 0 for a month outside 1..12.
int daysInMonth(int year, int month);
// A day that exists, in years 1 to 9999.
bool isValidDate(Date d);
// 0 = Sunday ... 6 = Saturday.
int weekday(Date d);

// "dd/MM/yyyy"; "" for the empty date.
std::string dateText(Date d);
// A date as a person types it or a table stores it as text: "d/M/yyyy" (day and month of one or
// two digits, a four-digit year) or "YYYYMMDD". Blank text and "  /  /    " are the empty date;
// nothing when the text is no date that exists.
std::optional<Date> parseDateText(const std::string& text);
// "domingo 13 de diciembre de 2026"; "" for a month outside 1..12.
std::string longDateText(Date d);

} // namespace base
