#include "guitest.h"
#include "shell/buttonhelp.h"

#include "shell/helppopup.h"
#include "shell/keys.h"
#include "shell/view.h"
#include "shell/windownames.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <filesystem>

TEST(GuiWindows, WindowsWithoutTheirScreenShowAPlaceholderThatCloses)
{
    GuiHarness h;
    h.start("admin");
    h.activateMain();
    QTest::keyClick(h.main, Qt::Key_P, Qt::ControlModifier); // Ventas > Proveedores
    QWidget* w = visibleTopLevel(shell::win::kProveedo);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Proveedores");
    EXPECT_EQ(w->findChild<QLabel*>("Aviso")->text(), QString::fromUtf8(gui::PlaceholderView::kNotice));
    shell::Window& suppliers = h.session.registry().get(shell::win::kProveedo);
    EXPECT_TRUE(suppliers.visible);
    EXPECT_EQ(suppliers.usuario, "0");
    w->findChild<QPushButton*>("BotonCerrar")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(suppliers.visible);

    // A modal one returns to its command.
    h.modals.expect(shell::win::kSQL, [](QWidget* m) { m->findChild<QPushButton*>("BotonCerrar")->click(); });
    h.main->command("ReportesSQL1Click")->trigger();
    EXPECT_TRUE(h.modals.done());
}

TEST(GuiWindows, SistemaShowsTheFiguresAndEscapeClosesIt)
{
    GuiHarness h;
    h.start("admin");
    QString memory, disk;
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
    h.modals.expectMessage(&messages);
    QTest::mouseClick(button, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    EXPECT_EQ(messages, QStringList{"El Archivo \\ayuda\\describe.des No Existe"});

    std::string records;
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
    application();
    struct Case
    {
        Qt::Key key;
        bool tabKeyNavigation;
        bool grid; // the key goes to the grid, else to the line edit beside it
    };
    const Case cases[] = {
        {Qt::Key_Return, true, true},  {Qt::Key_Enter, true, true}, {Qt::Key_Down, true, true},
        {Qt::Key_Return, false, true}, {Qt::Key_Tab, true, true},   {Qt::Key_Return, true, false},
    };
    for (const Case& c : cases) {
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
