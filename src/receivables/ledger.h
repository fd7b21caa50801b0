#pragma once
// The one place where a posting writes the receivables ledger (CUCOBRAR.DBF) and the customer's
// balance fields (CLIENTE.DBF): the charge of a sales document, its update when the document is
// modified, the check and removal before a deletion, and the balance movement. Every function
// expects to run inside the caller's company transaction; an engine error is thrown and the
// transaction puts everything back.
#include "base/clock.h"
#include "base/money.h"

#include <cstdint>
#include <memory>
#include <string>

namespace base {
class FileSystem;
}
namespace store {
class Table;
}

namespace receivables {

// The charge a sales document puts in the ledger.
struct Charge
{
    std::int64_t number = 0; // NUFAC_CC and NUDOC_CC
    std::string customer;    // CLCLI_CC
    std::string name;        // NOMBR_CC
    base::Money total;       // IMCUE_CC = CARGO_CC = SALDO_CC
    base::Date date;         // FEAPL_CC
    base::Date due;          // FEVEN_CC
};

class Ledger
{
public:
    Ledger(base::FileSystem& fs, const std::string& dataFolder);
    ~Ledger();

    // The charge record ("F") of a document number; false when it has none.
    bool hasCharge(std::int64_t number);
    // Appends the document's charge.
    void addCharge(const Charge& charge);
    // Rewrites the document's charge with the new total, keeping what was already collected:
    // SALDO_CC = new total − (old IMCUE_CC − old SALDO_CC). A document without a charge gets one.
    void updateCharge(const Charge& charge);
    // Whether a document may be deleted as far as the ledger goes: it has no records, or a
    // charge that shows nothing collected (then every record of the number is removed). False
    // when something was collected: nothing is removed.
    bool releaseForDeletion(std::int64_t number);

    // The customer's balance and purchases move by `amount` (SALDO_C, COMPR_C); the date of the
    // last purchase is set when given. False when there is no such customer (nothing written).
    bool moveBalance(const std::string& customer, base::Money amount, base::Date lastPurchase = {});

private:
    store::Table& entries();
    store::Table& customers();
    base::FileSystem& m_fs;
    std::string m_folder;
    std::unique_ptr<store::Table> m_entries;
    std::unique_ptr<store::Table> m_customers;
};

} // namespace receivables
