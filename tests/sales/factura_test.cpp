// The sales window through its controller: totals, discounts, tax, due dates, balances in a
// currency, stock checks, numbers, and what saving, modifying, cancelling and deleting write.
#include "harness.h"

#include "currencies/monedafile.h"

#include "base/date.h"
#include "sales/totals.h"
#include "sales/types.h"
#include "shell/keycodes.h"
#include "shell/routines.h"

using salestest::Customer;
using salestest::Product;
using salestest::SalesHarness;
using salestest::Typed;
namespace key = shell::key;

namespace {

// A company with one customer, a salesperson and a few products.
struct Company : SalesHarness
{
    // P3 holds only 3 units, so typing 4 of it runs short. SRV has no stock and carries the
    // product line "servi", and the stock cases expect no check for it.
    Company()
    {
        // C1 has 30 credit days, which the header copies into CONDI_F; C2 has none.
        addCustomers({{"C1", "Ferretería La Paz", 30}, {"C2", "Abarrotes Juárez", 0}});
        // The commission 5.00 is what CTOVE_F shows once V1 is chosen in the header.
        addSalesperson("V1", "5.00");
        addProducts({{"P1", 1000, "100.00", "60.00"},
                     {"P2", 50, "45.50", "30.00"},
                     {"P3", 3, "10.00", "4.00"},
                     {"SRV", 0, "250.00", "0", "servi"}});
    }
};

} // namespace

// ---- totals ---------------------------------------------------------------------------------

struct TotalsCase
{
    const char* name;
    std::vector<Typed> lines;
    // Header percents as typed into DECOT_F, DESFI_F and IMIM1_F; an empty string must count as
    // zero.
    std::string commercial, financial, tax;
    std::string firstAmount; // the first line's amount as the grid shows it
    // Expected figures as two-decimal text; subtotal, tax and total are also checked in the saved
    // header row.
    std::string subtotal, commercialAmount, financialAmount, taxAmount, total;
};

class Totals : public ::testing::TestWithParam<TotalsCase>
{};

TEST_P(Totals, AreComputedAndStoredToTheCent)
{
    const TotalsCase& c = GetParam();
    Company company;
    // sell returns the posted number; the three percents go into the header after the customer has
    // been chosen.
    std::int64_t n = company.sell("Factura", "C1", c.lines,
                                  {{"DECOT_F", c.commercial}, {"DESFI_F", c.financial}, {"IMIM1_F", c.tax}});
    auto& w = company.factura();
    // Reloads the posted document, so the grid and totals below are checked as browsed back.
    ASSERT_TRUE(w.showNumber(n));
    // The grid keeps line amounts to three decimals while every total is rounded to cents.
    EXPECT_EQ(w.grid().cell(0, sales::kImporte), c.firstAmount);
    EXPECT_EQ(w.totals().subtotal.toString(2), c.subtotal);
    EXPECT_EQ(w.totals().commercial.toString(2), c.commercialAmount);
    EXPECT_EQ(w.totals().financial.toString(2), c.financialAmount);
    EXPECT_EQ(w.totals().tax.toString(2), c.taxAmount);
    EXPECT_EQ(w.totals().total.toString(2), c.total);
    // The INUMENC tag lets findKey look the header row up by document number.
    auto h = company.open("Facturae.dbf", "INUMENC");
    ASSERT_TRUE(h->findKey(store::Value{static_cast<double>(n)}));
    EXPECT_EQ(h->text("SUBTO_F"), c.subtotal);
    EXPECT_EQ(h->text("IMIM2_F"), c.taxAmount);
    EXPECT_EQ(h->text("IMTOD_F"), c.total);
    // "Totales" shows the same figures.
    w.BotonTotalesClick();
    ASSERT_EQ(w.breakdown.size(), 5u);
    // Entries 1 and 4 of the breakdown are the commercial discount and the total, compared in the
    // format of shell::screenAmount.
    EXPECT_EQ(w.breakdown[1].second, shell::screenAmount(std::stod(c.commercialAmount)));
    EXPECT_EQ(w.breakdown[4].second, shell::screenAmount(std::stod(c.total)));
    EXPECT_FALSE(w.breakdownWords.empty());
}

// Worked examples, with each Typed line read as quantity, key, discount and price. In the first,
// 10 × 3.333 less a 10% line discount is 29.997, shown to three decimals but 30.00 in the
// subtotal. In the second, 1000 less 10% commercial is 900, the 5% financial discount on that is
// 45.00, and the 15% tax on the remaining 855 is 128.25, for a total of 983.25. In the third, 3 ×
// 1.255 + 0.3333 = 4.0983, which shows as 4.10. In the fourth, 10% of 10.05 is 1.005, which rounds
// to 1.01, and the 16% tax gives 1.45 and a total of 10.49.
INSTANTIATE_TEST_SUITE_P(Examples, Totals,
                         ::testing::Values(TotalsCase{"LineDiscountKeepsTenThousandths",
                                                      {{"10", "P1", "10", "3.333"}},
                                                      "0",
                                                      "0",
                                                      "",
                                                      "29.997",
                                                      "30.00",
                                                      "0.00",
                                                      "0.00",
                                                      "0.00",
                                                      "30.00"},
                                           TotalsCase{"CommercialThenFinancialThenTax",
                                                      {{"1", "P1", "", "1000"}},
                                                      "10",
                                                      "5",
                                                      "15",
                                                      "1000.000",
                                                      "1000.00",
                                                      "100.00",
                                                      "45.00",
                                                      "128.25",
                                                      "983.25"},
                                           TotalsCase{"EmptyPercentsCountAsZero",
                                                      {{"3", "P1", "", "1.255"}, {"1", "P2", "", "0.3333"}},
                                                      "",
                                                      "",
                                                      "",
                                                      "3.765",
                                                      "4.10",
                                                      "0.00",
                                                      "0.00",
                                                      "0.00",
                                                      "4.10"},
                                           TotalsCase{"HalfCentsGoAwayFromZero",
                                                      {{"1", "P1", "", "10.05"}},
                                                      "10",
                                                      "",
                                                      "16",
                                                      "10.050",
                                                      "10.05",
                                                      "1.01",
                                                      "0.00",
                                                      "1.45",
                                                      "10.49"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- due dates ------------------------------------------------------------------------------

TEST(DueDate, CreditDaysBecomeTheDesignsOffsetFromTheDeliveryDate)
{
    // Pairs of credit days and the expected offset in days from the delivery date. The mapping is
    // not days plus a constant: 0 gives 2, 30 gives 33 and 359 gives 364.
    const std::pair<int, int> offsets[] = {{0, 2},   {15, 16}, {29, 30}, {30, 33},  {45, 47},
                                           {59, 60}, {60, 61}, {90, 92}, {359, 364}};
    Company company;
    auto& w = company.factura();
    w.BotonNuevoClick();
    for (const auto& [days, offset] : offsets) {
        SCOPED_TRACE(days);
        // The offset is checked both from sales::dueOffset and through the window, so the two
        // paths must agree.
        EXPECT_EQ(sales::dueOffset(days), offset);
        w.putHeaderText("CONDI_F", std::to_string(days));
        w.putHeaderText("FEENT_F", "01/03/2024");
        // The test relies on entering header field 13 to recompute FEVEN_F from CONDI_F and
        // FEENT_F.
        w.EnterHeader(13);
        base::Date delivery{2024, 3, 1};
        EXPECT_EQ(w.headerText("FEVEN_F"), base::dateText(base::fromDayCount(base::dayCount(delivery) + offset)));
    }
    w.putHeaderText("CONDI_F", "30");
    w.EnterHeader(13);
    // Worked case: 30 credit days give an offset of 33, so the delivery date last typed in the
    // loop moves 33 days forward.
    EXPECT_EQ(w.headerText("FEVEN_F"), "03/04/2024");
    // Empty credit days leave the due date as typed.
    w.putHeaderText("CONDI_F", "");
    w.putHeaderText("FEVEN_F", "15/05/2024");
    w.EnterHeader(13);
    EXPECT_EQ(w.headerText("FEVEN_F"), "15/05/2024");
    // Abandons the new document, so nothing is saved.
    w.CancelaMovimiento1Click();
}

// ---- header ---------------------------------------------------------------------------------

TEST(Header, CustomerAndSalespersonFillTheirFieldsAndAnUnknownCustomerIsRefused)
{
    Company company;
    auto& w = company.factura();
    w.BotonNuevoClick();
    EXPECT_EQ(w.headerText("CLDOC_F"), "1"); // an empty table starts at 1
    // FEDOC_F starts as the harness clock's day.
    EXPECT_EQ(w.headerText("FEDOC_F"), "12/12/2026");
    EXPECT_EQ(w.headerText("IMIM1_F"), "15"); // the company's tax
    // Field 2 is the customer key. C9 does not exist, so Enter shows exactly one message and focus
    // stays on field 2.
    w.EnterHeader(2);
    w.setHeaderText(2, "C9");
    w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(company.takeMessages(), std::vector<std::string>{shell::messageText(sales::kMsgCustomerMissing)});
    EXPECT_EQ(w.focusIndex, 2);
    // A known key moves focus to field 3 and copies the customer's name and credit days.
    w.setHeaderText(2, "C1");
    w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(w.focusIndex, 3);
    EXPECT_EQ(w.headerText("NOMBR_F"), "Ferretería La Paz");
    EXPECT_EQ(w.headerText("CONDI_F"), "30");
    // Field 6 is the salesperson; choosing V1 copies its commission into CTOVE_F.
    w.EnterHeader(6);
    w.setHeaderText(6, "V1");
    w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(w.headerText("CTOVE_F"), "5.00");
    // The walk wraps from the warehouse to the number; Enter there goes to the grid instead.
    w.EnterHeader(16);
    w.HeaderKeyDown(key::kDown);
    EXPECT_EQ(w.focusIndex, 17);
    w.HeaderKeyDown(key::kUp);
    EXPECT_EQ(w.focusIndex, 16);
    w.EnterHeader(17);
    w.HeaderKeyDown(key::kEnter);
    EXPECT_TRUE(w.gridFocused);
    // An invalid date becomes today's; F3 puts today's.
    w.EnterHeader(12);
    // There is no 31st of February, so the delivery date falls back to the clock's day.
    w.setHeaderText(12, "31/02/2024");
    w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(w.headerText("FEENT_F"), "12/12/2026");
    w.CancelaMovimiento1Click();
    EXPECT_TRUE(company.rows("Facturae.dbf", "CLDOC_F").empty()) << "an abandoned document leaves nothing";
}

// ---- line entry -----------------------------------------------------------------------------

struct StockCase
{
    const char* name;
    const char* kind;
    const char* sellBeyond; // company line 21
    // Lines are typed in order; only the last one decides lastAccepted.
    std::vector<Typed> lines;
    bool warned;
    bool lastAccepted; // the last line got its product
};

class StockCheck : public ::testing::TestWithParam<StockCase>
{};

TEST_P(StockCheck, WarnsAndRefusesAsTheTypeSays)
{
    const StockCase& c = GetParam();
    Company company;
    // S allows selling beyond stock, N refuses it, as the cases below show.
    company.setCompanyLine(21, c.sellBeyond);
    auto& w = company.factura(c.kind);
    w.BotonNuevoClick();
    for (const Typed& line : c.lines)
        company.typeLine(w, line);
    auto messages = company.takeMessages();
    // Any short-stock message counts, however many times it was shown.
    bool warned = std::count(messages.begin(), messages.end(), shell::messageText(sales::kMsgShortStock)) > 0;
    EXPECT_EQ(warned, c.warned);
    int last = static_cast<int>(c.lines.size()) - 1;
    // A line whose product was not taken keeps an empty product cell; only the last line is read.
    EXPECT_EQ(!w.grid().cell(last, sales::kProducto).empty(), c.lastAccepted);
    w.CancelaMovimiento1Click();
}

INSTANTIATE_TEST_SUITE_P(
    Examples, StockCheck,
    ::testing::Values(StockCase{"WithinStock", "Factura", "N", {{"3", "P3"}}, false, true},
                      StockCase{"ShortInvoiceRefused", "Factura", "N", {{"4", "P3"}}, true, false},
                      StockCase{"ShortDeliveryNoteRefused", "Remisión", "N", {{"4", "P3"}}, true, false},
                      StockCase{"ShortOrderWarnedAndKept", "Pedido", "N", {{"4", "P3"}}, true, true},
                      StockCase{"SameKeyCountsTogether", "Factura", "N", {{"2", "P3"}, {"2", "P3"}}, true, false},
                      StockCase{"OtherKeysCountAlone", "Factura", "N", {{"3", "P3"}, {"2", "P2"}}, false, true},
                      StockCase{"ServicesCarryNoStock", "Factura", "N", {{"9", "SRV"}}, false, true},
                      StockCase{"CommentsNeverChecked", "Factura", "N", {{"1", "COMENTARIO"}}, false, false},
                      StockCase{"SellingBeyondStockAllowed", "Factura", "S", {{"4", "P3"}}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lines, UnknownProductPriceListAndCommentLine)
{
    Company company;
    // P4's four other prices fill PLIS2_I, PLIS3_I, PLIS4_I and PMINI_I; the line starts with its
    // public price 80.00.
    company.addProducts({{"P4", 10, "80.00", "50.00", "", {"75.00", "70.00", "65.00", "60.00"}}});
    auto& w = company.factura();
    w.BotonNuevoClick();
    w.putHeaderText("CLCLI_F", "C1");
    w.EnterGrid();
    auto& g = w.grid();
    // The grid starts on the quantity column, and each Enter moves one column to the right.
    g.setCell("2");
    g.keyDown(key::kEnter);
    // An unknown key shows one message and keeps the cursor on the key column.
    g.setCell("nope");
    g.keyDown(key::kEnter);
    EXPECT_EQ(company.takeMessages(), std::vector<std::string>{shell::messageText(sales::kMsgProductMissing)});
    EXPECT_EQ(g.column(), sales::kClave);
    EXPECT_EQ(g.cell(0, sales::kClave), "NOPE") << "typed letters are upper-cased";
    g.setCell("p4");
    g.keyDown(key::kEnter);
    EXPECT_EQ(g.cell(0, sales::kProducto), "Producto P4");
    EXPECT_EQ(g.cell(0, sales::kPrecio), "80.00");
    // The two Enters pass the description and the discount; reaching the price column offers the
    // other price list.
    g.keyDown(key::kEnter);
    g.keyDown(key::kEnter);
    EXPECT_EQ(w.priceChoices, (std::vector<std::string>{"75.00", "70.00", "65.00", "60.00"}));
    // 70 replaces 80.00, so the amount is 2 × 70 = 140.000.
    g.setCell("70");
    g.keyDown(key::kEnter);
    EXPECT_EQ(g.column(), sales::kCantidad) << "the amount column is passed through";
    EXPECT_EQ(g.cell(0, sales::kImporte), "140.000");
    // F4 makes a comment line.
    g.keyDown(key::kDown);
    g.keyDown(key::kF4);
    // The comment text goes in the product column; it is saved upper-cased, with key COMENTARIO
    // and quantity 1.000.
    g.place(1, sales::kProducto);
    g.setCell("Entregar por la tarde");
    w.BotonGuardarClick();
    EXPECT_EQ(w.mode(), documents::Mode::Browsing);
    EXPECT_EQ(company.rows("FacturaD.dbf", "CLPRO_FD,CANTI_FD,DEPRO_FD"),
              (std::vector<std::string>{"P4:2.000:Producto P4", "COMENTARIO:1.000:ENTREGAR POR LA TARDE"}));
    // The comment line moved no stock and wrote no movement line.
    EXPECT_EQ(company.movements(), (std::vector<std::string>{"1:1:::1", "1:1:P4:2.000:1"}));
}

// ---- balances and receivables ---------------------------------------------------------------

TEST(Posting, AnInvoiceInAnotherCurrencyChargesTheBalanceInPesos)
{
    Company company;
    // One unit at 100 with a 16% tax is 116.00 in the document's currency; at 20.00 each, the
    // customer's balance and purchases grow by 2320.00.
    std::int64_t n = company.sell("Factura", "C1", {{"1", "P1", "", "100"}},
                                  {{"NOMDI_F", "Dólar"}, {"DIVIS_F", "20.00"}, {"IMIM1_F", "16"}});
    EXPECT_EQ(n, 1);
    EXPECT_EQ(company.customerText("C1", "SALDO_C"), "2320.00");
    EXPECT_EQ(company.customerText("C1", "COMPR_C"), "2320.00");
    EXPECT_EQ(company.customerText("C1", "FULCO_C"), "12/12/2026");
    // The receivable stays in the document's currency: number, amount, open balance and status F.
    EXPECT_EQ(company.receivables(), std::vector<std::string>{"1:116.00:116.00:F"});
    // Cancelling takes back exactly what the invoice charged, and leaves the receivable open.
    auto& w = company.factura();
    // Queues the answer for the next confirmation the window asks.
    company.ui.confirmAnswers.push_back(true);
    w.Cancelar1Click();
    EXPECT_EQ(company.customerText("C1", "SALDO_C"), "0.00");
    EXPECT_EQ(company.customerText("C1", "COMPR_C"), "0.00");
    EXPECT_EQ(company.receivables(), std::vector<std::string>{"1:116.00:116.00:F"});
}

TEST(Currencies, TheListIsTheCompanysCurrencyFileAndPesosWithoutOne)
{
    Company company;
    // Flattens each entry to name=value:singular/suffix for comparison.
    auto names = [](const std::vector<sales::CurrencyEntry>& list) {
        std::vector<std::string> out;
        for (const auto& c : list)
            out.push_back(c.name + "=" + c.value + ":" + c.words.singular + "/" + c.words.suffix);
        return out;
    };
    // Without a currency file the list holds only pesos, at 1.00.
    EXPECT_EQ(names(sales::companyCurrencies(company.session)), std::vector<std::string>{"M.N.=1.00:peso/M.N."});

    currencies::CurrencyRecord pesos{"M.N.", "1.00", "PESO", "DE PESOS", "PESOS", "M.N.", "$"};
    // The empty record between the two must be left out of the list.
    currencies::CurrencyRecord blank{};
    currencies::CurrencyRecord dollar{"Dólar", "17.235", "DOLAR", "DE DOLARES", "DOLARES", "USD", "US$"};
    currencies::writeCurrencyFile(company.fs, company.session.dataFolder(), {pesos, blank, dollar});
    // The singular word comes from each record's third field and the suffix from its sixth.
    EXPECT_EQ(names(sales::companyCurrencies(company.session)),
              (std::vector<std::string>{"M.N.=1.00:PESO/M.N.", "Dólar=17.235:DOLAR/USD"}));

    // Choosing the second entry of the window's list puts that currency and its value in the header.
    auto& w = company.factura();
    w.EditDIVIS_FChange(1);
    EXPECT_EQ(w.headerText("NOMDI_F"), "Dólar");
    EXPECT_EQ(w.headerText("DIVIS_F"), "17.235");
}

TEST(Posting, AModifiedInvoiceKeepsWhatWasCollected)
{
    Company company;
    // 1 × 100 plus 16% tax makes a receivable of 116.00.
    std::int64_t n = company.sell("Factura", "C1", {{"1", "P1", "", "100"}}, {{"IMIM1_F", "16"}});
    {
        auto cc = company.open("Cucobrar.dbf");
        cc->first();
        cc->edit();
        cc->setText("SALDO_CC", "66.00"); // 50.00 collected
        cc->post();
    }
    auto& w = company.factura();
    ASSERT_TRUE(w.showNumber(n));
    // Opens the shown invoice for modification; its first line's quantity becomes 2.
    w.BotonCambiosClick();
    w.EnterGrid();
    w.grid().place(0, sales::kCantidad);
    w.grid().setCell("2");
    w.BotonGuardarClick();
    EXPECT_EQ(w.mode(), documents::Mode::Browsing);
    // The new amount is 232.00; the 50.00 collected before is kept, leaving 182.00 open.
    EXPECT_EQ(company.receivables(), std::vector<std::string>{"1:232.00:182.00:F"});
    EXPECT_EQ(company.customerText("C1", "SALDO_C"), "232.00");
    // Stock ends at 998, so the first unit is not taken twice.
    EXPECT_EQ(company.productText("P1", "EXIST_I"), "998.000");
    EXPECT_EQ(company.productText("P1", "VANCA_I"), "2.000") << "the yearly sales count the document once";
    // The old movement went with the modification; the new one carries the document's number.
    EXPECT_EQ(company.movements(), (std::vector<std::string>{"1:1:P1:2.000:1"}));
}

TEST(Posting, OrdersAndQuotationsNeverTouchStockOrAccounts)
{
    // Each kind runs on a fresh company.
    for (const char* kind : {"Pedido", "Cotización"}) {
        SCOPED_TRACE(kind);
        Company company;
        auto before = company.snapshot();
        company.sell(kind, "C1", {{"5", "P2"}});
        EXPECT_EQ(company.productText("P2", "EXIST_I"), "50.000");
        EXPECT_TRUE(company.movements().empty());
        EXPECT_TRUE(company.receivables().empty());
        // An empty text means SALDO_C was never written, since the harness creates customers
        // without it.
        EXPECT_EQ(company.customerText("C1", "SALDO_C"), "");
    }
}

TEST(Posting, SellingMoreThanTheStockLeavesZeroAndCountsTheSale)
{
    Company company;
    // S allows selling 5 of P3 though only 3 are held.
    company.setCompanyLine(21, "S");
    company.sell("Factura", "C1", {{"5", "P3"}});
    // Stock stops at zero instead of going below it, yet the sales count all 5 units and 5 ×
    // 10.00.
    EXPECT_EQ(company.productText("P3", "EXIST_I"), "0.000");
    EXPECT_EQ(company.productText("P3", "VANCA_I"), "5.000");
    EXPECT_EQ(company.productText("P3", "VANMO_I"), "50.00");
}

TEST(Posting, ANewDocumentTakesTheNextNumberWhenItsOwnWasTakenMeanwhile)
{
    Company company;
    auto& w = company.factura();
    w.BotonNuevoClick();
    EXPECT_EQ(w.headerText("CLDOC_F"), "1");
    // Another workstation saves invoice 1 while this one is typed.
    {
        auto h = company.open("Facturae.dbf");
        h->append();
        h->setNumber("CLDOC_F", 1);
        h->setText("CLCLI_F", "C2");
        h->post();
    }
    w.EnterHeader(2);
    w.setHeaderText(2, "C1");
    w.HeaderKeyDown(key::kEnter);
    company.typeLine(w, {"1", "P2"});
    // The save finds number 1 taken and posts as 2; the header, the receivable and the movement
    // all follow.
    w.BotonGuardarClick();
    EXPECT_EQ(w.lastPosted.number, 2);
    EXPECT_EQ(w.headerText("CLDOC_F"), "2");
    // One P2 at 45.50 plus 15% tax is 52.325, stored as 52.33.
    EXPECT_EQ(company.receivables(), std::vector<std::string>{"2:52.33:52.33:F"});
    // The movement's own number is 1 because the movement table was empty; its last field carries
    // document number 2.
    EXPECT_EQ(company.movements(), (std::vector<std::string>{"1:1:::2", "1:1:P2:1.000:2"}));
}

TEST(Posting, ANewDocumentWithoutCustomerWritesNothing)
{
    Company company;
    // The snapshot is taken before the window opens, so anything the window writes shows up.
    auto before = company.snapshot();
    auto& w = company.factura();
    w.BotonNuevoClick();
    // No customer was chosen; a line is typed anyway.
    company.typeLine(w, {"1", "P2"});
    w.BotonGuardarClick();
    EXPECT_EQ(company.takeMessages(), std::vector<std::string>{shell::messageText(sales::kMsgNoCustomer)});
    // A refused save stays in New mode, so the typing can go on.
    EXPECT_EQ(w.mode(), documents::Mode::New);
    w.CancelaMovimiento1Click();
    EXPECT_TRUE(company.snapshot() == before) << "the company changed";
}

TEST(Posting, InvoicesAndDeliveryNotesWithOneNumberKeepTheirOwnMovements)
{
    Company company;
    // Both get number 1, since each kind counts its own documents.
    std::int64_t r = company.sell("Remisión", "C1", {{"2", "P2"}});
    std::int64_t f = company.sell("Factura", "C1", {{"3", "P2"}});
    ASSERT_EQ(r, 1);
    ASSERT_EQ(f, 1);
    // The delivery note is movement 1 with type 3 lines and an empty header row; the invoice is
    // movement 2 with type 1 lines.
    EXPECT_EQ(company.movements(), (std::vector<std::string>{"1::::", "1:3:P2:2.000:1", "2:1:::1", "2:1:P2:3.000:1"}));
    // Modifying the invoice replaces its movements only.
    auto& w = company.factura();
    ASSERT_TRUE(w.showNumber(1));
    w.BotonCambiosClick();
    w.EnterGrid();
    w.grid().place(0, sales::kCantidad);
    w.grid().setCell("4");
    w.BotonGuardarClick();
    // Only the invoice's movement 2 is rewritten, now without its header row; the delivery note's
    // rows stay.
    EXPECT_EQ(company.movements(), (std::vector<std::string>{"1::::", "1:3:P2:2.000:1", "2:1:P2:4.000:1"}));
    // 50 less 2 delivered and 4 invoiced leaves 44.
    EXPECT_EQ(company.productText("P2", "EXIST_I"), "44.000");
    // An abandoned modification keeps everything as it was.
    auto before = company.snapshot();
    w.BotonCambiosClick();
    w.EnterGrid();
    w.grid().place(0, sales::kCantidad);
    w.grid().setCell("9");
    w.CancelaMovimiento1Click();
    EXPECT_TRUE(company.snapshot() == before) << "the company changed";
    // Abandoning puts the saved quantity back in the grid.
    EXPECT_EQ(w.grid().cell(0, sales::kCantidad), "4.000");
}

TEST(Posting, AReturnBringsEveryLineBackWithAMovementLineEach)
{
    Company company;
    company.sell("Factura", "C1", {{"5", "P1"}, {"4", "P2"}});
    auto& w = company.factura();
    ASSERT_TRUE(w.showNumber(1));
    // generateEnabled reports whether the Devolución action is offered for the shown invoice.
    ASSERT_TRUE(w.generateEnabled("Devolución"));
    w.Devolucin1Click();
    ASSERT_EQ(w.mode(), documents::Mode::New);
    // The new document is a return, kind code D, carrying the invoice's customer.
    EXPECT_EQ(w.currentKind().code, 'D');
    EXPECT_EQ(w.headerText("CLCLI_F"), "C1");
    w.EnterGrid();
    w.grid().place(0, sales::kCantidad);
    w.grid().setCell("2"); // two of the five come back
    w.BotonGuardarClick();
    ASSERT_EQ(w.mode(), documents::Mode::Browsing);
    // P1 gets 2 of its 5 units back: 995 + 2 = 997. P2's untouched line brings all 4 back to 50,
    // and P1's yearly sales fall from 5 to 3.
    EXPECT_EQ(company.productText("P1", "EXIST_I"), "997.000");
    EXPECT_EQ(company.productText("P2", "EXIST_I"), "50.000");
    EXPECT_EQ(company.productText("P1", "VANCA_I"), "3.000");
    // The return's header row is number 1 with status P.
    EXPECT_EQ(company.rows("Devoluc.dbf", "CLDOC_F,STATU_F"), std::vector<std::string>{"1:P"});
    // The return is movement 2, with an empty header row and type 2 lines, one per invoice line.
    EXPECT_EQ(company.movements(), (std::vector<std::string>{"1:1:::1", "1:1:P1:5.000:1", "1:1:P2:4.000:1",
                                                             "2::::", "2:2:P1:2.000:1", "2:2:P2:4.000:1"}));
    // A return charges nothing.
    EXPECT_EQ(company.customerText("C1", "SALDO_C"), company.customerText("C1", "COMPR_C"));
    // Only the invoice's receivable exists.
    EXPECT_EQ(company.receivables().size(), 1u);
}

TEST(Posting, AGeneratedInvoiceChargesWithItsFinalNumberAndWritesNoMovementHeader)
{
    Company company;
    company.sell("Remisión", "C1", {{"2", "P2"}});
    company.sell("Factura", "C2", {{"1", "P2"}}); // invoice 1 exists
    auto& w = company.factura("Remisión");
    ASSERT_TRUE(w.showNumber(1));
    w.Factura1Click();
    ASSERT_EQ(w.mode(), documents::Mode::New);
    EXPECT_TRUE(w.generated);
    // The generated invoice takes the next free invoice number, 2, not the delivery note's 1.
    EXPECT_EQ(w.headerText("CLDOC_F"), "2");
    w.BotonGuardarClick();
    ASSERT_EQ(w.mode(), documents::Mode::Browsing);
    // Two P2 are 91.00, plus 15% makes 104.65, charged under number 2.
    EXPECT_EQ(company.receivables(), (std::vector<std::string>{"1:52.33:52.33:F", "2:104.65:104.65:F"}));
    // Movement 3 has its type 1 line and document number 2, with no header row.
    EXPECT_EQ(company.movements(),
              (std::vector<std::string>{"1::::", "1:3:P2:2.000:1", "2:1:::1", "2:1:P2:1.000:1", "3:1:P2:2.000:2"}));
}

TEST(Posting, AGeneratedInvoiceBeyondTheStockIsRefusedAtSave)
{
    Company company;
    company.setCompanyLine(21, "S");
    company.sell("Pedido", "C1", {{"5", "P3"}});
    company.setCompanyLine(21, "N");
    auto& w = company.factura("Pedido");
    ASSERT_TRUE(w.showNumber(1));
    w.Factura1Click();
    // The snapshot is taken after generating but before saving, so the refused save must write
    // nothing.
    auto before = company.snapshot();
    w.BotonGuardarClick();
    EXPECT_EQ(company.takeMessages(), std::vector<std::string>{shell::messageText(sales::kMsgShortStockSave)});
    EXPECT_EQ(w.mode(), documents::Mode::New);
    EXPECT_TRUE(company.snapshot() == before) << "the company changed";
    w.CancelaMovimiento1Click();
}

// ---- cancelling and deleting ----------------------------------------------------------------

TEST(Cancel, GivesStockBackOnceAndRefusesASecondTime)
{
    Company company;
    company.sell("Factura", "C1", {{"1", "P1", "", "100"}}, {{"IMIM1_F", "16"}});
    EXPECT_EQ(company.customerText("C1", "SALDO_C"), "116.00");
    auto& w = company.factura();
    ASSERT_TRUE(w.showNumber(1));
    company.ui.confirmAnswers.push_back(false); // "No" changes nothing
    w.Cancelar1Click();
    EXPECT_EQ(company.customerText("C1", "SALDO_C"), "116.00");
    company.ui.confirmAnswers.push_back(true);
    w.Cancelar1Click();
    // Balance and purchases go back to zero, and P1's unit returns to stock.
    EXPECT_EQ(company.customerText("C1", "SALDO_C"), "0.00");
    EXPECT_EQ(company.customerText("C1", "COMPR_C"), "0.00");
    EXPECT_EQ(company.productText("P1", "EXIST_I"), "1000.000");
    // Label 3 shows the document's status.
    EXPECT_EQ(w.labels()[3].second, "Cancelada");
    // Cancelling leaves the receivable as it was.
    EXPECT_EQ(company.receivables(), std::vector<std::string>{"1:116.00:116.00:F"});
    auto before = company.snapshot();
    company.ui.confirmAnswers.push_back(true);
    w.Cancelar1Click();
    EXPECT_EQ(company.takeMessages(), std::vector<std::string>{shell::messageText(sales::kMsgAlreadyCancelled)});
    EXPECT_TRUE(company.snapshot() == before) << "the company changed";
    // A cancelled invoice is not modified (it would give its stock back again).
    w.BotonCambiosClick();
    EXPECT_EQ(w.mode(), documents::Mode::Browsing);
    // Discards whatever message the refused modification showed.
    company.takeMessages();
    // Deleting it now gives nothing back a second time.
    company.ui.confirmAnswers.push_back(true);
    // Deleting the cancelled invoice removes its rows without returning stock or balance again.
    w.Eliminar1Click();
    EXPECT_EQ(company.productText("P1", "EXIST_I"), "1000.000");
    EXPECT_EQ(company.customerText("C1", "SALDO_C"), "0.00");
    EXPECT_TRUE(company.rows("Facturae.dbf", "CLDOC_F").empty());
}

TEST(Delete, AnInvoiceWithoutCollectionsGoesWithItsReceivableMovementsAndLines)
{
    Company company;
    // Invoice 1 takes 2 P2 and 1 P1; invoice 2 takes 1 P2.
    company.sell("Factura", "C1", {{"2", "P2"}, {"1", "P1"}});
    company.sell("Factura", "C2", {{"1", "P2"}});
    auto& w = company.factura();
    ASSERT_TRUE(w.showNumber(1));
    company.ui.confirmAnswers.push_back(true);
    w.Eliminar1Click();
    // Only invoice 2's header, lines, receivable and movements remain.
    EXPECT_EQ(company.rows("Facturae.dbf", "CLDOC_F"), std::vector<std::string>{"2"});
    EXPECT_EQ(company.rows("FacturaD.dbf", "CLDOC_FD"), std::vector<std::string>{"2"});
    EXPECT_EQ(company.receivables(), std::vector<std::string>{"2:52.33:52.33:F"});
    EXPECT_EQ(company.movements(), (std::vector<std::string>{"2:1:::2", "2:1:P2:1.000:2"}));
    // P2 gets invoice 1's two units back: 47 + 2 = 49.
    EXPECT_EQ(company.productText("P2", "EXIST_I"), "49.000");
    EXPECT_EQ(company.customerText("C1", "SALDO_C"), "0.00");
    // The window moves on to the remaining invoice, number 2.
    EXPECT_EQ(w.number(), 2);
}

TEST(Delete, AnInvoiceWithCollectionsIsRefusedAndNothingChanges)
{
    Company company;
    company.sell("Factura", "C1", {{"2", "P2"}});
    {
        auto cc = company.open("Cucobrar.dbf");
        cc->first();
        cc->edit();
        // An open balance of 10.00 against the 104.65 charged marks a collection.
        cc->setText("SALDO_CC", "10.00");
        cc->post();
    }
    auto before = company.snapshot();
    auto& w = company.factura();
    ASSERT_TRUE(w.showNumber(1));
    company.ui.confirmAnswers.push_back(true);
    w.Eliminar1Click();
    EXPECT_EQ(company.takeMessages(), std::vector<std::string>{shell::messageText(sales::kMsgHasCollections)});
    EXPECT_TRUE(company.snapshot() == before) << "the company changed";
    EXPECT_EQ(w.mode(), documents::Mode::Browsing);
}

TEST(Delete, AnInvoiceWithoutReceivableAndAnOrder)
{
    Company company;
    company.sell("Factura", "C1", {{"2", "P2"}});
    {
        auto cc = company.open("Cucobrar.dbf");
        cc->first();
        // With its receivable row removed, the invoice has nothing to collect.
        cc->remove();
    }
    auto& w = company.factura();
    ASSERT_TRUE(w.showNumber(1));
    company.ui.confirmAnswers.push_back(true);
    w.Eliminar1Click();
    EXPECT_TRUE(company.rows("Facturae.dbf", "CLDOC_F").empty());
    // Deleting still returns the two units to stock.
    EXPECT_EQ(company.productText("P2", "EXIST_I"), "50.000");

    company.sell("Pedido", "C1", {{"2", "P2"}});
    auto& p = company.factura("Pedido");
    ASSERT_TRUE(p.showNumber(1));
    company.ui.confirmAnswers.push_back(true);
    p.Eliminar1Click();
    EXPECT_TRUE(company.rows("Pedido.dbf", "CLDOC_F").empty());
    EXPECT_TRUE(company.rows("PedidoD.dbf", "CLDOC_FD").empty());
    EXPECT_EQ(company.productText("P2", "EXIST_I"), "50.000") << "an order never took stock, so gives none back";
}

TEST(Delete, NeedsTheRightAndTheConfirmation)
{
    Company company;
    company.sell("Factura", "C1", {{"2", "P2"}});
    auto before = company.snapshot();
    auto& w = company.factura();
    ASSERT_TRUE(w.showNumber(1));
    // Answering No ends the first attempt after one confirmation, asked with No as its default.
    company.ui.confirmAnswers.push_back(false);
    w.Eliminar1Click();
    ASSERT_EQ(company.ui.confirmations.size(), 1u);
    EXPECT_EQ(company.ui.confirmations[0], sales::kMsgConfirmRemove);
    EXPECT_EQ(company.ui.confirmDefaults[0], shell::DefaultAnswer::No);
    // With an empty user, the second attempt must write nothing as well.
    w.usuario = "";
    w.Eliminar1Click();
    EXPECT_TRUE(company.snapshot() == before) << "the company changed";
}
