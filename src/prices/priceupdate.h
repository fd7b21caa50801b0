#pragma once
// The bulk update of the five sale prices of the products (INVENTAR.DBF): every product that
// passes all the conditions gets each price raised or lowered by an amount or by a percentage of
// itself. The controller, kaldex-cli and the benchmark run this one routine.
#include "base/money.h"
#include "store/table.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace prices {

constexpr const char* kProductsFile = "INVENTAR.DBF";
constexpr int kMaxConditions = 30;
constexpr int kPriceCount = 5;
// Public price, lists 2 to 4 and the minimum price, in the order of the inputs "1" to "5".
inline constexpr std::array<const char*, kPriceCount> kPriceFields = {"PPUBL_I", "PLIS2_I", "PLIS3_I", "PLIS4_I",
                                                                      "PMINI_I"};

// A condition as the grid holds it: field name, operator ("=", "<", ">", "<>", "<=", ">="),
// value as typed, and the field's type name ("ftDate", "ftString", "ftFloat", ...).
struct Condition
{
    std::string field;
    std::string op;
    std::string value;
    std::string type;
};

// A condition or amount the person must correct; the text is the message for the person.
class InvalidInput : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The type name a field of this kind has in the conditions.
std::string typeName(store::FieldType type);

// The conditions checked against the table and turned into comparisons, once for the whole walk.
// Throws InvalidInput (nothing has been read or written) for more than kMaxConditions conditions,
// an operator not in the list, a field the table lacks, or a value that is no date (date fields)
// or no number (numeric fields).
class ProductFilter
{
public:
    ProductFilter(const store::Table& table, const std::vector<Condition>& conditions);
    // True when the table's current record passes every condition.
    bool operator()(const store::Table& table) const;

    enum class Op
    {
        Equal,
        Less,
        Greater,
        NotEqual,
        LessEqual,
        GreaterEqual,
    };
    static std::optional<Op> parseOperator(const std::string& text);

private:
    struct Test
    {
        int field;
        Op op;
        enum class Kind
        {
            Date,
            Number,
            Text,
        } kind;
        base::Date date;
        base::Money number;
        std::string text;
    };
    std::vector<Test> m_tests;
};

struct PriceChange
{
    bool percentage = false; // false: each amount is added; true: each is a percentage of the price
    std::array<base::Money, kPriceCount> amounts{};
    std::vector<Condition> conditions;
};

// The new price: price + amount, or price + price × percentage × 0.01 (to the ten-thousandth,
// halves away from zero; the field then keeps its own decimals).
base::Money changedPrice(base::Money price, base::Money amount, bool percentage);

// Walks the products in file order and changes every one that passes the conditions, posting
// each (unchanged prices too). `progress` hears the records walked and the table's record count
// after each product. Returns how many products were changed. Throws InvalidInput before any
// change for a bad condition, and store::Error when a price cannot be written (a value too wide
// for its field): the caller runs it inside one company transaction, so nothing stays written.
std::int64_t applyPriceChange(store::Table& products, const PriceChange& change,
                              const std::function<void(std::int64_t done, std::int64_t total)>& progress = {});

} // namespace prices
