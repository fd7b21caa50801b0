#pragma once
// TFormaBarras ("Reportes y Graficas"): the result of a query as a paged text report, a bar, pie or
// line chart, a printout and exports. Everything the view draws is computed here: the page's lines
// with their fitted cells, the chart's categories and values, the printed pages.
#include "base/money.h"
#include "reports/workfile.h"
#include "shell/window.h"
#include "shell/windownames.h"
#include "tabular/grid.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell {
class Canvas;
}

namespace reports {

constexpr int kRowsPerPage = 50;

// Cell fitting of the view, the printout and the export: characters below code 30 become blanks,
// the text is cut to 50 characters; a text of at least `width` characters is cut to `width` and
// followed by one blank when the font is "MS Sans Serif" or "Courier New" (left whole with any
// other font); a shorter one is padded with blanks to width + 1.
std::string fitCell(const std::string& text, int width, const std::string& font = "Courier New");
// A numeric cell: "$" and "###,###,##0.00", without the "$" when the value begins with "-".
std::string numericCell(const std::string& value);
bool isNumericKind(const std::string& letter);
// Pages of a result of `records` records (an empty result has one page).
int pageCount(std::int64_t records);

enum class LineKind
{
    Heading,    // "Página 1 de  3"
    Labels,     // the column titles
    Row,        // a result row
    GroupRule,  // "______________________" before a group's total (mode DC)
    GroupTotal, // "Importes_____________" and the group's sums
    TotalsRule, // the underscore rows that set the totals apart
    Totals,     // "TOTALES" and the sums of the report
};

struct ReportLine
{
    LineKind kind = LineKind::Row;
    std::vector<std::string> cells; // fitted to the widths, key 1, key 2, columns 1..8
    std::string text() const;       // the cells joined, trailing blanks removed
};

enum class ChartKind
{
    None, // the text report
    Bars,
    Pie,
    Lines,
};

struct ChartSeries
{
    std::string name;
    std::vector<double> values;
};

struct ChartData
{
    ChartKind kind = ChartKind::Bars;
    std::string title, axisX, axisY;
    std::vector<std::string> categories;
    std::vector<ChartSeries> series;
    bool dark = false;
};

class TFormaBarras : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kBarras;
    explicit TFormaBarras(shell::Session& session);

    // ---- what the caller sets before showing it ----
    std::string chartTitle, axisX, axisY;
    std::string chartDateField; // the field a chart may plot against (kept for the caller)
    int chartSeries = 1;
    std::string mode = "D"; // "D", "DC" or "C"
    // Reads the result, labels and widths files (widths kept when the file is missing) and shows
    // the first page of the text report.
    void load();

    // ---- state the view shows ----
    bool resultExisted = false;
    std::vector<Row> rows; // the result file's records
    Labels labels;
    Widths widths{};
    int page = 0; // from 0
    int pages() const { return pageCount(static_cast<std::int64_t>(rows.size())); }
    ChartKind showing = ChartKind::None;
    int chartColumn = 0; // which numeric column the chart plots (0 = the first)
    bool dark = false;   // white on black
    bool sound = false;
    bool automatic = false; // the timer runs
    std::string fontName = "Courier New";
    int fontSize = 10;

    // The lines of the current page.
    std::vector<ReportLine> pageLines() const { return linesOf(page); }
    std::vector<ReportLine> linesOf(int page) const;
    // The chart of the current page's rows.
    ChartData chartData() const;
    // Numeric columns (their index 0..7) the chart can plot.
    std::vector<int> numericColumns() const;

    // ---- commands ----
    void BotonGraficaClick() { showing = ChartKind::Bars; }
    void BotonPieClick() { showing = ChartKind::Pie; }
    void BotonLineasClick() { showing = ChartKind::Lines; }
    void BotonReporteClick() { showing = ChartKind::None; }
    void BotonAnteriorClick();
    void BotonSiguienteClick();
    void BotonColorClick() { dark = !dark; }
    void BotonSonidoClick() { sound = !sound; }
    void BotonAutomaticoClick() { automatic = !automatic; }
    // A tick of the automatic advance: the next page (the first after the last), a beep when the
    // sound is on.
    void Timer1Timer();
    void TipodeLetra1Click(const std::string& font) { fontName = font; }
    void TamanoFuenteChange(int size);
    void Primeracolumna1Click() { chooseColumn(0); }
    void SegundaColumna1Click() { chooseColumn(1); }
    void TerceraColumna1Click() { chooseColumn(2); }
    // "Exportar": the tab-separated "\tempo\exel.tmp" for a spreadsheet. The file's path, or nothing
    // after the message of a failure.
    std::optional<std::string> BotonExportaClick();
    // "Imprimir": every page on the printer or PDF file chosen in the print dialog.
    void BotonImprimeClick();
    // "Guardar como Excel": the report as a workbook (.xlsx) with number and date cells, in the file
    // the person chose. False after the message of a failure.
    bool GuardarExcel1Click(const std::string& path);
    void BotonSalirClick();

    // Sums of the numeric columns over the rows shown (the "TOTALES" block).
    const std::array<base::Money, kColumns>& totals() const { return m_totals; }

private:
    void chooseColumn(int n);
    std::array<base::Money, kColumns> m_totals{};
    void message(const std::string& text);
};

// The report as typed cells for a spreadsheet or a tab-separated file: key 1, key 2 (when it has a
// title), the columns in use; numbers with a point and no separators, dates "AAAA-MM-DD"; one row
// per result row, then the "TOTALES" row with the sums of the numeric columns.
tabular::Grid reportGrid(const TFormaBarras& report);
// Prints the report's pages on a canvas (one job; "Pag n" in "Arial" on each page). The texts take
// the font of the report when it keeps the columns (fixed pitch), else "Courier New".
void printReport(const TFormaBarras& report, shell::Canvas& canvas);
// Writes the tab-separated export of the report to `path` (Windows-1252, CR LF).
void writeExport(const TFormaBarras& report, base::FileSystem& fs, const std::string& path);

} // namespace reports
