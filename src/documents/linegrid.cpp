/*
 * Keeps a cursor over a scratch table whose records are the grid lines. m_rows maps each grid row
 * to a record number; reload fills it and appendLine extends it. line() moves the table cursor to
 * a row's record, posting any pending edit first. Typing goes through setCell, which edits and
 * posts at once. Moving goes through keyDown and moveTo, which post, tell the rules the column was
 * left, may append a line, and then let enter() follow the rules' redirects; current() comes
 * before every rule call so the rules find the table on the current line.
 */
#include "documents/linegrid.h"

#include "base/formatfloat.h"
#include "base/money.h"
#include "shell/keycodes.h"
#include "shell/routines.h"

#include <stdexcept>

namespace documents {

// Enter steps right and wraps after the last column: with 5 columns, column 2 gives 3 and column 4
// gives 0.
int LineRules::nextColumn(LineGrid& grid, int column)
{
    return column + 1 < grid.columnCount() ? column + 1 : 0;
}

LineGrid::LineGrid(std::vector<GridColumn> columns) : m_columns(std::move(columns))
{}

void LineGrid::attach(std::unique_ptr<store::Table> scratch)
{
    m_table = std::move(scratch);
    reload();
}

void LineGrid::detach()
{
    m_table.reset();
    m_rows.clear();
    m_row = m_column = 0;
}

void LineGrid::reload()
{
    // Walks the table in physical order and keeps each record number; a recNo of 0 means no
    // record, so an empty table leaves no rows. The row cursor is then clamped: with 3 rows and
    // m_row 5 it becomes 2, and with no rows it becomes 0.
    m_rows.clear();
    if (!m_table)
        return;
    m_table->setTag("");
    m_table->first();
    while (m_table->recNo() != 0) {
        m_rows.push_back(m_table->recNo());
        m_table->next();
        if (m_table->eof())
            break;
    }
    if (m_row >= rowCount())
        m_row = rowCount() > 0 ? rowCount() - 1 : 0;
}

store::Table& LineGrid::line(int row)
{
    if (!m_table || row < 0 || row >= rowCount())
        throw std::out_of_range("línea inexistente");
    // The pending edit is posted only when the cursor has to move to another record, so an edit of
    // the row already current stays open.
    if (m_table->recNo() != m_rows[static_cast<std::size_t>(row)]) {
        postPending();
        m_table->goTo(m_rows[static_cast<std::size_t>(row)]);
    }
    return *m_table;
}

std::string LineGrid::cell(int row, int column)
{
    store::Table& t = line(row);
    const GridColumn& c = m_columns.at(static_cast<std::size_t>(column));
    int field = t.fieldIndexOrThrow(c.field);
    // Decimals are applied only when the column asks for them and the numeric field holds a value;
    // a blank number falls through to the field's text.
    if (c.decimals >= 0 && store::isNumericType(t.fields()[static_cast<std::size_t>(field)].type) && !t.isBlank(field))
        return base::fixedDecimal(t.getNumber(field), c.decimals);
    return t.getText(field);
}

bool LineGrid::setCell(const std::string& typed)
{
    if (!editable || !m_table || rowCount() == 0)
        return false;
    const GridColumn& c = m_columns.at(static_cast<std::size_t>(m_column));
    if (c.readOnly)
        return false;
    store::Table& t = current();
    int field = t.fieldIndexOrThrow(c.field);
    // A browsing record is put into edit state here, and the post below writes it, so every typed
    // cell reaches the table at once.
    if (t.state() == store::EditState::Browse)
        t.edit();
    if (store::isNumericType(t.fields()[static_cast<std::size_t>(field)].type)) {
        // Text that is empty or all blanks clears the field instead of storing 0.
        if (typed.find_first_not_of(' ') == std::string::npos) {
            t.clear(field);
        } else {
            auto d = base::Decimal::parse(typed);
            // Text that does not parse as a decimal is stored as 0; a parsed value reaches the
            // field through its string form, converted to a double.
            t.setNumber(field, d ? std::stod(d->toString()) : 0.0);
        }
    } else {
        std::string text = typed;
        for (char& ch : text)
            ch = shell::toUpperLetter(ch);
        t.setText(field, text);
    }
    t.post();
    return true;
}

void LineGrid::postPending()
{
    if (m_table && m_table->state() != store::EditState::Browse)
        m_table->post();
}

void LineGrid::place(int row, int column)
{
    m_row = row;
    m_column = column;
}

void LineGrid::enter(int column)
{
    // A rule may send the cursor elsewhere, whose own rule may send it on again; a few steps are
    // all a document needs, and a bound keeps two rules from passing the cursor back and forth.
    for (int step = 0; step < 8; ++step) {
        m_column = column;
        if (!m_rules || rowCount() == 0)
            return;
        // Positions the table on the current row before the rule reads or writes it.
        current();
        auto next = m_rules->columnEntered(*this, column);
        // Stops when the rule keeps the cursor or names the column it is already in.
        if (!next || *next == m_column)
            return;
        column = *next;
    }
}

void LineGrid::moveTo(int row, int column)
{
    if (!editable || !m_table)
        return;
    if (rowCount() > 0 && m_rules) {
        // current() moves the table to the row, and postPending then writes the typed text, so
        // columnLeft reads it from the line.
        current();
        postPending();
        m_rules->columnLeft(*this, m_column);
    }
    // Posts again in case columnLeft wrote into the line, before the cursor can move to another
    // record.
    postPending();
    // A row past the end appends one line and lands on it: on a 3-line grid, both moveTo(3, c) and
    // moveTo(7, c) end on row 3. appendLine resets the column, but enter sets it again.
    if (row >= rowCount()) {
        appendLine();
        row = rowCount() - 1;
    }
    m_row = row < 0 ? 0 : row;
    enter(column);
}

void LineGrid::keyDown(int key)
{
    if (!editable || !m_table)
        return;
    // An empty grid gets its first line from Enter or Down and starts in column 0, with no
    // columnLeft call.
    if (rowCount() == 0 && (key == shell::key::kEnter || key == shell::key::kDown)) {
        appendLine();
        enter(0);
        return;
    }
    switch (key) {
    case shell::key::kEnter: {
        // Without rules, the same wrap as LineRules::nextColumn applies.
        int next = m_rules ? m_rules->nextColumn(*this, m_column) : (m_column + 1 < columnCount() ? m_column + 1 : 0);
        moveTo(m_row, next);
        return;
    }
    case shell::key::kDown:
        // Down from the last line asks moveTo for a row past the end, which appends one.
        moveTo(m_row + 1, m_column);
        return;
    case shell::key::kUp:
        if (m_row > 0)
            moveTo(m_row - 1, m_column);
        return;
    default:
        if (m_rules && rowCount() > 0) {
            current();
            m_rules->keyDown(*this, key);
        }
    }
}

void LineGrid::appendLine()
{
    // Assumes an attached table. The empty record is posted right away so that it has a record
    // number to keep.
    postPending();
    m_table->append();
    m_table->post();
    m_rows.push_back(m_table->recNo());
    m_row = rowCount() - 1;
    m_column = 0;
}

void LineGrid::clear()
{
    if (!m_table)
        return;
    postPending();
    m_table->setTag("");
    m_table->first();
    // The loop ends only when the table reports record number 0, the same value reload takes as no
    // record.
    while (m_table->recNo() != 0)
        m_table->remove();
    m_rows.clear();
    m_row = m_column = 0;
}

} // namespace documents
