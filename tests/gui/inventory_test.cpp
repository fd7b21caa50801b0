// The movement window on the demo company, from the keyboard: Ctrl+N, the header walked with
// Enter, a line typed into the grid (the product fills its description, cost and price), Guardar.
// With KALDEX_SCREENSHOT_DIR set the window is photographed into that folder as movimientos.png
// (docs/screens/ holds the one in the documentation).
#include "guitest.h"

#include "catalogues/catalogue.h"
#include "demo/demo.h"
#include "inventory/comovinv.h"
#include "inventory/costeo.h"
#include "inventory/movimientos.h"
#include "shell/windownames.h"
#include "store/catalog.h"
#include "store/table.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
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

void photograph(QWidget* window, const char* name)
{
    QByteArray folder = qgetenv("KALDEX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name))));
}

// Alt and a control's underlined letter, to whatever has the focus.
void altKey(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << key;
    QTest::keyClick(target, key, Qt::AltModifier);
    QTest::qWait(250);
}

// What the costing window must show for one product, read straight from the movements file:
// types from 51 up are entries, the rest exits; lines without quantity are not listed.
struct ProductMovements
{
    int lines = 0;
    double entries = 0;
    double exits = 0;
};

ProductMovements movementsOf(const std::string& dataFolder, const std::string& product)
{
    auto t = store::openTable(base::FileSystem::real(), dataFolder, "MOVINVEN.DBF", {});
    ProductMovements m;
    for (t->first(); !t->eof(); t->next()) {
        if (t->text("CLPRO_MI") != product || t->number("CANTI_MI") == 0)
            continue;
        ++m.lines;
        (t->integer("TIMOV_MI") >= 51 ? m.entries : m.exits) += t->number("CANTI_MI");
    }
    return m;
}

// The amount as the costing labels show it, without the word before it.
double labelAmount(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit() || c == '.' || c == '-')
            digits += c;
    return digits.toDouble();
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

TEST(GuiInventory, CostingOneProductFromTheKeyboardAddsItsMovements)
{
    GuiHarness h;
    base::FileSystem& fs = base::FileSystem::real();
    demo::fillDemoCompany(fs, h.inst.dataFolder, 60, 11);
    store::createScratchTables(fs, h.inst.programFolder);
    demo::installProgramFiles(fs, h.inst.programFolder);
    // The product with the most movements, so the range has something to leave out.
    std::string product;
    ProductMovements expected;
    {
        auto t = store::openTable(fs, h.inst.dataFolder, "Inventar.dbf", {});
        for (t->first(); !t->eof(); t->next()) {
            ProductMovements m = movementsOf(h.inst.dataFolder, t->text("CLPRO_I"));
            if (m.lines > expected.lines) {
                expected = m;
                product = t->text("CLPRO_I");
            }
        }
    }
    ASSERT_GT(expected.lines, 1);

    h.start("admin");
    h.activateMain();
    QTest::keyClick(h.main, Qt::Key_F12);
    QWidget* movements = visibleTopLevel(shell::win::kMovimientosInventario);
    ASSERT_NE(movements, nullptr);
    movements->findChild<QAction*>("Utilidad1")->trigger(); // Costeo > Utilidad
    settle();
    QWidget* w = visibleTopLevel(shell::win::kCosteo);
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto& costeo = h.session.registry().as<inventory::TFormaCosteo>();

    w->findChild<QRadioButton*>("RadioButton1")->setFocus();
    altKey(Qt::Key_A); // Artículo
    EXPECT_TRUE(costeo.porArticulo());
    altKey(Qt::Key_D); // De:
    auto* de = w->findChild<QLineEdit*>("De");
    ASSERT_TRUE(de->hasFocus());
    QTest::keyClicks(de, QString::fromStdString(product));
    altKey(Qt::Key_H); // Hasta:
    auto* hasta = w->findChild<QLineEdit*>("Hasta");
    ASSERT_TRUE(hasta->hasFocus());
    QTest::keyClicks(hasta, QString::fromStdString(product));
    altKey(Qt::Key_C); // Calcular

    auto* grid = w->findChild<QTableWidget*>("Detalle");
    EXPECT_EQ(grid->rowCount(), expected.lines);
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_EQ(grid->item(r, 3)->text().trimmed(), QString::fromStdString(product).trimmed()) << r;
    EXPECT_NEAR(labelAmount(w->findChild<QLabel*>("Entradas")->text()), expected.entries, 0.005);
    EXPECT_NEAR(labelAmount(w->findChild<QLabel*>("Salidas")->text()), expected.exits, 0.005);
    EXPECT_EQ(w->findChild<QLabel*>("Utilidad")->text().toStdString(), costeo.Utilidad);
    photograph(w, "costeo.png");

    // By date, a date that is no date is refused and the grid is left as it was.
    QStringList messages;
    h.modals.expectMessage(&messages);
    altKey(Qt::Key_F); // Fecha
    EXPECT_FALSE(costeo.porArticulo());
    de->setFocus();
    de->selectAll();
    QTest::keyClicks(de, "31/02/2026");
    hasta->setFocus();
    hasta->selectAll();
    QTest::keyClicks(hasta, "31/12/2026");
    altKey(Qt::Key_C);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(catalogues::kMsgInvalidValue)});
}

TEST(GuiInventory, AMovementTypeIsAddedFromTheKeyboardAndAReservedOneIsKept)
{
    GuiHarness h;
    base::FileSystem& fs = base::FileSystem::real();
    demo::fillDemoCompany(fs, h.inst.dataFolder, 5, 3);
    demo::installProgramFiles(fs, h.inst.programFolder);
    h.start("admin");
    h.activateMain();
    QStringList messages;
    h.modals.expect(shell::win::kComovinv, [&](QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* grid = w->findChild<QTableView*>();
        ASSERT_NE(grid, nullptr);
        const int before = grid->model()->rowCount();
        grid->setFocus();
        altKey(Qt::Key_N); // Nuevo: a row at the end, the focus in its first cell
        ASSERT_EQ(grid->model()->rowCount(), before + 1);
        grid->setCurrentIndex(grid->model()->index(before, 0));
        for (const char* cell : {"60", "Entrada por Muestra"}) {
            ASSERT_NE(QApplication::focusWidget(), nullptr) << cell;
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(cell).left(1));
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(cell).mid(1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle();
        }
        // Each typed cell shows in the one new row; none is added per cell.
        ASSERT_EQ(grid->model()->rowCount(), before + 1);
        EXPECT_EQ(grid->model()->index(before, 0).data().toString().trimmed(), "60");
        EXPECT_EQ(grid->model()->index(before, 1).data().toString().trimmed(), "Entrada por Muestra");
        photograph(w, "comovinv.png");
        altKey(Qt::Key_G); // Guardar
        // The first row is a reserved type: Eliminar tells so and keeps it.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        grid->setFocus();
        h.modals.expectMessage(&messages);
        altKey(Qt::Key_E);
        ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 5000));
        EXPECT_EQ(grid->model()->rowCount(), before + 1);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        grid->setFocus();
        altKey(Qt::Key_S);
    });
    h.main->findChild<QAction*>("AltadeConceptosMovimientos1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 10000));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(inventory::kMsgReservedType)});

    store::OpenOptions options;
    options.tag = "ITIPMOV";
    auto types = store::openTable(fs, h.inst.dataFolder, "comovinv.dbf", options);
    bool found = false;
    for (types->first(); !types->eof(); types->next())
        if (types->integer("NUCON_CM") == 60) {
            found = true;
            EXPECT_EQ(types->text("DECON_CM"), "Entrada por Muestra");
        }
    EXPECT_TRUE(found) << "the new type is on disk";
}
