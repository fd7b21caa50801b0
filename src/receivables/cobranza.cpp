/*
 * A party-accounts query window over an account ledger. It opens the ledger through an AccountBook
 * and the party catalogue, lists one party's open accounts (main records whose stored balance is
 * not zero), and totals them into a PartySummary. refreshBalances rewrites the charge, credit and
 * balance fields of each catalogue record inside one company transaction. The collections window
 * adds balance-refresh menus, reports, removal of settled accounts and a printed statement. Each
 * handler calls ensureOpen() first, and tables are reopened when the login's data folder changes.
 */
#include "receivables/cobranza.h"

#include "base/date.h"
#include "catalogues/catalogue.h"
#include "catalogues/grid.h"
#include "config/users.h"
#include "reports/runner.h"
#include "shell/access.h"
#include "shell/canvas.h"
#include "shell/keycodes.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/transaction.h"

#include <exception>
#include <iterator>

namespace receivables {

namespace keys = shell::key;

// Asked before settled accounts are removed; the default answer is No.
const char* const kMsgSettledQuestion = "¿ Desea Eliminar las Cuentas Saldadas del Cliente con Todos sus Movimientos ?";

// Takes a main record's account amount (IMCUE) as the charge and the amount less its stored
// balance (SALDO) as what has been credited. For example, IMCUE 1000 and SALDO 300 add 1000 to
// charges and 700 to credits, and the balance becomes charges minus credits, so 300.
void PartySummary::add(const Entry& main, const LedgerSpec& spec)
{
    base::Money amount = main.money(spec.field("IMCUE"));
    charges += amount;
    credits += amount - main.money(spec.field("SALDO"));
    balance = charges - credits;
}

namespace {

// The party's records, in ledger order; `keep` chooses.
std::vector<Entry> partyRecords(AccountBook& book, store::Table& ledger, const std::string& party,
                                const std::function<bool(const store::Table&)>& keep)
{
    // Saves the ledger's current tag, switches to the party tag and limits the range to this
    // party's key, then cancels the range and restores the tag. Callers therefore get the table
    // back in the order they left it.
    const LedgerSpec& spec = book.spec();
    std::vector<Entry> out;
    std::string order = ledger.tag();
    ledger.setTag(spec.partyTag);
    // The key built by catalogues::fullKey for the party field serves as both ends of the range,
    // so only records of that party fall inside it.
    std::string key = catalogues::fullKey(ledger, spec.field(spec.partyStem), party);
    ledger.setRange(store::Value{key}, store::Value{key});
    // recNo() of 0 means there is no current record, which is the case for an empty range, so the
    // loop also stops there.
    for (ledger.first(); ledger.recNo() != 0 && !ledger.eof(); ledger.next())
        if (keep(ledger))
            out.push_back(Entry::of(ledger));
    ledger.cancelRange();
    ledger.setTag(order);
    return out;
}

// A field whose text does not parse as money counts as zero, just like an empty one.
bool isZero(const store::Table& t, const std::string& field)
{
    return base::Money::parse(t.getText(t.fieldIndexOrThrow(field))).value_or(base::Money()) == base::Money();
}

} // namespace

// A party's open accounts are its main records (TIMOV equal to the ledger's main kind) whose
// stored balance is not zero. An account with a negative balance, a credit in the party's favour,
// is listed as well.
std::vector<Entry> openAccounts(AccountBook& book, const std::string& party)
{
    const LedgerSpec& spec = book.spec();
    const std::string kind = spec.field("TIMOV");
    const std::string saldo = spec.field("SALDO");
    return partyRecords(book, book.table(), party,
                        [&](const store::Table& t) { return t.text(kind) == spec.mainKind && !isZero(t, saldo); });
}

// Decides per record whether it counts. AllRecords takes every record. MainAndPayment takes only
// kinds "1" and "2", compared literally rather than against the spec's main kind. OpenCharges
// takes main records with a nonzero stored balance. A period additionally keeps only records
// applied within from..to, both ends included. A blank applied date is dropped whenever a period
// is given.
int refreshBalances(base::FileSystem& fs, AccountBook& book, const PartyFields& fields, RefreshKind kind,
                    std::optional<Period> period, const std::function<void(int, int, const std::string&)>& progress)
{
    const LedgerSpec& spec = book.spec();
    const std::string kindField = spec.field("TIMOV");
    const std::string saldo = spec.field("SALDO");
    const std::string applied = spec.field("FEAPL");
    auto counts = [&](const store::Table& t) {
        std::string k = t.text(kindField);
        switch (kind) {
        case RefreshKind::AllRecords:
            break;
        case RefreshKind::MainAndPayment:
            if (k != "1" && k != "2")
                return false;
            break;
        case RefreshKind::OpenCharges:
            if (k != spec.mainKind || isZero(t, saldo))
                return false;
            break;
        }
        if (period) {
            base::Date d = t.isBlank(t.fieldIndexOrThrow(applied)) ? base::Date{} : t.date(applied);
            if (d.empty() || d < period->from || d > period->to)
                return false;
        }
        return true;
    };

    // The pending-journal check runs before any party record is written; if it throws, the
    // transaction is left uncommitted.
    store::Transaction tx(fs, book.dataFolder());
    requireNoPendingJournal(fs, book.dataFolder());
    store::OpenOptions o;
    o.tag = spec.partyKeyTag;
    auto parties = store::openTable(fs, book.dataFolder(), spec.partyFile, o);
    // total and done feed the progress callback; done also becomes the return value, the number of
    // catalogue records rewritten.
    const int total = static_cast<int>(parties->recordCount());
    int done = 0;
    for (parties->first(); parties->recNo() != 0 && !parties->eof(); parties->next()) {
        std::string key = parties->text(spec.partyKey);
        if (progress)
            progress(done, total, parties->text(spec.partyName));
        PartySummary sums;
        // A record with an empty key gets zero totals written, because no ledger records are
        // gathered for it.
        if (!key.empty())
            for (const Entry& e : partyRecords(book, book.table(), key, counts))
                sums.add(e, spec);
        // Every catalogue record is rewritten, including those whose totals are zero, so stale
        // figures from an earlier refresh are cleared.
        parties->edit();
        parties->setNumber(fields.charges, sums.charges.toDouble());
        parties->setNumber(fields.credits, sums.credits.toDouble());
        parties->setNumber(fields.balance, sums.balance.toDouble());
        parties->post();
        ++done;
    }
    tx.commit();
    // A call with 0, 0 and an empty name tells the progress display that the run is over.
    if (progress)
        progress(0, 0, "");
    return done;
}

// ---- the window --------------------------------------------------------------------------------

PartyAccountsWindow::PartyAccountsWindow(shell::Session& session, const QuerySpec& spec)
    : Window(session, spec.className, spec.caption), m_spec(spec)
{}

PartyAccountsWindow::~PartyAccountsWindow() = default;

std::vector<std::string> PartyAccountsWindow::titles() const
{
    std::vector<std::string> out;
    for (const AccountColumn& c : m_spec.grid)
        out.emplace_back(c.title);
    return out;
}

bool PartyAccountsWindow::rightOf(int position)
{
    // The rights are those of the user logged in now (the main window's Usuario): a number left
    // in this window's own label by an earlier login never lends its rights.
    return shell::hasRight(session(), session().registry().main().usuario, position);
}

// The first activation, when no book is open yet, moves to the first party. Later activations keep
// the current party and only reload its accounts, so the grid reflects the ledger after other
// windows have used it.
void PartyAccountsWindow::FormActivate()
{
    bool first = !m_book;
    if (!ensureOpen())
        return;
    if (first) {
        m_parties->first();
        showCurrentParty();
    } else {
        showAccounts();
    }
}

void PartyAccountsWindow::closeTables()
{
    m_book.reset();
    m_parties.reset();
    m_open.clear();
    rows.clear();
}

bool PartyAccountsWindow::ensureOpen()
{
    std::string folder = session().login.dataFolder;
    // The open tables are reused only while they were opened for the login's current data folder.
    // Otherwise everything is closed and reopened, and an empty login folder falls back to the
    // session's folder.
    if (m_book && m_parties && folder == m_folder)
        return true;
    closeTables();
    if (folder.empty())
        folder = session().dataFolder();
    if (folder.empty())
        return false;
    try {
        auto book = std::make_unique<AccountBook>(session().fs, folder, m_spec.ledger);
        // Forces the ledger open here, so engine errors surface in this try block rather than on
        // first use.
        book->table();
        store::OpenOptions o;
        o.tag = m_spec.ledger.partyKeyTag;
        m_parties = store::openTable(session().fs, folder, m_spec.ledger.partyFile, o);
        // m_book is set only after both tables opened. On a failure the local book is destroyed
        // and m_parties is reset, so no half-open pair remains.
        m_book = std::move(book);
    } catch (const std::exception&) {
        m_parties.reset();
        session().message(kMsgOpenError);
        return false;
    }
    m_folder = folder;
    return true;
}

void PartyAccountsWindow::showCurrentParty()
{
    // With no current catalogue record, or an empty catalogue, the previous key and name stay as
    // they were.
    if (m_parties->recNo() != 0 && !(m_parties->eof() && m_parties->bof())) {
        clave = m_parties->text(m_spec.ledger.partyKey);
        nombre = m_spec.nameWord + m_parties->text(m_spec.ledger.partyName);
    }
    showAccounts();
}

void PartyAccountsWindow::showAccounts()
{
    m_open.clear();
    rows.clear();
    m_summary = PartySummary{};
    if (!m_book)
        return;
    try {
        m_open = openAccounts(*m_book, clave);
    } catch (const std::exception& e) {
        m_book->close();
        session().message(e.what());
    }
    for (const Entry& e : m_open) {
        m_summary.add(e, m_spec.ledger);
        std::vector<std::string> cells;
        for (const AccountColumn& c : m_spec.grid)
            cells.push_back(cellText(e, c));
        rows.push_back(std::move(cells));
    }
    cargos = "Cargos :   " + amountText(m_summary.charges);
    abonos = "Abonos : - " + amountText(m_summary.credits);
    saldoTexto = "Saldo  :   " + amountText(m_summary.balance);
    // Keeps the selected row inside the grid. For example, with 5 rows a row of 7 becomes 4 and -1
    // becomes 0; with no rows it becomes -1.
    currentRow = rows.empty() ? -1 : std::min(std::max(currentRow, 0), static_cast<int>(rows.size()) - 1);
}

bool PartyAccountsWindow::showParty(const std::string& key)
{
    if (!ensureOpen())
        return false;
    clave = key;
    // A key counts as found only when the record reached carries exactly that key.
    bool found = m_parties->findKey(store::Value{key}) && m_parties->text(m_spec.ledger.partyKey) == key;
    // A key that is not in the catalogue leaves the name as it was and shows its receivables
    // (none, as a rule).
    if (found)
        nombre = m_spec.nameWord + m_parties->text(m_spec.ledger.partyName);
    currentRow = 0;
    showAccounts();
    return found;
}

void PartyAccountsWindow::EditClaveKeyDown(int key)
{
    if (key == keys::kEnter)
        showParty(clave);
}

void PartyAccountsWindow::BotonBuscarClick()
{
    if (!ensureOpen())
        return;
    // Goes to the nearest key; when the search runs past the end, the last party is shown instead.
    m_parties->findNearest(store::Value{clave});
    if (m_parties->eof())
        m_parties->last();
    currentRow = 0;
    showCurrentParty();
}

void PartyAccountsWindow::NavigatorClick(NavButton button)
{
    if (!ensureOpen())
        return;
    // When the typed key differs from the catalogue's current record, the catalogue is first moved
    // to it, so Prior and Next step from the typed key.
    if (!clave.empty() && m_parties->text(m_spec.ledger.partyKey) != clave)
        m_parties->findNearest(store::Value{clave});
    switch (button) {
    case NavButton::First:
        m_parties->first();
        break;
    case NavButton::Prior:
        m_parties->prior();
        break;
    case NavButton::Next:
        m_parties->next();
        break;
    case NavButton::Last:
        m_parties->last();
        break;
    }
    currentRow = 0;
    showCurrentParty();
}

void PartyAccountsWindow::selectRow(int row)
{
    if (row >= 0 && row < static_cast<int>(rows.size()))
        currentRow = row;
}

void PartyAccountsWindow::DetalleDblClick()
{
    if (currentRow < 0 || currentRow >= static_cast<int>(m_open.size()))
        return;
    const Entry& e = m_open[static_cast<std::size_t>(currentRow)];
    // The detail window is looked up by class name; the reference dynamic_cast throws
    // std::bad_cast if the registered window is of another type.
    auto& detail = dynamic_cast<AccountWindow&>(session().registry().get(m_spec.detail.className));
    detail.showAccount(e.text(m_spec.ledger.field(m_spec.ledger.numberStem)));
    session().showModal(detail);
    // Reloads after the modal detail window closes, so the grid shows the ledger as it is then.
    showAccounts();
}

void PartyAccountsWindow::DetalleKeyDown(int key)
{
    if (key == keys::kEnter)
        DetalleDblClick();
}

void PartyAccountsWindow::runReport(int)
{
    session().message(catalogues::kMsgNoReports);
}

// ---- collections --------------------------------------------------------------------------------

const QuerySpec& cobranzaSpec()
{
    // Built once, on the first call, and shared by every collections window.
    static const QuerySpec spec{
        .ledger = receivablesLedger(),
        .detail = cxcDetalleSpec(),
        .className = shell::win::kConsultaCobranza,
        .caption = "Consuta Cobranzas",
        .grid = {{"TIMOV_CC", "Movimiento"},
                 {"NUFAC_CC", "Factura"},
                 {"IMCUE_CC", "Importe", true},
                 {"SALDO_CC", "Saldo", true},
                 {"FEAPL_CC", "Fecha Aplic."},
                 {"FEVEN_CC", "Fecha Venc."}},
        .nameWord = "Nombre  ",
        .statusBar = "Oprime Enter o Doble Click para Ver Detalle y Movimientos",
        .module = config::rights::kCuentasCobrar,
        .statementTitle = "Reporte de Cuentas por Cobrar Detallado al Día ",
    };
    return spec;
}

TFormaConsultaCobranza::TFormaConsultaCobranza(shell::Session& session) : PartyAccountsWindow(session, cobranzaSpec())
{}

void TFormaConsultaCobranza::refresh(RefreshKind kind, std::optional<Period> period)
{
    if (!ensureOpen())
        return;
    // On an error the ledger is closed and the message is shown. On success the grid is reloaded
    // and the refreshed customers report runs.
    try {
        refreshBalances(session().fs, *book(), {"CARGO_C", "ABONO_C", "SALDO_C"}, kind, period,
                        [this](int at, int of, const std::string& name) {
                            session().ui.progress(at, of, name.empty() ? "" : "Nombre  " + name);
                        });
    } catch (const std::exception& e) {
        book()->close();
        session().message(e.what());
        return;
    }
    showAccounts();
    runReport(kRefreshedCustomers);
}

void TFormaConsultaCobranza::runReport(int report)
{
    // The menu's reports are declared ones of the report engine, in the menu's order.
    static const char* const names[] = {"cobranza-clientes",           "cobranza-clientes-saldo",
                                        "cobranza-cliente-detallado",  "cobranza-facturas-documento",
                                        "cobranza-facturas-cliente",   "cobranza-periodo-detallado",
                                        "cobranza-periodo-concentrado"};
    // Report numbers 0 to 6 run the engine reports in the menu's order. kRefreshedCustomers runs
    // the customers list, and any other number falls back to the base message.
    if (report >= 0 && report < static_cast<int>(std::size(names)))
        reports::runReport(session(), names[report]);
    else if (report == kRefreshedCustomers)
        reports::runReport(session(), "cobranza-clientes");
    else
        PartyAccountsWindow::runReport(report);
}

void TFormaConsultaCobranza::Saldos1Click(std::optional<Period> period)
{
    refresh(RefreshKind::AllRecords, period);
}

void TFormaConsultaCobranza::ActualizaSaldos21Click(std::optional<Period> period)
{
    refresh(RefreshKind::MainAndPayment, period);
}

void TFormaConsultaCobranza::Compacta1Click()
{
    // The counters are cleared first, so a refused, cancelled or failed run leaves them at zero.
    removedAccounts = removedRecords = 0;
    if (!ensureOpen() || clave.empty() || !rightOf(config::rights::remove(config::rights::kCuentasCobrar)))
        return;
    if (!session().ui.confirm(kMsgSettledQuestion, shell::DefaultAnswer::No))
        return;
    const LedgerSpec& spec = book()->spec();
    const std::string kind = spec.field("TIMOV");
    const std::string number = spec.field(spec.numberStem);
    int accounts = 0, records = 0;
    try {
        store::Transaction tx(session().fs, book()->dataFolder());
        requireNoPendingJournal(session().fs, book()->dataFolder());
        // Every account of the customer, settled or not by its stored balance: the balance that
        // decides is recomputed from the records, so an account whose stored balance is stale
        // is never taken for settled, and one with a credit in the customer's favour stays.
        std::vector<std::string> numbers;
        // Account numbers are collected before anything is removed, so no records are deleted
        // while partyRecords is still walking the party's range.
        for (const Entry& e : partyRecords(*book(), book()->table(), clave,
                                           [&](const store::Table& t) { return t.text(kind) == spec.mainKind; }))
            numbers.push_back(e.text(number));
        for (const std::string& n : numbers) {
            Account a = book()->read(n);
            // An account is removed only when it has a main record and its balance, recomputed
            // from all its records, is exactly zero.
            if (a.main(spec) && a.totals.balance == base::Money()) {
                records += book()->removeAccount(n);
                ++accounts;
            }
        }
        // Nothing is committed until every account has been handled. An exception skips the commit
        // and leaves the counters at zero.
        tx.commit();
    } catch (const std::exception& e) {
        book()->close();
        session().message(e.what());
        showAccounts();
        return;
    }
    removedAccounts = accounts;
    removedRecords = records;
    session().message("Se Eliminaron " + std::to_string(accounts) + " Cuentas Saldadas (" + std::to_string(records) +
                      " Registros)");
    showAccounts();
}

Statement PartyAccountsWindow::statement()
{
    Statement s;
    // The title carries today's date. When the tables cannot be opened, only the title, key and
    // name are filled in.
    s.title = m_spec.statementTitle + base::dateText(session().clock.today());
    s.party = clave;
    s.name = nombre;
    if (!ensureOpen())
        return s;
    // Reloads the open accounts first, so the statement matches the grid as it is now. Each listed
    // account is then read in full for its movements.
    showAccounts();
    const LedgerSpec& spec = book()->spec();
    for (const Entry& e : shown()) {
        s.accounts.push_back(book()->read(e.text(spec.field(spec.numberStem))));
        s.summary.add(e, spec);
    }
    return s;
}

std::vector<std::string> PartyAccountsWindow::statementLines(const Statement& s)
{
    // The title, the name and a blank line come first, then each account's lines, then the same
    // three total lines the window shows.
    std::vector<std::string> lines{s.title, s.name, ""};
    for (const Account& a : s.accounts) {
        auto account = accountLines(spec().detail, a, session().clock.today());
        lines.insert(lines.end(), account.begin(), account.end());
    }
    lines.push_back("Cargos :   " + amountText(s.summary.charges));
    lines.push_back("Abonos : - " + amountText(s.summary.credits));
    lines.push_back("Saldo  :   " + amountText(s.summary.balance));
    return lines;
}

void TFormaConsultaCobranza::ImprimeDocumentosDetallados1Click()
{
    if (!ensureOpen())
        return;
    Statement s = statement();
    shell::PrintTarget target = session().ui.choosePrintTarget("Estado de cuenta " + clave);
    // Cancelling the print dialog prints nothing. Errors from the canvas or from printing are
    // shown as a message.
    if (target.kind == shell::PrintTarget::Kind::Cancelled)
        return;
    try {
        auto canvas = session().ui.printCanvas(target);
        printLines(*canvas, statementLines(s));
    } catch (const std::exception& e) {
        session().message(e.what());
    }
}

} // namespace receivables
