#pragma once
// The purchase posting's side of the payables ledger (CUEPAGAR.DBF) and of the supplier's balance
// fields (PROVEEDO.DBF): finding a document's charge, adding the charge of a posted receipt,
// rewriting it when the receipt changes (keeping what was paid), the check and removal before a
// deletion, and the supplier's balance movement. The payables windows enter payments against the
// same document number; this is the one place a purchase posting writes the ledger. Every
// function expects to run inside the caller's company transaction: an engine error is thrown and
// the transaction puts everything back.
//
// A document's charge is the record of its number (tag NUCOM on NUCOM_CP) with STATU_CP = "C" and
// NUDOC_CP equal to the number. The document has payments when that charge's balance SALDO_CP
// differs from its amount IMCUE_CP, or when any record of the number is a credit (OPERA_CP = "A"):
// an extra charge and a payment of the same amount leave the balance equal to the amount, and the
// payment is recorded all the same.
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

namespace purchases {

// The charge a receipt puts in the ledger.
struct Charge
{
    std::int64_t number = 0; // NUCOM_CP and NUDOC_CP
    std::string supplier;    // CLPRO_CP
    std::string name;        // NOMBR_CP
    base::Money total;       // IMCUE_CP = CARGO_CP = SALDO_CP
    base::Date date;         // FEAPL_CP: the document date
    base::Date due;          // FEVEN_CP: the payment date
};

class Payables
{
public:
    Payables(base::FileSystem& fs, const std::string& dataFolder);
    ~Payables();

    // Whether the document has its charge; the ledger's cursor is then on it.
    bool findCharge(std::int64_t number);
    // Whether payments are recorded against the document (see above).
    bool hasPayments(std::int64_t number);
    // Appends the document's charge.
    void addCharge(const Charge& charge);
    // Rewrites the document's charge with the new total, keeping what was already paid:
    // SALDO_CP = new total − (old IMCUE_CP − old SALDO_CP). A document without a charge gets one.
    void updateCharge(const Charge& charge);
    // Whether a document may be deleted as far as the ledger goes: no payments recorded (then
    // every record of the number is removed). False when payments are recorded: nothing removed.
    bool releaseForDeletion(std::int64_t number);

    // The supplier's balance and purchases move by `amount` (SALDO_P, COMPR_P); the date of the
    // last purchase (FULCO_P) is set when given. False when there is no such supplier (nothing
    // written).
    bool moveSupplier(const std::string& supplier, base::Money amount, base::Date lastPurchase = {});

private:
    store::Table& entries();
    store::Table& suppliers();
    base::FileSystem& m_fs;
    std::string m_folder;
    std::unique_ptr<store::Table> m_entries;
    std::unique_ptr<store::Table> m_suppliers;
};

} // namespace purchases
