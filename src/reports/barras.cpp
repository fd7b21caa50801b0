/*
 * Shows a report read from result files as fixed-width text pages and as charts, and saves it as a
 * tab-separated export, a printout or an xlsx workbook. load() reads rows, labels and column
 * widths, and sums the numeric columns of every visible row into m_totals. linesOf() builds the
 * lines of one page: group subtotals in mode "DC", grand totals on the last page only. The export,
 * the printout and the workbook all skip hidden rows. printReport picks a single font size that
 * makes the widest line and the tallest page fit the sheet.
 */
#include "reports/barras.h"

#include "base/codepage.h"
#include "base/date.h"
#include "base/error.h"
#include "base/formatfloat.h"
#include "base/fs.h"
#include "base/path.h"
#include "reports/expression.h"
#include "shell/canvas.h"
#include "shell/session.h"
#include "shell/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace reports {

namespace {

// Cell text is cut to 50 characters before it is fitted to its width.
constexpr std::size_t kMaxCell = 50;
const char* const kGroupLabel = "Importes_____________";
const char* const kGroupRule = "______________________";
const char* const kTotalsLabel = "TOTALES";
const char* const kTotalsRule1 = "____________________";
const char* const kTotalsRule2 = "_____________________";

// In any other font an over-long cell is returned whole instead of cut to its width.
bool keepsColumns(const std::string& font)
{
    return font == "MS Sans Serif" || font == "Courier New";
}

std::string rtrim(std::string text)
{
    // An all-space text becomes empty, since npos erases from position 0.
    std::size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

} // namespace

std::string fitCell(const std::string& text, int width, const std::string& font)
{
    std::string clean;
    clean.reserve(text.size());
    for (char ch : text)
        clean += static_cast<unsigned char>(ch) < 30 ? ' ' : ch;
    clean = base::utf8Left(clean, kMaxCell);
    std::size_t length = base::utf8Length(clean);
    // A negative width counts as 0.
    std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
    if (length >= w) {
        if (!keepsColumns(font))
            return clean;
        // Example: "Guadalajara" at width 5 in Courier New gives "Guada " (6 characters).
        return base::utf8Left(clean, w) + " ";
    }
    // Shorter text is padded to width + 1, so every cell ends with a space: "abc" at width 5 gives
    // "abc   ".
    return clean + std::string(w + 1 - length, ' ');
}

std::string numericCell(const std::string& value)
{
    std::string text = base::formatFloat(engineNumber(value), "###,###,##0.00");
    // The dollar sign goes only on values that do not start with '-'; an empty value also gets it.
    if (value.empty() || value[0] != '-')
        text = "$" + text;
    return text.substr(0, 40);
}

bool isNumericKind(const std::string& letter)
{
    return letter == "f" || letter == "e";
}

int pageCount(std::int64_t records)
{
    // Ceiling division: an exact multiple of kRowsPerPage gets no extra page, and zero records
    // still make one page.
    std::int64_t pages = records / kRowsPerPage + (records % kRowsPerPage != 0 ? 1 : 0);
    return static_cast<int>(std::max<std::int64_t>(1, pages));
}

std::string ReportLine::text() const
{
    std::string out;
    for (const std::string& cell : cells)
        out += cell;
    return rtrim(out);
}

TFormaBarras::TFormaBarras(shell::Session& session) : Window(session, kClassName, "Reportes y Graficas")
{
    // Every column is 20 wide until load reads the widths file.
    widths.fill(20);
}

void TFormaBarras::message(const std::string& text)
{
    session().message(text);
}

void TFormaBarras::load()
{
    std::string program = session().programFolder();
    base::FileSystem& fs = session().fs;
    std::string final = base::joinPath(program, kFinalFile);
    resultExisted = fs.exists(final);
    rows.clear();
    try {
        // rows was cleared first, so a failing readRows leaves no rows; a later failure keeps the
        // rows already read.
        rows = readRows(fs, final);
        labels = readLabels(fs, base::joinPath(program, kLabelsFile));
        readWidths(fs, base::joinPath(program, kWidthsFile), widths);
    } catch (const base::IoError& e) {
        message(e.what());
    }
    // Each load goes back to the first page, with no chart and automatic paging off.
    page = 0;
    showing = ChartKind::None;
    chartColumn = 0;
    automatic = false;
    // The grand totals cover the visible rows of every page, not only the one shown.
    m_totals = {};
    for (const Row& row : rows)
        if (!row.isHidden())
            for (int c = 0; c < kColumns; ++c)
                if (isNumericKind(labels.kinds[c]))
                    m_totals[c] += engineNumber(row.columns[c]);
}

std::vector<int> TFormaBarras::numericColumns() const
{
    std::vector<int> out;
    for (int c = 0; c < kColumns; ++c)
        if (isNumericKind(labels.kinds[c]))
            out.push_back(c);
    return out;
}

std::vector<ReportLine> TFormaBarras::linesOf(int p) const
{
    std::vector<ReportLine> lines;
    const int count = pages();
    // An out-of-range page number shows the first or the last page.
    p = std::clamp(p, 0, count - 1);
    auto fit = [&](const std::string& text, int i) { return fitCell(text, widths[i], fontName); };
    auto rowLine = [&](LineKind kind, const std::string& key1, const std::string& key2,
                       const std::function<std::string(int)>& column) {
        ReportLine line{kind, {fit(key1, 0), fit(key2, 1)}};
        for (int c = 0; c < kColumns; ++c)
            line.cells.push_back(fit(labels.kinds[c] == "x" ? std::string() : column(c), 2 + c));
        return line;
    };
    auto sumsLine = [&](LineKind kind, const std::string& label, const std::array<base::Money, kColumns>& sums) {
        return rowLine(kind, label, "", [&](int c) {
            return isNumericKind(labels.kinds[c]) ? numericCell(generalNumber(sums[c])) : std::string();
        });
    };
    auto ruleLine = [&](LineKind kind, const std::string& rule) {
        return rowLine(kind, rule, "", [&](int c) { return isNumericKind(labels.kinds[c]) ? rule : std::string(); });
    };
    // A group of mode DC: its sums over every row with its key 1, which may span pages.
    auto groupEnd = [&](std::size_t last) {
        std::array<base::Money, kColumns> sums{};
        const std::string& key = rows[last].key1;
        // Walks back from the group's last row, skipping hidden rows, until key 1 changes; a group
        // that began on an earlier page is summed whole. Starting at last + 1 with i-- > 0 also
        // reaches index 0.
        for (std::size_t i = last + 1; i-- > 0;) {
            if (rows[i].isHidden())
                continue;
            if (rows[i].key1 != key)
                break;
            for (int c = 0; c < kColumns; ++c)
                if (isNumericKind(labels.kinds[c]))
                    sums[c] += engineNumber(rows[i].columns[c]);
        }
        lines.push_back(ruleLine(LineKind::GroupRule, kGroupRule));
        lines.push_back(sumsLine(LineKind::GroupTotal, kGroupLabel, sums));
    };

    // Example: page 2 of 3 reads "Página 2 de  3", with two spaces.
    ReportLine heading{LineKind::Heading, {"Página " + std::to_string(p + 1) + " de  " + std::to_string(count)}};
    lines.push_back(heading);
    ReportLine titles{LineKind::Labels, {fit(labels.key1, 0), fit(labels.key2, 1)}};
    for (int c = 0; c < kColumns; ++c)
        titles.cells.push_back(fit(labels.titles[c], 2 + c));
    lines.push_back(titles);

    const bool grouped = mode == "DC";
    const std::size_t first = static_cast<std::size_t>(p) * kRowsPerPage;
    const std::size_t end = std::min(rows.size(), first + kRowsPerPage);
    std::optional<std::size_t> previous; // the last row shown before this one, on any page
    // Looks back over earlier pages for the last visible row, so a key change at the top of this
    // page closes the group from the page before.
    for (std::size_t i = first; i-- > 0;)
        if (!rows[i].isHidden()) {
            previous = i;
            break;
        }
    for (std::size_t i = first; i < end; ++i) {
        const Row& row = rows[i];
        if (row.isHidden())
            continue;
        // A group ends when key 1 differs from that of the previous visible row.
        if (grouped && previous && rows[*previous].key1 != row.key1)
            groupEnd(*previous);
        lines.push_back(rowLine(LineKind::Row, row.key1, row.key2, [&](int c) {
            const std::string& value = row.columns[c];
            if (isNumericKind(labels.kinds[c]))
                return numericCell(value);
            // A non-numeric "0" shows blank.
            return value == "0" ? std::string() : value;
        }));
        previous = i;
    }
    // Only the last page closes the final group and adds the two rules and the grand totals.
    if (p == count - 1) {
        if (grouped && previous)
            groupEnd(*previous);
        lines.push_back(ruleLine(LineKind::TotalsRule, kTotalsRule1));
        lines.push_back(ruleLine(LineKind::TotalsRule, kTotalsRule2));
        lines.push_back(sumsLine(LineKind::Totals, kTotalsLabel, m_totals));
    }
    return lines;
}

ChartData TFormaBarras::chartData() const
{
    ChartData data;
    // When no chart is chosen, bars are drawn.
    data.kind = showing == ChartKind::None ? ChartKind::Bars : showing;
    data.title = chartTitle.empty() ? caption : chartTitle;
    data.axisX = axisX.empty() ? labels.key1 : axisX;
    data.axisY = axisY;
    data.dark = dark;
    std::vector<int> numeric = numericColumns();
    // Example: 3 numeric columns, chartColumn 2 and chartSeries 4 give from 2 and count 1; with
    // from equal to the column count, no series is drawn.
    std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, chartColumn)), numeric.size());
    std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(1, chartSeries)), numeric.size() - from);
    for (std::size_t s = 0; s < count; ++s)
        data.series.push_back({labels.titles[numeric[from + s]], {}});
    // The chart plots only the visible rows of the current page.
    const std::size_t first = static_cast<std::size_t>(std::clamp(page, 0, pages() - 1)) * kRowsPerPage;
    for (std::size_t i = first; i < std::min(rows.size(), first + kRowsPerPage); ++i) {
        if (rows[i].isHidden())
            continue;
        data.categories.push_back(rows[i].key1);
        for (std::size_t s = 0; s < count; ++s)
            data.series[s].values.push_back(engineNumber(rows[i].columns[numeric[from + s]]).toDouble());
    }
    return data;
}

void TFormaBarras::BotonAnteriorClick()
{
    if (page > 0)
        --page;
}

void TFormaBarras::BotonSiguienteClick()
{
    if (page + 1 < pages())
        ++page;
}

void TFormaBarras::Timer1Timer()
{
    if (!automatic)
        return;
    // In automatic mode the last page wraps to the first.
    page = page + 1 < pages() ? page + 1 : 0;
    if (sound)
        session().ui.beep(1);
}

void TFormaBarras::TamanoFuenteChange(int size)
{
    // Sizes outside 4..72 are ignored.
    if (size >= 4 && size <= 72)
        fontSize = size;
}

void TFormaBarras::chooseColumn(int n)
{
    if (n < static_cast<int>(numericColumns().size()))
        chartColumn = n;
}

void writeExport(const TFormaBarras& report, base::FileSystem& fs, const std::string& path)
{
    const std::string& font = report.fontName;
    const Labels& labels = report.labels;
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i)
                out += '\t';
            out += cells[i];
        }
        out += "\r\n";
    };
    // Line 1 names every column the rows hold, key 2 included, so the titles stand over their data.
    std::vector<std::string> titles = {fitCell(labels.key1, 20, font), fitCell(labels.key2, 40, font)};
    for (int c = 0; c < kColumns; ++c)
        titles.push_back(fitCell(labels.titles[c], c == 0 ? 30 : 20, font));
    line(titles);
    for (const Row& row : report.rows) {
        // The type record and the end records are the engine's, not the report's.
        if (row.isHidden())
            continue;
        std::vector<std::string> cells = {fitCell(row.key1, 20, font), fitCell(row.key2, 40, font)};
        for (int c = 0; c < kColumns; ++c) {
            const std::string& kind = labels.kinds[c];
            std::string value = row.columns[c];
            // Kind "x" and a non-numeric "0" go out blank.
            if (kind == "x" || (!isNumericKind(kind) && value == "0"))
                value.clear();
            cells.push_back(fitCell(value, c == 0 ? 30 : 20, font));
        }
        line(cells);
    }
    // The text is written in code page 1252 with CRLF line ends.
    writeEncoded(fs, path, base::fromUtf8(out, base::CodePage::Cp1252));
}

std::optional<std::string> TFormaBarras::BotonExportaClick()
{
    std::string path = base::joinPath(session().programFolder(), kExportFile);
    try {
        writeExport(*this, session().fs, path);
    } catch (const base::IoError& e) {
        message(e.what());
        // Failure returns nothing after the message; success returns the file's path.
        return std::nullopt;
    }
    return path;
}

void printReport(const TFormaBarras& report, shell::Canvas& canvas)
{
    const int count = report.pages();
    std::vector<std::vector<ReportLine>> pages;
    std::size_t widest = 1, tallest = 1;
    // Every page is built first, so the widest line and the tallest page decide one font size for
    // the whole job.
    for (int p = 0; p < count; ++p) {
        pages.push_back(report.linesOf(p));
        tallest = std::max(tallest, pages.back().size());
        for (const ReportLine& line : pages.back())
            widest = std::max(widest, base::utf8Length(line.text()));
    }
    canvas.beginJob();
    const double width = canvas.pageWidth();
    const double height = canvas.pageHeight();
    const double dotsPerPoint = width / (8.0 * 72.0); // the printable width of a letter sheet is 8 inches
    // The columns stay in place only in a font of one pitch.
    shell::Font font;
    // Proportional fonts, and MS Sans Serif as well, print in Courier New.
    font.name = keepsColumns(report.fontName) ? report.fontName : "Courier New";
    if (font.name == "MS Sans Serif")
        font.name = "Courier New";
    double size = report.fontSize;
    // A character is taken as 0.6 of the size. Example: a width of 4800 dots gives 8.33 dots per
    // point, and a widest line of 100 characters caps the size at 4800 / (100 × 0.6 × 8.33) = 9.6.
    size = std::min(size, width / (widest * 0.6 * dotsPerPoint));
    // A line is 1.25 of the size, with three extra lines of room.
    size = std::min(size, height / ((tallest + 3) * 1.25 * dotsPerPoint));
    // Rounded down, never below 4 points.
    font.size = std::max(4, static_cast<int>(std::floor(size)));
    const int lineHeight = static_cast<int>(std::ceil(font.size * 1.25 * dotsPerPoint));
    shell::Font pageFont;
    pageFont.name = "Arial";
    pageFont.size = 9;
    for (int p = 0; p < count; ++p) {
        if (p > 0)
            canvas.newSheet();
        int y = 0;
        for (const ReportLine& line : pages[p]) {
            shell::TextRun run;
            run.x = 0;
            run.y = y;
            run.text = line.text();
            run.font = font;
            run.page = p + 1;
            // An empty line is not drawn but still takes its height.
            if (!run.text.empty())
                canvas.text(run);
            y += lineHeight;
        }
        shell::TextRun number;
        number.text = "Pag " + std::to_string(p + 1);
        number.font = pageFont;
        // The page number sits about 12 characters of 9-point Arial in from the right edge and two
        // 9-point lines up from the bottom.
        number.x = static_cast<int>(width - 12 * 9 * 0.6 * dotsPerPoint);
        number.y = static_cast<int>(height - 2 * 9 * dotsPerPoint);
        number.page = p + 1;
        canvas.text(number);
    }
    canvas.endJob();
}

void TFormaBarras::BotonImprimeClick()
{
    shell::PrintTarget target = session().ui.choosePrintTarget(caption);
    // A cancelled choice prints nothing.
    if (target.kind == shell::PrintTarget::Kind::Cancelled)
        return;
    try {
        auto canvas = session().ui.printCanvas(target);
        printReport(*this, *canvas);
    } catch (const std::exception& e) {
        message(e.what());
    }
}

tabular::Grid reportGrid(const TFormaBarras& report)
{
    const Labels& labels = report.labels;
    tabular::Grid grid;
    bool key2 = !labels.key2.empty();
    grid.columns.push_back({labels.key1, tabular::Kind::Text});
    if (key2)
        grid.columns.push_back({labels.key2, tabular::Kind::Text});
    std::vector<int> used;
    for (int c = 0; c < kColumns; ++c) {
        const std::string& kind = labels.kinds[c];
        // Columns of kind "x" or with no kind are left out of the workbook.
        if (kind == "x" || kind.empty())
            continue;
        used.push_back(c);
        tabular::Kind k = isNumericKind(kind) ? tabular::Kind::Number
                          : kind == "d"       ? tabular::Kind::Date
                                              : tabular::Kind::Text;
        grid.columns.push_back({labels.titles[c], k});
    }
    auto cell = [&](int c, const std::string& value) -> std::string {
        const std::string& kind = labels.kinds[c];
        if (isNumericKind(kind))
            return generalNumber(engineNumber(value));
        if (kind == "d") {
            auto date = base::parseDateText(value);
            // Dates are written as year-month-day; an unparsable or empty date is blank.
            if (!date || date->empty())
                return {};
            char text[11];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
            return text;
        }
        return value == "0" ? std::string() : value;
    };
    for (const Row& row : report.rows) {
        if (row.isHidden())
            continue;
        std::vector<std::string> cells = {row.key1};
        if (key2)
            cells.push_back(row.key2);
        for (int c : used)
            cells.push_back(cell(c, row.columns[c]));
        grid.rows.push_back(std::move(cells));
    }
    // The last row holds the grand totals of the numeric columns.
    std::vector<std::string> totals = {"TOTALES"};
    if (key2)
        totals.emplace_back();
    for (int c : used)
        totals.push_back(isNumericKind(labels.kinds[c]) ? generalNumber(report.totals()[c]) : std::string());
    grid.rows.push_back(std::move(totals));
    return grid;
}

bool TFormaBarras::GuardarExcel1Click(const std::string& path)
{
    try {
        tabular::writeXlsx(reportGrid(*this), path, "Reporte");
    } catch (const std::exception& e) {
        message(e.what());
        return false;
    }
    return true;
}

void TFormaBarras::BotonSalirClick()
{
    // Automatic paging stops before the window closes.
    automatic = false;
    close();
}

} // namespace reports
