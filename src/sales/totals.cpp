/*
 * Exact sales arithmetic on integers: quantities and percentages become ten-thousandths through
 * decimal text, products are widened to 128 bits and divided with half-away-from-zero rounding,
 * and money is cut to cents only where the totals need it. computeTotals builds on lineAmount and
 * percentOfCents, and dueDate builds on dueOffset.
 */
#include "sales/totals.h"

#include "base/date.h"

namespace sales {

namespace {

// n / d rounded half away from zero.
std::int64_t roundDiv(__int128 n, __int128 d)
{
    // The sign is taken first and the division is done on magnitudes, so halves round away from
    // zero: −5/10 gives −1 and 5/10 gives 1.
    bool negative = (n < 0) != (d < 0);
    if (n < 0)
        n = -n;
    if (d < 0)
        d = -d;
    __int128 q = (n + d / 2) / d;
    return static_cast<std::int64_t>(negative ? -q : q);
}

base::Money cents(base::Money m)
{
    return m.roundCents();
}

} // namespace

Decimal4 Decimal4::parse(const std::string& text)
{
    auto d = base::Decimal::parse(text);
    if (!d)
        return {};
    base::Decimal r = d->rounded(4);
    std::int64_t units = 0;
    // The integer digits followed by the fraction digits of the four-place value form the count of
    // ten-thousandths.
    for (char c : r.integer)
        units = units * 10 + (c - '0');
    for (char c : r.fraction)
        units = units * 10 + (c - '0');
    return {r.negative ? -units : units};
}

Decimal4 Decimal4::of(double value)
{
    // Going through decimal text gives a double the same four-place rounding as a typed value.
    return parse(base::Decimal::fromDouble(value).toString());
}

base::Money lineAmount(double quantity, base::Money price, double discountPercent)
{
    Decimal4 q = Decimal4::of(quantity);
    Decimal4 p = Decimal4::of(discountPercent);
    // Quantity 2 (20000) at price P with 10 % (100000): gross = 20000·P/10000 = 2P, off =
    // 2P·100000/1000000 = 0.2P, amount 1.8P.
    base::Money gross = base::Money::fromUnits(roundDiv(static_cast<__int128>(q.units) * price.units(), 10000));
    // discount × gross × 0.01: percent units are ten-thousandths of a percent.
    base::Money off = base::Money::fromUnits(roundDiv(static_cast<__int128>(gross.units()) * p.units, 1000000));
    return gross - off;
}

base::Money unitCostOf(base::Money lineCost, double quantity)
{
    Decimal4 q = Decimal4::of(quantity);
    if (q.units <= 0)
        return {};
    return base::Money::fromUnits(roundDiv(static_cast<__int128>(lineCost.units()) * 10000, q.units));
}

base::Money percentOfCents(base::Money amount, Decimal4 percent)
{
    // amount units × percent units / (100 × 10000) is the value in ten-thousandths; in cents a
    // further / 100.
    std::int64_t c = roundDiv(static_cast<__int128>(amount.units()) * percent.units, 100000000);
    return base::Money::fromUnits(c * 100);
}

Totals computeTotals(const std::vector<LineValues>& lines, const Percents& percents)
{
    Totals t;
    base::Money sum;
    for (const LineValues& line : lines) {
        base::Money amount = lineAmount(line.quantity, line.price, line.discount);
        t.amounts.push_back(amount);
        sum += amount;
        t.cost += line.cost;
    }
    // Line amounts stay at the ten-thousandth and only their sum is cut to cents. Each discount
    // applies to what the one before left: 100.00 with 10 %, 5 % and 16 % tax gives 10.00, then
    // 4.50, then tax 13.68 on 85.50, total 99.18.
    base::Money subtotal = cents(sum);
    t.commercial = percentOfCents(subtotal, Decimal4::parse(percents.commercial));
    subtotal = cents(subtotal - t.commercial);
    t.financial = percentOfCents(subtotal, Decimal4::parse(percents.financial));
    subtotal = cents(subtotal - t.financial);
    t.tax = percentOfCents(subtotal, Decimal4::parse(percents.tax));
    t.total = subtotal + t.tax;
    // Adding both discounts back restores the cents sum of the lines, 100.00 in that example.
    t.subtotal = cents(subtotal + t.commercial + t.financial);
    return t;
}

base::Money customerAmount(base::Money subtotal, const std::string& taxPercent, const std::string& currencyValue)
{
    Decimal4 tax = Decimal4::parse(taxPercent);
    Decimal4 value = Decimal4::parse(currencyValue);
    // S × (1 + tax/100) × value: tax units / 1 000 000 is the fraction, value units / 10 000.
    __int128 n = static_cast<__int128>(subtotal.units()) * (1000000 + tax.units) * value.units;
    // Subtotal 100, tax "16" and value "1" give 100 × 1.16 × 1 = 116; an empty value text gives 0.
    return base::Money::fromUnits(roundDiv(n, static_cast<__int128>(1000000) * 10000));
}

int dueOffset(int c)
{
    if (c < 0)
        c = 0;
    // 45 days give month 2, day 15; 60 days give month 3, day 0, raised to 1; 0 days give
    // 1/1/1900.
    int m = c / 30 + 1;
    int d = c - (m - 1) * 30;
    if (m > 12) { // beyond the 359 days the field is meant for: the last day of the year
        m = 12;
        d = 31;
    }
    if (m == 2 && d > 28)
        d = 28;
    if (d == 0)
        d = 1;
    return static_cast<int>(base::dayCount(base::Date{1900, m, d}));
}

base::Date dueDate(base::Date delivery, int creditDays)
{
    return base::fromDayCount(base::dayCount(delivery) + dueOffset(creditDays));
}

} // namespace sales
