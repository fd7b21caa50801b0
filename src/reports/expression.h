#pragma once
// The engine's arithmetic: column expressions ("&%IMTOD_F&*&%CTOVE_F&*&0.01&"), column
// conversions and the numbers of the totalling step, all in money arithmetic (ten-thousandths).
#include "base/money.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace reports {

// The number a text stands for in the engine: 0 when it is empty or no number ("f", "x", "N.A.").
base::Money engineNumber(const std::string& text);
// A value as general number text: no grouping, no trailing zeros ("50", "1160.5", "-0.25").
std::string generalNumber(base::Money value);

// a op b with "+", "-", "*" and "/" (products and quotients rounded half away from zero to four
// decimals); any other operator gives 1. A quotient by zero gives 0 rather than stopping the run.
base::Money combine(base::Money a, const std::string& op, base::Money b);

// A column text beginning with "&", cut into its items: up to 10, each up to 80 characters,
// filled up to 11 with "1" and with "*" in the operator places 2, 4, 6 and 8 that hold "1".
struct Expression
{
    std::array<std::string, 11> items;
    static bool is(const std::string& column) { return !column.empty() && column[0] == '&'; }
    static Expression parse(const std::string& column);
    // Field names the expression reads (its items beginning with "%", without the "%").
    std::vector<std::string> fields() const;
    // (item 1 op2 item 3) × (item 5 op6 item 7); `field` gives a field's value as text.
    base::Money evaluate(const std::function<std::string(const std::string&)>& field) const;
};

// A conversion of a column's value by the number in a rate field: "*" multiplies by the rate,
// "/" divides by it (money arithmetic, four decimals).
struct Conversion
{
    std::string spec;      // "" = none, "*" or "/"
    std::string rateField; // "DIVIS_F"
    bool given() const { return !spec.empty(); }
};

} // namespace reports
