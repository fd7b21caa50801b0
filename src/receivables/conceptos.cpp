/*
 * Backs the concept catalogue window. load reads every record of the concept table into rows.
 * setCell or BotonNuevoClick starts a change of one row and keeps its prior state in m_before, and
 * BotonGuardarClick validates and writes that row through save in a company transaction, then
 * reloads. cancelEdit restores m_before, or drops a row that was never written. After pickFor,
 * activation selects the row with the matching number; a double click or Enter copies the row into
 * picked, sets tag 1 and closes, while Escape closes with tag 0.
 */
#include "receivables/conceptos.h"

#include "receivables/account.h"
#include "shell/keycodes.h"
#include "shell/registry.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/table.h"
#include "store/transaction.h"

#include <exception>

namespace receivables {

namespace keys = shell::key;

const char* const kMsgConceptNumber = "El Número del Concepto Debe Ser un Entero de 1 a 999";
const char* const kMsgConceptRepeated = "Ya Existe un Concepto con ese Número";
const char* const kMsgConceptEmpty = "Falta la Descripción del Concepto";
const char* const kMsgConceptDelete = "Esta Seguro de Eliminar este Concepto ?";

namespace {

// Opens Concepto.dbf in the session's data folder with the index tag NUME, the order that findKey
// in save searches by number.
std::unique_ptr<store::Table> openConcepts(shell::Session& session)
{
    store::OpenOptions o;
    o.tag = "NUME";
    return store::openTable(session.fs, session.dataFolder(), "Concepto.dbf", o);
}

// Strips spaces only, not tabs, from both ends; an empty or all-space text gives "". Example: "
// 12 " has its first non-space at 2 and its last at 3, so substr(2, 2) gives "12".
std::string trimmed(const std::string& s)
{
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

} // namespace

TFormaConceptos::TFormaConceptos(shell::Session& session)
    : Window(session, shell::win::kConceptos, "Conceptos de Cuentas")
{}

void TFormaConceptos::FormActivate()
{
    // tag stays 0 (nothing picked) unless GridDblClick sets it to 1.
    tag = 0;
    load();
    // In picker mode the row whose number equals the trimmed start number becomes current; with
    // duplicates the last one wins, and with no match load's choice stays.
    if (m_picking) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].number == trimmed(m_pickStart))
                currentRow = static_cast<int>(i);
    }
}

// Drops a pending change without restoring it, since the rows are thrown away too.
void TFormaConceptos::closeTables()
{
    rows.clear();
    currentRow = -1;
    m_editing = false;
}

// Closing always goes ahead; a pending change is undone first so no half-typed row is left behind.
bool TFormaConceptos::FormCloseQuery()
{
    if (m_editing)
        cancelEdit();
    return true;
}

void TFormaConceptos::pickFor(const std::string& number)
{
    m_picking = true;
    m_pickStart = number;
}

// Rereads the whole catalogue and ends any pending change. With no data folder the grid stays
// empty.
void TFormaConceptos::load()
{
    rows.clear();
    m_editing = false;
    if (session().dataFolder().empty())
        return;
    try {
        auto t = openConcepts(session());
        // The loop also stops on record number 0, so an empty table yields no rows.
        for (t->first(); t->recNo() != 0 && !t->eof(); t->next())
            rows.push_back({t->recNo(), t->text("NUMOV_MO"), t->text("CONCE_MO"), t->text("TIPOO_MO")});
    } catch (const std::exception&) {
        // An open or read failure shows the message and keeps whatever rows were read before it.
        session().message(kMsgOpenError);
    }
    // The current row is kept while it is still in range; otherwise it becomes the first row, or
    // -1 when the grid is empty.
    if (rows.empty())
        currentRow = -1;
    else if (currentRow < 0 || currentRow >= static_cast<int>(rows.size()))
        currentRow = 0;
}

// The new row has recNo 0, so save appends it and cancelEdit removes it. Picker mode ends because
// the grid now holds an unwritten row.
void TFormaConceptos::BotonNuevoClick()
{
    if (m_editing)
        return;
    m_picking = false;
    rows.push_back({});
    currentRow = static_cast<int>(rows.size()) - 1;
    m_before = rows.back();
    m_editing = true;
}

void TFormaConceptos::selectRow(int row)
{
    // The selection cannot move during a change, so the change always stays on currentRow.
    if (m_editing || row < 0 || row >= static_cast<int>(rows.size()))
        return;
    currentRow = row;
}

void TFormaConceptos::setCell(int row, int column, const std::string& text)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    // Only one row can change at a time: typing into another row while a change is pending is
    // ignored.
    if (m_editing && row != currentRow)
        return;
    // The first keystroke in a row snapshots it, so cancelEdit can put it back.
    if (!m_editing) {
        currentRow = row;
        m_before = rows[static_cast<std::size_t>(row)];
        m_editing = true;
    }
    Row& r = rows[static_cast<std::size_t>(row)];
    std::string value = trimmed(text);
    if (column == 0)
        r.number = value;
    else if (column == 1)
        r.text = value;
    else if (column == 2)
        r.type = value.empty() ? value : std::string(1, shell::toUpperLetter(value[0]));
}

void TFormaConceptos::cancelEdit()
{
    if (!m_editing)
        return;
    // A row with recNo 0 was added by Nuevo and never written, so it is removed and currentRow is
    // clamped. Example: with 3 rows and current row 2 removed, 2 rows remain and the current row
    // becomes min(2, 1) = 1.
    if (m_before.recNo == 0) {
        rows.erase(rows.begin() + currentRow);
        currentRow = rows.empty() ? -1 : std::min(currentRow, static_cast<int>(rows.size()) - 1);
    } else {
        rows[static_cast<std::size_t>(currentRow)] = m_before;
    }
    m_editing = false;
}

bool TFormaConceptos::save()
{
    // The row is copied for validation. On any refusal the rows and the pending change stay as
    // they are, so the person can correct them and save again.
    Row r = rows.at(static_cast<std::size_t>(currentRow));
    auto number = shell::strictInteger(r.number);
    if (!number || *number < 1 || *number > 999) {
        session().message(kMsgConceptNumber);
        return false;
    }
    if (r.text.empty()) {
        session().message(kMsgConceptEmpty);
        return false;
    }
    // A type other than charge or credit would count as a charge in the balance and as a credit
    // in the columns; only the two letters are taken.
    if (r.type != "C" && r.type != "A") {
        session().message(kMsgConceptType);
        return false;
    }
    try {
        store::Transaction tx(session().fs, session().dataFolder());
        requireNoPendingJournal(session().fs, session().dataFolder());
        auto t = openConcepts(session());
        // Another record holding the same number refuses the save. The same record, for example a
        // change that keeps its number, passes. The return comes before the commit.
        if (t->findKey(store::Value{static_cast<double>(*number)}) && t->recNo() != r.recNo) {
            session().message(kMsgConceptRepeated);
            return false;
        }
        if (r.recNo == 0) {
            t->append();
        } else {
            // A record removed meanwhile throws into the catch below and is reported as a save
            // error.
            if (!t->goTo(r.recNo))
                throw store::Error(store::Error::Kind::InvalidOperation, "El concepto ya no existe.");
            t->edit();
        }
        t->setNumber("NUMOV_MO", static_cast<double>(*number));
        t->setText("CONCE_MO", r.text);
        t->setText("TIPOO_MO", r.type);
        t->post();
        tx.commit();
    } catch (const std::exception& e) {
        session().message(std::string("No se Pueden Guardar los Datos ha Ocurrido un Error: ") + e.what());
        return false;
    }
    return true;
}

// After a successful write the catalogue is reloaded, which ends the change. The cursor then goes
// back to the row with the saved number, because the reloaded order may place it elsewhere.
void TFormaConceptos::BotonGuardarClick()
{
    if (!m_editing)
        return;
    if (!save())
        return;
    std::string number = rows.at(static_cast<std::size_t>(currentRow)).number;
    load();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].number == number)
            currentRow = static_cast<int>(i);
}

void TFormaConceptos::BotonEliminarClick()
{
    if (m_editing || currentRow < 0 || currentRow >= static_cast<int>(rows.size()))
        return;
    // The question defaults to No. The record is found by its recNo; if it is already gone nothing
    // is removed, but the commit still runs. The grid is reloaded whether or not the deletion
    // worked.
    if (!session().ui.confirm(kMsgConceptDelete, shell::DefaultAnswer::No))
        return;
    try {
        store::Transaction tx(session().fs, session().dataFolder());
        requireNoPendingJournal(session().fs, session().dataFolder());
        auto t = openConcepts(session());
        if (t->goTo(rows[static_cast<std::size_t>(currentRow)].recNo))
            t->remove();
        tx.commit();
    } catch (const std::exception& e) {
        session().message(e.what());
    }
    load();
}

// Enter picks only in picker mode with no pending change. Escape first cancels a pending change,
// and only a second Escape closes the window, with tag 0.
void TFormaConceptos::GridKeyDown(int key)
{
    if (key == keys::kEnter && m_picking && !m_editing)
        GridDblClick();
    else if (key == keys::kEscape) {
        if (m_editing) {
            cancelEdit();
            return;
        }
        m_picking = false;
        tag = 0;
        close();
    }
}

void TFormaConceptos::GridDblClick()
{
    // Only a row of an unchanged grid in picker mode is handed back. Tag 1 tells the caller, such
    // as the movement form's F2, to read picked.
    if (!m_picking || m_editing || currentRow < 0 || currentRow >= static_cast<int>(rows.size()))
        return;
    const Row& r = rows[static_cast<std::size_t>(currentRow)];
    picked = {r.number, r.text, r.type};
    m_picking = false;
    tag = 1;
    close();
}

} // namespace receivables
