/*
 * Keeps a query's result in ResultPages, together with the engine that reads it in m_engine, and
 * adds per-column title overrides and marks that printing and exporting follow. run replaces any
 * open result and blanks the marks. next and prior move the pages and refresh the two button
 * flags. markColumn stores the data-type window's answer. print builds strip columns from the
 * titles, kinds and first-page texts and replays the rows through printStrips. toGrid and exportTo
 * write the same rows without the columns marked 'i'.
 */
#include "sql/resultgrid.h"

#include "shell/canvas.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "sql/tipos.h"
#include "tabular/grid.h"

#include <algorithm>

namespace sql {

// Only 'c', 'm' and 'n' have a colour; 'i' and a blank fall to -1, so a hidden column's title
// keeps the menu's colour.
int markColour(char mark)
{
    switch (mark) {
    case 'c':
        return kColourCadena;
    case 'm':
        return kColourMoneda;
    case 'n':
        return kColourNumerico;
    default:
        return -1;
    }
}

void ResultGrid::run(std::unique_ptr<Engine> engine, const std::string& text, const std::vector<Param>& params)
{
    // The marks are blanked before anything else, so a new query never inherits marks set against
    // another result's columns.
    marks.assign(kMaxColumns, ' ');
    // Closing first finishes the old statement while its own engine still exists, before m_engine
    // is overwritten.
    close();
    m_engine = std::move(engine);
    try {
        pages.open(*m_engine, text, params);
    } catch (...) {
        close();
        throw;
    }
    // Sets the flags only after the open succeeded: with a single page both stay false.
    updateButtons();
}

void ResultGrid::close()
{
    pages.close();
    m_engine.reset();
    siguienteEnabled = anteriorEnabled = false;
}

std::vector<std::string> ResultGrid::columnTitles() const
{
    std::vector<std::string> out;
    const auto& cols = pages.columns();
    // A title given but empty falls back to the result's name. For example, titles {"Cliente", ""}
    // over three columns give "Cliente", then the names of columns 1 and 2.
    for (std::size_t i = 0; i < cols.size(); ++i)
        out.push_back(i < titles.size() && !titles[i].empty() ? titles[i] : cols[i].name);
    return out;
}

void ResultGrid::updateButtons()
{
    // Siguiente is enabled only while pages remain ahead, and Anterior only away from the first
    // page.
    siguienteEnabled = pages.isOpen() && !pages.atEnd();
    anteriorEnabled = pages.isOpen() && !pages.atStart();
}

void ResultGrid::next()
{
    // With no open result, the click does nothing and the flags stay as they are.
    if (!pages.isOpen())
        return;
    pages.next();
    updateButtons();
}

void ResultGrid::prior()
{
    if (!pages.isOpen())
        return;
    pages.prior();
    updateButtons();
}

void ResultGrid::markColumn(shell::Session& session, int column)
{
    // A click beyond the 36 marks or the result's columns is ignored.
    if (!isOpen() || column < 0 || column >= kMaxColumns || column >= static_cast<int>(pages.columns().size()))
        return;
    // A cancelled window returns nothing, so the column keeps its previous mark.
    if (auto mark = askColumnMark(session))
        marks[static_cast<std::size_t>(column)] = *mark;
}

std::vector<StripColumn> ResultGrid::stripColumns()
{
    std::vector<StripColumn> out;
    auto names = columnTitles();
    const auto& cols = pages.columns();
    const auto& rows = pages.allRows();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        StripColumn c;
        c.title = names[i];
        // An Other column counts as numeric only when there are rows. Even then stripCellText
        // reformats only texts that validNumber accepts.
        c.numeric = cols[i].kind == ColumnKind::Integer || cols[i].kind == ColumnKind::Real ||
                    (cols[i].kind == ColumnKind::Other && !rows.empty());
        // Columns past the 36th have no mark slot and print unmarked.
        c.mark = i < static_cast<std::size_t>(kMaxColumns) ? marks[i] : ' ';
        // The display width: the widest of the title and the first page's texts.
        std::size_t w = c.title.size();
        for (std::size_t r = 0; r < rows.size() && r < static_cast<std::size_t>(ResultPages::kPageRows); ++r)
            w = std::max(w, rows[r][i].size());
        // The width is the widest text plus 2, held within 4 to 60. A 5-character title over
        // 12-character cells gives 14, a 1-character column gets 4, and an 80-character text is
        // cut to 60.
        c.width = static_cast<int>(std::clamp<std::size_t>(w + 2, 4, 60));
        out.push_back(c);
    }
    return out;
}

namespace {
// Replays the cached rows for each strip. It holds only a reference, so the vector must outlive
// it, as it does inside print.
class CachedRows : public RowSource
{
public:
    explicit CachedRows(const std::vector<std::vector<std::string>>& rows) : m_rows(rows) {}
    void rewind() override { m_at = 0; }
    bool next(std::vector<std::string>& cells) override
    {
        if (m_at >= m_rows.size())
            return false;
        // Copies the row, leaving the cache untouched for the next strip's rewind.
        cells = m_rows[m_at++];
        return true;
    }

private:
    const std::vector<std::vector<std::string>>& m_rows;
    std::size_t m_at = 0;
};
} // namespace

void ResultGrid::print(shell::Session& session, const std::string& document, CellStyle style)
{
    if (!pages.isOpen())
        return;
    // Built before the dialog so the widths come from the result as it stands.
    auto columns = stripColumns();
    shell::PrintTarget target = session.ui.choosePrintTarget(document);
    // A cancelled dialog prints nothing and shows no message.
    if (target.kind == shell::PrintTarget::Kind::Cancelled)
        return;
    try {
        auto canvas = session.ui.printCanvas(target);
        CachedRows rows(pages.allRows());
        // Uses the same wider-than-high test as printStrips, so the page count agrees with the
        // lines it prints per page.
        bool landscape = canvas->pageWidth() > canvas->pageHeight();
        // For example, 120 rows in portrait make 3 pages. No rows make 0 pages, which is raised to
        // 1 so the range is valid; printStrips then finds no records.
        auto count = stripPageCount(static_cast<std::int64_t>(pages.allRows().size()), landscape);
        printStrips(*canvas, columns, rows, 1, static_cast<int>(std::max<std::int64_t>(count, 1)), style);
    } catch (const std::runtime_error& e) {
        // Only std::runtime_error is turned into a message; other exceptions leave print.
        session.message(e.what());
    }
}

tabular::Grid ResultGrid::toGrid()
{
    tabular::Grid grid;
    auto names = columnTitles();
    const auto& cols = pages.columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // Hidden columns are skipped here and in every row below, so titles and cells stay
        // aligned.
        if (columnHidden(static_cast<int>(i)))
            continue;
        tabular::Column c;
        c.title = names[i];
        // Integer and Real columns become numbers with the result's decimals, and Date columns
        // become dates. Other kinds keep tabular::Column's default kind.
        if (cols[i].kind == ColumnKind::Integer || cols[i].kind == ColumnKind::Real) {
            c.kind = tabular::Kind::Number;
            c.decimals = cols[i].decimals;
        } else if (cols[i].kind == ColumnKind::Date) {
            c.kind = tabular::Kind::Date;
        }
        grid.columns.push_back(c);
    }
    for (const auto& row : pages.allRows()) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < row.size(); ++i)
            if (!columnHidden(static_cast<int>(i)))
                cells.push_back(row[i]);
        grid.rows.push_back(std::move(cells));
    }
    return grid;
}

void ResultGrid::exportTo(const std::string& path)
{
    tabular::Grid grid = toGrid();
    auto lower = path;
    // A lowered copy is used only for the extension test, so ".XLSX" also writes a workbook. The
    // file is still written under the path as given.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    // The name must be longer than the extension itself, so a name that is just ".xlsx" goes to
    // tab-separated text.
    if (lower.size() > 5 && lower.compare(lower.size() - 5, 5, ".xlsx") == 0)
        tabular::writeXlsx(grid, path);
    else
        tabular::writeTsvFile(grid, path);
}

} // namespace sql
