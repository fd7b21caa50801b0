/*
 * Keeps accounts in one DBF ledger described by a LedgerSpec. The records of each account number
 * share an index tag, and one main record, whose kind is spec.mainKind, carries the balance.
 * AccountBook opens the table only when it is first needed. read gathers an account's records
 * through a range and adds up its charges and credits. settle rewrites records so that the main
 * record sorts first and stores the balance on it. commitMovement runs checkMovement, write and
 * settle inside one company transaction and returns an error text, or an empty one on success.
 */
#include "receivables/account.h"

#include "base/date.h"
#include "base/formatfloat.h"
#include "catalogues/grid.h"
#include "shell/routines.h"
#include "store/transaction.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace receivables {

const char* const kMsgMainRecord = "Este Documento no Puede Ser Eliminado Cuenta Principal";
const char* const kMsgOpenError = "Ha Ocurrido un Error al Abrir una de las Bases de Datos.";
const char* const kMsgAmount = "El Importe Debe Ser un Número Mayor que Cero";
const char* const kMsgDate = "La Fecha No es Válida";
const char* const kMsgConcept = "El Tipo de Movimiento No Existe en el Catálogo de Conceptos";
const char* const kMsgConceptType = "El Concepto Debe Ser de Tipo C (Cargo) o A (Abono)";
const char* const kMsgNoAccount = "No Existe la Cuenta de ese Documento";
const char* const kMsgSecondMain = "La Cuenta ya Tiene su Cuenta Principal";
const char* const kMsgKeepMain = "La Cuenta Principal no Puede Cambiar de Tipo de Movimiento";
const char* const kMsgNumber = "El Número de Documento No es Válido";
const char* const kMsgPartyMissing = "La Clave No Existe en el Catálogo";
const char* const kMsgPendingJournal =
    "Un Cambio Anterior de la Empresa No Terminó; Cierre el Programa y Vuelva a Abrir la Empresa";

// A journal file left in the data folder marks a company change that did not finish;
// commitMovement refuses to write while it is there.
bool journalPending(base::FileSystem& fs, const std::string& dataFolder)
{
    return fs.exists(dataFolder + "/" + store::kJournalName);
}

void requireNoPendingJournal(base::FileSystem& fs, const std::string& dataFolder)
{
    if (journalPending(fs, dataFolder))
        throw store::Error(store::Error::Kind::InvalidOperation, kMsgPendingJournal);
}

const LedgerSpec& receivablesLedger()
{
    // Built once on first call; every caller shares the same spec.
    static const LedgerSpec spec{"Cucobrar.dbf", "CC",          "NUFAC",   "ICUECOB", "CLCLI",  "CLCLI_CC", "1",
                                 true,           "Cliente.dbf", "ICLACLI", "CLCLI_C", "NOMBR_C"};
    return spec;
}

void Totals::add(const std::string& operation, base::Money amount)
{
    // Any operation other than "A" counts as a charge, an empty text included.
    if (operation == "A") {
        credits += amount;
        balance -= amount;
    } else {
        charges += amount;
        balance += amount;
    }
}

const char* statusOf(base::Money balance)
{
    return owing(balance) ? "Deudor" : "Saldada";
}

std::string dueState(base::Date due, base::Date today)
{
    if (due.empty())
        return "";
    // Julian day numbers: a due date three days before today gives "vencido  3  dias", and a
    // future one gives "no vencido".
    long days = base::julianDay(today) - base::julianDay(due);
    if (days < 0)
        return "no vencido";
    if (days == 0)
        return "Se vence Hoy";
    return "vencido  " + std::to_string(days) + "  dias";
}

std::string amountText(base::Money amount)
{
    return shell::screenAmount(amount.toDouble());
}

std::string Entry::text(const std::string& field) const
{
    for (const auto& [name, value] : fields)
        if (name == field)
            return value;
    // An unknown field yields empty text, which money() turns into 0.
    return "";
}

base::Money Entry::money(const std::string& field) const
{
    return base::Money::parse(text(field)).value_or(base::Money());
}

Entry Entry::of(const store::Table& table)
{
    Entry e;
    // The record number is kept so settle, removeAccount and write can goTo it later.
    e.recNo = table.recNo();
    const auto& defs = table.fields();
    for (std::size_t i = 0; i < defs.size(); ++i)
        e.fields.emplace_back(defs[i].name, table.getText(static_cast<int>(i)));
    return e;
}

const Entry* Account::main(const LedgerSpec& spec) const
{
    const std::string kind = spec.field("TIMOV");
    for (const Entry& e : entries)
        if (e.text(kind) == spec.mainKind)
            return &e;
    return nullptr;
}

AccountBook::AccountBook(base::FileSystem& fs, std::string dataFolder, const LedgerSpec& spec)
    : m_fs(fs), m_folder(std::move(dataFolder)), m_spec(spec)
{}

AccountBook::~AccountBook() = default;

store::Table& AccountBook::table()
{
    if (!m_table) {
        store::OpenOptions o;
        o.tag = m_spec.numberTag;
        m_table = store::openTable(m_fs, m_folder, m_spec.file, o);
    }
    return *m_table;
}

void AccountBook::close()
{
    m_table.reset();
}

std::optional<store::Value> AccountBook::keyOf(const std::string& number)
{
    std::string trimmed = number;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    while (!trimmed.empty() && trimmed.front() == ' ')
        trimmed.erase(0, 1);
    if (trimmed.empty())
        return std::nullopt;
    if (m_spec.numericNumber) {
        auto n = shell::strictInteger(trimmed);
        // A numeric ledger takes a positive integer of at most nine digits; the key is a double to
        // match the numeric tag.
        if (!n || *n <= 0 || *n > 999999999)
            return std::nullopt;
        return store::Value{static_cast<double>(*n)};
    }
    store::Table& t = table();
    std::string field = m_spec.field(m_spec.numberStem);
    int index = t.fieldIndexOrThrow(field);
    // A number longer than the field could never have been stored, so it cannot match any record.
    if (static_cast<int>(trimmed.size()) > t.fields().at(static_cast<std::size_t>(index)).width)
        return std::nullopt;
    // Padded to the field's width, the range holds this number only, not every number that
    // begins with it.
    return store::Value{catalogues::fullKey(t, field, trimmed)};
}

Account AccountBook::read(const std::string& number)
{
    Account account;
    account.number = number;
    auto key = keyOf(number);
    if (!key)
        return account;
    store::Table& t = table();
    t.setRange(*key, *key);
    const std::string kind = m_spec.field("TIMOV");
    // The recNo() test stops at once on an empty range.
    for (t.first(); t.recNo() != 0 && !t.eof(); t.next())
        account.entries.push_back(Entry::of(t));
    t.cancelRange();
    // Shown main record first even before settle() wrote that order.
    for (std::size_t i = 1; i < account.entries.size(); ++i)
        if (account.entries[i].text(kind) == m_spec.mainKind && account.entries[0].text(kind) != m_spec.mainKind) {
            Entry main = account.entries[i];
            account.entries.erase(account.entries.begin() + static_cast<std::ptrdiff_t>(i));
            account.entries.insert(account.entries.begin(), main);
            break;
        }
    const std::string amount = m_spec.field("IMCUE");
    const std::string operation = m_spec.field("OPERA");
    for (const Entry& e : account.entries)
        account.totals.add(e.text(operation), e.money(amount));
    return account;
}

bool AccountBook::unsettled(const Account& account) const
{
    const Entry* main = account.main(m_spec);
    if (!main)
        return false;
    // The account is stale when the main record is not the first record, when a record of it sits
    // at a lower record number, or when its stored SALDO differs from the computed balance.
    if (main->recNo != account.entries.front().recNo)
        return true;
    // The stored order: the main record must be the first record of the range.
    for (const Entry& e : account.entries)
        if (e.recNo < main->recNo)
            return true;
    return main->money(m_spec.field("SALDO")) != account.totals.balance;
}

Account AccountBook::settle(const std::string& number)
{
    Account account = read(number);
    const Entry* main = account.main(m_spec);
    if (!main || !unsettled(account))
        return account;
    store::Table& t = table();
    // Records stored before the main record are written again after it (the tag orders equal
    // numbers by record), so the main record comes first.
    std::vector<Entry> before;
    for (const Entry& e : account.entries)
        if (e.recNo < main->recNo)
            before.push_back(e);
    // Each record is removed and appended as a text copy, so it gets a record number above the
    // main record's, and the tag, which orders equal numbers by record, puts it after the main
    // record.
    for (const Entry& e : before) {
        if (!t.goTo(e.recNo))
            continue;
        t.remove();
        t.append();
        for (const auto& [field, value] : e.fields)
            t.setText(field, value);
        t.post();
    }
    if (t.goTo(main->recNo)) {
        t.edit();
        t.setNumber(m_spec.field("SALDO"), account.totals.balance.toDouble());
        t.post();
    }
    // Read again, since the rewritten records carry new record numbers.
    return read(number);
}

int AccountBook::removeAccount(const std::string& number)
{
    Account account = read(number);
    store::Table& t = table();
    int removed = 0;
    // Records that goTo cannot reach are skipped; the count holds only those removed.
    for (const Entry& e : account.entries)
        if (t.goTo(e.recNo)) {
            t.remove();
            ++removed;
        }
    return removed;
}

std::optional<AccountConcept> AccountBook::findConcept(const std::string& number)
{
    // The concept must be a strict integer, and the kind returned is the text of the parsed number
    // rather than the typed text.
    auto n = shell::strictInteger(number);
    if (!n)
        return std::nullopt;
    store::OpenOptions o;
    o.tag = "NUME";
    o.readOnly = true;
    auto concepts = store::openTable(m_fs, m_folder, "Concepto.dbf", o);
    if (!concepts->findKey(store::Value{static_cast<double>(*n)}))
        return std::nullopt;
    return AccountConcept{std::to_string(*n), concepts->text("CONCE_MO"), concepts->text("TIPOO_MO")};
}

std::optional<std::string> AccountBook::partyName(const std::string& key)
{
    if (key.empty())
        return std::nullopt;
    store::OpenOptions o;
    o.tag = m_spec.partyKeyTag;
    o.readOnly = true;
    auto parties = store::openTable(m_fs, m_folder, m_spec.partyFile, o);
    // The exact key comparison rejects a find that lands on a record with a different key.
    if (!parties->findKey(store::Value{key}) || parties->text(m_spec.partyKey) != key)
        return std::nullopt;
    return parties->text(m_spec.partyName);
}

void AccountBook::setNumberField(const char* stem, const std::string& value)
{
    store::Table& t = table();
    std::string field = m_spec.field(stem);
    // An empty value clears the field instead of writing empty text into it.
    if (value.empty())
        t.clear(t.fieldIndexOrThrow(field));
    else
        t.setText(field, value);
}

void AccountBook::write(EntryMode mode, std::int64_t recNo, const Movement& m)
{
    store::Table& t = table();
    // The range is cancelled so that goTo and append can reach any record.
    t.cancelRange();
    if (mode == EntryMode::Delete) {
        // Deleting a record that no longer exists does nothing.
        if (t.goTo(recNo))
            t.remove();
        return;
    }
    if (mode == EntryMode::Add) {
        t.append();
    } else {
        if (!t.goTo(recNo))
            throw store::Error(store::Error::Kind::InvalidOperation, "El registro de la cuenta ya no existe.");
        t.edit();
    }
    auto date = [&](const char* stem, base::Date d) {
        if (d.empty())
            t.clear(t.fieldIndexOrThrow(m_spec.field(stem)));
        else
            t.setDate(m_spec.field(stem), d);
    };
    auto money = [&](const char* stem, base::Money v) { t.setNumber(m_spec.field(stem), v.toDouble()); };
    setNumberField(m_spec.numberStem, m.number);
    t.setText(m_spec.field(m_spec.partyStem), m.party);
    t.setText(m_spec.field("NOMBR"), m.name);
    t.setText(m_spec.field("TIMOV"), m.kind);
    t.setText(m_spec.field("CONCE"), m.conceptText);
    t.setText(m_spec.field("OPERA"), m.operation);
    t.setText(m_spec.field("STATU"), m.status);
    setNumberField("NUDOC", m.document);
    setNumberField("NUREF", m.reference);
    date("FEAPL", m.applied);
    date("FEVEN", m.due);
    money("IMCUE", m.amount);
    // Operation "C" puts the amount in CARGO; any other operation puts it in ABONO.
    bool charge = m.operation == "C";
    money("CARGO", charge ? m.amount : base::Money());
    money("ABONO", charge ? base::Money() : m.amount);
    // Only the main record carries a balance; the settle that follows stores the account's.
    money("SALDO", m.kind == m_spec.mainKind ? m.amount : base::Money());
    t.post();
}

namespace {

std::string trimmed(const std::string& s)
{
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return "";
    std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

std::optional<base::Date> dateOf(const std::string& text, bool& ok)
{
    std::string t = trimmed(text);
    ok = true;
    // The blank date mask counts as an empty date, not as an error.
    if (t.empty() || t == "/  /" || t == "  /  /")
        return base::Date{};
    auto d = base::parseDateText(t);
    if (!d) {
        ok = false;
        return std::nullopt;
    }
    return d;
}

// A document or reference number: digits in a numeric ledger, any text of the field's width in
// the other.
bool numberFits(AccountBook& book, const char* stem, const std::string& value)
{
    if (value.empty())
        return true;
    store::Table& t = book.table();
    const auto& def = t.fields().at(static_cast<std::size_t>(t.fieldIndexOrThrow(book.spec().field(stem))));
    // A character field takes any text up to its width; other fields take digits only.
    if (def.type == store::FieldType::Character)
        return static_cast<int>(value.size()) <= def.width;
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           static_cast<int>(value.size()) <= def.width;
}

} // namespace

Checked checkMovement(AccountBook& book, EntryMode mode, std::int64_t recNo, const MovementInput& in)
{
    const LedgerSpec& spec = book.spec();
    Checked out;
    auto refuse = [&](std::string why) {
        out.problem = std::move(why);
        return out;
    };
    const std::string kindField = spec.field("TIMOV");
    Movement m;
    m.number = trimmed(in.number);
    // The number must form a valid key before the account is read.
    if (!book.keyOf(m.number))
        return refuse(kMsgNumber);
    Account account = book.read(m.number);
    const Entry* main = account.main(spec);
    const Entry* current = nullptr;
    for (const Entry& e : account.entries)
        if (e.recNo == recNo)
            current = &e;
    // Change and Delete need recNo to be one of this account's records.
    if (mode != EntryMode::Add && !current)
        return refuse(kMsgNoAccount);
    if (mode == EntryMode::Delete) {
        // current is never null here, because the mode is not Add.
        if (current->text(kindField) == spec.mainKind)
            return refuse(kMsgMainRecord);
        out.movement = m;
        return out;
    }

    m.kind = trimmed(in.kind);
    auto found = book.findConcept(m.kind);
    if (!found)
        return refuse(kMsgConcept);
    if (found->type != "C" && found->type != "A")
        return refuse(kMsgConceptType);
    // The kind becomes the concept's normalized number, and the concept fixes the operation.
    m.kind = found->number;
    m.conceptText = found->text;
    m.operation = found->type;
    // The main kind stays on the main record, each account has one main record, and any other
    // movement needs an existing main record, so the first movement of a new account must be of
    // the main kind.
    bool isMain = m.kind == spec.mainKind;
    bool wasMain = current && current->text(kindField) == spec.mainKind;
    if (wasMain && !isMain)
        return refuse(kMsgKeepMain);
    if (isMain && main && !wasMain)
        return refuse(kMsgSecondMain);
    if (!main && !isMain)
        return refuse(kMsgNoAccount);

    auto amount = shell::parseScreenAmount(trimmed(in.amount));
    // An amount under half a cent rounds to 0.00 below and is refused there.
    if (!amount || !std::isfinite(*amount) || *amount <= 0 || *amount >= 1e11)
        return refuse(kMsgAmount);
    m.amount = base::Money::fromDouble(*amount).roundCents();
    if (m.amount <= base::Money())
        return refuse(kMsgAmount);
    bool ok = true;
    m.applied = dateOf(in.applied, ok).value_or(base::Date{});
    if (!ok)
        return refuse(kMsgDate);
    m.due = dateOf(in.due, ok).value_or(base::Date{});
    if (!ok)
        return refuse(kMsgDate);
    m.document = trimmed(in.document);
    m.reference = trimmed(in.reference);
    if (!numberFits(book, "NUDOC", m.document) || !numberFits(book, "NUREF", m.reference))
        return refuse(kMsgNumber);

    // Movements take the party from the main record; editing the main record keeps its own party,
    // and a new main record takes the typed key, looked up in the party catalogue.
    if (main && !(wasMain && mode == EntryMode::Change)) {
        // A movement belongs to the account's customer or supplier.
        m.party = main->text(spec.field(spec.partyStem));
        m.name = main->text(spec.field("NOMBR"));
    } else if (current) {
        m.party = current->text(spec.field(spec.partyStem));
        m.name = current->text(spec.field("NOMBR"));
    } else {
        m.party = trimmed(in.party);
        auto name = book.partyName(m.party);
        if (!name)
            return refuse(kMsgPartyMissing);
        m.name = *name;
    }
    // The status is kept from the record being changed; new records start empty.
    m.status = current ? current->text(spec.field("STATU")) : "";
    out.movement = m;
    return out;
}

std::string commitMovement(base::FileSystem& fs, AccountBook& book, EntryMode mode, std::int64_t recNo,
                           const MovementInput& input)
{
    try {
        // The transaction is opened before the check, so checkMovement sees the files under the
        // company lock.
        store::Transaction tx(fs, book.dataFolder());
        requireNoPendingJournal(fs, book.dataFolder());
        // Checked under the company lock, on what the files hold now.
        Checked checked = checkMovement(book, mode, recNo, input);
        // A validation problem returns before anything is written or committed.
        if (!checked.movement)
            return checked.problem;
        book.write(mode, recNo, *checked.movement);
        // Settled after the write, so the main record sorts first and its balance includes this
        // movement.
        book.settle(checked.movement->number);
        tx.commit();
        return "";
    } catch (const std::exception& e) {
        // The transaction put everything back; the cursor forgets what it held.
        book.close();
        return e.what();
    }
}

} // namespace receivables
