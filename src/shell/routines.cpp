/*
 * Stateless helpers that the windows share for messages, amounts, integers, dates, comparison
 * codes, month names and field type letters. None keeps state between calls, and the ones that
 * take a reference parameter write it only when the input is one they recognise.
 */
#include "shell/routines.h"

#include "base/codepage.h"
#include "base/formatfloat.h"
#include "base/money.h"
#include "shell/ui.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace shell {

std::string messageText(const std::string& text)
{
    // Lengths count UTF-8 characters, not bytes: "Señor" is five characters, so it gets nine
    // blanks.
    if (base::utf8Length(text) < 10)
        return text + std::string(9, ' ');
    return text;
}

void showMessage(Ui& ui, const std::string& text)
{
    ui.beep(101);
    ui.message(messageText(text));
}

std::string formatAmount(double amount)
{
    return base::formatFloat(amount, "###########0.00");
}

std::string screenAmount(double amount, std::size_t digitsWidth)
{
    std::string digits = base::formatFloat(amount, "###,###,##0.00");
    // Padding comes before the sign check: 1500 with width 14 gets six blanks in front of
    // "1,500.00". The minus moves ahead of "$" only when no blank was put in front of it.
    if (digits.size() < digitsWidth)
        digits.insert(0, digitsWidth - digits.size(), ' ');
    if (!digits.empty() && digits[0] == '-')
        return "-$" + digits.substr(1);
    return "$" + digits;
}

std::optional<double> parseScreenAmount(const std::string& text)
{
    std::string plain;
    for (char c : text)
        if (c != ' ')
            plain += c;
    // The sign may stand before or after the dollar sign.
    std::size_t sign = !plain.empty() && (plain[0] == '-' || plain[0] == '+') ? 1 : 0;
    // Example: "- $3.50" loses its blank and becomes "-$3.50". The sign puts the dollar at index
    // 1, and erasing it leaves "-3.50" for the decimal parser.
    if (plain.size() > sign && plain[sign] == '$')
        plain.erase(sign, 1);
    auto decimal = base::Decimal::parse(plain);
    if (!decimal)
        return std::nullopt;
    return std::strtod(decimal->toString().c_str(), nullptr);
}

char toUpperLetter(char c)
{
    if (c >= 'A' && c <= 'z')
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return c;
}

std::optional<long long> strictInteger(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+')
        i = 1;
    // A lone sign has no digits, so "+" and "-" give nullopt.
    if (i == text.size())
        return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
    // strtoll sets errno only on overflow, so errno is cleared first. Values outside the 32-bit
    // signed range are refused as well, so "2147483648" gives nullopt.
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v > 2147483647LL || v < -2147483648LL)
        return std::nullopt;
    return v;
}

long long parseInteger(const std::string& text)
{
    return strictInteger(text).value_or(-1);
}

bool allDigits(const std::string& text)
{
    return !text.empty() && text.back() >= '0' && text.back() <= '9';
}

bool digitsOrPoint(const std::string& text)
{
    return allDigits(text) || (!text.empty() && text.back() == '.');
}

bool dateTextCheck(const std::string& text)
{
    if (text.size() != 10)
        return false;
    // Only the two leading year characters may be '_': "05/03/__24" reads year 24. The separators
    // at the third and sixth characters are never checked.
    std::string year = text.substr(6, 4);
    for (int i = 0; i < 2; ++i)
        if (year[i] == '_')
            year[i] = '0';
    auto day = strictInteger(text.substr(0, 2));
    auto month = strictInteger(text.substr(3, 2));
    auto y = strictInteger(year);
    return day && month && y && *y >= 0;
}

void comparisonCode(const std::string& op, int& code)
{
    static const struct
    {
        const char* op;
        int code;
    } table[] = {{"=", 61}, {"<", 60}, {">", 62}, {"<>", 88}, {"<=", 89}, {">=", 90}, {"&", 87}};
    for (const auto& e : table)
        if (op == e.op) {
            code = e.code;
            return;
        }
}

void monthName(int month, std::string& target)
{
    static const char* const names[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                        "julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    if (month >= 1 && month <= 12)
        target = names[month - 1];
}

char fieldTypeLetter(int engineType)
{
    switch (engineType) {
    case 1:
    case 5:
    case 8:
    case 10:
    case 14:
    case 15:
    case 16:
        return 'c';
    case 2:
    case 3:
    case 12:
        return 'e';
    case 4:
        return 'w';
    case 6:
        return 'f';
    case 7:
        return '$';
    case 9:
    case 11:
        return 'd';
    case 13:
        return 'b';
    case 17:
        return 'g';
    // Any engine type number not listed gives 'x'.
    default:
        return 'x';
    }
}

} // namespace shell
