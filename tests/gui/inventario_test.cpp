// The product window from the keyboard, as a person uses it: open it from the main window, enter
// a product field after field (F2 for the costing type), save, change it, and the product lookup
// that the line grids open.
#include "guitest.h"

#include "catalogues/catalogueview.h"
#include "catalogues/gridmodel.h"
#include "catalogues/gridviews.h"

#include "catalogues/conproduct.h"
#include "catalogues/inventario.h"
#include "demo/demo.h"
#include "shell/windownames.h"
#include "store/catalog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the inventory catalogue view from the keyboard over two seeded products, one with
// negative stock, then closes it and checks the fields written to Inventar.dbf. A second test
// answers the product lookup and checks the key it returns. press sends to the focused widget or,
// lacking one, to the active window, and type adds Enter after the text. Each step of the field
// walk therefore depends on where the previous Enter left the focus. Modal windows opened by F2, a
// double click or an action are answered by scripts queued first, and backTo waits for them and
// for the catalogue to be active again.
void installProducts(GuiHarness& h)
{
    store::createCompanyTables(base::FileSystem::real(), h.inst.dataFolder);
    demo::installProgramFiles(base::FileSystem::real(), h.inst.programFolder);
    auto products = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Inventar.dbf");
    struct P
    {
        const char* key;
        const char* description;
        double stock;
    } rows[] = {{"ALI-100", "Alicate de electricista 8 pulg", -3}, {"BRO-200", "Broca para concreto 1/4", 25}};
    for (const auto& p : rows) {
        products->append();
        products->setText("CLPRO_I", p.key);
        products->setText("DSCPR_I", p.description);
        products->setNumber("EXIST_I", p.stock);
        // Both products start as PROM, so the F2 list opens with PROM marked.
        products->setText("TICOS_I", "PROM");
        products->post();
    }
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Falls back to the active window when nothing has focus, so a key is never lost.
    QWidget* w = focused() ? focused() : QApplication::activeWindow();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, modifiers);
}

void type(const QString& text)
{
    ASSERT_NE(focused(), nullptr);
    QTest::keyClicks(focused(), text);
    QTest::keyClick(focused(), Qt::Key_Return);
}

gui::CatalogueView* openProducts(GuiHarness& h)
{
    h.activateMain();
    QTest::keyClick(h.main, Qt::Key_F9);
    // F9 opens the inventory; it is found by object name among visible top-level windows, and null
    // is returned when it did not open.
    auto* view = qobject_cast<gui::CatalogueView*>(visibleTopLevel(shell::win::kInventario));
    if (view) {
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->isActiveWindow(); }, 5000));
    }
    return view;
}

void backTo(GuiHarness& h, QWidget* window)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    // First the scripts, then the window's activation, so later keys reach it.
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); }, 5000));
}

} // namespace

TEST(GuiInventario, AProductFromTheKeyboardAlone)
{
    GuiHarness h;
    installProducts(h);
    h.start("admin");
    gui::CatalogueView* view = openProducts(h);
    ASSERT_NE(view, nullptr);
    auto& w = static_cast<catalogues::TFormaInventario&>(view->controller());
    EXPECT_EQ(view->windowTitle(), "Inventario");
    EXPECT_EQ(view->editor(1)->text(), "ALI-100");
    EXPECT_EQ(view->findChild<QLineEdit*>("EditEXIST_I")->text(), "0.000") << "stock is never shown negative";
    // Cargo shows the key's length: ALI-100 has 7 characters.
    EXPECT_EQ(view->findChild<QLabel*>("Cargo")->text(), "Caracteres 7");
    for (const char* name : {"ImprimeCdigo1", "ConfiguraClave1", "ActualizaPrecios1"})
        EXPECT_NE(view->action(name), nullptr) << name;
    press(Qt::Key_PageDown);
    EXPECT_EQ(view->editor(1)->text(), "BRO-200");

    // Ctrl+N: the key, then Enter from field to field.
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(focused(), view->editor(1));
    QTest::keyClicks(focused(), "MAR-16");
    EXPECT_EQ(view->findChild<QLabel*>("Cargo")->text(), "Caracteres 6") << "the length follows the typing";
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(focused(), view->findChild<QLineEdit*>("DBEdit1"));
    type("7501234567893");
    type("Martillo de una 16 oz");
    type("PZ");
    EXPECT_EQ(focused(), view->findChild<QLineEdit*>("EditLIPRO_I"));
    // The loop bounds number the inputs along the walk: seven Down presses go from the fifth,
    // EditLIPRO_I, to the twelfth, EditTICOS_I.
    for (int i = 5; i < 12; ++i)
        press(Qt::Key_Down);
    ASSERT_EQ(focused(), view->findChild<QLineEdit*>("EditTICOS_I"));
    // F2: the costing types, PROM marked; the first is taken with Enter.
    QString marked;
    h.modals.expect(shell::win::kEleccion, [&](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>("Lista");
        marked = list->currentItem() ? list->currentItem()->text() : QString();
        // Home then Enter takes the first entry, PEPS, not the marked PROM.
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Return);
    });
    press(Qt::Key_F2);
    backTo(h, view);
    EXPECT_EQ(marked, "PROM");
    EXPECT_EQ(view->findChild<QLineEdit*>("EditTICOS_I")->text(), "PEPS");
    EXPECT_EQ(focused(), view->findChild<QLineEdit*>("EditTICOS_I"));
    // Ten Enters lead from input 12 to input 22, the public price.
    for (int i = 12; i < 22; ++i)
        press(Qt::Key_Return);
    ASSERT_EQ(focused(), view->findChild<QLineEdit*>("EditPPUBL_I"));
    QTest::keyClicks(focused(), "185.5");
    // Six more Enters reach input 28, EditVANCA_I, the last of the walk.
    for (int i = 22; i < 28; ++i)
        press(Qt::Key_Return);
    EXPECT_EQ(focused(), view->findChild<QLineEdit*>("EditVANCA_I"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), view->editor(1)) << "past the last input the walk starts again at the key";
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(w.mode(), catalogues::Mode::Browsing);
    EXPECT_EQ(view->editor(1)->text(), "MAR-16");
    // After saving, 185.5 is shown as currency, $185.50.
    EXPECT_EQ(view->findChild<QLineEdit*>("EditPPUBL_I")->text(), "$185.50");
    EXPECT_TRUE(view->editor(1)->isReadOnly()) << "the panel is locked";

    // Ctrl+M: the description changes; the check boxes are not in the walk but keep their state.
    press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(focused(), view->editor(1));
    // Two Enters move from the key past DBEdit1 to the description, which is then selected so
    // typing replaces it.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    view->findChild<QLineEdit*>("EditDSCPR_I")->selectAll();
    type("Martillo de una curva 16 oz");
    // Clicked with the mouse since the check box is outside the walk; KITXX_I later reads S.
    view->findChild<QCheckBox*>("Kit")->click();
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(w.mode(), catalogues::Mode::Browsing);
    EXPECT_TRUE(view->findChild<QCheckBox*>("Kit")->isChecked());

    // Browsing, a double click on the picture opens the viewer; this product has no picture.
    QString said;
    h.modals.expect(shell::win::kImagen, [&](QWidget* viewer) {
        said = viewer->findChild<QLabel*>("Texto")->text();
        EXPECT_FALSE(viewer->findChild<QPushButton*>("Imprimir1")->isEnabled());
        QTest::keyClick(viewer, Qt::Key_Escape);
    });
    QTest::mouseDClick(view->findChild<QLabel*>("PanelImagen"), Qt::LeftButton);
    backTo(h, view);
    EXPECT_EQ(said, QString::fromUtf8("No Tiene Imágen"));

    // Imprime Código: the label program is not beside the test program.
    QStringList messages;
    h.modals.expectMessage(&messages);
    view->action("ImprimeCdigo1")->trigger();
    backTo(h, view);
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("No Se Puede Utilizar el Código de Barras")});

    view->close();
    // The window's tables are closed before the file is opened again to check it.
    w.closeTables();
    auto table = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Inventar.dbf");
    table->setTag("ICLPRO");
    // On the ICLPRO tag findKey looks up by product key.
    ASSERT_TRUE(table->findKey(store::Value{std::string("MAR-16")}));
    EXPECT_EQ(table->text("DSCPR_I"), "Martillo de una curva 16 oz");
    EXPECT_EQ(table->text("CODIG_I"), "7501234567893");
    EXPECT_EQ(table->text("TICOS_I"), "PEPS");
    EXPECT_EQ(table->text("KITXX_I"), "S");
    EXPECT_EQ(table->number("PPUBL_I"), 185.5);
    ASSERT_TRUE(table->findKey(store::Value{std::string("ALI-100")}));
    EXPECT_EQ(table->number("EXIST_I"), 0.0);
}

TEST(GuiInventario, TheProductLookupFollowsTheTypingAndEnterPicks)
{
    GuiHarness h;
    installProducts(h);
    h.start("admin");
    auto& lookup = h.session.registry().as<catalogues::TFormaConProduct>();
    QString title, underCursor;
    int rows = 0;
    h.modals.expect(shell::win::kConProduct, [&](QWidget* w) {
        auto* view = static_cast<gui::LookupView*>(w);
        title = w->windowTitle();
        rows = view->grid()->model()->rowCount();
        view->search()->setFocus();
        QTest::keyClicks(view->search(), "BR");
        // After BR the current row is the first matching key, read from column 0 of that row.
        underCursor = view->grid()->model()->index(view->grid()->currentIndex().row(), 0).data().toString();
        QTest::keyClick(view->search(), Qt::Key_Return);
    });
    // ask opens the lookup modally and returns the picked product, or no value; the script has
    // already run when it returns.
    auto picked = lookup.ask(catalogues::TFormaConProduct::Asker::Facturas, "A");
    EXPECT_TRUE(h.modals.done());
    EXPECT_EQ(title, "Catalogo de Productos");
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(underCursor, "BRO-200");
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->key, "BRO-200");
}
