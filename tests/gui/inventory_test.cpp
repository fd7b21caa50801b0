// The movement window on the demo company, from the keyboard: Ctrl+N, the header walked with
// Enter, a line typed into the grid (the product fills its description, cost and price), Guardar.
// With KALDEX_SCREENSHOT_DIR set the window is photographed into that folder as movimientos.png
// (docs/screens/ holds the one in the documentation).
#include "guitest.h"

#include "demo/demo.h"
#include "inventory/movimientos.h"
#include "shell/windownames.h"
#include "store/catalog.h"
#include "store/table.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

struct Product
{
    std::string key;
    double stock = 0;
};

Product firstProduct(const std::string& dataFolder)
{
    store::OpenOptions options;
    options.tag = "ICLPRO";
    auto t = store::openTable(base::FileSystem::real(), dataFolder, "Inventar.dbf", options);
    t->first();
    return {t->text("CLPRO_I"), t->number("EXIST_I")};
}

void settle()
{
    QTest::qWait(30);
}

// A key as the person presses it: to the focused field, or to the window when none has the focus.
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
    settle();
}

// Types a cell as the person does: the first key opens the cell's editor, the rest go into it,
// Enter hands the text over.
void typeCell(QTableWidget* grid, const QString& text)
{
    QTest::keyClicks(grid, text.left(1));
    settle();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid) << "no cell editor opened";
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
}

} // namespace

TEST(GuiInventory, AMovementIsEnteredAndSavedFromTheKeyboard)
{
    GuiHarness h;
    base::FileSystem& fs = base::FileSystem::real();
    demo::fillDemoCompany(fs, h.inst.dataFolder, 20, 7);
    store::createScratchTables(fs, h.inst.programFolder);
    demo::installProgramFiles(fs, h.inst.programFolder);
    const Product product = firstProduct(h.inst.dataFolder);
    ASSERT_FALSE(product.key.empty());

    h.start("admin");
    h.activateMain();
    QTest::keyClick(h.main, Qt::Key_F12); // Inventario > Mov. al Inventario
    QWidget* w = visibleTopLevel(shell::win::kMovimientosInventario);
    ASSERT_NE(w, nullptr);
    auto& controller = h.session.registry().as<inventory::TFormaMovimientosInventario>();
    EXPECT_FALSE(controller.EditCLDOC_MI.empty()) << "the window opens on the last document";
    const std::string last = controller.EditCLDOC_MI;

    w->activateWindow();
    // Shortcuts need the window active, not only its platform window.
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->isActiveWindow(); }, 5000))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none") << " "
        << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName().toStdString() : "");
    ASSERT_TRUE(w->findChild<QPushButton*>("BotonNuevo")->isEnabled());
    press(w, Qt::Key_N, Qt::ControlModifier); // Nuevo
    ASSERT_TRUE(controller.entering());
    EXPECT_EQ(controller.EditCLDOC_MI, std::to_string(std::stoll(last) + 1));
    auto* fecha = w->findChild<QLineEdit*>("EditFEDOC_MI");
    EXPECT_EQ(fecha->text(), "12/12/2026");
    EXPECT_TRUE(fecha->hasFocus());

    // Fecha, Número, Cliente/Proveedor, Almacén: Enter walks to the reference.
    for (int i = 0; i < 4; ++i) {
        press(w, Qt::Key_Return);
    }
    auto* referencia = w->findChild<QLineEdit*>("EditREFMO_MI");
    ASSERT_TRUE(referencia->hasFocus());
    QTest::keyClicks(referencia, "AJUSTE 12");
    QTest::keyClick(referencia, Qt::Key_Return);
    settle();
    auto* tipo = w->findChild<QLineEdit*>("EditTIMOV_MI");
    ASSERT_TRUE(tipo->hasFocus());
    QTest::keyClicks(tipo, "52");
    settle();
    EXPECT_EQ(w->findChild<QLabel*>("TIPMOV")->text(), "Entrada por Ajuste de Inventario");
    QTest::keyClick(tipo, Qt::Key_Return);
    settle();

    // The grid: the quantity first (the key column sends an empty quantity back).
    auto* lines = w->findChild<QTableWidget*>("Detalle");
    ASSERT_TRUE(lines->isVisible());
    ASSERT_TRUE(lines->hasFocus());
    EXPECT_EQ(lines->currentColumn(), 0);
    typeCell(lines, "4");
    EXPECT_EQ(lines->currentColumn(), 1);
    typeCell(lines, QString::fromStdString(product.key));
    EXPECT_EQ(lines->currentColumn(), 3) << "the product filled its line; on to the cost";
    EXPECT_FALSE(lines->item(0, 2)->text().isEmpty());
    QTest::keyClick(lines, Qt::Key_Return); // the price
    settle();
    QTest::keyClick(lines, Qt::Key_Return); // the amount, back to the quantity
    settle();
    EXPECT_EQ(lines->currentColumn(), 0);
    EXPECT_FALSE(lines->item(0, 5)->text().isEmpty());

    if (QByteArray folder = qgetenv("KALDEX_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        EXPECT_TRUE(w->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("movimientos.png")));
    }

    press(w, Qt::Key_G, Qt::ControlModifier); // Guardar
    EXPECT_FALSE(controller.entering());
    EXPECT_TRUE(w->findChild<QTableWidget*>("DetalleConsulta")->isVisible());
    EXPECT_EQ(w->findChild<QTableWidget*>("DetalleConsulta")->rowCount(), 1);
    EXPECT_EQ(firstProduct(h.inst.dataFolder).stock, product.stock + 4);

    w->findChild<QPushButton*>("BotonSalir")->click();
    settle();
    EXPECT_FALSE(w->isVisible());
}
