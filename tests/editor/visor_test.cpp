// The preview viewer and the road every print command takes: preview, viewer, printer.
#include "editor/visor.h"
#include "program/harness.h"

#include "base/fs.h"
#include "base/path.h"
#include "config/recordfile.h"
#include "config/settings.h"
#include "formats/edicion.h"
#include "formats/impresion.h"
#include "formats/interpreter.h"
#include "formats/previewfile.h"
#include "store/table.h"

#include <gtest/gtest.h>

using formats::PreviewRecord;
using formats::PrintResult;
using formats::TFormaEdicion;
using shell::PrintTarget;

namespace {

// Builds a text record for page `page` at column `x`, row `y`; size, font and colour are fixed, so
// the tests differ only in position, text and page.
PreviewRecord text(int x, int y, const std::string& t, int page)
{
    PreviewRecord r;
    r.x = x;
    r.y = y;
    r.text = t;
    r.size = 9;
    r.fontName = "Arial";
    r.colourName = "negro";
    r.page = page;
    return r;
}

// Adds the records to the preview file in the order given; the tests rely on that order, for
// example by writing page 3 before page 2.
void writePreview(base::FileSystem& fs, const std::string& path, const std::vector<PreviewRecord>& records)
{
    formats::PreviewFileCanvas file(fs, path);
    for (const auto& r : records)
        file.add(r);
}

// Creates the tempo folder under the program folder first, because the preview, notes and
// page-image files the tests check all live there.
struct ViewerHarness : Harness
{
    ViewerHarness() { fs.makeDirectories(base::joinPath(inst.programFolder, "tempo")); }
    TFormaEdicion& viewer() { return session.registry().as<TFormaEdicion>(); }
    std::string file(const std::string& name) { return base::joinPath(inst.programFolder, name); }
};

} // namespace

// Records arrive in page order 1, 3, 2, yet the viewer reports three pages and opens on the first.
TEST(Viewer, ThePageCountComesFromThePreviewFile)
{
    ViewerHarness h;
    std::string path = h.file("tempo/format.tmp");
    writePreview(h.fs, path, {text(1, 1, "uno", 1), text(1, 1, "tres", 3), text(1, 2, "dos", 2)});
    auto& v = h.viewer();
    v.prepareViewer(path);
    EXPECT_FALSE(v.isEditor());
    // The label text is compared whole, including the two spaces before the count.
    EXPECT_EQ(v.Pagina, "Paginas  3");
    EXPECT_EQ(v.paginas, 3);
    EXPECT_EQ(v.NumerodePagina, 1);

    // Each step types a page number and names the page the viewer ends on. The value is held to
    // 1..paginas, so with three pages 0 and -4 give 1 and 9 gives 3.
    struct Step
    {
        int typed;
        int shown;
    };
    for (Step s : {Step{0, 1}, Step{2, 2}, Step{-4, 1}, Step{3, 3}, Step{9, 3}}) {
        v.NumerodePaginaChange(s.typed);
        EXPECT_EQ(v.NumerodePagina, s.shown) << "typed " << s.typed;
    }
    // pageRecords filters by page, so of the three records only "dos" belongs to page 2.
    auto page2 = v.pageRecords(2);
    ASSERT_EQ(page2.size(), 1u);
    EXPECT_EQ(page2[0].text, "dos");

    // No preview file: no pages.
    v.prepareViewer(h.file("tempo/falta.tmp"));
    // With no file there are 0 pages, yet typing 0 still lands on page 1: the lower bound of 1
    // wins over the empty upper bound.
    EXPECT_EQ(v.Pagina, "Paginas  0");
    v.NumerodePaginaChange(0);
    EXPECT_EQ(v.NumerodePagina, 1);
}

// Text that starts at column 80 falls off the sheet, while column 79 is kept; the image at column
// 70 is kept as well.
TEST(Viewer, TextsFromColumn80AreNotDrawnImagesAre)
{
    ViewerHarness h;
    std::string path = h.file("tempo/format.tmp");
    // The record counts as an image because its size is kImageMark. The path sits in text, and
    // fontName and extra carry values this test does not check.
    PreviewRecord image;
    image.x = 70;
    image.y = 1;
    image.text = "\\consulta\\logo.bmp";
    image.size = formats::kImageMark;
    image.fontName = "6";
    image.extra = "90";
    image.page = 1;
    writePreview(h.fs, path, {text(79, 1, "dentro", 1), text(80, 1, "fuera", 1), image});
    auto& v = h.viewer();
    v.prepareViewer(path);
    auto shown = v.pageRecords(1);
    // Of the three records, the one at column 80 is dropped and the other two keep their file
    // order.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "dentro");
    EXPECT_TRUE(shown[1].isImage());
}

// One press from a fresh viewer lands exactly on kZoomStep. Twenty more pin it at kZoomMax, and
// forty presses down pin it at kZoomMin, so the steps stop at the limits rather than pass them.
TEST(Viewer, ZoomStepsStayWithinTheirLimits)
{
    ViewerHarness h;
    auto& v = h.viewer();
    v.prepareViewer(h.file("tempo/format.tmp"));
    v.BotonAumentoClick();
    EXPECT_DOUBLE_EQ(v.zoom, formats::kZoomStep);
    for (int i = 0; i < 20; ++i)
        v.BotonAumentoClick();
    EXPECT_DOUBLE_EQ(v.zoom, formats::kZoomMax);
    for (int i = 0; i < 40; ++i)
        v.BotonDisminuyeClick();
    EXPECT_DOUBLE_EQ(v.zoom, formats::kZoomMin);
}

// notePlace turns a click on the drawn sheet into one of 80 columns by 55 rows. With margins of 25
// on an 850 × 1100 sheet, the column is (x − 25) / 10 and the row (y − 25) / 19.09, truncated and
// held to 0..79 and 0..54. The middle click gives (425 − 25) / 10 = 40 and (550 − 25) / 19.09 =
// 27.5, so row 27.
TEST(Viewer, AClickOnTheSheetIsAColumnAndRowOfThePrintableArea)
{
    struct Case
    {
        double x, y;
        int column, row;
    };
    // A sheet drawn 850 × 1100: one unit per hundredth of an inch, margins of 25.
    const Case cases[] = {
        {0, 0, 0, 0},        // in the margin: the first cell
        {25, 25, 0, 0},      // where the printable area begins
        {425, 550, 40, 27},  // the middle
        {850, 1100, 79, 54}, // the far corner: the last cell
        {34.9, 43.9, 0, 0},  // a column is 10 units wide, a row 19.09
        {35.1, 44.2, 1, 1},
    };
    for (const Case& c : cases) {
        formats::NotePlace p = formats::notePlace(c.x, c.y, 850, 1100);
        EXPECT_EQ(p.column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(p.row, c.row) << c.x << "," << c.y;
    }
    // The same point at twice the size.
    formats::NotePlace p = formats::notePlace(850, 1100, 1700, 2200);
    EXPECT_EQ(p.column, 40);
    EXPECT_EQ(p.row, 27);
}

TEST(Viewer, NotesArePlacedOnTheirPageAndWrittenWhenPrinting)
{
    ViewerHarness h;
    std::string path = h.file("tempo/format.tmp");
    writePreview(h.fs, path, {text(1, 1, "uno", 1), text(1, 1, "dos", 2)});
    auto& v = h.viewer();
    v.prepareViewer(path);

    // Without a text there is nothing to place.
    v.BotonNotasClick();
    // With an empty Comentario the button does not enter placing mode and shows exactly one
    // message.
    EXPECT_FALSE(v.colocandoNota);
    ASSERT_EQ(h.ui.messages.size(), 1u);
    h.ui.messages.clear();

    // A note takes the page shown when it is placed, so page 2 is chosen first.
    v.NumerodePaginaChange(2);
    v.Comentario = "Entregar en almacén 2";
    v.BotonNotasClick();
    EXPECT_TRUE(v.colocandoNota);
    // The click passes the point and the sheet's drawn size; the note goes to cell 40, 27 on page
    // 2 and placing mode ends.
    v.SheetClick(425, 550, 850, 1100);
    EXPECT_FALSE(v.colocandoNota);
    ASSERT_EQ(v.notas.size(), 1u);
    EXPECT_EQ(v.notas[0].x, 40);
    EXPECT_EQ(v.notas[0].y, 27);
    EXPECT_EQ(v.notas[0].page, 2);
    // A click without a note being placed places nothing.
    v.SheetClick(10, 10, 850, 1100);
    EXPECT_EQ(v.notas.size(), 1u);

    // A placed note joins the records of its own page only, while page 1 keeps its single record.
    EXPECT_EQ(v.pageRecords(2).size(), 2u) << "the note is shown once placed";
    EXPECT_EQ(v.pageRecords(1).size(), 1u);
    // SpeedButton2Click hides notes from the page view but keeps them in notas, since they are
    // still written when printing below.
    v.SpeedButton2Click();
    EXPECT_EQ(v.pageRecords(2).size(), 1u) << "and hidden with Muestra Comentarios";

    // SpeedButton1Click returns the path of an image named for the current page, here page 2.
    EXPECT_EQ(v.SpeedButton1Click(), h.file("tempo/pag2.bmp"));

    // Printing sets the tag to 1 and writes the notes to comentar.tmp in the preview-file format,
    // keeping their text and page.
    v.BotonImprimeClick();
    EXPECT_EQ(v.botonImprimeTag, 1);
    auto notes = formats::readPreviewFile(h.fs, h.file("tempo/comentar.tmp"));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "Entregar en almacén 2");
    EXPECT_EQ(notes[0].page, 2);

    // Preparing the viewer again drops the earlier notes. Salir sets the tag to 0, and neither
    // path shows a message.
    v.prepareViewer(path);
    EXPECT_TRUE(v.notas.empty());
    v.BotonSalirClick();
    EXPECT_EQ(v.botonImprimeTag, 0);
    EXPECT_TRUE(h.ui.messages.empty());
}

// ---- the print road ---------------------------------------------------------------------------------

namespace {

// Sets up one format with a literal text and a NOMBRE field, plus a one-record table, so a
// printout must carry exactly those two texts plus any note.
struct PrintRoad : ::testing::Test
{
    void SetUp() override
    {
        h.fs.makeDirectories(h.file("consulta"));
        format = h.file("consulta/hoja.fmt");
        config::writeTextLines(h.fs, format, {"texto(1,1,Hoja)", "@10,2,NOMBRE"});
        store::TableDef def;
        def.fields = {{"NOMBRE", store::FieldType::Character, 40, 0}};
        // The table lives in the data folder. After its only record is posted, the cursor goes
        // back to the first record so the interpreter reads it.
        table = store::createTable(h.fs, h.inst.dataFolder, "hoja.dbf", def);
        table->append();
        table->setText(0, "Ferretería La Esperanza");
        table->post();
        table->first();
    }

    // Builds the run that printDocument drives: preview writes the preview file, print draws on
    // the printer canvas, and restore counts each time the tables are put back. The interpreter
    // and table are captured by reference, so each test passes the run straight to printDocument
    // while both are alive.
    formats::PrintRun run(formats::Interpreter& interpreter)
    {
        formats::PrintRun r;
        r.document = "hoja 1";
        r.preview = [&, this] { interpreter.preview(*table, *table, format); };
        r.print = [&, this](shell::Canvas& printer) { interpreter.print(*table, *table, format, printer); };
        r.restore = [this] { ++restored; };
        return r;
    }

    // h is a ViewerHarness, so the tempo folder already exists when the preview run writes
    // format.tmp.
    ViewerHarness h;
    std::string format;
    std::unique_ptr<store::Table> table;
    int restored = 0;
};

} // namespace

TEST_F(PrintRoad, TheViewerDecidesAndItsNotesArePrintedOnce)
{
    formats::Interpreter interpreter(h.session);
    std::vector<std::string> shown;

    // Salir: nothing is printed, the print dialog is not shown.
    editortest::answerViewer(h.ui, false, &shown);
    // With preview on, printDocument writes the preview to tempo/format.tmp and shows it in the
    // viewer, which answers Salir. Nothing reaches the print dialog or the printer canvas.
    EXPECT_EQ(formats::printDocument(h.session, run(interpreter), true), PrintResult::NotPrinted);
    EXPECT_EQ(shown, std::vector<std::string>{h.file("tempo/format.tmp")});
    EXPECT_TRUE(h.ui.printDocuments.empty());
    EXPECT_TRUE(h.ui.printout.calls.empty());

    // Imprimir with a note: the printer run prints the document and the note.
    editortest::answerViewer(h.ui, true, nullptr, [](TFormaEdicion& v) {
        // The preview holds a single page, and the note is placed mid-sheet on it before Imprimir
        // is pressed.
        EXPECT_EQ(v.Pagina, "Paginas  1");
        v.Comentario = "Urgente";
        v.BotonNotasClick();
        v.SheetClick(425, 550, 850, 1100);
    });
    // printTargets is the answer the print dialog gives: a printer with empty names.
    h.ui.printTargets = {PrintTarget{PrintTarget::Kind::Printer, "", ""}};
    EXPECT_EQ(formats::printDocument(h.session, run(interpreter), true), PrintResult::Printed);
    EXPECT_EQ(h.ui.printDocuments, std::vector<std::string>{"hoja 1"});
    // The printout holds the format's literal, then the field, then the note placed in the viewer.
    EXPECT_EQ(h.ui.printout.texts(), (std::vector<std::string>{"Hoja", "Ferretería La Esperanza", "Urgente"}));
    EXPECT_FALSE(h.fs.exists(h.file("tempo/comentar.tmp"))) << "the notes belong to that printout";

    // A later printout without preview prints no note of the earlier one.
    h.ui.printout = shell::RecordingCanvas();
    h.ui.printTargets = {PrintTarget{PrintTarget::Kind::Printer, "", ""}};
    // Without preview no viewer opens, so no note is placed and only the document prints.
    EXPECT_EQ(formats::printDocument(h.session, run(interpreter), false), PrintResult::Printed);
    EXPECT_EQ(h.ui.printout.texts(), (std::vector<std::string>{"Hoja", "Ferretería La Esperanza"}));
    EXPECT_GE(restored, 3) << "the tables are put back after every run";
    EXPECT_TRUE(h.ui.messages.empty());
}

// A notes file already in tempo before the run is not printed by a run that skipped the preview.
TEST_F(PrintRoad, NotesLeftByAnInterruptedPrintoutAreNotPrinted)
{
    formats::Interpreter interpreter(h.session);
    writePreview(h.fs, h.file("tempo/comentar.tmp"), {text(5, 5, "nota vieja", 1)});
    h.ui.printTargets = {PrintTarget{PrintTarget::Kind::Printer, "", ""}};
    EXPECT_EQ(formats::printDocument(h.session, run(interpreter), false), PrintResult::Printed);
    EXPECT_EQ(h.ui.printout.texts(), (std::vector<std::string>{"Hoja", "Ferretería La Esperanza"}));
}

TEST_F(PrintRoad, FailuresAreShownAndStopTheRoad)
{
    formats::Interpreter interpreter(h.session);
    // The preview run fails: no viewer.
    h.fs.remove(format);
    // Removing the format makes the preview run fail: the result is Failed, one message containing
    // "No Existe" is shown, and no modal opens.
    EXPECT_EQ(formats::printDocument(h.session, run(interpreter), true), PrintResult::Failed);
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_NE(h.ui.messages[0].find("No Existe"), std::string::npos) << h.ui.messages[0];
    EXPECT_TRUE(h.ui.modals.empty());
    h.ui.messages.clear();

    // The printer cannot be opened.
    config::writeTextLines(h.fs, format, {"texto(1,1,Hoja)"});
    // printerError makes opening the printer fail; its text is shown as the only message and the
    // run ends as Failed.
    h.ui.printerError = "La impresora no responde";
    h.ui.printTargets = {PrintTarget{PrintTarget::Kind::Printer, "", ""}};
    EXPECT_EQ(formats::printDocument(h.session, run(interpreter), false), PrintResult::Failed);
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"La impresora no responde"});

    // The print dialog cancelled.
    h.ui.printTargets = {PrintTarget{}};
    // A default-constructed PrintTarget as the dialog's answer gives NotPrinted rather than
    // Failed.
    EXPECT_EQ(formats::printDocument(h.session, run(interpreter), false), PrintResult::NotPrinted);
}
