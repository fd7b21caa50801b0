#pragma once
// The line grid of a document window: the lines being entered live in a scratch table of the
// program folder (one record per grid line, in physical order), and the grid keeps a cursor over
// it (current line and column). What happens when a column is entered or left belongs to the
// document (a product is looked up, a price list offered); the grid hands those moments to its
// LineRules and goes where they send it.
//
//     LineGrid grid(columns);
//     grid.attach(store::openTable(fs, programFolder, "Deta.db"));
//     grid.setRules(&rules);
//     grid.keyDown(shell::key::kEnter);   // next column, with the rules of the one entered
#include "store/table.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace documents {

// One visible column: the scratch field it shows, its title and how its text is typed.
struct GridColumn
{
    const char* field = ""; // "CANTIDAD"
    const char* title = ""; // "Cantidad"
    int decimals = -1;      // numbers shown with this many decimals; -1 = as the field holds them
    bool readOnly = false;  // shown, never typed (an amount the rules compute)
};

class LineGrid;

// The document's rules of line entry. Every call comes with the grid on the line concerned.
class LineRules
{
public:
    virtual ~LineRules() = default;
    // The cursor arrived at `column`. The answer is where it must be instead (a quantity
    // missing sends it back one column), or nullopt to stay.
    virtual std::optional<int> columnEntered(LineGrid& grid, int column) = 0;
    // The cursor is leaving `column` (its text is already in the line).
    virtual void columnLeft(LineGrid& /*grid*/, int /*column*/) {}
    // A key the grid does not handle itself (F2, F4, ...); true when it was used.
    virtual bool keyDown(LineGrid& /*grid*/, int /*key*/) { return false; }
    // The column after `column` when Enter is pressed; by default the next one, wrapping to 0.
    virtual int nextColumn(LineGrid& grid, int column);
};

class LineGrid
{
public:
    explicit LineGrid(std::vector<GridColumn> columns);

    void attach(std::unique_ptr<store::Table> scratch);
    void detach();
    bool attached() const { return m_table != nullptr; }
    void setRules(LineRules* rules) { m_rules = rules; }

    const std::vector<GridColumn>& columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int row() const { return m_row; }
    int column() const { return m_column; }
    // While false (browsing) the grid shows the lines and takes no typing and no moves.
    bool editable = false;

    // The text of a cell as the grid shows it.
    std::string cell(int row, int column);
    // The person typed into the current cell: the text reaches the line at once. Letters are
    // upper-cased as they are typed. A number column takes a number; any other text is kept as 0
    // (an empty text leaves the field blank). False when the grid takes no typing.
    bool setCell(const std::string& text);
    // Moves the cursor, leaving the column it was in and entering the new one with the rules
    // (which may move it on); a line past the last appends an empty line.
    void moveTo(int row, int column);
    // Enter: the next column (LineRules::nextColumn); Down/Up: the next/previous line in the same
    // column (Down on the last line appends a line); other keys go to the rules.
    void keyDown(int key);

    // ---- the lines themselves (the cursor of the scratch table is on the current line) ----
    store::Table& table() { return *m_table; }
    // The scratch table on line `row` (0-based), for the rules and for reading all lines.
    store::Table& line(int row);
    store::Table& current() { return line(m_row); }
    // Appends an empty line at the end and makes it current (column 0); the rules are not run.
    void appendLine();
    // Deletes every line; the grid is left with none.
    void clear();
    // Re-reads the line order from the table (after the table was written behind the grid).
    void reload();
    // Puts the cursor without running any rule (display, a rule sending it back).
    void place(int row, int column);
    // Writes a pending change of the current line.
    void postPending();

private:
    void enter(int column);

    std::vector<GridColumn> m_columns;
    std::unique_ptr<store::Table> m_table;
    std::vector<std::int64_t> m_rows; // record number of each line, in grid order
    LineRules* m_rules = nullptr;
    int m_row = 0;
    int m_column = 0;
};

} // namespace documents
