#pragma once
// What kaldex-cli cxc and cxp share: a movement entered through the account window's own entry
// form, and a statement as a tab-separated grid. Both go through the windows' controllers, so the
// rights, checks and all-or-nothing writes are the windows'.
#include "cli/company.h"
#include "receivables/cobranza.h"
#include "receivables/detalle.h"

#include <string>

namespace cli::accounts {

struct Payment
{
    std::string number;        // the account: invoice or purchase number
    std::string amount;        // as typed
    std::string conceptNumber; // the concept number
    std::string date;          // AAAA-MM-DD; "" = today
};

// Opens the detail window on the account, enters the payment through the entry form and prints
// the new balance. Throws std::runtime_error with the message for the person when it was not
// written (nothing was).
void enterPayment(Company& company, receivables::AccountWindow& detail, const std::string& entryClass,
                  const Payment& payment, const char* missingAccount);
// The statement of the party on screen as TSV on stdout.
void writeStatement(receivables::PartyAccountsWindow& window);

} // namespace cli::accounts
