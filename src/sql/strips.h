#pragma once
// Printing a grid in column strips, as the SQL report window, the query result window and the
// catalogue browser print theirs: the visible columns are laid side by side until their widths
// reach the line's capacity (150 characters in landscape, 110 in portrait); the column that
// reaches it starts the next strip, its title marked " >". Each strip is printed as its own run
// of pages over the chosen page range: a title line, then one record per line, each cell framed
// in "Arial".
//
// Pages: the page count is the record count divided by the lines per page (50 in portrait, 38
// in landscape), rounded up, and a page holds a title line and that many records, so the pages
// skipped before the first chosen one and the pages counted agree. The line height is 2% of the
// page's height, made smaller when that many lines would not fit.
#include <cstdint>
#include <string>
#include <vector>

namespace shell {
class Canvas;
}

namespace sql {

struct StripColumn
{
    std::string title;
    int width = 10;       // display width in characters
    bool numeric = false; // a number or money field
    char mark = ' ';      // ' ', 'c' (Cadena), 'm' (Moneda), 'n' (Numérico), 'i' (No Visible)
    bool visible = true;
};

// How numbers are written in the cells.
enum class CellStyle
{
    // SQL results: a numeric column's number by its mark: 'c' as it reads, 'n' "###,###,##0",
    // any other "###,###,##0.00".
    ByMark,
    // The catalogue browser: any text whose third character from the end is "." is an amount,
    // "$" and "#,###,##0.00"; every other text as it reads.
    Amounts,
};

struct StripPlan
{
    int capacity = 110;
    int linesPerPage = 50;
    std::vector<std::vector<int>> strips; // column positions of each strip, left to right
    std::vector<bool> startsStrip;        // per column: it starts a strip after the first
};

int stripCapacity(bool landscape);
int linesPerPage(int capacity);
std::int64_t stripPageCount(std::int64_t records, bool landscape);
StripPlan planStrips(const std::vector<StripColumn>& columns, bool landscape);

// The text a cell is printed with.
std::string stripCellText(const StripColumn& column, const std::string& text, CellStyle style);

// The records, read from the first each time a strip begins.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual void rewind() = 0;
    // The next record's cells, one per column; false at the end.
    virtual bool next(std::vector<std::string>& cells) = 0;
};

// Prints pages firstPage..lastPage (1-based) of every strip as one job; the orientation is the
// canvas's (landscape when its page is wider than high). Returns the number of sheets printed.
int printStrips(shell::Canvas& canvas, const std::vector<StripColumn>& columns, RowSource& rows, int firstPage,
                int lastPage, CellStyle style, int fontSize = 8);

} // namespace sql
