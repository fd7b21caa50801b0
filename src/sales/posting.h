#pragma once
// Posting a sales document: what saving, cancelling and deleting write to the header and line
// tables, stock (INVENTAR.DBF, through the stock rules of the inventory module), the inventory
// movements (MOVINVEN.DBF), the receivables ledger and the customer's balance. The window and
// kaldex-cli both run these, always inside one company transaction that the caller opens and
// commits (documents::beginChange): a failure anywhere throws, and the transaction leaves the
// company as it was.
//
// Decisions taken for correct data:
// - A document's movement lines carry its own movement number (the last one + 1, taken inside
//   the transaction), its movement type (1 invoice, 3 delivery note, 2 return), REFMO_MI = its
//   number and BANAF_MI = "F". A document's movements are those with its number, origin "F" and
//   its type: an invoice and a delivery note with the same number never touch each other's.
// - A modification writes nothing until it is saved; saving it gives the old lines' stock back,
//   removes the document's own movements and lines and writes the new ones, in one transaction.
//   An abandoned modification therefore keeps its lines, stock and movements as they were.
// - The number of a new document is checked again under the company lock: when another
//   document took it meanwhile, the next free number is used; the receivable carries the final
//   number (also for an invoice generated from another document).
// - A return writes one movement line per returned line (type 2).
// - The customer's balance moves by what the document charges: (subtotal + tax) × currency
//   value. Cancelling or deleting an invoice takes back exactly that amount (not the total after
//   discounts, which differs with discounts or another currency), once.
// - Cancelling and deleting give stock back only for the types whose saving took it (invoices,
//   delivery notes); a return's stock entry is taken out again. A document already cancelled gives
//   nothing back a second time when it is deleted.
#include "base/clock.h"
#include "base/money.h"
#include "sales/totals.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace base {
class FileSystem;
}

namespace sales {

inline constexpr const char* kCommentKey = "COMENTARIO";

struct SalesLine
{
    double quantity = 0;     // CANTIDAD
    std::string key;         // CLAVE
    std::string description; // PRODUCTO
    std::string unit;        // UNIDAD
    base::Money price;       // PRECIO
    double discount = 0;     // DESCUENTO, percent
    base::Money cost;        // COSTO: unit cost × quantity
    bool isComment() const { return key == kCommentKey; }
};

struct SalesDocument
{
    char code = 'F';
    bool generated = false; // a Factura produced by Generar (posting code Z)
    std::int64_t number = 0;
    // Stored header fields and their texts as the window holds them ("CLCLI_F" → "C0001").
    std::vector<std::pair<std::string, std::string>> header;
    std::vector<SalesLine> lines;

    std::string text(const std::string& field) const;
    void set(const std::string& field, const std::string& value);
    Totals totals() const;
};

// What a save wrote.
struct Posted
{
    std::int64_t number = 0; // the final number
    bool incomplete = false; // a line without quantity, key or description was left out
    bool customerFound = true;
    Totals totals; // as written to the header
};

enum class CancelOutcome
{
    Cancelled,
    AlreadyCancelled,
    NotFound,
};

enum class DeleteOutcome
{
    Deleted,
    HasCollections, // an invoice whose receivable shows collections
    NotFound,
};

class SalesPosting
{
public:
    // `kind` is an index of salesKinds().
    SalesPosting(base::FileSystem& fs, std::string dataFolder, int kind);

    // A new document (number re-checked, see above).
    Posted postNew(const SalesDocument& document);
    // The stored document `number` replaced by `document` (same number).
    Posted postChange(const SalesDocument& document, std::int64_t number);
    CancelOutcome cancel(std::int64_t number);
    DeleteOutcome remove(std::int64_t number);
    // "Genera Cuenta por Cobrar": the missing charge of a stored document. False when it
    // already has one.
    bool generateReceivable(std::int64_t number);
    // The stored document `number` as the posting reads it (for display, generate and kaldex-cli).
    bool read(std::int64_t number, SalesDocument& document);

private:
    struct Impl;
    base::FileSystem& m_fs;
    std::string m_folder;
    int m_kind;
};

} // namespace sales
