#pragma once
// The arithmetic of a purchase document, exact to the ten-thousandth: the line amount, the totals
// with the document discount, the financial discount and tax each rounded to cents, and the net
// unit cost a receipt puts into a product's costs. Quantities, costs and percentages are exact
// decimals (base::Money, ten-thousandths; a percentage 16.5 is 16.5000), never binary fractions,
// so every cent is the one a person computing by hand gets (halves away from zero).
#include "base/money.h"

#include <string>
#include <vector>

namespace purchases {

using base::Money;

// The value of a typed number (a percentage, a quantity); an empty text or one that is no number
// is 0.
Money decimalOf(const std::string& text);

// CANTIDAD × PRECIO − DESCUENTO × CANTIDAD × PRECIO × 0.01, rounded once to 4 decimals.
Money lineAmount(Money quantity, Money unitCost, Money discountPercent);

struct LineValues
{
    Money quantity;        // CANTIDAD
    Money unitCost;        // PRECIO
    Money discountPercent; // DESCUENTO
};

struct Percents
{
    Money document;  // DTOTA_O
    Money financial; // DFINT_O
    Money tax;       // TIMPU_O
};

struct Totals
{
    Money subtotal;             // SUBTO_O: the line amounts' sum before both discounts
    Money documentDiscount;     // D1
    Money financialDiscount;    // D2, on what is left after D1
    Money tax;                  // IMPMO_O
    Money total;                // IMDOC_O
    std::vector<Money> amounts; // IMPORTE of each line
};

// S = Σ amounts (4 decimals); D1 = S × DTOTA_O %, S := S − D1; D2 = S × DFINT_O %, S := S − D2;
// T = S × TIMPU_O %; total = S + T, each rounded to cents; the subtotal shown and stored is
// S + D1 + D2.
Totals computeTotals(const std::vector<LineValues>& lines, const Percents& percents);

// The unit cost a receipt line brings into its product: PRECIO − PRECIO × d × 0.01, d being the
// document discount when there is one (its value is not 0) and the line's discount otherwise: the
// header discount replaces the line discount in the cost. Rounded to 4 decimals.
Money netUnitCost(Money unitCost, Money documentDiscountPercent, Money lineDiscountPercent);

// The average cost a product had before an entry of `quantity` at `unitCost` was averaged into it,
// from what it has now (`stockNow` units at `averageNow`): (E·A − Q·C) / (E − Q), E taken as 0 when
// negative. When no stock would be left (E − Q ≤ 0) or the goods left would carry a negative value
// (they were sold meanwhile, or costs moved), the entry cannot be told apart from what followed
// and the average stays as it is. Rounded half away from zero to 4 decimals.
Money withdrawnAverage(Money stockNow, Money quantity, Money averageNow, Money unitCost);

} // namespace purchases
