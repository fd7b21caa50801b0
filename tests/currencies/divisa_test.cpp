// The currency windows through their controllers: the grid written whole, a new day, Actualiza,
// the monthly average, and a failed write leaving the files as they were.
#include "harness.h"

#include "base/date.h"
#include "catalogues/catalogue.h"
#include "currencies/divisa.h"
#include "currencies/monedafile.h"
#include "shell/keycodes.h"

using namespace currencies;
using comptest::CompanyHarness;

namespace {

// One row for DIVISA.dbf. addDaily writes its four members to FECHA_D, NOMMO_D, VALPE_D and
// VALDO_D, in that order.
struct Daily
{
    base::Date date;
    std::string name;
    double pesos;
    double dollars;
};

// Each test gets a new CompanyHarness, so it starts from empty company tables, no moneda.kdx, and
// the harness's fixed clock. The harness destructor fails the test if any scripted answer was
// never asked for.
class CurrencyTest : public ::testing::Test
{
protected:
    // Builds a new grid window through the registry each time, so a second call reads moneda.kdx
    // afresh, as the reopening checks need. The cast takes ownership of the registry's pointer.
    // FormActivate runs before returning, so rows already hold the file's contents.
    std::unique_ptr<TFormaDivisa> divisas()
    {
        auto w = h.session.registry().create(shell::win::kDivisa);
        std::unique_ptr<TFormaDivisa> out(dynamic_cast<TFormaDivisa*>(w.release()));
        out->FormActivate();
        return out;
    }
    // Returns the registry's daily window by reference and shows it. Every call in a test reaches
    // the same window, so fields set on it, such as averages, stay set between calls.
    TFormaDivisaDiaria& diaria()
    {
        auto& w = h.window<TFormaDivisaDiaria>();
        h.session.show(w);
        return w;
    }
    // Writes moneda.kdx directly, without the grid window, to set up a test's starting file.
    void writeCurrencies(const std::vector<CurrencyRecord>& records)
    {
        writeCurrencyFile(h.fs, h.inst.dataFolder, records);
    }
    // Appends and posts one record per row, in the order given. The daily() listing relies on that
    // order for rows that share a date.
    void addDaily(const std::vector<Daily>& rows)
    {
        auto t = h.open("DIVISA.dbf");
        for (const auto& r : rows) {
            t->append();
            t->setDate("FECHA_D", r.date);
            t->setText("NOMMO_D", r.name);
            t->setNumber("VALPE_D", r.pesos);
            t->setNumber("VALDO_D", r.dollars);
            t->post();
        }
    }
    // "date name pesos dollars" of every daily record, in date order.
    std::vector<std::string> daily()
    {
        std::vector<std::string> out;
        // The "FECHA_D" tag walks records by date. Rows of the same date come out in the order
        // they were appended, as the expected lists show.
        auto t = h.open("DIVISA.dbf", "FECHA_D");
        for (t->first(); !t->eof(); t->next())
            out.push_back(t->text("FECHA_D") + " " + t->text("NOMMO_D") + " " + t->text("VALPE_D") + " " +
                          t->text("VALDO_D"));
        return out;
    }
    // Reads the file back through readCurrencyFile. A blank record shows as "=" and keeps its
    // position in the list.
    std::vector<std::string> values()
    {
        std::vector<std::string> out;
        const auto records = readCurrencyFile(h.fs, h.inst.dataFolder).value();
        for (const auto& r : records)
            out.push_back(r[kName] + "=" + r[kValue]);
        return out;
    }

    CompanyHarness h;
};

// A record with only its name and value set; the five text fields stay empty.
CurrencyRecord currency(const std::string& name, const std::string& value)
{
    return {name, value, "", "", "", "", ""};
}

} // namespace

TEST_F(CurrencyTest, TheGridHasItsTitlesAndWritesSevenRecordsBlankOnesIncluded)
{
    auto w = divisas();
    EXPECT_EQ(w->titles[0], "Divisa");
    EXPECT_EQ(w->titles[6], "Símbolo Mone.");
    EXPECT_EQ(w->widths, (std::array<int, 7>{60, 60, 100, 70, 70, 70, 70}));
    // No file yet: the grid starts empty.
    EXPECT_EQ(w->rows, std::vector<CurrencyRecord>(7));

    ASSERT_TRUE(w->setCell(0, kName, "DLLS"));
    // The padded value is accepted and reads back as "17.50" when the window is opened again.
    ASSERT_TRUE(w->setCell(0, kValue, " 17.50 "));
    ASSERT_TRUE(w->setCell(0, kText1, "DÓLAR"));
    ASSERT_TRUE(w->SpeedButton1Click());
    // The file holds all seven rows at 157 bytes each, blank ones included. Record numbers
    // therefore stay equal to grid rows.
    EXPECT_EQ(base::FileSystem::real().readAll(h.inst.dataFolder + "/moneda.kdx").size(), 7 * 157u);
    EXPECT_EQ(currencyNames(h.fs, h.inst.dataFolder), (std::vector<std::string>{"DLLS", "", "", "", "", "", ""}));
    // currencyValueAt goes by record number and parses the stored text "17.50" to 17.5.
    EXPECT_DOUBLE_EQ(currencyValueAt(h.fs, h.inst.dataFolder, 0), 17.5);

    // The next opening shows the file, record r in row r.
    auto again = divisas();
    EXPECT_EQ(again->rows[0], (CurrencyRecord{"DLLS", "17.50", "DÓLAR", "", "", "", ""}));
}

TEST_F(CurrencyTest, AValueThatIsNoNumberIsRefusedAndClosingWithChangesAsks)
{
    auto w = divisas();
    // A non-numeric value is refused, with kMsgValueNumber shown, and the cell keeps its previous
    // empty text.
    EXPECT_FALSE(w->setCell(1, kValue, "diez"));
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{kMsgValueNumber});
    EXPECT_EQ(w->rows[1][kValue], "");
    // A long name is not refused. It is cut to its first 15 characters.
    EXPECT_TRUE(w->setCell(1, kName, "UN NOMBRE DEMASIADO LARGO"));
    EXPECT_EQ(w->rows[1][kName], "UN NOMBRE DEMAS");

    // "Cancelar" keeps the window; "No" closes it without writing.
    h.ui.saveAnswers = {3, 2};
    // visible is set by hand because the window was never shown. SalirClick then asks its
    // question, because setCell left unsaved changes.
    w->visible = true;
    w->SalirClick();
    EXPECT_TRUE(w->visible);
    w->SalirClick();
    EXPECT_FALSE(w->visible);
    // The "No" answer closed the window without creating the file.
    EXPECT_FALSE(h.fs.exists(h.inst.dataFolder + "/moneda.kdx"));
}

TEST_F(CurrencyTest, AWriteThatFailsLeavesTheFileAsItWas)
{
    writeCurrencies({currency("M.N.", "1.00")});
    const std::string path = h.inst.dataFolder + "/moneda.kdx";
    const std::string before = base::FileSystem::real().readAll(path);
    auto w = divisas();
    w->setCell(0, kValue, "2.00");
    // Makes the first file change fail. Passing -1 afterwards restores normal writes, so the
    // checks below read the real files.
    h.faults.failChangesAfter(0);
    EXPECT_FALSE(w->SpeedButton1Click());
    h.faults.failChangesAfter(-1);
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{catalogues::kMsgPostError});
    // Comparing the bytes on disk shows the failed write left the earlier file untouched.
    EXPECT_EQ(base::FileSystem::real().readAll(path), before);
    // modified stays true, so the edits are still pending after the failure.
    EXPECT_TRUE(w->modified);
}

TEST_F(CurrencyTest, ANewDayAddsTheNamedCurrenciesOnceAndShowsTodayOnly)
{
    // The blank second record must be skipped on a new day. EURO has a name but no value, and is
    // still included.
    writeCurrencies({currency("M.N.", "1.00"), currency("", ""), currency("DLLS", "17.00"), currency("EURO", "")});
    addDaily({{{2026, 12, 11}, "DLLS", 17.1, 1}});
    auto& w = diaria();
    // Before any new day, the window lists the single earlier DLLS record.
    EXPECT_EQ(w.rows().size(), 1);

    // NuevoClick appends one empty row per named currency, in file order, and switches to showing
    // today only: three rows, with M.N. first.
    ASSERT_TRUE(w.NuevoClick());
    EXPECT_TRUE(w.todayOnly);
    EXPECT_EQ(daily(), (std::vector<std::string>{"11/12/2026 DLLS 17.1000 1.0000", "12/12/2026 M.N.  ",
                                                 "12/12/2026 DLLS  ", "12/12/2026 EURO  "}));
    ASSERT_EQ(w.rows().size(), 3);
    EXPECT_EQ(w.rows().row(0).cells[1], "M.N.");

    // The person types the values in the grid; Fecha and Divisa are not typed.
    EXPECT_FALSE(w.setCell(1, 1, "OTRA"));
    EXPECT_TRUE(w.setCell(1, 2, "17.25"));
    // A refused value leaves the earlier "17.2500" in place and shows kMsgInvalidValue.
    EXPECT_FALSE(w.setCell(1, 2, "mucho"));
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{catalogues::kMsgInvalidValue});
    EXPECT_EQ(w.rows().row(1).cells[2], "17.2500");

    // The same day cannot be added twice: kMsgDayDefined, and the table still has four records.
    EXPECT_FALSE(w.NuevoClick());
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{kMsgDayDefined});
    EXPECT_EQ(daily().size(), 4u);

    // BitBtn1Click drops the today-only filter, so the earlier day's record shows again.
    w.BitBtn1Click();
    EXPECT_FALSE(w.todayOnly);
    EXPECT_EQ(w.rows().size(), 4);
}

TEST_F(CurrencyTest, ActualizaValuesEachDateByItsDollarAndKeepsPesosInTheCurrencyFile)
{
    // Row 2 of the file is blank: the values go by name, never by position.
    writeCurrencies({currency("M.N.", "1.00"), currency("", ""), currency("DLLS", "16.00"), currency("EURO", "19.00"),
                     currency("YEN", "0.12")});
    // Worked example for the last day: DLLS is 10 pesos, so EURO at 12.5 gets 12.5 / 10 = 1.25
    // dollars, M.N. at 1 gets 0.1 and DLLS itself gets 1.0. YEN at 0 gets 0.
    addDaily({
        {{2026, 12, 10}, "M.N.", 1, 7}, // no DLLS that day: unchanged
        {{2026, 12, 10}, "EURO", 19, 7},
        {{2026, 12, 11}, "M.N.", 1, 7}, // DLLS at 0: unchanged
        {{2026, 12, 11}, "DLLS", 0, 7},
        {{2026, 12, 12}, "M.N.", 1, 0},
        {{2026, 12, 12}, "DLLS", 10, 0},
        {{2026, 12, 12}, "EURO", 12.5, 0},
        {{2026, 12, 12}, "YEN", 0, 0}, // not typed yet: the file keeps its value
    });
    auto& w = diaria();
    ASSERT_TRUE(w.BitBtn2Click());
    EXPECT_EQ(daily(), (std::vector<std::string>{"10/12/2026 M.N. 1.0000 7.0000", "10/12/2026 EURO 19.0000 7.0000",
                                                 "11/12/2026 M.N. 1.0000 7.0000", "11/12/2026 DLLS 0.0000 7.0000",
                                                 "12/12/2026 M.N. 1.0000 0.1000", "12/12/2026 DLLS 10.0000 1.0000",
                                                 "12/12/2026 EURO 12.5000 1.2500", "12/12/2026 YEN 0.0000 0.0000"}));
    // The sales window multiplies by the file's value: pesos per unit of the currency.
    EXPECT_EQ(values(), (std::vector<std::string>{"M.N.=1.00", "=", "DLLS=10.00", "EURO=12.50", "YEN=0.12"}));
    // All five records are rewritten at 157 bytes each, the blank one included.
    EXPECT_EQ(base::FileSystem::real().readAll(h.inst.dataFolder + "/moneda.kdx").size(), 5 * 157u);
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST_F(CurrencyTest, ActualizaThatFailsHalfwayChangesNeitherTheValuesNorTheFile)
{
    writeCurrencies({currency("M.N.", "1.00"), currency("DLLS", "16.00")});
    addDaily({{{2026, 12, 12}, "M.N.", 1, 0}, {{2026, 12, 12}, "DLLS", 10, 0}});
    const std::string file = base::FileSystem::real().readAll(h.inst.dataFolder + "/moneda.kdx");
    const std::string table = base::FileSystem::real().readAll(h.inst.dataFolder + "/DIVISA.dbf");
    auto& w = diaria();
    // Lets the first few changes through and fails a later one, so the failure lands partway
    // through Actualiza rather than at its first write.
    h.faults.failChangesAfter(3);
    EXPECT_FALSE(w.BitBtn2Click());
    h.faults.failChangesAfter(-1);
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{catalogues::kMsgPostError});
    // Neither moneda.kdx nor DIVISA.dbf changed. The daily values and the currency file are
    // restored together.
    EXPECT_EQ(base::FileSystem::real().readAll(h.inst.dataFolder + "/moneda.kdx"), file);
    EXPECT_EQ(base::FileSystem::real().readAll(h.inst.dataFolder + "/DIVISA.dbf"), table);
}

TEST_F(CurrencyTest, TheMonthlyAverageReadsTheWholeMonthByPositionWithinTheDay)
{
    struct Case
    {
        base::Date today;
        std::vector<Daily> rows;
        std::array<std::string, 4> averages;
    };
    // Case one: averages go by position within each day. First currency: (1 + 3) / 2 = 2. Second:
    // (2 + 4) / 2 = 3. The 9s lie outside the month and are ignored. Case two: (1 + 2) / 2 = 1.5.
    // Case three fills all four labels and ignores the fifth currency.
    const Case cases[] = {
        // February of a common year ends on the 28th: 1 March is another month.
        {{2027, 2, 10},
         {{{2027, 1, 31}, "DLLS", 0, 9},
          {{2027, 2, 1}, "DLLS", 0, 1},
          {{2027, 2, 1}, "EURO", 0, 2},
          {{2027, 2, 28}, "DLLS", 0, 3},
          {{2027, 2, 28}, "EURO", 0, 4},
          {{2027, 3, 1}, "DLLS", 0, 9}},
         {"2.0000", "3.0000", "", ""}},
        // In a leap year the 29th is part of February.
        {{2028, 2, 3}, {{{2028, 2, 1}, "DLLS", 0, 1}, {{2028, 2, 29}, "DLLS", 0, 2}}, {"1.5000", "", "", ""}},
        // Five currencies a day: the fifth has no label.
        {{2026, 12, 12},
         {{{2026, 12, 1}, "A", 0, 1},
          {{2026, 12, 1}, "B", 0, 2},
          {{2026, 12, 1}, "C", 0, 3},
          {{2026, 12, 1}, "D", 0, 4},
          {{2026, 12, 1}, "E", 0, 5}},
         {"1.0000", "2.0000", "3.0000", "4.0000"}},
    };
    // Each case empties DIVISA.dbf and packs it. Resetting t closes the table before addDaily
    // opens it again.
    for (const auto& c : cases) {
        auto t = h.open("DIVISA.dbf");
        for (t->first(); !t->eof();)
            t->remove();
        t->pack();
        t.reset();
        addDaily(c.rows);
        // The clock decides which month MesClick averages.
        h.clock.set(c.today);
        auto& w = diaria();
        // Labels are blanked first, so positions without data are expected to stay "".
        w.averages = {"", "", "", ""};
        w.MesClick();
        EXPECT_EQ(w.averages, c.averages) << base::dateText(c.today);
    }
    // A month without records leaves the labels as they were.
    auto& w = diaria();
    // Labels are filled with marker text so the check can see that MesClick left them alone.
    w.averages = {"x", "y", "z", "w"};
    h.clock.set({2030, 1, 15});
    w.MesClick();
    EXPECT_EQ(w.averages, (std::array<std::string, 4>{"x", "y", "z", "w"}));
}

TEST_F(CurrencyTest, TotalsShowWhatTheyAreGivenAndCloseWithEscape)
{
    // The totals window is made through the registry, which owns it until w releases it.
    auto w = h.session.registry().create(shell::win::kTotales);
    auto& totals = dynamic_cast<TFormaTotales&>(*w);
    EXPECT_EQ(totals.caption, "Totales por Divisas");
    EXPECT_EQ(totals.monedas[3], "Moneda");
    totals.visible = true;
    // Enter leaves the window open. Only Escape hides it.
    totals.KeyDown(shell::key::kEnter);
    EXPECT_TRUE(totals.visible);
    totals.KeyDown(shell::key::kEscape);
    EXPECT_FALSE(totals.visible);
}
