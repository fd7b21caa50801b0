/*
 * Grid window over the movement-type catalogue comovinv.dbf, plus the pick list that the movement
 * window uses. Adding a type takes two steps: BotonNuevoClick appends a record and a pending grid
 * row, setCell fills that row without posting, and BotonGuardarClick posts it once it has a
 * number. Closing cancels a row that was never saved. A cell typed into an existing row is posted
 * at once, and deletion refuses the reserved types. chooseMovementType reads the same file,
 * read-only, through a table of its own.
 */
#include "inventory/comovinv.h"

#include "catalogues/catalogue.h"
#include "catalogues/eleccion.h"
#include "catalogues/fieldtext.h"
#include "inventory/stock.h"
#include "shell/session.h"
#include "shell/ui.h"

namespace inventory {

namespace {

const catalogues::GridSpec& comovinvSpec()
{
    // The three columns, in this order, are the ones that cellEditable and setCell number 0 to 2;
    // setCell finds each column's field by its name here.
    static const catalogues::GridSpec spec{
        shell::win::kComovinv,
        "Concepto de Movimientos al Inventario",
        "comovinv.dbf",
        "ITIPMOV",
        "NUCON_CM",
        {{"NUCON_CM", "Concepto", 8}, {"DECON_CM", "Descripción", 50}, {"CLPRN_CM", "Cliente/Proveedor", 27}}};
    return spec;
}

} // namespace

TFormacomovinv::TFormacomovinv(shell::Session& session) : GridWindow(session, comovinvSpec())
{}

void TFormacomovinv::BotonNuevoClick()
{
    store::Table* t = table();
    // Only one pending row at a time, and only while the grid is browsing.
    if (!t || m_adding || !browsing())
        return;
    // If the append fails, the window does not enter adding mode and the grid gets no pending row.
    if (!catalogues::tableStep(session(), catalogues::kMsgEditError, [&] { t->append(); }))
        return;
    m_adding = true;
    rows().appendPending(*t);
    // The pending row is the one just appended at the end; while adding, cellEditable lets only
    // this row take text.
    m_pendingRow = rows().size() - 1;
}

void TFormacomovinv::BotonGuardarClick()
{
    store::Table* t = table();
    if (!t || !m_adding)
        return;
    // A blank number is refused before posting, and the row stays pending so it can be completed.
    if (t->isBlank(t->fieldIndexOrThrow("NUCON_CM"))) {
        session().message(kMsgTypeWithoutNumber);
        return;
    }
    if (!catalogues::tableStep(session(), catalogues::kMsgPostError, [&] { t->post(); }))
        return;
    m_adding = false;
    // The rows are read again from the table so the posted record appears where the table now
    // orders it.
    reloadRows();
}

void TFormacomovinv::BotonEliminarClick()
{
    store::Table* t = table();
    // recNo 0 means there is no current record, so there is nothing to delete.
    if (!t || m_adding || !browsing() || t->recNo() == 0)
        return;
    // A blank number reads as type 0, the same value kMsgTypeWithoutNumber guards against.
    int type = static_cast<int>(t->isBlank(t->fieldIndexOrThrow("NUCON_CM")) ? 0 : t->integer("NUCON_CM"));
    if (isReservedType(type)) {
        session().message(kMsgReservedType);
        return;
    }
    if (!catalogues::tableStep(session(), catalogues::kMsgPostError, [&] {
            t->remove();
            // Removing the last record leaves the cursor past the end; last() puts it back on a
            // record.
            if (t->eof())
                t->last();
        }))
        return;
    reloadRows();
}

void TFormacomovinv::BotonSalirClick()
{
    if (FormCloseQuery())
        close();
}

bool TFormacomovinv::FormCloseQuery()
{
    // A row added and never saved is dropped, as closing the grid drops it.
    if (m_adding && table())
        table()->cancel();
    if (m_adding) {
        m_adding = false;
        reloadRows();
    }
    return true;
}

bool TFormacomovinv::cellEditable(int row, int column) const
{
    // Only the three columns of the spec, on a row index that is not negative.
    if (column < 0 || column > 2 || row < 0)
        return false;
    // While a row is added only that row (the last) takes text.
    return !m_adding || row == m_pendingRow;
}

bool TFormacomovinv::setCell(int row, int column, const std::string& text)
{
    store::Table* t = table();
    if (!t || !cellEditable(row, column) || row >= rows().size())
        return false;
    const char* name = rows().columns()[static_cast<std::size_t>(column)].field;
    int f = t->fieldIndex(name);
    if (f < 0)
        return false;
    // A pending row takes the value into the appended record without posting; Guardar posts it.
    if (m_adding) {
        bool valid = true;
        if (!catalogues::tableStep(session(), catalogues::kMsgEditError,
                                   [&] { valid = catalogues::assignText(*t, f, text); }))
            return false;
        // assignText returns false when the text is no value of the field; the cell is then
        // refused.
        if (!valid) {
            session().message(catalogues::kMsgInvalidValue);
            return false;
        }
        rows().rereadPending(*t);
        return true;
    }
    // For an existing row, selectRow makes it the current record before edit and post, so each
    // cell is written at once.
    selectRow(row);
    bool valid = true;
    bool written = catalogues::tableStep(session(), catalogues::kMsgPostError, [&] {
        t->edit();
        valid = catalogues::assignText(*t, f, text);
        if (valid)
            t->post();
    });
    // On a failed step or an invalid value the edit is cancelled so the record is not left in edit
    // state; only the invalid value gets a message here.
    if (!written || !valid) {
        t->cancel();
        if (!valid)
            session().message(catalogues::kMsgInvalidValue);
        return false;
    }
    rows().reread(*t, row);
    return true;
}

std::optional<int> chooseMovementType(shell::Session& session, const std::string& dataFolder, int current)
{
    std::vector<int> numbers;
    catalogues::TFormaEleccion choice(session, "Tipos de Movimiento");
    bool read = catalogues::tableStep(session, catalogues::kMsgOpenError, [&] {
        store::OpenOptions options;
        options.tag = "ITIPMOV";
        options.readOnly = true;
        auto types = store::openTable(session.fs, dataFolder, "comovinv.dbf", options);
        // Walked in ITIPMOV order; numbers and choices grow together, so choice i is numbers[i].
        for (types->first(); !types->eof(); types->next()) {
            int number = static_cast<int>(types->integer("NUCON_CM"));
            // The type equal to current becomes the preselected item; without a match, itemIndex
            // keeps the value it was constructed with.
            if (number == current)
                choice.itemIndex = static_cast<int>(numbers.size());
            numbers.push_back(number);
            choice.choices.push_back(std::to_string(number) + " " + types->text("DECON_CM"));
        }
    });
    if (!read)
        return std::nullopt;
    session.showModal(choice);
    // Only tag 1 counts as a choice; the range check also rejects an index that points at no read
    // type.
    if (choice.tag != 1 || choice.itemIndex < 0 || choice.itemIndex >= static_cast<int>(numbers.size()))
        return std::nullopt;
    return numbers[static_cast<std::size_t>(choice.itemIndex)];
}

} // namespace inventory
