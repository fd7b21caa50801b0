// Printing a sales document through the format its type names, with the words of its currency.
#include "editor/visor.h"
#include "harness.h"

#include "base/path.h"
#include "formats/previewfile.h"

using salestest::SalesHarness;
using shell::PrintTarget;

namespace {

// A format that prints the number, every line's key and the total in words.
void writeFormat(SalesHarness& h, const std::string& name)
{
    std::string folder = base::joinPath(h.inst.programFolder, "consulta");
    h.fs.makeDirectories(folder);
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
    h.ui.printTargets.push_back(PrintTarget{PrintTarget::Kind::Printer, "", ""});
    w.BotonImprimirClick();
    auto texts = h.ui.printout.texts();
    ASSERT_GE(texts.size(), 4u) << "printed: " << texts.size();
    EXPECT_EQ(texts[0], "1");
    EXPECT_EQ(texts[1], "P1");
    EXPECT_EQ(texts[2], "P2");
    // 120.00 + 16 % = 139.20, in the national currency's words.
    EXPECT_NE(texts.back().find("CIENTO TREINTA Y NUEVE PESOS 20/100 M.N."), std::string::npos) << texts.back();
    EXPECT_EQ(h.ui.printDocuments, std::vector<std::string>{"Factura 1"});

    // The preview runs the same format; printing from the viewer prints again.
    std::vector<std::string> previews;
    editortest::answerViewer(h.ui, false, &previews);
    w.BotonPreliminarClick();
    EXPECT_EQ(previews.size(), 1u);

    // A type whose format line names a file that is not there says so and prints nothing.
    h.setCompanyLine(15, "falta.fmt");
    h.sell("Remisión", "C1", {{"1", "P2"}});
    auto& r = h.factura("Remisión");
    ASSERT_TRUE(r.showNumber(1));
    h.takeMessages();
    r.BotonImprimirClick();
    auto messages = h.takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("falta.fmt"), std::string::npos) << messages[0];
}
