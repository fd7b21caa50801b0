#pragma once
// Windows that show a table as a grid (lookups, contacts). The grid never holds the whole table:
// GridRows keeps the rows read so far around the current record, reads more through the cursor
// as the grid scrolls either way, and starts again around a record the cursor jumped to (a
// lookup typing a key), so a table of any size opens at once.
#include "shell/window.h"
#include "store/table.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace catalogues {

struct GridColumn
{
    const char* field;
    const char* title;
    int width; // characters
};

struct GridRow
{
    std::int64_t recNo = 0;
    std::vector<std::string> cells;
};

class GridRows
{
public:
    explicit GridRows(std::vector<GridColumn> columns);

    const std::vector<GridColumn>& columns() const { return m_columns; }
    // Reads the rows around the table's current record (or from the first one when there is
    // none). The cursor is left on the record it was on.
    void load(store::Table& table);
    void clear();
    // Reads up to n rows after the last row / before the first row; returns how many were added.
    int fetchAfter(store::Table& table, int n);
    int fetchBefore(store::Table& table, int n);
    // The same in two steps, for a view that announces the rows before they arrive: read them
    // (nothing changes yet), then add them.
    std::vector<GridRow> readAfter(store::Table& table, int n);
    std::vector<GridRow> readBefore(store::Table& table, int n);
    void append(std::vector<GridRow> rows);
    void prepend(std::vector<GridRow> rows);
    bool atStart() const { return m_atStart; }
    bool atEnd() const { return m_atEnd; }
    int size() const { return static_cast<int>(m_rows.size()); }
    const GridRow& row(int i) const { return m_rows.at(static_cast<std::size_t>(i)); }
    // Row of a record; -1 when it is not among the rows read.
    int rowOf(std::int64_t recNo) const;
    // Re-reads one row's cells (after its record changed).
    void reread(store::Table& table, int row);
    // Adds the record being entered (not written yet, so without a record number) as the last row;
    // the rows start over, so a view shows it.
    void appendPending(const store::Table& table);
    // Re-reads that record, still being entered, into the last row.
    void rereadPending(const store::Table& table);
    // Bumped each time the rows are replaced, so a view knows to start over.
    int generation() const { return m_generation; }

    static constexpr int kChunk = 64;

private:
    GridRow readRow(const store::Table& table) const;

    std::vector<GridColumn> m_columns;
    std::vector<GridRow> m_rows;
    bool m_atStart = true;
    bool m_atEnd = true;
    int m_generation = 0;
};

struct GridSpec
{
    const char* className;
    const char* caption;
    const char* file; // in the data folder
    const char* tag;
    const char* keyField;
    std::vector<GridColumn> columns;
};

// `key` padded with blanks to the width of `field`: a range from it to itself then holds the
// records of exactly that key, not those whose key merely starts with it.
std::string fullKey(const store::Table& table, const std::string& field, const std::string& key);

// How a view hears of rows the window reads as it scrolls: `before` announces the rows that will
// be added at positions first..last (a Qt model's beginInsertRows), `after` says they are there.
struct RowsAdded
{
    std::function<void(int first, int last)> before;
    std::function<void()> after;
};

// A window over one table of the data folder, opened on its first activation.
class GridWindow : public shell::Window
{
public:
    GridWindow(shell::Session& session, const GridSpec& spec);
    ~GridWindow() override;

    const GridSpec& spec() const { return m_spec; }
    void FormActivate() override;
    void closeTables() override;

    store::Table* table() { return m_table.get(); }
    // The data folder the table was opened from.
    const std::string& dataFolder() const { return m_folder; }
    // The table is open and no record of it is being entered or changed: the cursor may move.
    bool browsing() const;
    GridRows& rows() { return m_rows; }
    // The grid's current row: the table's current record.
    int currentRow() const;
    void selectRow(int row);
    // Characters a cell editor of the column takes (the open table's width of its field); 0
    // when there is no limit to give.
    int cellWidth(int column) const;
    // Home / End of the grid.
    void firstRow();
    void lastRow();
    // Paging: more rows can be read below the last one / above the first one (never while a
    // record is being entered or changed: reading moves the cursor, which would write it).
    bool canFetchAfter() const;
    bool canFetchBefore() const;
    // Reads the next chunk below / above and adds it, telling the view; how many rows came. A
    // read that finds none marks that end.
    int fetchAfter(const RowsAdded& added = {});
    int fetchBefore(const RowsAdded& added = {});

protected:
    // Called after the table was opened (a range to set).
    virtual void tableOpened() {}
    bool ensureOpen();
    void reloadRows();
    shell::Session& session() const { return Window::session(); }

private:
    const GridSpec& m_spec;
    std::unique_ptr<store::Table> m_table;
    std::string m_folder; // data folder the table was opened from
    GridRows m_rows;
};

} // namespace catalogues
