#pragma once
// The rules of an account ledger, written once for both ledgers: receivables (CUCOBRAR.DBF, one
// account per invoice, main record of kind "1") and payables (CUEPAGAR.DBF, one account per
// purchase, charge of kind "51"). A LedgerSpec names the table, its tags and the stems of its
// fields; everything else is the same rule on both sides:
//
// - the balance of an account is the sum of its amounts, raised by every record whose operation
//   is not "A" and lowered by those whose operation is "A";
// - the balance is stored on the account's main record (SALDO_xx), and the main record comes
//   first among the records of its account;
// - an account is "Deudor" while its balance is above zero, "Saldada" otherwise;
// - the main record can not be deleted, and an account has one main record only.
//
// AccountBook reads and writes a ledger; commitMovement() is the one way a movement is added,
// changed or deleted: checked first, then written with the account's balance in one company
// transaction.
#include "base/clock.h"
#include "base/money.h"
#include "store/table.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace base {
class FileSystem;
}

namespace receivables {

struct LedgerSpec
{
    const char* file;        // "Cucobrar.dbf"
    const char* suffix;      // "CC": field names are stem + "_" + suffix
    const char* numberStem;  // "NUFAC": the account number
    const char* numberTag;   // "ICUECOB"
    const char* partyStem;   // "CLCLI": customer or supplier key
    const char* partyTag;    // "CLCLI_CC"
    const char* mainKind;    // "1": TIMOV of the main record
    bool numericNumber;      // NUFAC_CC is a number, NUCOM_CP a text
    const char* partyFile;   // "Cliente.dbf"
    const char* partyKeyTag; // "ICLACLI"
    const char* partyKey;    // "CLCLI_C"
    const char* partyName;   // "NOMBR_C"
    std::string field(const char* stem) const { return std::string(stem) + "_" + suffix; }
};

// The receivables ledger.
const LedgerSpec& receivablesLedger();

extern const char* const kMsgMainRecord;     // "Este Documento no Puede Ser Eliminado Cuenta Principal"
extern const char* const kMsgOpenError;      // "Ha Ocurrido un Error al Abrir una de las Bases de Datos."
extern const char* const kMsgAmount;         // the amount is no number above zero
extern const char* const kMsgDate;           // a date that does not exist
extern const char* const kMsgConcept;        // the kind is no concept of the catalogue
extern const char* const kMsgConceptType;    // the concept is neither "C" nor "A"
extern const char* const kMsgNoAccount;      // a movement for a number without account
extern const char* const kMsgSecondMain;     // a second main record
extern const char* const kMsgKeepMain;       // the main record changed into a movement
extern const char* const kMsgNumber;         // an account number that is none
extern const char* const kMsgPartyMissing;   // a new account for a key that is not in the catalogue
extern const char* const kMsgPendingJournal; // an earlier change of the company did not finish

// Throws store::Error with kMsgPendingJournal when the rollback journal of an earlier change that
// could not finish is still in the data folder. Called at the start of every change of these
// windows: a new change would write its own journal over that one, and the company could then
// no longer be put back as it was when it is next opened.
void requireNoPendingJournal(base::FileSystem& fs, const std::string& dataFolder);
bool journalPending(base::FileSystem& fs, const std::string& dataFolder);

struct Totals
{
    base::Money charges;
    base::Money credits;
    base::Money balance;
    // One record: its amount raises the balance unless its operation is "A".
    void add(const std::string& operation, base::Money amount);
};

// "Deudor" (balance above zero) or "Saldada".
const char* statusOf(base::Money balance);
// Whether the state is shown in red ("Deudor") rather than navy.
inline bool owing(base::Money balance)
{
    return balance > base::Money();
}
// The due state of an account: "no vencido", "Se vence Hoy" or "vencido  N  dias"; "" without
// a due date.
std::string dueState(base::Date due, base::Date today);
// "$" and "###,###,##0.00".
std::string amountText(base::Money amount);

// A record of the ledger as read: its record number and every field as text.
struct Entry
{
    std::int64_t recNo = 0;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string text(const std::string& field) const;
    base::Money money(const std::string& field) const;
    static Entry of(const store::Table& table);
};

// The records of one account, main record first, and its totals.
struct Account
{
    std::string number;
    std::vector<Entry> entries;
    Totals totals;
    bool exists() const { return !entries.empty(); }
    // The main record; null when the account has none.
    const Entry* main(const LedgerSpec& spec) const;
};

// What a movement holds, as it is written.
struct Movement
{
    std::string number; // the account
    std::string party;
    std::string name;
    std::string kind; // concept number
    std::string conceptText;
    std::string operation; // "C" or "A"
    std::string document;
    std::string reference;
    base::Money amount;
    base::Date applied;
    base::Date due;
    std::string status; // STATU_xx; kept as read when a record is changed
};

enum class EntryMode
{
    Add = 1,
    Change = 2,
    Delete = 3,
};

// A concept of "concepto.dbf".
struct AccountConcept
{
    std::string number;
    std::string text;
    std::string type; // "C" charge, "A" credit
};

class AccountBook
{
public:
    AccountBook(base::FileSystem& fs, std::string dataFolder, const LedgerSpec& spec);
    ~AccountBook();

    const LedgerSpec& spec() const { return m_spec; }
    const std::string& dataFolder() const { return m_folder; }
    // The ledger in account-number order (opened on first use; engine errors are thrown).
    store::Table& table();
    void close();

    // The key an account number takes in the number tag; nothing when the text is no account
    // number of this ledger (a numeric ledger takes whole numbers above zero).
    std::optional<store::Value> keyOf(const std::string& number);
    // The account as stored (nothing is written).
    Account read(const std::string& number);
    // Whether the account's order or stored balance is off, so that settle() would write.
    bool unsettled(const Account& account) const;
    // Puts the main record first and stores the balance on it, writing only what is off. Runs
    // inside the caller's transaction.
    Account settle(const std::string& number);
    // Removes every record of the account (the caller decided it is settled).
    int removeAccount(const std::string& number);

    // The concept of that number; nothing when the catalogue has none.
    std::optional<AccountConcept> findConcept(const std::string& number);
    // The name of a customer or supplier; nothing when there is none of that key.
    std::optional<std::string> partyName(const std::string& key);

    // Writes a movement (Add: a new record; Change: over recNo) with its charge and credit
    // columns; Delete removes recNo. No check is made here: commitMovement() makes them.
    void write(EntryMode mode, std::int64_t recNo, const Movement& movement);

private:
    void setNumberField(const char* stem, const std::string& value);
    base::FileSystem& m_fs;
    std::string m_folder;
    const LedgerSpec& m_spec;
    std::unique_ptr<store::Table> m_table;
};

// What a person typed for a movement, before it is checked.
struct MovementInput
{
    std::string number;
    std::string party;
    std::string kind;
    std::string document;
    std::string reference;
    std::string amount;
    std::string applied;
    std::string due;
};

// Checks a movement and turns it into what is written; the message says what is wrong.
struct Checked
{
    std::optional<Movement> movement;
    std::string problem;
};
Checked checkMovement(AccountBook& book, EntryMode mode, std::int64_t recNo, const MovementInput& input);

// Adds, changes or deletes a movement and stores the account's balance, all in one company
// transaction over `fs` (the session's file system). Returns "" when it was written, else the
// message for the person (nothing was written).
std::string commitMovement(base::FileSystem& fs, AccountBook& book, EntryMode mode, std::int64_t recNo,
                           const MovementInput& input);

} // namespace receivables
