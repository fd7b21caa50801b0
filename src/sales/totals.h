#pragma once
// The arithmetic of a sales document, exact to the ten-thousandth: line amounts, the totals with
// their two document discounts and tax rounded to cents, the customer's amount in national money,
// the due date from the credit days. Percentages and quantities arrive as the texts or numbers the
// document holds and are read as decimals, never as binary fractions, so that every cent is the
// one a person computing by hand gets (halves away from zero).
#include "base/clock.h"
#include "base/money.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sales {

// A decimal quantity or percentage held in ten-thousandths (16.5 % → 165000).
struct Decimal4
{
    std::int64_t units = 0;
    // The text's value; an empty text or one that is no number is 0.
    static Decimal4 parse(const std::string& text);
    static Decimal4 of(double value);
    double toDouble() const { return static_cast<double>(units) / 10000.0; }
};

struct LineValues
{
    double quantity = 0; // CANTIDAD
    base::Money price;   // PRECIO
    double discount = 0; // DESCUENTO, percent of the line
    base::Money cost;    // COSTO: the line's cost (unit cost times quantity)
};

// gross = quantity × price; amount = gross − discount × gross × 0.01, each step to the
// ten-thousandth.
base::Money lineAmount(double quantity, base::Money price, double discountPercent);

// The percentage texts of a document; empty texts count as 0.
struct Percents
{
    std::string commercial; // DECOT_F
    std::string financial;  // DESFI_F
    std::string tax;        // IMIM1_F
};

struct Totals
{
    base::Money subtotal;             // the sum of the line amounts, to cents (SUBTO_F)
    base::Money commercial;           // the commercial discount amount
    base::Money financial;            // the financial discount, on the subtotal after the commercial one
    base::Money tax;                  // IMIM2_F
    base::Money total;                // after both discounts, with tax (IMTOD_F)
    base::Money cost;                 // the sum of the lines' costs (COSTO_F)
    std::vector<base::Money> amounts; // IMPORTE of each line
};

Totals computeTotals(const std::vector<LineValues>& lines, const Percents& percents);

// The unit cost of a line whose cost is `lineCost` for `quantity` units, to the ten-thousandth
// (0 for no quantity).
base::Money unitCostOf(base::Money lineCost, double quantity);

// `percent` % of `amount`, rounded to cents.
base::Money percentOfCents(base::Money amount, Decimal4 percent);

// What a sales document adds to the customer's balance: (S + tax % × S / 100) × currency value,
// S being the subtotal before document discounts, to the ten-thousandth.
base::Money customerAmount(base::Money subtotal, const std::string& taxPercent, const std::string& currencyValue);

// The due date: `creditDays` (0..359) become months m = c div 30 + 1 and days
// d = c − (m − 1) × 30 (at most 28 in February, at least 1), and the offset is the day count of
// d/m/1900 from 30/12/1899; the due date is the delivery date plus that offset.
int dueOffset(int creditDays);
base::Date dueDate(base::Date delivery, int creditDays);

} // namespace sales
