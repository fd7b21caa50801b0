/*
 * Posts sales documents to the company's files: new saves, changes, cancellations, deletions, a
 * late receivable and reading a document back. Every operation opens its own tables for the kind
 * chosen at construction (an index into salesKinds()) and finds the header by its number. A save
 * writes the header and each accepted line and, where the type's rules say so, moves stock and the
 * product's yearly sales counters, writes movement lines with the document number as reference and
 * origin "F", and charges the customer. A change, cancel or delete first undoes those effects from
 * the stored lines, finding its own movements by that same reference.
 */
#include "sales/posting.h"

#include "base/date.h"
#include "documents/numbering.h"
#include "documents/postingtables.h"
#include "inventory/stock.h"
#include "receivables/ledger.h"
#include "sales/types.h"
#include "store/error.h"
#include "store/table.h"

#include <memory>
#include <set>

namespace sales {

// ---- the document as data -------------------------------------------------------------------

std::string SalesDocument::text(const std::string& field) const
{
    // Linear search over the header pairs; the first pair with that name wins, and a field never
    // set reads as an empty string.
    for (const auto& [name, value] : header)
        if (name == field)
            return value;
    return {};
}

// Replaces the first pair with that name, or appends one, so set never creates a duplicate name.
void SalesDocument::set(const std::string& field, const std::string& value)
{
    for (auto& [name, v] : header)
        if (name == field) {
            v = value;
            return;
        }
    header.emplace_back(field, value);
}

Totals SalesDocument::totals() const
{
    // Only quantity, price, discount and cost reach the totals; key, description and unit play no
    // part.
    std::vector<LineValues> values;
    for (const SalesLine& l : lines)
        values.push_back({l.quantity, l.price, l.discount, l.cost});
    // The document-wide discount fields and the tax rate come straight from the header texts, so
    // totals can be recomputed from a read document as well as one being edited.
    return computeTotals(values, {text("DECOT_F"), text("DESFI_F"), text("IMIM1_F")});
}

namespace {

using base::Money;

// Each pair is the tag and the number field that nextNumber uses to take the next free document or
// movement number.
const documents::NumberField kDocumentNumbers{"INUMENC", "CLDOC_F"};
const documents::NumberField kMovementNumbers{"IMOVINV", "CLDOC_MI"};

// Number keys are matched as doubles, so document 42 is looked up as 42.0.
store::Value numberKey(std::int64_t n)
{
    return store::Value{static_cast<double>(n)};
}

Money moneyOf(const store::Table& t, const char* field)
{
    int f = t.fieldIndexOrThrow(field);
    // A blank field and a text that does not parse both read as zero, so a damaged amount never
    // throws here.
    return t.isBlank(f) ? Money() : Money::parse(t.getText(f)).value_or(Money());
}

std::string trimmed(std::string s)
{
    // Only spaces are stripped, trailing first and then leading: "  A1  " gives "A1", and all
    // spaces give "".
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    std::size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

base::Date dateOf(const std::string& text)
{
    auto d = base::parseDateText(text);
    // A text that does not parse, or parses to an impossible date, gives an empty Date, which
    // callers treat as no date.
    return d && base::isValidDate(*d) ? *d : base::Date{};
}

// The currency value a document charges with; a document that names none is in national money.
std::string currencyValue(const std::string& text)
{
    // A blank DIVIS_F becomes "1", so amounts are taken at par; a non-blank text is passed on
    // untrimmed.
    return trimmed(text).empty() ? std::string("1") : text;
}

// What a stored document charged its customer (the amount its save added to the balance).
Money chargedAmount(const store::Table& header)
{
    // Recomputed from the stored subtotal, tax rate and currency value, so this matches what the
    // save added only while those fields stay as saved.
    return customerAmount(moneyOf(header, "SUBTO_F"), header.text("IMIM1_F"), currencyValue(header.text("DIVIS_F")));
}

// The header, line, movement and product tables of the kind, plus the receivables ledger of the
// same data folder.
struct Tables : documents::PostingTables
{
    Tables(base::FileSystem& fs, const std::string& folder, const documents::DocumentKind& kind)
        : PostingTables(fs, folder, kind, "INUMENC", "CLDOC_FD"), ledger(fs, folder)
    {}
    receivables::Ledger ledger;
};

// Writes the header texts into the header's current record (in edit or insert state): texts as
// the window holds them, dates "dd/MM/yyyy", numbers as decimals; an empty text blanks the field.
void writeHeaderTexts(store::Table& t, const SalesDocument& doc)
{
    for (const auto& [name, value] : doc.header) {
        int f = t.fieldIndex(name);
        // Fields the header table lacks are ignored; the number and the status are set by
        // writeDocument and never taken from the window's texts.
        if (f < 0 || name == "CLDOC_F" || name == "STATU_F")
            continue;
        // Blank, or only spaces, clears the field instead of storing spaces.
        if (trimmed(value).empty()) {
            t.clear(f);
            continue;
        }
        // A date field given an impossible date is cleared rather than rejected.
        if (t.fields()[static_cast<std::size_t>(f)].type == store::FieldType::Date) {
            base::Date d = dateOf(trimmed(value));
            if (d.empty())
                t.clear(f);
            else
                t.setDate(f, d);
            continue;
        }
        // Other fields are stored untrimmed, exactly as the window holds them.
        t.setText(f, value);
    }
}

struct StoredLine
{
    // Trimmed product key; kCommentKey marks a comment line, which has no stock effect.
    std::string key;
    Money quantity;
    Money price;         // unit price
    double discount = 0; // percent
};

std::vector<StoredLine> storedLines(Tables& t, std::int64_t number)
{
    std::vector<StoredLine> out;
    store::Table& lines = *t.lines;
    // The line table's range is its document number, so first..eof walks only this document's
    // lines; the range is cancelled before returning.
    lines.setRange(numberKey(number), numberKey(number));
    for (lines.first(); lines.recNo() != 0 && !lines.eof(); lines.next())
        out.push_back({trimmed(lines.text("CLPRO_FD")), moneyOf(lines, "CANTI_FD"), moneyOf(lines, "PUNPR_FD"),
                       lines.isBlank(lines.fieldIndexOrThrow("PDES1_FD")) ? 0.0 : lines.number("PDES1_FD")});
    lines.cancelRange();
    return out;
}

void removeStoredLines(Tables& t, std::int64_t number)
{
    store::Table& lines = *t.lines;
    lines.setRange(numberKey(number), numberKey(number));
    lines.first();
    // Relies on remove() landing on the next record, so the loop stops at the first line of
    // another document or when none is left.
    while (lines.recNo() != 0 && lines.integer("CLDOC_FD") == number)
        lines.remove();
    lines.cancelRange();
}

// The document's own movements: lines of its products whose reference is its number, whose
// origin is "F" and whose type is its type; and every record of their movement numbers (the
// movement header with them).
void removeOwnMovements(Tables& t, std::int64_t number, int type, const std::vector<StoredLine>& lines)
{
    // A type with no movement type writes no movements, so there is nothing of its own to find.
    if (type == 0)
        return;
    store::Table& m = t.movementTable();
    std::set<std::int64_t> movementNumbers;
    std::set<std::string> keys;
    // Keys are collected once each, so a product sold on several lines is searched only once.
    for (const StoredLine& l : lines)
        if (l.key != kCommentKey && !l.key.empty())
            keys.insert(l.key);
    // Must match the reference writeDocument stores: the plain decimal number, e.g. "42".
    std::string reference = std::to_string(number);
    // First pass by product key finds candidate movement numbers; only records matching reference,
    // origin "F" and type count.
    m.setTag("CLPRO_MI");
    for (const std::string& key : keys) {
        m.setRange(store::Value{key}, store::Value{key});
        for (m.first(); m.recNo() != 0 && !m.eof(); m.next()) {
            if (trimmed(m.text("CLPRO_MI")) == key && trimmed(m.text("REFMO_MI")) == reference &&
                m.text("BANAF_MI") == "F" && m.integer("TIMOV_MI") == type)
                movementNumbers.insert(m.integer("CLDOC_MI"));
        }
        m.cancelRange();
    }
    // Second pass by movement number removes every record under it, including a movement header
    // record that has no product key.
    m.setTag("IMOVINV");
    for (std::int64_t mov : movementNumbers) {
        m.setRange(numberKey(mov), numberKey(mov));
        m.first();
        while (m.recNo() != 0 && m.integer("CLDOC_MI") == mov)
            m.remove();
        m.cancelRange();
    }
}

// Undoes what saving did to stock: the stock an invoice or delivery note took is given back and
// its yearly sales taken back; the goods a return brought in are taken out again and its yearly
// sales restored.
void undoStock(Tables& t, const TypeRules& rules, const std::vector<StoredLine>& lines)
{
    // Types that neither take stock nor return goods never touched stock on saving.
    if (!rules.takesStock && !rules.returnsGoods)
        return;
    inventory::ProductStock stock(t.productTable());
    for (const StoredLine& l : lines) {
        if (l.key == kCommentKey || l.key.empty())
            continue;
        double quantity = l.quantity.toDouble();
        if (rules.takesStock) {
            // Mirrors the save: a sale added the undiscounted gross (price 10 × quantity 3 adds
            // 30) to VANMO_I, so the same 30 is subtracted.
            Money gross = l.price * quantity;
            stock.addStock(l.key, l.quantity, [&](store::Table& p) {
                p.setText("VANCA_I", (moneyOf(p, "VANCA_I") - l.quantity).toString(4));
                p.setText("VANMO_I", (moneyOf(p, "VANMO_I") - gross).toString(4));
            });
        } else {
            // A return took the discounted line amount off VANMO_I when saved, so that amount is
            // added back.
            Money amount = lineAmount(quantity, l.price, l.discount);
            stock.removeStock(l.key, l.quantity, [&](store::Table& p) {
                p.setText("VANCA_I", (moneyOf(p, "VANCA_I") + l.quantity).toString(4));
                p.setText("VANMO_I", (moneyOf(p, "VANMO_I") + amount).toString(4));
            });
        }
    }
}

} // namespace

// `kind` indexes salesKinds(); every operation looks it up with at(), so an index out of range
// throws.
SalesPosting::SalesPosting(base::FileSystem& fs, std::string dataFolder, int kind)
    : m_fs(fs), m_folder(std::move(dataFolder)), m_kind(kind)
{}

struct SalesPosting::Impl
{
    // Writes header, lines, stock and movement lines of a document into the header's current
    // record (in edit or insert state) under `number`.
    static bool writeDocument(Tables& t, const SalesDocument& doc, std::int64_t number, const Totals& totals,
                              std::int64_t movementNumber)
    {
        // The rules come from the document's own code, while postNew and postChange take theirs
        // from the kind.
        const TypeRules& rules = rulesOf(doc.code);
        store::Table& h = *t.header;
        writeHeaderTexts(h, doc);
        h.setInteger("CLDOC_F", number);
        h.setText("SUBTO_F", totals.subtotal.toString(2));
        h.setText("IMIM2_F", totals.tax.toString(2));
        h.setText("IMTOD_F", totals.total.toString(2));
        h.setText("COSTO_F", totals.cost.toString(2));
        // A return is always stored with status "P", whatever the window sent.
        if (doc.code == 'D')
            h.setText("STATU_F", "P");
        // The header is posted before the lines, so each line is written after its header record
        // exists.
        h.post();

        base::Date date = dateOf(doc.text("FEDOC_F"));
        std::string customer = doc.text("CLCLI_F");
        std::string reference = std::to_string(number);
        // Warehouse 1 unless NALMA_F parses as a decimal, which is rounded to a whole number: "3"
        // gives 3.
        long long warehouse = 1;
        if (auto w = base::Decimal::parse(doc.text("NALMA_F")))
            warehouse = std::stoll(w->rounded(0).toString());
        bool incomplete = false;
        for (const SalesLine& line : doc.lines) {
            // A line left empty (Down on the last line opens one) is no line at all.
            if (line.key.empty() && trimmed(line.description).empty() && line.quantity == 0)
                continue;
            // A product line needs a positive quantity, a key and a description; a comment line is
            // always accepted. Any other line is dropped and marks the save incomplete.
            bool accepted =
                (line.quantity > 0 && !line.key.empty() && !trimmed(line.description).empty()) || line.isComment();
            if (!accepted) {
                incomplete = true;
                continue;
            }
            Money quantity = Money::fromDouble(line.quantity);
            Money unitCost = unitCostOf(line.cost, line.quantity);
            // Comment lines skip the catalogue, stock and movements and are stored as lines only.
            if (!line.isComment()) {
                inventory::ProductStock stock(t.productTable());
                if (!stock.find(line.key))
                    continue; // a product no longer in the catalogue is not sold
                if (rules.takesStock || rules.returnsGoods) {
                    // The key must fit the movement table's key; otherwise the whole save is
                    // abandoned by the throw, which leaves postNew or postChange.
                    if (!inventory::fitsMovementKey(line.key))
                        throw store::Error(store::Error::Kind::InvalidOperation, inventory::longKeyMessage(line.key));
                    Money amount = lineAmount(line.quantity, line.price, line.discount);
                    // The sales counters take the gross for a sale but the discounted amount for a
                    // return; undoStock reverses them the same way.
                    Money gross = line.price * line.quantity;
                    if (rules.takesStock)
                        stock.removeStock(line.key, quantity, [&](store::Table& p) {
                            p.setText("VANCA_I", (moneyOf(p, "VANCA_I") + quantity).toString(4));
                            p.setText("VANMO_I", (moneyOf(p, "VANMO_I") + gross).toString(4));
                        });
                    else
                        stock.addStock(line.key, quantity, [&](store::Table& p) {
                            p.setText("VANCA_I", (moneyOf(p, "VANCA_I") - quantity).toString(4));
                            p.setText("VANMO_I", (moneyOf(p, "VANMO_I") - amount).toString(4));
                        });
                    inventory::MovementLine m;
                    // All lines of one document share this one movement number, which is how
                    // removeOwnMovements removes them together.
                    m.number = movementNumber;
                    m.date = date;
                    m.type = rules.movementType;
                    m.product = line.key;
                    m.description = line.description;
                    m.quantity = quantity;
                    m.unitCost = unitCost;
                    m.unitPrice = line.price;
                    m.warehouse = static_cast<int>(warehouse);
                    // reference and origin "F" are what removeOwnMovements matches on to find this
                    // document's movements later.
                    m.reference = reference;
                    m.counterpart = customer;
                    m.counterpartAsTyped = customer;
                    m.origin = "F";
                    m.salesperson = doc.text("CLVEN_F");
                    inventory::writeMovement(t.movementTable(), m);
                }
            }
            // Lines whose product was not found never reach here, so they are neither stored nor
            // counted as incomplete.
            store::Table& l = *t.lines;
            l.append();
            l.setInteger("CLDOC_FD", number);
            l.setText("CLPRO_FD", line.key);
            // Quantities are stored with 3 decimals, prices and unit cost with 4; an empty date
            // leaves FEDOC_FD unset.
            l.setText("CANTI_FD", quantity.toString(3));
            l.setText("DEPRO_FD", line.description);
            l.setText("PUNPR_FD", line.price.toString(4));
            l.setText("COPRO_FD", unitCost.toString(4));
            l.setNumber("PDES1_FD", line.discount);
            l.setText("UNIDA_FD", line.unit);
            if (!date.empty())
                l.setDate("FEDOC_FD", date);
            l.post();
        }
        // True when at least one non-empty line was dropped as not accepted.
        return incomplete;
    }

    static receivables::Charge chargeOf(const SalesDocument& doc, std::int64_t number, const Totals& totals)
    {
        receivables::Charge c;
        c.number = number;
        c.customer = doc.text("CLCLI_F");
        c.name = doc.text("NOMBR_F");
        c.total = totals.total;
        c.date = dateOf(doc.text("FEDOC_F"));
        c.due = dateOf(doc.text("FEVEN_F"));
        return c;
    }

    // The balance moves by this amount, built from the subtotal, the tax rate and the currency
    // value; the charge itself carries totals.total.
    static Money amountOf(const SalesDocument& doc, const Totals& totals)
    {
        return customerAmount(totals.subtotal, doc.text("IMIM1_F"), currencyValue(doc.text("DIVIS_F")));
    }
};

Posted SalesPosting::postNew(const SalesDocument& doc)
{
    const documents::DocumentKind& kind = salesKinds().at(static_cast<std::size_t>(m_kind));
    Tables t(m_fs, m_folder, kind);
    const TypeRules& rules = rulesOf(kind.code);
    Posted posted;
    // The number is taken again under the company lock: one another workstation saved meanwhile
    // moves this document to the next free number.
    std::int64_t number = doc.number;
    // A number of zero or less, or one already in the header table, is replaced by the next free
    // number; posted.number tells the caller which was used.
    if (number <= 0 || t.header->findKey(numberKey(number)))
        number = documents::nextNumber(*t.header, kDocumentNumbers);
    posted.number = number;
    Totals totals = doc.totals();
    posted.totals = totals;

    // Stays 0 for types without a movement type; writeDocument then writes no movement lines for
    // them.
    std::int64_t movementNumber = 0;
    if (rules.movementType != 0) {
        movementNumber = documents::nextNumber(t.movementTable(), kMovementNumbers);
        store::Table& m = t.movementTable();
        // Only invoices fill the movement header's type, date, reference and customer; other kinds
        // post a header with just the number.
        if (!doc.generated) {
            // The movement header; a generated invoice writes none.
            m.append();
            m.setInteger("CLDOC_MI", movementNumber);
            if (kind.code == 'F') {
                m.setInteger("TIMOV_MI", rules.movementType);
                base::Date date = dateOf(doc.text("FEDOC_F"));
                if (!date.empty())
                    m.setDate("FEDOC_MI", date);
                m.setText("REFMO_MI", std::to_string(number));
                m.setText("CLCOP_MI", doc.text("CLCLI_F"));
            }
            m.post();
        }
    }
    // The charge is added before the header and lines are written, and the balance moves after
    // them.
    if (rules.receivable)
        t.ledger.addCharge(Impl::chargeOf(doc, number, totals));
    t.header->append();
    posted.incomplete = Impl::writeDocument(t, doc, number, totals, movementNumber);
    // customerFound reports whether the ledger found the customer whose balance it was asked to
    // move.
    if (rules.receivable)
        posted.customerFound =
            t.ledger.moveBalance(doc.text("CLCLI_F"), Impl::amountOf(doc, totals), dateOf(doc.text("FEDOC_F")));
    return posted;
}

Posted SalesPosting::postChange(const SalesDocument& doc, std::int64_t number)
{
    const documents::DocumentKind& kind = salesKinds().at(static_cast<std::size_t>(m_kind));
    Tables t(m_fs, m_folder, kind);
    const TypeRules& rules = rulesOf(kind.code);
    Posted posted;
    posted.number = number;
    // A vanished document is an error here, unlike cancel and remove, which report NotFound.
    if (!t.header->findKey(numberKey(number)))
        throw store::Error(store::Error::Kind::InvalidOperation,
                           "El documento " + std::to_string(number) + " ya no existe");
    // A return or a credit note keeps what it was saved with.
    if (kind.code == 'D' || kind.code == 'N')
        return posted;
    // Customer and charged amount are captured before anything is rewritten, so the old balance
    // can be taken off the old customer.
    std::string oldCustomer = trimmed(t.header->text("CLCLI_F"));
    Money oldAmount = chargedAmount(*t.header);

    // The stored lines are read once and drive both undoing stock and finding the old movements
    // before the lines are removed.
    std::vector<StoredLine> old = storedLines(t, number);
    undoStock(t, rules, old);
    removeOwnMovements(t, number, rules.movementType, old);
    removeStoredLines(t, number);

    Totals totals = doc.totals();
    posted.totals = totals;
    // The rewritten lines get a new movement number; no movement header record is written here,
    // unlike postNew.
    std::int64_t movementNumber =
        rules.movementType != 0 ? documents::nextNumber(t.movementTable(), kMovementNumbers) : 0;
    if (rules.receivable)
        t.ledger.updateCharge(Impl::chargeOf(doc, number, totals));
    // Repositions the header on the document's record, since writeDocument writes into the current
    // record in edit state.
    t.header->findKey(numberKey(number));
    t.header->edit();
    posted.incomplete = Impl::writeDocument(t, doc, number, totals, movementNumber);
    // The old amount leaves the old customer and the new amount goes to the new one; with the same
    // customer, 100 before and 120 after moves the balance by +20.
    if (rules.receivable) {
        // What the document charged before leaves the customer it was charged to.
        t.ledger.moveBalance(oldCustomer, -oldAmount);
        posted.customerFound =
            t.ledger.moveBalance(doc.text("CLCLI_F"), Impl::amountOf(doc, totals), dateOf(doc.text("FEDOC_F")));
    }
    return posted;
}

CancelOutcome SalesPosting::cancel(std::int64_t number)
{
    const documents::DocumentKind& kind = salesKinds().at(static_cast<std::size_t>(m_kind));
    Tables t(m_fs, m_folder, kind);
    const TypeRules& rules = rulesOf(kind.code);
    if (!t.header->findKey(numberKey(number)))
        return CancelOutcome::NotFound;
    // Cancelling twice would undo stock and balance twice, so an exact "C" status stops here.
    if (t.header->text("STATU_F") == "C")
        return CancelOutcome::AlreadyCancelled;
    // Cancelling gives stock back and reduces the balance, but keeps the lines, the movements and
    // the charge in the ledger.
    undoStock(t, rules, storedLines(t, number));
    // Positions the header on the document again before reading its customer and amounts and
    // editing it.
    t.header->findKey(numberKey(number));
    if (rules.receivable)
        t.ledger.moveBalance(trimmed(t.header->text("CLCLI_F")), -chargedAmount(*t.header));
    t.header->edit();
    t.header->setText("STATU_F", "C");
    t.header->post();
    return CancelOutcome::Cancelled;
}

DeleteOutcome SalesPosting::remove(std::int64_t number)
{
    const documents::DocumentKind& kind = salesKinds().at(static_cast<std::size_t>(m_kind));
    Tables t(m_fs, m_folder, kind);
    const TypeRules& rules = rulesOf(kind.code);
    if (!t.header->findKey(numberKey(number)))
        return DeleteOutcome::NotFound;
    // The ledger is asked first: a refused deletion changes nothing at all.
    if (kind.code == 'F' && !t.ledger.releaseForDeletion(number))
        return DeleteOutcome::HasCollections;
    // A cancelled document already had its stock and balance undone by cancel, so only its records
    // are removed.
    bool cancelled = t.header->text("STATU_F") == "C";
    std::vector<StoredLine> lines = storedLines(t, number);
    if (!cancelled) {
        undoStock(t, rules, lines);
        t.header->findKey(numberKey(number));
        if (rules.receivable)
            t.ledger.moveBalance(trimmed(t.header->text("CLCLI_F")), -chargedAmount(*t.header));
    }
    // Movements and lines are removed whether or not the document was cancelled, since cancel left
    // both in place.
    removeOwnMovements(t, number, rules.movementType, lines);
    removeStoredLines(t, number);
    if (t.header->findKey(numberKey(number)))
        t.header->remove();
    return DeleteOutcome::Deleted;
}

bool SalesPosting::generateReceivable(std::int64_t number)
{
    const documents::DocumentKind& kind = salesKinds().at(static_cast<std::size_t>(m_kind));
    Tables t(m_fs, m_folder, kind);
    // Refuses a missing document or one that already has a charge, so a charge is never added
    // twice.
    if (!t.header->findKey(numberKey(number)) || t.ledger.hasCharge(number))
        return false;
    SalesDocument doc;
    // read opens its own tables, so this header stays positioned on the document for IMTOD_F
    // below.
    read(number, doc);
    receivables::Charge c;
    c.number = number;
    c.customer = doc.text("CLCLI_F");
    c.name = doc.text("NOMBR_F");
    // The charge takes the stored total rather than recomputing it from the read lines.
    c.total = moneyOf(*t.header, "IMTOD_F");
    c.date = dateOf(doc.text("FEDOC_F"));
    c.due = dateOf(doc.text("FEVEN_F"));
    t.ledger.addCharge(c);
    return true;
}

bool SalesPosting::read(std::int64_t number, SalesDocument& doc)
{
    const documents::DocumentKind& kind = salesKinds().at(static_cast<std::size_t>(m_kind));
    Tables t(m_fs, m_folder, kind);
    if (!t.header->findKey(numberKey(number)))
        return false;
    // The document is reset first, so nothing of a previous content survives; on false it is left
    // untouched.
    doc = {};
    doc.code = kind.code;
    doc.number = number;
    // Every header field is copied as text in table order, including number and status.
    for (const store::FieldDef& f : t.header->fields())
        doc.header.emplace_back(f.name, t.header->text(f.name));
    store::Table& l = *t.lines;
    l.setRange(numberKey(number), numberKey(number));
    for (l.first(); l.recNo() != 0 && !l.eof(); l.next()) {
        SalesLine line;
        // Blank quantity and discount read as zero.
        line.quantity = l.isBlank(l.fieldIndexOrThrow("CANTI_FD")) ? 0 : l.number("CANTI_FD");
        line.key = trimmed(l.text("CLPRO_FD"));
        line.description = l.text("DEPRO_FD");
        line.unit = l.text("UNIDA_FD");
        line.price = moneyOf(l, "PUNPR_FD");
        line.discount = l.isBlank(l.fieldIndexOrThrow("PDES1_FD")) ? 0 : l.number("PDES1_FD");
        // COPRO_FD holds the unit cost, so line.cost is the line's total cost: unit cost 2.5 ×
        // quantity 4 gives 10.
        line.cost = moneyOf(l, "COPRO_FD") * line.quantity;
        doc.lines.push_back(line);
    }
    l.cancelRange();
    return true;
}

} // namespace sales
