/*
 * Lays out grid columns as printed strips and prints them. planStrips splits the visible columns
 * into strips by their summed widths against the line capacity. printStrips then prints each strip
 * in turn: it rewinds the RowSource, skips to the first chosen page, and writes a title line plus
 * up to linesPerPage records on each sheet. stripCellText picks each cell's text, and that choice
 * also decides its alignment. stripPageCount uses the same lines per page, so a caller's page
 * range matches what is printed.
 */
#include "sql/strips.h"

#include "base/formatfloat.h"
#include "base/money.h"
#include "shell/canvas.h"

#include <algorithm>

namespace sql {

namespace {
// The font colour of a strip-starting column's title.
constexpr std::uint32_t kRed = 255;
constexpr int kRightInset = 15;

bool validNumber(const std::string& s)
{
    // A comma makes a text invalid even when Money parses it. So already-grouped text such as
    // "1,234.00" is printed as it reads and left-aligned.
    return !s.empty() && base::Money::parse(s).has_value() && s.find(',') == std::string::npos;
}
} // namespace

int stripCapacity(bool landscape)
{
    return landscape ? 150 : 110;
}

int linesPerPage(int capacity)
{
    // Only the portrait capacity of 110 gets 50 lines; any other capacity gets 38.
    return capacity == 110 ? 50 : 38;
}

std::int64_t stripPageCount(std::int64_t records, bool landscape)
{
    std::int64_t lines = linesPerPage(stripCapacity(landscape));
    // Rounds up. In portrait, 101 records make (101+49)/50 = 3 pages, and 0 records make 0.
    return (records + lines - 1) / lines;
}

StripPlan planStrips(const std::vector<StripColumn>& columns, bool landscape)
{
    StripPlan plan;
    plan.capacity = stripCapacity(landscape);
    plan.linesPerPage = linesPerPage(plan.capacity);
    // One flag per column, including hidden ones, so the flags can be indexed by column position.
    plan.startsStrip.assign(columns.size(), false);
    int sum = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const StripColumn& c = columns[i];
        // Hidden columns join no strip, add nothing to the width sum, and keep their flag false.
        if (!c.visible || c.mark == 'i')
            continue;
        sum += c.width;
        // The first visible column opens the first strip, which has no " >" marker.
        if (plan.strips.empty()) {
            plan.strips.emplace_back();
        } else if (sum >= plan.capacity && !plan.strips.back().empty()) {
            plan.strips.emplace_back();
            plan.startsStrip[i] = true;
            sum = c.width;
        }
        plan.strips.back().push_back(static_cast<int>(i));
    }
    return plan;
}

std::string stripCellText(const StripColumn& column, const std::string& text, CellStyle style)
{
    // Amounts ignores the column's kind and mark. "1234.50" is parsed and written with "$" and the
    // pattern, while "12.5" or any text Money cannot parse is returned unchanged.
    if (style == CellStyle::Amounts) {
        if (text.size() >= 3 && text[text.size() - 3] == '.') {
            if (auto m = base::Money::parse(text))
                return "$" + base::formatFloat(*m, "#,###,##0.00");
        }
        return text;
    }
    // In ByMark style, non-numeric columns, texts that fail validNumber and 'c' columns print as
    // read.
    if (!column.numeric || !validNumber(text) || column.mark == 'c')
        return text;
    // validNumber already parsed this text, so the optional has a value. 'n' prints no decimals,
    // and a blank or 'm' mark prints two.
    auto m = base::Money::parse(text);
    return base::formatFloat(*m, column.mark == 'n' ? "###,###,##0" : "###,###,##0.00");
}

int printStrips(shell::Canvas& canvas, const std::vector<StripColumn>& columns, RowSource& rows, int firstPage,
                int lastPage, CellStyle style, int fontSize)
{
    bool landscape = canvas.pageWidth() > canvas.pageHeight();
    StripPlan plan = planStrips(columns, landscape);
    // The page width is split into capacity character cells; a column's width in characters times
    // this gives its width on the page.
    int charWidth = canvas.pageWidth() / plan.capacity;
    // The line height is the smaller of 2% of the page height and what fits a title plus
    // linesPerPage lines under the 10-unit top margin. With a height of 1000 in portrait, that is
    // min(20, 990/51) = 19.
    int lineHeight =
        std::min(static_cast<int>(canvas.pageHeight() * 0.02), (canvas.pageHeight() - 10) / (plan.linesPerPage + 1));
    // A first page below 1 is treated as 1.
    firstPage = std::max(firstPage, 1);
    int sheets = 0;
    canvas.beginJob();
    std::vector<std::string> cells;
    for (const auto& strip : plan.strips) {
        // Every strip rereads the records from the first one, so each strip covers the same pages.
        rows.rewind();
        bool more = true;
        // Skips the records of the earlier pages: first page 3 in portrait skips 100 records. If
        // the source ends during the skip, the strip prints nothing.
        for (std::int64_t skip = static_cast<std::int64_t>(firstPage - 1) * plan.linesPerPage; skip > 0 && more; --skip)
            more = rows.next(cells);
        for (int page = firstPage; page <= lastPage && more; ++page) {
            // The page's records first: a page with none is not printed.
            std::vector<std::vector<std::string>> records;
            // The assignment keeps more current, so once the source runs out this page is the
            // strip's last.
            while (static_cast<int>(records.size()) < plan.linesPerPage && (more = rows.next(cells)))
                records.push_back(cells);
            if (records.empty())
                break;
            // A new sheet goes before every page but the job's first, across strips as well.
            if (sheets++ > 0)
                canvas.newSheet();
            for (int line = 0; line <= static_cast<int>(records.size()); ++line) {
                int x = 0;
                int y = line * lineHeight + 10;
                for (int col : strip) {
                    const StripColumn& c = columns[static_cast<std::size_t>(col)];
                    int w = c.width * charWidth;
                    // Each cell is framed, title cells included.
                    canvas.rectangle(x, y, x + w, y + lineHeight);
                    shell::TextRun run;
                    run.font.name = "Arial";
                    run.font.size = fontSize;
                    run.y = y;
                    if (line == 0) {
                        run.text = c.title;
                        // The title of a column that opens a later strip gets " >" in red.
                        if (plan.startsStrip[static_cast<std::size_t>(col)]) {
                            run.text += " >";
                            run.font.colour = kRed;
                            run.font.colourName = "rojo";
                        }
                        run.x = x + 2;
                    } else {
                        const auto& row = records[static_cast<std::size_t>(line - 1)];
                        // A row shorter than the columns prints its missing cells blank.
                        std::string raw =
                            static_cast<std::size_t>(col) < row.size() ? row[static_cast<std::size_t>(col)] : "";
                        run.text = stripCellText(c, raw, style);
                        // A cell is right-aligned when its text was reformatted, or when its
                        // column is numeric and the raw text is a valid number.
                        bool right = run.text != raw || (c.numeric && validNumber(raw));
                        // Amounts end 15 units inside the cell; the canvas cannot measure, so a digit
                        // is taken as three fifths of a character cell.
                        run.x = right ? std::max(x + 2, x + w - kRightInset -
                                                            static_cast<int>(run.text.size()) * charWidth * 3 / 5)
                                      : x + 2;
                    }
                    canvas.text(run);
                    x += w;
                }
            }
        }
    }
    canvas.endJob();
    // Returns 0 when no strip had a record in the chosen range; the job is still begun and ended.
    return sheets;
}

} // namespace sql
