/*
 * Turns the grid's conditions into typed comparisons and applies the five price changes.
 * ProductFilter parses each condition once (operator, field, and the value as a date, number or
 * text) and is then called for each record. changedPrice computes each new price in Money's fixed
 * units. applyPriceChange builds the filter, resolves the five price fields, and walks the table
 * inside a store::BulkLoad, editing and posting each product that passes. When writing a product
 * fails, its edit is cancelled and the exception goes on to the caller, whose transaction holds
 * everything written before.
 */
#include "prices/priceupdate.h"

#include "base/date.h"

#include <cstdlib>

namespace prices {

// Character falls through to the final return, giving "ftString".
std::string typeName(store::FieldType type)
{
    switch (type) {
    case store::FieldType::Date:
    case store::FieldType::Timestamp:
        return "ftDate";
    case store::FieldType::Numeric:
    case store::FieldType::Float:
    case store::FieldType::Double:
    case store::FieldType::Money:
        return "ftFloat";
    case store::FieldType::Long:
    case store::FieldType::AutoInc:
        return "ftInteger";
    case store::FieldType::Logical:
        return "ftBoolean";
    case store::FieldType::Memo:
    case store::FieldType::Binary:
    case store::FieldType::General:
        return "ftMemo";
    case store::FieldType::Character:
        break;
    }
    return "ftString";
}

std::optional<ProductFilter::Op> ProductFilter::parseOperator(const std::string& text)
{
    // The match is whole-string equality, so "<=" never matches "<" whatever the order of the
    // list.
    static const std::pair<const char*, Op> kOperators[] = {
        {"=", Op::Equal},     {"<", Op::Less},       {">", Op::Greater},
        {"<>", Op::NotEqual}, {"<=", Op::LessEqual}, {">=", Op::GreaterEqual},
    };
    for (const auto& [name, op] : kOperators)
        if (text == name)
            return op;
    return std::nullopt;
}

namespace {

// Only spaces are trimmed, so a tab stays in the text. For example, "  >= " gives ">=", and a text
// of spaces alone gives an empty string.
std::string trimmed(const std::string& text)
{
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

template <typename T> bool compare(const T& a, ProductFilter::Op op, const T& b)
{
    using Op = ProductFilter::Op;
    switch (op) {
    case Op::Equal:
        return a == b;
    case Op::Less:
        return a < b;
    case Op::Greater:
        return a > b;
    case Op::NotEqual:
        return a != b;
    case Op::LessEqual:
        return a <= b;
    case Op::GreaterEqual:
        return a >= b;
    }
    // This is reached only for an Op value outside the listed enumerators, and it gives false.
    return false;
}

} // namespace

ProductFilter::ProductFilter(const store::Table& table, const std::vector<Condition>& conditions)
{
    // Only rows with an operator count, so a grid of 40 fields with 3 operators typed passes the
    // limit of 30.
    int used = 0;
    for (const auto& c : conditions)
        if (!c.op.empty())
            ++used;
    // The person would believe the products were chosen by conditions that were never applied.
    if (used > kMaxConditions)
        throw InvalidInput("Sólo se Pueden Usar " + std::to_string(kMaxConditions) + " Condiciones a la Vez");
    // Conditions are checked in order and the first bad one throws, so the message names only that
    // one.
    for (const auto& c : conditions) {
        if (c.op.empty())
            continue;
        auto op = parseOperator(trimmed(c.op));
        // An unknown operator left out of the test would change products the person excluded.
        if (!op)
            throw InvalidInput("La Condición \"" + c.op + "\" de " + c.field +
                               " no es Válida (use =, <, >, <>, <= o >=)");
        int field = table.fieldIndex(c.field);
        if (field < 0)
            throw InvalidInput("El Campo " + c.field + " No Existe en el Inventario");
        // Each test starts as a text test; the kind is changed below for dates and numbers.
        Test test{field, *op, Test::Kind::Text, {}, {}, {}};
        store::FieldType type = table.fields().at(static_cast<std::size_t>(field)).type;
        std::string value = trimmed(c.value);
        // A date test is used when either the grid's type name says "ftDate" or the table field is
        // Date. Timestamp fields, which typeName also names "ftDate", are therefore compared as
        // dates.
        if (c.type == "ftDate" || type == store::FieldType::Date) {
            auto date = base::parseDateText(value);
            if (!date)
                throw InvalidInput("El Valor \"" + c.value + "\" de " + c.field + " no es una Fecha Válida");
            test.kind = Test::Kind::Date;
            test.date = *date;
        } else if (store::isNumericType(type)) {
            // A numeric condition with no value is compared against "0".
            auto number = base::Money::parse(value.empty() ? "0" : value);
            if (!number)
                throw InvalidInput("El Valor \"" + c.value + "\" de " + c.field + " no es un Número");
            test.kind = Test::Kind::Number;
            test.number = *number;
        } else {
            // Text is compared with std::string ordering, byte by byte, so case matters: "Z" sorts
            // before "a".
            test.text = value;
        }
        m_tests.push_back(std::move(test));
    }
}

bool ProductFilter::operator()(const store::Table& table) const
{
    // Every test must hold, and the first one that fails ends the check. With no tests the result
    // is true, so an empty condition list changes every product.
    for (const auto& t : m_tests) {
        bool holds = false;
        switch (t.kind) {
        case Test::Kind::Date:
            // A blank date is the earliest of all, before any day typed.
            holds = compare(table.isBlank(t.field) ? base::Date{} : table.getDate(t.field), t.op, t.date);
            break;
        case Test::Kind::Number:
            // Stored numbers are converted with fromDouble, so the comparison is made at Money's
            // precision, the same one the typed value was parsed to.
            holds = compare(table.isBlank(t.field) ? base::Money{} : base::Money::fromDouble(table.getNumber(t.field)),
                            t.op, t.number);
            break;
        case Test::Kind::Text:
            holds = compare(table.getText(t.field), t.op, t.text);
            break;
        }
        if (!holds)
            return false;
    }
    return true;
}

base::Money changedPrice(base::Money price, base::Money amount, bool percentage)
{
    // In amount mode the amount is added as it is, so a negative amount lowers the price.
    if (!percentage)
        return price + amount;
    // price × percentage × 0.01 in ten-thousandths: units × units / (10000 × 100), exactly, then
    // rounded half away from zero.
    __int128 product = static_cast<__int128>(price.units()) * amount.units();
    const __int128 divisor = static_cast<__int128>(base::Money::kScale) * 100;
    __int128 quotient = product / divisor, rest = product % divisor;
    // The remainder takes the sign of the product, hence the absolute value. For example, a
    // product of -1,500,000 gives quotient -1 and remainder -500,000, which rounds to -2.
    if (2 * (rest < 0 ? -rest : rest) >= divisor)
        quotient += product < 0 ? -1 : 1;
    return price + base::Money::fromUnits(static_cast<std::int64_t>(quotient));
}

std::int64_t applyPriceChange(store::Table& products, const PriceChange& change,
                              const std::function<void(std::int64_t done, std::int64_t total)>& progress)
{
    // The filter is built before any record is read, so a bad condition throws with nothing
    // written.
    ProductFilter filter(products, change.conditions);
    std::array<int, kPriceCount> fields{};
    for (int i = 0; i < kPriceCount; ++i)
        fields[static_cast<std::size_t>(i)] = products.fieldIndexOrThrow(kPriceFields[static_cast<std::size_t>(i)]);
    // total is read once, before the walk, and progress reports done against it.
    const std::int64_t total = products.recordCount();
    std::int64_t done = 0, changed = 0;
    // finish is reached only when the walk ends without an exception.
    store::BulkLoad bulk(products);
    for (products.first(); !products.eof(); products.next()) {
        ++done;
        if (filter(products)) {
            products.edit();
            try {
                // Index i ties each amount to its field, in the order of kPriceFields. setNumber
                // can throw when a new value is too wide for its field.
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    int f = fields[i];
                    base::Money price =
                        products.isBlank(f) ? base::Money{} : base::Money::fromDouble(products.getNumber(f));
                    products.setNumber(f, changedPrice(price, change.amounts[i], change.percentage).toDouble());
                }
                products.post();
            } catch (...) {
                // Cancelling drops this record's partial edit before the rethrow, so the table is
                // not left in edit mode.
                products.cancel();
                throw;
            }
            ++changed;
        }
        // Progress is reported for every record walked, whether or not it passed the conditions.
        if (progress)
            progress(done, total);
    }
    bulk.finish();
    return changed;
}

} // namespace prices
