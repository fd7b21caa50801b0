#pragma once
// A grid of typed cells, the one shape every result window (reports, SQL, browser, statements)
// hands over for export. Cells stay text so a grid carries exactly what the screen showed; the
// column's kind decides how each writer stores them: a spreadsheet gets real numbers and dates
// that it can sum and sort, a tab-separated file gets the text as it is.
#include <iosfwd>
#include <string>
#include <vector>

namespace tabular {

enum class Kind
{
    Text,
    Number, // "1234.5", "-0.25": a point, no thousands separators; empty is a blank cell
    Date    // "AAAA-MM-DD"; empty is a blank cell
};

struct Column
{
    std::string title;
    Kind kind = Kind::Text;
    int decimals = 2; // shown decimals of a number column in the spreadsheet
};

struct Grid
{
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows; // a short row leaves its last cells blank
};

// A header line with the titles, then one line per row; tabs and line breaks inside a cell
// become spaces so every row stays one line of the same width.
void writeTsv(const Grid& grid, std::ostream& out);
// The same into a file, replaced whole: written beside it and renamed. base::IoError on failure.
void writeTsvFile(const Grid& grid, const std::string& path);
// An .xlsx workbook with one sheet: titles in bold, numbers and dates as typed cells. A number
// or date cell that does not parse is written as text rather than lost. base::IoError on failure.
void writeXlsx(const Grid& grid, const std::string& path, const std::string& sheet = "Hoja1");

} // namespace tabular
