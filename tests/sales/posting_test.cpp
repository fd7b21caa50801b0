// Postings as a whole: a day of documents checked against a ledger computed by hand, and every
// write of a real posting failing in turn, which must leave the company exactly as before or
// exactly as after.
#include "harness.h"

#include "shell/keycodes.h"
#include "store/transaction.h"

using salestest::SalesHarness;
using salestest::Typed;
namespace key = shell::key;

namespace {

struct Shop : SalesHarness
{
    Shop()
    {
        addCustomers({{"C1", "Ferretería La Paz", 30}, {"C2", "Abarrotes Juárez", 0}});
        addProducts({{"A", 100, "10.00", "6.00"}, {"B", 20, "25.00", "15.00"}});
    }

    void modifyFirstLine(const std::string& kind, std::int64_t number, const std::string& quantity)
    {
        auto& w = factura(kind);
        ASSERT_TRUE(w.showNumber(number));
        w.BotonCambiosClick();
        w.EnterGrid();
        w.grid().place(0, sales::kCantidad);
        w.grid().setCell(quantity);
        w.BotonGuardarClick();
        ASSERT_EQ(w.mode(), documents::Mode::Browsing);
    }

    void answerYes(const std::string& kind, std::int64_t number, void (sales::TFormaFactura::*command)())
    {
        auto& w = factura(kind);
        ASSERT_TRUE(w.showNumber(number));
        ui.confirmAnswers.push_back(true);
        (w.*command)();
    }
};

} // namespace

TEST(Scenario, ADayOfDocumentsAgreesWithTheLedgerComputedByHand)
{
    Shop shop;
    const std::map<std::string, std::string> tax16 = {{"IMIM1_F", "16"}};
    // Invoice 1 to C1: 10 A and 2 B = 150.00 + 24.00 tax = 174.00.
    EXPECT_EQ(shop.sell("Factura", "C1", {{"10", "A"}, {"2", "B"}}, tax16), 1);
    // Delivery note 1 to C2: 5 A, no charge.
    EXPECT_EQ(shop.sell("Remisión", "C2", {{"5", "A"}}, tax16), 1);
    // Invoice 1 becomes 4 A and 2 B = 90.00 + 14.40 = 104.40.
    shop.modifyFirstLine("Factura", 1, "4");
    // Invoice 2 to C2: 3 B = 75.00, 10 % commercial discount 7.50, tax on 67.50 = 10.80, total 78.30;
    // the balance takes subtotal plus tax on it: 75.00 + 12.00 = 87.00.
    EXPECT_EQ(shop.sell("Factura", "C2", {{"3", "B"}}, {{"IMIM1_F", "16"}, {"DECOT_F", "10"}}), 2);
    EXPECT_EQ(shop.customerText("C2", "SALDO_C"), "87.00");
    // One B of invoice 1 comes back.
    {
        auto& w = shop.factura("Factura");
        ASSERT_TRUE(w.showNumber(1));
        w.Devolucin1Click();
        w.EnterGrid();
        w.grid().place(0, sales::kCantidad);
        w.grid().setCell("0"); // the A line is not returned...
        w.grid().place(1, sales::kCantidad);
        w.grid().setCell("1"); // ...one B is
        w.BotonGuardarClick();
        ASSERT_EQ(w.mode(), documents::Mode::Browsing);
        EXPECT_EQ(shop.takeMessages(), std::vector<std::string>{sales::kMsgIncomplete});
    }
    // Invoice 2 is cancelled, delivery note 1 deleted.
    shop.answerYes("Factura", 2, &sales::TFormaFactura::Cancelar1Click);
    shop.answerYes("Remisión", 1, &sales::TFormaFactura::Eliminar1Click);
    // 4.40 is collected on invoice 1: it can no longer be deleted.
    {
        auto cc = shop.open("Cucobrar.dbf", "ICUECOB");
        ASSERT_TRUE(cc->findKey(store::Value{1.0}));
        cc->edit();
        cc->setText("SALDO_CC", "100.00");
        cc->post();
    }
    shop.answerYes("Factura", 1, &sales::TFormaFactura::Eliminar1Click);
    EXPECT_EQ(shop.takeMessages(), std::vector<std::string>{sales::kMsgHasCollections});

    // Stock: A 100 − 4 = 96 (the delivery note's 5 went back with it); B 20 − 2 + 1 = 19 (the
    // cancelled invoice gave its 3 back).
    EXPECT_EQ(shop.productText("A", "EXIST_I"), "96.000");
    EXPECT_EQ(shop.productText("B", "EXIST_I"), "19.000");
    // Yearly sales: A 4 units (40.00); B 2 − 1 returned = 1 unit, 50.00 − 25.00 = 25.00.
    EXPECT_EQ(shop.productText("A", "VANCA_I"), "4.000");
    EXPECT_EQ(shop.productText("A", "VANMO_I"), "40.00");
    EXPECT_EQ(shop.productText("B", "VANCA_I"), "1.000");
    EXPECT_EQ(shop.productText("B", "VANMO_I"), "25.00");
    // Movements: invoice 1 as modified (movement 3), invoice 2 (movement 4, kept by the
    // cancellation), the return (movement 5, a line for the returned B only).
    EXPECT_EQ(shop.movements(), (std::vector<std::string>{"3:1:A:4.000:1", "3:1:B:2.000:1", "4:1:::2", "4:1:B:3.000:2",
                                                          "5::::", "5:2:B:1.000:1"}));
    // Receivables: invoice 1 with its collection, invoice 2 left open by the cancellation.
    EXPECT_EQ(shop.receivables(), (std::vector<std::string>{"1:104.40:100.00:F", "2:78.30:78.30:F"}));
    // Balances: C1 owes invoice 1; C2's invoice was cancelled.
    EXPECT_EQ(shop.customerText("C1", "SALDO_C"), "104.40");
    EXPECT_EQ(shop.customerText("C1", "COMPR_C"), "104.40");
    EXPECT_EQ(shop.customerText("C2", "SALDO_C"), "0.00");
    EXPECT_EQ(shop.rows("Facturae.dbf", "CLDOC_F,STATU_F,IMTOD_F"),
              (std::vector<std::string>{"1::104.40", "2:C:78.30"}));
    EXPECT_TRUE(shop.rows("Remision.dbf", "CLDOC_F").empty());
    EXPECT_EQ(shop.rows("Devoluc.dbf", "CLDOC_F,STATU_F,CLCLI_F"), std::vector<std::string>{"1:P:C1"});
}

// ---- all or nothing -------------------------------------------------------------------------

enum class Action
{
    New,
    Modify,
    Cancel,
    Delete,
};

struct FaultCase
{
    const char* name;
    Action action;
};

class FaultInjection : public ::testing::TestWithParam<FaultCase>
{
protected:
    // A shop with one invoice already posted.
    static void prepare(Shop& shop) { shop.sell("Factura", "C1", {{"3", "A"}, {"1", "B"}}, {{"IMIM1_F", "16"}}); }
    // Readies the action up to its last step; the returned command is that step.
    static std::function<void()> ready(Shop& shop, Action action)
    {
        auto& w = shop.factura();
        switch (action) {
        case Action::New:
            w.BotonNuevoClick();
            w.EnterHeader(2);
            w.setHeaderText(2, "C2");
            w.HeaderKeyDown(key::kEnter);
            shop.typeLine(w, {"2", "A"});
            shop.typeLine(w, {"4", "B", "5"});
            break;
        case Action::Modify:
            w.showNumber(1);
            w.BotonCambiosClick();
            w.EnterGrid();
            w.grid().place(0, sales::kCantidad);
            w.grid().setCell("7");
            break;
        case Action::Cancel:
        case Action::Delete:
            w.showNumber(1);
            shop.ui.confirmAnswers.push_back(true);
            return [&w, action] {
                if (action == Action::Cancel)
                    w.Cancelar1Click();
                else
                    w.Eliminar1Click();
            };
        }
        return [&w] { w.BotonGuardarClick(); };
    }
};

TEST_P(FaultInjection, EveryFailedWriteLeavesTheCompanyAsBeforeOrAsAfter)
{
    const Action action = GetParam().action;
    std::map<std::string, std::string> after;
    {
        Shop shop;
        prepare(shop);
        ready(shop, action)();
        after = shop.snapshot();
    }
    // One company, the action tried again after each failure: a failed attempt must have left
    // the company exactly as before, so the next attempt starts from the same state.
    Shop shop;
    prepare(shop);
    auto last = ready(shop, action);
    auto before = shop.snapshot();
    before.erase(store::kCompanyLockName);
    after.erase(store::kCompanyLockName);
    const bool asks = action == Action::Cancel || action == Action::Delete;
    int asBefore = 0, asAfter = 0;
    for (int n = 0;; ++n) {
        SCOPED_TRACE("change " + std::to_string(n));
        shop.ui.confirmAnswers.clear();
        if (asks)
            shop.ui.confirmAnswers.push_back(true);
        shop.faults.failChangesAfter(n);
        bool failed = false;
        try {
            last();
        } catch (const std::exception&) {
            // A write of the window's own scratch table (the program shows it as a message).
            failed = true;
        }
        failed = failed || !shop.takeMessages().empty();
        shop.faults.failChangesAfter(-1);
        // The next open of the company, on a disk that works again.
        store::recoverJournal(shop.fs, shop.inst.dataFolder);
        auto now = shop.snapshot();
        now.erase(store::kCompanyLockName);
        if (now == before) {
            ++asBefore;
        } else if (now == after) {
            ++asAfter;
            break;
        } else {
            FAIL() << "the company is neither as before nor as after";
        }
        ASSERT_TRUE(failed) << "nothing failed, yet nothing was written";
        ASSERT_LT(n, 400);
    }
    EXPECT_GT(asBefore, 3);
    EXPECT_GE(asAfter, 1);
}

INSTANTIATE_TEST_SUITE_P(Postings, FaultInjection,
                         ::testing::Values(FaultCase{"NewInvoice", Action::New},
                                           FaultCase{"ModifiedInvoice", Action::Modify},
                                           FaultCase{"CancelledInvoice", Action::Cancel},
                                           FaultCase{"DeletedInvoice", Action::Delete}),
                         [](const auto& info) { return std::string(info.param.name); });
