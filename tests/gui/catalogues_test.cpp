// The customer and salesperson windows driven from the keyboard, as a person uses them: open
// from the main window, type a new record field after field, save, find it again, change it,
// delete it.
#include "guitest.h"

#include "catalogues/catalogueview.h"
#include "catalogues/gridmodel.h"
#include "catalogues/gridviews.h"

#include "catalogues/clientes.h"
#include "config/users.h"
#include "demo/demo.h"
#include "shell/windownames.h"
#include "store/catalog.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolBar>

namespace {

// An installation with real company tables and the shipped help files.
void installTables(GuiHarness& h)
{
    // Every test starts from the same data: Cliente.dbf holds the single customer B200 and
    // Vendedor.dbf holds V01 and V02. The checks below rely on it, e.g. B200 shown on opening, two
    // records after one is added, two rows in the salesperson lookup.
    store::createCompanyTables(base::FileSystem::real(), h.inst.dataFolder);
    demo::installProgramFiles(base::FileSystem::real(), h.inst.programFolder);
    auto customers = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Cliente.dbf");
    customers->append();
    customers->setText("CLCLI_C", "B200");
    customers->setText("NOMBR_C", "Comercial Beta");
    // The charge of 1500 is what the customer window shows as "Cargos $      1,500.00" on opening.
    customers->setNumber("CARGO_C", 1500);
    customers->post();
    auto people = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Vendedor.dbf");
    // Two salespeople, so the F2 lookup grid can be expected to hold exactly 2 rows and the second
    // can be picked by typing V02.
    for (const char* key : {"V01", "V02"}) {
        people->append();
        people->setText("CLVEN_V", key);
        people->setText("NOMBR_V", std::string("Vendedor ") + key);
        people->post();
    }
}

// Asks the application afresh each time, so after a key press the test sees where the window
// itself moved the focus.
QWidget* focused()
{
    return QApplication::focusWidget();
}

// Where a key goes: the focused field, or the active window when no field has the focus (the
// data panel is off while browsing).
QWidget* keyTarget()
{
    // Without the fallback, a Ctrl shortcut pressed while browsing would have no widget to go to,
    // and the assertion in press would fail.
    return focused() ? focused() : QApplication::activeWindow();
}

// Types into the field that has the focus, then presses a key there.
void type(const QString& text, Qt::Key then = Qt::Key_Return)
{
    QWidget* w = focused();
    // An ASSERT in a void helper only leaves the helper; the failure is recorded and the calling
    // test carries on with its next step.
    ASSERT_NE(w, nullptr);
    QTest::keyClicks(w, text);
    // The default Return moves the focus to the next field in these windows; a test passes
    // Qt::Key_Tab when Tab is the path under test.
    QTest::keyClick(w, then);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Unlike type, nothing is typed first, and the key goes to keyTarget rather than only to a
    // focused field, so shortcuts still arrive while browsing.
    QWidget* w = keyTarget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, modifiers);
}

// A modal window has closed: the window that opened it is active again.
void backTo(GuiHarness& h, QWidget* window)
{
    // First every handler registered with h.modals must have run, then the opener must be active
    // again; each wait gives up after 5000 ms. On failure the message names the window that is
    // active instead, or "none".
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); }, 5000))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
}

gui::CatalogueView* openFromMain(GuiHarness& h, Qt::Key shortcut, const char* name)
{
    // The shortcut is sent to the main window, so it must be the active one or its menu would not
    // see Ctrl plus the key.
    h.activateMain();
    QTest::keyClick(h.main, shortcut, Qt::ControlModifier);
    // The window is looked up by its name; the cast gives null when no such window is visible or
    // it is not a CatalogueView, and every caller asserts on that null.
    auto* view = qobject_cast<gui::CatalogueView*>(visibleTopLevel(name));
    if (view) {
        view->activateWindow();
        // Shortcuts need the window active, not only its platform window.
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->isActiveWindow(); }, 5000));
    }
    return view;
}

} // namespace

TEST(GuiCatalogues, ACustomerFromTheKeyboardAlone)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_L, shell::win::kClientes);
    ASSERT_NE(view, nullptr);
    // The customers window's controller is taken as TFormaClientes here to reach mode() and
    // mainTable(); the cast is not checked.
    auto& clientes = static_cast<catalogues::TFormaClientes&>(view->controller());
    EXPECT_EQ(view->windowTitle(), "Clientes");
    EXPECT_EQ(view->editor(1)->text(), "B200");
    EXPECT_EQ(view->findChild<QLabel*>("Cargo")->text(), "Cargos $      1,500.00");
    // On opening the window is browsing: the fields are read-only and Guardar stays disabled until
    // an entry starts.
    EXPECT_TRUE(view->editor(1)->isReadOnly()) << "the panel is locked";
    EXPECT_FALSE(view->action("Guardar1")->isEnabled());

    // Ctrl+N: a new customer, typed field after field.
    press(Qt::Key_N, Qt::ControlModifier);
    // Ctrl+N unlocks the key editor, gives it the focus and paints it cyan (0, 255, 255), the
    // colour that marks the field being typed.
    EXPECT_EQ(focused(), view->editor(1));
    EXPECT_FALSE(view->editor(1)->isReadOnly());
    EXPECT_EQ(view->editor(1)->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_EQ(view->findChild<QLabel*>("uno")->text().isEmpty(), false);
    type("C900");
    EXPECT_EQ(focused(), view->editor(2));
    type("Comercializadora Norte");
    // Each Return moves one field on, so after three typed fields the focus is on the fourth
    // editor.
    type("55 5555 1234");
    EXPECT_EQ(focused(), view->editor(4));
    // Nine Down presses from the fourth editor must land on EditDCRED_C, and one Up from it on
    // editor 13. This ties the walk order of Down and Up to the editor numbering.
    for (int i = 4; i < 13; ++i)
        press(Qt::Key_Down);
    EXPECT_EQ(focused(), view->findChild<QLineEdit*>("EditDCRED_C"));
    type("30");
    press(Qt::Key_Up);
    EXPECT_EQ(focused(), view->editor(13));
    // Ctrl+G saves the new customer and goes back to browsing with the panel locked and the saved
    // record still shown.
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(clientes.mode(), catalogues::Mode::Browsing);
    EXPECT_TRUE(view->editor(1)->isReadOnly()) << "the panel is locked";
    EXPECT_EQ(view->editor(1)->text(), "C900");
    EXPECT_EQ(view->findChild<QLineEdit*>("EditDCRED_C")->text(), "30");

    // Ctrl+B: found again by its name, then by its key.
    auto search = [&](bool byName, const QString& text) {
        h.modals.expect(shell::win::kBusqueda, [byName, text](QWidget* w) {
            if (byName)
                w->findChild<QRadioButton*>("Nombre")->click();
            else
                w->findChild<QRadioButton*>("Clave")->click();
            typeAndEnter(w, "Texto", text);
        });
        press(Qt::Key_B, Qt::ControlModifier);
        backTo(h, view);
    };
    // "Comercial B" matches only B200 (Comercial Beta), not Comercializadora Norte, although both
    // names start with "Comercial". "C9" then finds C900 by the start of its key.
    search(true, "Comercial B");
    EXPECT_EQ(view->editor(1)->text(), "B200");
    search(false, "C9");
    EXPECT_EQ(view->editor(1)->text(), "C900");
    EXPECT_EQ(view->editor(2)->text(), "Comercializadora Norte");

    // Ctrl+M: the name changes.
    press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(focused(), view->editor(1));
    press(Qt::Key_Return);
    view->editor(2)->selectAll();
    type("Comercializadora del Norte");
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(view->editor(2)->text(), "Comercializadora del Norte");

    // Eliminar asks first; Enter keeps the record, "Sí" deletes it.
    h.modals.expect(shell::win::kAdvertencia, [](QWidget* w) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
    });
    view->action("Eliminar1")->trigger();
    backTo(h, view);
    EXPECT_EQ(view->editor(1)->text(), "C900");
    EXPECT_EQ(clientes.mainTable()->recordCount(), 2);
    h.modals.expect(shell::win::kAdvertencia,
                    [](QWidget* w) { w->findChild<QPushButton*>(QString::fromUtf8("BotonSí"))->click(); });
    // The second Eliminar is answered with "Sí"; the window then shows B200, the only record left.
    view->action("Eliminar1")->trigger();
    backTo(h, view);
    EXPECT_EQ(view->editor(1)->text(), "B200");

    // Closing leaves nothing behind: the file holds the customer that was there.
    view->close();
    EXPECT_FALSE(view->isVisible());
    // The window's tables are closed before the file is opened again directly. The direct read
    // must find only B200, so the delete reached the file.
    clientes.closeTables();
    auto table = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Cliente.dbf");
    EXPECT_EQ(table->recordCount(), 1);
    EXPECT_EQ(table->text("CLCLI_C"), "B200");
}

TEST(GuiCatalogues, AnEmptyKeyIsRefusedAndClosingAsksToSave)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_L, shell::win::kClientes);
    ASSERT_NE(view, nullptr);
    press(Qt::Key_N, Qt::ControlModifier);
    // expectMessage collects the texts of the message boxes shown, so the exact wording can be
    // compared once the box is gone.
    QStringList messages;
    h.modals.expectMessage(&messages);
    // Return on an empty key in a new entry is refused, and the focus index stays 1, the key
    // field.
    press(Qt::Key_Return);
    backTo(h, view);
    EXPECT_EQ(messages, QStringList{"Es Necesario Escribir una Clave..."});
    EXPECT_EQ(view->controller().focusIndex, 1);

    // Escape abandons the entry and leaves the window open.
    auto& controller = view->controller();
    // Escape in a new entry drops it; the record shown before, B200, comes back.
    press(Qt::Key_Escape);
    EXPECT_EQ(controller.mode(), catalogues::Mode::Browsing);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->editor(1)->text(), "B200");

    // A change is abandoned the same way, by Escape or by its menu command.
    for (bool byMenu : {false, true}) {
        press(Qt::Key_M, Qt::ControlModifier);
        EXPECT_TRUE(view->action("CancelaMovimiento1")->isEnabled());
        press(Qt::Key_Return);
        view->editor(2)->selectAll();
        QTest::keyClicks(focused(), "Otro nombre");
        if (byMenu)
            view->action("CancelaMovimiento1")->trigger();
        else
            press(Qt::Key_Escape);
        EXPECT_EQ(controller.mode(), catalogues::Mode::Browsing) << byMenu;
        EXPECT_EQ(view->editor(2)->text(), "Comercial Beta") << byMenu;
        EXPECT_FALSE(view->action("CancelaMovimiento1")->isEnabled());
    }

    // Closing with an entry pending asks; the prompt's "No" drops it.
    press(Qt::Key_N, Qt::ControlModifier);
    // "No" closes the window without saving the new entry, so the file still holds only the one
    // customer.
    h.modals.expect(shell::win::kCerrar, [](QWidget* w) { w->findChild<QPushButton*>("BotonNo")->click(); });
    view->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    EXPECT_FALSE(view->isVisible());
    view->controller().closeTables();
    EXPECT_EQ(store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Cliente.dbf")->recordCount(), 1);
}

TEST(GuiCatalogues, F2OnTheSalespersonKeyPicksFromTheLookupGrid)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_L, shell::win::kClientes);
    ASSERT_NE(view, nullptr);
    press(Qt::Key_M, Qt::ControlModifier);
    // The click gives the salesperson editor the focus, and F2 in that field opens the salesperson
    // lookup.
    QLineEdit* vendedor = view->findChild<QLineEdit*>("EditCLVEN_C");
    QTest::mouseClick(vendedor, Qt::LeftButton);
    EXPECT_EQ(focused(), vendedor);
    int rows = 0;
    h.modals.expect(shell::win::kConVendedores, [&](QWidget* w) {
        auto* lookup = static_cast<gui::LookupView*>(w);
        EXPECT_EQ(w->windowTitle(), "Consulta Catalogo de Vendedores");
        // The count is taken inside the handler while the lookup is open: V01 and V02 give 2.
        rows = lookup->grid()->model()->rowCount();
        QTest::keyClicks(lookup->search(), "V02");
        // Typing V02 in the search box moves the grid to that row, and Return on the grid picks it
        // and closes the lookup.
        QTest::keyClick(lookup->grid(), Qt::Key_Return);
    });
    press(Qt::Key_F2);
    backTo(h, view);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(vendedor->text(), "V02");
    EXPECT_EQ(focused(), vendedor);
    press(Qt::Key_G, Qt::ControlModifier);
    view->controller().closeTables();
    auto table = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Cliente.dbf");
    EXPECT_EQ(table->text("CLVEN_C"), "V02");
    // Saving also stores the picked salesperson's name from Vendedor.dbf next to the key, in
    // NOMVE_C.
    EXPECT_EQ(table->text("NOMVE_C"), "Vendedor V02");
}

TEST(GuiCatalogues, SalespeopleUseTheSameWindowWithTheirOwnFields)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_E, shell::win::kVendedor);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), "Vendedores");
    EXPECT_EQ(view->editor(1)->maxLength(), 5) << "the width the file declares";
    EXPECT_EQ(view->findChild<QLineEdit*>("EditSTATU_V"), view->editor(3));
    // The salespeople window has no SpeedButton1, the toolbar action that opens the contacts
    // window in the customer tests.
    EXPECT_EQ(view->toolbar()->findChild<QWidget*>("SpeedButton1"), nullptr);
    // PageDown moves one record on, from V01 to V02.
    press(Qt::Key_PageDown);
    EXPECT_EQ(view->editor(1)->text(), "V02");

    // A right-button press on Cambios shows its topic, 5 for salespeople; any key closes it.
    QTest::mouseClick(view->toolbar()->findChild<QWidget*>("BotonCambios"), Qt::RightButton);
    QWidget* popup = visibleTopLevel(shell::win::kDescribe);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->findChild<QLabel*>("Texto")->text().startsWith("Modificar\n"));
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    // Closing the popup leaves the view inactive, and the shortcuts below need it active.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isActiveWindow(); }, 5000));
    press(Qt::Key_M, Qt::ControlModifier);
    // Three Returns walk from the key to the fourth editor; its old value is selected so typing
    // replaces it.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Return);
    view->editor(4)->selectAll();
    type("4.5");
    EXPECT_EQ(focused(), view->editor(5));
    press(Qt::Key_G, Qt::ControlModifier);
    // The typed 4.5 is shown back after saving with two decimals.
    EXPECT_EQ(view->editor(4)->text(), "4.50");
}

TEST(GuiCatalogues, TheCustomerLookupReadsRowsAsItScrollsAndFollowsTheTypedKey)
{
    GuiHarness h;
    installTables(h);
    {
        // The inner block releases this handle on Cliente.dbf before the session starts.
        auto customers = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Cliente.dbf");
        for (int i = 0; i < 1000; ++i) {
            customers->append();
            // Keys are zero-padded to four digits after K, e.g. i = 5 gives K0005 and i = 500
            // gives K0500.
            customers->setText("CLCLI_C", QString("K%1").arg(i, 4, 10, QChar('0')).toStdString());
            customers->setText("NOMBR_C", "Cliente " + std::to_string(i));
            customers->post();
        }
    }
    h.start("admin");
    // The lookup is shown directly with showModal, not through a menu; the handler below drives it
    // while it is open.
    auto& lookup = h.session.registry().as<catalogues::TFormaConClientes>();
    int first = 0, scrolled = 0;
    QString afterTyping;
    h.modals.expect(shell::win::kConClientes, [&](QWidget* w) {
        auto* view = static_cast<gui::LookupView*>(w);
        QAbstractItemModel* model = view->grid()->model();
        first = model->rowCount();
        view->grid()->setFocus();
        // Ctrl+End then PageUp makes the grid move far down, which must make it read rows beyond
        // the first chunk.
        QTest::keyClick(view->grid(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view->grid(), Qt::Key_PageUp);
        scrolled = model->rowCount();
        view->search()->setFocus();
        // "K05" moves the current row to the first key that starts with those characters: K0500,
        // since K0050 starts with K00.
        QTest::keyClicks(view->search(), "K05");
        afterTyping = model->index(view->grid()->currentIndex().row(), 0).data().toString();
        // Return in the search box picks the current row, which shows in the lookup's tag (1) and
        // picked key.
        QTest::keyClick(view->search(), Qt::Key_Return);
    });
    h.session.showModal(lookup);
    EXPECT_TRUE(h.modals.done());
    // Of the 1001 customers, fewer than 200 rows may be read on opening.
    EXPECT_LT(first, 200) << "the grid opens with the first rows only";
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(afterTyping, "K0500");
    EXPECT_EQ(lookup.tag, 1);
    EXPECT_EQ(lookup.picked.key, "K0500");
}

TEST(GuiCatalogues, ContactsOfTheCustomerAreTypedIntoTheirGrid)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_L, shell::win::kClientes);
    ASSERT_NE(view, nullptr);
    QStringList cells;
    h.modals.expect(shell::win::kContactos, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Contactos - B200");
        // BotonNuevo starts a contact row and puts the focus in its name cell, so the typing below
        // needs no click.
        w->findChild<QPushButton*>("BotonNuevo")->click();
        // Typing goes into the new contact's name.
        QTest::keyClicks(QApplication::focusWidget(), "Laura Perez");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto* grid = static_cast<gui::ContactsView*>(w)->grid();
        // The cell hands its text over from the event loop.
        EXPECT_TRUE(QTest::qWaitFor([grid] { return !grid->model()->index(0, 1).data().toString().isEmpty(); }, 2000));
        // Column 0 holds the customer's key, filled in by the window; column 1 holds the typed
        // name.
        for (int c = 0; c < 2; ++c)
            cells << grid->model()->index(0, c).data().toString();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    // SpeedButton1 is a toolbar action, so it is triggered directly rather than clicked.
    for (QAction* a : view->toolbar()->actions())
        if (a->objectName() == "SpeedButton1")
            a->trigger();
    backTo(h, view);
    EXPECT_EQ(cells, (QStringList{"B200", "Laura Perez"}));
    // The contacts window stays registered after it closes; its tables are closed through the
    // registry before ContClie.dbf is read directly.
    h.session.registry().get(shell::win::kContactos).closeTables();
    auto contacts = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "ContClie.dbf");
    EXPECT_EQ(contacts->recordCount(), 1);
    EXPECT_EQ(contacts->text("COBRA_C"), "Laura Perez");
}

namespace {

// A catalogue with the field kinds the supplier and product windows need.
const catalogues::CatalogueSpec& kindsSpec()
{
    // Static, so the reference handed to CatalogueWindow stays valid for the window's whole life.
    // The key field reports every keystroke (eachKey). The costing field offers three choices with
    // PROM preselected. The check box and the picture are left out of the keyboard walk (inWalk
    // false).
    static const catalogues::CatalogueSpec spec{
        .className = "TFormaArticulos",
        .caption = "Artículos",
        .mainFile = "Articulo.dbf",
        .keyTag = "ICLAVEX",
        .nameTag = "ICLAVEX",
        .keyField = "CLAVE_X",
        .fields =
            {
                {.editor = "EditCLAVE_X", .field = "CLAVE_X", .caption = "Clave:", .eachKey = true},
                {.editor = "EditTICOS_X",
                 .field = "TICOS_X",
                 .caption = "Tipo de costeo:",
                 .choiceCaption = "Control",
                 .choices = {"PEPS", "UEPS", "PROM"},
                 .preselected = "PROM"},
                {.editor = "EditEXIST_X",
                 .field = "EXIST_X",
                 .caption = "Existencias:",
                 .kind = catalogues::FieldKind::ReadOnly},
                {.editor = "Series",
                 .field = "SERIE_X",
                 .caption = "Números de Serie",
                 .kind = catalogues::FieldKind::Check,
                 .inWalk = false},
                {.editor = "PanelImagen",
                 .field = "IMAGE_X",
                 .caption = "Imagen:",
                 .kind = catalogues::FieldKind::Picture,
                 .inWalk = false},
            },
        .rightsModule = config::rights::kInventarios,
    };
    return spec;
}

// A bare CatalogueWindow over kindsSpec whose only addition is a record of what the key field
// reports.
class Kinds : public catalogues::CatalogueWindow
{
public:
    explicit Kinds(shell::Session& session) : CatalogueWindow(session, kindsSpec()) {}
    std::string typed; // what the key field heard, keystroke by keystroke

protected:
    // Each call appends the field's whole current text and a bar, so typing B then 7 gives
    // "B|B7|".
    void fieldTyped(int, const std::string& text) override { typed += text + "|"; }
};

} // namespace

TEST(GuiCatalogues, CheckBoxesPicturesReadOnlyFieldsAndChoicesAreDrawnFromTheFieldTable)
{
    GuiHarness h;
    installTables(h);
    store::TableDef def;
    // The field widths and types match the spec: IMAGE_X has 120 characters for the picture's
    // path, EXIST_X 12 digits with 2 decimals.
    def.fields = {{"CLAVE_X", store::FieldType::Character, 5, 0},
                  {"TICOS_X", store::FieldType::Character, 4, 0},
                  {"EXIST_X", store::FieldType::Numeric, 12, 2},
                  {"SERIE_X", store::FieldType::Character, 1, 0},
                  {"IMAGE_X", store::FieldType::Character, 120, 0}};
    // The index is named ICLAVEX, the spec's keyTag, and built on CLAVE_X.
    def.indexes = {{"ICLAVEX", "CLAVE_X", false, false, ""}};
    // An 8 by 8 red bitmap is saved in the test folder; its full path is what IMAGE_X stores and
    // what the panel's tooltip must show.
    std::string picture = h.dir.file("foto.bmp");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "BMP"));
    {
        auto t = store::createTable(base::FileSystem::real(), h.inst.dataFolder, "Articulo.dbf", def);
        t->append();
        t->setText("CLAVE_X", "A1");
        t->setNumber("EXIST_X", 12);
        t->setText("SERIE_X", "S");
        t->setText("IMAGE_X", picture);
        t->post();
    }
    h.start("admin");
    Kinds kinds(h.session);
    kinds.usuario = "0";
    // Registers the view for this class name so that session.show can build a CatalogueView for
    // the window.
    h.ui.registerView(kinds.className(), gui::viewOf<catalogues::CatalogueWindow, gui::CatalogueView>());
    h.session.show(kinds);
    auto* shown = qobject_cast<gui::CatalogueView*>(visibleTopLevel("TFormaArticulos"));
    ASSERT_NE(shown, nullptr);
    gui::CatalogueView& view = *shown;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isActiveWindow(); }, 5000));

    auto* serie = view.findChild<QCheckBox*>("Series");
    auto* panel = view.findChild<QLabel*>("PanelImagen");
    ASSERT_NE(serie, nullptr);
    ASSERT_NE(panel, nullptr);
    // The stored "S" shows as a ticked box, disabled while the panel is locked.
    EXPECT_TRUE(serie->isChecked());
    EXPECT_FALSE(serie->isEnabled()) << "the panel is locked";
    EXPECT_FALSE(panel->pixmap().isNull()) << "the stored picture is shown";
    EXPECT_EQ(panel->toolTip().toStdString(), picture);

    // Ctrl+M: the stock stays read-only, the box is ticked off, the costing type chosen by F2.
    press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(view.editor(3)->isReadOnly());
    EXPECT_FALSE(view.editor(2)->isReadOnly());
    serie->click();
    // Fields are numbered from 1 in spec order, so 4 is SERIE_X.
    EXPECT_FALSE(kinds.isChecked(4));
    QTest::mouseClick(view.editor(2), Qt::LeftButton);
    int marked = -1;
    h.modals.expect(shell::win::kEleccion, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Control");
        auto* list = w->findChild<QListWidget*>("Lista");
        marked = list->currentRow();
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
    });
    press(Qt::Key_F2);
    backTo(h, &view);
    // PROM is at index 2 of {"PEPS", "UEPS", "PROM"}; one Up moves to UEPS, which Return takes.
    EXPECT_EQ(marked, 2) << "PROM is marked when the field holds none";
    EXPECT_EQ(view.editor(2)->text(), "UEPS");

    // Every keystroke of the key reaches the window.
    QTest::mouseClick(view.editor(1), Qt::LeftButton);
    view.editor(1)->selectAll();
    QTest::keyClicks(view.editor(1), "B7");
    // selectAll makes the first keystroke replace A1 entirely, so the field reports "B" and then
    // "B7".
    EXPECT_EQ(kinds.typed, "B|B7|");
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(kinds.mode(), catalogues::Mode::Browsing);
    kinds.closeTables();
    auto t = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Articulo.dbf");
    EXPECT_EQ(t->text("CLAVE_X"), "B7");
    EXPECT_EQ(t->text("TICOS_X"), "UEPS");
    // The unticked box is saved as "N". The read-only stock keeps 12, written with its 2 decimals.
    EXPECT_EQ(t->text("SERIE_X"), "N");
    EXPECT_EQ(t->text("EXIST_X"), "12.00");
}

TEST(GuiCatalogues, AfterAMessageTheTypingGoesToTheHighlightedField)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_L, shell::win::kClientes);
    ASSERT_NE(view, nullptr);
    // Editors are numbered from 1 and the scan stops at the first missing one. It returns the
    // editor painted cyan, or null when none is.
    auto highlighted = [view] {
        for (int i = 1; view->editor(i); ++i)
            if (view->editor(i)->palette().color(QPalette::Base) == QColor(0, 255, 255))
                return view->editor(i);
        return static_cast<QLineEdit*>(nullptr);
    };

    // A repeated key, refused by Ctrl+G while the focus is three fields further on (in Fax).
    press(Qt::Key_N, Qt::ControlModifier);
    // B200 is already in the file. The third Return with nothing typed leaves the focus on
    // DBEdit1.
    type("B200");
    type("Otra Beta");
    type("");
    EXPECT_EQ(focused(), view->findChild<QLineEdit*>("DBEdit1"));
    QStringList messages;
    h.modals.expectMessage(&messages);
    press(Qt::Key_G, Qt::ControlModifier);
    backTo(h, view);
    EXPECT_EQ(messages, QStringList{"La Clave ya Existe Es Necesario Cambiarla"});
    // After the message both the highlight and the focus are back on the key, so the correction is
    // typed there and not into DBEdit1.
    EXPECT_EQ(highlighted(), view->editor(1));
    EXPECT_EQ(focused(), view->editor(1));
    // Tab takes the new key and moves to the name; DBEdit1 stays empty.
    type("C901", Qt::Key_Tab);
    EXPECT_EQ(view->editor(1)->text(), "C901");
    EXPECT_EQ(view->findChild<QLineEdit*>("DBEdit1")->text(), "");
    EXPECT_EQ(focused(), view->editor(2));
}

TEST(GuiCatalogues, ARefusedValueStaysSelectedInItsFieldUntilCorrected)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_L, shell::win::kClientes);
    ASSERT_NE(view, nullptr);
    auto& clientes = view->controller();
    press(Qt::Key_M, Qt::ControlModifier);
    auto* credito = view->findChild<QLineEdit*>("EditDCRED_C");
    auto* fecha = view->findChild<QLineEdit*>("EditFULCO_C");
    QTest::mouseClick(credito, Qt::LeftButton);
    ASSERT_EQ(focused(), credito);

    // A letter in a number: Enter, Tab, a click on the next field and Ctrl+G all keep the text
    // where it was typed, selected, after the message.
    struct Leave
    {
        const char* how;
        std::function<void()> act;
    };
    const Leave leaves[] = {
        {"Enter", [] { press(Qt::Key_Return); }},
        {"Tab", [] { press(Qt::Key_Tab); }},
        {"click", [fecha] { QTest::mouseClick(fecha, Qt::LeftButton); }},
        {"Ctrl+G", [] { press(Qt::Key_G, Qt::ControlModifier); }},
    };
    // "2x" is typed once; every way of leaving below must refuse it with the same message and
    // leave it selected in the credit field.
    QTest::keyClicks(credito, "2x");
    for (const Leave& leave : leaves) {
        QStringList messages;
        h.modals.expectMessage(&messages);
        leave.act();
        backTo(h, view);
        EXPECT_EQ(messages, QStringList{"Valor no Valido Revise Por Favor"}) << leave.how;
        EXPECT_EQ(focused(), credito) << leave.how;
        EXPECT_EQ(clientes.focusIndex, clientes.fieldNumber("DCRED_C")) << leave.how;
        EXPECT_EQ(credito->text(), "2x") << leave.how;
        EXPECT_EQ(credito->selectedText(), "2x") << leave.how;
        EXPECT_EQ(clientes.mode(), catalogues::Mode::Changing) << leave.how;
    }
    // Typing replaces the selection; the corrected value is taken and the focus moves on.
    type("45");
    EXPECT_EQ(focused(), fecha);
    EXPECT_EQ(clientes.fieldText(clientes.fieldNumber("DCRED_C")), "45");

    // A day that does not exist holds the window open too, until it is cleared; closing with
    // "No" then leaves the customer as it was.
    QTest::keyClicks(fecha, "31/02/2026");
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Escape}) {
        QStringList messages;
        h.modals.expectMessage(&messages);
        press(key);
        backTo(h, view);
        EXPECT_EQ(messages, QStringList{"Valor no Valido Revise Por Favor"}) << key;
        EXPECT_EQ(fecha->text(), "31/02/2026") << key;
    }
    EXPECT_TRUE(view->isVisible());
    // Delete clears the date, so Salir is no longer held back and reaches the close prompt.
    press(Qt::Key_Delete);
    h.modals.expect(shell::win::kCerrar, [](QWidget* w) { w->findChild<QPushButton*>("BotonNo")->click(); });
    view->action("Salir1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    EXPECT_FALSE(view->isVisible());
    clientes.closeTables();
    auto table = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Cliente.dbf");
    // "No" discards the whole change, including the accepted 45, so the stored credit stays empty.
    EXPECT_EQ(table->text("DCRED_C"), "");
}

TEST(GuiCatalogues, PageKeysBrowseRecordsAfterAFieldHadTheFocus)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_L, shell::win::kClientes);
    ASSERT_NE(view, nullptr);
    press(Qt::Key_N, Qt::ControlModifier);
    // A100 is saved beside B200 and shown before it; PageDown and PageUp step between the two.
    type("A100");
    type("Abarrotes Alfa");
    press(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(view->editor(1)->text(), "A100");
    press(Qt::Key_PageDown);
    EXPECT_EQ(view->editor(1)->text(), "B200");
    press(Qt::Key_PageUp);
    EXPECT_EQ(view->editor(1)->text(), "A100");

    // The same after a change, and after a click on a field of the locked panel.
    press(Qt::Key_M, Qt::ControlModifier);
    // A change ended by Ctrl+G, and a click on a locked field, must not keep the page keys from
    // browsing.
    press(Qt::Key_Down);
    press(Qt::Key_G, Qt::ControlModifier);
    press(Qt::Key_PageDown);
    EXPECT_EQ(view->editor(1)->text(), "B200");
    QTest::mouseClick(view->editor(2), Qt::LeftButton);
    press(Qt::Key_PageUp);
    EXPECT_EQ(view->editor(1)->text(), "A100");
}

TEST(GuiCatalogues, EnterWalksAContactAlongItsColumnsAndEveryColumnIsInSight)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_L, shell::win::kClientes);
    ASSERT_NE(view, nullptr);
    QList<int> columns;
    std::vector<int> maxLengths;
    bool inSight = false;
    h.modals.expect(shell::win::kContactos, [&](QWidget* w) {
        auto* grid = static_cast<gui::ContactsView*>(w)->grid();
        int last = grid->model()->columnCount() - 1;
        // The last column must end inside the viewport and be at least as wide as 30 x's in the
        // grid's font.
        inSight = grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width() &&
                  grid->columnWidth(last) >= grid->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('x')));
        w->findChild<QPushButton*>("BotonNuevo")->click();
        // Name, post, telephone, fax and e-mail, each followed by Enter; the e-mail is longer than
        // its field holds.
        const QString values[] = {"Laura Perez", "Compras", "55 1234 5678", "55 1234 5679",
                                  "laura.perez.compras@comercialbeta.example.com.mx.invalid"};
        for (const QString& value : values) {
            // The column is recorded before each value is typed: Enter walks columns 1 to 5 and
            // skips column 0, the customer's key.
            columns << grid->currentIndex().column();
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            maxLengths.push_back(editor ? editor->maxLength() : -1);
            QTest::keyClicks(QApplication::focusWidget(), value);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        // The first Escape leaves the cell, and the second, sent to the grid, closes the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    for (QAction* a : view->toolbar()->actions())
        if (a->objectName() == "SpeedButton1")
            a->trigger();
    backTo(h, view);
    EXPECT_TRUE(inSight) << "the e-mail column fits in the window";
    // The fit checked above depends on the screen size, so the test also asserts 1366 by 768.
    EXPECT_EQ(QApplication::primaryScreen()->size(), QSize(1366, 768));
    EXPECT_EQ(columns, (QList<int>{1, 2, 3, 4, 5}));
    // Each cell editor's maxLength matches its field; the e-mail cell takes 50 characters, so the
    // typed address is stored cut after its 50th character, "…mx.i".
    EXPECT_EQ(maxLengths, (std::vector<int>{30, 30, 36, 15, 50})) << "each cell takes what its field holds";
    h.session.registry().get(shell::win::kContactos).closeTables();
    auto contacts = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "ContClie.dbf");
    ASSERT_EQ(contacts->recordCount(), 1);
    EXPECT_EQ(contacts->text("CARGO_C"), "Compras");
    EXPECT_EQ(contacts->text("FAXXX_C"), "55 1234 5679");
    EXPECT_EQ(contacts->text("MAILX_C"), "laura.perez.compras@comercialbeta.example.com.mx.i");
}

TEST(GuiCatalogues, TheCustomerWindowFitsALaptopScreenWithEveryFieldInSight)
{
    GuiHarness h;
    installTables(h);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_L, shell::win::kClientes);
    ASSERT_NE(view, nullptr);
    QRect screen = view->screen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(1366, 768));
    EXPECT_LE(view->frameGeometry().width(), screen.width());
    // 30 pixels are left for the title bar above the frame.
    EXPECT_LE(view->frameGeometry().height() + 30, screen.height()) << "with room for a title bar";
    auto* panel = view->findChild<QScrollArea*>("Panel");
    EXPECT_EQ(panel->verticalScrollBar()->maximum(), 0) << "no field is scrolled out of sight";
    EXPECT_EQ(panel->horizontalScrollBar()->maximum(), 0);

    // Keys of 18 capitals and digits show whole in the CURP and R.F.C. editors.
    press(Qt::Key_M, Qt::ControlModifier);
    for (const char* name : {"EditCURPX_C", "EditRFCXX_C"}) {
        auto* edit = view->findChild<QLineEdit*>(name);
        // An 18-character key; with the cursor at 0 the text starts at its first character.
        edit->setText("GOMW800101HDFRRN09");
        edit->setCursorPosition(0);
        QStyleOptionFrame option;
        option.initFrom(edit);
        // The width of the editor's contents area must hold the full text advance of the key in
        // the editor's font.
        QRect text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        EXPECT_GE(text.width(), edit->fontMetrics().horizontalAdvance(edit->text())) << name;
    }
    // The change is cancelled so the window is left browsing.
    view->action("CancelaMovimiento1")->trigger();
}

TEST(GuiCatalogues, F1InAFieldShowsItsDescriptionBelowIt)
{
    GuiHarness h;
    installTables(h);
    // The shipped field catalogue holds the descriptions that F1 shows.
    demo::writeShippedFieldCatalog(base::FileSystem::real(), h.inst.programFolder);
    h.start("admin");
    gui::CatalogueView* view = openFromMain(h, Qt::Key_L, shell::win::kClientes);
    ASSERT_NE(view, nullptr);
    press(Qt::Key_M, Qt::ControlModifier);
    press(Qt::Key_Return);
    QLineEdit* name = view->editor(2);
    ASSERT_EQ(focused(), name);
    press(Qt::Key_F1);
    QWidget* popup = visibleTopLevel(shell::win::kDescribe);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->findChild<QLabel*>("Texto")->text(), QString::fromUtf8("Nombre\nNombre o Razón Social"));
    // The popup is placed at the field's bottom-left corner, in screen coordinates.
    EXPECT_EQ(popup->pos(), name->mapToGlobal(QPoint(0, name->height())));
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isActiveWindow(); }, 5000));
    EXPECT_EQ(focused(), name) << "the typing goes on in the field";
    // The window is still changing, so closing asks; "No" closes it without saving.
    h.modals.expect(shell::win::kCerrar, [](QWidget* w) { w->findChild<QPushButton*>("BotonNo")->click(); });
    view->action("Salir1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
}
