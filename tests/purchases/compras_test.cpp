// The purchase window driven as a person drives it: the header walk with its supplier and date
// rules, line entry at the last cost, the totals, abandoning, order to receipt, the payables
// charge, observations and the snapshot files.
#include "harness.h"

#include "base/path.h"
#include "catalogues/catalogue.h"
#include "purchases/bufer.h"
#include "purchases/types.h"
#include "shell/keycodes.h"
#include "shell/routines.h"

#include <filesystem>

using purchasetest::PurchaseHarness;
using purchasetest::Typed;
namespace key = shell::key;

namespace {

struct Shop : PurchaseHarness
{
    Shop()
    {
        addSupplier("P1", "Aceros del Norte");
        addProducts({{"FER-0019", "5", "30.25", "28"}, {"TOR-1", "0", "0.5", "0.5"}});
        // The help text has four CRLF-separated lines. The supplier input is expected to show the
        // third and fourth, without their carriage returns.
        fs.writeAll(inst.programFolder + "/compra.des", "Número.\r\nEntero.\r\nClave del proveedor.\r\nF2 busca.\r\n");
    }
};

TEST(Window, TheHeaderWalkLooksTheSupplierUpAndFillsTheDates)
{
    Shop shop;
    auto& w = shop.compras();
    EXPECT_EQ(w.caption, "Compras");
    // With no receipts stored, Nuevo offers number 1, the fixed clock's date and the currency, and
    // puts the window in New mode.
    w.BotonNuevoClick();
    ASSERT_EQ(w.mode(), documents::Mode::New);
    EXPECT_EQ(w.headerText("CLDOC_O"), "1");
    EXPECT_EQ(w.headerText("FEDOC_O"), "12/12/2026");
    EXPECT_EQ(w.headerText("MONED_O"), "M.N.");
    // Enter on the number moves the focus to the supplier input.
    w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(w.focusIndex, purchases::kPosSupplier);
    // Each input shows its two lines of "compra.des".
    EXPECT_EQ(w.uno, "Clave del proveedor.");
    EXPECT_EQ(w.dos, "F2 busca.");

    // An unknown supplier gives exactly one message, keeps the focus on the supplier and fills no
    // name.
    w.setHeaderText(purchases::kPosSupplier, "P9");
    w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(shop.takeMessages(), std::vector<std::string>{shell::messageText(purchases::kMsgSupplierMissing)});
    EXPECT_EQ(w.focusIndex, purchases::kPosSupplier);
    EXPECT_EQ(w.headerText("NOMBR_O"), "");

    // The address and town expected here are the ones addSupplier writes: "Calle " plus the key,
    // and a fixed town.
    w.setHeaderText(purchases::kPosSupplier, "P1");
    w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(w.headerText("NOMBR_O"), "Aceros del Norte");
    EXPECT_EQ(w.headerText("DIREC_O"), "Calle P1");
    EXPECT_EQ(w.headerText("POBLA_O"), "Monterrey");
    // document date, date received (typed wrong: today), payment date, tax, discounts,
    // indirects, warehouse, then the lines.
    std::vector<int> walked;
    // Eight Enters, recording the focus before each one. The impossible date is typed when the
    // focus reaches the date received, and the last Enter leaves the header for the grid.
    for (int i = 0; i < 8; ++i) {
        walked.push_back(w.focusIndex);
        if (w.focusIndex == purchases::kPosReceived)
            w.setHeaderText(w.focusIndex, "31/02/2026");
        w.HeaderKeyDown(key::kEnter);
    }
    EXPECT_EQ(walked, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(w.gridFocused);
    // Both the bad received date and the untouched payment date are expected to hold the fixed
    // clock's date.
    EXPECT_EQ(w.headerText("FEREC_O"), "12/12/2026");
    EXPECT_EQ(w.headerText("FEPAG_O"), "12/12/2026");
    // Up goes back.
    w.EnterHeader(purchases::kPosTax);
    w.HeaderKeyDown(key::kUp);
    EXPECT_EQ(w.focusIndex, purchases::kPosPayment);
    // No message at all, so the impossible date was replaced silently.
    EXPECT_TRUE(shop.takeMessages().empty());
}

TEST(Window, LinesComeAtTheLastCostAndTheTotalsFollowThem)
{
    Shop shop;
    auto& w = shop.compras();
    w.BotonNuevoClick();
    // The tax goes straight into its field without walking the header, so the totals below carry
    // 16 %.
    w.putHeaderText("TIMPU_O", "16");
    w.EnterGrid();
    auto& g = w.grid();
    // The quantity comes first, and Enter then moves to the key column.
    g.setCell("10");
    g.keyDown(key::kEnter);
    // An unknown key gives one message and keeps the cursor on the key column.
    g.setCell("NO-EXISTE");
    g.keyDown(key::kEnter);
    EXPECT_EQ(shop.takeMessages(), std::vector<std::string>{purchases::kMsgProductMissing});
    EXPECT_EQ(g.column(), purchases::kClave);
    g.setCell("fer-0019"); // typed letters are upper-cased
    g.keyDown(key::kEnter);
    // The cursor skips the description and the price and waits on the discount. The price is
    // FER-0019's last cost of 30.25 in four decimals, and the amount is 10 × 30.25 = 302.50.
    EXPECT_EQ(g.column(), purchases::kDescuento);
    EXPECT_EQ(g.cell(0, purchases::kProducto), "Producto FER-0019");
    EXPECT_EQ(g.cell(0, purchases::kPrecio), "30.2500");
    EXPECT_EQ(g.cell(0, purchases::kImporte), "302.50");
    // A 10 % line discount: 302.50 × 0.90 = 272.25.
    g.setCell("10");
    g.keyDown(key::kEnter);
    g.keyDown(key::kEnter); // the amount, back to the quantity
    EXPECT_EQ(g.column(), purchases::kCantidad);
    EXPECT_EQ(g.cell(0, purchases::kImporte), "272.25");
    // 272.25 + 16 % = 43.56 → 315.81
    EXPECT_EQ(w.labels(), (std::vector<std::pair<std::string, std::string>>{
                              {"EtiSubtotal", "$272.25"}, {"EtiImpuesto", "$43.56"}, {"EtiTotal", "$315.81"}}));
    // The breakdown lists the subtotal first and the total fifth, and also writes the total out in
    // words.
    w.SpeedButton1Click();
    EXPECT_EQ(w.breakdown.at(0).second, "$272.25");
    EXPECT_EQ(w.breakdown.at(4), (std::pair<std::string, std::string>{"TOTAL", "$315.81"}));
    EXPECT_EQ(w.breakdownWords, "( TRESCIENTOS QUINCE PESOS 81/100 M.N.)");
}

TEST(Window, GuardarWithoutANumberOrAnAbandonedDocumentWritesNothing)
{
    Shop shop;
    // The snapshot is taken before the window is first shown, so the final comparison also proves
    // that showing and abandoning write no file.
    auto before = shop.snapshot();
    auto& w = shop.compras();
    w.BotonNuevoClick();
    // An empty number makes Guardar refuse with one message and stay in New mode.
    w.putHeaderText("CLDOC_O", "");
    w.BotonGuardarClick();
    EXPECT_EQ(shop.takeMessages(), std::vector<std::string>{purchases::kMsgNoNumber});
    EXPECT_EQ(w.mode(), documents::Mode::New);
    w.putHeaderText("CLDOC_O", "1");
    w.EnterHeader(purchases::kPosSupplier);
    w.setHeaderText(purchases::kPosSupplier, "P1");
    w.HeaderKeyDown(key::kEnter);
    // One line of 3 TOR-1 at its last cost is typed, then the whole new document is abandoned.
    shop.typeLine(w, {"3", "TOR-1"});
    w.CancelaMovimiento1Click();
    EXPECT_EQ(w.mode(), documents::Mode::Browsing);
    EXPECT_EQ(shop.snapshot(), before);

    // A change abandoned (closing, "No") leaves the receipt, its stock and its costs as they were.
    ASSERT_EQ(shop.enter(purchases::kReceipt, "P1", {{"4", "TOR-1", "", "1"}}), 1);
    auto saved = shop.snapshot();
    // Modificar on the receipt just shown, then the quantity of its only line is overwritten on
    // screen.
    w.BotonCambiosClick();
    w.EnterGrid();
    w.grid().place(0, purchases::kCantidad);
    w.grid().setCell("40");
    // This is the answer to the save question asked on closing. The harness destructor fails the
    // test if it is never asked.
    shop.ui.saveAnswers.push_back(2);
    // Closing is allowed, the files keep their bytes, and the grid shows the stored quantity again
    // in its three-decimal form.
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_EQ(shop.snapshot(), saved);
    EXPECT_EQ(w.grid().cell(0, purchases::kCantidad), "4.000");
}

TEST(Window, ModificarWritesTheSnapshotOfTheLinesOnScreen)
{
    Shop shop;
    // Receipt 1 holds 4 TOR-1 at 1 and 2 FER-0019 at its last cost of 30.25, with indirect costs
    // of 120.5.
    ASSERT_EQ(
        shop.enter(purchases::kReceipt, "P1", {{"4", "TOR-1", "", "1"}, {"2", "FER-0019"}}, {{"TINDI_O", "120.5"}}), 1);
    auto& w = shop.compras();
    w.BotonCambiosClick();
    std::string folder = shop.inst.programFolder;
    // Entering Modificar alone writes both snapshot files into the program folder. The second
    // line's amount is 2 × 30.25 = 60.5.
    auto lines = purchases::decodeLines(fixtures::readFile(base::joinPath(folder, purchases::kLinesSnapshot)));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].key, "FER-0019");
    EXPECT_DOUBLE_EQ(lines[1].amount, 60.5);
    auto header = purchases::decodeHeader(fixtures::readFile(base::joinPath(folder, purchases::kHeaderSnapshot)));
    EXPECT_EQ(header[purchases::kSlotNumber], "1");
    EXPECT_EQ(header[purchases::kSlotName], "Aceros del Norte");
    EXPECT_EQ(header[purchases::kSlotIndirects], "120.50");
    // Leaving Changing mode means the test does not end with an open change.
    w.CancelaMovimiento1Click();
}

TEST(Window, AnOrderBecomesANewReceiptWithItsSupplierDatesAmountsAndLines)
{
    Shop shop;
    // Order 1: 6 TOR-1 at 2.00, with 16 % tax, a payment date and a 5 % document discount.
    ASSERT_EQ(shop.enter(purchases::kOrder, "P1", {{"6", "TOR-1", "", "2"}},
                         {{"TIMPU_O", "16"}, {"FEPAG_O", "31/12/2026"}, {"DTOTA_O", "5"}}),
              1);
    // A receipt is posted first, so the one generated from the order must take number 2.
    ASSERT_EQ(shop.enter(purchases::kReceipt, "P1", {{"1", "TOR-1"}}), 1);
    auto& w = shop.compras(purchases::kOrder);
    ASSERT_TRUE(w.showNumber(1));
    ASSERT_TRUE(w.generateEnabled());
    // Generating a receipt from the shown order switches the window to the receipt kind in New
    // mode. It carries over the supplier, the payment date and the lines.
    w.Recepcin1Click();
    ASSERT_EQ(w.mode(), documents::Mode::New);
    EXPECT_EQ(w.currentKind().name, std::string(purchases::kReceipt));
    EXPECT_EQ(w.headerText("CLDOC_O"), "2");
    EXPECT_EQ(w.headerText("NOMBR_O"), "Aceros del Norte");
    EXPECT_EQ(w.headerText("FEPAG_O"), "31/12/2026");
    EXPECT_EQ(w.grid().rowCount(), 1);
    w.BotonGuardarClick();
    ASSERT_EQ(w.mode(), documents::Mode::Browsing);
    // 6 × 2.00 = 12.00, 5 % off (0.60) = 11.40 + 16 % (1.82) = 13.22; cost 2 × 0.95 = 1.90.
    EXPECT_EQ(shop.rows("Comprase.dbf", "CLDOC_O,IMDOC_O,FEPAG_O"),
              (std::vector<std::string>{"1:0.50:", "2:13.22:31/12/2026"}));
    // Stock was 0, plus 1 from the first receipt and 6 from this one. The last cost is the unit
    // cost after the document discount.
    EXPECT_EQ(shop.productText("TOR-1", "EXIST_I"), "7.000");
    EXPECT_EQ(shop.productText("TOR-1", "ULCOS_I"), "1.9000");
    // The order itself stays stored.
    EXPECT_EQ(shop.rows("Ordencom.dbf", "CLDOC_O"), std::vector<std::string>{"1"});
    EXPECT_FALSE(w.generateEnabled()); // a receipt generates nothing
}

TEST(Window, GenerarCuentaPorPagarMakesAMissingChargeOnly)
{
    Shop shop;
    // Receipt 1: 10 TOR-1 at 1 plus 16 % is 11.60. Posting it already created its charge, so the
    // first click only reports that the charge exists.
    ASSERT_EQ(shop.enter(purchases::kReceipt, "P1", {{"10", "TOR-1", "", "1"}}, {{"TIMPU_O", "16"}}), 1);
    auto& w = shop.compras();
    w.GenerarCuentaporPagar1Click();
    EXPECT_EQ(shop.takeMessages(), std::vector<std::string>{purchases::kMsgChargeExists});
    {
        // The only payables record is deleted directly. The block closes the table before the
        // window acts again.
        auto cp = shop.open("Cuepagar.dbf");
        cp->first();
        cp->remove();
    }
    w.GenerarCuentaporPagar1Click();
    EXPECT_TRUE(shop.takeMessages().empty());
    // The regenerated charge holds the receipt's total as both its amount and its balance.
    EXPECT_EQ(shop.payables(), std::vector<std::string>{"1:C:11.60:11.60:C"});
    EXPECT_EQ(shop.supplierText("P1", "SALDO_P"), "11.60"); // the balance moved once, when it was posted
}

TEST(Window, ObservationsBelongToTheReceiptAndLeaveWithIt)
{
    Shop shop;
    ASSERT_EQ(shop.enter(purchases::kReceipt, "P1", {{"1", "TOR-1"}}), 1);
    auto& w = shop.compras();
    // The observation is stored and read back for the receipt on screen.
    EXPECT_TRUE(w.guardarObservaciones("Entregado en andén 3"));
    EXPECT_EQ(w.observaciones(), "Entregado en andén 3");
    // A second save replaces the text, leaving one row for receipt 1, not two.
    EXPECT_TRUE(w.guardarObservaciones("Entregado en andén 4"));
    EXPECT_EQ(shop.rows("compobs.dbf", "CLDOC_CO,OBSER_CO"), std::vector<std::string>{"1:Entregado en andén 4"});
    // Deleting the receipt takes its observation row with it.
    shop.remove(purchases::kReceipt, 1);
    EXPECT_TRUE(shop.rows("compobs.dbf", "CLDOC_CO").empty());
    // The next receipt takes number 1 again and starts without them.
    ASSERT_EQ(shop.enter(purchases::kReceipt, "P1", {{"1", "TOR-1"}}), 1);
    EXPECT_EQ(w.observaciones(), "");
    // Orders have none.
    ASSERT_EQ(shop.enter(purchases::kOrder, "P1", {{"1", "TOR-1"}}), 1);
    EXPECT_FALSE(shop.compras(purchases::kOrder).guardarObservaciones("x"));
}

TEST(Window, TheConsecutiveReportRunsAndDeletionNeedsItsRight)
{
    Shop shop;
    ASSERT_EQ(shop.enter(purchases::kReceipt, "P1", {{"1", "TOR-1"}}), 1);
    auto& w = shop.compras();
    // The consecutive report goes through the report engine, its conditions dialog first; the
    // general query over purchases is not there yet and says so.
    bool offered = false;
    // The handler runs when the formats dialog is shown modally, recording that the report asked
    // for its conditions first.
    shop.ui.onModal(shell::win::kFormatos, [&](shell::Window& dialog) {
        offered = true;
        dialog.tag = 0;
    });
    w.Consecutivo1Click();
    EXPECT_TRUE(offered);
    w.Consultas1Click();
    EXPECT_EQ(shop.takeMessages(), (std::vector<std::string>{catalogues::kMsgNoReports}));
    // Without a logged-in user no right is granted: nothing is asked and nothing deleted.
    w.usuario = "";
    // No confirmation answer is queued, and the receipt's row is expected to remain.
    w.Eliminar1Click();
    EXPECT_EQ(shop.rows("Comprase.dbf", "CLDOC_O"), std::vector<std::string>{"1"});
    // Whatever the refusal said is drained without checking its text.
    shop.takeMessages();
}

} // namespace
