#pragma once
// Posting a movement document: the header and lines a person entered in the movement window (or
// a JSON file gave kaldex-cli) become movement records and stock changes, all in one company
// transaction. The window and the command line both post through here.
#include "documents/numbering.h"
#include "inventory/stock.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}
namespace store {
class Table;
}

namespace inventory {

// The window's own texts.
inline constexpr const char* kMsgMissingData = "No se puede Guardar faltan datos";
inline constexpr const char* kMsgNoType = "No Existe Tipo de Movimiento";
inline constexpr const char* kMsgNoReference = "Falta Referencia";
inline constexpr const char* kMsgProductNotFound = "El Producto No Se encuenta";
inline constexpr const char* kMsgSearchError = "Ocurrio un Error al Hacer la Busqueda";
// A quantity below zero would be taken for a leftover of an unsaved document when browsing; it
// is refused where it is typed.
inline constexpr const char* kMsgNegativeQuantity = "La cantidad no puede ser negativa";

inline constexpr int kMaxWarehouse = 10;
// Header texts kept by the movement fields (REFMO_MI, CLPRV_MI, CLCOP_MI).
inline constexpr std::size_t kHeaderTextWidth = 20;

// Where movement numbers live.
const documents::NumberField& movementNumbers();
// A reserving record is a line nobody has written yet: its quantity is 0.
bool isPlaceholder(const store::Table& movements);

struct DocumentLine
{
    Money quantity;          // CANTIDAD
    std::string product;     // CLAVE
    std::string description; // DESCRIPCION
    Money cost;              // COSTO
    Money price;             // PRECIO
};

struct MovementDocument
{
    base::Date date;
    int type = 0;
    std::string counterpart;
    int warehouse = 1;
    std::string reference;
    std::vector<DocumentLine> lines;
};

// What a posting wrote.
struct Posted
{
    std::int64_t number = 0;
    int lines = 0;           // movement records written
    int unknownProducts = 0; // lines whose product was not found (stock untouched)
};

// The movement, product and movement-type tables of one company, opened once and kept, as the
// window keeps them. Throws store::Error when one of them cannot be opened.
class MovementBook
{
public:
    MovementBook(base::FileSystem& fs, std::string dataFolder);
    ~MovementBook();

    base::FileSystem& fs() { return m_fs; }
    const std::string& dataFolder() const { return m_folder; }
    store::Table& movements() { return *m_movements; }
    store::Table& products() { return *m_products; }
    store::Table& types() { return *m_types; }
    ProductStock& stock() { return m_stock; }

    // DECON_CM of the type; nothing when the catalogue has no such type.
    std::optional<std::string> typeDescription(int type);
    // Whether a product of exactly this key exists; its record is then current.
    bool findProduct(const std::string& key);

    // Reserves the next movement number with a placeholder record (quantity 0), in its own
    // transaction. The movement cursor is left on it.
    documents::Reservation reserve(base::Date date);

    // Writes the document's lines whose quantity is not 0, in order, and applies each to its
    // product, in one transaction. The first line goes into the reserved record when it is still
    // there and empty; the number is claimed again first (documents::claimNumber), so `Posted`
    // tells the number the document was saved with. Without a reservation (number 0) the next
    // number is taken inside the same transaction. Throws (everything as before) when anything
    // fails, store::Error(Locked) when the company stays busy.
    Posted post(const MovementDocument& document, const documents::Reservation& reservation);

    // The records of one movement number, in record order.
    std::vector<MovementLine> document(std::int64_t number);

private:
    base::FileSystem& m_fs;
    std::string m_folder;
    std::unique_ptr<store::Table> m_movements;
    std::unique_ptr<store::Table> m_products;
    std::unique_ptr<store::Table> m_types;
    ProductStock m_stock;
};

// Checks that a document can be posted before anything is written, the way the command line
// needs it (every product must exist, a key must fit a movement line, no negative quantity, the
// type must be in the catalogue, the warehouse 1 to 10): the first problem's message, or nothing.
std::optional<std::string> checkDocument(MovementBook& book, const MovementDocument& document);

} // namespace inventory
