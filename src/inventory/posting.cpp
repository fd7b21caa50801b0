/*
 * Opens the company's movement, product and movement-type tables and works on them together. A
 * number is reserved by writing a placeholder movement whose quantity is 0. Posting a document
 * claims that number again inside one company transaction and writes the lines to the movement
 * table through postMovement. A stored document is read back by its number, and a document can be
 * checked before it is posted.
 */
#include "inventory/posting.h"

#include "base/codepage.h"
#include "store/table.h"
#include "store/transaction.h"

namespace inventory {

namespace {

// Each table is opened with the index tag given by the caller, so later findKey and setRange calls
// search by that tag.
std::unique_ptr<store::Table> openCompanyTable(base::FileSystem& fs, const std::string& folder, const char* name,
                                               const char* tag)
{
    store::OpenOptions options;
    options.tag = tag;
    return store::openTable(fs, folder, name, options);
}

std::string cut(const std::string& text, std::size_t width)
{
    return base::utf8Left(text, width);
}

} // namespace

const documents::NumberField& movementNumbers()
{
    static const documents::NumberField where{"IMOVINV", "CLDOC_MI"};
    return where;
}

// A movement with a blank or zero quantity counts as a placeholder. These are the reservation
// records, which claiming may reuse.
bool isPlaceholder(const store::Table& movements)
{
    int f = movements.fieldIndexOrThrow("CANTI_MI");
    return movements.isBlank(f) || movements.getNumber(f) == 0;
}

MovementBook::MovementBook(base::FileSystem& fs, std::string dataFolder)
    : m_fs(fs), m_folder(std::move(dataFolder)), m_movements(openCompanyTable(fs, m_folder, "Movinven.dbf", "IMOVINV")),
      m_products(openCompanyTable(fs, m_folder, "Inventar.dbf", "ICLPRO")),
      m_types(openCompanyTable(fs, m_folder, "Comovinv.dbf", "ITIPMOV")), m_stock(*m_products)
{}

MovementBook::~MovementBook() = default;

std::optional<std::string> MovementBook::typeDescription(int type)
{
    if (!m_types->findKey(store::Value(static_cast<double>(type))))
        return std::nullopt;
    return m_types->text("DECON_CM");
}

bool MovementBook::findProduct(const std::string& key)
{
    return m_stock.find(key);
}

documents::Reservation MovementBook::reserve(base::Date date)
{
    // The reserved record gets quantity 0 so that isPlaceholder recognises it. The date is written
    // only when one is given.
    return documents::reserveNumber(m_fs, m_folder, *m_movements, movementNumbers(), [&](store::Table& t) {
        t.setNumber("CANTI_MI", 0);
        if (!date.empty())
            t.setDate("FEDOC_MI", date);
    });
}

Posted MovementBook::post(const MovementDocument& document, const documents::Reservation& reservation)
{
    store::Transaction change(m_fs, m_folder);
    // The claim may give a different number than the reserved one if that number was taken
    // meanwhile, so the claimed number is used for every line.
    documents::Claim claim = documents::claimNumber(*m_movements, movementNumbers(), reservation, isPlaceholder);
    Posted posted;
    posted.number = claim.number;
    bool intoReserved = claim.intoReserved;
    // Texts are cut where the record would cut them; the description and key by their fields.
    const std::string counterpart = cut(document.counterpart, kHeaderTextWidth);
    const std::string reference = cut(document.reference, kHeaderTextWidth);
    for (const DocumentLine& l : document.lines) {
        // Lines with zero quantity are skipped. They are not written and do not count in
        // posted.lines.
        if (l.quantity == Money())
            continue;
        MovementLine line;
        line.number = claim.number;
        line.date = document.date;
        line.type = document.type;
        line.product = l.product;
        line.description = l.description;
        line.quantity = l.quantity;
        line.unitCost = l.cost;
        line.unitPrice = l.price;
        line.warehouse = document.warehouse;
        line.reference = reference;
        line.counterpart = counterpart;
        line.counterpartAsTyped = counterpart;
        // An unknown product is still counted in posted.lines but is also tallied in
        // unknownProducts.
        if (!postMovement(*m_movements, m_stock, line, intoReserved))
            ++posted.unknownProducts;
        // Only the first written line may fill the reserved placeholder record. Every later line
        // is written as a record of its own.
        intoReserved = false;
        ++posted.lines;
    }
    change.commit();
    return posted;
}

std::vector<MovementLine> MovementBook::document(std::int64_t number)
{
    std::vector<MovementLine> out;
    store::Table& t = *m_movements;
    // Switches to the number tag, limits the range to exactly this number, and cancels the range
    // afterwards so the table is left unrestricted.
    if (t.tag() != movementNumbers().tag)
        t.setTag(movementNumbers().tag);
    t.cancelRange();
    auto value = store::Value(static_cast<double>(number));
    t.setRange(value, value);
    for (t.first(); !t.eof(); t.next())
        out.push_back(readMovement(t));
    t.cancelRange();
    return out;
}

// Returns the first problem found as its message, or nullopt when the document is acceptable. The
// date, type and warehouse (1 to kMaxWarehouse) are checked first. Then each line is checked in
// order for a negative quantity, a key that is too long, and an unknown product.
std::optional<std::string> checkDocument(MovementBook& book, const MovementDocument& document)
{
    if (document.date.empty())
        return std::string(kMsgMissingData);
    if (!book.typeDescription(document.type))
        return std::string(kMsgNoType);
    if (document.warehouse < 1 || document.warehouse > kMaxWarehouse)
        return "El almacén debe estar entre 1 y " + std::to_string(kMaxWarehouse);
    for (const DocumentLine& line : document.lines) {
        if (line.quantity < Money())
            return std::string(kMsgNegativeQuantity);
        if (!fitsMovementKey(line.product))
            return longKeyMessage(line.product);
        if (!book.findProduct(line.product))
            return std::string(kMsgProductNotFound) + ": " + line.product;
    }
    return std::nullopt;
}

} // namespace inventory
