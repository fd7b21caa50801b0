// Printing from the customer window on the desktop: the print dialog sends the shipped customer
// sheet to a PDF file, the preview shows its page and prints on request, and a range of customers
// is one PDF file with a sheet per customer.
#include "guitest.h"

#include "catalogues/catalogueview.h"

#include "base/path.h"
#include "catalogues/clientes.h"
#include "config/settings.h"
#include "demo/demo.h"
#include "formats/shipped.h"
#include "reports/formatos.h"
#include "shell/windownames.h"
#include "store/catalog.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

namespace {

// Every helper in this file goes through the real file system, so the printing code and the
// poppler tools read the same files the test wrote.
base::FileSystem& disk()
{
    return base::FileSystem::real();
}

// Customers with the shipped formats, the customer sheet named by company line 12.
void installCustomers(GuiHarness& h)
{
    store::createCompanyTables(disk(), h.inst.dataFolder);
    demo::installProgramFiles(disk(), h.inst.programFolder);
    formats::installShippedFormats(disk(), h.inst.programFolder);
    auto lines = config::readTextLines(disk(), h.inst.companyFile).value();
    lines.resize(std::max<std::size_t>(lines.size(), 12));
    lines[11] = "clientes.fmt";
    config::writeTextLines(disk(), h.inst.companyFile, lines);
    auto customers = store::openTable(disk(), h.inst.dataFolder, "Cliente.dbf");
    // The three customers are appended in key order. The tests rely on B200 being on screen when
    // the window opens and on D400 being the last record the range dialog offers.
    for (auto [key, name] :
         {std::pair{"B200", "Comercial Beta"}, {"C300", "Distribuidora Gama"}, {"D400", "Ferretera Delta"}}) {
        customers->append();
        customers->setText("CLCLI_C", key);
        customers->setText("NOMBR_C", name);
        customers->post();
    }
}

gui::CatalogueView* openCustomers(GuiHarness& h)
{
    h.start("admin");
    auto& window = h.session.registry().get(shell::win::kClientes);
    window.usuario = "0";
    h.session.show(window);
    // Returns null when the window's view is not a CatalogueView, which is why every caller
    // asserts on it before use.
    return dynamic_cast<gui::CatalogueView*>(h.ui.viewOf(window));
}

// Answers the print dialog with "Guardar como PDF" into `path`.
void answerPdf(GuiHarness& h, const QString& path)
{
    // The handler only runs when a window named DestinoImpresion opens, so callers queue it before
    // triggering the print action. The name the dialog offers must end in .pdf; it is then
    // replaced by the typed path.
    h.modals.expect("DestinoImpresion", [path](QWidget* w) {
        w->findChild<QRadioButton*>("Pdf")->click();
        auto* file = w->findChild<QLineEdit*>("ArchivoPdf");
        EXPECT_TRUE(file->text().endsWith(".pdf")) << "a file is offered";
        file->clear();
        QTest::keyClicks(file, path);
        w->findChild<QPushButton*>("Aceptar")->click();
    });
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Returns an empty string when the process fails or runs longer than 20 seconds. Only standard
    // output is kept.
    if (!process.waitForFinished(20000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool popplerInstalled()
{
    // Both tools are needed: pdftotext reads the text and pdfinfo gives the page count.
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdfinfo").isEmpty();
}

int pdfPages(const QString& pdf)
{
    // Scans pdfinfo's output for the "Pages:" line; mid(6) drops those six characters, so "Pages:
    // 2" gives 2. Returns -1 when no such line exists, as happens when run returned nothing.
    for (const QString& line : run("pdfinfo", {pdf}).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

TEST(GuiPrinting, TheCustomerOnScreenPrintsToAPdfFile)
{
    if (!popplerInstalled())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    GuiHarness h;
    installCustomers(h);
    gui::CatalogueView* view = openCustomers(h);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->editor(1)->text(), "B200");

    QString pdf = QString::fromStdString(h.dir.file("cliente"));
    answerPdf(h, pdf);
    view->action("Imprimir1")->trigger();
    // Waits up to 5 seconds until every queued window handler has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));

    pdf += ".pdf"; // the dialog names the file a PDF
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("Comercial Beta")) << text.toStdString();
    // Only the record on screen is printed: the next customer is absent and the file has a single
    // page.
    EXPECT_FALSE(text.contains("Distribuidora Gama"));
    EXPECT_EQ(pdfPages(pdf), 1);
}

TEST(GuiPrinting, ThePreviewShowsItsPageAndARangeIsOnePdf)
{
    if (!popplerInstalled())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    GuiHarness h;
    installCustomers(h);
    gui::CatalogueView* view = openCustomers(h);
    ASSERT_NE(view, nullptr);
    view->action("NavSiguiente")->trigger();
    ASSERT_EQ(view->editor(1)->text(), "C300");

    // The viewer shows the page; its print button asks where the printout goes.
    QString pages;
    bool drawn = false;
    // The preview handler is queued before answerPdf because the preview opens first, and its
    // print button then opens the destination dialog.
    h.modals.expect(shell::win::kEdicion, [&](QWidget* w) {
        pages = w->findChild<QLabel*>("Pagina")->text();
        QImage sheet = w->findChild<QLabel*>("Hoja")->pixmap().toImage();
        // Samples every second pixel in both directions and stops at the first one with a gray
        // level below 64. A blank white sheet leaves drawn false.
        for (int y = 0; y < sheet.height() && !drawn; y += 2)
            for (int x = 0; x < sheet.width() && !drawn; x += 2)
                drawn = qGray(sheet.pixel(x, y)) < 64;
        w->findChild<QPushButton*>("BotonImprime")->click();
    });
    QString preview = QString::fromStdString(h.dir.file("vista.pdf"));
    answerPdf(h, preview);
    view->action("Preliminar1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    // The label holds two spaces between the word and the count.
    EXPECT_EQ(pages, "Paginas  1");
    EXPECT_TRUE(drawn) << "the page shows the customer's texts";
    EXPECT_TRUE(run("pdftotext", {preview, "-"}).contains("Distribuidora Gama"));

    // "Imprime Rango": B200 to C300 are two sheets of one file; the range is gone afterwards.
    h.modals.expect(shell::win::kDialogoImprimir, [](QWidget* w) {
        auto* from = w->findChild<QLineEdit*>("PrimeraPagina");
        auto* to = w->findChild<QLineEdit*>("UltimaPagina");
        // The range dialog starts with the first and the last customer keys. Narrowing the end to
        // C300 leaves two sheets.
        EXPECT_EQ(from->text(), "B200");
        EXPECT_EQ(to->text(), "D400");
        to->selectAll();
        QTest::keyClicks(to, "C300");
        w->findChild<QPushButton*>("BotonAceptar")->click();
    });
    QString range = QString::fromStdString(h.dir.file("rango.pdf"));
    answerPdf(h, range);
    view->action("ImprimeRango1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    EXPECT_EQ(pdfPages(range), 2);
    QString text = run("pdftotext", {range, "-"});
    EXPECT_TRUE(text.contains("Comercial Beta"));
    EXPECT_TRUE(text.contains("Distribuidora Gama"));
    EXPECT_FALSE(text.contains("Ferretera Delta"));
    // Printing the range leaves the current record and the table's three records untouched.
    EXPECT_EQ(view->editor(1)->text(), "C300");
    EXPECT_EQ(view->controller().mainTable()->recordCount(), 3);
}

TEST(GuiPrinting, ElegirFormatoOpensTheFormatsFolderAndTheChosenFilePrints)
{
    if (!popplerInstalled())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    GuiHarness h;
    installCustomers(h);
    std::string folder = base::joinPath(h.inst.programFolder, "consulta");
    // Writes a format file, with CRLF line ends, into the consulta folder. It holds a fixed text
    // and the NOMBR_C field, so its output differs from the customer sheet.
    disk().writeAll(base::joinPath(folder, "etiqueta.fmt"), "texto(10,5,Etiqueta de)\r\n@20,5,NOMBR_C\r\n");
    gui::CatalogueView* view = openCustomers(h);
    ASSERT_NE(view, nullptr);

    QString offered;
    h.modals.expect(shell::win::kFormatos, [&](QWidget* w) {
        // The formats controller's folder is read while its dialog is still open, then compared
        // with the consulta folder after the dialog closes.
        offered = QString::fromStdString(h.session.registry().as<reports::TFormaFormatos>().formatFolder);
        auto* list = w->findChild<QListWidget*>("Formatos");
        ASSERT_NE(list, nullptr);
        auto found = list->findItems("etiqueta.fmt", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.front());
        w->findChild<QPushButton*>("BotonAceptar")->click();
    });
    view->action("ElegirFormato1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    EXPECT_EQ(offered, QString::fromStdString(folder));
    // The chosen format is kept as a full path, and Imprimir1 then prints with it instead of the
    // company's line-12 sheet.
    EXPECT_EQ(view->controller().chosenFormat, base::joinPath(folder, "etiqueta.fmt"));

    QString pdf = QString::fromStdString(h.dir.file("etiqueta.pdf"));
    answerPdf(h, pdf);
    view->action("Imprimir1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.modals.done(); }, 5000));
    QString text = run("pdftotext", {pdf, "-"});
    EXPECT_TRUE(text.contains("Etiqueta de")) << text.toStdString();
    EXPECT_FALSE(text.contains("CLIENTE")) << "not the customer sheet";
}
