/*
 * Implements the lookup windows. The shared base moves the grid to the nearest key as the search
 * text changes. On Enter or a double click it stores the current record's key, lets the subclass
 * copy its own fields, sets tag to 1 and closes; a cancel that the window allows sets tag to 2.
 * Each concrete lookup binds a function-local static GridSpec and fills its own Picked in
 * takePick. The customer lookup also adds or changes a row in place: Nuevo or Cambios opens the
 * edit, setCell writes the cells, Guardar posts the edit, and cancelEdit discards it, including
 * when the window closes. The invoice lookup limits its table to one customer whenever the
 * customer is set or the table is opened.
 */
#include "catalogues/lookup.h"

#include "base/path.h"
#include "catalogues/catalogue.h"
#include "catalogues/fieldtext.h"
#include "config/users.h"
#include "shell/access.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/windownames.h"

namespace catalogues {

namespace {

// Gives the display text of a named field, or "" when the table has no such field. A pick
// therefore never fails on an absent column: DIRE2_C, for example, is read even though it is not a
// grid column.
std::string textOf(const store::Table& table, const char* field)
{
    int f = table.fieldIndex(field);
    return f < 0 ? std::string() : displayText(table, f);
}

const GridSpec& vendedoresSpec()
{
    // Built once, on the first call, and shared by every window of this class: the window name,
    // caption, file, index tag and key field, then the grid columns as field and heading.
    static const GridSpec spec{shell::win::kConVendedores,
                               "Consulta Catalogo de Vendedores",
                               "vendedor.dbf",
                               "ICLAVEN",
                               "CLVEN_V",
                               {{"CLVEN_V", "Clave", 6},
                                {"NOMBR_V", "Nombre", 30},
                                {"TELEF_V", "Telefono", 15},
                                {"COMIS_V", "Comisión", 8},
                                {"CLASV_V", "Clasificación", 8}}};
    return spec;
}

const GridSpec& clientesSpec()
{
    static const GridSpec spec{shell::win::kConClientes,
                               "Consulta de Clientes",
                               "cliente.dbf",
                               "ICLACLI",
                               "CLCLI_C",
                               {{"CLCLI_C", "Clave", 6},
                                {"NOMBR_C", "Nombre", 35},
                                {"DIREC_C", "Direccion", 30},
                                {"POBLA_C", "Poblacion", 20},
                                {"RFCXX_C", "R.F.C.", 15},
                                {"CPXXX_C", "Código Postal", 6}}};
    return spec;
}

const GridSpec& cxcSpec()
{
    // The key here is the customer (CLCLI_F through ICLIFAC), not the invoice. The search box and
    // pickedKey therefore work on customer keys, and the invoice number reaches the caller only
    // through takePick.
    static const GridSpec spec{shell::win::kConCxC,
                               "Consulta Facturas del Cliente",
                               "FACTURAE.DBF",
                               "ICLIFAC",
                               "CLCLI_F",
                               {{"CLCLI_F", "Cliente", 6},
                                {"CLDOC_F", "Factura", 10},
                                {"STATU_F", "Estado", 3},
                                {"FEDOC_F", "Fecha", 10},
                                {"FEVEN_F", "Vencimiento", 10},
                                {"IMTOD_F", "Importe", 14}}};
    return spec;
}

} // namespace

// ---- LookupWindow -------------------------------------------------------------------------------

LookupWindow::LookupWindow(shell::Session& session, const GridSpec& spec) : GridWindow(session, spec)
{}

void LookupWindow::FormActivate()
{
    // Tag goes back to 0 on each activation, so a caller that reads it after the modal show sees
    // no pick unless pick or cancel ran.
    tag = 0;
    busca.clear();
    std::string start;
    // Swapping empties m_startText. A later activation without a new startAt opens without a
    // search instead of repeating the old one.
    start.swap(m_startText);
    GridWindow::FormActivate();
    if (!start.empty())
        BuscaChange(start);
}

void LookupWindow::BuscaChange(const std::string& text)
{
    busca = text;
    store::Table* t = table();
    // busca is kept even when the cursor is not moved, for example while the customer lookup has a
    // row appended or in edit.
    if (!t || t->state() != store::EditState::Browse)
        return;
    // A text past the last key leaves the table at eof; stepping back to the last record keeps a
    // current row to show. For example, "ZZZ" in a file ending at "Z10" lands on "Z10".
    bool moved = tableStep(session(), "", [&] {
        t->findNearest(store::Value{text});
        if (t->eof())
            t->last();
    });
    if (!moved)
        return;
    // The record found may lie outside the rows the grid holds (rowOf gives -1); the rows are
    // reloaded so that it can be shown.
    if (rows().rowOf(t->recNo()) < 0)
        reloadRows();
}

void LookupWindow::GridKeyDown(int key)
{
    if (key == keys::kEnter)
        pick();
    else if (key == keys::kEscape)
        cancel();
}

void LookupWindow::GridDblClick()
{
    pick();
}

void LookupWindow::pick()
{
    store::Table* t = table();
    // There is nothing to pick without a current record (recNo 0, as in an empty file) or while a
    // row is being added or changed.
    if (!t || t->recNo() == 0 || t->state() != store::EditState::Browse)
        return;
    // pickedKey is taken from the spec's key field before takePick runs, so it is set the same way
    // for every lookup.
    pickedKey = textOf(*t, spec().keyField);
    takePick(*t);
    tag = 1;
    close();
}

void LookupWindow::cancel()
{
    // FormCloseQuery can keep the window open, and tag is then left untouched. For customers it
    // discards any open edit first. Tag 2 tells a deliberate cancel apart from the 0 set on
    // activation.
    if (!FormCloseQuery())
        return;
    tag = 2;
    close();
}

// ---- salespeople ----------------------------------------------------------------------------------

TFormaConVendedores::TFormaConVendedores(shell::Session& session) : LookupWindow(session, vendedoresSpec())
{}

void TFormaConVendedores::takePick(const store::Table& table)
{
    picked = {textOf(table, "CLVEN_V"), textOf(table, "NOMBR_V")};
}

// ---- customers ------------------------------------------------------------------------------------

TFormaConClientes::TFormaConClientes(shell::Session& session) : LookupWindow(session, clientesSpec())
{}

void TFormaConClientes::takePick(const store::Table& table)
{
    // The order follows the Picked struct: key, name, direc, dire2, pobla.
    picked = {textOf(table, "CLCLI_C"), textOf(table, "NOMBR_C"), textOf(table, "DIREC_C"), textOf(table, "DIRE2_C"),
              textOf(table, "POBLA_C")};
}

void TFormaConClientes::BotonNuevoClick()
{
    store::Table* t = table();
    const std::string& user = session().registry().main().usuario;
    // Adding needs a table, no edit in progress, and the customers module's add right for the user
    // of the main window.
    if (!t || m_editing || !shell::hasRight(session(), user, config::rights::add(config::rights::kClientes)))
        return;
    // The new customer is a row of the grid but not of the file until its key has been checked.
    if (!tableStep(session(), kMsgEditError, [&] { t->append(); }))
        return;
    // The pending row is added to the grid only after the append succeeded. m_new then makes the
    // key column editable.
    rows().appendPending(*t);
    m_editing = m_new = true;
}

void TFormaConClientes::BotonCambiosClick()
{
    store::Table* t = table();
    const std::string& user = session().registry().main().usuario;
    // Changing needs a current record and the change right. m_new stays false, so the key column
    // remains locked.
    if (!t || m_editing || t->recNo() == 0 ||
        !shell::hasRight(session(), user, config::rights::change(config::rights::kClientes)))
        return;
    if (!tableStep(session(), kMsgEditError, [&] { t->edit(); }))
        return;
    m_editing = true;
    m_new = false;
}

bool TFormaConClientes::cellEditable(int row, int column) const
{
    const auto& columns = spec().columns;
    // Only cells of the current row can be edited, only during an edit, and only columns within
    // the spec's column list.
    if (!m_editing || row != currentRow() || column < 0 || column >= static_cast<int>(columns.size()))
        return false;
    // A customer's key is given when it is added; changing it in place would orphan its documents.
    return m_new || !base::equalsIgnoreCase(columns[static_cast<std::size_t>(column)].field, spec().keyField);
}

bool TFormaConClientes::setCell(int column, const std::string& text)
{
    store::Table* t = table();
    if (!t || !cellEditable(currentRow(), column))
        return false;
    const char* name = rows().columns()[static_cast<std::size_t>(column)].field;
    int f = t->fieldIndex(name);
    if (f < 0)
        return false;
    // A text the field cannot take is reported and leaves the record and the row as they were.
    if (!assignText(*t, f, text)) {
        session().message(kMsgInvalidValue);
        return false;
    }
    // The row is shown again from the record buffer, so the grid displays the value as the field
    // stored it.
    rows().reread(*t, currentRow());
    return true;
}

void TFormaConClientes::cancelEdit()
{
    store::Table* t = table();
    if (!t || !m_editing)
        return;
    // The record is cancelled only if it is still in append or edit state. The flags are cleared
    // and the rows reloaded whether or not this step succeeds, which removes a pending blank row.
    tableStep(session(), kMsgPostError, [&] {
        if (t->state() != store::EditState::Browse)
            t->cancel();
    });
    m_editing = m_new = false;
    reloadRows();
}

void TFormaConClientes::BotonGuardarClick()
{
    store::Table* t = table();
    if (!t || !m_editing)
        return;
    // The key is trimmed on the right, so a key of spaces alone counts as missing.
    std::string key = trimRight(t->text("CLCLI_C"));
    if (key.empty()) {
        // The person goes back to the grid; the half-entered customer is not kept.
        session().message(kMsgMissingData);
        cancelEdit();
        return;
    }
    if (m_new) {
        KeyLookup keys{session().fs, dataFolder(), spec().file, spec().tag, spec().keyField};
        // Failed and Held both return with the edit still open. After the duplicate-key message,
        // the key can be changed and saved again.
        switch (postNewRecord(session(), *t, keys, key)) {
        case NewKey::Failed:
            return;
        case NewKey::Held:
            session().message(kMsgDuplicateKey);
            return;
        case NewKey::Written:
            break;
        }
    } else {
        // On a failed post the edit stays open, and the flags still say so.
        if (!tableStep(session(), kMsgPostError, [&] { t->post(); }))
            return;
    }
    // The flags are cleared and the rows reloaded only after a successful write.
    m_editing = m_new = false;
    reloadRows();
}

bool TFormaConClientes::FormCloseQuery()
{
    // Closing is never refused; an unsaved edit is discarded, not written.
    cancelEdit();
    return true;
}

void TFormaConClientes::closeTables()
{
    // The edit is cancelled before the base closes the tables, so no table is closed with a record
    // still in append or edit.
    cancelEdit();
    GridWindow::closeTables();
}

// ---- invoices of a customer -----------------------------------------------------------------------

TFormaConCxC::TFormaConCxC(shell::Session& session) : LookupWindow(session, cxcSpec())
{}

void TFormaConCxC::setCustomer(const std::string& key)
{
    cliente = key;
    // When the table is already open, the new customer's range is applied at once; otherwise
    // tableOpened applies it later.
    if (table())
        tableOpened();
}

void TFormaConCxC::tableOpened()
{
    tableStep(session(), "", [&] {
        // Using fullKey's result as both ends of the range keeps only that customer's invoices;
        // first then moves to the earliest in index order.
        std::string key = fullKey(*table(), spec().keyField, cliente);
        table()->setRange(store::Value{key}, store::Value{key});
        table()->first();
    });
}

void TFormaConCxC::takePick(const store::Table& table)
{
    picked = {textOf(table, "CLCLI_F"), textOf(table, "CLDOC_F")};
}

} // namespace catalogues
