#pragma once
// Posting a purchase document: what saving and deleting write to the header and line tables and,
// for a receipt, to stock and costs (INVENTAR.DBF, through the inventory module's stock rules), the
// inventory movements (MOVINVEN.DBF), the payables charge and the supplier's balance (cargo.h).
// The window and kaldex-cli both run these, always inside one company transaction that the caller
// opens and commits: a failure anywhere throws, and the transaction leaves the company as it was.
//
// Decisions taken for correct data:
// - The document is checked before anything is written: a supplier that exists, no negative
//   quantity, product keys that fit a movement line, a warehouse from 1 to 10. The message of
//   the first problem is thrown (store::Error, InvalidOperation).
// - A receipt writes, in this order: its payables charge, the supplier's balance, its lines with
//   one movement line each (type 51, origin "C", reference = its number, under one new movement
//   number), its products' costs and stock, its header. A product the catalogue does not have
//   keeps its line and movement, and no product changes. A line of quantity 0 gets no movement
//   line: the movement window takes a record of quantity 0 for an unsaved placeholder.
// - The cost a line brings in is the net unit cost (totals.h): the document discount, when there
//   is one, replaces the line's discount. It is averaged into CPROM_I by the entry rule of type 51
//   and becomes the last cost ULCOS_I. The movement line keeps it in COSUN_MI and the typed unit
//   cost in PUNIT_MI.
// - A modification writes nothing until it is saved. Saving it takes the old lines' quantities
//   out of stock and their costs out of the average (withdrawnAverage, products found by the whole
//   key, in the reverse order they came in), removes the document's own movements (its reference,
//   origin "C", type 51) and lines, and writes the new ones under a new movement number. The charge
//   is rewritten keeping what was paid; the supplier's balance moves by the new total − the old
//   one (the old supplier gives the old total back when the supplier changed).
// - Deleting a receipt is refused when payments are recorded against it (cargo.h). Otherwise it
//   takes its quantities and costs out as a modification does, removes its movements, its payables
//   records and its observations (a later document taking the number again must not inherit them),
//   and gives its total back to the supplier's balance and purchases. The last cost and the date
//   of the last purchase stay as they are: what they were before is kept nowhere.
// - Orders and returns write their header and lines only.
#include "base/clock.h"
#include "base/money.h"
#include "purchases/totals.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace base {
class FileSystem;
}

namespace purchases {

inline constexpr const char* kMsgNegativeQuantity = "La cantidad no puede ser negativa";
inline constexpr int kMaxWarehouse = 10;

struct PurchaseLine
{
    Money quantity;          // CANTIDAD
    std::string key;         // CLAVE
    std::string description; // PRODUCTO
    Money unitCost;          // PRECIO
    Money discount;          // DESCUENTO, percent
    bool isBlank() const { return key.empty() && description.empty() && quantity == Money(); }
};

struct PurchaseDocument
{
    char code = 'R';
    std::int64_t number = 0;
    // Stored header fields and their texts as the window holds them ("CLPRV_O" → "P001").
    std::vector<std::pair<std::string, std::string>> header;
    std::vector<PurchaseLine> lines;

    std::string text(const std::string& field) const;
    void set(const std::string& field, const std::string& value);
    Percents percents() const;
    Totals totals() const;
};

// What a save wrote.
struct Posted
{
    std::int64_t number = 0;   // the final number
    std::int64_t movement = 0; // the movement number of a receipt's lines (0: none)
    Totals totals;             // as written to the header
    int unknownProducts = 0;   // receipt lines whose product is not in the catalogue
};

enum class DeleteOutcome
{
    Deleted,
    HasPayments, // a receipt with payments recorded against it: nothing deleted
    NotFound,
};

class PurchasePosting
{
public:
    // `kind` is an index of purchaseKinds().
    PurchasePosting(base::FileSystem& fs, std::string dataFolder, int kind);

    // A new document. The number is taken again here: when another document holds it, the next
    // free one is used.
    Posted postNew(const PurchaseDocument& document);
    // The stored document `number` replaced by `document` (same number).
    Posted postChange(const PurchaseDocument& document, std::int64_t number);
    DeleteOutcome remove(std::int64_t number);
    // "Generar Cuenta por Pagar": the missing charge of a stored receipt, at its totals recomputed
    // from its stored lines. False when it already has one (or it is no receipt).
    bool generatePayable(std::int64_t number);
    // The stored document `number`; false when there is none.
    bool read(std::int64_t number, PurchaseDocument& document);

private:
    struct Impl;
    base::FileSystem& m_fs;
    std::string m_folder;
    int m_kind;
};

} // namespace purchases
