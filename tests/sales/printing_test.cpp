// Printing a sales document through the format its type names, with the words of its currency.
#include "editor/visor.h"
#include "harness.h"

#include "base/path.h"
#include "catalogues/catalogue.h"
#include "catalogues/printing.h"
#include "cfdi/fiscal.h"
#include "formats/previewfile.h"
#include "reports/formatos.h"
#include "sales/types.h"
#include "shell/windownames.h"

#include <algorithm>

using salestest::SalesHarness;
using shell::PrintTarget;

namespace {

// A format that prints the number, every line's key and the total in words.
void writeFormat(SalesHarness& h, const std::string& name)
{
    // Formats are looked for in the "consulta" folder under the program folder, so the test writes
    // its format there before naming it in the company file.
    std::string folder = base::joinPath(h.inst.programFolder, "consulta");
    h.fs.makeDirectories(folder);
    // The lines between "&iniciaciclo" and "&terminaciclo" repeat once per document line, and
    // "traduce" prints IMTOD_F in words, so a printout reads: the number, one key per line, then
    // the total in words.
    h.fs.writeAll(base::joinPath(folder, name), "@10,2,CLDOC_F\r\n&iniciaciclo\r\n@10,5,CLAVE\r\n&terminaciclo\r\n"
                                                "traduce(2,40,IMTOD_F)\r\n");
}

} // namespace

TEST(Printing, TheDocumentGoesThroughItsTypesFormatWithItsCurrencyWords)
{
    SalesHarness h;
    h.addCustomers({{"C1", "Ferretería La Paz"}});
    h.addProducts({{"P1", 100, "100.00"}, {"P2", 100, "10.00"}});
    writeFormat(h, "fact.fmt");
    h.setCompanyLine(14, "fact.fmt");
    std::int64_t n = h.sell("Factura", "C1", {{"1", "P1"}, {"2", "P2"}}, {{"IMIM1_F", "16"}});
    auto& w = h.factura();
    ASSERT_TRUE(w.showNumber(n));
    // Each print dialog takes one queued target, and the harness destructor fails the test if one
    // is left over.
    h.ui.printTargets.push_back(PrintTarget{PrintTarget::Kind::Printer, "", ""});
    w.BotonImprimirClick();
    auto texts = h.ui.printout.texts();
    // At least the number, the two keys and the words; the words are checked only in the last
    // text.
    ASSERT_GE(texts.size(), 4u) << "printed: " << texts.size();
    EXPECT_EQ(texts[0], "1");
    EXPECT_EQ(texts[1], "P1");
    EXPECT_EQ(texts[2], "P2");
    // 120.00 + 16 % = 139.20, in the national currency's words.
    EXPECT_NE(texts.back().find("CIENTO TREINTA Y NUEVE PESOS 20/100 M.N."), std::string::npos) << texts.back();
    EXPECT_EQ(h.ui.printDocuments, std::vector<std::string>{"Factura 1"});

    // The preview runs the same format; printing from the viewer prints again.
    std::vector<std::string> previews;
    // previews collects what the viewer is handed, so one entry shows the format ran once more for
    // the preview.
    editortest::answerViewer(h.ui, false, &previews);
    w.BotonPreliminarClick();
    EXPECT_EQ(previews.size(), 1u);

    // A type whose format line names a file that is not there says so and prints nothing.
    h.setCompanyLine(15, "falta.fmt");
    h.sell("Remisión", "C1", {{"1", "P2"}});
    auto& r = h.factura("Remisión");
    ASSERT_TRUE(r.showNumber(1));
    // Earlier messages are dropped so only what this print says is counted.
    h.takeMessages();
    r.BotonImprimirClick();
    auto messages = h.takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("falta.fmt"), std::string::npos) << messages[0];
}

namespace {

const PrintTarget kPrinter{PrintTarget::Kind::Printer, "", ""};

// Three invoices of one line each, printed with "fact.fmt".
void threeInvoices(SalesHarness& h)
{
    h.addCustomers({{"C1", "Ferretería La Paz"}});
    // Invoice n holds one unit of product Pn, so each printed document can be told apart by its
    // key.
    h.addProducts({{"P1", 100, "100.00"}, {"P2", 100, "10.00"}, {"P3", 100, "1.00"}});
    writeFormat(h, "fact.fmt");
    h.setCompanyLine(14, "fact.fmt");
    for (const char* product : {"P1", "P2", "P3"})
        h.sell("Factura", "C1", {{"1", product}});
}

} // namespace

TEST(Printing, ARangeOfDocumentsPrintsEachWithItsOwnLinesInOnePrintout)
{
    SalesHarness h;
    threeInvoices(h);
    auto& w = h.factura();
    ASSERT_TRUE(w.showNumber(3));

    std::pair<std::string, std::string> preset;
    // The handler runs when the range dialog opens: it records the range offered, narrows it to
    // documents 2 and 3 and accepts.
    h.ui.onModal(shell::win::kDialogoImprimir, [&](shell::Window& d) {
        auto& range = dynamic_cast<catalogues::TDialogoImprimir&>(d);
        preset = {range.primeraPagina, range.ultimaPagina};
        range.primeraPagina = "2";
        range.ultimaPagina = "3";
        range.AceptarClick();
    });
    h.ui.printTargets = {kPrinter};
    w.ImprimirRangodeDocumentos1Click();
    EXPECT_TRUE(h.takeMessages().empty());
    EXPECT_EQ(preset, (std::pair<std::string, std::string>{"1", "3"})) << "the dialog offers every document";
    EXPECT_EQ(h.ui.printDocuments, std::vector<std::string>{"Factura 2-3"}) << "one print dialog for the range";
    auto texts = h.ui.printout.texts();
    ASSERT_GE(texts.size(), 6u);
    // Each document prints three texts (number, key, words), so invoice 2 fills indexes 0 to 2 and
    // invoice 3 starts at index 3.
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 2), (std::vector<std::string>{"2", "P2"}));
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 3, texts.begin() + 5), (std::vector<std::string>{"3", "P3"}));
    EXPECT_EQ(h.ui.printout.only("job").size(), 2u) << "one run per document";
    EXPECT_EQ(w.number(), 3) << "the window shows its document again";
    EXPECT_TRUE(h.ui.allAnswersUsed());

    // A range the wrong way round prints nothing and says so.
    h.ui.onModal(shell::win::kDialogoImprimir, [](shell::Window& d) {
        auto& range = dynamic_cast<catalogues::TDialogoImprimir&>(d);
        range.primeraPagina = "3";
        range.ultimaPagina = "1";
        range.AceptarClick();
    });
    // A first document of 3 above a last of 1 is rejected before anything prints, so
    // printDocuments still holds only the earlier range.
    w.ImprimirRangodeDocumentos1Click();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{catalogues::kMsgInvalidValue});
    EXPECT_EQ(h.ui.printDocuments.size(), 1u);
}

TEST(Printing, AChosenFormatServesItsTypeUntilAnotherIsChosen)
{
    SalesHarness h;
    threeInvoices(h);
    std::string folder = base::joinPath(h.inst.programFolder, "consulta");
    // This second format prints only NOMBR_F, so its printout is the customer's name and cannot be
    // mistaken for one from fact.fmt.
    h.fs.writeAll(base::joinPath(folder, "corta.fmt"), "@1,1,NOMBR_F\r\n");
    auto& w = h.factura();
    ASSERT_TRUE(w.showNumber(1));
    h.ui.onModal(shell::win::kFormatos, [](shell::Window& d) {
        auto& f = static_cast<reports::TFormaFormatos&>(d);
        auto it = std::find(f.formats.begin(), f.formats.end(), "corta.fmt");
        ASSERT_NE(it, f.formats.end());
        // The index is found among the file names the window lists; double-clicking that entry is
        // what chooses the format.
        f.FormatoDblClick(static_cast<int>(it - f.formats.begin()));
    });
    w.ElegirFormato1Click();
    EXPECT_EQ(base::fileName(w.formatInUse()), "corta.fmt");
    h.ui.printTargets = {kPrinter};
    w.BotonImprimirClick();
    EXPECT_EQ(h.ui.printout.texts(), std::vector<std::string>{"Ferretería La Paz"});

    // Another type keeps the format its company-file line names.
    w.BaseChange(sales::kindOfName("Remisión"));
    // The line is set after the switch and still shows up, so a type with no chosen format reads
    // its format from the company file when asked.
    h.setCompanyLine(15, "fact.fmt");
    EXPECT_EQ(base::fileName(w.formatInUse()), "fact.fmt");
    w.BaseChange(sales::kindOfName("Factura"));
    // Back on "Factura", the format chosen earlier is still in force.
    EXPECT_EQ(base::fileName(w.formatInUse()), "corta.fmt");
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

// A stamped invoice prints its stamp through the format's "fiscal" lines; an invoice without one,
// and a company that never issued a CFDI, print without it (and no fiscal file is made).
TEST(Printing, AStampedInvoicePrintsItsFiscalData)
{
    SalesHarness h;
    threeInvoices(h);
    std::string folder = base::joinPath(h.inst.programFolder, "consulta");
    // fact.fmt is rewritten to print the number and a "fiscal" line for the uuid with its label
    // text.
    h.fs.writeAll(base::joinPath(folder, "fact.fmt"), "@10,2,CLDOC_F\r\nfiscal(2,3,uuid,0,Folio fiscal: )\r\n");
    auto& w = h.factura();
    ASSERT_TRUE(w.showNumber(2));
    h.ui.printTargets = {kPrinter};
    w.BotonImprimirClick();
    EXPECT_EQ(h.ui.printout.texts(), std::vector<std::string>{"2"});
    // With nothing recorded, the fiscal line adds no text, and printing creates no fiscal file.
    EXPECT_FALSE(h.fs.exists(base::joinPath(h.inst.dataFolder, cfdi::kArchivoFiscal)));

    h.fs.writeAll(base::joinPath(h.inst.dataFolder, "cfdi2.xml"),
                  h.fs.readAll(std::string(KALDEX_TESTDATA_DIR) + "/cfdi/samples/cfdi40-valid.xml"));
    {
        // The record marks invoice 2, of type "I", as stamped, with its file and uuid; the store
        // goes out of scope before the window prints.
        cfdi::AlmacenFiscal almacen(h.fs, h.inst.dataFolder);
        cfdi::Registro r;
        r.tipo = "I";
        r.numero = 2;
        r.estado = cfdi::kEstadoTimbrado;
        r.archivo = "cfdi2.xml";
        r.uuid = "6F35D3B5-3651-5370-BC2C-14CDBE384CD7";
        almacen.guarda(r);
    }
    // What each printout adds to the recording.
    std::size_t seen = h.ui.printout.texts().size();
    auto printed = [&] {
        auto all = h.ui.printout.texts();
        std::vector<std::string> added(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return added;
    };
    h.ui.printTargets = {kPrinter};
    w.BotonImprimirClick();
    auto texts = printed();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "2");
    std::string stamp;
    // The stamp may come split over several texts, so all texts after the number are joined before
    // the uuid is searched.
    for (std::size_t i = 1; i < texts.size(); ++i)
        stamp += texts[i];
    EXPECT_NE(stamp.find("6F35D3B5-3651-5370-BC2C-14CDBE384CD7"), std::string::npos) << stamp;
    auto label = [&w] {
        for (const auto& [name, text] : w.labels())
            if (name == "FolioFiscal")
                return text;
        // "?" tells a missing label apart from an empty one.
        return std::string("?");
    };
    // Showing invoice 2 again fills its FolioFiscal label from the new record, as the format's
    // prefix followed by the uuid.
    ASSERT_TRUE(w.showNumber(2));
    EXPECT_EQ(label(), "Folio fiscal: 6F35D3B5-3651-5370-BC2C-14CDBE384CD7");

    // Invoice 1 has no stamp.
    ASSERT_TRUE(w.showNumber(1));
    EXPECT_EQ(label(), "");
    h.ui.printTargets = {kPrinter};
    w.BotonImprimirClick();
    // Invoice 1 prints just its number; the fiscal line adds nothing for it.
    EXPECT_EQ(printed(), std::vector<std::string>{"1"});
}
