// The currency windows and price maintenance driven from the keyboard on their real views. With
// KALDEX_SCREENS_DIR set (scripts/screenshot does it) the windows are also photographed there.
#include "guitest.h"

#include "catalogues/gridmodel.h"
#include "currencies/divisaviews.h"
#include "prices/preciosview.h"

#include "currencies/divisa.h"
#include "currencies/monedafile.h"
#include "demo/demo.h"
#include "prices/precios.h"
#include "shell/windownames.h"
#include "store/catalog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Drives the currency catalogue, the daily exchange-rate window and the inventory price update
// through their real views with synthesized key events, then checks what each wrote to the company
// files. Each test builds a GuiHarness, installs a company, queues a script for the modal window
// with h.modals.expect and only then opens the window, because the modal blocks its caller until
// the script closes it. The helpers keys, altKey and typeCell send their events to whichever
// widget holds the focus at that moment. Since a key can move the focus, the order of focus
// changes inside each script decides where later keys land.
QWidget* focused()
{
    return QApplication::focusWidget();
}

// Types text as a keyboard with those letters does (QTest's own typing knows only ASCII keys).
void keys(const QString& text)
{
    for (QChar c : text) {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr);
        // Key code 0 with the character carried only as event text, so a letter such as Ó or €
        // reaches the widget as typed.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        // The release goes to the widget focused after the press, which can be a cell editor the
        // press has just opened rather than the grid that took it.
        QApplication::sendEvent(focused(), &release);
    }
}

// Alt and a button's underlined letter: the button takes the focus and clicks itself a moment
// later, as it shows the press.
void altKey(Qt::Key key)
{
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), key, Qt::AltModifier);
    // The 250 ms wait lets the button's delayed click finish before the caller reads its effects
    // or sends the next key.
    QTest::qWait(250);
}

// Types into the widget that has the focus (a cell's editor opens with the first key), then
// presses Enter, which a data-entry grid turns into the next cell.
void typeCell(const QString& text)
{
    keys(text);
    ASSERT_NE(focused(), nullptr);
    // The Return goes to the focus after typing, which is the open cell editor when the first key
    // opened one.
    QTest::keyClick(focused(), Qt::Key_Return);
}

void photograph(QWidget* window, const char* name)
{
    QString folder = qEnvironmentVariable("KALDEX_SCREENS_DIR");
    // Without KALDEX_SCREENS_DIR no photograph is taken and nothing is written.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // A failed save only marks a failed expectation naming the file; the test goes on.
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
}

void installCompany(GuiHarness& h)
{
    // Creates the empty company tables in the data folder, and the program files and shipped field
    // catalogue in the program folder, before any window is opened.
    store::createCompanyTables(base::FileSystem::real(), h.inst.dataFolder);
    demo::installProgramFiles(base::FileSystem::real(), h.inst.programFolder);
    demo::writeShippedFieldCatalog(base::FileSystem::real(), h.inst.programFolder);
}

} // namespace

TEST(GuiCurrencies, TheCurrencyGridIsTypedCellAfterCellAndWrittenWhole)
{
    GuiHarness h;
    installCompany(h);
    h.start("admin");
    h.activateMain();
    // Collects the maxLength of each cell editor as it opens, in typing order, so the first seven
    // are the first row's columns.
    QList<int> maxLengths;
    h.modals.expect(shell::win::kDivisa, [&](QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTableWidget* grid = static_cast<gui::DivisaView*>(w)->grid();
        EXPECT_EQ(grid->horizontalHeaderItem(6)->text(), "Símbolo Mone.");
        EXPECT_EQ(grid->currentRow(), 0);
        EXPECT_EQ(grid->currentColumn(), 0);
        // Three currencies of seven cells each, in the grid's column order; column 6 is the
        // symbol, as the header check above shows.
        const std::vector<QStringList> rows = {
            {"M.N.", "1.00", "PESO", "DE PESOS", "PESOS", "M.N.", "$"},
            {"DLLS", "17.2350", "DÓLAR", "DE DÓLARES", "DÓLARES", "USD", "US$"},
            {"EURO", "20.10", "EURO", "DE EUROS", "EUROS", "EUR", "€"},
        };
        for (const QStringList& row : rows)
            for (const QString& cell : row) {
                // The first character alone opens the cell editor, so its maxLength can be read
                // before the rest of the cell is typed.
                keys(cell.left(1));
                // Only line-edit editors are recorded; a cell whose editor is another widget adds
                // nothing to maxLengths.
                if (auto* editor = qobject_cast<QLineEdit*>(focused()))
                    maxLengths << editor->maxLength();
                keys(cell.mid(1));
                QTest::keyClick(focused(), Qt::Key_Return);
            }
        // Enter after the last column went on to the next row.
        EXPECT_EQ(grid->currentRow(), 3);
        photograph(w, "divisas.png");
        // Alt+G presses the button whose underlined letter is G; the file checks after the window
        // closes show the grid was written. Escape then closes the window so the modal call
        // returns.
        altKey(Qt::Key_G);
        QTest::keyClick(focused(), Qt::Key_Escape);
    });
    // The action's handler opens the modal window; the queued script answers it from the event
    // loop.
    h.main->findChild<QAction*>("Divisas1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    // Compares the first row only: 15, 10, 30, 30, 30, 30 and 5 for the seven columns.
    EXPECT_EQ(maxLengths.mid(0, 7), (QList<int>{15, 10, 30, 30, 30, 30, 5}));
    base::FileSystem& fs = base::FileSystem::real();
    // Seven records of 157 bytes, 1099 bytes in all: the three typed rows and four empty ones, as
    // the seven names below also show.
    EXPECT_EQ(fs.readAll(h.inst.dataFolder + "/moneda.kdx").size(), 7 * 157u);
    EXPECT_EQ(currencies::currencyNames(fs, h.inst.dataFolder),
              (std::vector<std::string>{"M.N.", "DLLS", "EURO", "", "", "", ""}));
    EXPECT_EQ(currencies::currencyWords(fs, h.inst.dataFolder, "DLLS"),
              (std::array<std::string, 4>{"DÓLAR", "DE DÓLARES", "DÓLARES", "USD"}));
    // "€" has a place in Windows-1252.
    EXPECT_EQ(currencies::currencyFieldByName(fs, h.inst.dataFolder, "EURO", currencies::kSymbol), "€");
}

TEST(GuiCurrencies, ANewDayIsTypedAndActualizaValuesItInDollars)
{
    GuiHarness h;
    installCompany(h);
    // The file starts with DLLS at 16.00, so the rate typed later, 17.5, can be told apart from it
    // in the file.
    currencies::writeCurrencyFile(base::FileSystem::real(), h.inst.dataFolder,
                                  {{"M.N.", "1.00", "", "", "", "", ""}, {"DLLS", "16.00", "", "", "", "", ""}});
    h.start("admin");
    QString averages;
    h.modals.expect(shell::win::kDivisaDiaria, [&](QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* view = static_cast<gui::DivisaDiariaView*>(w);
        // Alt+N starts a new day; the grid then holds one row per currency with the cursor in
        // column 2 of the first row.
        altKey(Qt::Key_N);
        ASSERT_EQ(view->grid()->model()->rowCount(), 2);
        EXPECT_EQ(view->grid()->currentIndex(), view->grid()->model()->index(0, 2));
        // Pesos of M.N.; Enter goes on along the row and into the next one, to the dollar's pesos.
        typeCell("1");
        // Together with the Enter inside typeCell these make four Enters, leading from row 0
        // column 2 to row 1 column 2.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(view->grid()->currentIndex(), view->grid()->model()->index(1, 2));
        typeCell("17.5");
        altKey(Qt::Key_A);
        altKey(Qt::Key_P);
        // The averages are read before Escape closes the window, while the labels still exist.
        averages = w->findChild<QLabel*>("Promedio1")->text() + " " + w->findChild<QLabel*>("Promedio2")->text();
        QTest::keyClick(view->grid(), Qt::Key_Escape);
    });
    auto& window = h.session.registry().get(shell::win::kDivisaDiaria);
    h.session.showModal(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    // The expected figures are each currency's pesos over the dollar's 17.5: 1 / 17.5 gives 0.0571
    // and 17.5 / 17.5 gives 1.0000.
    EXPECT_EQ(averages, "M.N. 0.0571 DLLS 1.0000");
    EXPECT_DOUBLE_EQ(currencies::currencyValueByName(base::FileSystem::real(), h.inst.dataFolder, "DLLS"), 17.5);
    // Releases the window's tables once the modal has returned.
    window.closeTables();
}

TEST(GuiPrices, APercentageOverTheProductsOfADateIsTypedAndApplied)
{
    GuiHarness h;
    installCompany(h);
    {
        // The block ends this table handle's lifetime before the program is started on the same
        // file.
        auto t = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Inventar.dbf");
        const std::pair<const char*, base::Date> products[] = {
            {"A", {2026, 5, 15}}, {"B", {2026, 6, 1}}, {"C", {2026, 11, 30}}};
        for (const auto& [key, date] : products) {
            t->append();
            t->setText("CLPRO_I", key);
            for (const char* f : prices::kPriceFields)
                t->setNumber(f, 50);
            t->setDate("FEULC_I", date);
            t->post();
        }
    }
    h.start("admin");
    auto& window = h.session.registry().as<prices::TFormaPreciosInventario>();
    int dateRow = -1;
    QString mode;
    h.modals.expect(shell::win::kPreciosInventario, [&](QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* view = static_cast<gui::PreciosView*>(w);
        // The condition row is found by field name, not by position; if the name appeared twice,
        // the last match would be taken.
        for (std::size_t r = 0; r < window.filas.size(); ++r)
            if (window.filas[r].field == "FEULC_I")
                dateRow = static_cast<int>(r);
        ASSERT_GE(dateRow, 0);
        // The first amount has the focus: 10 % on the public price only.
        EXPECT_EQ(focused(), view->monto(0));
        QTest::keyClicks(focused(), "10");
        // Focus and Space on the Label3 button toggle it; its text afterwards shows the amount is
        // read as a percentage.
        w->findChild<QPushButton*>("Label3")->setFocus();
        QTest::keyClick(focused(), Qt::Key_Space);
        mode = w->findChild<QPushButton*>("Label3")->text();
        // The condition: from 1 June on.
        view->grid()->setFocus();
        // From column 2 of the date row the operator and then the date are typed, each Enter of
        // typeCell passing to the next cell.
        view->grid()->setCurrentCell(dateRow, 2);
        typeCell(">=");
        typeCell("01/06/2026");
        photograph(w, "precios.png");
        altKey(Qt::Key_A);
    });
    h.session.showModal(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    EXPECT_EQ(mode, "Porcentaje %");
    EXPECT_FALSE(window.visible);
    // Two records changed: B and C, the ones dated on or after 1 June.
    EXPECT_EQ(window.changed, 2);
    // Opened on the ICLPRO tag so the rows come out by product key, A, B, C, as the expected list
    // assumes.
    auto t = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Inventar.dbf", {"ICLPRO"});
    std::vector<std::string> got;
    for (t->first(); !t->eof(); t->next())
        got.push_back(t->text("CLPRO_I") + " " + t->text("PPUBL_I") + " " + t->text("PLIS2_I"));
    // 10 % over 50 gives 55.00 in PPUBL_I for B and C, while A, dated in May, keeps 50.00, and
    // PLIS2_I stays 50.00 everywhere.
    EXPECT_EQ(got, (std::vector<std::string>{"A 50.00 50.00", "B 55.00 50.00", "C 55.00 50.00"}));
}
