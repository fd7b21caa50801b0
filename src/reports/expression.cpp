/*
 * Money arithmetic of the report engine on ten-thousandths. parse cuts a column text into eleven
 * items, and evaluate reads each operand item either as a literal number or, when it starts with
 * "%", as the text the caller's callback gives for that field, then folds the operands through
 * combine. Products and quotients pass through 128-bit helpers, so a×b or a×10^4 cannot overflow
 * before rounding.
 */
#include "reports/expression.h"

#include <cstdlib>

namespace reports {

namespace {

constexpr std::size_t kMaxItems = 10;
constexpr std::size_t kItemLength = 80;

// a × b / 10^4 on ten-thousandths, rounded half away from zero.
std::int64_t scaledProduct(std::int64_t a, std::int64_t b)
{
    // Example: 0.0001 × 0.5 is 1 × 5000 = 5000. That gives q = 0 and r = 5000, and since 2·5000 ≥
    // 10^4, q rounds up to 1 (0.0001). For −5000, truncating division gives r = −5000, so q
    // becomes −1.
    __int128 p = static_cast<__int128>(a) * b;
    __int128 q = p / base::Money::kScale;
    __int128 r = p % base::Money::kScale;
    if (2 * (r < 0 ? -r : r) >= base::Money::kScale)
        q += p < 0 ? -1 : 1;
    return static_cast<std::int64_t>(q);
}

std::int64_t scaledQuotient(std::int64_t a, std::int64_t b)
{
    // The dividend is scaled first so the quotient stays in ten-thousandths. For 2/3: n =
    // 200000000, b = 30000, q = 6666 and r = 20000. Since 40000 ≥ 30000, q becomes 6667 (0.6667).
    __int128 n = static_cast<__int128>(a) * base::Money::kScale;
    __int128 q = n / b;
    __int128 r = n % b;
    __int128 absR = r < 0 ? -r : r;
    __int128 absB = b < 0 ? -static_cast<__int128>(b) : b;
    if (2 * absR >= absB)
        q += ((n < 0) != (b < 0)) ? -1 : 1;
    return static_cast<std::int64_t>(q);
}

} // namespace

base::Money engineNumber(const std::string& text)
{
    if (text.empty())
        return {};
    auto value = base::Money::parse(text);
    return value ? *value : base::Money{};
}

std::string generalNumber(base::Money value)
{
    std::string text = value.toString(4);
    std::size_t point = text.find('.');
    if (point != std::string::npos) {
        std::size_t last = text.find_last_not_of('0');
        // Strips trailing zeros and a bare point: "1160.5000" becomes "1160.5" and "50.0000"
        // becomes "50".
        text.erase(last == point ? point : last + 1);
    }
    if (text == "-0")
        text = "0";
    return text;
}

base::Money combine(base::Money a, const std::string& op, base::Money b)
{
    if (op == "+")
        return a + b;
    if (op == "-")
        return a - b;
    if (op == "*")
        return base::Money::fromUnits(scaledProduct(a.units(), b.units()));
    if (op == "/")
        return b.units() == 0 ? base::Money{} : base::Money::fromUnits(scaledQuotient(a.units(), b.units()));
    return base::Money::fromUnits(base::Money::kScale);
}

Expression Expression::parse(const std::string& column)
{
    Expression e;
    std::size_t count = 0;
    std::string item;
    // The text after the first "&"; every "&" ends an item, and what follows the last one is an
    // item of its own when it is not empty.
    auto push = [&] {
        if (count < kMaxItems)
            e.items[count++] = item.substr(0, kItemLength);
        item.clear();
    };
    // Index 1 skips the leading "&". "&%IMTOD_F&*&%CTOVE_F&*&0.01&" yields five items; the final
    // "&" pushes "0.01" and leaves nothing after it. Items 5 to 10 then become "1".
    for (std::size_t i = column.empty() ? 0 : 1; i < column.size(); ++i) {
        if (column[i] == '&')
            push();
        else
            item += column[i];
    }
    if (!item.empty())
        push();
    for (std::size_t i = count; i < e.items.size(); ++i)
        e.items[i] = "1";
    for (std::size_t op : {1u, 3u, 5u, 7u})
        if (e.items[op] == "1")
            e.items[op] = "*";
    return e;
}

std::vector<std::string> Expression::fields() const
{
    std::vector<std::string> out;
    for (const std::string& item : items)
        if (!item.empty() && item[0] == '%')
            out.push_back(item.substr(1));
    return out;
}

base::Money Expression::evaluate(const std::function<std::string(const std::string&)>& field) const
{
    auto operand = [&](const std::string& item) {
        if (!item.empty() && item[0] == '%')
            return engineNumber(field(item.substr(1)));
        return engineNumber(item);
    };
    base::Money left = combine(operand(items[0]), items[1], operand(items[2]));
    base::Money right = combine(operand(items[4]), items[5], operand(items[6]));
    // In that example, left is IMTOD_F × CTOVE_F and right is 0.01 × 1. The operator item between
    // the halves is not read; the two halves are always multiplied.
    return combine(left, "*", right);
}

} // namespace reports
