// The report window: paging, cell fitting, numeric cells, groups and totals, the export, the
// printout and the chart's data; the conditions dialog; a report run from its menu end to end.
#include "harness.h"

#include "base/codepage.h"
#include "catalogues/clientes.h"
#include "catalogues/vendedor.h"
#include "reports/barras.h"
#include "reports/formatos.h"
#include "reports/progreso.h"
#include "reports/runner.h"
#include "shell/registry.h"

namespace reptest {
namespace {

using reports::fitCell;

// Each case passes text, width and font to fitCell. With Courier New or MS Sans Serif the text is
// cut to the width and padded to width plus one: 30 digits at width 20 become 20 digits and a
// space. With Arial, 30 digits stay whole, but 60 characters at width 70 come back as 50
// characters padded to 71.
TEST(ReportCells, Fitting)
{
    struct Case
    {
        std::string text;
        int width;
        std::string font;
        std::string expected;
    };
    const std::string thirty = "123456789012345678901234567890";
    // A width of 0 still gives one space, and a tab turns into a space. The non-ASCII "Año" at
    // width 4 is padded like any three-letter text.
    const Case cases[] = {
        {"abc", 5, "Courier New", "abc   "},
        {thirty, 20, "Courier New", "12345678901234567890 "},
        {thirty, 20, "MS Sans Serif", "12345678901234567890 "},
        {thirty, 20, "Arial", thirty},
        {"abc", 0, "Courier New", " "},
        {"a\tb", 4, "Courier New", "a b  "},
        {std::string(60, 'x'), 70, "Arial", std::string(50, 'x') + std::string(21, ' ')},
        {"Año", 4, "Courier New", "Año  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitCell(c.text, c.width, c.font), c.expected) << c.text << " " << c.width << " " << c.font;
}

// numericCell adds a $, thousands commas and two decimals, drops the $ on a negative value and
// reads an empty value as zero. pageCount splits records into pages of 50 and never returns fewer
// than one page: 101 records give 3.
TEST(ReportCells, Numbers)
{
    EXPECT_EQ(reports::numericCell("1234.5"), "$1,234.50");
    EXPECT_EQ(reports::numericCell("50"), "$50.00");
    EXPECT_EQ(reports::numericCell("-1234.5"), "-1,234.50") << "a negative value has no $";
    EXPECT_EQ(reports::numericCell(""), "$0.00");
    EXPECT_EQ(reports::pageCount(0), 1);
    EXPECT_EQ(reports::pageCount(50), 1);
    EXPECT_EQ(reports::pageCount(101), 3);
}

// Writes a result of `rows` records (the type record and the end record among them) with one
// numeric column, as the engine would, and loads it in the window.
reports::TFormaBarras& loadResult(ReportHarness& h, std::vector<reports::Row> rows, const std::string& mode = "D")
{
    // The three temporary files under tempo (result rows, labels and column widths) are what
    // load() reads. All three must exist before load is called.
    reports::writeRows(h.fs, h.inst.programFolder + "/tempo/final.tmp", rows, false);
    reports::Labels labels;
    labels.key1 = "Vendedor";
    labels.key2 = "Nombre";
    labels.titles[0] = "Importe";
    labels.titles[1] = "Fecha";
    // Column 0 is marked "f" and column 1 "d", so the window sums and charts column 0 and treats
    // column 1 as a date. The six "x" columns carry nothing.
    labels.kinds = {"f", "d", "x", "x", "x", "x", "x", "x"};
    reports::writeLabels(h.fs, h.inst.programFolder + "/tempo/etique.tmp", labels);
    reports::Widths widths;
    // Every column is 20 wide, which is why the expected strings below are built with fitCell at
    // 20.
    widths.fill(20);
    reports::writeWidths(h.fs, h.inst.programFolder + "/tempo/anchos.tmp", widths);
    auto& w = h.session.registry().as<reports::TFormaBarras>();
    w.mode = mode;
    w.load();
    return w;
}

reports::Row row(const std::string& key1, const std::string& amount, const std::string& key2 = "")
{
    // All columns start as "0", so the date column shows empty unless a test sets it.
    reports::Row r;
    r.key1 = key1;
    r.key2 = key2;
    r.columns.fill("0");
    r.columns[0] = amount;
    return r;
}

// Keeps the text of just the lines of one kind, such as rows or totals, so assertions ignore
// headers and rules.
std::vector<std::string> rowsOf(const std::vector<reports::ReportLine>& lines, reports::LineKind kind)
{
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (line.kind == kind)
            out.push_back(line.text());
    return out;
}

TEST(ReportWindow, PagesOfFiftyRecords)
{
    ReportHarness h;
    // The default Row at the front plays the type record and Row::end() the end record. 1 + 99 + 1
    // = 101 records, which makes three pages.
    std::vector<reports::Row> rows = {reports::Row{}};
    for (int i = 1; i <= 99; ++i)
        rows.push_back(row("K" + std::to_string(i), "1"));
    rows.push_back(reports::Row::end());
    auto& w = loadResult(h, rows);
    ASSERT_EQ(w.pages(), 3) << "101 records";
    // The type record takes one of the 50 slots on the first page, leaving 49 data rows. The last
    // page holds only the end record.
    EXPECT_EQ(rowsOf(w.linesOf(0), reports::LineKind::Row).size(), 49u) << "the type record counts";
    EXPECT_EQ(rowsOf(w.linesOf(1), reports::LineKind::Row).size(), 50u);
    EXPECT_EQ(rowsOf(w.linesOf(2), reports::LineKind::Row).size(), 0u) << "the end record counts";
    EXPECT_EQ(w.linesOf(1)[0].text(), "Página 2 de  3");
    EXPECT_TRUE(rowsOf(w.linesOf(1), reports::LineKind::Totals).empty());
    // Totals appear only on the last page: 99 rows of 1 give $99.00, placed after the key1 and
    // key2 cells.
    EXPECT_EQ(rowsOf(w.linesOf(2), reports::LineKind::Totals),
              std::vector<std::string>{fitCell("TOTALES", 20) + fitCell("", 20) + "$99.00"});

    // Going back from the first page stays on page 0. Three steps forward from page 0 stop at the
    // last page, 2.
    w.BotonAnteriorClick();
    EXPECT_EQ(w.page, 0);
    w.BotonSiguienteClick();
    w.BotonSiguienteClick();
    w.BotonSiguienteClick();
    EXPECT_EQ(w.page, 2);
    // The automatic advance goes round and beeps when the sound is on.
    w.Timer1Timer();
    EXPECT_EQ(w.page, 2) << "the timer is off";
    // The timer moves pages only once automatic mode is on. From the last page it wraps to page 0,
    // and with sound on it beeps once.
    w.BotonAutomaticoClick();
    w.BotonSonidoClick();
    w.Timer1Timer();
    EXPECT_EQ(w.page, 0);
    EXPECT_EQ(h.ui.beeps, 1);
}

TEST(ReportWindow, CellsOfARow)
{
    ReportHarness h;
    // The 30-character key is cut to 20 plus a space. The negative amount prints without $ as
    // -1,500.50, and the "0" date adds nothing at the end of the row.
    auto r = row("123456789012345678901234567890", "-1500.5", "Ana");
    r.columns[1] = "0";
    auto& w = loadResult(h, {reports::Row{}, r, reports::Row::end()});
    auto lines = w.pageLines();
    ASSERT_EQ(lines[1].kind, reports::LineKind::Labels);
    EXPECT_EQ(lines[1].cells[0], fitCell("Vendedor", 20));
    const auto& cells = rowsOf(lines, reports::LineKind::Row);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], "12345678901234567890 " + fitCell("Ana", 20) + "-1,500.50") << "a \"0\" date is empty";
    EXPECT_EQ(rowsOf(lines, reports::LineKind::Totals)[0], fitCell("TOTALES", 20) + fitCell("", 20) + "-1,500.50");

    // Switching to a proportional font redoes the fitting, so the long key is no longer cut.
    w.TipodeLetra1Click("Arial");
    EXPECT_EQ(w.pageLines()[2].cells[0], "123456789012345678901234567890") << "a proportional font keeps it whole";
}

TEST(ReportWindow, GroupsOfModeDCSpanPages)
{
    ReportHarness h;
    std::vector<reports::Row> rows = {reports::Row{}};
    // With the type record taking a slot, page 1 holds 49 of the 51 V01 rows. The V01 group
    // therefore closes on page 2 at 51 × 2 = $102.00, then V02 adds $2.00 for a grand total of
    // $104.00.
    for (int i = 0; i < 52; ++i)
        rows.push_back(row(i < 51 ? "V01" : "V02", "2"));
    rows.push_back(reports::Row::end());
    auto& w = loadResult(h, rows, "DC");
    EXPECT_TRUE(rowsOf(w.linesOf(0), reports::LineKind::GroupTotal).empty()) << "V01 goes on on page 2";
    auto second = w.linesOf(1);
    auto totals = rowsOf(second, reports::LineKind::GroupTotal);
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0], fitCell("Importes_____________", 20) + fitCell("", 20) + "$102.00");
    EXPECT_EQ(totals[1], fitCell("Importes_____________", 20) + fitCell("", 20) + "$2.00");
    EXPECT_EQ(rowsOf(second, reports::LineKind::Totals)[0], fitCell("TOTALES", 20) + fitCell("", 20) + "$104.00");
    EXPECT_EQ(rowsOf(second, reports::LineKind::TotalsRule).size(), 2u);
}

TEST(ReportWindow, ChartOfTheChosenColumn)
{
    ReportHarness h;
    auto a = row("V01", "10");
    auto b = row("V02", "-4.5");
    auto& w = loadResult(h, {reports::Row{}, a, b, reports::Row::end()});
    w.chartTitle = "Gráfica";
    // The pie button sets the chart kind. The categories are the key1 values, and the single
    // series is named after column 0's title, with the raw amounts as values, negatives included.
    w.BotonPieClick();
    auto data = w.chartData();
    EXPECT_EQ(data.kind, reports::ChartKind::Pie);
    EXPECT_EQ(data.categories, (std::vector<std::string>{"V01", "V02"}));
    ASSERT_EQ(data.series.size(), 1u);
    EXPECT_EQ(data.series[0].name, "Importe");
    EXPECT_EQ(data.series[0].values, (std::vector<double>{10, -4.5}));
    // Column 0 is the only numeric column, so asking for a second one leaves chartColumn at 0.
    w.SegundaColumna1Click(); // only one numeric column: the choice stays
    EXPECT_EQ(w.chartColumn, 0);
    w.BotonColorClick();
    EXPECT_TRUE(w.chartData().dark);
}

TEST(ReportWindow, ExportSkipsTheEngineRecords)
{
    ReportHarness h;
    auto a = row("V01", "1000.5", "Ana");
    auto& w = loadResult(h, {reports::Row{}, a, reports::Row::end()});
    // The export returns the path of the file it wrote; the test reads that file back through the
    // same file system.
    auto path = w.BotonExportaClick();
    ASSERT_TRUE(path.has_value());
    std::string text = h.fs.readAll(*path);
    auto cells = [](std::vector<std::string> list) {
        std::string out;
        for (std::size_t i = 0; i < list.size(); ++i)
            out += (i ? "\t" : "") + list[i];
        return out + "\r\n";
    };
    // Exported cells are tab-separated and each line ends in CRLF. Key1 is 20 wide, key2 40 and
    // the numeric column 30, and the rest keep their 20. The amount goes out unformatted as
    // 1000.5.
    std::vector<std::string> header = {fitCell("Vendedor", 20), fitCell("Nombre", 40), fitCell("Importe", 30),
                                       fitCell("Fecha", 20)};
    std::vector<std::string> line = {fitCell("V01", 20), fitCell("Ana", 40), fitCell("1000.5", 30), fitCell("", 20)};
    for (int i = 0; i < 6; ++i) {
        header.push_back(fitCell("", 20));
        line.push_back(fitCell("", 20));
    }
    // Only the header and the one data row are expected, so neither the type record nor the end
    // record reaches the file.
    EXPECT_EQ(text, cells(header) + cells(line));
}

TEST(ReportWindow, PrintsEveryPageWithItsNumber)
{
    ReportHarness h;
    // 62 records make two pages. The printout must carry a footer for each page, the page header
    // with its total of 2, and no third page.
    std::vector<reports::Row> rows = {reports::Row{}};
    for (int i = 1; i <= 60; ++i)
        rows.push_back(row("K" + std::to_string(i), "1"));
    rows.push_back(reports::Row::end());
    auto& w = loadResult(h, rows);
    h.ui.printTargets = {{shell::PrintTarget::Kind::Pdf, "", h.dir.file("r.pdf")}};
    w.BotonImprimeClick();
    auto texts = h.ui.printout.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Pag 1"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Pag 2"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Página 2 de  2"), texts.end());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Pag 3"), 0);
}

TEST(ConditionsDialog, ValuesAreCheckedByTheFieldsType)
{
    ReportHarness h;
    auto& d = h.session.registry().as<reports::TFormaFormatos>();
    // With no dates given, the dialog defaults to the period 01/01/2000 to 01/01/2010.
    d.prepareConditions("Facturae.dbf", true, true, true, "1", "9");
    EXPECT_EQ(d.inicial, "01/01/2000");
    EXPECT_EQ(d.final, "01/01/2010");
    // Gives a field's position in the dialog's list, or -1, which the ASSERT catches before the
    // index is used.
    auto index = [&](const std::string& name) {
        for (std::size_t i = 0; i < d.fields.size(); ++i)
            if (d.fields[i].name == name)
                return static_cast<int>(i);
        return -1;
    };
    struct Case
    {
        const char* field;
        const char* value;
        const char* message; // "" = accepted
    };
    // Each value is checked by its field's type: the date field rejects 31 February but takes the
    // leap day of 2000, the numeric field takes negatives, the integer field rejects a fraction,
    // and a text field takes anything.
    const Case cases[] = {
        {"FEDOC_F", "31/02/2000", "Solo se Aceptan Valores de Fecha"},
        {"FEDOC_F", "29/02/2000", ""},
        {"IMTOD_F", "12x", "Solo se Aceptan Valores Numéricos"},
        {"IMTOD_F", "-12.5", ""},
        {"CLDOC_F", "1.5", "Solo se Aceptan Valores Numéricos Enteros"},
        {"CLDOC_F", "15", ""},
        {"NOMBR_F", "lo que sea", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        ASSERT_GE(index(c.field), 0);
        d.CondicionChange(1, index(c.field));
        EXPECT_EQ(d.rows[1].nameLabel, c.field);
        // focusRow is cleared first so the check below shows that a refusal sends the focus back
        // to row 1 and an accepted value leaves it untouched.
        d.focusRow = -1;
        EXPECT_EQ(d.ValorExit(1, c.value), c.message[0] == '\0');
        auto messages = h.takeMessages();
        EXPECT_EQ(messages, c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(d.focusRow, c.message[0] ? 1 : -1);
    }
    // The operators reach the query as one character each.
    const std::pair<const char*, char> ops[] = {{"=", '='},  {"<", '<'},  {">", '>'},
                                                {"<>", 'X'}, {"<=", 'Y'}, {">=", 'Z'}};
    for (const auto& [shown, code] : ops) {
        d.OperadorChange(1, shown);
        EXPECT_EQ(d.choices().conditions[1].op, code);
    }
    // A row with no field chosen reaches the query with field "X". The from value is the one given
    // to prepareConditions.
    EXPECT_EQ(d.choices().conditions[0].field, "X") << "an unused row";
    EXPECT_EQ(d.choices().from, "1");
    // A refused value keeps the dialog open on Aceptar.
    d.CondicionChange(0, index("FEDOC_F"));
    d.rows[0].value = "31/02/2000";
    d.BotonAceptarClick();
    // Accepting with an invalid date shows one message and leaves tag at 0.
    EXPECT_EQ(d.tag, 0);
    EXPECT_EQ(h.takeMessages().size(), 1u);
}

TEST(ReportRun, FromTheSalespersonMenuToTheReportWindow)
{
    ReportHarness h;
    // Invoice 7 is for 1000 and invoice 8 for 200 with STATU_F "C". The single row expected below
    // shows $1,000.00 and 5% of it, $50.00, so invoice 8 adds nothing.
    h.add("Vendedor.dbf", {{{"CLVEN_V", "V01"}, {"NOMBR_V", "Luis"}, {"COMIS_V", "5"}}});
    h.add("Facturae.dbf",
          {{{"CLDOC_F", "7"}, {"CLVEN_F", "V01"}, {"CTOVE_F", "5"}, {"IMTOD_F", "1000"}},
           {{"CLDOC_F", "8"}, {"CLVEN_F", "V01"}, {"CTOVE_F", "5"}, {"IMTOD_F", "200"}, {"STATU_F", "C"}}});
    auto& v = h.session.registry().as<catalogues::TFormaVendedor>();
    h.session.show(v);
    std::string offered;
    // The modal windows open during ReportClick, so each scripted handler must be registered
    // before the click. The conditions dialog is simply accepted as preset.
    h.ui.onModal(shell::win::kFormatos, [&](shell::Window& w) {
        auto& d = static_cast<reports::TFormaFormatos&>(w);
        offered = d.de + ".." + d.hasta;
        d.BotonAceptarClick();
    });
    std::vector<std::string> steps;
    // Running the progress window's work inside the handler produces the result that the report
    // window then loads.
    h.ui.onModal(shell::win::kProgreso, [&](shell::Window& w) { static_cast<reports::TFormaProgreso&>(w).execute(); });
    std::vector<std::string> shown;
    h.ui.onModal(shell::win::kBarras, [&](shell::Window& w) {
        auto& b = static_cast<reports::TFormaBarras&>(w);
        EXPECT_EQ(b.caption, "Reporte de Comisiones Concentrado de Vendedores");
        for (const auto& line : b.pageLines())
            if (line.kind == reports::LineKind::Row)
                shown.push_back(line.text());
        b.BotonSalirClick();
    });
    v.ReportClick(1); // Comisiones Concentrado
    // The dialog offers the range from the first to the last invoice number in the table.
    EXPECT_EQ(offered, "7..8") << "preset with the first and last invoice numbers";
    EXPECT_EQ(shown,
              std::vector<std::string>{fitCell("V01", 20) + fitCell("", 20) + fitCell("$1,000.00", 20) + "$50.00"});
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(ReportRun, TheOwnerChoosesTheTables)
{
    ReportHarness h;
    // Dated inside the dialog's default period, 01/01/2000 to 01/01/2010.
    h.add("Remision.dbf", {{{"CLDOC_F", "31"}, {"IMTOD_F", "5"}, {"FEDOC_F", "01/06/2005"}},
                           {{"CLDOC_F", "40"}, {"IMTOD_F", "6"}, {"FEDOC_F", "02/06/2005"}}});
    h.add("Facturae.dbf", {{{"CLDOC_F", "1"}, {"IMTOD_F", "7"}}});
    std::string offered;
    h.ui.onModal(shell::win::kFormatos, [&](shell::Window& w) {
        auto& d = static_cast<reports::TFormaFormatos&>(w);
        offered = d.de + ".." + d.hasta;
        d.BotonAceptarClick();
    });
    h.ui.onModal(shell::win::kProgreso, [](shell::Window& w) { static_cast<reports::TFormaProgreso&>(w).execute(); });
    std::size_t shown = 0;
    h.ui.onModal(shell::win::kBarras, [&](shell::Window& w) {
        shown = rowsOf(static_cast<reports::TFormaBarras&>(w).pageLines(), reports::LineKind::Row).size();
    });
    reports::RunHooks hooks;
    // The hook points the report at Remision.dbf instead of Facturae.dbf. The offered range 31..40
    // and the two rows come from the delivery notes, and the invoice numbered 1 is never read.
    hooks.tables = {{"Facturae.dbf", "Remision.dbf"}};
    // "Consecutivo de Documentos" of the sales window showing delivery notes.
    EXPECT_TRUE(reports::runReportOf(h.session, "Ventas", 2, hooks));
    EXPECT_EQ(offered, "31..40");
    EXPECT_EQ(shown, 2u);
}

TEST(ReportRun, CancelledDialogRunsNothing)
{
    ReportHarness h;
    auto& c = h.session.registry().as<catalogues::TFormaClientes>();
    h.session.show(c);
    // Cancelling the conditions dialog must stop the run before any result file is written.
    h.ui.onModal(shell::win::kFormatos,
                 [](shell::Window& w) { static_cast<reports::TFormaFormatos&>(w).BotonCancelarClick(); });
    c.ReportClick(0);
    EXPECT_FALSE(h.exists(reports::kFinalFile));
}

TEST(FormatChooser, ListsTheFormatsOfTheFolder)
{
    ReportHarness h;
    std::string folder = h.inst.programFolder + "/consulta";
    h.fs.makeDirectories(folder);
    // Only files ending in .fmt, in either case, are offered, sorted with A.FMT first; nota.txt is
    // left out.
    for (const char* name : {"b.fmt", "A.FMT", "nota.txt"})
        h.fs.writeAll(folder + "/" + name, "texto(1,1,x)\r\n");
    h.ui.onModal(shell::win::kFormatos, [&](shell::Window& w) {
        auto& d = static_cast<reports::TFormaFormatos&>(w);
        EXPECT_EQ(d.formats, (std::vector<std::string>{"A.FMT", "b.fmt"}));
        // The current format, b.fmt, is the second entry, so it is marked as index 1.
        EXPECT_EQ(d.chosenFormat, 1) << "the current format is marked";
        d.FormatoDblClick(0);
    });
    // Double-clicking entry 0 returns A.FMT's full path, and cancelling returns no format.
    EXPECT_EQ(reports::chooseFormat(h.session, folder + "/b.fmt"), folder + "/A.FMT");
    h.ui.onModal(shell::win::kFormatos,
                 [&](shell::Window& w) { static_cast<reports::TFormaFormatos&>(w).BotonCancelarClick(); });
    EXPECT_EQ(reports::chooseFormat(h.session, ""), std::nullopt);
}

} // namespace
} // namespace reptest
