/*
 * Tests the general settings dialog that the main window's General1Click command opens. Each test
 * first queues an answer to the administrator key window and a handler for the settings dialog
 * through expectSettings, then triggers the command with openSettings. The handlers run while the
 * dialog is open and close it themselves. Whatever they read is copied into captured locals,
 * because the checks on those values run only after the command returns. The tests cover the page
 * names, saving edited fields, a refused key, a user's rights, a colour chosen with F4, a rejected
 * value that leaves the company file unchanged, and the length limit of the key editor.
 */
#include "guitest.h"

#include "config/settings.h"
#include "config/users.h"
#include "shell/windownames.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {
// Expects Configuración > General to ask for the administrator key and then to show the settings
// dialog, where `inside` runs before the dialog is closed; without `inside` the key is expected
// to be refused.
void expectSettings(GuiHarness& h, const QString& key, std::function<void(QWidget*)> inside,
                    QStringList* messages = nullptr)
{
    // Types the key into the Clave field and presses Enter.
    h.modals.expect(shell::win::kAdministrador, [key](QWidget* w) { typeAndEnter(w, "Clave", key); });
    if (inside)
        h.modals.expect(shell::win::kConfiguracionGeneral, [inside](QWidget* w) {
            inside(w);
            w->close();
        });
    else
        h.modals.expectMessage(messages);
}

void openSettings(GuiHarness& h)
{
    // Every expectation must be queued before this call, since the key window opens as soon as the
    // command runs.
    h.main->command("General1Click")->trigger();
}
} // namespace

TEST(GuiSettings, AdministratorOpensTheFivePagesAndSavesTheCompanyFile)
{
    GuiHarness h;
    h.start("admin");
    QStringList pages;
    expectSettings(h, "admin", [&](QWidget* w) {
        auto* tabs = w->findChild<QTabWidget*>("Paginas");
        for (int i = 0; i < tabs->count(); ++i)
            pages << tabs->tabText(i);
        EXPECT_EQ(w->windowTitle(), "Configuracion General");
        EXPECT_EQ(w->findChild<QLineEdit*>("Edit9")->text(), "Comercial Prueba, S.A. de C.V.");
        EXPECT_EQ(w->findChild<QLineEdit*>("Edit5")->text(), "15");
        auto* name = w->findChild<QLineEdit*>("Edit9");
        name->selectAll();
        QTest::keyClicks(name, "Nueva Razon");
        w->findChild<QCheckBox*>("EditFacExis")->click();
        w->findChild<QCheckBox*>("EditLetraEstandar")->click();
        // Invoice lines show 30, while the purchases count can't be edited.
        EXPECT_EQ(w->findChild<QSpinBox*>("PartidasFacturas")->value(), 30);
        EXPECT_TRUE(w->findChild<QSpinBox*>("PartidasCompras")->isReadOnly());
        w->findChild<QPushButton*>("BotonGuardar")->click();
    });
    QStringList messages;
    h.modals.expectMessage(&messages);
    openSettings(h);
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("La Configuración de la Empresa 1 ha sido Guardada")});
    EXPECT_EQ(pages, (QStringList{"General", "Formatos", "Usuarios", "Ventanas", "Modulos"}));
    auto lines = config::readTextLines(base::FileSystem::real(), h.inst.companyFile);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 40u);
    EXPECT_EQ((*lines)[8], "Nueva Razon");
    // The constant counts lines from one, hence the minus one. This line and index 20 read "S"
    // after the two boxes were clicked.
    EXPECT_EQ((*lines)[config::kAmountSpellingLine - 1], "S");
    EXPECT_EQ((*lines)[20], "S");
}

TEST(GuiSettings, WrongAdministratorKeyIsRefused)
{
    GuiHarness h;
    h.start("admin");
    QStringList messages;
    expectSettings(h, "mostrador", nullptr, &messages);
    openSettings(h);
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("No se Tienen Acceso a este Módulo")});
}

TEST(GuiSettings, UsersPageLoadsEditsAndSavesRights)
{
    GuiHarness h;
    h.start("admin");
    QString firstName, secondName;
    bool adminAccess = false, clerkAccess = true, clerkSalespeople = false;
    expectSettings(h, "admin", [&](QWidget* w) {
        auto* tabs = w->findChild<QTabWidget*>("Paginas");
        // Index 2 is the Usuarios page.
        tabs->setCurrentIndex(2); // the page shows the user of its number when first opened
        firstName = w->findChild<QLineEdit*>("Edit26")->text();
        adminAccess = w->findChild<QCheckBox*>("CheckBox1")->isChecked();
        auto* nume = w->findChild<QSpinBox*>("Nume");
        nume->setFocus();
        // Key Up in the user number moves to the next user, the clerk, whose name and boxes then
        // load.
        QTest::keyClick(nume, Qt::Key_Up);
        secondName = w->findChild<QLabel*>("Usuario")->text();
        clerkAccess = w->findChild<QCheckBox*>("CheckBox1")->isChecked();
        clerkSalespeople = w->findChild<QCheckBox*>("CheckBox2")->isChecked();
        // Grant the clerk the change right of Clientes (position 13) and save the user.
        QTest::mouseClick(w->findChild<QCheckBox*>("CheckBox13"), Qt::LeftButton);
        w->findChild<QPushButton*>("BotonGuarda")->click();
    });
    openSettings(h);
    EXPECT_EQ(firstName, "Administrador");
    EXPECT_TRUE(adminAccess);
    EXPECT_EQ(secondName, "Mostrador");
    EXPECT_FALSE(clerkAccess);
    EXPECT_TRUE(clerkSalespeople);
    config::UsersFile users(base::FileSystem::real(), h.inst.programFolder);
    config::UserRecord clerk = users.read(1);
    EXPECT_EQ(clerk.name, "Mostrador");
    EXPECT_EQ(clerk.key, "mostrador");
    // Forty "n" rights, with "s" at index 1 (the salespeople right the clerk already had) and at
    // index 12 (the one just granted).
    std::string expected(40, 'n');
    expected[1] = 's';
    expected[12] = 's';
    EXPECT_EQ(clerk.rights, expected);
}

TEST(GuiSettings, F4ChoosesTheColourOfAWindowsBox)
{
    GuiHarness h;
    h.start("admin");
    QColor shown;
    expectSettings(h, "admin", [&](QWidget* w) {
        auto* box = w->findChild<QCheckBox*>("VentanasCompras");
        w->findChild<QTabWidget*>("Paginas")->setCurrentIndex(3);
        box->setFocus();
        // F4 opens the colour dialog named "Color". Its handler, queued below, runs while the
        // settings dialog is still open, and the chosen colour is shown on the box at once.
        QTest::keyClick(box, Qt::Key_F4);
        shown = box->palette().color(QPalette::Window);
        box->click();
        w->findChild<QPushButton*>("BotonGuardar")->click();
    });
    h.modals.expect("Color", [](QWidget* dialog) {
        auto* colours = static_cast<QColorDialog*>(dialog);
        colours->setCurrentColor(QColor(0, 128, 255));
        colours->accept();
    });
    QStringList messages;
    h.modals.expectMessage(&messages);
    openSettings(h);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(shown, QColor(0, 128, 255));
    auto lines = config::readTextLines(base::FileSystem::real(), h.inst.companyFile);
    ASSERT_TRUE(lines);
    // The colour (0, 128, 255) is stored as hex with blue first: 00, then FF for blue, 80 for
    // green and 00 for red.
    EXPECT_EQ((*lines)[32], "$00FF8000"); // line 33: the purchase windows
    EXPECT_EQ((*lines)[31], "N");
}

TEST(GuiSettings, AWrongFieldIsNamedAndTheFileStaysAsItWas)
{
    GuiHarness h;
    h.start("admin");
    std::string before = fixtures::readFile(h.inst.companyFile);
    expectSettings(h, "admin", [&](QWidget* w) {
        auto* iva = w->findChild<QLineEdit*>("Edit5");
        iva->selectAll();
        QTest::keyClicks(iva, "16,5");
        w->findChild<QPushButton*>("BotonGuardar")->click();
    });
    QStringList messages;
    h.modals.expectMessage(&messages);
    openSettings(h);
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("No se Guardó la Configuración:\n"
                                                      "I.V.A.: escriba un porcentaje entre 0 y 100")});
    // The file is compared byte for byte, so a rejected save writes nothing.
    EXPECT_EQ(fixtures::readFile(h.inst.companyFile), before);
}

TEST(GuiSettings, TheKeyEditorTakesTenCharacters)
{
    GuiHarness h;
    h.start("admin");
    QString typed;
    expectSettings(h, "admin", [&](QWidget* w) {
        w->findChild<QTabWidget*>("Paginas")->setCurrentIndex(2);
        auto* key = w->findChild<QLineEdit*>("Edit25");
        key->selectAll();
        QTest::keyClicks(key, "clave-muy-larga");
        // The editor accepts 10 characters, so "clave-muy-larga" becomes "clave-muy-". The dialog
        // is closed without saving.
        typed = key->text();
    });
    openSettings(h);
    EXPECT_EQ(typed, "clave-muy-");
}
