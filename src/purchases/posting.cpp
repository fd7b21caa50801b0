/*
 * Turns a PurchaseDocument into stored records and back. It writes the header and detail tables,
 * and, for kinds whose rules post (receipts), also the inventory movements, product stock and
 * costs, the payables charge and the supplier's balance. postNew, postChange and remove each open
 * their own Tables and expect the caller's company transaction around them; failures are thrown as
 * store::Error, through refuse or the engine, so that transaction undoes any partial write. check
 * runs before anything is written. writeDocument writes lines, then stock, then the header, and
 * needs the header already appended or in edit. A change or deletion first undoes the stored
 * receipt from its stored lines.
 */
#include "purchases/posting.h"

#include "base/date.h"
#include "documents/numbering.h"
#include "documents/postingtables.h"
#include "inventory/posting.h"
#include "inventory/stock.h"
#include "purchases/cargo.h"
#include "purchases/types.h"
#include "store/error.h"
#include "store/table.h"

#include <memory>
#include <optional>
#include <set>

namespace purchases {

// ---- the document as data -------------------------------------------------------------------

std::string PurchaseDocument::text(const std::string& field) const
{
    // The first entry for the field wins; a missing field reads as an empty text, like an empty
    // one.
    for (const auto& [name, value] : header)
        if (name == field)
            return value;
    return {};
}

void PurchaseDocument::set(const std::string& field, const std::string& value)
{
    // Replaces the first entry for the field, or appends one, so header order is kept.
    for (auto& [name, v] : header)
        if (name == field) {
            v = value;
            return;
        }
    header.emplace_back(field, value);
}

Percents PurchaseDocument::percents() const
{
    // Same order as the window uses: document discount, financial discount, tax.
    return {decimalOf(text("DTOTA_O")), decimalOf(text("DFINT_O")), decimalOf(text("TIMPU_O"))};
}

Totals PurchaseDocument::totals() const
{
    // Totals are recomputed from the lines on every call; nothing is cached.
    std::vector<LineValues> values;
    for (const PurchaseLine& l : lines)
        values.push_back({l.quantity, l.unitCost, l.discount});
    return computeTotals(values, percents());
}

namespace {

// New document numbers come from tag ICOMENC over CLDOC_O.
const documents::NumberField kDocumentNumbers{"ICOMENC", "CLDOC_O"};

// Document numbers are keyed as doubles in the header and detail tags.
store::Value numberKey(std::int64_t n)
{
    return store::Value{static_cast<double>(n)};
}

Money moneyOf(const store::Table& t, const char* field)
{
    int f = t.fieldIndexOrThrow(field);
    return t.isBlank(f) ? Money() : Money::parse(t.getText(f)).value_or(Money());
}

std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    std::size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

base::Date dateOf(const std::string& text)
{
    // An unparseable or invalid date gives the empty date, which callers store as a blank field.
    auto d = base::parseDateText(trimmed(text));
    return d && base::isValidDate(*d) ? *d : base::Date{};
}

[[noreturn]] void refuse(const std::string& message)
{
    // InvalidOperation rather than Locked, so the window shows the message and does not offer a
    // retry.
    throw store::Error(store::Error::Kind::InvalidOperation, message);
}

// The warehouse a document names: 1 when it names none.
int warehouseOf(const std::string& text)
{
    // A blank text means warehouse 1. Otherwise the decimal is rounded to a whole number; an
    // unparseable text gives 0 and is refused, like anything outside 1..kMaxWarehouse.
    if (trimmed(text).empty())
        return 1;
    auto d = base::Decimal::parse(text);
    long long w = d ? std::stoll(d->rounded(0).toString()) : 0;
    if (w < 1 || w > kMaxWarehouse)
        refuse("El almacén debe ser de 1 a " + std::to_string(kMaxWarehouse) + ": " + trimmed(text));
    return static_cast<int>(w);
}

// Adds to the posting tables a supplier table, opened on first use, and the payables ledger on the
// same folder.
struct Tables : documents::PostingTables
{
    Tables(base::FileSystem& fs, const std::string& folder, const documents::DocumentKind& kind)
        : PostingTables(fs, folder, kind, "ICOMENC", "ICOMDET"), payables(fs, folder)
    {}
    store::Table& supplierTable()
    {
        if (!suppliers)
            suppliers = open("Proveedo.dbf", "ICLAPRO");
        return *suppliers;
    }
    std::unique_ptr<store::Table> suppliers;
    Payables payables;
};

// The first reason the document cannot be saved, checked before anything is written.
void check(Tables& t, const PurchaseDocument& doc)
{
    // The supplier must match CLAVE_P exactly after trimming. warehouseOf is called only for its
    // refusal. Blank lines are skipped; other lines need a non-negative quantity and a key that
    // fits a movement.
    std::string supplier = trimmed(doc.text("CLPRV_O"));
    store::Table& s = t.supplierTable();
    if (supplier.empty() || !s.findKey(store::Value{supplier}) || trimmed(s.text("CLAVE_P")) != supplier)
        refuse("No existe el Proveedor " + supplier);
    warehouseOf(doc.text("NALMA_O"));
    for (const PurchaseLine& line : doc.lines) {
        if (line.isBlank())
            continue;
        if (line.quantity < Money())
            refuse(kMsgNegativeQuantity);
        if (!inventory::fitsMovementKey(line.key))
            refuse(inventory::longKeyMessage(line.key));
    }
}

// Writes the header texts into the header's current record (in edit or insert state): dates
// "dd/MM/yyyy", numbers as decimals; an empty text blanks the field; a field the table lacks
// (MONED_O in older tables) is left out.
void writeHeaderTexts(store::Table& t, const PurchaseDocument& doc)
{
    for (const auto& [name, value] : doc.header) {
        int f = t.fieldIndex(name);
        // CLDOC_O and STDOC_O are skipped because writeDocument sets them itself after this call.
        if (f < 0 || name == "CLDOC_O" || name == "STDOC_O")
            continue;
        if (trimmed(value).empty()) {
            t.clear(f);
            continue;
        }
        if (t.fields()[static_cast<std::size_t>(f)].type == store::FieldType::Date) {
            base::Date d = dateOf(value);
            // An unreadable date is stored blank rather than refused.
            if (d.empty())
                t.clear(f);
            else
                t.setDate(f, d);
            continue;
        }
        t.setText(f, value);
    }
}

// The fields needed to undo a stored line's stock and to find its movements.
struct StoredLine
{
    std::string key;
    Money quantity;
    Money unitCost;
    Money discount;
};

std::vector<StoredLine> storedLines(Tables& t, std::int64_t number)
{
    std::vector<StoredLine> out;
    store::Table& lines = *t.lines;
    lines.setRange(numberKey(number), numberKey(number));
    // The recNo check keeps an empty range out of the loop; the range is cancelled afterwards so
    // later lookups see the whole table.
    for (lines.first(); lines.recNo() != 0 && !lines.eof(); lines.next())
        out.push_back({trimmed(lines.text("CLPRO_OD")), moneyOf(lines, "CANTI_OD"), moneyOf(lines, "CUNIT_OD"),
                       moneyOf(lines, "PODES_OD")});
    lines.cancelRange();
    return out;
}

void removeStoredLines(Tables& t, std::int64_t number)
{
    store::Table& lines = *t.lines;
    lines.setRange(numberKey(number), numberKey(number));
    lines.first();
    // Removes while the cursor sits on a record of this number.
    while (lines.recNo() != 0 && !lines.eof() && lines.integer("CLDOC_OD") == number)
        lines.remove();
    lines.cancelRange();
}

// The receipt's own movements: the lines of its products whose reference is its number, whose
// origin is "C" and whose type is 51. They are looked up by product (the tag CLPRO_MI), so a
// deletion does not read the whole movement table.
void removeOwnMovements(Tables& t, std::int64_t number, const std::vector<StoredLine>& lines)
{
    store::Table& m = t.movementTable();
    // Each product is searched once, however many lines it has.
    std::set<std::string> keys;
    for (const StoredLine& l : lines)
        if (!l.key.empty())
            keys.insert(l.key);
    std::string reference = std::to_string(number);
    std::vector<std::int64_t> records;
    m.setTag("CLPRO_MI");
    for (const std::string& key : keys) {
        m.setRange(store::Value{key}, store::Value{key});
        // Record numbers are collected first and removed only after every range is closed, so
        // removing never disturbs the walk. The tag goes back to IMOVINV at the end.
        for (m.first(); m.recNo() != 0 && !m.eof(); m.next())
            if (trimmed(m.text("CLPRO_MI")) == key && trimmed(m.text("REFMO_MI")) == reference &&
                m.text("BANAF_MI") == "C" && m.integer("TIMOV_MI") == inventory::kPurchaseType)
                records.push_back(m.recNo());
        m.cancelRange();
    }
    for (std::int64_t rec : records)
        if (m.goTo(rec))
            m.remove();
    m.setTag("IMOVINV");
}

// Takes what a stored receipt brought in out of its products again: the quantities out of stock
// (floor 0) and the net costs out of the average, last line first.
void withdrawStock(Tables& t, const std::vector<StoredLine>& lines, Money documentDiscount)
{
    inventory::ProductStock stock(t.productTable());
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const StoredLine& l = *it;
        // Lines with zero quantity or an unknown product are skipped. The net cost uses the stored
        // document discount, which is the one the receipt was posted with.
        if (l.quantity == Money() || !stock.find(l.key))
            continue;
        Money net = netUnitCost(l.unitCost, documentDiscount, l.discount);
        Money quantity = l.quantity.rounded(inventory::kQuantityDecimals);
        // The average after taking the quantity out is computed from the current stock and average
        // before removeStock writes it in its callback.
        Money average =
            withdrawnAverage(moneyOf(stock.table(), "EXIST_I"), quantity, moneyOf(stock.table(), "CPROM_I"), net);
        stock.removeStock(l.key, quantity, [&](store::Table& p) { p.setNumber("CPROM_I", average.toDouble()); });
    }
}

Charge chargeOf(const PurchaseDocument& doc, std::int64_t number, const Totals& totals)
{
    Charge c;
    c.number = number;
    c.supplier = trimmed(doc.text("CLPRV_O"));
    c.name = doc.text("NOMBR_O");
    c.total = totals.total;
    // Unreadable dates become empty dates in the charge.
    c.date = dateOf(doc.text("FEDOC_O"));
    c.due = dateOf(doc.text("FEPAG_O"));
    return c;
}

} // namespace

PurchasePosting::PurchasePosting(base::FileSystem& fs, std::string dataFolder, int kind)
    : m_fs(fs), m_folder(std::move(dataFolder)), m_kind(kind)
{}

struct PurchasePosting::Impl
{
    // Lines (with a receipt's movements), a receipt's costs and stock, then the header in the
    // header's current record (in edit or insert state), under `number`.
    static void writeDocument(Tables& t, const PurchaseDocument& doc, std::int64_t number, Posted& posted)
    {
        const TypeRules& rules = rulesOf(doc.code);
        base::Date date = dateOf(doc.text("FEDOC_O"));
        base::Date received = dateOf(doc.text("FEREC_O"));
        std::string supplier = trimmed(doc.text("CLPRV_O"));
        int warehouse = warehouseOf(doc.text("NALMA_O"));
        Money documentDiscount = decimalOf(doc.text("DTOTA_O"));
        // The movement number is taken only when not already set; postChange sets it before
        // calling.
        if (rules.posts && posted.movement == 0)
            posted.movement = documents::nextNumber(t.movementTable(), inventory::movementNumbers());

        for (const PurchaseLine& line : doc.lines) {
            if (line.isBlank())
                continue;
            Money quantity = line.quantity.rounded(inventory::kQuantityDecimals);
            Money net = netUnitCost(line.unitCost, documentDiscount, line.discount);
            // A movement is written only for posting kinds and a non-zero quantity; the detail
            // line is written in every case.
            if (rules.posts && quantity != Money()) {
                inventory::MovementLine m;
                m.number = posted.movement;
                m.date = date;
                m.type = inventory::kPurchaseType;
                m.product = line.key;
                m.description = line.description;
                m.quantity = quantity;
                // The movement's cost is the net cost after both discounts, and its price is the
                // typed unit cost.
                m.unitCost = net;
                m.unitPrice = line.unitCost;
                m.warehouse = warehouse;
                m.reference = std::to_string(number);
                m.counterpart = supplier;
                m.counterpartAsTyped = supplier;
                m.origin = "C";
                inventory::writeMovement(t.movementTable(), m);
            }
            store::Table& l = *t.lines;
            l.append();
            l.setInteger("CLDOC_OD", number);
            l.setText("CLPRO_OD", line.key);
            l.setText("DESCR_OD", line.description);
            // Quantity is stored at kQuantityDecimals, cost and discount as 4-decimal texts, and
            // the received date as the line's FEDOC_OD.
            l.setText("CANTI_OD", quantity.toString(inventory::kQuantityDecimals));
            l.setText("CUNIT_OD", line.unitCost.toString(4));
            l.setText("PODES_OD", line.discount.toString(4));
            l.setInteger("NALMA_OD", warehouse);
            if (!received.empty())
                l.setDate("FEDOC_OD", received);
            l.post();
        }

        if (rules.posts) {
            inventory::ProductStock stock(t.productTable());
            for (const PurchaseLine& line : doc.lines) {
                if (line.isBlank() || line.quantity == Money())
                    continue;
                Money net = netUnitCost(line.unitCost, documentDiscount, line.discount);
                // The product's last cost ULCOS_I becomes the net cost. Unknown products are
                // counted in posted rather than refused.
                bool found = stock.apply(line.key, inventory::kPurchaseType, line.quantity, net,
                                         [&](store::Table& p) { p.setNumber("ULCOS_I", net.toDouble()); });
                if (!found)
                    ++posted.unknownProducts;
            }
        }

        store::Table& h = *t.header;
        writeHeaderTexts(h, doc);
        h.setInteger("CLDOC_O", number);
        // Status "C" is set and the totals are stored as 2-decimal texts.
        h.setText("STDOC_O", "C");
        h.setText("SUBTO_O", posted.totals.subtotal.toString(2));
        h.setText("IMPMO_O", posted.totals.tax.toString(2));
        h.setText("IMDOC_O", posted.totals.total.toString(2));
        h.post();
    }
};

Posted PurchasePosting::postNew(const PurchaseDocument& doc)
{
    const documents::DocumentKind& kind = purchaseKinds().at(static_cast<std::size_t>(m_kind));
    Tables t(m_fs, m_folder, kind);
    const TypeRules& rules = rulesOf(kind.code);
    check(t, doc);
    Posted posted;
    // The number is taken again under the company lock: one another workstation saved meanwhile
    // moves this document to the next free number.
    std::int64_t number = doc.number;
    // The typed number is kept when positive and free; 0, or a number already taken, gets the next
    // free number.
    if (number <= 0 || t.header->findKey(numberKey(number)))
        number = documents::nextNumber(*t.header, kDocumentNumbers);
    posted.number = number;
    posted.totals = doc.totals();
    // The charge and the supplier's balance are written before the header is appended.
    if (rules.posts) {
        t.payables.addCharge(chargeOf(doc, number, posted.totals));
        t.payables.moveSupplier(doc.text("CLPRV_O"), posted.totals.total, dateOf(doc.text("FEDOC_O")));
    }
    t.header->append();
    Impl::writeDocument(t, doc, number, posted);
    return posted;
}

Posted PurchasePosting::postChange(const PurchaseDocument& doc, std::int64_t number)
{
    const documents::DocumentKind& kind = purchaseKinds().at(static_cast<std::size_t>(m_kind));
    Tables t(m_fs, m_folder, kind);
    const TypeRules& rules = rulesOf(kind.code);
    if (!t.header->findKey(numberKey(number)))
        refuse("El documento " + std::to_string(number) + " ya no existe");
    // The old supplier, total and discount are read before anything changes, because the undo
    // below needs the values the receipt was posted with.
    std::string oldSupplier = trimmed(t.header->text("CLPRV_O"));
    Money previousTotal = moneyOf(*t.header, "IMDOC_O");
    Money oldDiscount = moneyOf(*t.header, "DTOTA_O");
    check(t, doc);
    Posted posted;
    posted.number = number;
    posted.totals = doc.totals();

    std::vector<StoredLine> old = storedLines(t, number);
    if (rules.posts) {
        t.payables.updateCharge(chargeOf(doc, number, posted.totals));
        // What the receipt charged before leaves the supplier it was charged to.
        t.payables.moveSupplier(oldSupplier, -previousTotal);
        t.payables.moveSupplier(doc.text("CLPRV_O"), posted.totals.total, dateOf(doc.text("FEDOC_O")));
        withdrawStock(t, old, oldDiscount);
        // The new lines get a number of their own, taken before the old ones leave: a receipt's
        // movements never come back under the number they had.
        posted.movement = documents::nextNumber(t.movementTable(), inventory::movementNumbers());
        removeOwnMovements(t, number, old);
    }
    removeStoredLines(t, number);
    // The header is found again before edit, because the work above may have moved its cursor.
    t.header->findKey(numberKey(number));
    t.header->edit();
    Impl::writeDocument(t, doc, number, posted);
    return posted;
}

DeleteOutcome PurchasePosting::remove(std::int64_t number)
{
    const documents::DocumentKind& kind = purchaseKinds().at(static_cast<std::size_t>(m_kind));
    Tables t(m_fs, m_folder, kind);
    const TypeRules& rules = rulesOf(kind.code);
    // A number not in the header gives NotFound and writes nothing.
    if (!t.header->findKey(numberKey(number)))
        return DeleteOutcome::NotFound;
    std::vector<StoredLine> lines = storedLines(t, number);
    if (rules.posts) {
        // The ledger is asked first: a refused deletion changes nothing at all.
        if (!t.payables.releaseForDeletion(number))
            return DeleteOutcome::HasPayments;
        // The header is found again to read the supplier, total and discount the receipt was
        // posted with.
        t.header->findKey(numberKey(number));
        std::string supplier = trimmed(t.header->text("CLPRV_O"));
        Money total = moneyOf(*t.header, "IMDOC_O");
        withdrawStock(t, lines, moneyOf(*t.header, "DTOTA_O"));
        removeOwnMovements(t, number, lines);
        t.payables.moveSupplier(supplier, -total);
        auto remarks = t.open("compobs.dbf", "CLDOC_CO");
        // Every observation record of the number is removed. Kinds that do not post remove only
        // lines and header.
        while (remarks->findKey(numberKey(number)))
            remarks->remove();
    }
    removeStoredLines(t, number);
    if (t.header->findKey(numberKey(number)))
        t.header->remove();
    return DeleteOutcome::Deleted;
}

bool PurchasePosting::generatePayable(std::int64_t number)
{
    const documents::DocumentKind& kind = purchaseKinds().at(static_cast<std::size_t>(m_kind));
    // False for kinds that do not post, for a number not stored, and for a document that already
    // has its charge.
    if (!rulesOf(kind.code).posts)
        return false;
    PurchaseDocument doc;
    if (!read(number, doc))
        return false;
    Tables t(m_fs, m_folder, kind);
    if (t.payables.findCharge(number))
        return false;
    // The total comes from the stored lines and the header percents, not from the stored IMDOC_O.
    t.payables.addCharge(chargeOf(doc, number, doc.totals()));
    return true;
}

bool PurchasePosting::read(std::int64_t number, PurchaseDocument& doc)
{
    const documents::DocumentKind& kind = purchaseKinds().at(static_cast<std::size_t>(m_kind));
    Tables t(m_fs, m_folder, kind);
    if (!t.header->findKey(numberKey(number)))
        return false;
    doc = {};
    doc.code = kind.code;
    doc.number = number;
    // Every header field is copied as text, CLDOC_O and STDOC_O included.
    for (const store::FieldDef& f : t.header->fields())
        doc.header.emplace_back(f.name, t.header->text(f.name));
    store::Table& l = *t.lines;
    l.setRange(numberKey(number), numberKey(number));
    for (l.first(); l.recNo() != 0 && !l.eof(); l.next())
        doc.lines.push_back({moneyOf(l, "CANTI_OD"), trimmed(l.text("CLPRO_OD")), l.text("DESCR_OD"),
                             moneyOf(l, "CUNIT_OD"), moneyOf(l, "PODES_OD")});
    l.cancelRange();
    return true;
}

} // namespace purchases
