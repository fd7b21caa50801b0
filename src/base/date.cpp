/*
 * Converts between calendar dates and Julian day numbers with integer Gregorian formulas, and
 * builds validity, weekday, short and long text, and parsing on top of those conversions.
 * julianDay and fromJulianDay undo each other for valid dates. weekday, and through it
 * longDateText, rests on julianDay. parseDateText accepts a date only after isValidDate passes it.
 */
#include "base/date.h"

#include <cstdio>

namespace base {

long julianDay(Date d)
{
    if (d.empty())
        return 0;
    // a is 1 for January and February and 0 otherwise, so years count from March and the leap day
    // falls at their end. For 1/1/2000: a = 1, y = 6799, m = 10, and the result is 2451545.
    long a = (14 - d.month) / 12;
    long y = d.year + 4800 - a;
    long m = d.month + 12 * a - 3;
    return d.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

Date fromJulianDay(long jdn)
{
    // Day numbers of 0 or less give the empty date, mirroring julianDay's 0 for it.
    if (jdn <= 0)
        return {};
    long a = jdn + 32044;
    long b = (4 * a + 3) / 146097;
    long c = a - 146097 * b / 4;
    long d = (4 * c + 3) / 1461;
    long e = c - 1461 * d / 4;
    long m = (5 * e + 2) / 153;
    Date out;
    out.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    // m counts months from March as 0 to 11. m/10 is 1 only for January and February, which belong
    // to the following year.
    out.month = static_cast<int>(m + 3 - 12 * (m / 10));
    out.year = static_cast<int>(100 * b + d - 4800 + m / 10);
    return out;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool isValidDate(Date d)
{
    // A month outside 1..12 makes daysInMonth return 0, so no day can pass.
    return d.year >= 1 && d.year <= 9999 && d.day >= 1 && d.day <= daysInMonth(d.year, d.month);
}

int weekday(Date d)
{
    // 1/1/2000 gives (2451545 + 1) % 7 = 6, which is Saturday.
    return static_cast<int>((julianDay(d) + 1) % 7);
}

std::string dateText(Date d)
{
    if (d.empty())
        return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}

namespace {
bool digitsOnly(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

std::optional<Date> parseDateText(const std::string& text)
{
    auto b = text.find_first_not_of(' ');
    // Only spaces are trimmed. Text made of spaces alone becomes empty.
    std::string t = b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1);
    // After trimming, the blank mask "  /  /    " becomes "/  /".
    if (t.empty() || t == "/  /")
        return Date{};
    Date date;
    // Eight digits are read as year, month and day, so 20261213 is 13/12/2026.
    if (t.size() == 8 && digitsOnly(t)) {
        date = {std::stoi(t.substr(0, 4)), std::stoi(t.substr(4, 2)), std::stoi(t.substr(6, 2))};
    } else {
        auto p1 = t.find('/');
        auto p2 = p1 == std::string::npos ? p1 : t.find('/', p1 + 1);
        if (p2 == std::string::npos)
            return std::nullopt;
        std::string dd = t.substr(0, p1), mm = t.substr(p1 + 1, p2 - p1 - 1), yy = t.substr(p2 + 1);
        // A year of fewer digits would silently become year 26 or 126.
        if (!digitsOnly(dd) || !digitsOnly(mm) || !digitsOnly(yy) || dd.size() > 2 || mm.size() > 2 || yy.size() != 4)
            return std::nullopt;
        date = {std::stoi(yy), std::stoi(mm), std::stoi(dd)};
    }
    // Both forms are checked here, so 31/02/2026 and 20260231 each give nothing.
    if (!isValidDate(date))
        return std::nullopt;
    return date;
}

std::string longDateText(Date d)
{
    static const char* const days[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    static const char* const months[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                         "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    // The month is checked because it indexes the table.
    if (d.month < 1 || d.month > 12)
        return {};
    return std::string(days[weekday(d)]) + " " + std::to_string(d.day) + " de " + months[d.month - 1] + " de " +
           std::to_string(d.year);
}

} // namespace base
