/*
 * Writes the charges of sales documents into the receivables table and moves a customer's balance
 * fields. Each table is opened on first use with its index tag and kept for the Ledger's life.
 * hasCharge leaves the entries table ranged on the number and positioned on the charge when it
 * finds one; updateCharge relies on that to edit the record in place, then cancels the range.
 * addCharge cancels any range before appending, and releaseForDeletion cancels its range before
 * removing records.
 */
#include "receivables/ledger.h"

#include "store/table.h"

#include <vector>

namespace receivables {

namespace {

store::Value numberKey(std::int64_t number)
{
    // The number index is keyed on a numeric value, so the integer goes in as a double.
    return store::Value{static_cast<double>(number)};
}

void setMoney(store::Table& t, const char* field, base::Money m)
{
    t.setNumber(field, m.toDouble());
}

base::Money moneyOf(const store::Table& t, const char* field)
{
    // A field whose text does not parse reads as zero money.
    return base::Money::parse(t.text(field)).value_or(base::Money());
}

void writeCharge(store::Table& t, const Charge& c)
{
    t.setText("CLCLI_CC", c.customer);
    t.setText("NOMBR_CC", c.name);
    t.setText("STATU_CC", "F");
    t.setText("TIMOV_CC", "1");
    t.setText("CONCE_CC", "Factura");
    t.setInteger("NUFAC_CC", c.number);
    t.setText("OPERA_CC", "C");
    t.setInteger("NUDOC_CC", c.number);
    setMoney(t, "IMCUE_CC", c.total);
    setMoney(t, "CARGO_CC", c.total);
    // An empty date clears the field instead of writing an empty date.
    if (!c.date.empty())
        t.setDate("FEAPL_CC", c.date);
    else
        t.clear(t.fieldIndexOrThrow("FEAPL_CC"));
    if (!c.due.empty())
        t.setDate("FEVEN_CC", c.due);
    else
        t.clear(t.fieldIndexOrThrow("FEVEN_CC"));
}

} // namespace

Ledger::Ledger(base::FileSystem& fs, const std::string& dataFolder) : m_fs(fs), m_folder(dataFolder)
{}

Ledger::~Ledger() = default;

store::Table& Ledger::entries()
{
    if (!m_entries) {
        store::OpenOptions o;
        o.tag = "ICUECOB";
        m_entries = store::openTable(m_fs, m_folder, "Cucobrar.dbf", o);
    }
    return *m_entries;
}

store::Table& Ledger::customers()
{
    if (!m_customers) {
        store::OpenOptions o;
        o.tag = "ICLACLI";
        m_customers = store::openTable(m_fs, m_folder, "Cliente.dbf", o);
    }
    return *m_customers;
}

bool Ledger::hasCharge(std::int64_t number)
{
    store::Table& t = entries();
    t.setRange(numberKey(number), numberKey(number));
    bool found = false;
    // The recNo() check ends the loop at once on an empty range, as well as at eof.
    for (t.first(); t.recNo() != 0 && !t.eof(); t.next()) {
        if (t.text("STATU_CC") == "F") {
            found = true;
            break;
        }
    }
    // On a find the range stays set so the table stays on the charge record for the caller.
    if (!found)
        t.cancelRange();
    return found;
}

void Ledger::addCharge(const Charge& c)
{
    store::Table& t = entries();
    // Drops a range a previous hasCharge may have kept before the new record is appended.
    t.cancelRange();
    t.append();
    writeCharge(t, c);
    setMoney(t, "SALDO_CC", c.total);
    t.post();
}

void Ledger::updateCharge(const Charge& c)
{
    if (!hasCharge(c.number)) {
        addCharge(c);
        return;
    }
    store::Table& t = entries();
    // Example: old IMCUE_CC 100 and SALDO_CC 40 give collected 60; a new total of 150 then writes
    // SALDO_CC 90.
    base::Money collected = moneyOf(t, "IMCUE_CC") - moneyOf(t, "SALDO_CC");
    t.edit();
    writeCharge(t, c);
    setMoney(t, "SALDO_CC", c.total - collected);
    t.post();
    t.cancelRange();
}

bool Ledger::releaseForDeletion(std::int64_t number)
{
    store::Table& t = entries();
    t.setRange(numberKey(number), numberKey(number));
    std::vector<std::int64_t> records;
    bool untouchedCharge = false;
    for (t.first(); t.recNo() != 0 && !t.eof(); t.next()) {
        // Record numbers are gathered during the scan and removed only after the range is
        // cancelled, so the scan itself removes nothing.
        records.push_back(t.recNo());
        // Only a charge whose balance still equals its amount counts as untouched.
        if (t.text("STATU_CC") == "F" && moneyOf(t, "SALDO_CC") == moneyOf(t, "IMCUE_CC"))
            untouchedCharge = true;
    }
    t.cancelRange();
    // A number with no records has nothing to release.
    if (records.empty())
        return true;
    // Something was collected: every record is kept and deletion is refused.
    if (!untouchedCharge)
        return false;
    for (std::int64_t rec : records)
        if (t.goTo(rec))
            t.remove();
    return true;
}

bool Ledger::moveBalance(const std::string& customer, base::Money amount, base::Date lastPurchase)
{
    store::Table& t = customers();
    // An empty key is refused before any search.
    if (customer.empty() || !t.findKey(store::Value{customer}))
        return false;
    t.edit();
    // Balance and purchases move by the same amount.
    setMoney(t, "SALDO_C", moneyOf(t, "SALDO_C") + amount);
    setMoney(t, "COMPR_C", moneyOf(t, "COMPR_C") + amount);
    if (!lastPurchase.empty())
        t.setDate("FULCO_C", lastPurchase);
    t.post();
    return true;
}

} // namespace receivables
