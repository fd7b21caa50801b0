/*
 * Keeps a purchase's charge in the payables table Cuepagar.dbf, and the supplier's balance and
 * purchase total in Proveedo.dbf, in step with the purchase. Both tables open on first use, on the
 * NUCOM and ICLAPRO tags. A charge is the entry with status "C" whose trimmed NUDOC_CP equals the
 * purchase number. findCharge leaves the table on that record, which hasPayments and updateCharge
 * read right after calling it. A charge can be deleted only when no payment has touched it.
 */
#include "purchases/cargo.h"

#include "store/table.h"

#include <vector>

namespace purchases {

namespace {

constexpr const char* kStatusCharge = "C";
constexpr const char* kPurchaseConcept = "51";

std::string numberText(std::int64_t number)
{
    return std::to_string(number);
}

// Strips leading and trailing spaces only, since text fields come back padded.
std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    std::size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

void setMoney(store::Table& t, const char* field, base::Money m)
{
    t.setNumber(field, m.toDouble());
}

base::Money moneyOf(const store::Table& t, const char* field)
{
    // A blank or unparseable field reads as zero.
    return base::Money::parse(t.text(field)).value_or(base::Money());
}

void setDateOrBlank(store::Table& t, const char* field, base::Date d)
{
    // An empty date clears the field instead of storing a date.
    if (d.empty())
        t.clear(t.fieldIndexOrThrow(field));
    else
        t.setDate(field, d);
}

void writeCharge(store::Table& t, const Charge& c)
{
    t.setText("CLPRO_CP", c.supplier);
    t.setText("NOMBR_CP", c.name);
    t.setText("STATU_CP", kStatusCharge);
    t.setText("TIMOV_CP", kPurchaseConcept);
    t.setText("CONCE_CP", "Compra");
    t.setText("NUCOM_CP", numberText(c.number));
    // The same number goes into both fields; findCharge ranges by it on the NUCOM tag and then
    // checks NUDOC_CP.
    t.setText("NUDOC_CP", numberText(c.number));
    setDateOrBlank(t, "FEAPL_CP", c.date);
    setDateOrBlank(t, "FEVEN_CP", c.due);
    setMoney(t, "IMCUE_CP", c.total);
    setMoney(t, "CARGO_CP", c.total);
    t.setText("OPERA_CP", "C");
}

} // namespace

Payables::Payables(base::FileSystem& fs, const std::string& dataFolder) : m_fs(fs), m_folder(dataFolder)
{}

Payables::~Payables() = default;

store::Table& Payables::entries()
{
    if (!m_entries) {
        store::OpenOptions o;
        o.tag = "NUCOM";
        m_entries = store::openTable(m_fs, m_folder, "Cuepagar.dbf", o);
    }
    return *m_entries;
}

store::Table& Payables::suppliers()
{
    if (!m_suppliers) {
        store::OpenOptions o;
        o.tag = "ICLAPRO";
        m_suppliers = store::openTable(m_fs, m_folder, "Proveedo.dbf", o);
    }
    return *m_suppliers;
}

bool Payables::findCharge(std::int64_t number)
{
    store::Table& t = entries();
    std::string key = numberText(number);
    t.setRange(store::Value{key}, store::Value{key});
    // The recNo() != 0 test stops the loop at once when the range is empty.
    for (t.first(); t.recNo() != 0 && !t.eof(); t.next()) {
        if (t.text("STATU_CP") == kStatusCharge && trimmed(t.text("NUDOC_CP")) == key) {
            // The record number is kept across cancelRange so that the table is left on the
            // charge.
            std::int64_t record = t.recNo();
            t.cancelRange();
            t.goTo(record);
            return true;
        }
    }
    t.cancelRange();
    return false;
}

bool Payables::hasPayments(std::int64_t number)
{
    // A balance that differs from the charged amount means payments: for example, charge 1,000 and
    // balance 600 gives true. Otherwise, any entry of the purchase with operation "A" counts.
    if (findCharge(number) && moneyOf(entries(), "SALDO_CP") != moneyOf(entries(), "IMCUE_CP"))
        return true;
    store::Table& t = entries();
    std::string key = numberText(number);
    t.setRange(store::Value{key}, store::Value{key});
    bool credit = false;
    for (t.first(); t.recNo() != 0 && !t.eof() && !credit; t.next())
        credit = trimmed(t.text("OPERA_CP")) == "A";
    t.cancelRange();
    return credit;
}

void Payables::addCharge(const Charge& c)
{
    store::Table& t = entries();
    // Clears any range left by an earlier lookup before appending.
    t.cancelRange();
    t.append();
    writeCharge(t, c);
    setMoney(t, "SALDO_CP", c.total);
    t.post();
}

void Payables::updateCharge(const Charge& c)
{
    if (!findCharge(c.number)) {
        addCharge(c);
        return;
    }
    store::Table& t = entries();
    // Keeps what was already paid: for example, total 1,000 and balance 600 means 400 paid, so a
    // new total of 1,200 leaves a balance of 800.
    base::Money paid = moneyOf(t, "IMCUE_CP") - moneyOf(t, "SALDO_CP");
    t.edit();
    writeCharge(t, c);
    setMoney(t, "SALDO_CP", c.total - paid);
    t.post();
}

bool Payables::releaseForDeletion(std::int64_t number)
{
    if (hasPayments(number))
        return false;
    store::Table& t = entries();
    std::string key = numberText(number);
    t.setRange(store::Value{key}, store::Value{key});
    // Record numbers are collected first and removed after the range is cancelled, so deleting
    // does not disturb the loop.
    std::vector<std::int64_t> records;
    for (t.first(); t.recNo() != 0 && !t.eof(); t.next())
        records.push_back(t.recNo());
    t.cancelRange();
    for (std::int64_t rec : records)
        if (t.goTo(rec))
            t.remove();
    return true;
}

bool Payables::moveSupplier(const std::string& supplier, base::Money amount, base::Date lastPurchase)
{
    store::Table& t = suppliers();
    std::string key = trimmed(supplier);
    // Returns false for a blank key, a key that is not found, or a found record whose trimmed
    // CLAVE_P differs.
    if (key.empty() || !t.findKey(store::Value{key}) || trimmed(t.text("CLAVE_P")) != key)
        return false;
    t.edit();
    // The amount is added to both balance and purchases; a negative amount takes a purchase back
    // off.
    setMoney(t, "SALDO_P", moneyOf(t, "SALDO_P") + amount);
    setMoney(t, "COMPR_P", moneyOf(t, "COMPR_P") + amount);
    if (!lastPurchase.empty())
        t.setDate("FULCO_P", lastPurchase);
    t.post();
    return true;
}

} // namespace purchases
