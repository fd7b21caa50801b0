// Printing a purchase document through the format its type names (company-file lines 28 to 30).
#include "harness.h"

#include "base/path.h"

using purchasetest::PurchaseHarness;
using shell::PrintTarget;

namespace {

// A format that prints the number, the supplier's name, every line's key and the total in words.
void writeFormat(PurchaseHarness& h, const std::string& name)
{
    std::string folder = base::joinPath(h.inst.programFolder, "consulta");
    h.fs.makeDirectories(folder);
    h.fs.writeAll(base::joinPath(folder, name), "@10,2,CLDOC_O\r\n@10,3,NOMBR_O\r\n&iniciaciclo\r\n@10,5,CLAVE\r\n"
                                                "&terminaciclo\r\ntraduce(2,40,IMDOC_O)\r\n");
}

TEST(Printing, EachDocumentGoesThroughItsTypesFormat)
{
    PurchaseHarness h;
    h.addSupplier("P1", "Aceros del Norte");
    h.addProducts({{"A1", "0", "100"}, {"B2", "0", "10"}});
    writeFormat(h, "compra.fmt");
    h.setCompanyLine(28, "compra.fmt");
    h.setCompanyLine(29, "falta.fmt");
    ASSERT_EQ(h.enter(purchases::kReceipt, "P1", {{"1", "A1"}, {"2", "B2"}}, {{"TIMPU_O", "16"}}), 1);
    auto& w = h.compras();
    h.ui.printTargets.push_back(PrintTarget{PrintTarget::Kind::Printer, "", ""});
    w.BotonImprimirClick();
    auto texts = h.ui.printout.texts();
    ASSERT_GE(texts.size(), 5u) << "printed: " << texts.size();
    EXPECT_EQ(texts[0], "1");
    EXPECT_EQ(texts[1], "Aceros del Norte");
    EXPECT_EQ(texts[2], "A1");
    EXPECT_EQ(texts[3], "B2");
    // 120.00 + 16 % = 139.20.
    EXPECT_NE(texts.back().find("CIENTO TREINTA Y NUEVE PESOS 20/100 M.N."), std::string::npos) << texts.back();
    EXPECT_EQ(h.ui.printDocuments, std::vector<std::string>{"Recepción 1"});

    // An order's format line names a file that is not there: it says so and prints nothing.
    ASSERT_EQ(h.enter(purchases::kOrder, "P1", {{"1", "B2"}}), 1);
    auto& o = h.compras(purchases::kOrder);
    h.takeMessages();
    o.BotonImprimirClick();
    auto messages = h.takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("falta.fmt"), std::string::npos) << messages[0];
}

} // namespace
