/*
 * Drives the shell's prompts and helpers on their Qt views: message box width and closing keys,
 * answers to the save-changes and confirmation questions, colour names, the help viewer, the
 * calculator lookup on PATH, and Qt's standard texts in Spanish. Each prompt test registers a
 * script for the modal window's name before making the call that opens it. The script records what
 * the window shows and closes it with a key or a click. The test then checks the call's result
 * against what was recorded.
 */
#include "guitest.h"

#include "shell/colors.h"
#include "shell/helpviewer.h"

#include "shell/help.h"

#include "shell/routines.h"
#include "shell/windownames.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>

namespace {
// One of these is built per case, so no temp folder, script or UI state carries over from one case
// to the next.
struct Prompts
{
    Prompts() : dir(), ui(base::FileSystem::real()) { application(); }
    fixtures::TempDir dir;
    gui::QtUi ui;
    ModalScript modals;
};
} // namespace

TEST(GuiDialogs, MessageBoxIsAsWideAsItsTextAndClosesWithEnterOrEscape)
{
    struct Case
    {
        const char* text;
        Qt::Key key;
        QString shown;
        bool widerThanTitle; // the text, not the title, sets the width
    };
    const Case cases[] = {
        {"Hola", Qt::Key_Return, "Hola         ", false}, // short texts get nine blanks
        {"No Se Tiene Acceso...", Qt::Key_Escape, "No Se Tiene Acceso...", false},
        {"El Archivo Cliente.dbf No Existe\rUno o Mas", Qt::Key_Return, "El Archivo Cliente.dbf No Existe\nUno o Mas",
         true},
    };
    for (const Case& c : cases) {
        Prompts p;
        QString title, text, button;
        int width = 0, expectedWidth = 0;
        bool titleFits = false;
        p.modals.expect("Mensaje", [&](QWidget* box) {
            auto* label = box->findChild<QLabel*>("Texto");
            title = box->windowTitle();
            text = label->text();
            button = box->findChild<QPushButton*>("BotonAceptar")->text();
            width = box->width();
            int widest = 0;
            for (const QString& line : text.split('\n'))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            // The expected width is the widest line of the label plus 38 pixels. For example, a
            // widest line of 200 px gives 238.
            expectedWidth = widest + 38;
            // The title with the title bar's buttons beside it.
            titleFits = box->width() >= box->fontMetrics().horizontalAdvance(title) +
                                            3 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
            // The key closes the box, which is what lets showMessage return.
            QTest::keyClick(box, c.key);
        });
        shell::showMessage(p.ui, c.text);
        EXPECT_EQ(title, "Mensaje");
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(button, "&Aceptar");
        EXPECT_TRUE(titleFits) << c.text;
        // When the text is wider than the title it sets the width exactly. Otherwise the title may
        // widen the box, so only a lower bound holds.
        if (c.widerThanTitle)
            EXPECT_EQ(width, expectedWidth) << c.text;
        else
            EXPECT_GE(width, expectedWidth) << c.text;
    }
}

TEST(GuiDialogs, QuestionsShowTheirWholeTitle)
{
    // askSaveChanges opens the kCerrar box and confirm opens the kAdvertencia box. Both are
    // measured the same way and closed with Escape.
    for (bool save : {true, false}) {
        Prompts p;
        bool titleFits = false;
        QString name = save ? shell::win::kCerrar : shell::win::kAdvertencia;
        p.modals.expect(name, [&](QWidget* box) {
            int titleBar = box->fontMetrics().horizontalAdvance(box->windowTitle()) +
                           3 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
            titleFits = box->width() >= titleBar;
            QTest::keyClick(box, Qt::Key_Escape);
        });
        if (save)
            p.ui.askSaveChanges();
        else
            p.ui.confirm("No", shell::DefaultAnswer::No);
        EXPECT_TRUE(titleFits) << name.toStdString();
    }
}

TEST(GuiDialogs, SaveChangesPromptAndConfirmationAnswerByButton)
{
    struct Case
    {
        const char* button; // null: Escape
        int answer;
    };
    // The answers are 1 for Sí, 2 for No and 3 for Cancelar, and Escape gives the same 3 as
    // Cancelar.
    for (const Case& c : {Case{"BotonSi", 1}, Case{"BotonNo", 2}, Case{"BotonCancelar", 3}, Case{nullptr, 3}}) {
        Prompts p;
        QString title, text;
        p.modals.expect(shell::win::kCerrar, [&](QWidget* box) {
            title = box->windowTitle();
            text = box->findChild<QLabel*>("Texto")->text();
            if (c.button)
                box->findChild<QPushButton*>(c.button)->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(p.ui.askSaveChanges(), c.answer);
        EXPECT_EQ(title, "Cerrar");
        EXPECT_EQ(text, QString::fromUtf8("¿ Desea guardar los datos introducidos al sistema ?"));
    }
}

TEST(GuiDialogs, EnterAnswersAConfirmationWithItsDefaultOrTheButtonMovedTo)
{
    using shell::DefaultAnswer;
    struct Case
    {
        DefaultAnswer byDefault;
        std::vector<Qt::Key> keys;
        bool answer;
    };
    const Case cases[] = {
        {DefaultAnswer::No, {Qt::Key_Return}, false},
        {DefaultAnswer::Yes, {Qt::Key_Return}, true},
        {DefaultAnswer::No, {Qt::Key_Enter}, false},
        {DefaultAnswer::Yes, {Qt::Key_Escape}, false},
        {DefaultAnswer::No, {Qt::Key_Backtab, Qt::Key_Return}, true}, // Shift+Tab to "Sí"
        {DefaultAnswer::Yes, {Qt::Key_Tab, Qt::Key_Return}, false},   // Tab to "No"
    };
    for (const Case& c : cases) {
        Prompts p;
        QString focused;
        p.modals.expect(shell::win::kAdvertencia, [&](QWidget* box) {
            // Records the object name of the widget focused when the box opens. That must be the
            // default button: BotonSí for Yes, BotonNo for No.
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            for (Qt::Key key : c.keys)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, key);
        });
        EXPECT_EQ(p.ui.confirm("Esta Seguro de Eliminar este Registro ?", c.byDefault), c.answer)
            << c.keys.size() << " keys, default " << (c.byDefault == DefaultAnswer::Yes ? "Sí" : "No");
        EXPECT_EQ(focused, c.byDefault == DefaultAnswer::Yes ? QString::fromUtf8("BotonSí") : QString("BotonNo"));
    }
}

TEST(GuiDialogs, ColourNamesAreTheStoredOnes)
{
    application();
    struct Case
    {
        QColor colour;
        const char* name;
    };
    const Case cases[] = {
        {QColor(255, 0, 0), "clRed"},       {QColor(0, 0, 0), "clBlack"},
        {QColor(0, 0, 128), "clNavy"},      {QColor(192, 220, 192), "clMoneyGreen"},
        {QColor(0, 128, 255), "$00FF8000"}, {QColor(1, 2, 3), "$00030201"},
    };
    for (const Case& c : cases) {
        // Named colours map to their cl names both ways. Others become "$00" plus blue, green and
        // red in hex: (0, 128, 255) gives FF, 80, 00, so "$00FF8000", and (1, 2, 3) gives
        // "$00030201".
        EXPECT_EQ(gui::colorName(c.colour), c.name);
        EXPECT_EQ(gui::colorFromName(c.name), c.colour) << c.name;
    }
    // clMenu is not a fixed value; it follows the application palette's window colour.
    EXPECT_EQ(gui::colorFromName("clMenu"), QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(gui::colorFromName("255"), QColor(255, 0, 0)); // decimal values are colour values too
    // An unknown name yields an invalid colour rather than black.
    EXPECT_FALSE(gui::colorFromName("clNoExiste").isValid());
}

TEST(GuiDialogs, TheHelpViewerShowsTextAsTextAndHtmlAsAPage)
{
    Prompts p;
    // With its flag false, the document is shown as plain text, so the <b> tags appear literally
    // in the viewer.
    p.ui.showHelp(shell::HelpDocument{"clientes.rtf", "Catálogo de Clientes\nF1 <b>ayuda</b>", false});
    auto* viewer = qobject_cast<gui::HelpViewer*>(visibleTopLevel(shell::win::kAyudaLinea));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Ayuda - clientes.rtf");
    EXPECT_EQ(viewer->browser()->toPlainText(), QString::fromUtf8("Catálogo de Clientes\nF1 <b>ayuda</b>"));
    // The second document goes into the same viewer window. With its flag true it is rendered as
    // HTML, leaving only the words.
    p.ui.showHelp(shell::HelpDocument{"notas.htm", "<p>Hola <b>mundo</b></p>", true});
    EXPECT_EQ(viewer->browser()->toPlainText(), "Hola mundo");
    viewer->close();
}

TEST(GuiDialogs, CalculatorIsTheFirstOneInstalled)
{
    application();
    fixtures::TempDir bin;
    QByteArray oldPath = qgetenv("PATH");
    // PATH points at an empty folder, so no calculator can be found. externalProgram then gives an
    // empty string and startProgram reports failure.
    qputenv("PATH", bin.path().c_str());
    gui::QtUi ui(base::FileSystem::real());
    EXPECT_EQ(gui::externalProgram("calc.exe"), QString());
    EXPECT_FALSE(ui.startProgram("calc.exe"));
    // Both candidates are installed as executable shell scripts. The lookup returns galculator,
    // even for the name in capitals, so galculator ranks ahead of xcalc.
    for (const char* name : {"xcalc", "galculator"}) {
        std::string path = bin.file(name);
        fixtures::writeFile(path, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(gui::qs(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(gui::externalProgram("CALC.EXE"), gui::qs(bin.file("galculator")));
    EXPECT_TRUE(ui.startProgram("calc.exe"));
    // The old PATH is restored, since no assertion above can leave the test early.
    qputenv("PATH", oldPath);
}

TEST(GuiDialogs, TheStandardTextsOfQtAreInSpanish)
{
    application();
    QLineEdit edit;
    edit.setText("texto");
    // The standard context menu belongs to the caller, hence the unique_ptr. Each item's text is
    // cut at the tab to drop its shortcut.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(items.contains("&Copiar")) << items.join(", ").toStdString();
    EXPECT_TRUE(items.contains("&Pegar")) << items.join(", ").toStdString();

    QFileDialog files;
    // The non-native dialog builds Qt's own widgets, so its button box can be found. The mnemonic
    // "&" is stripped before comparing.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    auto* buttons = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), "Cancelar");
}
