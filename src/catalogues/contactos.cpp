/*
 * Runs a contacts grid restricted to one master key. showFor cuts the key to 30 characters,
 * reapplies the range when the table is already open and shows the window modally. tableOpened
 * applies the range each time the table is opened. Adding, deleting and editing a cell each run
 * inside companyChange. On success the rows are reloaded, or the one changed row is reread. On
 * failure the pending record is cancelled.
 */
#include "catalogues/contactos.h"

#include "base/codepage.h"
#include "base/path.h"
#include "catalogues/catalogue.h"
#include "catalogues/fieldtext.h"
#include "shell/change.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"

namespace catalogues {

namespace {
constexpr std::size_t kContactKeyLength = 30;

const GridSpec& contactosSpec()
{
    static const GridSpec spec{shell::win::kContactos,
                               "Contactos",
                               "ContClie.dbf",
                               "ICLACLI",
                               "CLCLI_C",
                               {{"CLCLI_C", "Cliente", 6},
                                {"COBRA_C", "Contacto", 30},
                                {"CARGO_C", "Cargo", 20},
                                {"TELEF_C", "Telefono", 15},
                                {"FAXXX_C", "Número de Fax", 15},
                                {"MAILX_C", "correo Electrónico", 30}}};
    return spec;
}
} // namespace

ContactsWindow::ContactsWindow(shell::Session& session, const GridSpec& spec) : GridWindow(session, spec)
{}

void ContactsWindow::showFor(const std::string& masterKey)
{
    key = base::utf8Left(masterKey, kContactKeyLength);
    // When the table is not open yet, ensureOpen calls tableOpened after opening it, and the range
    // is set then.
    if (table())
        tableOpened();
    session().showModal(*this);
}

void ContactsWindow::tableOpened()
{
    tableStep(session(), "", [&] {
        // The index holds the key padded with blanks to the field's width, so both bounds are
        // padded the same way. Equal bounds leave only this customer's contacts.
        std::string full = fullKey(*table(), spec().keyField, key);
        table()->setRange(store::Value{full}, store::Value{full});
        table()->first();
    });
}

void ContactsWindow::NuevoClick()
{
    store::Table* t = table();
    if (!t)
        return;
    // The key is set before post so the new contact belongs to the master record. If the change
    // fails, the appended record is cancelled instead of being left in insert state.
    bool added = shell::companyChange(session(), session().dataFolder(), kMsgPostError, [&] {
        t->append();
        t->setText(spec().keyField, key);
        t->post();
    });
    if (!added) {
        t->cancel();
        return;
    }
    reloadRows();
}

void ContactsWindow::EliminarClick()
{
    store::Table* t = table();
    // A recNo of 0 means there is no current record, for example when the range is empty, so there
    // is nothing to delete.
    if (!t || t->recNo() == 0 || !session().ui.confirm(kMsgConfirmDelete, shell::DefaultAnswer::No))
        return;
    bool removed = shell::companyChange(session(), session().dataFolder(), kMsgPostError, [&] {
        t->remove();
        // Removing the last record leaves the cursor past the end; moving to the last record keeps
        // a current record for the reload.
        if (t->eof())
            t->last();
    });
    if (!removed)
        return;
    reloadRows();
}

bool ContactsWindow::cellEditable(int column) const
{
    const auto& columns = spec().columns;
    return column >= 0 && column < static_cast<int>(columns.size()) &&
           !base::equalsIgnoreCase(columns[static_cast<std::size_t>(column)].field, spec().keyField);
}

bool ContactsWindow::setCell(int row, int column, const std::string& text)
{
    store::Table* t = table();
    if (!t || row < 0 || row >= rows().size() || !cellEditable(column))
        return false;
    const char* name = rows().columns()[static_cast<std::size_t>(column)].field;
    // The cursor is moved to the row's record before editing; selectRow does nothing unless the
    // table is browsing.
    selectRow(row);
    int f = t->fieldIndex(name);
    if (f < 0)
        return false;
    // Validity is tracked apart from the write. A text that is no value of the field's type skips
    // post, the edit is cancelled and the invalid-value message is shown.
    bool valid = true;
    bool written = shell::companyChange(session(), session().dataFolder(), kMsgPostError, [&] {
        t->edit();
        valid = assignText(*t, f, text);
        if (valid)
            t->post();
    });
    if (!written || !valid) {
        t->cancel();
        if (!valid)
            session().message(kMsgInvalidValue);
        return false;
    }
    // Only the edited row is read again, so the other loaded rows keep their places.
    rows().reread(*t, row);
    return true;
}

TFormaContactos::TFormaContactos(shell::Session& session) : ContactsWindow(session, contactosSpec())
{}

} // namespace catalogues
