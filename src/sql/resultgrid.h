#pragma once
// The result grid the SQL report window and the query result window share: a query's result
// fifty rows at a time, the column titles, the 36 column marks and what the marks do, printing in
// column strips and exporting.
#include "sql/pages.h"
#include "sql/strips.h"

#include <memory>
#include <string>
#include <vector>

namespace shell {
class Session;
}
namespace tabular {
struct Grid;
}

namespace sql {

constexpr int kMaxColumns = 36;

// Colours of a marked column's title (blue-green-red values): 'c' Cadena, 'm' Moneda,
// 'n' Numérico. A title without a mark has the menu's colour.
constexpr int kColourCadena = 16744448;
constexpr int kColourMoneda = 33023;
constexpr int kColourNumerico = 65280;
int markColour(char mark); // -1 for no mark

class ResultGrid
{
public:
    // Runs a text (the marks go back to blanks). The grid keeps the engine while the result is
    // read, page after page. sql::Error when it is refused; the result is closed then.
    void run(std::unique_ptr<Engine> engine, const std::string& text, const std::vector<Param>& params = {});
    void close();
    bool isOpen() const { return pages.isOpen(); }

    // The titles shown: the given titles in order, the result's own names past them.
    std::vector<std::string> columnTitles() const;
    bool columnHidden(int column) const
    {
        return column < kMaxColumns && marks[static_cast<std::size_t>(column)] == 'i';
    }
    std::vector<std::vector<std::string>> page() { return pages.page(); }

    void next();
    void prior();
    // A click on a column's title: the data-type window sets its mark.
    void markColumn(shell::Session& session, int column);
    bool siguienteEnabled = false;
    bool anteriorEnabled = false;

    // Prints every page of the result in column strips through the print dialog.
    void print(shell::Session& session, const std::string& document, CellStyle style);
    // Writes the result to `path`: a workbook when the name ends in ".xlsx", tab-separated text
    // otherwise. base::IoError when it cannot be written.
    void exportTo(const std::string& path);
    // The whole result as the exports write it: the visible columns with their titles and kinds.
    tabular::Grid toGrid();

    std::vector<std::string> titles; // the selected columns' titles
    std::string marks = std::string(kMaxColumns, ' ');

private:
    // Declared before the pages: the statement is finished before its engine goes.
    std::unique_ptr<Engine> m_engine;

public:
    ResultPages pages;

private:
    void updateButtons();
    std::vector<StripColumn> stripColumns();
};

} // namespace sql
