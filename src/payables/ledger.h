#pragma once
// The payables ledger (CUEPAGAR.DBF): what the company owes its suppliers, one account per
// purchase (NUCOM_CP), whose charge (kind "51", STATU_CP "C") a posted purchase writes. The rules
// of an account (balance, main record first, due state, the guard on the charge) are the
// receivables ledger's own (receivables/account.h), given this LedgerSpec.
//
// For the purchase posting:
//     receivables::AccountBook book(fs, dataFolder, payables::payablesLedger());
//     auto charge = payables::findCharge(book, "123");   // the purchase's charge, if any
//     if (charge && charge->hasPayments) ...             // something was paid on it
//     book.settle("123");                                // after writing records of the account
// Everything runs inside the caller's company transaction.
#include "receivables/account.h"

#include <optional>
#include <string>

namespace payables {

const receivables::LedgerSpec& payablesLedger();

struct PurchaseCharge
{
    receivables::Entry record;
    // The charge's balance differs from its amount: something was paid or credited.
    bool hasPayments = false;
};

// The charge of a purchase: among the records of that purchase number, the first whose
// STATU_CP is "C" and whose NUDOC_CP is the purchase number. Nothing when there is none.
std::optional<PurchaseCharge> findCharge(receivables::AccountBook& book, const std::string& purchase);

} // namespace payables
