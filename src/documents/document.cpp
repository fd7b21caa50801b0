/*
 * Runs a document window (a header and its lines) over a header table and a line table chosen by
 * the current document kind. The lines on screen live in a scratch table that is created anew each
 * time the window opens. Every read from disk goes through underLock: the header record and its
 * lines are read together, copied and then put into the scratch grid. The window moves between
 * Browsing, New and Changing modes. The New and Changing buttons, BotonGuardarClick and
 * CancelaMovimiento1Click are the only code shown that sets the mode, and hooks such as
 * saveDocument, showStoredLine and headerExited let each document kind add its own rules. Printing
 * builds a print job from the format in use and hands the header and the scratch lines to the
 * format interpreter.
 */
#include "documents/document.h"

#include "base/clock.h"
#include "base/date.h"
#include "base/fs.h"
#include "base/path.h"
#include "catalogues/catalogue.h"
#include "catalogues/printing.h"
#include "formats/impresion.h"
#include "formats/interpreter.h"
#include "shell/access.h"
#include "shell/canvas.h"
#include "shell/registry.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/catalog.h"
#include "store/error.h"
#include "store/transaction.h"

#include <algorithm>

namespace documents {

std::string StoredRecord::text(const std::string& field) const
{
    // Names are compared without case and the first match wins; a missing field reads as an empty
    // string.
    for (const auto& [name, value] : fields)
        if (base::equalsIgnoreCase(name, field))
            return value;
    return {};
}

double StoredRecord::number(const std::string& field) const
{
    auto d = base::Decimal::parse(text(field));
    // Text that does not parse as a decimal gives 0.0.
    return d ? std::stod(d->toString()) : 0.0;
}

base::Money StoredRecord::money(const std::string& field) const
{
    return base::Money::parse(text(field)).value_or(base::Money());
}

StoredRecord StoredRecord::of(const store::Table& table)
{
    StoredRecord r;
    // Copies every field of the table's current record as text, in field order.
    for (std::size_t i = 0; i < table.fields().size(); ++i)
        r.fields.emplace_back(table.fields()[i].name, table.getText(static_cast<int>(i)));
    return r;
}

const char* const kMsgOpenError = "Ha Ocurrido un Error al Abrir una de las Bases de Datos.";
const char* const kMsgPostError = "No Pueden Guardarse los Datos ha Ocurrido un Error";
const char* const kMsgNoNumber = "Falta el Numero de Documento";
const char* const kMsgNoChanges = "No se Pueden Realizar Cambios";

namespace {

bool sameName(const std::string& a, const char* b)
{
    return base::equalsIgnoreCase(a, b);
}

bool validDateText(const std::string& text)
{
    // The text must pass the shell's shape check, then parse, then be a valid calendar date;
    // failing any step gives false.
    if (!shell::dateTextCheck(text))
        return false;
    auto d = base::parseDateText(text);
    return d && base::isValidDate(*d);
}

} // namespace

DocumentWindow::DocumentWindow(shell::Session& session, const DocumentSpec& spec)
    : Window(session, spec.className, spec.caption), m_spec(spec), m_values(spec.header.size()), m_grid(spec.columns)
{
    m_grid.setRules(this);
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::message(const std::string& text)
{
    session().message(text);
}

bool DocumentWindow::rightOf(int position)
{
    // A right position of 0 means the action needs no right.
    return position == 0 || shell::hasRight(session(), usuario, position);
}

// ---- tables ---------------------------------------------------------------------------------

std::unique_ptr<store::Table> DocumentWindow::openData(const std::string& file, const std::string& tag)
{
    store::OpenOptions options;
    options.tag = tag;
    return store::openTable(session().fs, m_dataFolder, file, options);
}

bool DocumentWindow::openKindTables()
{
    const DocumentKind& k = currentKind();
    try {
        // The header table is opened on the number tag and the lines on the line tag. If either
        // fails, both are reset so that no half-open pair remains.
        m_header = openData(k.headerFile, m_spec.numberTag);
        m_lines = openData(k.lineFile, m_spec.lineTag);
        return true;
    } catch (const std::exception&) {
        m_header.reset();
        m_lines.reset();
        message(kMsgOpenError);
        return false;
    }
}

bool DocumentWindow::openTables()
{
    m_dataFolder = session().dataFolder();
    // Without a company data folder nothing opens, and no message is shown.
    if (m_dataFolder.empty())
        return false;
    if (!openKindTables())
        return false;
    try {
        // The lines being entered are the window's own: the scratch table is made anew.
        std::string folder = scratchFolder.empty() ? session().programFolder() : scratchFolder;
        const store::TableSpec* scratch = store::findTable(m_spec.scratchFile);
        if (!scratch)
            throw store::Error(store::Error::Kind::MissingFile, m_spec.scratchFile);
        // The scratch table is built from the registered definition of m_spec.scratchFile, in
        // scratchFolder when one is set and otherwise in the program folder.
        m_grid.attach(store::createTable(session().fs, folder, m_spec.scratchFile, store::definitionOf(*scratch)));
    } catch (const std::exception&) {
        m_header.reset();
        m_lines.reset();
        message(kMsgOpenError);
        return false;
    }
    return true;
}

bool DocumentWindow::ensureOpen()
{
    if (tablesOpen())
        return true;
    if (!openTables())
        return false;
    // The comma operator moves to the last document and reports the move as done.
    showAt([](store::Table& h) { return h.last(), true; });
    setBrowsing();
    return true;
}

void DocumentWindow::FormCreate()
{
    m_kind = 0;
}

void DocumentWindow::FormActivate()
{
    ensureOpen();
}

bool DocumentWindow::mayCloseTables()
{
    return FormCloseQuery();
}

void DocumentWindow::closeTables()
{
    m_header.reset();
    m_lines.reset();
    m_grid.detach();
    m_mode = Mode::Browsing;
}

bool DocumentWindow::FormCloseQuery()
{
    if (m_mode == Mode::Browsing)
        return true;
    // Answer 1 saves and lets the window close only if saving reached Browsing. Answer 2 drops the
    // edits, and any other answer keeps the window open.
    switch (session().ui.askSaveChanges()) {
    case 1:
        BotonGuardarClick();
        return m_mode == Mode::Browsing;
    case 2:
        CancelaMovimiento1Click();
        return true;
    default:
        return false;
    }
}

void DocumentWindow::FormKeyDown(int key)
{
    if (!switches.navigator)
        return;
    if (key == keys::kPageDown)
        NavegadorClick(NavButton::Next);
    else if (key == keys::kPageUp)
        NavegadorClick(NavButton::Prior);
}

bool DocumentWindow::hasDocument() const
{
    // A record number of 0 means the header table has no current record.
    return m_header && m_header->recNo() != 0;
}

// ---- display --------------------------------------------------------------------------------

int DocumentWindow::headerIndex(const std::string& name) const
{
    // The result is 1-based and matches either the editor name or, when one is set, the table
    // field name; 0 means no match.
    for (std::size_t i = 0; i < m_spec.header.size(); ++i)
        if (sameName(name, m_spec.header[i].editor) ||
            (m_spec.header[i].field[0] && sameName(name, m_spec.header[i].field)))
            return static_cast<int>(i) + 1;
    return 0;
}

std::string DocumentWindow::headerText(const std::string& name) const
{
    int i = headerIndex(name);
    return i ? headerText(i) : std::string();
}

void DocumentWindow::putHeaderText(const std::string& name, const std::string& text)
{
    if (int i = headerIndex(name))
        m_values[static_cast<std::size_t>(i - 1)] = text;
}

std::int64_t DocumentWindow::number() const
{
    // A negative number is read as 0.
    return std::max<long long>(0, shell::parseInteger(headerText(m_spec.numberField)));
}

void DocumentWindow::clearHeader()
{
    std::fill(m_values.begin(), m_values.end(), std::string());
}

void DocumentWindow::loadHeader()
{
    clearHeader();
    for (std::size_t i = 0; i < m_spec.header.size(); ++i) {
        const HeaderField& f = m_spec.header[i];
        // Header entries without a table field, and those whose field the table lacks, stay empty
        // after clearHeader.
        if (!f.field[0])
            continue;
        int field = m_header->fieldIndex(f.field);
        if (field >= 0)
            m_values[i] = m_header->getText(field);
    }
}

std::vector<StoredRecord> DocumentWindow::readLines()
{
    std::vector<StoredRecord> out;
    std::int64_t n = number();
    // The range limits the line table to this document's number on the line tag. It is cancelled
    // afterwards so that other reads see every line.
    m_lines->setRange(store::Value{static_cast<double>(n)}, store::Value{static_cast<double>(n)});
    for (m_lines->first(); m_lines->recNo() != 0 && !m_lines->eof(); m_lines->next())
        out.push_back(StoredRecord::of(*m_lines));
    m_lines->cancelRange();
    return out;
}

void DocumentWindow::underLock(const std::function<void()>& read)
{
    std::optional<store::Transaction> lock;
    // Each attempt waits a few seconds for another workstation's change to end; after a few of
    // them what is on disk now is read.
    for (int attempt = 0; attempt < 5 && !lock; ++attempt) {
        try {
            lock.emplace(session().fs, m_dataFolder);
        } catch (const store::Error& e) {
            if (e.kind() != store::Error::Kind::Locked)
                break;
        }
    }
    // The read runs whether or not the lock was obtained.
    read();
    if (lock)
        lock->commit(); // nothing was written: this only lets the company go
}

bool DocumentWindow::showAt(const std::function<bool(store::Table&)>& move)
{
    if (!tablesOpen())
        return false;
    bool moved = true;
    std::vector<StoredRecord> lines;
    // The move, the header and the lines are read under one lock, so the lines belong to the
    // header shown. The grid is filled only after the lock ends.
    underLock([&] {
        if (move)
            moved = move(*m_header);
        if (hasDocument()) {
            loadHeader();
            lines = readLines();
        } else {
            clearHeader();
        }
    });
    m_grid.clear();
    store::Table& scratch = m_grid.table();
    for (const StoredRecord& stored : lines) {
        scratch.append();
        // showStoredLine decides how each stored line fills the current scratch row.
        showStoredLine(stored, scratch);
        scratch.post();
    }
    m_grid.reload();
    m_grid.place(0, 0);
    recomputeTotals();
    documentShown();
    // The result is the move's own answer, and it is false when the tables are not open.
    return moved;
}

void DocumentWindow::setBrowsing()
{
    m_mode = Mode::Browsing;
    switches = Switches::browsing();
    panelEnabled = false;
    m_grid.editable = false;
    gridFocused = false;
}

void DocumentWindow::returnTo(std::int64_t n)
{
    showAt([n](store::Table& h) {
        // If the saved number is not found, the last document is shown instead.
        if (!h.findKey(store::Value{static_cast<double>(n)}))
            h.last();
        return true;
    });
}

bool DocumentWindow::showNumber(std::int64_t n)
{
    if (m_mode != Mode::Browsing || !ensureOpen())
        return false;
    std::int64_t shown = m_header->recNo();
    // A number that is not found puts back the document that was shown, or the last one, and
    // returns false.
    if (showAt([n](store::Table& h) { return h.findKey(store::Value{static_cast<double>(n)}); }))
        return true;
    showAt([shown](store::Table& h) { return h.goTo(shown) || (h.last(), true); });
    return false;
}

// ---- commands -------------------------------------------------------------------------------

void DocumentWindow::BaseChange(int kind)
{
    // A kind out of range, or the kind already shown, is ignored.
    if (kind < 0 || kind >= static_cast<int>(m_spec.kinds.size()) || kind == m_kind)
        return;
    if (m_mode != Mode::Browsing)
        return; // the lines on screen belong to the kind they were entered as
    m_kind = kind;
    // m_kind and kindChanged are updated even when the tables are closed, so a later opening uses
    // the new kind.
    kindChanged();
    if (!tablesOpen())
        return;
    if (!openKindTables())
        return;
    showAt([](store::Table& h) { return h.last(), true; });
}

std::int64_t DocumentWindow::nextNumber()
{
    std::int64_t next = 1;
    underLock([&] {
        // A second handle on the header file is used so that the window's own position does not
        // move. If the last number is 157 the next is 158, and an empty file gives 1.
        auto numbers = openData(currentKind().headerFile, m_spec.numberTag);
        numbers->last();
        if (numbers->recNo() != 0)
            next = numbers->integer(m_spec.numberField) + 1;
    });
    return next;
}

void DocumentWindow::BotonNuevoClick()
{
    if (m_mode != Mode::Browsing || !rightOf(m_spec.rightNew) || !ensureOpen())
        return;
    std::int64_t n = 0;
    try {
        n = nextNumber();
    } catch (const store::Error&) {
        // Only store errors are caught here; any other exception propagates.
        message(kMsgPostError);
        return;
    }
    clearHeader();
    putHeaderText(m_spec.numberField, std::to_string(n));
    m_grid.clear();
    m_mode = Mode::New;
    switches = Switches::editing();
    panelEnabled = true;
    m_grid.editable = true;
    documentStarted();
    recomputeTotals();
    // Editing starts on the first header field.
    focusIndex = 1;
    gridFocused = false;
}

void DocumentWindow::BotonCambiosClick()
{
    if (m_mode != Mode::Browsing || !rightOf(m_spec.rightChange) || !ensureOpen())
        return;
    if (!hasDocument()) {
        message(kMsgNoChanges);
        return;
    }
    // mayChange can veto the change, and it gives its own message.
    if (!mayChange())
        return;
    m_mode = Mode::Changing;
    switches = Switches::editing();
    panelEnabled = true;
    m_grid.editable = true;
    focusIndex = 1;
    gridFocused = false;
}

void DocumentWindow::BotonGuardarClick()
{
    if (m_mode == Mode::Browsing) {
        message(kMsgPostError);
        return;
    }
    if (focusIndex >= 1 && focusIndex <= headerCount() && !gridFocused)
        ExitHeader(focusIndex);
    if (headerText(m_spec.numberField).empty() || number() == 0) {
        message(m_spec.msgNoNumber ? m_spec.msgNoNumber : kMsgNoNumber);
        focusIndex = 1;
        gridFocused = false;
        return;
    }
    try {
        // The grid's pending row is stored first; a store error is shown and the window stays in
        // edit mode.
        m_grid.postPending();
    } catch (const store::Error& e) {
        message(e.what());
        return;
    }
    recomputeTotals();
    // When saveDocument fails the window stays in its editing mode with the entries intact.
    if (!saveDocument())
        return;
    std::int64_t saved = number();
    setBrowsing();
    // The saved document is read back from disk, so the screen shows what was stored.
    returnTo(saved);
}

void DocumentWindow::CancelaMovimiento1Click()
{
    if (m_mode == Mode::Browsing)
        return;
    // A new document has no stored copy, so cancelling it shows the last document.
    std::int64_t shown = m_mode == Mode::Changing ? number() : 0;
    setBrowsing();
    // Nothing was written while editing: the stored document (or the last one) is shown again.
    showAt([shown](store::Table& h) {
        if (shown == 0 || !h.findKey(store::Value{static_cast<double>(shown)}))
            h.last();
        return true;
    });
}

void DocumentWindow::BotonBuscarClick()
{
    if (!switches.search || !ensureOpen())
        return;
    std::string typed = session().ui.enterData("Numero de Documento", true);
    long long n = shell::parseInteger(typed);
    // A negative result ends the search without moving.
    if (n < 0)
        return;
    // findNearest's own result is ignored, and the search counts as done.
    showAt([n](store::Table& h) { return h.findNearest(store::Value{static_cast<double>(n)}), true; });
}

void DocumentWindow::NavegadorClick(NavButton button)
{
    if (!switches.navigator || !ensureOpen())
        return;
    showAt([button](store::Table& h) {
        switch (button) {
        case NavButton::First:
            h.first();
            break;
        case NavButton::Prior:
            h.prior();
            break;
        case NavButton::Next:
            h.next();
            break;
        case NavButton::Last:
            h.last();
            break;
        }
        return true;
    });
}

// ---- header editing -------------------------------------------------------------------------

bool DocumentWindow::setHeaderText(int index, const std::string& text)
{
    if (!panelEnabled || index < 1 || index > headerCount())
        return false;
    const HeaderField& f = headerField(index);
    if (f.kind == HeaderKind::Label)
        return false;
    // A Number field takes blank text or any text that parses as a decimal: "12.5" is kept, while
    // "abc" is refused with a message.
    if (f.kind == HeaderKind::Number && text.find_first_not_of(' ') != std::string::npos &&
        !base::Decimal::parse(text)) {
        message("Valor no Valido Revise Por Favor");
        return false;
    }
    m_values[static_cast<std::size_t>(index - 1)] = text;
    return true;
}

std::vector<std::string> DocumentWindow::listEntries(int index) const
{
    return listOf(index);
}

void DocumentWindow::ListChange(int index, int entry)
{
    if (panelEnabled && index >= 1 && index <= headerCount())
        listChosen(index, entry);
}

void DocumentWindow::listChosen(int index, int entry)
{
    auto entries = listOf(index);
    // An entry index outside the list leaves the value unchanged.
    if (entry >= 0 && entry < static_cast<int>(entries.size()))
        m_values[static_cast<std::size_t>(index - 1)] = entries[static_cast<std::size_t>(entry)];
}

void DocumentWindow::EnterHeader(int index)
{
    if (index < 1 || index > headerCount())
        return;
    focusIndex = index;
    gridFocused = false;
    if (panelEnabled)
        headerEntered(index);
}

bool DocumentWindow::ExitHeader(int index)
{
    if (!panelEnabled || index < 1 || index > headerCount())
        return true;
    const HeaderField& f = headerField(index);
    std::string& value = m_values[static_cast<std::size_t>(index - 1)];
    if (f.kind == HeaderKind::Date && !validDateText(value))
        value = base::dateText(session().clock.today());
    // headerExited returns false to keep the focus on the field.
    return headerExited(index);
}

void DocumentWindow::walk(int direction)
{
    int from = focusIndex;
    if (!ExitHeader(from))
        return; // the field's rule keeps the focus (an unknown customer)
    int next = from;
    // Fields outside the walk are skipped. Passing either end wraps to field 1: with 5 fields,
    // going forward from 5 reaches 1, and going back from 1 also reaches 1. The loop is bounded by
    // the field count.
    for (int step = 0; step < headerCount(); ++step) {
        next += direction;
        if (next > headerCount() || next < 1)
            next = 1;
        if (headerField(next).inWalk)
            break;
    }
    EnterHeader(next);
}

void DocumentWindow::HeaderKeyDown(int key)
{
    if (!panelEnabled || focusIndex < 1 || focusIndex > headerCount())
        return;
    const HeaderField& f = headerField(focusIndex);
    // F3 on a date field fills in today's date.
    if (key == keys::kF3 && f.kind == HeaderKind::Date) {
        m_values[static_cast<std::size_t>(focusIndex - 1)] = base::dateText(session().clock.today());
        return;
    }
    // headerKey consumes the keys a document kind handles itself.
    if (headerKey(focusIndex, key))
        return;
    if (key == keys::kEnter || key == keys::kDown)
        walk(+1);
    else if (key == keys::kUp)
        walk(-1);
}

void DocumentWindow::EnterGrid()
{
    if (!m_grid.editable)
        return;
    if (!gridFocused && focusIndex >= 1 && focusIndex <= headerCount())
        ExitHeader(focusIndex);
    gridFocused = true;
    // An empty grid gets a first line, so there is always a row to edit.
    if (m_grid.rowCount() == 0)
        m_grid.appendLine();
    m_grid.moveTo(m_grid.row(), m_grid.column());
}

// ---- printing -------------------------------------------------------------------------------

std::string DocumentWindow::formatInUse() const
{
    // A format chosen through the menu for this kind overrides the company line. Without either,
    // the path is empty and printing stops.
    if (auto chosen = m_chosenFormats.find(m_kind); chosen != m_chosenFormats.end())
        return chosen->second;
    auto line = session().companyLine(currentKind().formatLine);
    return line ? formats::formatPath(session().programFolder(), *line) : std::string();
}

std::optional<PrintJob> DocumentWindow::printJob()
{
    PrintJob job;
    job.format = formatInUse();
    if (job.format.empty() || !formats::checkFormatExists(session().fs, session().ui, job.format))
        return std::nullopt;
    job.words = formats::pesoWords();
    // preparePrint lets the document kind fill the rest of the job, such as its fiscal data.
    preparePrint(job);
    return job;
}

void DocumentWindow::printDocument(bool preview)
{
    if (!switches.print || !ensureOpen() || !hasDocument())
        return;
    auto job = printJob();
    if (!job)
        return;
    formats::Interpreter interpreter(session());
    interpreter.setCurrencyWords(job->words);
    interpreter.setFiscalData(job->fiscal);
    // The header position is kept so that run.restore can return to it after printing.
    std::int64_t shown = m_header->recNo();
    formats::PrintRun run;
    run.document = std::string(currentKind().name) + " " + std::to_string(number());
    run.preview = [&] { interpreter.preview(*m_header, m_grid.table(), job->format); };
    // The currency words are set again before the printer run, as the road of a document has it.
    run.print = [&](shell::Canvas& printer) {
        interpreter.setCurrencyWords(job->words);
        interpreter.print(*m_header, m_grid.table(), job->format, printer);
    };
    run.restore = [&] { m_header->goTo(shown); };
    formats::printDocument(session(), run, preview);
}

void DocumentWindow::ElegirFormato1Click()
{
    if (auto path = catalogues::chooseFormatFile(session(), formatInUse()))
        m_chosenFormats[m_kind] = *path;
}

void DocumentWindow::DisearFormato1Click()
{
    catalogues::designFormat(session(), formatInUse());
}

void DocumentWindow::ImprimirRangodeDocumentos1Click()
{
    if (!switches.print || m_mode != Mode::Browsing || !ensureOpen() || !hasDocument())
        return;
    auto& dialog = session().registry().as<catalogues::TDialogoImprimir>();
    std::vector<std::int64_t> numbers;
    // Walks every header record under the lock and keeps the numbers within the inclusive bounds,
    // where a blank bound is open. Bounds "10" and "12" keep 10, 11 and 12. The header position is
    // restored afterwards.
    auto readNumbers = [&](const std::string& from, const std::string& to) {
        numbers.clear();
        underLock([&] {
            std::int64_t shown = m_header->recNo();
            int field = m_header->fieldIndexOrThrow(m_spec.numberField);
            for (m_header->first(); !m_header->eof(); m_header->next()) {
                if (m_header->isBlank(field))
                    continue;
                auto n = static_cast<std::int64_t>(m_header->getNumber(field));
                if ((from.empty() || n >= shell::parseInteger(from)) && (to.empty() || n <= shell::parseInteger(to)))
                    numbers.push_back(n);
            }
            m_header->goTo(shown);
        });
    };
    readNumbers("", "");
    if (numbers.empty())
        return;
    // The dialog starts with the first and last numbers found.
    dialog.primeraPagina = std::to_string(numbers.front());
    dialog.ultimaPagina = std::to_string(numbers.back());
    session().showModal(dialog);
    // A tag of 1 means the dialog was accepted. It is reset so that the next use starts
    // unaccepted.
    bool accepted = dialog.tag == 1;
    dialog.tag = 0;
    if (!accepted)
        return;
    const std::int64_t from = shell::parseInteger(dialog.primeraPagina);
    const std::int64_t to = shell::parseInteger(dialog.ultimaPagina);
    // The range must start above 0 and must not run backwards.
    if (from <= 0 || to < from) {
        message(catalogues::kMsgInvalidValue);
        return;
    }
    readNumbers(dialog.primeraPagina, dialog.ultimaPagina);
    if (numbers.empty())
        return;
    // The number shown now is kept so that the window can return to it once printing ends.
    const std::int64_t shown = number();
    std::unique_ptr<shell::Canvas> printer;
    formats::Interpreter interpreter(session());
    for (std::int64_t n : numbers) {
        // Each document is shown as the window shows it, so its lines and currency are its own.
        if (!showNumber(n))
            continue;
        auto job = printJob();
        if (!job)
            break;
        // The printer is opened only for the first document that gets a job, and the run is named
        // after the kind and the range.
        if (!printer &&
            !(printer = formats::openPrinter(session(), std::string(currentKind().name) + " " + std::to_string(from) +
                                                            "-" + std::to_string(to))))
            break;
        interpreter.setCurrencyWords(job->words);
        interpreter.setFiscalData(job->fiscal);
        try {
            // A failing document ends the whole run after showing its message.
            interpreter.print(*m_header, m_grid.table(), job->format, *printer);
        } catch (const std::exception& e) {
            message(e.what());
            break;
        }
    }
    // The printout is complete before the window shows its document again.
    printer.reset();
    // The window returns to the document it showed before the run.
    showNumber(shown);
}

void DocumentWindow::BotonImprimirClick()
{
    printDocument(false);
}

void DocumentWindow::BotonPreliminarClick()
{
    printDocument(true);
}

} // namespace documents
