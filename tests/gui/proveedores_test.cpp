// The supplier window driven from the keyboard: opened from the main window (Ctrl+P), a new
// supplier typed field after field with a warning on a wrong RFC, saved, then its monthly
// purchases chart, saved as a PNG file, and the supplier's contacts.
#include "guitest.h"

#include "catalogues/gridviews.h"
#include "catalogues/proveedoview.h"

#include "catalogues/proveedo.h"
#include "demo/demo.h"
#include "shell/windownames.h"
#include "store/catalog.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

namespace {

void installTables(GuiHarness& h)
{
    base::FileSystem& fs = base::FileSystem::real();
    store::createCompanyTables(fs, h.inst.dataFolder);
    demo::installProgramFiles(fs, h.inst.programFolder);
    // One supplier, P100, with charges of 2500, and three purchases dated the 10th: two in
    // February (1200 + 300.4 = 1500.4) and one in July (800).
    auto suppliers = store::openTable(fs, h.inst.dataFolder, "Proveedo.dbf");
    suppliers->append();
    suppliers->setText("CLAVE_P", "P100");
    suppliers->setText("NOMBR_P", "Aceros del Norte");
    suppliers->setNumber("CARGO_P", 2500);
    suppliers->post();
    auto purchases = store::openTable(fs, h.inst.dataFolder, "Comprase.dbf");
    struct
    {
        int month;
        double total;
    } bought[] = {{2, 1200}, {2, 300.4}, {7, 800}};
    for (int i = 0; i < 3; ++i) {
        purchases->append();
        purchases->setNumber("CLDOC_O", i + 1);
        purchases->setText("CLPRV_O", "P100");
        purchases->setDate("FEDOC_O", base::Date{2026, bought[i].month, 10});
        purchases->setNumber("IMDOC_O", bought[i].total);
        purchases->post();
    }
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Sends the key to the focused widget, or to the active window when nothing has focus. A
    // failed ASSERT here only leaves the helper; the test goes on.
    QWidget* w = focused() ? focused() : QApplication::activeWindow();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, modifiers);
}

void type(const QString& text)
{
    ASSERT_NE(focused(), nullptr);
    QTest::keyClicks(focused(), text);
    // The Return after each text moves focus to the next field, as the focus checks after these
    // calls show.
    QTest::keyClick(focused(), Qt::Key_Return);
}

void backTo(GuiHarness& h, QWidget* window)
{
    // Waits until the queued message is handled and the supplier window is active again, so the
    // following keys reach it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); }, 5000));
}

} // namespace

TEST(GuiProveedores, ASupplierItsChartAndItsContactsFromTheKeyboard)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    h.activateMain();
    QTest::keyClick(h.main, Qt::Key_P, Qt::ControlModifier);
    // Ctrl+P on the main window opens the suppliers window, which is found by its window name
    // among the visible top-level windows.
    auto* view = qobject_cast<gui::ProveedoView*>(visibleTopLevel(shell::win::kProveedo));
    ASSERT_NE(view, nullptr);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isActiveWindow(); }, 5000));
    auto& proveedo = static_cast<catalogues::TFormaProveedo&>(view->controller());
    EXPECT_EQ(view->windowTitle(), "Proveedores");
    EXPECT_EQ(view->editor(1)->text(), "P100");
    // Charges are shown as money, padded after the sign.
    EXPECT_EQ(view->findChild<QLabel*>("Cargo")->text(), "Cargos $      2,500.00");
    QRect room = view->screen()->availableGeometry();
    // The whole frame, title bar included, must fit in the screen's available height.
    EXPECT_LE(view->frameGeometry().height(), room.height()) << "fits a 1366x768 screen";

    // Ctrl+N: a new supplier; leaving a wrong RFC names what is wrong and goes on.
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(focused(), view->editor(1));
    type("P200");
    type("Ferretera del Bajio");
    type("477 123 4567");
    EXPECT_EQ(focused(), view->findChild<QLineEdit*>("EditRFCXX_P"));
    QStringList messages;
    // Message texts are collected before the RFC is typed, since leaving that field raises the
    // warning.
    h.modals.expectMessage(&messages);
    type("FBA0503157Z1");
    backTo(h, view);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.value(0).contains("dígito verificador")) << messages.value(0).toStdString();
    // After the warning, focus still moves on to the next editor, so a wrong RFC does not block
    // entry.
    EXPECT_EQ(focused(), view->editor(5));
    type("Av. Juarez 120");
    press(Qt::Key_G, Qt::ControlModifier);
    // Ctrl+G saves the new supplier and returns the controller to Browsing, with the RFC kept
    // exactly as typed.
    EXPECT_EQ(proveedo.mode(), catalogues::Mode::Browsing);
    EXPECT_EQ(view->editor(1)->text(), "P200");
    EXPECT_EQ(view->findChild<QLineEdit*>("EditRFCXX_P")->text(), "FBA0503157Z1") << "kept all the same";

    // Page Up back to the supplier with purchases, then its chart page.
    press(Qt::Key_PageUp);
    EXPECT_EQ(view->editor(1)->text(), "P100");
    // The same command switches between the data page (index 0) and the chart page (index 1).
    view->action("Grafica1")->trigger();
    EXPECT_EQ(view->folder()->currentIndex(), 1);
    auto* series = qobject_cast<QBarSeries*>(view->chart()->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->barSets().size(), 1);
    QBarSet* bars = series->barSets().at(0);
    // Twelve bars, one per month, where the bar index is the month minus one. February at index 1
    // sums 1200 + 300.4, July at index 6 holds 800, and January stays 0.
    ASSERT_EQ(bars->count(), 12);
    EXPECT_DOUBLE_EQ(bars->at(1), 1500.4);
    EXPECT_DOUBLE_EQ(bars->at(6), 800);
    EXPECT_DOUBLE_EQ(bars->at(0), 0);
    EXPECT_EQ(view->chart()->chart()->title(), "Compras por Mes de P100 Aceros del Norte");

    QString png = QString::fromStdString(h.dir.path()) + "/compras.png";
    ASSERT_TRUE(view->saveChart(png));
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 600);
    bool drawn = false;
    // Samples every fourth pixel for any colour other than white, which proves the saved chart is
    // not blank.
    for (int y = 0; y < image.height() && !drawn; y += 4)
        for (int x = 0; x < image.width() && !drawn; x += 4)
            drawn = image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(drawn);

    // The data page again from the same command, and the contacts of the supplier on screen.
    view->action("Grafica1")->trigger();
    EXPECT_EQ(view->folder()->currentIndex(), 0);
    h.modals.expect(shell::win::kContactosProveedor, [](QWidget* w) {
        // The contacts window's title carries the key of the supplier on screen.
        EXPECT_EQ(w->windowTitle(), "Contactos del Proveedor - P100");
        w->close();
    });
    view->action("SpeedButton1")->trigger();
    backTo(h, view);
    view->close();
    EXPECT_FALSE(view->isVisible());
}
