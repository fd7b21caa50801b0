/*
 * Implements the account detail window and its movement entry form for any ledger a spec
 * describes; the receivables specs are defined here. AccountWindow opens an AccountBook for the
 * data folder, reads one account by its number (factura), stores its balance and order when they
 * are unsettled, and fills the header texts and grid rows through cellText. Nuevo, Cambios and
 * Elimina check the user's right, fill MovementWindow through prepare and show it modally. The
 * form's Sí calls back applyMovement, which writes through commitMovement, and the account is read
 * again afterwards. The form can also run on its own through prepareDirect, with its own book.
 * accountLines and printLines lay an account out as fixed-width text for printing.
 */
#include "receivables/detalle.h"

#include "base/date.h"
#include "base/formatfloat.h"
#include "catalogues/lookup.h"
#include "config/users.h"
#include "receivables/conceptos.h"
#include "shell/access.h"
#include "shell/canvas.h"
#include "shell/keycodes.h"
#include "shell/registry.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/transaction.h"

#include <exception>

namespace receivables {

namespace keys = shell::key;

// Built once on the first call and returned by reference, so it lives as long as the program.
// Columns marked true are amounts, which cellText formats with two decimals.
const AccountWindowSpec& cxcDetalleSpec()
{
    static const AccountWindowSpec spec{
        .ledger = receivablesLedger(),
        .className = shell::win::kCxCDetalle,
        .caption = "Cuentas X Cobrar",
        .entryClass = shell::win::kCuCobra,
        .grid = {{"TIMOV_CC", "Movimiento"},
                 {"CONCE_CC", "Concepto"},
                 {"NUDOC_CC", "Documento"},
                 {"FEAPL_CC", "Fecha de Pago"},
                 {"FEVEN_CC", "Vencimiento"},
                 {"CARGO_CC", "Cargo", true},
                 {"ABONO_CC", "Abono", true}},
        .numberWord = "Factura No. ",
        .partyWord = "Cliente ",
        .module = config::rights::kCuentasCobrar,
        .newCaption = "Nueva cuenta",
        .changeCaption = "Cambios a la cuenta",
        .deleteCaption = "Deseas borrar la cuenta",
    };
    return spec;
}

// The eight fields follow the same order as the eight texts openEntry fills from a record: party,
// kind, number, document, reference, amount, applied date and due date.
const MovementWindowSpec& cuCobraSpec()
{
    static const MovementWindowSpec spec{
        .ledger = receivablesLedger(),
        .className = shell::win::kCuCobra,
        .caption = "Cuentas por Cobrar",
        .detailClass = shell::win::kCxCDetalle,
        .fields = {{"EditCLCLI_CC", "Cliente"},
                   {"EditTIMOV_CC", "Tipo de Movimiento"},
                   {"EditNUFAC_CC", "Número de Factura"},
                   {"EditNUDOC_CC", "Número de Documento"},
                   {"EditNUREF_CC", "Número de Referencia"},
                   {"EditIMCUE_CC", "Importe de Cuenta"},
                   {"EditFEAPL_CC", "Fecha de Aplicación"},
                   {"EditFEVEN_CC", "Fecha de vencimiento"}},
        .partyLookup = shell::win::kConClientes,
    };
    return spec;
}

namespace {

// Counts characters by the UTF-8 lead byte: below 0x80 is one byte, 110xxxxx two, 1110xxxx three,
// anything else four. It keeps at most 11 characters and pads to 12, so every cell ends with at
// least one space. Example: "Fecha de Pago" becomes "Fecha de Pa" followed by one space.
std::string column12(const std::string& text)
{
    // Cut to 11 characters of text (UTF-8 aware) and padded to 12.
    std::string out;
    int chars = 0;
    for (std::size_t i = 0; i < text.size() && chars < 11;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        out += text.substr(i, len);
        i += len;
        ++chars;
    }
    out.append(static_cast<std::size_t>(12 - chars), ' ');
    return out;
}

// An unreadable date gives a default Date instead of failing, so the due state is still computed.
base::Date dateOf(const std::string& text)
{
    return base::parseDateText(text).value_or(base::Date{});
}

} // namespace

// Amount columns read the field as money and format it with thousands separators and two decimals,
// so 1234.5 becomes "1,234.50". Other columns show the stored text as it is.
std::string cellText(const Entry& entry, const AccountColumn& column)
{
    if (column.amount)
        return base::formatFloat(entry.money(column.field), "###,###,##0.00");
    return entry.text(column.field);
}

// The header comes from the main record, or from the first record when the account has none, so
// entries must not be empty. The due state is left out of the first line when dueState returns
// nothing. Column titles and one line per record follow, every cell 12 wide, then the balance
// after 58 spaces and an 80-dash rule.
std::vector<std::string> accountLines(const AccountWindowSpec& spec, const Account& account, base::Date today)
{
    const LedgerSpec& ledger = spec.ledger;
    const Entry* main = account.main(ledger);
    const Entry& head = main ? *main : account.entries.front();
    std::string due = dueState(dateOf(head.text(ledger.field("FEVEN"))), today);
    std::vector<std::string> lines;
    lines.push_back(spec.numberWord + account.number + (due.empty() ? "" : "  " + due) +
                    "                     Estado " + statusOf(account.totals.balance));
    lines.push_back(spec.partyWord + head.text(ledger.field(ledger.partyStem)));
    lines.push_back("Fecha de Aplicacion " + head.text(ledger.field("FEAPL")));
    lines.push_back("Fecha de Vencimiento " + head.text(ledger.field("FEVEN")));
    std::string titles;
    for (const AccountColumn& c : spec.grid)
        titles += column12(c.title);
    lines.push_back(titles);
    for (const Entry& e : account.entries) {
        std::string line;
        for (const AccountColumn& c : spec.grid)
            line += column12(cellText(e, c));
        lines.push_back(line);
    }
    lines.push_back(std::string(58, ' ') + "Saldo " + amountText(account.totals.balance));
    lines.push_back(std::string(80, '-'));
    return lines;
}

void printLines(shell::Canvas& canvas, const std::vector<std::string>& lines)
{
    const int lineHeight = std::max(1, canvas.pageHeight() / 70);
    shell::Font font;
    font.name = "Courier New";
    font.size = 10;
    canvas.beginJob();
    int page = 1;
    int line = 1;
    for (const std::string& text : lines) {
        if (line > 69) {
            canvas.newSheet();
            ++page;
            line = 2;
        }
        shell::TextRun run;
        run.x = 0;
        run.y = line * lineHeight;
        run.text = text;
        run.font = font;
        run.page = page;
        canvas.text(run);
        ++line;
    }
    canvas.endJob();
}

// ---- the account ---------------------------------------------------------------------------------

AccountWindow::AccountWindow(shell::Session& session, const AccountWindowSpec& spec)
    : Window(session, spec.className, spec.caption), m_spec(spec)
{}

AccountWindow::~AccountWindow() = default;

// The account is shown only when a number has been set and the book opens.
void AccountWindow::FormActivate()
{
    if (ensureOpen() && !factura.empty())
        show();
}

// Drops the book so the next ensureOpen opens the table again.
void AccountWindow::closeTables()
{
    m_book.reset();
    m_account = Account{};
}

// Keeps the open book while the login's data folder is the one it was opened for, and falls back
// to the session's folder when the login names none. Calling book->table() opens the file now, so
// an open failure shows kMsgOpenError and leaves m_book null.
bool AccountWindow::ensureOpen()
{
    std::string folder = session().login.dataFolder;
    if (m_book && folder == m_folder)
        return true;
    m_book.reset();
    if (folder.empty())
        folder = session().dataFolder();
    if (folder.empty())
        return false;
    auto book = std::make_unique<AccountBook>(session().fs, folder, m_spec.ledger);
    try {
        book->table();
    } catch (const std::exception&) {
        session().message(kMsgOpenError);
        return false;
    }
    m_book = std::move(book);
    m_folder = folder;
    return true;
}

std::vector<std::string> AccountWindow::titles() const
{
    std::vector<std::string> out;
    for (const AccountColumn& c : m_spec.grid)
        out.emplace_back(c.title);
    return out;
}

// Clears every shown field first, so a failed read or an unknown number leaves an empty window
// with the grid disabled.
void AccountWindow::show()
{
    const LedgerSpec& ledger = m_spec.ledger;
    rows.clear();
    claveCliente.clear();
    fechaAplicacion.clear();
    fechaVencimiento.clear();
    tiempo.clear();
    saldo.clear();
    estado.clear();
    estadoRojo = false;
    m_account = Account{};
    gridEnabled = false;
    if (!m_book)
        return;
    try {
        Account account = m_book->read(factura);
        // Nothing is written while an unfinished change waits to be put back: what is read then
        // may be half of it.
        if (m_book->unsettled(account) && !journalPending(session().fs, m_book->dataFolder())) {
            // The balance and the order are stored as soon as the account is shown.
            store::Transaction tx(session().fs, m_book->dataFolder());
            // The account returned by settle, as now stored, replaces the one read before.
            account = m_book->settle(factura);
            tx.commit();
        }
        m_account = std::move(account);
    } catch (const std::exception& e) {
        // Any failure closes the book's table, shows the error and treats the account as missing.
        m_book->close();
        session().message(e.what());
        m_account = Account{};
    }
    // Clamps the row into the account's records: with 5 records, 7 becomes 4 and -1 becomes 0.
    // With no account the row is -1.
    currentRow =
        m_account.exists() ? std::min(std::max(currentRow, 0), static_cast<int>(m_account.entries.size()) - 1) : -1;
    if (!m_account.exists())
        return;
    gridEnabled = true;
    const Entry* main = m_account.main(ledger);
    const Entry& head = main ? *main : m_account.entries.front();
    claveCliente = head.text(ledger.field(ledger.partyStem));
    fechaAplicacion = head.text(ledger.field("FEAPL"));
    fechaVencimiento = head.text(ledger.field("FEVEN"));
    tiempo = dueState(dateOf(fechaVencimiento), session().clock.today());
    saldo = amountText(m_account.totals.balance);
    estado = statusOf(m_account.totals.balance);
    // estadoRojo follows owing(balance); the view uses it to mark a balance still owed.
    estadoRojo = owing(m_account.totals.balance);
    for (const Entry& e : m_account.entries) {
        std::vector<std::string> cells;
        for (const AccountColumn& c : m_spec.grid)
            cells.push_back(cellText(e, c));
        rows.push_back(std::move(cells));
    }
}

// Shows an account by number for another window, starting on the first row, and reports whether
// the account exists.
bool AccountWindow::showAccount(const std::string& number)
{
    if (!ensureOpen())
        return false;
    factura = number;
    currentRow = 0;
    show();
    return m_account.exists();
}

void AccountWindow::FacturaChange(const std::string& text)
{
    factura = text;
    currentRow = 0;
    if (ensureOpen())
        show();
}

void AccountWindow::FacturaExit()
{
    if (ensureOpen())
        show();
}

void AccountWindow::FacturaKeyDown(int key)
{
    if (key == keys::kEnter && gridEnabled) {
        gridFocused = true;
        currentColumn = 0;
    }
}

// Goes to the previous number. An empty or negative number counts as 0 and the result is never
// below 1, so "10" gives "9" and "1" stays "1".
void AccountWindow::SpeedButton1Click()
{
    long long n = factura.empty() ? 0 : shell::parseInteger(factura);
    if (n < 0)
        n = 0;
    FacturaChange(std::to_string(std::max(1LL, n - 1)));
}

// Goes to the next number, so an empty or negative number gives "1".
void AccountWindow::SpeedButton2Click()
{
    long long n = factura.empty() ? 0 : shell::parseInteger(factura);
    if (n < 0)
        n = 0;
    FacturaChange(std::to_string(n + 1));
}

void AccountWindow::selectRow(int row)
{
    if (row >= 0 && row < static_cast<int>(rows.size()))
        currentRow = row;
}

void AccountWindow::DetalleKeyDown(int key)
{
    // Enter moves the cell cursor one column right and wraps around: with 7 columns, column 6 goes
    // to 0.
    if (key == keys::kEnter && !m_spec.grid.empty())
        currentColumn = (currentColumn + 1) % static_cast<int>(m_spec.grid.size());
    else if (key == keys::kF2 && currentColumn == 0)
        session().showModal(session().registry().get(shell::win::kConceptos));
}

bool AccountWindow::rightOf(int position)
{
    // The rights are those of the user logged in now (the main window's Usuario): a number left
    // in this window's own label by an earlier login never lends its rights.
    return shell::hasRight(session(), session().registry().main().usuario, position);
}

void AccountWindow::openEntry(EntryMode mode)
{
    // The reference dynamic_cast throws std::bad_cast if the window registered for entryClass is
    // not a MovementWindow.
    auto& entry = dynamic_cast<MovementWindow&>(session().registry().get(m_spec.entryClass));
    std::vector<std::string> texts(MovementWindow::kFieldCount);
    // The field indices count from 1, hence the -1. Add fills only the party and the account
    // number; the other fields start empty.
    texts[MovementWindow::kParty - 1] = claveCliente;
    texts[MovementWindow::kNumber - 1] = factura;
    std::int64_t recNo = 0;
    // Change and Delete copy all eight texts of the current record and its recNo, which
    // commitMovement uses to find the record again.
    if (mode != EntryMode::Add) {
        const Entry& e = m_account.entries.at(static_cast<std::size_t>(currentRow));
        const LedgerSpec& l = m_spec.ledger;
        recNo = e.recNo;
        texts = {e.text(l.field(l.partyStem)), e.text(l.field("TIMOV")), e.text(l.field(l.numberStem)),
                 e.text(l.field("NUDOC")),     e.text(l.field("NUREF")), e.text(l.field("IMCUE")),
                 e.text(l.field("FEAPL")),     e.text(l.field("FEVEN"))};
    }
    entry.prepare(this, mode, recNo, texts);
    entry.caption = mode == EntryMode::Add      ? m_spec.newCaption
                    : mode == EntryMode::Change ? m_spec.changeCaption
                                                : m_spec.deleteCaption;
    session().showModal(entry);
    // The balance is recomputed whatever the form did.
    show();
}

void AccountWindow::BotonNuevoClick()
{
    // Adding needs an existing account; changing and deleting need a current row within the
    // records. Each also needs the module's matching right.
    if (!m_book || !m_account.exists() || !rightOf(config::rights::add(m_spec.module)))
        return;
    openEntry(EntryMode::Add);
}

void AccountWindow::BotonCambiosClick()
{
    if (!m_book || currentRow < 0 || currentRow >= static_cast<int>(m_account.entries.size()) ||
        !rightOf(config::rights::change(m_spec.module)))
        return;
    openEntry(EntryMode::Change);
}

void AccountWindow::BotonEliminaClick()
{
    if (!m_book || currentRow < 0 || currentRow >= static_cast<int>(m_account.entries.size()) ||
        !rightOf(config::rights::remove(m_spec.module)))
        return;
    openEntry(EntryMode::Delete);
}

// Called back by the form's Sí. It shows any problem and returns it (empty on success), so the
// form decides whether to close.
std::string AccountWindow::applyMovement(EntryMode mode, std::int64_t recNo, const MovementInput& input)
{
    if (!ensureOpen())
        return kMsgOpenError;
    std::string problem = commitMovement(session().fs, *m_book, mode, recNo, input);
    if (!problem.empty())
        session().message(problem);
    return problem;
}

void AccountWindow::BotonImprimeClick()
{
    if (!m_account.exists())
        return;
    // The dialog title is the caption plus the account number. Cancelling the dialog prints
    // nothing.
    shell::PrintTarget target = session().ui.choosePrintTarget(m_spec.caption + std::string(" ") + factura);
    if (target.kind == shell::PrintTarget::Kind::Cancelled)
        return;
    try {
        auto canvas = session().ui.printCanvas(target);
        // Prints the account as shown, with the due state taken against today's date.
        printLines(*canvas, accountLines(m_spec, m_account, session().clock.today()));
    } catch (const std::exception& e) {
        session().message(e.what());
    }
}

void AccountWindow::BotonSalirClick()
{
    close();
}

// ---- the entry form --------------------------------------------------------------------------------

MovementWindow::MovementWindow(shell::Session& session, const MovementWindowSpec& spec)
    : Window(session, spec.className, spec.caption), m_spec(spec), m_texts(kFieldCount)
{}

MovementWindow::~MovementWindow() = default;

void MovementWindow::closeTables()
{
    m_directBook.reset();
}

// The texts are resized to eight whatever the caller passed. The concept is looked up at once, so
// the form opens with the kind's description.
void MovementWindow::prepare(AccountWindow* owner, EntryMode mode, std::int64_t recNo,
                             const std::vector<std::string>& texts)
{
    m_owner = owner;
    m_mode = mode;
    m_recNo = recNo;
    m_texts = texts;
    m_texts.resize(kFieldCount);
    accepted = false;
    focusIndex = kKind;
    conceptText.clear();
    lookUpConcept();
}

// The module is chosen by the detail class the spec names: payables when it is the payables detail
// window, receivables otherwise. The user needs both the module right and its add right. With no
// owner, BotonSiClick writes through the form's own book.
bool MovementWindow::prepareDirect()
{
    const std::string& user = session().registry().main().usuario;
    int module = session().registry().get(m_spec.detailClass).className() == shell::win::kCxPDetalle
                     ? config::rights::kCuentasPagar
                     : config::rights::kCuentasCobrar;
    if (!shell::hasRight(session(), user, module) || !shell::hasRight(session(), user, config::rights::add(module)))
        return false;
    m_owner = nullptr;
    m_mode = EntryMode::Add;
    m_recNo = 0;
    m_texts.assign(kFieldCount, "");
    accepted = false;
    focusIndex = kParty;
    conceptText.clear();
    return true;
}

// Delete locks every field. Opened from an account, the party and the number are fixed to that
// account; direct entry leaves every field open.
bool MovementWindow::locked(int field) const
{
    if (m_mode == EntryMode::Delete)
        return true;
    if (direct())
        return false;
    return field == kParty || field == kNumber;
}

void MovementWindow::setText(int field, const std::string& text)
{
    if (field < 1 || field > kFieldCount || locked(field))
        return;
    m_texts[static_cast<std::size_t>(field - 1)] = text;
}

void MovementWindow::EnterField(int field)
{
    if (field >= 1 && field <= kFieldCount)
        focusIndex = field;
}

void MovementWindow::ExitField(int field)
{
    if (field == kKind)
        lookUpConcept();
}

// Uses a short-lived book on the session's folder. An empty or unknown kind, or any failure,
// leaves the concept text empty.
void MovementWindow::lookUpConcept()
{
    const std::string& kind = text(kKind);
    if (kind.empty()) {
        conceptText.clear();
        return;
    }
    try {
        std::string folder = session().dataFolder();
        AccountBook book(session().fs, folder, m_spec.ledger);
        auto c = book.findConcept(kind);
        conceptText = c ? c->text : "";
    } catch (const std::exception&) {
        conceptText.clear();
    }
}

// Looks up the concept when focus leaves the kind field, then moves focus around fields 1 to 8 and
// wraps. Adding kFieldCount keeps the operand non-negative: from 8 with +1, (7 + 1 + 8) % 8 + 1 =
// 1; from 1 with -1, (0 - 1 + 8) % 8 + 1 = 8.
void MovementWindow::walk(int step)
{
    ExitField(focusIndex);
    focusIndex = (focusIndex - 1 + step + kFieldCount) % kFieldCount + 1;
}

void MovementWindow::FieldKeyDown(int key)
{
    if (key == keys::kEnter || key == keys::kDown) {
        walk(+1);
    } else if (key == keys::kUp) {
        walk(-1);
    } else if (key == keys::kF3 && (focusIndex == kApplied || focusIndex == kDue) && !locked(focusIndex)) {
        setText(focusIndex, base::dateText(session().clock.today()));
    } else if (key == keys::kF2 && focusIndex == kKind && !locked(kKind)) {
        auto& concepts = session().registry().as<TFormaConceptos>();
        concepts.pickFor(text(kKind));
        session().showModal(concepts);
        // Tag 1 means a concept was picked; its number becomes the kind and its text is shown at
        // once.
        if (concepts.tag == 1) {
            setText(kKind, concepts.picked.number);
            conceptText = concepts.picked.text;
        }
    } else if (key == keys::kF2 && focusIndex == kParty && !locked(kParty) && *m_spec.partyLookup) {
        shell::Window& w = session().registry().get(m_spec.partyLookup);
        // Only a lookup window can be started at a key; a window of any other type is ignored.
        if (auto* lookup = dynamic_cast<catalogues::LookupWindow*>(&w)) {
            lookup->startAt(text(kParty));
            lookup->tag = 0;
            session().showModal(*lookup);
            if (lookup->tag == 1)
                setText(kParty, lookup->pickedKey);
        }
    }
}

MovementInput MovementWindow::input() const
{
    return {text(kNumber),    text(kParty),  text(kKind),    text(kDocument),
            text(kReference), text(kAmount), text(kApplied), text(kDue)};
}

void MovementWindow::BotonSiClick()
{
    // Leaving the focused field first refreshes the concept of a kind typed just before.
    ExitField(focusIndex);
    std::string problem;
    if (m_owner) {
        problem = m_owner->applyMovement(m_mode, m_recNo, input());
    } else {
        std::string folder = session().dataFolder();
        if (folder.empty())
            return;
        // The form's own book is kept and rebuilt only when the session's folder changes. Without
        // a folder nothing is written and the form stays open.
        if (!m_directBook || m_directBook->dataFolder() != folder)
            m_directBook = std::make_unique<AccountBook>(session().fs, folder, m_spec.ledger);
        problem = commitMovement(session().fs, *m_directBook, m_mode, m_recNo, input());
        if (!problem.empty())
            session().message(problem);
    }
    if (problem.empty()) {
        accepted = true;
        close();
    } else if (m_mode == EntryMode::Delete) {
        // A refused deletion has nothing left to correct: the form closes as it does after one.
        close();
    }
}

// Closes without writing anything; accepted stays false for the caller.
void MovementWindow::BotonNoClick()
{
    accepted = false;
    close();
}

void MovementWindow::FormKeyDown(int key)
{
    if (key == keys::kEscape)
        BotonNoClick();
}

} // namespace receivables
