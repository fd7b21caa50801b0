/*
 * Keeps rows read from a table for a grid, and the window that shows them. GridRows holds a
 * contiguous run of records around the cursor, with start and end flags and a generation counter.
 * It grows that run in chunks by walking the table cursor forward or back, then returns the cursor
 * to where it was. GridWindow opens the table of the session's current data folder and reopens it
 * when the folder changes. It refuses cursor moves and fetches while a record is being edited,
 * since moving would post it.
 */
#include "catalogues/grid.h"

#include "base/codepage.h"
#include "catalogues/catalogue.h"
#include "catalogues/fieldtext.h"
#include "shell/session.h"

#include <algorithm>

namespace catalogues {

// Pads a key with blanks to the field's width in characters; for example "AB" in a 6-wide field
// gives "AB    ". A key at least as long as the field, or an unknown field, is returned unchanged.
std::string fullKey(const store::Table& table, const std::string& field, const std::string& key)
{
    int f = table.fieldIndex(field);
    if (f < 0)
        return key;
    auto width = static_cast<std::size_t>(table.fields().at(static_cast<std::size_t>(f)).width);
    std::size_t length = base::utf8Length(key);
    return length >= width ? key : key + std::string(width - length, ' ');
}

GridRows::GridRows(std::vector<GridColumn> columns) : m_columns(std::move(columns))
{}

GridRow GridRows::readRow(const store::Table& table) const
{
    GridRow row;
    // The record number is kept so the row can be found and reread later; a column whose field is
    // missing shows empty.
    row.recNo = table.recNo();
    for (const auto& c : m_columns) {
        int f = table.fieldIndex(c.field);
        row.cells.push_back(f < 0 ? std::string() : displayText(table, f));
    }
    return row;
}

void GridRows::clear()
{
    m_rows.clear();
    // An empty set counts as both at start and at end, so no fetch is tried.
    m_atStart = m_atEnd = true;
    ++m_generation;
}

void GridRows::load(store::Table& table)
{
    clear();
    std::int64_t current = table.recNo();
    // With no current record, loading starts from the first one; an empty table leaves the rows
    // empty.
    if (current == 0) {
        table.first();
        current = table.recNo();
        if (current == 0 || table.eof())
            return;
    }
    m_rows.push_back(readRow(table));
    m_atStart = m_atEnd = false;
    // Half a chunk is read before the current record and a full chunk after it, then the cursor is
    // put back on that record.
    fetchBefore(table, kChunk / 2);
    fetchAfter(table, kChunk);
    table.goTo(current);
}

std::vector<GridRow> GridRows::readAfter(store::Table& table, int n)
{
    std::vector<GridRow> after;
    if (m_rows.empty() || m_atEnd)
        return after;
    std::int64_t current = table.recNo();
    table.goTo(m_rows.back().recNo);
    while (static_cast<int>(after.size()) < n) {
        table.next();
        // A recNo of 0 also means there is no record, so either check ends the walk.
        if (table.eof() || table.recNo() == 0)
            break;
        after.push_back(readRow(table));
    }
    if (current != 0)
        table.goTo(current);
    return after;
}

std::vector<GridRow> GridRows::readBefore(store::Table& table, int n)
{
    std::vector<GridRow> before;
    if (m_rows.empty() || m_atStart)
        return before;
    std::int64_t current = table.recNo();
    table.goTo(m_rows.front().recNo);
    while (static_cast<int>(before.size()) < n) {
        std::int64_t was = table.recNo();
        table.prior();
        // A prior that leaves recNo unchanged also ends the walk, so the first record is never
        // read twice.
        if (table.bof() || table.recNo() == 0 || table.recNo() == was)
            break;
        before.push_back(readRow(table));
    }
    // Rows were collected nearest first; reversing puts them in table order ahead of the front
    // row.
    std::reverse(before.begin(), before.end());
    // A cursor that had no record is left where the walk ended.
    if (current != 0)
        table.goTo(current);
    return before;
}

void GridRows::append(std::vector<GridRow> rows)
{
    // Fewer rows than asked for means the end was reached; a request for none never comes.
    if (rows.empty())
        m_atEnd = true;
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

void GridRows::prepend(std::vector<GridRow> rows)
{
    if (rows.empty())
        m_atStart = true;
    m_rows.insert(m_rows.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

int GridRows::fetchAfter(store::Table& table, int n)
{
    auto rows = readAfter(table, n);
    int added = static_cast<int>(rows.size());
    // Fewer rows than asked marks the end here; append alone marks it only when no rows came.
    if (added < n)
        m_atEnd = true;
    append(std::move(rows));
    return added;
}

int GridRows::fetchBefore(store::Table& table, int n)
{
    auto rows = readBefore(table, n);
    int added = static_cast<int>(rows.size());
    if (added < n)
        m_atStart = true;
    prepend(std::move(rows));
    return added;
}

// Returns -1 when the record is not among the loaded rows.
int GridRows::rowOf(std::int64_t recNo) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].recNo == recNo)
            return static_cast<int>(i);
    return -1;
}

void GridRows::reread(store::Table& table, int row)
{
    if (row < 0 || row >= size())
        return;
    GridRow& target = m_rows[static_cast<std::size_t>(row)];
    std::int64_t current = table.recNo();
    // The record being edited is read from its edit buffer: moving off it would post it.
    if (current == target.recNo) {
        target = readRow(table);
        return;
    }
    // A record that can no longer be reached keeps its old texts.
    if (table.goTo(target.recNo))
        target = readRow(table);
    if (current != 0)
        table.goTo(current);
}

// A record being inserted is read from its buffer and added at the end, and the generation is
// bumped as it is on a clear.
void GridRows::appendPending(const store::Table& table)
{
    m_rows.push_back(readRow(table));
    ++m_generation;
}

void GridRows::rereadPending(const store::Table& table)
{
    if (!m_rows.empty())
        m_rows.back() = readRow(table);
}

GridWindow::GridWindow(shell::Session& session, const GridSpec& spec)
    : Window(session, spec.className, spec.caption), m_spec(spec), m_rows(spec.columns)
{}

GridWindow::~GridWindow() = default;

bool GridWindow::ensureOpen()
{
    std::string data = session().dataFolder();
    // Another company may have been opened since: its table, not the old one.
    if (m_table && data == m_folder)
        return true;
    // The old table is dropped first, so a failed open leaves no table and no rows.
    m_table.reset();
    try {
        // With no data folder the open counts as failed and shows the same message.
        if (data.empty())
            throw store::Error(store::Error::Kind::MissingFile, kMsgOpenError);
        store::OpenOptions options;
        options.tag = m_spec.tag;
        m_table = store::openTable(session().fs, data, m_spec.file, options);
        m_folder = data;
    } catch (const std::exception&) {
        m_table.reset();
        m_rows.clear();
        session().message(kMsgOpenError);
        return false;
    }
    // tableOpened runs only after a successful open, so a derived window can set its range before
    // the rows load.
    tableOpened();
    return true;
}

void GridWindow::FormActivate()
{
    if (ensureOpen())
        reloadRows();
}

void GridWindow::closeTables()
{
    m_table.reset();
    m_rows.clear();
}

void GridWindow::reloadRows()
{
    if (m_table)
        m_rows.load(*m_table);
    else
        m_rows.clear();
}

int GridWindow::currentRow() const
{
    return m_table ? m_rows.rowOf(m_table->recNo()) : -1;
}

void GridWindow::selectRow(int row)
{
    // The cursor moves only while browsing; in edit or insert it stays, so the pending record is
    // not posted.
    if (m_table && m_table->state() == store::EditState::Browse && row >= 0 && row < m_rows.size())
        m_table->goTo(m_rows.row(row).recNo);
}

bool GridWindow::browsing() const
{
    return m_table && m_table->state() == store::EditState::Browse;
}

int GridWindow::cellWidth(int column) const
{
    const auto& columns = m_rows.columns();
    if (!m_table || column < 0 || column >= static_cast<int>(columns.size()))
        return 0;
    int f = m_table->fieldIndex(columns[static_cast<std::size_t>(column)].field);
    return f < 0 ? 0 : editWidth(m_table->fields().at(static_cast<std::size_t>(f)));
}

void GridWindow::firstRow()
{
    // Moving the cursor would post a record being entered.
    if (!browsing())
        return;
    m_table->first();
    reloadRows();
}

void GridWindow::lastRow()
{
    if (!browsing())
        return;
    m_table->last();
    reloadRows();
}

bool GridWindow::canFetchAfter() const
{
    return browsing() && m_rows.size() > 0 && !m_rows.atEnd();
}

bool GridWindow::canFetchBefore() const
{
    return browsing() && m_rows.size() > 0 && !m_rows.atStart();
}

int GridWindow::fetchAfter(const RowsAdded& added)
{
    if (!canFetchAfter())
        return 0;
    auto rows = m_rows.readAfter(*m_table, GridRows::kChunk);
    int n = static_cast<int>(rows.size());
    // The before callback gets the index range the new rows will take, after the current last row.
    // For example, 40 rows plus 25 new gives 40 to 64. The after callback runs once the rows are
    // in.
    if (n > 0 && added.before)
        added.before(m_rows.size(), m_rows.size() + n - 1);
    m_rows.append(std::move(rows));
    if (n > 0 && added.after)
        added.after();
    return n;
}

int GridWindow::fetchBefore(const RowsAdded& added)
{
    if (!canFetchBefore())
        return 0;
    auto rows = m_rows.readBefore(*m_table, GridRows::kChunk);
    int n = static_cast<int>(rows.size());
    // New rows go in front at 0 to n-1, which shifts every existing row by n.
    if (n > 0 && added.before)
        added.before(0, n - 1);
    m_rows.prepend(std::move(rows));
    if (n > 0 && added.after)
        added.after();
    return n;
}

} // namespace catalogues
