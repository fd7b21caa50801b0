// The SQL report window: keyword translation, a query built by picking fields, running, paging,
// column marks, printing in strips, exporting, saving and loading queries.
#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "fixtures/fixtures.h"
#include "shell/recordingcanvas.h"
#include "sql/keywords.h"
#include "sql/reportesql.h"
#include "sql/sqlharness.h"
#include "sql/strips.h"
#include "sql/tipos.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Keywords are matched as whole words in any case: NOTA stays although it begins with NO, "y"
// becomes AND, text inside quotes is kept, and cuenta and plain SQL words stay as typed. Every
// translated line ends with a space, so even an empty line gives " ".
TEST(SqlKeywords, TranslatesWholeWordsInAnyCaseAndKeepsTheRest)
{
    struct Case
    {
        const char* line;
        const char* translated;
    };
    const Case cases[] = {
        {"seleccionA nombr_c desde clientes", "SELECT nombr_c FROM clientes "},
        {"Selecciona SUMA,saldo_c", "SELECT SUM,saldo_c "},
        {"cuando NOTA = 1 y NO X", "WHERE NOTA = 1 AND NOT X "},
        {"Desde \"C:\\Datos\\Cliente.dbf\"", "FROM \"C:\\Datos\\Cliente.dbf\" "},
        {"Select * From x", "Select * From x "}, // SQL words stay as typed
        {"ordenar por CLCLI_C", "ORDER BY CLCLI_C "},
        {"agrupar por a teniendo cuenta(*) > 1", "GROUP BY a HAVING cuenta(*) > 1 "},
        {"", " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sql::translateLine(c.line), c.translated) << c.line;
    // Every keyword of the table, typed in lower case, becomes its SQL word.
    for (const auto& k : sql::spanishKeywords()) {
        std::string lower = base::toLowerAscii(k.spanish);
        EXPECT_EQ(sql::translateLine(lower), std::string(k.sql) + " ");
    }
}

class SqlWindowTest : public ::testing::Test
{
protected:
    // The window is created through the registry and kept in window so it outlives the call.
    // FormCreate runs before show.
    sql::TFormaSQL& open()
    {
        window = h.session.registry().create(shell::win::kSQL);
        auto& w = dynamic_cast<sql::TFormaSQL&>(*window);
        w.FormCreate();
        h.session.show(w);
        return w;
    }
    // Returns the position of the table in sqlTables, matched by file name without regard to case,
    // or -1 when no entry matches.
    int itemOf(const std::string& file)
    {
        for (std::size_t i = 0; i < sql::sqlTables().size(); ++i)
            if (base::equalsIgnoreCase(sql::sqlTables()[i].file, file))
                return static_cast<int>(i);
        return -1;
    }
    SqlHarness h;
    std::unique_ptr<shell::Window> window;
};

TEST_F(SqlWindowTest, PickingFieldsBuildsTheQueryAndRunningShowsIt)
{
    auto& w = open();
    // Choosing the customer table fills tablaFiltros with its fields in order, each with a real
    // description.
    w.ArchivoSQL(itemOf("cliente.dbf"));
    ASSERT_GE(w.tablaFiltros.size(), 3u);
    EXPECT_EQ(w.tablaFiltros[0].field.name, "CLCLI_C");
    for (const auto& r : w.tablaFiltros)
        EXPECT_NE(r.field.description, "No Disponible");
    // BitBtn2Click starts a fresh query: Select, three blank lines, then the From line naming the
    // data folder and file.
    w.BitBtn2Click();
    std::string from = "From \"" + h.inst.dataFolder + "\\cliente.dbf\"";
    EXPECT_EQ(w.codigo, (std::vector<std::string>{"Select", "", "", "", from}));
    // Double-clicks on rows 1 and 2 insert the field names before the blank line above From, and
    // the earlier name gains a comma. The column titles follow the picked fields' descriptions.
    w.TablaFiltrosDblClick(1);
    w.TablaFiltrosDblClick(2);
    EXPECT_EQ(w.codigo, (std::vector<std::string>{"Select", "", "", "CLCLI_C,", "NOMBR_C", "", from}));
    EXPECT_EQ(w.resultado.titles,
              (std::vector<std::string>{w.tablaFiltros[0].field.description, w.tablaFiltros[1].field.description}));
    // Running translates every code line into traduccion, each ending with a space, and opens the
    // result with the chosen titles.
    w.BitBtn1Click();
    EXPECT_TRUE(h.ui.messages.empty()) << h.ui.messages.front();
    ASSERT_TRUE(w.resultado.isOpen());
    EXPECT_EQ(w.traduccion.back(), from + " ");
    EXPECT_EQ(w.resultado.columnTitles(), w.resultado.titles);
    auto page = w.resultado.page();
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[2], (std::vector<std::string>{"C0003", "CASA ÑANDÚ"}));
    // All four customers fit on one page, so Siguiente is disabled.
    EXPECT_FALSE(w.resultado.siguienteEnabled);
}

TEST_F(SqlWindowTest, PagesFiftyRowsAtATime)
{
    auto& w = open();
    // The steps imply 120 invoices: pages of 50, 50 and 20. Siguiente on the last page stays
    // there, and Anterior walks back to page 1, where it becomes disabled.
    w.codigo = {"selecciona CLDOC_F desde facturae ordenar por CLDOC_F"};
    w.BitBtn1Click();
    ASSERT_TRUE(w.resultado.isOpen());
    struct Step
    {
        void (sql::TFormaSQL::*click)();
        const char* first;
        std::size_t rows;
        bool next, prior;
    };
    // A null click checks the first page exactly as the run left it.
    const Step steps[] = {
        {nullptr, "1", 50, true, false},
        {&sql::TFormaSQL::BotonSiguienteClick, "51", 50, true, true},
        {&sql::TFormaSQL::BotonSiguienteClick, "101", 20, false, true},
        {&sql::TFormaSQL::BotonSiguienteClick, "101", 20, false, true},
        {&sql::TFormaSQL::BotonAnteriorClick, "51", 50, true, true},
        {&sql::TFormaSQL::BotonAnteriorClick, "1", 50, true, false},
    };
    for (const auto& s : steps) {
        if (s.click)
            (w.*s.click)();
        auto page = w.resultado.page();
        ASSERT_EQ(page.size(), s.rows);
        EXPECT_EQ(page.front().front(), s.first);
        EXPECT_EQ(w.resultado.siguienteEnabled, s.next);
        EXPECT_EQ(w.resultado.anteriorEnabled, s.prior);
    }
}

TEST_F(SqlWindowTest, AWriteIsRefusedWithItsMessageAndLeavesTheResultClosed)
{
    auto& w = open();
    // "BORRA DESDE" translates to DELETE FROM, which is refused with a message naming DELETE.
    w.codigo = {"BORRA DESDE cliente"};
    w.BitBtn1Click();
    EXPECT_FALSE(w.resultado.isOpen());
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{
                                 "Los Reportes SQL sólo consultan datos: la instrucción DELETE no está permitida"});
    EXPECT_EQ(h.open("Cliente.dbf")->recordCount(), 4);
}

TEST_F(SqlWindowTest, ColumnMarksFollowTheirPrecedence)
{
    struct Case
    {
        bool numerico, moneda, cadena, noVisible;
        char mark;
    };
    // noVisible ('i') overrides everything, cadena ('c') overrides moneda and numerico, moneda
    // ('m') overrides numerico ('n'), and with nothing set the mark is blank.
    const Case cases[] = {{true, false, false, false, 'n'},
                          {true, true, false, false, 'm'},
                          {false, true, true, false, 'c'},
                          {true, true, true, true, 'i'},
                          {false, false, false, false, ' '}};
    auto& w = open();
    w.codigo = {"SELECT CLCLI_C, SALDO_C FROM cliente"};
    w.BitBtn1Click();
    for (const auto& c : cases) {
        // The modal handler plays the types dialog: it sets the flags and applies them. Clicking
        // the title of column 1 is what opens the dialog.
        h.ui.onModal(shell::win::kTipos, [c](shell::Window& win) {
            auto& t = static_cast<sql::TFormaTipos&>(win);
            t.numerico = c.numerico;
            t.moneda = c.moneda;
            t.cadena = c.cadena;
            t.noVisible = c.noVisible;
            t.AplicarClick();
        });
        w.DBGrid1TitleClick(1);
        EXPECT_EQ(w.resultado.marks[1], c.mark);
    }
    // Not applied: the mark stays.
    h.ui.onModal(shell::win::kTipos, [](shell::Window& win) { static_cast<sql::TFormaTipos&>(win).CancelarClick(); });
    w.DBGrid1TitleClick(1);
    // The last case left column 1 blank, and the cancelled dialog keeps it blank.
    EXPECT_EQ(w.resultado.marks[1], ' ');
    // Running again blanks every mark.
    w.resultado.marks[0] = 'c';
    w.BitBtn1Click();
    // marks holds kMaxColumns entries, and a new run resets them all to blank.
    EXPECT_EQ(w.resultado.marks, std::string(sql::kMaxColumns, ' '));
}

TEST_F(SqlWindowTest, ExportWritesTheVisibleColumnsAsTabSeparatedTextOrAWorkbook)
{
    auto& w = open();
    w.codigo = {"SELECT CLCLI_C, NOMBR_C, SALDO_C FROM cliente WHERE CLCLI_C <= 'C0002'"};
    w.BitBtn1Click();
    // Marking NOMBR_C as not visible leaves it out of both exports.
    w.resultado.marks[1] = 'i';
    std::string tsv = h.dir.file("salida.txt");
    w.BitBtn4Click(tsv);
    // The text export has a header line of titles, then one line per row, with tabs between cells.
    EXPECT_EQ(fixtures::readFile(tsv), "CLCLI_C\tSALDO_C\nC0001\t0.11\nC0002\t0.11\n");
    std::string xlsx = h.dir.file("salida.xlsx");
    w.BitBtn4Click(xlsx);
    // An xlsx workbook is a ZIP archive, so the file starts with "PK".
    EXPECT_EQ(fixtures::readFile(xlsx).substr(0, 2), "PK");
}

TEST_F(SqlWindowTest, SavedQueriesAreListedAndLoaded)
{
    auto& w = open();
    w.codigo = {"Selecciona CLCLI_C", "Desde cliente"};
    std::string path = w.reportFolder() + "/saldos.sql";
    // Saving into the report folder adds the bare file name to archivo. Choosing that name later
    // reads its lines back into codigo.
    w.BitBtn5Click(path);
    EXPECT_EQ(w.archivo, std::vector<std::string>{"saldos.sql"});
    w.codigo.clear();
    w.ArchivoChange("saldos.sql");
    EXPECT_EQ(w.codigo, (std::vector<std::string>{"Selecciona CLCLI_C", "Desde cliente"}));
    // A query that no longer exists loads nothing; a name never leaves the report folder.
    std::filesystem::remove(path);
    w.ArchivoChange("saldos.sql");
    // A deleted file and a name that climbs out of the report folder both leave codigo as it was.
    w.ArchivoChange("../kaldex.ini");
    EXPECT_EQ(w.codigo, (std::vector<std::string>{"Selecciona CLCLI_C", "Desde cliente"}));
}

TEST_F(SqlWindowTest, PrintsEveryStripOfEveryPage)
{
    auto& w = open();
    w.codigo = {"SELECT CLDOC_F, NOMBR_F FROM facturae WHERE CLDOC_F <= 101"};
    w.BitBtn1Click();
    // Supplies the print step's target: a PDF file in the test folder.
    h.ui.printTargets.push_back({shell::PrintTarget::Kind::Pdf, "", h.dir.file("sql.pdf")});
    w.BitBtn3Click();
    // The scripted printer is landscape: 38 records a page, 101 records on 3 pages.
    auto sheets = h.ui.printout.only("sheet").size();
    EXPECT_EQ(sheets, 2u);
    EXPECT_EQ(h.ui.printout.only("job").size(), 1u);
}

// ---- strips ---------------------------------------------------------------------------------------

class VectorRows : public sql::RowSource
{
public:
    // Builds count rows of columns cells each, where every cell of row i holds the text i+1, so
    // the first row reads "1" and the last reads the count.
    explicit VectorRows(int count, int columns)
    {
        for (int i = 0; i < count; ++i)
            m_rows.push_back(std::vector<std::string>(static_cast<std::size_t>(columns), std::to_string(i + 1)));
    }
    void rewind() override { m_at = 0; }
    // Copies the next row into cells and returns false once every row has been given. rewind
    // starts the rows over.
    bool next(std::vector<std::string>& cells) override
    {
        if (m_at >= m_rows.size())
            return false;
        cells = m_rows[m_at++];
        return true;
    }

private:
    std::vector<std::vector<std::string>> m_rows;
    std::size_t m_at = 0;
};

TEST(SqlStrips, PageCountsFollowTheOrientation)
{
    struct Case
    {
        std::int64_t records;
        bool landscape;
        std::int64_t pages;
    };
    // Portrait pages hold 50 records: 101 needs 3 pages, 100 needs 2 and 0 needs none. Landscape
    // pages hold 38: 38 fits on 1 page and 39 needs 2.
    const Case cases[] = {{101, false, 3}, {100, false, 2}, {0, false, 0}, {38, true, 1}, {39, true, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(sql::stripPageCount(c.records, c.landscape), c.pages) << c.records;
}

TEST(SqlStrips, ColumnsThatReachTheCapacityStartANewStrip)
{
    std::vector<sql::StripColumn> cols(5);
    const int widths[] = {50, 50, 20, 100, 15};
    for (int i = 0; i < 5; ++i) {
        cols[static_cast<std::size_t>(i)].title = "T" + std::to_string(i);
        cols[static_cast<std::size_t>(i)].width = widths[i];
    }
    cols[2].mark = 'i'; // not visible: takes no room
    // In portrait, 50 + 50 = 100 stays under the capacity. Adding 100 reaches it, so column 3
    // opens a new strip, and 100 + 15 reaches it again for column 4. The hidden column 2 is in no
    // strip and starts none.
    auto plan = sql::planStrips(cols, false);
    EXPECT_EQ(plan.strips, (std::vector<std::vector<int>>{{0, 1}, {3}, {4}}));
    EXPECT_EQ(plan.startsStrip, (std::vector<bool>{false, false, false, true, true}));
}

TEST(SqlStrips, PrintsTheChosenPagesOfEachStripWithMarkedTitles)
{
    std::vector<sql::StripColumn> cols(2);
    // The third field marks a number column, as the number and text columns of the cell-text test
    // show.
    cols[0] = {"Clave", 60, false, ' ', true};
    cols[1] = {"Importe", 60, true, 'n', true};
    VectorRows rows(101, 2);
    shell::RecordingCanvas portrait(550, 800);
    // Pages 2 and 3 of each strip are printed, giving two strips × two pages = 4 sheets.
    int sheets = sql::printStrips(portrait, cols, rows, 2, 3, sql::CellStyle::ByMark);
    // Two strips (60 + 60 reaches 110), pages 2 and 3 of each: 50 records, then 1.
    EXPECT_EQ(sheets, 4);
    auto texts = portrait.texts();
    // The marked Importe column's title carries " >" on each of the two sheets of its strip.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Importe >"), 2);
    // Every cell of a row holds the same number, and each strip prints one column, so each
    // record's text appears once per strip.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "51"), 2);  // the first record of page 2, each strip
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "101"), 2); // last record: both strips
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "1"), 0);   // page 1 skipped
}

TEST(SqlStrips, CellTextsFollowTheMarkOrTheAmountRule)
{
    sql::StripColumn number{"n", 10, true, ' ', true};
    sql::StripColumn text{"t", 10, false, ' ', true};
    struct Case
    {
        sql::StripColumn column;
        char mark;
        const char* in;
        sql::CellStyle style;
        const char* out;
    };
    // A number column with a blank mark gets thousands separators and two decimals. 'n' rounds to
    // a whole number, 'c' keeps the text as given, and a non-number under 'm' stays as it is. A
    // text column is left alone by mark, but the Amounts style adds $ and separators to a value
    // with exactly two decimals.
    const Case cases[] = {
        {number, ' ', "1234567.5", sql::CellStyle::ByMark, "1,234,567.50"},
        {number, 'n', "1234567.5", sql::CellStyle::ByMark, "1,234,568"},
        {number, 'c', "1234567.5", sql::CellStyle::ByMark, "1234567.5"},
        {number, 'm', "abc", sql::CellStyle::ByMark, "abc"},
        {text, ' ', "12.50", sql::CellStyle::ByMark, "12.50"},
        {text, ' ', "1500.50", sql::CellStyle::Amounts, "$1,500.50"},
        {text, ' ', "1500.5", sql::CellStyle::Amounts, "1500.5"},
        {text, ' ', "A.BC", sql::CellStyle::Amounts, "A.BC"},
    };
    for (const auto& c : cases) {
        sql::StripColumn col = c.column;
        col.mark = c.mark;
        EXPECT_EQ(sql::stripCellText(col, c.in, c.style), c.out) << c.in;
    }
}

} // namespace
