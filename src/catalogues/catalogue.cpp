/*
 * Drives a catalogue window over one company table: it opens the main table and any extra tables,
 * shows one record through a list of fields numbered from 1, and moves between browsing, entering
 * a new record and changing the current one, the mode being read from the New and Changing button
 * tags. A new record is appended in insert state and reaches the file only after Save has checked
 * its key through a separate read-only cursor. A change is made either in place or in an edit copy
 * in the program folder, which Save copies back inside a company transaction, keeping values a
 * posting wrote meanwhile. Searches, deletion, navigation, pictures, help lines and F2 lookups all
 * act on the main cursor and end with recordChanged to refresh the screen, while step turns table
 * errors into messages and a false result.
 */
#include "catalogues/catalogue.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/formatfloat.h"
#include "base/fs.h"
#include "base/path.h"
#include "catalogues/busqueda.h"
#include "catalogues/eleccion.h"
#include "catalogues/fieldtext.h"
#include "catalogues/lookup.h"
#include "config/fieldcatalog.h"
#include "config/settings.h"
#include "config/users.h"
#include "formats/interpreter.h"
#include "shell/access.h"
#include "shell/change.h"
#include "shell/help.h"
#include "shell/registry.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"

#include <algorithm>

namespace catalogues {

const char* const kMsgOpenError = "Ha Ocurrido un Error al Abrir una de las Bases de Datos.";
const char* const kMsgEditError = "No se Pueden Editar los Datos ha Ocurrido un Error";
const char* const kMsgPostError = "No se Pueden Guardar los Datos ha Ocurrido un Error";
const char* const kMsgDuplicateKey = "La Clave ya Existe Es Necesario Cambiarla";
const char* const kMsgConfirmDelete = "Esta Seguro de Eliminar este Registro ?";
const char* const kMsgNotFound = "No se Encuentra";
const char* const kMsgInvalidValue = "Valor no Valido Revise Por Favor";
const char* const kMsgNoPicture = "No Tiene Imágen";
const char* const kMsgNoFormatEditor = "El Editor de Formatos Aún No Está Disponible en Esta Versión";
const char* const kMsgNoReports = "Los Reportes Aún No Están Disponibles en Esta Versión";
const char* const kPictureCaption = "Imagen";

namespace {
constexpr std::size_t kKeyLength = 20; // the key a window remembers and finds again
// A record to show: a stored one, or the one being entered.
bool onRecord(const store::Table& table)
{
    // An appended record that is not yet posted may still report recNo 0, so insert state counts
    // as being on a record too.
    return table.recNo() != 0 || table.state() == store::EditState::Insert;
}
} // namespace

// Runs step and catches only store::Error: it shows the given text, or the error's own text when
// text is empty, and returns false. Other exceptions pass through to the caller.
bool tableStep(shell::Session& session, const std::string& text, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const store::Error& e) {
        session.message(text.empty() ? std::string(e.what()) : text);
        return false;
    }
}

// findKey places the cursor on the first entry for key in the cursor's current order, which must
// sort by keyField so equal keys sit together. The walk stops at the first differing key. Example:
// records 5 and 9 both hold "A1" and self is 5, so 5 is skipped and 9 gives true. With self 0, the
// first match gives true.
bool keyHeldByAnother(store::Table& lookup, const std::string& keyField, const std::string& key, std::int64_t self)
{
    int field = lookup.fieldIndexOrThrow(keyField);
    if (!lookup.findKey(store::Value{key}))
        return false;
    // A cursor left on no record (recNo 0) ends the walk instead of reading a field from it.
    for (; !lookup.eof() && lookup.recNo() != 0; lookup.next()) {
        if (trimRight(lookup.getText(field)) != key)
            return false;
        if (lookup.recNo() != self)
            return true;
    }
    return false;
}

// Opens a fresh cursor on every call, ordered by keyTag as keyHeldByAnother requires.
bool KeyLookup::held(const std::string& key, std::int64_t self) const
{
    store::OpenOptions options;
    options.tag = keyTag;
    options.readOnly = true;
    // A cursor of its own on the file (TablaRepetido): the one being edited neither moves nor
    // posts. Cursors of one file share what any of them wrote, so keys this window wrote count.
    auto lookup = store::openTable(fs, folder, file, options);
    return keyHeldByAnother(*lookup, keyField, key, self);
}

// Passes self 0, so any stored record with the key counts as holding it. A key violation raised by
// the post itself is also reported as Held. Any other store error shows the post message and gives
// Failed, and nothing is written.
NewKey postNewRecord(shell::Session& session, store::Table& table, const KeyLookup& keys, const std::string& key)
{
    try {
        if (keys.held(key, 0))
            return NewKey::Held;
        table.post();
    } catch (const store::Error& e) {
        if (e.kind() == store::Error::Kind::KeyViolation)
            return NewKey::Held;
        session.message(kMsgPostError);
        return NewKey::Failed;
    }
    return NewKey::Written;
}

// True only when the company line exists and holds exactly "NO". A missing line gives false.
bool reopenAfterSave(shell::Session& session)
{
    auto line = session.companyLine(config::line::kTablesOpen);
    return line && *line == "NO";
}

// The amount is formatted to the width of the mask, 14 characters, and appended to the label.
std::string amountLabel(const std::string& label, double amount)
{
    return label + shell::screenAmount(amount, std::string_view("###,###,##0.00").size());
}

CatalogueWindow::CatalogueWindow(shell::Session& session, const CatalogueSpec& spec)
    : Window(session, spec.className, spec.caption), m_spec(spec)
{}

CatalogueWindow::~CatalogueWindow() = default;

Switches CatalogueWindow::idleSwitches()
{
    // Each entry is the opposite of its entry in newSwitches and changeSwitches.
    return {true, true, false, false, true, true, true};
}

Switches CatalogueWindow::newSwitches()
{
    return {false, false, true, true, false, false, false};
}

Switches CatalogueWindow::changeSwitches()
{
    // A change can be abandoned as an entry can: without it the only way out was closing.
    return {false, false, true, true, false, false, false};
}

Mode CatalogueWindow::mode() const
{
    // New is tested first, so the button handlers and setIdle always set one tag and clear the
    // other.
    if (botonNuevoTag == 1)
        return Mode::New;
    if (botonCambiosTag == 1)
        return Mode::Changing;
    return Mode::Browsing;
}

bool CatalogueWindow::tablesOpen() const
{
    return m_main != nullptr;
}

bool CatalogueWindow::hasRecord() const
{
    return m_main && m_main->recNo() != 0;
}

const store::Table* CatalogueWindow::source() const
{
    // While a change works through an edit copy, the copy is what the fields show and edit.
    return m_copy ? m_copy.get() : m_main.get();
}

void CatalogueWindow::message(const std::string& text)
{
    session().message(text);
}

bool CatalogueWindow::step(const std::string& text, const std::function<void()>& body)
{
    return tableStep(session(), text, body);
}

// ---- opening and closing ------------------------------------------------------------------------

bool CatalogueWindow::openTables()
{
    // An empty data folder is treated as an opening failure. Any exception drops whatever was
    // opened so far and shows the open message.
    std::string data = session().dataFolder();
    try {
        if (data.empty())
            throw store::Error(store::Error::Kind::MissingFile, kMsgOpenError);
        // Stored before the main table is opened, because openMain, the extra tables and the key
        // lookups all read it.
        m_dataFolder = data;
        m_main = openMain(m_spec.keyTag);
        openExtraTables();
    } catch (const std::exception&) {
        m_main.reset();
        closeExtraTables();
        message(kMsgOpenError);
        return false;
    }
    return true;
}

std::string CatalogueWindow::formatOf(const FormatSource& source)
{
    std::string programFolder = session().programFolder();
    if (source.companyLine == 0)
        return base::joinPath(programFolder, source.file);
    auto name = session().companyLine(source.companyLine);
    return formats::formatPath(programFolder, name.value_or(std::string()));
}

bool CatalogueWindow::ensureOpen()
{
    // Nonzero tag with open tables means the window is already set up, and nothing is reread.
    if (tag != 0 && tablesOpen())
        return true;
    if (!openTables())
        return false;
    chosenFormat = formatOf(m_spec.printFormat);
    // When the spec gives no preview format, the preview uses the print format.
    previewFormat = m_spec.previewFormat.given() ? formatOf(m_spec.previewFormat) : chosenFormat;
    setIdle();
    tag = 1;
    return true;
}

void CatalogueWindow::FormActivate()
{
    if (tag == 0 || !tablesOpen()) {
        // A failed opening leaves the flag at 0, so the next activation tries again.
        if (!ensureOpen())
            return;
    } else if (mode() == Mode::Browsing) {
        // Other windows may have changed the table since: read it afresh, on the same record.
        if (!refreshMain())
            return;
    }
    // Focus starts at the first field on every activation.
    focusIndex = 1;
    recordChanged();
}

void CatalogueWindow::closeTables()
{
    // A pending entry or change is abandoned before the cursors go. The copy is released before
    // the main table.
    if (m_main && mode() != Mode::Browsing)
        discard();
    m_copy.reset();
    m_main.reset();
    closeExtraTables();
    setIdle();
    // Tag 0 makes the next activation or showKey open the tables again.
    tag = 0;
    // Nothing of the company that closed stays on screen.
    recordChanged();
}

bool CatalogueWindow::findKey(const std::string& key)
{
    if (!m_main)
        return false;
    bool found = false;
    // The main order is switched to the key tag and stays so. A store error shows its own message
    // and leaves found false.
    step("", [&] {
        m_main->setTag(m_spec.keyTag);
        found = m_main->findKey(store::Value{key});
    });
    return found;
}

bool CatalogueWindow::showKey(const std::string& key)
{
    bool firstOpening = tag == 0 || !tablesOpen();
    // openedForKey runs only when this call did the opening, after the tables are open.
    if (firstOpening) {
        if (!ensureOpen())
            return false;
        openedForKey();
    }
    // Moving would write the record being entered or changed; it stays on screen instead.
    if (mode() != Mode::Browsing)
        return false;
    bool found = findKey(key);
    recordChanged();
    return found;
}

void CatalogueWindow::setIdle()
{
    switches = idleSwitches();
    botonNuevoTag = 0;
    botonCambiosTag = 0;
    panelEnabled = false;
}

// ---- new, change, save, cancel ------------------------------------------------------------------

void CatalogueWindow::BotonNuevoClick()
{
    // Entering a record needs open tables, browsing mode and the add right for the spec's module.
    if (!tablesOpen() || mode() != Mode::Browsing)
        return;
    if (!shell::hasRight(session(), usuario, config::rights::add(m_spec.rightsModule)))
        return;
    // The record is entered in insert state: nothing reaches the file until Save has checked
    // its key.
    if (!step(m_spec.msgEditError, [&] { m_main->append(); }))
        return;
    // The toolbar switches flip and the panel is enabled only after append has succeeded.
    switches = newSwitches();
    botonCambiosTag = 0;
    botonNuevoTag = 1;
    panelEnabled = true;
    recordChanged();
    focusKeyField();
}

void CatalogueWindow::BotonCambiosClick()
{
    // A change needs a stored record (recNo not 0) and the change right.
    if (!tablesOpen() || mode() != Mode::Browsing || !hasRecord())
        return;
    if (!shell::hasRight(session(), usuario, config::rights::change(m_spec.rightsModule)))
        return;
    // The copy and the posted values it starts from are read from the file as it is now.
    if (!refreshMain())
        return;
    // Save compares the key against this one to know whether the person changed it. Only the first
    // kKeyLength characters are kept.
    m_rememberedKey = base::utf8Left(currentKey(), kKeyLength);
    m_startValues.clear();
    // m_startValues follows postedFields position by position. A field missing from the table
    // records an empty text, so changedMeanwhile still finds the matching index.
    for (const char* name : m_spec.postedFields) {
        int f = m_main->fieldIndex(name);
        m_startValues.push_back(f < 0 ? std::string() : displayText(*m_main, f));
    }
    // A non-empty editCopy name selects editing through a copy in the program folder. Otherwise
    // the main record is put in edit state directly.
    if (m_spec.editCopy[0]) {
        std::int64_t rec = m_main->recNo();
        bool made = step(m_spec.msgEditError, [&] {
            m_copy.reset();
            std::string folder = session().programFolder();
            store::copyTable(*m_main, session().fs, folder, m_spec.editCopy, 1);
            // The main cursor is put back on the record being changed after the copy is written.
            m_main->goTo(rec);
            m_copy = store::openTable(session().fs, folder, m_spec.editCopy);
            m_copy->first();
            m_copy->edit();
        });
        // When the copy cannot be made, it is dropped, the main cursor returns to its record, and
        // the window stays in browsing mode.
        if (!made) {
            m_copy.reset();
            step("", [&] { m_main->goTo(rec); });
            return;
        }
    } else if (!step(m_spec.msgEditError, [&] { m_main->edit(); })) {
        return;
    }
    switches = changeSwitches();
    botonCambiosTag = 1;
    botonNuevoTag = 0;
    panelEnabled = true;
    focusKeyField();
}

std::string CatalogueWindow::currentKey() const
{
    // The key is read from the copy when there is one, with trailing spaces trimmed. A key field
    // missing from the table gives an empty key.
    const store::Table* src = source();
    if (!src)
        return {};
    int f = src->fieldIndex(m_spec.keyField);
    return f < 0 ? std::string() : trimRight(src->getText(f));
}

KeyLookup CatalogueWindow::keyLookup() const
{
    return {session().fs, m_dataFolder, m_spec.mainFile, m_spec.keyTag, m_spec.keyField};
}

bool CatalogueWindow::keyHeldByAnother(const std::string& key)
{
    // A file that cannot be read holds the key as far as Save knows: nothing is written.
    bool held = true;
    // Passing the record being edited as self keeps a record from holding its own key.
    step("", [&] { held = keyLookup().held(key, m_main->recNo()); });
    return held;
}

int CatalogueWindow::postedIndex(const std::string& name) const
{
    // The match ignores case. The result is the position in postedFields, or -1 when the name is
    // not there.
    for (std::size_t i = 0; i < m_spec.postedFields.size(); ++i)
        if (base::equalsIgnoreCase(m_spec.postedFields[i], name))
            return static_cast<int>(i);
    return -1;
}

bool CatalogueWindow::changedMeanwhile(const store::Table& fresh, const std::string& name) const
{
    int i = postedIndex(name);
    int f = fresh.fieldIndex(name);
    // Example: a posted field started as "100.00" and the fresh record shows "150.00", so it
    // counts as changed. A name that is not posted, or is missing from fresh, never counts.
    return i >= 0 && f >= 0 && displayText(fresh, f) != m_startValues.at(static_cast<std::size_t>(i));
}

bool CatalogueWindow::copyBack()
{
    // The copy's pending edit is posted first, so the fields copied back are the ones the person
    // typed.
    if (m_copy->state() != store::EditState::Browse && !step(kMsgPostError, [&] { m_copy->post(); }))
        return false;
    // Read the record afresh: a posting may have changed it meanwhile.
    if (!refreshMain())
        return false;
    if (!step(m_spec.msgEditError, [&] { m_main->edit(); }))
        return false;
    // A field that a posting changed since the change began keeps the posted value rather than the
    // copy's.
    for (const char* name : m_spec.copyBack) {
        int from = m_copy->fieldIndex(name);
        int to = m_main->fieldIndex(name);
        if (from < 0 || to < 0 || changedMeanwhile(*m_main, name))
            continue;
        store::copyFieldValue(*m_copy, from, *m_main, to);
    }
    return true;
}

bool CatalogueWindow::keepPostedValues()
{
    // With no posted fields, the record edited in place already holds everything to write.
    if (m_spec.postedFields.empty())
        return true;
    // The record edited in place holds the posted fields as they were when the change began;
    // what a posting wrote since is read through a cursor of its own and put back.
    return step(kMsgPostError, [&] {
        // The fresh cursor is opened with an empty order. If the record cannot be found, the
        // edited values are left as they are.
        auto fresh = openMain("");
        if (!fresh->goTo(m_main->recNo()))
            return;
        for (const char* name : m_spec.postedFields) {
            int f = m_main->fieldIndex(name);
            if (f >= 0 && changedMeanwhile(*fresh, name))
                store::copyFieldValue(*fresh, f, *m_main, f);
        }
    });
}

bool CatalogueWindow::postMain()
{
    return step(kMsgPostError, [&] { m_main->post(); });
}

// Cancels any pending edit, removes every record of the copy and releases it. The copy is released
// even when emptying fails, after the store's own message is shown.
void CatalogueWindow::emptyCopy()
{
    if (!m_copy)
        return;
    step("", [&] {
        if (m_copy->state() != store::EditState::Browse)
            m_copy->cancel();
        m_copy->first();
        while (!m_copy->eof())
            m_copy->remove();
    });
    m_copy.reset();
}

bool CatalogueWindow::refuseKey(const std::string& text)
{
    message(text);
    focusKeyField();
    // Always false, so a caller can return the refusal directly.
    return false;
}

bool CatalogueWindow::writeNewRecord(const std::string& key)
{
    // Without the empty key first, a key held by another record is named before the empty one.
    if (key.empty()) {
        // An empty key is never written. It is reported as a duplicate only when another record
        // already holds the empty key.
        if (keyHeldByAnother(key))
            return refuseKey(m_spec.msgDuplicateKey);
        return refuseKey(m_spec.msgEmptyKey);
    }
    // The insert is posted only when no stored record holds the key.
    switch (postNewRecord(session(), *m_main, keyLookup(), key)) {
    case NewKey::Failed:
        return false;
    case NewKey::Held:
        return refuseKey(m_spec.msgDuplicateKey);
    case NewKey::Written:
        break;
    }
    return true;
}

bool CatalogueWindow::save()
{
    // Save does nothing while browsing and returns false.
    Mode current = mode();
    if (current == Mode::Browsing)
        return false;
    // A value computed when its field is left is computed for the field the person saves from.
    if (focusIndex >= 1 && focusIndex <= fieldCount())
        fieldExited(focusIndex);
    std::string key = currentKey();
    // With emptyKeyFirst, an empty key is refused before any other check or transaction.
    if (m_spec.emptyKeyFirst && key.empty())
        return refuseKey(m_spec.msgEmptyKey);
    // The record and what its save copies back are written all or nothing.
    std::optional<store::Transaction> change;
    // A new record begins the company change before writing the record.
    if (current == Mode::New) {
        if (!beginChange(change) || !writeNewRecord(key))
            return false;
    } else {
        // A changed key is checked against other records before the empty key, unless
        // emptyKeyFirst already caught it.
        if (key != m_rememberedKey && keyHeldByAnother(key))
            return refuseKey(m_spec.msgChangedKeyUsed);
        if (key.empty())
            return refuseKey(m_spec.msgEmptyKey);
        // The edit copy holds the person's work: it is kept, outside the company's change, even
        // when writing the record fails.
        if (m_copy && m_copy->state() != store::EditState::Browse && !step(kMsgPostError, [&] { m_copy->post(); }))
            return false;
        if (!beginChange(change))
            return false;
        // Edits made through a copy are copied back and posted. The copy is emptied only after the
        // main record has been written.
        if (m_copy) {
            if (!copyBack())
                return false;
            if (!postMain()) {
                // The edit copy keeps the person's work; the main record is left as it was.
                m_main->cancel();
                return false;
            }
            emptyCopy();
        } else if (!keepPostedValues() || !postMain()) {
            return false;
        }
    }
    try {
        // Every path that reaches here has called beginChange successfully, so change holds a
        // transaction.
        change->commit();
    } catch (const std::exception&) {
        // Nothing of the save reached the files; the window stays in its mode to try again.
        message(kMsgPostError);
        return false;
    }
    // The window returns to browsing only after the commit has succeeded.
    setIdle();
    // The whole key: product keys are longer than 20 characters, and a cut one finds the first
    // product that starts with it.
    if (reopenAfterSave(session()))
        reopenMain(key);
    recordChanged();
    return true;
}

bool CatalogueWindow::beginChange(std::optional<store::Transaction>& change)
{
    return shell::beginCompanyChange(session(), m_dataFolder, change, kMsgPostError);
}

std::unique_ptr<store::Table> CatalogueWindow::openMain(const std::string& order)
{
    store::OpenOptions options;
    // order names the index tag the cursor opens in. keepPostedValues passes an empty one.
    options.tag = order;
    return store::openTable(session().fs, m_dataFolder, m_spec.mainFile, options);
}

bool CatalogueWindow::refreshMain()
{
    // The record number and order are taken before the cursor is released. A record number of 0
    // leaves the new cursor where opening puts it.
    std::int64_t rec = m_main->recNo();
    std::string order = m_main->tag();
    try {
        m_main.reset();
        m_main = openMain(order);
        if (rec != 0)
            m_main->goTo(rec);
    } catch (const std::exception&) {
        // Failing to reopen closes all tables, so callers must stop when this returns false.
        closeTables();
        message(kMsgOpenError);
        return false;
    }
    return true;
}

void CatalogueWindow::reopenMain(const std::string& key)
{
    try {
        m_main.reset();
        // The main table is reopened in key order. If the saved key is not found, the cursor stays
        // where findKey leaves it.
        m_main = openMain(m_spec.keyTag);
        m_main->findKey(store::Value{key});
    } catch (const std::exception&) {
        closeTables();
        message(kMsgOpenError);
    }
}

void CatalogueWindow::BotonGuardarClick()
{
    save();
}

void CatalogueWindow::discard()
{
    step(kMsgPostError, [&] {
        // The mode is read inside the step, before setIdle clears the tags.
        if (mode() == Mode::New) {
            // The record was never written: cancelling the insert is all there is to undo.
            m_main->cancel();
        } else if (mode() == Mode::Changing) {
            // In a change through a copy, the main record was never put in edit state, so emptying
            // the copy undoes everything.
            if (m_copy)
                emptyCopy();
            else if (m_main->state() != store::EditState::Browse)
                m_main->cancel();
        }
    });
    // The window returns to browsing even when cancelling fails.
    setIdle();
}

void CatalogueWindow::CancelaMovimiento1Click()
{
    if (!tablesOpen() || mode() == Mode::Browsing)
        return;
    discard();
    recordChanged();
}

bool CatalogueWindow::settlePendingEdit()
{
    if (!tablesOpen() || mode() == Mode::Browsing)
        return true;
    // 1 saves and 2 discards. Any other answer returns false, which keeps the window open and the
    // edit going.
    int answer = session().ui.askSaveChanges();
    if (answer == 1)
        // "Si" saves as Guardar does, checks included: a refused save keeps the edit going.
        return save();
    if (answer == 2) {
        discard();
        recordChanged();
        return true;
    }
    return false;
}

bool CatalogueWindow::FormCloseQuery()
{
    if (!settlePendingEdit())
        return false;
    // The tag is set only when closing is allowed.
    botonSalirTag = 1000;
    return true;
}

bool CatalogueWindow::mayCloseTables()
{
    return settlePendingEdit();
}

void CatalogueWindow::BotonSalirClick()
{
    if (FormCloseQuery())
        close();
}

// ---- delete, navigation, searches ---------------------------------------------------------------

void CatalogueWindow::moveAfterDelete()
{
    // Deleting the last record leaves the cursor past the end, so it moves to the last remaining
    // record.
    if (m_main && m_main->eof())
        m_main->last();
}

void CatalogueWindow::Eliminar1Click()
{
    if (!tablesOpen() || mode() != Mode::Browsing || !hasRecord())
        return;
    if (!shell::hasRight(session(), usuario, config::rights::remove(m_spec.rightsModule)))
        return;
    // guardBeforeConfirm chooses whether deleteRefusal is asked before or after the confirmation.
    // Exactly one of the two checks runs.
    if (m_spec.guardBeforeConfirm) {
        if (auto refusal = deleteRefusal()) {
            message(*refusal);
            return;
        }
    }
    // The confirmation defaults to No.
    if (!session().ui.confirm(kMsgConfirmDelete, shell::DefaultAnswer::No))
        return;
    if (!m_spec.guardBeforeConfirm) {
        if (auto refusal = deleteRefusal()) {
            message(*refusal);
            return;
        }
    }
    if (!step(kMsgPostError, [&] { m_main->remove(); }))
        return;
    moveAfterDelete();
    recordChanged();
}

void CatalogueWindow::NavegadorClick(NavButton button)
{
    // Navigation is ignored when the current switches disable the navigator, for example while
    // entering or changing a record.
    if (!tablesOpen() || !switches.navigator)
        return;
    switch (button) {
    case NavButton::First:
        m_main->first();
        break;
    case NavButton::Prior:
        // Stepping past either end returns to the first or last record, so the cursor stays on a
        // record.
        m_main->prior();
        if (m_main->bof())
            m_main->first();
        break;
    case NavButton::Next:
        m_main->next();
        if (m_main->eof())
            m_main->last();
        break;
    case NavButton::Last:
        m_main->last();
        break;
    }
    recordChanged();
}

void CatalogueWindow::FormKeyDown(int key)
{
    // Page keys go through NavegadorClick, so its open-table and switch checks apply to them too.
    if (key == keys::kPageDown) {
        NavegadorClick(NavButton::Next);
    } else if (key == keys::kPageUp) {
        NavegadorClick(NavButton::Prior);
    } else if (key == keys::kEscape) {
        // Escape abandons what is being entered or changed; with nothing pending it closes.
        if (tablesOpen() && mode() != Mode::Browsing)
            CancelaMovimiento1Click();
        else
            BotonSalirClick();
    }
}

void CatalogueWindow::BotonBuscarClick()
{
    if (!tablesOpen() || mode() != Mode::Browsing)
        return;
    auto& search = session().registry().as<TFormaBusqueda>();
    session().showModal(search);
    if (search.tag == 1) {
        step("", [&] {
            // The order is switched to the key or the name tag as chosen, and stays so after the
            // search. findNearest stops on the nearest entry.
            m_main->setTag(search.porClave ? m_spec.keyTag : m_spec.nameTag);
            m_main->findNearest(store::Value{search.texto});
            if (m_main->eof())
                m_main->last();
        });
    }
    // The answer tag is cleared on every path, so the next showing does not read an old answer.
    search.tag = 0;
    recordChanged();
}

void CatalogueWindow::BusquedaNoIndexada1Click()
{
    if (!tablesOpen() || mode() != Mode::Browsing)
        return;
    auto& search = session().registry().as<TFormaBusquedaNoIndexada>();
    // The field list is rebuilt on each use from the main table and its catalogue.
    search.listFields(*m_main, m_spec.mainFile);
    session().showModal(search);
    if (search.tag == 1) {
        int f = m_main->fieldIndex(search.chosenField());
        if (f >= 0) {
            const store::FieldDef& def = m_main->fields().at(static_cast<std::size_t>(f));
            // The typed text is converted to the field's type. No value means the text does not
            // fit that type.
            auto value = searchValue(def, search.valor);
            if (!value) {
                message(kMsgInvalidValue);
            } else {
                std::int64_t rec = m_main->recNo();
                store::LocateOptions options;
                // Text values are located with a partial match. Other types must match exactly.
                options.partial = std::holds_alternative<std::string>(*value);
                if (!m_main->locate({def.name}, {*value}, options)) {
                    message(kMsgNotFound);
                    // When nothing matches, the cursor returns to the record it was on, if there
                    // was one.
                    if (rec != 0)
                        m_main->goTo(rec);
                }
            }
        }
    }
    search.tag = 0;
    recordChanged();
}

// ---- reports, help ------------------------------------------------------------------------------

void CatalogueWindow::notWired(const char* what)
{
    message(what);
}

void CatalogueWindow::ReportClick(int index)
{
    // An index outside reports(), closed tables or a pending edit ignore the click.
    if (index < 0 || index >= static_cast<int>(reports().size()) || !tablesOpen() || mode() != Mode::Browsing)
        return;
    runReport(index);
}

void CatalogueWindow::runReport(int /*index*/)
{
    // Runs for every report index, showing that reports are not available.
    notWired(kMsgNoReports);
}

void CatalogueWindow::Temas1Click()
{
    shell::showHelpFile(session(), base::joinPath(session().programFolder(), m_spec.helpText));
}

void CatalogueWindow::toolbarHelp(ToolButton button)
{
    const ToolbarHelp& h = m_spec.toolbarHelp;
    // A button with no match leaves record 0.
    int record = 0;
    switch (button) {
    case ToolButton::Cambios:
        record = h.cambios;
        break;
    case ToolButton::Nuevo:
        record = h.nuevo;
        break;
    case ToolButton::Guardar:
        record = h.guardar;
        break;
    case ToolButton::Buscar:
        record = h.buscar;
        break;
    case ToolButton::Imprimir:
        record = h.imprimir;
        break;
    }
    session().registry().as<TFormaDescribe>().showTopic(record);
}

// ---- fields, help lines and focus ---------------------------------------------------------------

const CatalogueField& CatalogueWindow::field(int index) const
{
    // Fields are numbered from 1. An index out of range throws from at.
    return m_spec.fields.at(static_cast<std::size_t>(index - 1));
}

int CatalogueWindow::fieldNumber(const std::string& name) const
{
    // The match ignores case. 0 means no field shows that table field.
    for (int i = 1; i <= fieldCount(); ++i)
        if (base::equalsIgnoreCase(field(i).field, name))
            return i;
    return 0;
}

int CatalogueWindow::keyIndex() const
{
    // When the key field is not among the window's fields, field 1 is treated as the key field.
    return std::max(1, fieldNumber(m_spec.keyField));
}

std::string CatalogueWindow::fieldText(int index) const
{
    const store::Table* src = source();
    // Fields are empty with no open table, with no current record, for an index out of range, or
    // for a field the table does not have.
    if (!src || !onRecord(*src) || index < 1 || index > fieldCount())
        return {};
    int f = src->fieldIndex(field(index).field);
    if (f < 0)
        return {};
    // Amount fields are shown through amountText, every other field through displayText.
    return field(index).amount ? amountText(*src, f) : displayText(*src, f);
}

bool CatalogueWindow::setFieldText(int index, const std::string& text)
{
    // What the person cannot type into is set by its own command (a check box, the picture) or
    // by postings (a read-only field).
    if (index < 1 || index > fieldCount() || field(index).kind != FieldKind::Edit)
        return false;
    // Length is counted in UTF-8 characters. With keyLength 10, an 11-character key is refused.
    // The message appears only while entering or changing, so browsing input is refused silently.
    if (m_spec.keyLength > 0 && index == keyIndex() && base::utf8Length(text) > std::size_t(m_spec.keyLength)) {
        if (tablesOpen() && mode() != Mode::Browsing)
            message(m_spec.msgKeyTooLong);
        return false;
    }
    if (!field(index).amount)
        return setSourceText(field(index).field, text);
    // Amount text is parsed by amountValue, and the parsed result is what gets written.
    auto value = amountValue(text);
    if (!value) {
        if (tablesOpen() && mode() != Mode::Browsing)
            message(kMsgInvalidValue);
        return false;
    }
    return setSourceText(field(index).field, *value);
}

bool CatalogueWindow::setSourceText(const std::string& name, const std::string& text)
{
    // Nothing is written while browsing. While a copy exists, it takes the write instead of the
    // main record.
    if (!tablesOpen() || mode() == Mode::Browsing)
        return false;
    store::Table& target = m_copy ? *m_copy : *m_main;
    int f = target.fieldIndex(name);
    if (f < 0)
        return false;
    // Unchanged text returns true without touching the record, so no edit is raised for it.
    if (displayText(target, f) == text)
        return true;
    bool valid = true;
    if (!step(m_spec.msgEditError, [&] { valid = assignText(target, f, text); }))
        return false;
    // assignText returning false means the text does not fit the field, and the message is shown.
    if (!valid)
        message(kMsgInvalidValue);
    return valid;
}

int CatalogueWindow::fieldWidth(int index) const
{
    const store::Table* src = source();
    if (!src || index < 1 || index > fieldCount())
        return 0;
    int f = src->fieldIndex(field(index).field);
    if (f < 0)
        return 0;
    // Amount fields have the fixed kAmountWidth. Other fields take editWidth from the table's
    // field definition. An unknown field gives 0.
    return field(index).amount ? kAmountWidth : editWidth(src->fields().at(static_cast<std::size_t>(f)));
}

bool CatalogueWindow::isChecked(int index) const
{
    // Only text equal to the field's checked value counts as checked. Empty text or any other
    // value reads as unchecked.
    return index >= 1 && index <= fieldCount() && field(index).kind == FieldKind::Check &&
           fieldText(index) == field(index).checked;
}

bool CatalogueWindow::setChecked(int index, bool on)
{
    if (index < 1 || index > fieldCount() || field(index).kind != FieldKind::Check)
        return false;
    const CatalogueField& f = field(index);
    // A check box writes one of its two spec values, and only while entering or changing, through
    // setSourceText.
    return setSourceText(f.field, on ? f.checked : f.unchecked);
}

std::string CatalogueWindow::picturePath(int index) const
{
    std::string stored = fieldText(index);
    if (stored.empty())
        return {};
    base::FileSystem& fs = session().fs;
    // The stored path is converted to the native form and resolved ignoring case. Only an existing
    // file that is not a directory is returned.
    std::string path = base::resolveCaseInsensitive(fs, base::nativePath(stored));
    return fs.exists(path) && !fs.isDirectory(path) ? path : std::string();
}

std::string CatalogueWindow::pictureCaption(int index) const
{
    std::string stored = fieldText(index);
    // Without a stored path, the caption is the generic picture caption.
    return stored.empty() ? std::string(kPictureCaption) : stored;
}

void CatalogueWindow::PictureDblClick(int index)
{
    if (!tablesOpen() || index < 1 || index > fieldCount() || field(index).kind != FieldKind::Picture)
        return;
    // Double-clicking while browsing shows the picture. While entering or changing, it chooses a
    // new file.
    if (mode() == Mode::Browsing) {
        showPicture(index);
        return;
    }
    std::string current = picturePath(index);
    // The file dialog starts in the folder of the current picture, or in the program folder when
    // there is none.
    std::string folder = current.empty() ? session().programFolder() : base::parentFolder(current);
    auto chosen = session().ui.chooseFile(kPictureCaption, folder, "*.bmp");
    if (!chosen)
        return;
    base::FileSystem& fs = session().fs;
    std::string path = base::resolveCaseInsensitive(fs, *chosen);
    // A file that is not there leaves the panel without a picture.
    setSourceText(field(index).field, fs.exists(path) && !fs.isDirectory(path) ? path : std::string());
}

void CatalogueWindow::showPicture(int index)
{
    // Reports only the case with no picture file.
    if (picturePath(index).empty())
        message(kMsgNoPicture);
}

void CatalogueWindow::showHelp(int index)
{
    // helpLine 0 means the field has no help line.
    if (index < 1 || index > fieldCount() || field(index).helpLine == 0)
        return;
    std::string programFolder = session().programFolder();
    // The help-lines file is found in the program folder ignoring case, and only its file name is
    // passed on.
    std::string name = base::fileName(base::resolveCaseInsensitive(session().fs, programFolder, m_spec.helpLines));
    std::string error;
    try {
        auto lines = config::helpLines(session().fs, programFolder, name, field(index).helpLine, &error);
        // No result means config::helpLines has filled error with the reason.
        if (!lines) {
            message(error);
            return;
        }
        // The two lines of the help entry are shown as the window's two help labels.
        uno = lines->first;
        dos = lines->second;
    } catch (const base::IoError& e) {
        message(e.what());
    }
}

void CatalogueWindow::EnterField(int index)
{
    if (index < 1 || index > fieldCount())
        return;
    focusIndex = index;
    showHelp(index);
}

void CatalogueWindow::focusKeyField()
{
    EnterField(keyIndex());
}

void CatalogueWindow::focusField(int index)
{
    if (index < 1 || index > fieldCount())
        return;
    // While entering or changing, focus cannot leave an empty key field. Focus returns to it, and
    // the spec's message is shown only when it has one.
    if (mode() != Mode::Browsing && focusIndex == keyIndex() && index != focusIndex && currentKey().empty()) {
        if (m_spec.msgLeaveEmptyKey[0])
            message(m_spec.msgLeaveEmptyKey);
        focusKeyField();
        return;
    }
    // fieldExited runs for the field being left, and only while editing, so values computed on
    // leaving are kept current.
    if (mode() != Mode::Browsing && index != focusIndex && focusIndex >= 1 && focusIndex <= fieldCount())
        fieldExited(focusIndex);
    EnterField(index);
}

void CatalogueWindow::MouseDownField(int index)
{
    showHelp(index);
}

int CatalogueWindow::walkFrom(int index, int direction) const
{
    // Past either end the walk starts again at the first field, as it always did.
    int next = index;
    // At most fieldCount tries, so the walk ends even when no field is in the walk, returning the
    // start index.
    for (int tries = 0; tries < fieldCount(); ++tries) {
        next += direction;
        // Example with 5 fields of which only 1 and 3 are in the walk: forward from 3 tries 4 and
        // 5, wraps to 1 and returns 1. Backward from 1 goes to 0, which also restarts at 1.
        if (next > fieldCount() || next <= 0)
            next = 1;
        if (field(next).inWalk)
            return next;
    }
    return index;
}

void CatalogueWindow::FieldChange(int index, const std::string& text)
{
    // Typing is passed on only while entering or changing.
    if (index >= 1 && index <= fieldCount() && mode() != Mode::Browsing)
        fieldTyped(index, text);
}

void CatalogueWindow::FieldKeyDown(int key)
{
    if (key == keys::kEnter || key == keys::kDown) {
        focusField(walkFrom(focusIndex, 1));
    } else if (key == keys::kUp) {
        focusField(walkFrom(focusIndex, -1));
    } else if (key == keys::kF1) {
        // F1 describes the field with focus from the field catalogue of the main file.
        if (focusIndex >= 1 && focusIndex <= fieldCount())
            session().registry().as<TFormaDescribe>().describeField(m_spec.mainFile, field(focusIndex).field,
                                                                    field(focusIndex).caption);
    } else if (key == keys::kF2) {
        if (mode() == Mode::Browsing || focusIndex < 1 || focusIndex > fieldCount())
            return;
        int index = focusIndex;
        // A field with a lookup window takes it in preference to a list of choices.
        if (field(index).lookup[0])
            openLookup(index);
        else if (!field(index).choices.empty())
            openChoices(index);
        // Focus is re-entered afterwards, which shows the field's help line again.
        EnterField(index);
    }
}

void CatalogueWindow::openLookup(int index)
{
    shell::Window& w = session().registry().get(field(index).lookup);
    // Only a LookupWindow is started at the current text and gives a picked key. Any other window
    // is just shown.
    auto* lookup = dynamic_cast<LookupWindow*>(&w);
    if (lookup)
        lookup->startAt(fieldText(index));
    // The answer tag is cleared before and after showing, so an old answer is never read.
    w.tag = 0;
    session().showModal(w);
    bool picked = w.tag == 1;
    w.tag = 0;
    if (!picked)
        return;
    // For an editable field, a picked key that setFieldText refuses stops here, and lookupPicked
    // is not called.
    if (lookup && field(index).kind == FieldKind::Edit && !setFieldText(index, lookup->pickedKey))
        return;
    lookupPicked(index, w);
}

void CatalogueWindow::openChoices(int index)
{
    const CatalogueField& f = field(index);
    // The choice window is local to this call, built from the field's list of choices.
    TFormaEleccion choice(session(), f.choiceCaption);
    for (const char* c : f.choices)
        choice.choices.emplace_back(c);
    // The choice on screen is marked; a field holding none of them marks the catalogue's default.
    std::string current = fieldText(index);
    // The value on screen is tried first and the spec's preselected value second. If neither is in
    // the list, itemIndex keeps its starting value.
    for (const std::string& marked : {current, std::string(f.preselected)}) {
        auto it = std::find(choice.choices.begin(), choice.choices.end(), marked);
        if (it != choice.choices.end()) {
            choice.itemIndex = static_cast<int>(it - choice.choices.begin());
            break;
        }
    }
    session().showModal(choice);
    // Only an accepted choice with an index inside the list is written.
    if (choice.tag == 1 && choice.itemIndex >= 0 && choice.itemIndex < static_cast<int>(choice.choices.size()))
        setFieldText(index, choice.choices[static_cast<std::size_t>(choice.itemIndex)]);
}

} // namespace catalogues
