/*
 * Tests of the login and the main window it unlocks. The company screen and message boxes are
 * modal, so each test registers on h.modals, before the call that opens them, what to do with each
 * window and where to put each message's text. The test then checks what that left on the main
 * window and the controller. h.start logs in with the given key without a scripted company screen.
 * h.showMain is used when the test drives that screen itself.
 */
#include "guitest.h"

#include "config/settings.h"
#include "program/empresas.h"
#include "shell/windownames.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

TEST(GuiLogin, UserKeyOpensTheCompanyInTheMainWindow)
{
    GuiHarness h;
    h.start("admin");
    // The title and the status label both carry the company name read at login.
    EXPECT_EQ(h.main->windowTitle(), "Kaldex - Comercial Prueba, S.A. de C.V.");
    EXPECT_TRUE(h.main->menuBar()->isEnabled());
    EXPECT_TRUE(h.main->toolbar()->isEnabled());
    EXPECT_TRUE(h.main->command("Clientes1Click")->isEnabled());
    EXPECT_EQ(h.main->findChild<QLabel*>("EstadoEmpresa")->text(), "Empresa 1: Comercial Prueba, S.A. de C.V.");
    EXPECT_EQ(h.main->findChild<QLabel*>("Usuario")->text(), "Usuario 0");
}

TEST(GuiLogin, WrongKeyKeepsTheScreenWithTheKeySelectedAndSalirEndsTheProgram)
{
    GuiHarness h;
    QStringList messages;
    QString selected;
    bool keyFocused = false;
    QString companyName;
    // The callback runs while the company screen is open, so it only records what it sees into
    // locals; they are checked after showMain returns.
    h.modals.expect(shell::win::kEmpresas, [&](QWidget* w) {
        typeAndEnter(w, "Clave", "nadie");
        auto* clave = w->findChild<QLineEdit*>("Clave");
        selected = clave->selectedText();
        keyFocused = w->focusWidget() == clave; // the window's focus, whether or not it is active
        companyName = w->findChild<QLabel*>("NombreEmpresa")->text();
        w->findChild<QPushButton*>("Salir")->click();
    });
    h.modals.expectMessage(&messages);
    h.showMain();
    // A wrong key leaves the screen open with the typed key still selected and focused, so Salir
    // is what ends it here.
    EXPECT_EQ(messages, QStringList{"Clave Incorrecta"});
    EXPECT_EQ(selected, "nadie");
    EXPECT_TRUE(keyFocused);
    EXPECT_EQ(companyName, "EMPRESA SIN REGISTRO");
    EXPECT_FALSE(h.main->menuBar()->isEnabled());
    EXPECT_FALSE(h.main->isVisible());
    // Salir on the company screen ends the program the same way the main window's Salir1Click
    // does; both tests expect the controller's exit tag to be 1000.
    EXPECT_EQ(h.controller().botonSalirTag, 1000);
}

TEST(GuiLogin, ClosingTheCompanyScreenLeavesTheMainWindowDisabled)
{
    GuiHarness h;
    // Escape closes the company screen with no key accepted, so no company is loaded and the title
    // stays bare.
    h.modals.expect(shell::win::kEmpresas, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    h.showMain();
    EXPECT_TRUE(h.main->isVisible());
    EXPECT_FALSE(h.main->menuBar()->isEnabled());
    EXPECT_FALSE(h.main->command("Clientes1Click")->isEnabled());
    EXPECT_EQ(h.main->windowTitle(), "Kaldex");
}

TEST(GuiLogin, ChangingTheCompanyNumberShowsThatCompany)
{
    GuiHarness h;
    auto lines = config::defaultCompanyLines(h.inst.dataFolder);
    lines[8] = "Segunda Empresa";
    config::writeCompanyFile(base::FileSystem::real(), config::companyFilePath(h.inst.programFolder, 2), lines);
    QStringList messages, names;
    h.modals.expect(shell::win::kEmpresas, [&](QWidget* w) {
        auto* spin = w->findChild<QAbstractSpinBox*>("Empresa");
        spin->setFocus();
        for (const char* number : {"2", "3"}) {
            // Each number replaces the whole field before Return confirms it, and the name label
            // is read after each one.
            spin->selectAll();
            QTest::keyClicks(spin, number);
            QTest::keyClick(spin, Qt::Key_Return);
            names << w->findChild<QLabel*>("NombreEmpresa")->text();
        }
        // Going back to 2 before the key makes the login open that company, so
        // session.login.company ends as 2.
        spin->selectAll();
        QTest::keyClicks(spin, "2");
        QTest::keyClick(spin, Qt::Key_Return);
        typeAndEnter(w, "Clave", "admin");
    });
    h.modals.expectMessage(&messages);
    h.showMain();
    EXPECT_EQ(names, (QStringList{"Segunda Empresa", "EMPRESA NO REGISTRADA"}));
    EXPECT_EQ(messages, QStringList{"La Empresa No Existe"});
    EXPECT_EQ(h.main->windowTitle(), "Kaldex - Segunda Empresa");
    EXPECT_EQ(h.session.login.company, 2);
}

TEST(GuiLogin, ShortcutOfACommandWithoutTheRightShowsTheRefusal)
{
    GuiHarness h; // "mostrador" has right 2 only
    h.start("mostrador");
    h.activateMain();
    QStringList messages;
    h.modals.expectMessage(&messages);
    // Ctrl+L reaches the Clientes command; lacking the right, it shows the refusal and kClientes
    // stays hidden.
    QTest::keyClick(h.main, Qt::Key_L, Qt::ControlModifier);
    // The message is answered through the modal queue, so the test waits up to 5 seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    EXPECT_EQ(messages, QStringList{"No Se Tiene Acceso..."});
    EXPECT_FALSE(h.session.registry().get(shell::win::kClientes).visible);
}

TEST(GuiLogin, MenusToolbarAndShortcutsComeFromTheCommandTable)
{
    GuiHarness h;
    h.start("admin");
    for (const program::MainCommand& c : program::mainCommands()) {
        QAction* action = h.main->command(c.handler);
        ASSERT_NE(action, nullptr) << c.handler;
        // Captions are compared with the '&' access markers removed; shortcuts are parsed from the
        // table's portable text.
        EXPECT_EQ(action->text().remove(QLatin1Char('&')), QString::fromUtf8(c.caption)) << "with an access letter";
        EXPECT_EQ(action->shortcut(), QKeySequence::fromString(c.shortcut, QKeySequence::PortableText)) << c.handler;
        // An empty button name means the command has no toolbar button.
        if (*c.button) {
            QWidget* button = h.main->toolbar()->findChild<QWidget*>(c.button);
            ASSERT_NE(button, nullptr) << c.button;
            EXPECT_EQ(h.main->toolbar()->widgetForAction(action), button);
        }
    }
    // A menu path with a '/' is a submenu of its first part.
    auto* sales = h.main->menuBar()->findChild<QMenu*>("MenuVentas");
    ASSERT_NE(sales, nullptr);
    // The submenu's object name is its full path, first part included.
    auto* receivables = sales->findChild<QMenu*>("MenuVentas/Cuent. por Cobrar");
    ASSERT_NE(receivables, nullptr);
    EXPECT_TRUE(receivables->actions().contains(h.main->command("xFactura1Click")));
}

TEST(GuiLogin, SalirClosesTheMainWindowThroughItsController)
{
    GuiHarness h;
    h.start("admin");
    h.main->command("Salir1Click")->trigger();
    EXPECT_FALSE(h.main->isVisible());
    EXPECT_TRUE(h.controller().ended);
    EXPECT_EQ(h.controller().botonSalirTag, 1000);
}
