/*
 * Turns the dialog's operator texts into the one-character codes a query stores and back, checks a
 * typed value against its field's type, and evaluates a condition by comparing dates as day
 * counts, numbers through engineNumber and anything else as texts. The relation template applies
 * the same six codes to every one of those types. typeNameOf supplies the type names the other
 * functions test when the field catalogue has none.
 */
#include "reports/condition.h"

#include "base/date.h"
#include "base/money.h"
#include "reports/expression.h"

#include <cctype>

namespace reports {

namespace {

template <typename T> bool relation(const T& a, char op, const T& b)
{
    switch (op) {
    case '=':
        return a == b;
    case '<':
        return a < b;
    case '>':
        return a > b;
    case 'X':
        return a != b;
    case 'Y':
        return a <= b;
    case 'Z':
        return a >= b;
    default:
        return false;
    }
}

// A text that does not parse, not only an empty one, falls back to 1 January 1980, so it compares
// below any later date; the fallback's day count is computed once, on the first call.
long dateValue(const std::string& text)
{
    static const long k1980 = base::dayCount(base::Date{1980, 1, 1});
    auto date = base::parseDateText(text);
    if (!date || date->empty())
        return k1980;
    return base::dayCount(*date);
}

// Blanks around the number and one leading sign are allowed, but at least one digit must follow: "
// -12 " passes, "+" fails because the index passes the last non-blank, and "1 2" fails on the
// inner blank.
bool isWhole(const std::string& text)
{
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return false;
    if (text[i] == '-' || text[i] == '+')
        ++i;
    std::size_t end = text.find_last_not_of(' ');
    if (i > end)
        return false;
    for (; i <= end; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

} // namespace

std::optional<char> operatorCode(const std::string& shown)
{
    if (shown == "=")
        return '=';
    if (shown == "<")
        return '<';
    if (shown == ">")
        return '>';
    if (shown == "<>")
        return 'X';
    if (shown == "<=")
        return 'Y';
    if (shown == ">=")
        return 'Z';
    return std::nullopt;
}

// Only X, Y and Z need translating; '=', '<', '>' and any other code come back as their own
// one-character text.
std::string operatorText(char code)
{
    switch (code) {
    case 'X':
        return "<>";
    case 'Y':
        return "<=";
    case 'Z':
        return ">=";
    default:
        return std::string(1, code);
    }
}

// ftString, and any type name not tested here, accepts every value.
std::optional<std::string> valueProblem(const std::string& typeName, const std::string& value)
{
    if (typeName == "ftFloat" && !base::Decimal::parse(value))
        return "Solo se Aceptan Valores Numéricos";
    if (typeName == "ftInteger" && !isWhole(value))
        return "Solo se Aceptan Valores Numéricos Enteros";
    if (typeName == "ftDate") {
        auto date = base::parseDateText(value);
        if (!date || date->empty())
            return "Solo se Aceptan Valores de Fecha";
    }
    return std::nullopt;
}

bool conditionHolds(const std::string& typeName, const std::string& left, char op, const std::string& right)
{
    if (typeName == "ftDate")
        return relation(dateValue(left), op, dateValue(right));
    if (typeName == "ftFloat" || typeName == "ftInteger")
        return relation(engineNumber(left), op, engineNumber(right));
    return relation(left, op, right);
}

// Unlike conditionHolds, an unknown operator here lets every record through. Comparisons are on
// the raw text, so "10" < "9" holds.
bool statusHolds(const std::string& fieldText, char op, const std::string& value)
{
    switch (op) {
    case '=':
        return fieldText == value;
    case '!':
        return fieldText != value;
    case '<':
        return fieldText < value;
    case '>':
        return fieldText > value;
    default:
        return true;
    }
}

// 'N' depends on the decimals: N with 2 decimals gives ftFloat, N with 0 gives ftInteger.
std::string typeNameOf(char dbaseType, int decimals)
{
    switch (dbaseType) {
    case 'D':
    case '@':
        return "ftDate";
    case 'N':
        return decimals > 0 ? "ftFloat" : "ftInteger";
    case 'F':
    case 'O':
    case 'Y':
        return "ftFloat";
    case 'I':
    case '+':
        return "ftInteger";
    default:
        return "ftString";
    }
}

} // namespace reports
