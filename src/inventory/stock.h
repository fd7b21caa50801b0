#pragma once
// The stock rules: how a movement line changes a product's stock and average cost, and how the
// line itself is written to the movement table. Movement documents, purchase receipts and sales
// documents all post through this one module, so the rules live here and nowhere else.
//
// Movement types (the type number decides, never its description):
//   below 51   exit: stock decreases by the quantity (sales write 1 invoice, 3 delivery note;
//              returned goods are written as 2 and added back by the sales posting itself,
//              through addStock)
//   51         entry: stock increases, average cost recomputed (purchase receipts write it)
//   52 to 56   entry: stock only
//   57         entry: stock increases, average cost recomputed (initial inventory)
//   58 and up  entry: stock only
// Types 1 to 7 and 51 to 57 (and 0 and below) are reserved: the catalogue never deletes them.
//
// Products are found by their whole key through tag ICLPRO (trailing blanks aside, as dBase
// compares keys), never by a prefix. The movement table keeps 30 characters of a key
// (CLPRO_MI, and the CLAVE of every line scratch table) while products keep 35 (CLPRO_I): a key
// longer than 30 characters cannot be written into a movement without becoming another key, so
// such keys are refused before anything is written (fitsMovementKey; writeMovement throws).
//
// Quantities and costs are exact decimals (base::Money, ten-thousandths): the stored fields hold
// at most 3 decimals for quantities (EXIST_I, CANTI_MI) and 4 for costs (CPROM_I, COSUN_MI), so
// nothing is rounded on the way but the average, which is a division and is rounded half away
// from zero to the 4 decimals of CPROM_I. A quantity given with more decimals than the fields keep
// is rounded to 3 (half away from zero) before it is written or applied, so the movement line and
// the stock always move by the same amount.
//
// Every function that writes expects to run inside the caller's company transaction
// (store::Transaction): a failure leaves the product or movement in edit state and throws, and
// the caller's transaction puts everything back.
#include "base/date.h"
#include "base/money.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace store {
class Table;
}

namespace inventory {

using base::Money;

// ---- movement types ----
inline constexpr int kFirstEntryType = 51;
inline constexpr int kInvoiceType = 1;           // exits report
inline constexpr int kReturnedGoodsType = 2;     // added back by the sales posting
inline constexpr int kDeliveryNoteType = 3;      //
inline constexpr int kPurchaseType = 51;         // entries report
inline constexpr int kInitialInventoryType = 57; // "Ver Inventario Inicial"

// Type 51 and above add stock; below 51 remove it.
bool isEntryType(int type);
// Only entries of type 51 and 57 recompute the average cost.
bool recomputesAverage(int type);
// 1 to 7, 51 to 57, and 0 and below: the movement-type catalogue refuses to delete them.
bool isReservedType(int type);

// ---- keys ----
inline constexpr int kQuantityDecimals = 3;          // EXIST_I, CANTI_MI
inline constexpr std::size_t kMovementKeyWidth = 30; // CLPRO_MI, Detaminv/Deta/Detacomp CLAVE
// Whether a product key can be written into a movement line unchanged (at most 30 characters,
// counted as the file counts them, trailing blanks aside).
bool fitsMovementKey(std::string_view key);
// "La clave del producto <key> tiene más de 30 caracteres y no cabe en un movimiento"
std::string longKeyMessage(std::string_view key);

// ---- the rules, on values ----
// New average cost after an entry of `quantity` at `unitCost` into `stockBefore` units costing
// `averageBefore`: (E*A + Q*C) / (E+Q), E taken as 0 when negative; `unitCost` when E+Q is 0.
// Rounded half away from zero to 4 decimals.
Money weightedAverage(Money stockBefore, Money quantity, Money averageBefore, Money unitCost);

struct StockState
{
    Money stock;   // EXIST_I
    Money average; // CPROM_I
    bool operator==(const StockState&) const = default;
};
// One movement line applied to a product: exit or entry by the type, the average first when the
// type recomputes it, the stock never below 0.
StockState applyMovement(StockState before, int type, Money quantity, Money unitCost);

// ---- the rules, on the product table ----
// Extra changes a caller makes to the product within the same edit (a sale adds VANCA_I and
// VANMO_I, a purchase sets ULCOS_I): the product is in edit state when it runs.
using ProductChange = std::function<void(store::Table& product)>;

// Works on an open cursor of INVENTAR.DBF (it switches the cursor to tag ICLPRO). Every apply
// finds the product by its full key, edits, changes and posts it once; false (and nothing
// written) when no product has that key.
class ProductStock
{
public:
    explicit ProductStock(store::Table& products);

    // On the product whose key is exactly `key`; false when there is none.
    bool find(std::string_view key);
    // The movement rule of `type` (exit or entry, average for 51 and 57).
    bool apply(std::string_view key, int type, Money quantity, Money unitCost, const ProductChange& also = {});
    // Stock up by `quantity` (floor 0), average untouched: returned goods, stock given back when
    // a sales document is cancelled.
    bool addStock(std::string_view key, Money quantity, const ProductChange& also = {});
    // Stock down by `quantity` (floor 0).
    bool removeStock(std::string_view key, Money quantity, const ProductChange& also = {});

    store::Table& table() { return m_products; }

private:
    bool change(std::string_view key, const std::function<StockState(StockState)>& rule, const ProductChange& also);
    store::Table& m_products;
};

// ---- the movement line ----
// One record of MOVINVEN.DBF. Texts longer than their fields are cut by the table (description
// 40, reference and counterparts 20), except the product key, which must fit (see above).
struct MovementLine
{
    std::int64_t number = 0;        // CLDOC_MI
    base::Date date;                // FEDOC_MI
    int type = 0;                   // TIMOV_MI
    std::string product;            // CLPRO_MI
    std::string description;        // DESCR_MI
    Money quantity;                 // CANTI_MI
    Money unitCost;                 // COSUN_MI
    Money unitPrice;                // PUNIT_MI
    int warehouse = 1;              // NALMA_MI
    std::string reference;          // REFMO_MI
    std::string counterpart;        // CLPRV_MI
    std::string counterpartAsTyped; // CLCOP_MI
    std::string origin;             // BANAF_MI: "C" purchase, "F" invoice, "" manual
    std::string salesperson;        // CLVEN_MI (invoices)
};

// Writes `line` into the current record of `movements` when `intoCurrent` (the record that
// reserved the document's number), else into a new record, and posts it. Throws
// store::Error(InvalidOperation) with longKeyMessage when the key does not fit; the record is
// then left untouched.
void writeMovement(store::Table& movements, const MovementLine& line, bool intoCurrent = false);
// The line held by the current record of `movements`.
MovementLine readMovement(const store::Table& movements);

// Writes the movement line and applies it to its product: the whole posting of one line.
// Returns false when the product was not found (the line stays written, stock untouched).
bool postMovement(store::Table& movements, ProductStock& products, const MovementLine& line, bool intoCurrent = false);

} // namespace inventory
