/*
 * Implements the stock rules, first on plain values and then on the product and movement tables.
 * applyMovement chooses exit or entry by the type and, for types 51 and 57, recomputes the average
 * through weightedAverage and divideRounded. ProductStock::change wraps any such rule in one find,
 * edit, write and post of a product record; apply, addStock and removeStock only choose the rule
 * and round the quantity to 3 decimals. writeMovement and readMovement map a MovementLine to the
 * movement fields, and postMovement runs writeMovement and then apply, so a line is written before
 * its product is touched.
 */
#include "inventory/stock.h"

#include "base/codepage.h"
#include "store/error.h"
#include "store/table.h"

#include <stdexcept>

namespace inventory {

namespace {

constexpr const char* kProductTag = "ICLPRO";

// Only spaces are removed, and only from the end: "AB  " becomes "AB", while a leading blank stays
// part of the key.
std::string_view trimTrailingBlanks(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// A blank field reads as a zero Money instead of going through getNumber.
Money readMoney(const store::Table& table, const char* field)
{
    int index = table.fieldIndexOrThrow(field);
    return table.isBlank(index) ? Money() : Money::fromDouble(table.getNumber(index));
}

void writeMoney(store::Table& table, const char* field, Money value)
{
    // The engine rounds on the decimal digits of the value; a Money's double reads back as its
    // four decimals, so nothing beyond the field's own decimals is lost.
    table.setNumber(field, value.toDouble());
}

// a / b rounded half away from zero; b != 0.
__int128 divideRounded(__int128 a, __int128 b)
{
    // Works on magnitudes so that rounding is symmetric: 7/2 gives 4 and -7/2 gives -4, where
    // plain integer division would truncate both toward zero.
    bool negative = (a < 0) != (b < 0);
    __int128 ua = a < 0 ? -a : a;
    __int128 ub = b < 0 ? -b : b;
    __int128 q = ua / ub;
    // Doubling the remainder compares it with half the divisor without fractions: a remainder of 1
    // over a divisor of 2 gives 2 >= 2, so the quotient rounds up.
    if ((ua % ub) * 2 >= ub)
        ++q;
    return negative ? -q : q;
}

} // namespace

bool isEntryType(int type)
{
    return type >= kFirstEntryType;
}

bool recomputesAverage(int type)
{
    return type == kPurchaseType || type == kInitialInventoryType;
}

bool isReservedType(int type)
{
    // Because the test is type <= 7, zero and every negative type count as reserved too.
    return type <= 7 || (type >= 51 && type <= 57);
}

bool fitsMovementKey(std::string_view key)
{
    // The length is taken after trailing blanks are dropped, so a 30-character key padded with
    // blanks is not refused.
    return base::utf8Length(trimTrailingBlanks(key)) <= kMovementKeyWidth;
}

std::string longKeyMessage(std::string_view key)
{
    return "La clave del producto " + std::string(trimTrailingBlanks(key)) + " tiene más de " +
           std::to_string(kMovementKeyWidth) + " caracteres y no cabe en un movimiento";
}

Money weightedAverage(Money stockBefore, Money quantity, Money averageBefore, Money unitCost)
{
    // A negative stock contributes nothing. With stock -4 at average 5 and an entry of 10 at 7, E
    // becomes 0 and the result is simply 7.
    __int128 e = stockBefore.units() < 0 ? 0 : stockBefore.units();
    __int128 q = quantity.units();
    __int128 total = e + q;
    // E+Q is 0 when the stock is 0 and the quantity is 0, or when a negative quantity cancels the
    // stock; the entry's unit cost is then returned instead of dividing.
    if (total == 0)
        return unitCost;
    // Units are ten-thousandths: E*A + Q*C is in 1e-8, divided by E+Q (1e-4) gives 1e-4.
    __int128 value = e * averageBefore.units() + q * unitCost.units();
    // Example: stock 10 at 5 plus an entry of 10 at 7 gives (100000*50000 + 100000*70000) / 200000
    // = 60000 units, an average of 6.0000.
    __int128 average = divideRounded(value, total);
    // __int128 keeps the 1e-8 product exact; only the final average has to fit Money's 64-bit
    // units, and otherwise a range_error is thrown.
    if (average > INT64_MAX || average < INT64_MIN)
        throw std::range_error("costo promedio fuera de rango");
    return Money::fromUnits(static_cast<std::int64_t>(average));
}

StockState applyMovement(StockState before, int type, Money quantity, Money unitCost)
{
    StockState after = before;
    if (isEntryType(type)) {
        // The average needs the stock from before the entry, which is why it is computed before
        // the stock is updated.
        if (recomputesAverage(type))
            after.average = weightedAverage(before.stock, quantity, before.average, unitCost);
        after.stock = before.stock + quantity;
    } else {
        after.stock = before.stock - quantity;
    }
    // The floor applies to entries as well: an entry of 3 into a stock of -4 leaves 0, not -1.
    if (after.stock < Money())
        after.stock = Money();
    return after;
}

ProductStock::ProductStock(store::Table& products) : m_products(products)
{
    // The tag is switched only when it differs; every lookup in find depends on ICLPRO being the
    // active tag.
    if (m_products.tag() != kProductTag)
        m_products.setTag(kProductTag);
}

bool ProductStock::find(std::string_view key)
{
    // After findKey lands on a record, its CLPRO_I is trimmed and compared again, so a match
    // counts only when the whole stored key equals wanted.
    std::string wanted(trimTrailingBlanks(key));
    // An empty key names no product, even when a record with a blank key exists.
    if (wanted.empty())
        return false;
    // findKey compares the whole key padded to the tag's width; a key longer than the tag is
    // never cut to fit, so it matches nothing.
    return m_products.findKey(store::Value(wanted)) && trimTrailingBlanks(m_products.text("CLPRO_I")) == wanted;
}

bool ProductStock::change(std::string_view key, const std::function<StockState(StockState)>& rule,
                          const ProductChange& also)
{
    if (!find(key))
        return false;
    // Read, rule, write and the extra changes from also all happen inside one edit, so they reach
    // the record in a single post.
    m_products.edit();
    try {
        StockState before{readMoney(m_products, "EXIST_I"), readMoney(m_products, "CPROM_I")};
        StockState after = rule(before);
        writeMoney(m_products, "EXIST_I", after.stock);
        // CPROM_I is rewritten only when the rule changed it, so exits and stock-only entries
        // leave the stored average exactly as it was.
        if (after.average != before.average)
            writeMoney(m_products, "CPROM_I", after.average);
        if (also)
            also(m_products);
        m_products.post();
    } catch (...) {
        // The edit is cancelled before rethrowing so the cursor does not keep a half-changed
        // record; undoing anything already posted is left to the caller's transaction.
        m_products.cancel();
        throw;
    }
    return true;
}

bool ProductStock::apply(std::string_view key, int type, Money quantity, Money unitCost, const ProductChange& also)
{
    Money q = quantity.rounded(kQuantityDecimals);
    return change(
        key, [&](StockState s) { return applyMovement(s, type, q, unitCost); }, also);
}

bool ProductStock::addStock(std::string_view key, Money quantity, const ProductChange& also)
{
    // An entry of a type that keeps the average: the same rule, with its floor.
    return change(
        key,
        [&](StockState s) {
            // Type 52 (kFirstEntryType + 1) is an entry that is neither 51 nor 57, so the stock
            // rises with its floor at 0 and the average stays as it is; the zero unit cost is
            // never used.
            return applyMovement(s, kFirstEntryType + 1, quantity.rounded(kQuantityDecimals), Money());
        },
        also);
}

bool ProductStock::removeStock(std::string_view key, Money quantity, const ProductChange& also)
{
    // kInvoiceType is below 51, so this is an exit: a stock of 2 reduced by 5 ends at 0.
    return change(
        key, [&](StockState s) { return applyMovement(s, kInvoiceType, quantity.rounded(kQuantityDecimals), Money()); },
        also);
}

void writeMovement(store::Table& movements, const MovementLine& line, bool intoCurrent)
{
    // The key is checked before edit or append, so a refused key leaves the table with no new or
    // edited record.
    if (!fitsMovementKey(line.product))
        throw store::Error(store::Error::Kind::InvalidOperation, longKeyMessage(line.product));
    if (intoCurrent)
        movements.edit();
    else
        movements.append();
    try {
        movements.setInteger("CLDOC_MI", line.number);
        // An empty date leaves FEDOC_MI blank, and readMovement reads a blank back as an empty
        // Date.
        if (line.date.empty())
            movements.clear(movements.fieldIndexOrThrow("FEDOC_MI"));
        else
            movements.setDate("FEDOC_MI", line.date);
        movements.setInteger("TIMOV_MI", line.type);
        movements.setText("CLPRO_MI", line.product);
        movements.setText("DESCR_MI", line.description);
        writeMoney(movements, "CANTI_MI", line.quantity.rounded(kQuantityDecimals));
        writeMoney(movements, "COSUN_MI", line.unitCost);
        writeMoney(movements, "PUNIT_MI", line.unitPrice);
        movements.setInteger("NALMA_MI", line.warehouse);
        movements.setText("REFMO_MI", line.reference);
        movements.setText("CLPRV_MI", line.counterpart);
        movements.setText("CLCOP_MI", line.counterpartAsTyped);
        movements.setText("BANAF_MI", line.origin);
        movements.setText("CLVEN_MI", line.salesperson);
        movements.post();
    } catch (...) {
        movements.cancel();
        throw;
    }
}

MovementLine readMovement(const store::Table& movements)
{
    // Blank integer fields read as 0, so a blank NALMA_MI yields warehouse 0 rather than the
    // struct's default of 1.
    auto integer = [&](const char* field) -> std::int64_t {
        int i = movements.fieldIndexOrThrow(field);
        return movements.isBlank(i) ? 0 : movements.getInteger(i);
    };
    MovementLine line;
    line.number = integer("CLDOC_MI");
    int date = movements.fieldIndexOrThrow("FEDOC_MI");
    if (!movements.isBlank(date))
        line.date = movements.getDate(date);
    line.type = static_cast<int>(integer("TIMOV_MI"));
    line.product = movements.text("CLPRO_MI");
    line.description = movements.text("DESCR_MI");
    line.quantity = readMoney(movements, "CANTI_MI");
    line.unitCost = readMoney(movements, "COSUN_MI");
    line.unitPrice = readMoney(movements, "PUNIT_MI");
    line.warehouse = static_cast<int>(integer("NALMA_MI"));
    line.reference = movements.text("REFMO_MI");
    line.counterpart = movements.text("CLPRV_MI");
    line.counterpartAsTyped = movements.text("CLCOP_MI");
    line.origin = movements.text("BANAF_MI");
    line.salesperson = movements.text("CLVEN_MI");
    return line;
}

bool postMovement(store::Table& movements, ProductStock& products, const MovementLine& line, bool intoCurrent)
{
    // The line is written before the product is looked up, so an unknown product still leaves its
    // movement record; if apply throws, the written line is left to the caller's transaction.
    writeMovement(movements, line, intoCurrent);
    return products.apply(line.product, line.type, line.quantity, line.unitCost);
}

} // namespace inventory
