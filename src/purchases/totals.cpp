/*
 * Does the purchase arithmetic on Money's integer units widened to __int128, so a product of two
 * or three scaled values cannot overflow before its single rounding. roundDiv rounds halves away
 * from zero, and fromUnits throws std::range_error for a result outside the 64-bit range.
 * computeTotals passes each line through lineAmount, then takes the document discount, the
 * financial discount and the tax in that order, each on what the previous step left.
 */
#include "purchases/totals.h"

#include <stdexcept>

namespace purchases {

namespace {

// n / d rounded half away from zero; d != 0.
__int128 roundDiv(__int128 n, __int128 d)
{
    // The sign is settled first and the magnitudes are divided, so adding d/2 before truncating
    // rounds halves outward: -5/2 gives -(5+1)/2 = -3.
    bool negative = (n < 0) != (d < 0);
    if (n < 0)
        n = -n;
    if (d < 0)
        d = -d;
    __int128 q = (n + d / 2) / d;
    return negative ? -q : q;
}

Money fromUnits(__int128 units)
{
    if (units > INT64_MAX || units < INT64_MIN)
        throw std::range_error("importe fuera de rango");
    return Money::fromUnits(static_cast<std::int64_t>(units));
}

// `percent` % of `amount`, rounded to cents.
Money percentCents(Money amount, Money percent)
{
    // amount (1e-4) × percent (1e-4 of a percent) / 100 is in 1e-10; cents are 1e-2.
    __int128 c = roundDiv(static_cast<__int128>(amount.units()) * percent.units(), 100000000);
    // c counts cents; ×100 turns it back into 1e-4 units. 16% of 10.0050: 100050 × 160000 / 1e8 =
    // 160.08 → 160 cents → 1.6000.
    return fromUnits(c * 100);
}

} // namespace

Money decimalOf(const std::string& text)
{
    return Money::parse(text).value_or(Money());
}

Money lineAmount(Money quantity, Money unitCost, Money discountPercent)
{
    // q × c × (1 − d/100): q, c in 1e-4, (100 − d) in 1e-4 of a percent → 1e-14 overall.
    __int128 value = static_cast<__int128>(quantity.units()) * unitCost.units() *
                     (static_cast<__int128>(100 * Money::kScale) - discountPercent.units());
    // The divisor removes two 1e-4 scales and the percent: q 2, c 10, d 10 gives 20000 × 100000 ×
    // 900000 / 1e10 = 180000, that is 18.0000.
    return fromUnits(roundDiv(value, static_cast<__int128>(Money::kScale) * 100 * Money::kScale));
}

Totals computeTotals(const std::vector<LineValues>& lines, const Percents& percents)
{
    Totals t;
    Money s;
    for (const LineValues& line : lines) {
        Money amount = lineAmount(line.quantity, line.unitCost, line.discountPercent);
        t.amounts.push_back(amount);
        s += amount;
    }
    t.documentDiscount = percentCents(s, percents.document);
    // Rounded to cents here so the financial discount and the tax are taken on a cent amount; the
    // subtotal rebuilt below can therefore differ from the raw sum of amounts by that rounding.
    s = (s - t.documentDiscount).roundCents();
    t.financialDiscount = percentCents(s, percents.financial);
    s = (s - t.financialDiscount).roundCents();
    t.tax = percentCents(s, percents.tax);
    t.total = (s + t.tax).roundCents();
    t.subtotal = s + t.documentDiscount + t.financialDiscount;
    return t;
}

Money netUnitCost(Money unitCost, Money documentDiscountPercent, Money lineDiscountPercent)
{
    Money d = documentDiscountPercent != Money() ? documentDiscountPercent : lineDiscountPercent;
    __int128 off = roundDiv(static_cast<__int128>(unitCost.units()) * d.units(), 100 * Money::kScale);
    return fromUnits(unitCost.units() - off);
}

Money withdrawnAverage(Money stockNow, Money quantity, Money averageNow, Money unitCost)
{
    __int128 e = stockNow.units() < 0 ? 0 : stockNow.units();
    __int128 q = quantity.units();
    __int128 rest = e - q;
    if (rest <= 0)
        return averageNow;
    // Both products are in 1e-8 and rest is in 1e-4, so the quotient is back in 1e-4. E 10 at A
    // 12, Q 4 at C 15: (120 − 60) / 6 = 10.
    __int128 value = e * averageNow.units() - q * unitCost.units();
    if (value < 0)
        return averageNow;
    return fromUnits(roundDiv(value, rest));
}

} // namespace purchases
