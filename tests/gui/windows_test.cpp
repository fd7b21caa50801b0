/*
 * Checks shell-wide window behaviour through the running GUI: placeholder windows for screens not
 * built yet, the system-figures dialog, right-button help on toolbar buttons, Enter and Down
 * acting as Tab in grids, and menu access letters. Most tests start a GuiHarness session as admin
 * and reach windows through the session's registry or the main window's named commands. Modal
 * dialogs are handled by callbacks registered on h.modals before the call that opens them, since a
 * modal loop blocks that call until the dialog closes. Two tests use bare Qt widgets with only
 * application() to check key handling and access-letter assignment in isolation.
 */
#include "guitest.h"
#include "shell/buttonhelp.h"
#include "shell/registry.h"

#include "demo/demo.h"
#include "shell/helppopup.h"
#include "shell/keys.h"
#include "shell/view.h"
#include "shell/windownames.h"
#include "store/catalog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <filesystem>

TEST(GuiWindows, WindowsWithoutTheirScreenShowAPlaceholderThatCloses)
{
    GuiHarness h;
    h.start("admin");
    h.activateMain();
    shell::Window& box = h.session.registry().get(shell::win::kMuestraCaja);
    // The assertion guards the test's premise: if this window ever gets a real screen, the test
    // must pick another one still served by a placeholder.
    ASSERT_NE(dynamic_cast<shell::PlaceholderWindow*>(&box), nullptr) << "pick a window still to be built";
    h.session.show(box);
    QWidget* w = visibleTopLevel(shell::win::kMuestraCaja);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Arqueo de Caja");
    EXPECT_EQ(w->findChild<QLabel*>("Aviso")->text(), QString::fromUtf8(gui::PlaceholderView::kNotice));
    // box.visible is the registry's own flag, kept in step with the widget: true after show, false
    // once Cerrar closes it.
    EXPECT_TRUE(box.visible);
    w->findChild<QPushButton*>("BotonCerrar")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(box.visible);

    // A modal one returns to its caller.
    shell::Window& serials = h.session.registry().get(shell::win::kNumeroSerie);
    ASSERT_NE(dynamic_cast<shell::PlaceholderWindow*>(&serials), nullptr);
    // The callback must be registered first because showModal runs its own loop and returns only
    // after the dialog closes; done() then confirms the callback actually ran.
    h.modals.expect(shell::win::kNumeroSerie, [](QWidget* m) { m->findChild<QPushButton*>("BotonCerrar")->click(); });
    h.session.showModal(serials);
    EXPECT_TRUE(h.modals.done());
}

TEST(GuiWindows, SistemaShowsTheFiguresAndEscapeClosesIt)
{
    GuiHarness h;
    h.start("admin");
    QString memory, disk;
    // The labels are read inside the callback because the modal dialog is gone by the time
    // trigger() returns; only the unit suffixes are checked since the figures depend on the
    // machine.
    h.modals.expect(shell::win::kSistema, [&](QWidget* w) {
        memory = w->findChild<QLabel*>("Memoria")->text();
        disk = w->findChild<QLabel*>("Disco")->text();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    h.main->command("Sistema1Click")->trigger();
    EXPECT_TRUE(memory.endsWith(" KB")) << memory.toStdString();
    EXPECT_TRUE(disk.endsWith(" Kbytes.")) << disk.toStdString();
}

TEST(GuiWindows, RightButtonOnAToolbarButtonShowsItsHelpTopic)
{
    GuiHarness h;
    h.start("admin");
    QWidget* button = h.main->toolbar()->findChild<QWidget*>("BotonClientes");
    ASSERT_NE(button, nullptr);

    QStringList messages;
    // With no help file yet, a right click yields exactly one message naming the missing file; the
    // wait lets that message come through the event loop.
    h.modals.expectMessage(&messages);
    QTest::mouseClick(button, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    EXPECT_EQ(messages, QStringList{"El Archivo \\ayuda\\describe.des No Existe"});

    std::string records;
    // Writes 112 encoded records, topics 0 to 111, so the topic used by BotonClientes exists and
    // is the last one in the file.
    for (int n = 0; n <= 111; ++n)
        records += shell::ButtonHelp{"Tema " + std::to_string(n), "Descripción del tema " + std::to_string(n)}.encode();
    std::filesystem::create_directories(h.dir.file("ayuda"));
    fixtures::writeFile(h.dir.file("ayuda/describe.des"), records);
    QTest::mouseClick(button, Qt::RightButton); // BotonClientes: topic 111
    auto* popup = qobject_cast<gui::HelpPopup*>(visibleTopLevel(shell::win::kDescribe));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->findChild<QLabel*>("Uno")->text(), "Tema 111");
    EXPECT_EQ(popup->findChild<QLabel*>("Dos")->text(), "Descripción del tema 111");
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
}

TEST(GuiWindows, EnterAndDownInAGridActAsTab)
{
    // Enter, keypad Enter and Down in a grid with tab navigation behave like Tab and stay in the
    // grid; with tab navigation off, Return leaves the grid for the next widget; in a line edit
    // Return does not move focus.
    application();
    struct Case
    {
        Qt::Key key;
        bool tabKeyNavigation;
        bool grid; // the key goes to the grid, else to the line edit beside it
    };
    // Worked for the first case: current cell (0,0), Return, and the current cell becomes row 0,
    // column 1 with the table still focused.
    const Case cases[] = {
        {Qt::Key_Return, true, true},  {Qt::Key_Enter, true, true}, {Qt::Key_Down, true, true},
        {Qt::Key_Return, false, true}, {Qt::Key_Tab, true, true},   {Qt::Key_Return, true, false},
    };
    for (const Case& c : cases) {
        // A fresh window per case keeps focus and the current cell from carrying over between
        // cases.
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* table = new QTableWidget(2, 2, &window);
        auto* after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(table);
        layout->addWidget(after);
        table->setTabKeyNavigation(c.tabKeyNavigation);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        table->setCurrentCell(0, 0);
        QWidget* target = c.grid ? static_cast<QWidget*>(table) : before;
        target->setFocus();
        QTest::keyClick(target, c.key);
        if (!c.grid) {
            EXPECT_TRUE(before->hasFocus()); // elsewhere Enter stays Enter
        } else if (c.tabKeyNavigation) {
            EXPECT_EQ(table->currentColumn(), 1) << c.key;
            EXPECT_EQ(table->currentRow(), 0) << c.key;
            EXPECT_TRUE(table->hasFocus());
        } else {
            EXPECT_TRUE(after->hasFocus()) << c.key;
        }
    }
}

namespace {
// Every item of the menu and of the menus below it has an access letter, none twice in a menu.
void expectAccessLetters(const QList<QAction*>& actions, const QString& where)
{
    // Letters seen are kept per menu level only; each submenu is checked by recursion with its own
    // empty set, so a submenu may reuse a letter of its parent.
    QString seen;
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        QChar key = gui::accessKey(a->text());
        EXPECT_FALSE(key.isNull()) << where.toStdString() << ": " << a->text().toStdString();
        // A missing letter is reported and the item skipped, so the remaining items are still
        // checked.
        if (key.isNull())
            continue;
        EXPECT_FALSE(seen.contains(key)) << where.toStdString() << ": " << a->text().toStdString() << " repeats "
                                         << QString(key).toStdString();
        seen += key;
        if (a->menu())
            expectAccessLetters(a->menu()->actions(), where + " > " + a->text());
    }
}
} // namespace

TEST(GuiWindows, EveryMenuItemHasAnAccessLetterOfItsOwn)
{
    GuiHarness h;
    store::createCompanyTables(base::FileSystem::real(), h.inst.dataFolder);
    h.start("admin");
    expectAccessLetters(h.main->menuBar()->actions(), "Principal");
    // Returns an empty title when the menu is not found; two missing menus would give equal null
    // keys and fail the check below.
    auto title = [&](const char* name) {
        auto* menu = h.main->menuBar()->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
        return menu ? menu->title() : QString();
    };
    EXPECT_NE(gui::accessKey(title("MenuCatálogos")), gui::accessKey(title("MenuConfiguración")));

    // Opens the Clientes and Vendedores windows through their main-window commands and checks
    // their menu bars the same way, closing each before the next.
    for (auto [handler, name] :
         {std::pair{"Clientes1Click", shell::win::kClientes}, std::pair{"Vendedores1Click", shell::win::kVendedor}}) {
        h.main->command(handler)->trigger();
        auto* window = qobject_cast<QMainWindow*>(visibleTopLevel(name));
        ASSERT_NE(window, nullptr) << handler;
        expectAccessLetters(window->menuBar()->actions(), window->objectName());
        window->close();
    }
}

TEST(GuiWindows, AccessLettersKeepTheMarkedOnesAndFillTheRest)
{
    application();
    struct Case
    {
        QStringList captions;
        QStringList expected;
    };
    // Traced from these cases: a marked letter is kept unless an earlier item already holds it
    // (&Contactos after &Cancelar becomes C&ontactos); letters compare without case; an unmarked
    // caption takes a word's first letter when free, else a later free one (Configuración after
    // Catálogos and Opciones gets n); && stays a literal ampersand; Ñ is passed over in Ñandú.
    const Case cases[] = {
        {{"&Nuevo", "&Cancelar Movimiento", "&Contactos", "&Salir"},
         {"&Nuevo", "&Cancelar Movimiento", "C&ontactos", "&Salir"}},
        {{"Archivo", "Catálogos", "Opciones", "Configuración", "Ayuda", "Acerca de..."},
         {"&Archivo", "&Catálogos", "&Opciones", "Co&nfiguración", "A&yuda", "Acerca &de..."}},
        {{"Ver Temas", "Sistema", "Ventas", "Clientes && Otros"},
         {"&Ver Temas", "&Sistema", "V&entas", "&Clientes && Otros"}},
        {{"Imprime", "Elige Form&ato", "Ñandú"}, {"&Imprime", "Elige Form&ato", "Ña&ndú"}},
    };
    for (const Case& c : cases) {
        QMenu menu;
        for (const QString& caption : c.captions)
            menu.addAction(caption);
        gui::assignAccessKeys(&menu);
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << a->text();
        EXPECT_EQ(texts, c.expected);
    }
}

TEST(GuiWindows, RightButtonOnAToolbarOpensTheHelpPopupAndNoMenu)
{
    GuiHarness h;
    store::createCompanyTables(base::FileSystem::real(), h.inst.dataFolder);
    // Program files are installed so the help file exists and the right click opens the help popup
    // rather than a missing-file message.
    demo::installProgramFiles(base::FileSystem::real(), h.inst.programFolder);
    h.start("admin");
    h.main->command("Clientes1Click")->trigger();
    auto* clientes = qobject_cast<QMainWindow*>(visibleTopLevel(shell::win::kClientes));
    ASSERT_NE(clientes, nullptr);
    struct Case
    {
        QToolBar* toolbar;
        const char* button;
    };
    const Case cases[] = {{h.main->toolbar(), "BotonClientes"},
                          {clientes->findChild<QToolBar*>("Herramientas"), "BotonGuardar"}};
    for (const Case& c : cases) {
        QWidget* button = c.toolbar->findChild<QWidget*>(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        // A menu opened by the context-menu event would wait in its own loop: note it and close it.
        QStringList menus;
        // A QMenu opened from the context-menu event would block sendEvent in its own loop; this
        // timer, firing every 20 ms, records any active popup menu and closes it so the test can
        // go on.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&menus] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menus << menu->objectName();
                menu->close();
            }
        });
        watch.start(20);
        // As a window system delivers it: the press, then the context-menu request.
        QTest::mousePress(button, Qt::RightButton);
        QPoint centre = button->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, centre, button->mapToGlobal(centre));
        QApplication::sendEvent(button, &request);
        QTest::mouseRelease(button, Qt::RightButton);
        // A point two pixels from the bar's right end, beside the buttons, so the bar itself must
        // not offer a menu either.
        QPoint onBar(c.toolbar->width() - 2, c.toolbar->height() / 2);
        QContextMenuEvent besides(QContextMenuEvent::Mouse, onBar, c.toolbar->mapToGlobal(onBar));
        QApplication::sendEvent(c.toolbar, &besides);
        // Sixty milliseconds give the 20 ms watcher a few ticks to catch a menu that opened late.
        QTest::qWait(60);
        EXPECT_TRUE(menus.isEmpty()) << c.button;
        QWidget* popup = visibleTopLevel(shell::win::kDescribe);
        EXPECT_NE(popup, nullptr) << c.button;
        if (popup)
            popup->close();
    }
    clientes->close();
}
