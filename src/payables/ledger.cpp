/*
 * Describes the payables ledger to the shared receivables account code, and finds a purchase's
 * charge among the records that the book reads for that purchase number.
 */
#include "payables/ledger.h"

namespace payables {

const receivables::LedgerSpec& payablesLedger()
{
    static const receivables::LedgerSpec spec{"Cuepagar.dbf", "CP",  "NUCOM",        "NUCOM",   "CLPRO",   "CLPRO_CP",
                                              "51",           false, "Proveedo.dbf", "ICLAPRO", "CLAVE_P", "NOMBR_P"};
    return spec;
}

std::optional<PurchaseCharge> findCharge(receivables::AccountBook& book, const std::string& purchase)
{
    receivables::Account account = book.read(purchase);
    for (const receivables::Entry& e : account.entries)
        if (e.text("STATU_CP") == "C" && e.text("NUDOC_CP") == account.number) {
            PurchaseCharge c;
            c.record = e;
            c.hasPayments = e.money("SALDO_CP") != e.money("IMCUE_CP");
            return c;
        }
    return std::nullopt;
}

} // namespace payables
