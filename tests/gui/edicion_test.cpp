// The format editor on the desktop: the shipped invoice format opened, a line changed while the
// live preview beside it follows, the format saved, and the invoice printed to PDF through the
// preview viewer. With KALDEX_SCREENS_DIR set the editor and the viewer are photographed there
// (edicion.png, edicion-visor.png).
#include "guitest.h"

#include "editor/edicionview.h"

#include "base/fs.h"
#include "base/path.h"
#include "formats/campos.h"
#include "formats/document.h"
#include "formats/edicion.h"
#include "formats/impresion.h"
#include "formats/interpreter.h"
#include "formats/shipped.h"
#include "shell/windownames.h"
#include "store/catalog.h"
#include "store/table.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>

namespace {

// Opens the format editor on the shipped invoice format over a company holding one invoice with
// two lines, then edits the text with key events. Each edit is checked against the live preview's
// records, failed-line set and rendered sheet. The format is then saved and printed through
// printDocument to a PDF that pdftotext reads back. A second test inserts a field picked from the
// field list into the line being typed, and a third drives the data-entry dialog. The editor's
// state is read straight from the TFormaEdicion controller, while its view is driven through child
// widgets found by object name.
base::FileSystem& disk()
{
    return base::FileSystem::real();
}

void photograph(QWidget* window, const char* name)
{
    QString folder = qEnvironmentVariable("KALDEX_SCREENS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // A failed save only adds a failed expectation naming the file.
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
}

// An invoice with two lines, the shipped formats and field lists.
void installInvoice(GuiHarness& h)
{
    // Tables, formats and field lists come first, since the invoice rows below are written into
    // those tables and the preview reads those formats.
    store::createCompanyTables(disk(), h.inst.dataFolder);
    formats::installShippedFormats(disk(), h.inst.programFolder);
    formats::installFieldLists(disk(), h.inst.programFolder);
    disk().makeDirectories(base::joinPath(h.inst.programFolder, "tempo"));
    auto headers = store::openTable(disk(), h.inst.dataFolder, "Facturae.dbf");
    headers->append();
    // Header and both lines carry document key 15, the number the preview is pointed at and by
    // which lines belong to their header.
    headers->setText("CLDOC_F", "15");
    headers->setText("CLCLI_F", "C001");
    headers->setText("NOMBR_F", "Ferretería La Esperanza");
    headers->setText("FEDOC_F", "12/12/2026");
    headers->setText("SUBTO_F", "1000");
    headers->setText("IMIM1_F", "16");
    headers->setText("IMIM2_F", "160");
    // Totals are stored as already worked out: 1000 subtotal, 16 % tax of 160, and 1160 overall;
    // nothing here recomputes them.
    headers->setText("IMTOD_F", "1160");
    headers->setText("NOMDI_F", "PESOS");
    headers->post();
    auto lines = store::openTable(disk(), h.inst.dataFolder, "Facturad.dbf");
    // Each line is 10 units at 50, one per product key.
    for (auto [key, name] : {std::pair{"TOR-001", "Tornillo hexagonal 1/4"}, {"TUE-002", "Tuerca de seguridad"}}) {
        lines->append();
        lines->setText("CLDOC_FD", "15");
        lines->setText("CLPRO_FD", key);
        lines->setText("DEPRO_FD", name);
        lines->setText("CANTI_FD", "10");
        lines->setText("PUNPR_FD", "50");
        lines->post();
    }
}

bool hasText(const std::vector<formats::PreviewRecord>& records, const std::string& text)
{
    // True only when a record's text equals the string exactly; a record that merely contains it
    // does not count.
    return std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.text == text; });
}

QImage shown(QLabel* label)
{
    // Gives a null image when the label holds no pixmap, which the test checks with isNull.
    return label->pixmap().toImage();
}

} // namespace

TEST(GuiEditor, TheInvoiceFormatIsEditedWithItsLivePreviewAndPrintsToPdf)
{
    GuiHarness h;
    installInvoice(h);
    const std::string path = formats::formatPath(h.inst.programFolder, "factura.fmt");
    auto& editor = h.session.registry().as<formats::TFormaEdicion>();
    // The format file is loaded before the view is shown, so the view opens with its text already
    // in the Codigo editor.
    editor.prepareEditor(path);
    h.session.show(editor);
    auto* view = dynamic_cast<gui::EdicionView*>(h.ui.viewOf(editor));
    ASSERT_NE(view, nullptr);
    view->resize(1366, 740);
    auto* code = view->findChild<QPlainTextEdit*>("Codigo");
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->toPlainText().startsWith(QString::fromUtf8("* Formato de factura")));
    EXPECT_TRUE(code->toPlainText().contains(QString::fromUtf8("tamaño(15)"))) << "read as Windows-1252";

    // The live preview runs the format against invoice 15.
    auto* table = view->findChild<QComboBox*>("VistaTabla");
    ASSERT_NE(table, nullptr);
    table->setCurrentIndex(1); // "Facturas"
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand for the
    // preview to take the table.
    emit table->activated(1);
    // Invoice 15 is the one installed above; the preview records below come from running the
    // format on it.
    typeAndEnter(view, "VistaDocumento", "15");
    auto* sheet = view->findChild<QLabel*>("VistaHoja");
    ASSERT_TRUE(hasText(editor.vivoRegistros, "COMERCIALIZADORA DEMO S.A. DE C.V."))
        << "message: " << editor.vivoMensaje;
    EXPECT_TRUE(hasText(editor.vivoRegistros, "Tornillo hexagonal 1/4"));
    EXPECT_TRUE(editor.vivoFallidas.empty());
    QImage before = shown(sheet);
    ASSERT_FALSE(before.isNull());

    // A line changed by typing: after a pause the preview shows it.
    QTextCursor cursor = code->document()->find("texto(15,1,COMERCIALIZADORA DEMO S.A. DE C.V.)");
    ASSERT_FALSE(cursor.isNull());
    code->setFocus();
    code->setTextCursor(cursor);
    QTest::keyClicks(code, "texto(15,1,FERRETERIA LA ESPERANZA)");
    // The preview updates only after a pause in typing, so the test polls for up to five seconds
    // rather than checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasText(editor.vivoRegistros, "FERRETERIA LA ESPERANZA"); }, 5000));
    EXPECT_FALSE(hasText(editor.vivoRegistros, "COMERCIALIZADORA DEMO S.A. DE C.V."));
    EXPECT_NE(shown(sheet), before) << "the sheet beside the text changed";

    // A line that fails is marked, and unmarked once fixed.
    cursor.movePosition(QTextCursor::EndOfBlock);
    code->setTextCursor(cursor);
    QTest::keyClick(code, Qt::Key_Return);
    QTest::keyClicks(code, "texto(x,2,roto)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.vivoFallidas.empty(); }, 5000));
    // vivoFallidas holds zero-based block numbers, and the text cursor sits in the broken line, so
    // its block number is the one expected.
    int broken = code->textCursor().blockNumber();
    EXPECT_EQ(editor.vivoFallidas, std::set<int>{broken});
    QTextCursor line = code->textCursor();
    // BlockUnderCursor also takes the separator before the block, so the line vanishes without
    // leaving an empty line behind.
    line.select(QTextCursor::BlockUnderCursor);
    line.removeSelectedText();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.vivoFallidas.empty(); }, 5000));

    view->findChild<QAction*>("Compilar1")->trigger();
    // Only checked to be non-empty after compiling; its contents are not compared.
    EXPECT_FALSE(editor.sintaxis.empty());
    photograph(view, "edicion.png");

    // Saved in Windows-1252: "tamaño" keeps its one byte.
    view->findChild<QAction*>("Guardar1")->trigger();
    EXPECT_FALSE(editor.modificado);
    std::string saved = disk().readAll(path);
    EXPECT_NE(saved.find("texto(15,1,FERRETERIA LA ESPERANZA)\r\n"), std::string::npos);
    // \xF1 is the single Windows-1252 byte for ñ, and each line ends with CR LF.
    EXPECT_NE(saved.find("tama\xF1o(15)\r\n"), std::string::npos);
    view->hide();

    // Printed as every print command prints: preview, viewer, PDF.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto headers = store::openTable(disk(), h.inst.dataFolder, "Facturae.dbf");
    auto lines = store::openTable(disk(), h.inst.dataFolder, "Facturad.dbf");
    headers->first();
    // headers sits on its first and only record, invoice 15, before the lines are restricted to
    // it.
    formats::restrictToDocument(*headers, *lines);
    formats::Interpreter interpreter(h.session);
    interpreter.setCurrencyWords(formats::pesoWords());
    formats::PrintRun run;
    run.document = "Factura 15";
    // Both lambdas capture the tables, the interpreter and the path by reference, so they are
    // valid only while this test body runs.
    run.preview = [&] { interpreter.preview(*headers, *lines, path); };
    run.print = [&](shell::Canvas& printer) { interpreter.print(*headers, *lines, path, printer); };

    QString pages;
    // The viewer comes up as a modal named kEdicion; the script reads the page count, types a
    // note, presses BotonNotas and clicks at half width, three quarters height, to place it, then
    // prints.
    h.modals.expect(shell::win::kEdicion, [&](QWidget* w) {
        pages = w->findChild<QLabel*>("Pagina")->text();
        w->resize(1100, 740);
        QTest::keyClicks(w->findChild<QLineEdit*>("Comentario"), "Entregar en mostrador");
        w->findChild<QPushButton*>("BotonNotas")->click();
        QLabel* page = w->findChild<QLabel*>("Hoja");
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, page->height() * 3 / 4));
        photograph(w, "edicion-visor.png");
        w->findChild<QPushButton*>("BotonImprime")->click();
    });
    QString pdf = QString::fromStdString(h.dir.file("factura"));
    // pdf is captured by value; the destination dialog gets PDF chosen and the name typed without
    // extension, and the check below reads pdf plus .pdf.
    h.modals.expect("DestinoImpresion", [pdf](QWidget* w) {
        w->findChild<QRadioButton*>("Pdf")->click();
        auto* file = w->findChild<QLineEdit*>("ArchivoPdf");
        file->clear();
        QTest::keyClicks(file, pdf);
        w->findChild<QPushButton*>("Aceptar")->click();
    });
    EXPECT_EQ(formats::printDocument(h.session, run, true), formats::PrintResult::Printed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    // The label reads Paginas, two spaces, then the count.
    EXPECT_EQ(pages, "Paginas  1");
    QProcess text;
    text.start("pdftotext", {pdf + ".pdf", "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("FERRETERIA LA ESPERANZA")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Tuerca de seguridad"));
    EXPECT_TRUE(printed.contains("Entregar en mostrador")) << "the note placed in the viewer";
}

TEST(GuiEditor, AFieldOfTheListGoesToTheCounterLine)
{
    GuiHarness h;
    installInvoice(h);
    auto& editor = h.session.registry().as<formats::TFormaEdicion>();
    // An empty path opens the editor with no file, so the text starts empty.
    editor.prepareEditor("");
    h.session.show(editor);
    auto* view = dynamic_cast<gui::EdicionView*>(h.ui.viewOf(editor));
    ASSERT_NE(view, nullptr);
    auto* code = view->findChild<QPlainTextEdit*>("Codigo");
    code->setFocus();
    QTest::keyClicks(code, "texto(1,1,Total)");
    QTest::keyClick(code, Qt::Key_Return);
    // The line is left unfinished after @10,5, so the picked field lands right after it.
    QTest::keyClicks(code, "@10,5,");
    // Two lines after the one Return.
    EXPECT_EQ(view->findChild<QLabel*>("lineas")->text(), "2");

    h.modals.expect(shell::win::kCampos, [](QWidget* w) {
        auto* table = w->findChild<QComboBox*>("Tabla");
        // In this dialog's table list Facturas is at index 4, not at index 1 as in the preview's
        // combo; activated is emitted by hand for the same reason as there.
        table->setCurrentIndex(4); // "Facturas"
        emit table->activated(4);
        EXPECT_GT(w->findChild<QListWidget*>("Lista")->count(), 20);
        w->findChild<QPushButton*>("BotonAceptar")->click();
    });
    view->findChild<QAction*>("BotonCampos")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    auto* fields = view->findChild<QListWidget*>("Campos");
    ASSERT_TRUE(fields->isVisible());
    QListWidgetItem* total = nullptr;
    // The last item whose text contains IMTOD_F is the one picked.
    for (int i = 0; i < fields->count(); ++i)
        if (fields->item(i)->text().contains("IMTOD_F"))
            total = fields->item(i);
    ASSERT_NE(total, nullptr);
    fields->setCurrentItem(total);
    QTest::keyClick(fields, Qt::Key_Return);
    EXPECT_FALSE(fields->isVisible());
    // Only the first five characters of the picked item's text are appended after @10,5, and Enter
    // also hides the list.
    EXPECT_EQ(code->toPlainText(), "texto(1,1,Total)\n@10,5," + total->text().left(5));
    view->hide();
}

TEST(GuiEditor, TheDataEntryKeepsDigitsAndPointsOnly)
{
    GuiHarness h;
    QString feedback;
    h.modals.expect(shell::win::kDato, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Inserta un Dato");
        EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "Descuento");
        auto* edit = w->findChild<QLineEdit*>("EditDato");
        // The letter is refused, so typing 1a2 leaves 12.
        QTest::keyClicks(edit, "1a2");
        EXPECT_EQ(edit->text(), "12");
        feedback = w->findChild<QLabel*>("Label2")->text();
        w->findChild<QPushButton*>("BotonAceptar")->click();
    });
    // enterData blocks until the queued script clicks BotonAceptar, then returns the typed text.
    EXPECT_EQ(h.ui.enterData("Descuento", true), "12");
    EXPECT_EQ(feedback, QString::fromUtf8("Número Valido"));

    h.modals.expect(shell::win::kDato, [](QWidget* w) { w->findChild<QPushButton*>("BotonAceptar")->click(); });
    EXPECT_EQ(h.ui.enterData("Cantidad", true), "0") << "nothing typed reads as 0";
}
