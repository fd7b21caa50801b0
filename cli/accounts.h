#pragma once
// What kaldex-cli cxc and cxp share: a movement entered through the account window's own entry
// form, and a statement as a tab-separated grid. Both go through the windows' controllers, so the
// rights, checks and all-or-nothing writes are the windows'.
#include "cli/commands.h"
#include "cli/company.h"
#include "program/principal.h"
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

// One ledger's command: "abono" through the account window of the main window's command,
// "estado" through its party query window. What differs between the ledgers is named here.
struct LedgerCommand
{
    const char* usage;
    void (program::TFormaPrincipal::*openAccount)();
    const char* accountWindow;
    const char* entryWindow;
    const char* defaultConcept;
    const char* missingAccount; // followed by the number
    void (program::TFormaPrincipal::*openParties)();
    const char* partyWindow;
    const char* unknownParty; // followed by the key, then " No Existe"
    const char* noAccess;
};
int runLedgerCommand(Context& ctx, const LedgerCommand& command);

} // namespace cli::accounts
