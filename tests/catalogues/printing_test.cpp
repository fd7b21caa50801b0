// Printing from the customer and salesperson windows through their formats: the record on screen,
// the preview first, a range of keys, the chosen format and what the person may cancel.
#include "catalogues/printing.h"
#include "editor/visor.h"
#include "harness.h"

#include "base/path.h"
#include "formats/interpreter.h"
#include "formats/previewfile.h"
#include "formats/shipped.h"
#include "reports/formatos.h"
#include "shell/windownames.h"

#include <algorithm>
#include <functional>
#include <optional>

using catalogues::CatalogueWindow;
using catalogues::TDialogoImprimir;
using cattest::CatalogueHarness;
using shell::PrintTarget;

namespace {

// The answer queued for the print dialog when output should go to the printer. Both strings are
// left empty, and it is set into h.ui.printTargets before each command that reaches that dialog.
const PrintTarget kPrinter{PrintTarget::Kind::Printer, "", ""};
// A default-constructed target is the answer that cancels the print dialog.
// CancellingPrintsNothing queues it before each command and expects no output at all.
const PrintTarget kCancelled{};

// With the default empty name the result is the folder itself, with no trailing slash. Otherwise
// the name is appended under it, so consulta(h, "ficha.fmt") joins the program folder with
// "consulta/ficha.fmt".
std::string consulta(CatalogueHarness& h, const std::string& name = "")
{
    return base::joinPath(h.inst.programFolder, "consulta" + (name.empty() ? "" : "/" + name));
}

// The format chooser's answer: the format of that file name in the list it offers, or Cancelar
// (nothing). `offered` receives the folder it listed; `meanwhile` runs while it is open.
void answerFormat(CatalogueHarness& h, std::optional<std::string> name, std::string* offered = nullptr,
                  std::function<void()> meanwhile = {})
{
    // The handler copies name, offered and meanwhile by value. So whatever `offered` points to
    // must outlive the command that opens the formats window.
    h.ui.onModal(shell::win::kFormatos, [=](shell::Window& w) {
        auto& d = static_cast<reports::TFormaFormatos&>(w);
        if (offered)
            *offered = d.formatFolder;
        // The callback runs after the list is built but before any choice is made. That lets a
        // test change the folder between listing and picking.
        if (meanwhile)
            meanwhile();
        // An absent name and a name the list does not hold both end in Cancelar. Otherwise the
        // iterator's distance from the start is the index passed to FormatoDblClick; a file listed
        // second gives 1.
        auto it = name ? std::find(d.formats.begin(), d.formats.end(), *name) : d.formats.end();
        if (it == d.formats.end())
            d.BotonCancelarClick();
        else
            d.FormatoDblClick(static_cast<int>(it - d.formats.begin()));
    });
}

// A format in "\consulta\" that prints the key and the name of the record: one text each.
void writeFormat(CatalogueHarness& h, const std::string& name, const std::string& key, const std::string& field)
{
    // The folder is created before the file is written into it.
    h.fs.makeDirectories(consulta(h));
    // A line such as "@10,6,NOMBR_C" places that field at x 10, y 6, as the preview test reads
    // back. The lines end in CRLF; the editor test sees them as "\n".
    h.fs.writeAll(consulta(h, name), "@10,5," + key + "\r\n@10,6," + field + "\r\n");
}

// Customers C001..C005 named "Cliente 1".."Cliente 5", printed with "ficha.fmt" (company line 12).
CatalogueWindow& customersWithFormat(CatalogueHarness& h)
{
    // The keys are built as "C00" + i, which gives four-character keys only while i stays below
    // 10.
    std::vector<cattest::Customer> customers;
    for (int i = 1; i <= 5; ++i)
        customers.push_back({"C00" + std::to_string(i), "Cliente " + std::to_string(i)});
    h.addCustomers(customers);
    writeFormat(h, "ficha.fmt", "CLCLI_C", "NOMBR_C");
    h.setCompanyLine(12, "ficha.fmt");
    return h.clientes();
}

// Goes to the first record, then steps with Next until the key field matches. If Next leaves recNo
// unchanged, the table has ended without the key, and ASSERT_NE stops the loop. Because of that
// assert, a missing key returns from this helper instead of looping forever; the calling test goes
// on.
void showKey(CatalogueWindow& w, const std::string& key)
{
    w.NavegadorClick(catalogues::NavButton::First);
    while (w.fieldText(w.keyIndex()) != key) {
        std::int64_t before = w.mainTable()->recNo();
        w.NavegadorClick(catalogues::NavButton::Next);
        ASSERT_NE(w.mainTable()->recNo(), before) << "no record " << key;
    }
}

// Answers the range dialog with these bounds; `preset` receives what it showed.
void answerRange(CatalogueHarness& h, const std::string& from, const std::string& to,
                 std::pair<std::string, std::string>* preset = nullptr)
{
    h.ui.onModal(shell::win::kDialogoImprimir, [=](shell::Window& w) {
        // A reference dynamic_cast throws std::bad_cast if the modal window is of another type.
        auto& d = dynamic_cast<TDialogoImprimir&>(w);
        // The bounds the dialog proposed are read before they are overwritten with the test's own.
        if (preset)
            *preset = {d.primeraPagina, d.ultimaPagina};
        d.primeraPagina = from;
        d.ultimaPagina = to;
        d.AceptarClick();
    });
}

} // namespace

TEST(CataloguePrinting, PrintRunsTheWindowsFormatOverTheRecordOnScreen)
{
    // Each case pairs a catalogue window with its company line and the key and name fields its
    // format prints.
    struct Case
    {
        const char* window;
        int line;
        const char* key;
        const char* name;
    } cases[] = {
        {shell::win::kClientes, 12, "CLCLI_C", "NOMBR_C"},
        {shell::win::kVendedor, 13, "CLVEN_V", "NOMBR_V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // A fresh harness per case keeps one window's tables and files away from the other's.
        CatalogueHarness h;
        h.addCustomers({{"C001", "Abarrotes Uno"}, {"C002", "Comercial Beta"}});
        // Salespeople reuse the keys C001 and C002, so showKey(w, "C002") finds a record in either
        // window.
        h.addSalespeople({{"C001", "Ana"}, {"C002", "Beto"}});
        writeFormat(h, "hoja.fmt", c.key, c.name);
        h.setCompanyLine(c.line, "hoja.fmt");
        auto& w = h.window<CatalogueWindow>(c.window);
        h.session.show(w);
        // Once shown, the window takes its format from the company line as a full path built by
        // formatPath.
        EXPECT_EQ(w.chosenFormat, formats::formatPath(h.inst.programFolder, "hoja.fmt"));
        showKey(w, "C002");
        // The expected name is read off the screen, whichever name field this window shows in
        // position 2.
        std::string name = w.fieldText(2);

        h.ui.printTargets = {kPrinter};
        w.BotonImprimirClick();
        EXPECT_TRUE(h.takeMessages().empty());
        // The document title is the format's base name followed by the key, e.g. "hoja C002".
        EXPECT_EQ(h.ui.printDocuments, std::vector<std::string>{"hoja C002"});
        EXPECT_EQ(h.ui.printout.texts(), (std::vector<std::string>{"C002", name}));
        // Exactly one job call and one end call: printing a single record is a single run.
        EXPECT_EQ(h.ui.printout.only("job").size(), 1u);
        EXPECT_EQ(h.ui.printout.only("end").size(), 1u);
        EXPECT_EQ(w.fieldText(w.keyIndex()), "C002") << "the record on screen stays";
    }
}

TEST(CataloguePrinting, TheShippedCustomerSheetPrintsWithoutFormatErrors)
{
    CatalogueHarness h;
    h.addCustomers({{"C001", "Comercial Beta", 250.5, 1000, 749.5}});
    formats::installShippedFormats(h.fs, h.inst.programFolder);
    h.setCompanyLine(12, "clientes.fmt");
    auto& c = h.clientes();
    h.ui.printTargets = {kPrinter};
    c.BotonImprimirClick();
    EXPECT_TRUE(h.takeMessages().empty());
    auto texts = h.ui.printout.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Comercial Beta"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "$        749.50"), texts.end()) << "the credits, as an amount";
}

TEST(CataloguePrinting, PreviewWritesThePreviewFileAndPrintsOnlyWhenAsked)
{
    CatalogueHarness h;
    auto& c = customersWithFormat(h);
    showKey(c, "C003");
    // The preview always lands in this fixed file under "tempo".
    std::string previewFile = base::joinPath(h.inst.programFolder, "tempo/format.tmp");

    std::vector<std::string> previews;
    // The viewer is answered with false, so it closes without printing. `previews` collects the
    // file it was given.
    editortest::answerViewer(h.ui, false, &previews);
    c.BotonPreliminarClick();
    EXPECT_TRUE(h.takeMessages().empty());
    EXPECT_EQ(previews, std::vector<std::string>{previewFile});
    auto records = formats::readPreviewFile(h.fs, previewFile);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "C003");
    EXPECT_EQ(records[1].text, "Cliente 3");
    // These are the coordinates from "@10,6,NOMBR_C" in the format helper.
    EXPECT_EQ(records[1].x, 10);
    EXPECT_EQ(records[1].y, 6);
    EXPECT_TRUE(h.ui.printDocuments.empty()) << "closing the viewer prints nothing";
    EXPECT_TRUE(h.ui.printout.calls.empty());

    // The second preview is answered with print, and the output goes to a PDF path instead of a
    // printer.
    editortest::answerViewer(h.ui, true);
    h.ui.printTargets = {{PrintTarget::Kind::Pdf, "", "/tmp/ficha.pdf"}};
    c.BotonPreliminarClick();
    EXPECT_TRUE(h.takeMessages().empty());
    ASSERT_EQ(h.ui.printOutputs.size(), 1u);
    EXPECT_EQ(h.ui.printOutputs[0].pdfPath, "/tmp/ficha.pdf");
    EXPECT_EQ(h.ui.printout.texts(), (std::vector<std::string>{"C003", "Cliente 3"}));
    // Both the viewer answer and the print target queued for the second run were consumed.
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

TEST(CataloguePrinting, AMissingFormatIsNamedAndNothingRuns)
{
    // Each catalogue words the message its own way; choosing a missing file always has the blank.
    struct Case
    {
        const char* window;
        // A pointer to member, called below as (w.*c.command)(), so one loop covers both commands
        // in both windows.
        void (CatalogueWindow::*command)();
        const char* after;
    } cases[] = {
        {shell::win::kClientes, &CatalogueWindow::BotonImprimirClick, "No Existe"},
        {shell::win::kClientes, &CatalogueWindow::BotonPreliminarClick, "No Existe"},
        {shell::win::kVendedor, &CatalogueWindow::BotonImprimirClick, " No Existe"},
        {shell::win::kVendedor, &CatalogueWindow::BotonPreliminarClick, " No Existe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.after);
        CatalogueHarness h;
        h.addCustomers({{"C001", "Uno"}});
        h.addSalespeople({{"V01", "Ana"}});
        // Both company lines name a file that is never written, so whichever window is shown lacks
        // its format.
        h.setCompanyLine(12, "nada.fmt");
        h.setCompanyLine(13, "nada.fmt");
        auto& w = h.window<CatalogueWindow>(c.window);
        h.session.show(w);
        // No print dialog or viewer is queued: asking for one fails the test.
        (w.*c.command)();
        // The message is "El Formato ", then the full path, then the window's own ending. For
        // customers no space separates the path from "No Existe".
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"El Formato " + w.chosenFormat + c.after});
        // Preview stops before writing its file.
        EXPECT_FALSE(h.fs.exists(base::joinPath(h.inst.programFolder, "tempo/format.tmp")));

        std::string missing = consulta(h, "otro.fmt");
        h.fs.makeDirectories(consulta(h));
        h.fs.writeAll(missing, "texto(1,1,x)\r\n");
        // The file goes away while the list is open.
        answerFormat(h, "otro.fmt", nullptr, [&h, missing] { h.fs.remove(missing); });
        w.ElegirFormato1Click();
        // The chooser's message always has the blank before "No Existe", even in the customers'
        // window.
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"El Formato " + missing + " No Existe"});
        // A failed choice leaves the previous full path in chosenFormat.
        EXPECT_EQ(w.chosenFormat, formats::formatPath(h.inst.programFolder, "nada.fmt")) << "the choice is kept";
    }
}

TEST(CataloguePrinting, AChosenFormatIsTheOneThatPrints)
{
    CatalogueHarness h;
    auto& c = customersWithFormat(h);
    // The upper-case extension checks that the chooser keeps the file name as the folder has it.
    // texto(1,2,Etiqueta) prints the literal "Etiqueta", as the expected printout shows.
    h.fs.writeAll(consulta(h, "Etiqueta.FMT"), "@1,1,NOMBR_C\r\ntexto(1,2,Etiqueta)\r\n");

    std::string offered;
    // std::nullopt makes answerFormat press Cancelar.
    answerFormat(h, std::nullopt, &offered);
    c.ElegirFormato1Click();
    EXPECT_EQ(offered, consulta(h)) << "the folder of the format in use";
    EXPECT_EQ(c.chosenFormat, formats::formatPath(h.inst.programFolder, "ficha.fmt")) << "cancelled: no change";

    // The list names the file as the folder has it.
    answerFormat(h, "Etiqueta.FMT");
    c.ElegirFormato1Click();
    EXPECT_TRUE(h.takeMessages().empty());
    EXPECT_EQ(c.chosenFormat, consulta(h, "Etiqueta.FMT"));
    h.ui.printTargets = {kPrinter};
    c.BotonImprimirClick();
    EXPECT_EQ(h.ui.printout.texts(), (std::vector<std::string>{"Cliente 1", "Etiqueta"}));
    // The base name drops ".FMT". With no showKey, the record printed is C001.
    EXPECT_EQ(h.ui.printDocuments, std::vector<std::string>{"Etiqueta C001"});
}

TEST(CataloguePrinting, ARangePrintsExactlyItsKeysAndIsRemovedAfterwards)
{
    CatalogueHarness h;
    auto& c = customersWithFormat(h);
    // The window shows the records by name and sits on the last one.
    c.mainTable()->setTag("NOMBR_C");
    showKey(c, "C005");

    std::pair<std::string, std::string> preset;
    // preset receives the bounds the range dialog first showed.
    answerRange(h, "C002", "C004", &preset);
    h.ui.printTargets = {kPrinter};
    c.ImprimeRango1Click();
    EXPECT_TRUE(h.takeMessages().empty());
    // The proposed bounds are the first and last keys of the table, not the record on screen.
    EXPECT_EQ(preset, (std::pair<std::string, std::string>{"C001", "C005"})) << "the dialog offers the whole table";
    // One print dialog for the whole range, titled base name, then "from-to".
    EXPECT_EQ(h.ui.printDocuments, std::vector<std::string>{"ficha C002-C004"}) << "one print dialog for the range";
    EXPECT_EQ(h.ui.printout.texts(),
              (std::vector<std::string>{"C002", "Cliente 2", "C003", "Cliente 3", "C004", "Cliente 4"}));
    // Three job calls, one for each of C002, C003 and C004.
    EXPECT_EQ(h.ui.printout.only("job").size(), 3u) << "one run per record";

    // After the range run the table still holds five records, keeps its NOMBR_C tag and shows C005
    // again.
    EXPECT_EQ(c.mainTable()->recordCount(), 5) << "the range is gone";
    EXPECT_EQ(c.mainTable()->tag(), "NOMBR_C");
    EXPECT_EQ(c.fieldText(c.keyIndex()), "C005");
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

TEST(CataloguePrinting, CancellingPrintsNothing)
{
    CatalogueHarness h;
    auto& c = customersWithFormat(h);

    // Each command consumes its own queued target, so the cancelled answer is queued again before
    // every call.
    h.ui.printTargets = {kCancelled};
    c.BotonImprimirClick();
    editortest::answerViewer(h.ui, true);
    h.ui.printTargets = {kCancelled};
    c.BotonPreliminarClick();
    answerRange(h, "C001", "C005");
    h.ui.printTargets = {kCancelled};
    c.ImprimeRango1Click();
    // The range dialog itself cancelled: not even the print dialog.
    h.ui.onModal(shell::win::kDialogoImprimir,
                 [](shell::Window& w) { dynamic_cast<TDialogoImprimir&>(w).FormKeyDown(27); });
    c.ImprimeRango1Click();

    EXPECT_TRUE(h.takeMessages().empty());
    // Three print dialogs were reached: Imprimir, the preview's print from the viewer, and the
    // first range. The second range stopped at its own dialog.
    EXPECT_EQ(h.ui.printDocuments.size(), 3u);
    EXPECT_TRUE(h.ui.printOutputs.empty());
    EXPECT_TRUE(h.ui.printout.calls.empty());
    EXPECT_EQ(c.mainTable()->recordCount(), 5);
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

TEST(CataloguePrinting, ARangeWithoutRecordsOrWithoutItsFormatStops)
{
    CatalogueHarness h;
    auto& c = customersWithFormat(h);
    // Past the last key: no record, no print dialog.
    answerRange(h, "D", "E");
    c.ImprimeRango1Click();
    EXPECT_TRUE(h.takeMessages().empty());
    EXPECT_TRUE(h.ui.printDocuments.empty());

    // The format is removed after the window has chosen it, so chosenFormat still names the
    // deleted file.
    h.fs.remove(consulta(h, "ficha.fmt"));
    answerRange(h, "C001", "C003");
    c.ImprimeRango1Click();
    // As in the customers' other commands, no blank separates the path from "No Existe".
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"El Formato " + c.chosenFormat + "No Existe"});
    EXPECT_TRUE(h.ui.printDocuments.empty());
    EXPECT_EQ(c.mainTable()->recordCount(), 5);
}

TEST(CataloguePrinting, APrinterThatCannotStartIsReported)
{
    CatalogueHarness h;
    auto& c = customersWithFormat(h);
    // With printerError set, starting the job fails. Its text is the only message, and no printout
    // call is made.
    h.ui.printerError = "No se puede iniciar la impresión";
    h.ui.printTargets = {kPrinter};
    c.BotonImprimirClick();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No se puede iniciar la impresión"});
    EXPECT_TRUE(h.ui.printout.calls.empty());
}

TEST(CataloguePrinting, PrintCommandsWaitWhileARecordIsBeingEntered)
{
    CatalogueHarness h;
    auto& c = customersWithFormat(h);
    // BotonNuevoClick leaves the window entering a new record.
    c.BotonNuevoClick();
    // Nothing queued: a dialog would fail the test.
    c.BotonImprimirClick();
    c.BotonPreliminarClick();
    c.ImprimeRango1Click();
    EXPECT_TRUE(h.takeMessages().empty());
    EXPECT_TRUE(h.ui.printout.calls.empty());
}

TEST(CataloguePrinting, DisenaFormatoOpensTheEditorOnTheChosenFormat)
{
    CatalogueHarness h;
    auto& c = customersWithFormat(h);
    std::vector<std::string> opened;
    // The same handler serves both openings. It records the editor's file and text joined by "|",
    // then closes the editor.
    auto answer = [&](shell::Window& w) {
        auto& editor = dynamic_cast<formats::TFormaEdicion&>(w);
        EXPECT_TRUE(editor.isEditor());
        opened.push_back(editor.archivo + "|" + editor.text());
        editor.BotonSalirClick();
    };
    h.ui.onModal(shell::win::kEdicion, answer);
    c.DisearFormato1Click();
    ASSERT_EQ(opened.size(), 1u);
    // The CRLF endings come back as "\n", and the text carries no trailing line break.
    EXPECT_EQ(opened[0], consulta(h, "ficha.fmt") + "|@10,5,CLCLI_C\n@10,6,NOMBR_C");

    // A format removed meanwhile: the editor opens empty, for a new one.
    h.fs.remove(consulta(h, "ficha.fmt"));
    h.ui.onModal(shell::win::kEdicion, answer);
    c.DisearFormato1Click();
    ASSERT_EQ(opened.size(), 2u);
    // With the file gone, both the file name and the text are empty.
    EXPECT_EQ(opened[1], "|");
    EXPECT_TRUE(h.takeMessages().empty());
}
