// Receipts as a whole: a receive–change–delete day checked against a ledger computed by hand,
// the edge cases of costs and balances, orders and returns that touch nothing else, and every
// write of a real posting failing in turn, which must leave the company exactly as before or
// exactly as after.
#include "harness.h"

#include "purchases/types.h"
#include "store/error.h"
#include "store/transaction.h"

using purchasetest::PurchaseHarness;
using purchasetest::Typed;

namespace {

// Two suppliers. Product A has 10 in stock, with last and average cost 20. Product B has none in
// stock, last cost 8 and average 0.
struct Shop : PurchaseHarness
{
    Shop()
    {
        addSupplier("P1", "Aceros del Norte");
        addSupplier("P2", "Tornillos Bajío");
        addProducts({{"A", "10", "20", "20"}, {"B", "0", "8", "0"}});
    }

    // Appends a second payables record under the given purchase number, as a payment would. It
    // leaves the charge's balance and the supplier alone, so the test adjusts the balance itself.
    void pay(const char* number, const char* amount)
    {
        auto t = open("Cuepagar.dbf");
        t->append();
        t->setText("NUCOM_CP", number);
        t->setText("NUDOC_CP", "501");
        t->setText("CLPRO_CP", "P1");
        t->setText("TIMOV_CP", "3");
        t->setText("IMCUE_CP", amount);
        t->setText("OPERA_CP", "A");
        t->post();
    }

    std::string stock(const std::string& key)
    {
        return productText(key, "EXIST_I") + "@" + productText(key, "CPROM_I") + " last " + productText(key, "ULCOS_I");
    }
};

TEST(Scenario, AReceiveChangeDeleteDayAgreesWithTheLedgerComputedByHand)
{
    Shop shop;
    // Receipt 1: 10 A at 30.00 and 5 B at their last cost 8.00 = 340.00 + 16 % = 394.40.
    ASSERT_EQ(shop.enter(purchases::kReceipt, "P1", {{"10", "A", "", "30"}, {"5", "B"}}, {{"TIMPU_O", "16"}}), 1);
    // A: 10 at 20 and 10 at 30 → 20 at 25; B: 5 at 8.
    EXPECT_EQ(shop.stock("A"), "20.000@25.0000 last 30.0000");
    EXPECT_EQ(shop.stock("B"), "5.000@8.0000 last 8.0000");
    // 340.00 plus 54.40 tax gives 394.40 charged to P1.
    EXPECT_EQ(shop.supplierText("P1", "SALDO_P"), "394.40");

    // Receipt 2: 4 A at 40.00 with 5 % off the line and 10 % off the document: 152.00 − 15.20 =
    // 136.80, no tax. The cost is 40 × 0.9 = 36 (the document discount replaces the line's):
    // A 20 at 25 and 4 at 36 → 24 at 644 / 24 = 26.8333.
    ASSERT_EQ(shop.enter(purchases::kReceipt, "P1", {{"4", "A", "5", "40"}}, {{"DTOTA_O", "10"}}), 2);
    EXPECT_EQ(shop.stock("A"), "24.000@26.8333 last 36.0000");
    EXPECT_EQ(shop.rows("Comprase.dbf", "CLDOC_O,SUBTO_O,IMPMO_O,IMDOC_O,STDOC_O"),
              (std::vector<std::string>{"1:340.00:54.40:394.40:C", "2:152.00:0.00:136.80:C"}));

    // Receipt 1 becomes 20 A at 30.00: 600.00 + 96.00 = 696.00. Its old lines leave: B 5 out (no
    // stock left: the average stays 8); A 10 at 30 out of 24 at 26.8333 → 14 at 24.5714, which is
    // what 10 at 20 and 4 at 36 give. Then 20 at 30 in → 34 at (343.9996 + 600) / 34 = 27.7647.
    shop.change(purchases::kReceipt, 1, {{"20", "A", "", "30"}});
    EXPECT_EQ(shop.stock("A"), "34.000@27.7647 last 30.0000");
    EXPECT_EQ(shop.stock("B"), "0.000@8.0000 last 8.0000");
    EXPECT_EQ(shop.supplierText("P1", "SALDO_P"), "832.80"); // 394.40 + 136.80 − 394.40 + 696.00

    // 100.00 is paid on receipt 2: it can no longer be deleted, and nothing moves.
    {
        // The charge of receipt 2 is brought down by hand to 136.80 − 100 = 36.80, and the payment
        // record is added.
        auto cp = shop.open("Cuepagar.dbf", "NUCOM");
        ASSERT_TRUE(cp->findKey(store::Value{std::string("2")}));
        cp->edit();
        cp->setText("SALDO_CP", "36.80");
        cp->post();
        shop.pay("2", "100");
    }
    auto beforeRefusal = shop.snapshot();
    // No answer is queued, because the refusal is expected before the confirmation.
    shop.remove(purchases::kReceipt, 2, false);
    EXPECT_EQ(shop.takeMessages(), std::vector<std::string>{purchases::kMsgHasPayments});
    EXPECT_EQ(shop.snapshot(), beforeRefusal);

    // Receipt 1 is deleted: A 20 at 30 out of 34 at 27.7647 → 14 at 24.5714 again; its
    // movements, charge and total leave.
    shop.remove(purchases::kReceipt, 1);
    EXPECT_TRUE(shop.takeMessages().empty());

    EXPECT_EQ(shop.stock("A"), "14.000@24.5714 last 30.0000");
    EXPECT_EQ(shop.stock("B"), "0.000@8.0000 last 8.0000");
    // Only receipt 2's movement is left (movement 2; receipt 1 had 1, then 3).
    EXPECT_EQ(shop.movements(), std::vector<std::string>{"2:51:A:4.000:36.0000:40.0000:2:C"});
    // Receipt 2's charge with its reduced balance, then the payment record, whose status and
    // balance are empty.
    EXPECT_EQ(shop.payables(), (std::vector<std::string>{"2:C:136.80:36.80:C", "2::100.00::A"}));
    EXPECT_EQ(shop.supplierText("P1", "SALDO_P"), "136.80");
    EXPECT_EQ(shop.supplierText("P1", "COMPR_P"), "136.80");
    EXPECT_EQ(shop.rows("Comprase.dbf", "CLDOC_O"), std::vector<std::string>{"2"});
    // Receipt 2's one detail row: 4 A at 40 with its 5 % line discount, in warehouse 1.
    EXPECT_EQ(shop.rows("Comprasd.dbf", "CLDOC_OD,CLPRO_OD,CANTI_OD,CUNIT_OD,PODES_OD,NALMA_OD"),
              std::vector<std::string>{"2:A:4.000:40.0000:5.00:1"});
}

TEST(Receipt, AChangeMovesTheSupplierByTheDifferenceAndRewritesTheChargeUnderANewMovement)
{
    Shop shop;
    // 50 B at 10 = 500.00, posted under movement 1.
    ASSERT_EQ(shop.enter(purchases::kReceipt, "P1", {{"50", "B", "", "10"}}), 1); // 500.00
    EXPECT_EQ(shop.movements(), std::vector<std::string>{"1:51:B:50.000:10.0000:10.0000:1:C"});
    // The receipt is changed to 60 B, so P1 moves by the 100.00 difference and ends at 600.00.
    shop.change(purchases::kReceipt, 1, {{"60", "B", "", "10"}}); // 600.00
    EXPECT_EQ(shop.supplierText("P1", "SALDO_P"), "600.00");
    EXPECT_EQ(shop.supplierText("P1", "COMPR_P"), "600.00");
    EXPECT_EQ(shop.rows("Cuepagar.dbf", "NUCOM_CP,IMCUE_CP,SALDO_CP,CARGO_CP"),
              std::vector<std::string>{"1:600.00:600.00:600.00"});
    // The old movement is gone and movement 2 carries the new quantity. B had no stock, so 60 at
    // 10 averages 10.
    EXPECT_EQ(shop.movements(), std::vector<std::string>{"2:51:B:60.000:10.0000:10.0000:1:C"});
    EXPECT_EQ(shop.stock("B"), "60.000@10.0000 last 10.0000");

    // Another supplier: the old one gives its 600.00 back.
    shop.change(purchases::kReceipt, 1, {{"60", "B", "", "10"}}, {{"CLPRV_O", "P2"}});
    EXPECT_EQ(shop.supplierText("P1", "SALDO_P"), "0.00");
    EXPECT_EQ(shop.supplierText("P2", "SALDO_P"), "600.00");
}

TEST(Receipt, APaidChargeKeepsWhatWasPaidWhenTheReceiptChanges)
{
    Shop shop;
    ASSERT_EQ(shop.enter(purchases::kReceipt, "P1", {{"50", "B", "", "10"}}), 1);
    {
        // A balance of 300 on a 500.00 charge means 200 were paid.
        auto cp = shop.open("Cuepagar.dbf", "NUCOM");
        ASSERT_TRUE(cp->findKey(store::Value{std::string("1")}));
        cp->edit();
        cp->setText("SALDO_CP", "300");
        cp->post();
    }
    shop.change(purchases::kReceipt, 1, {{"60", "B", "", "10"}});
    // The new amount is 600.00, and the balance keeps the payment: 600 − 200 = 400.
    EXPECT_EQ(shop.rows("Cuepagar.dbf", "IMCUE_CP,SALDO_CP"), std::vector<std::string>{"600.00:400.00"});
}

// header and lines are lower-case prefixes of the kind's two table files.
struct KindCase
{
    const char* name;
    const char* kind;
    const char* header;
    const char* lines;
};

class OrdersAndReturns : public ::testing::TestWithParam<KindCase>
{};

TEST_P(OrdersAndReturns, WriteOnlyTheirOwnTables)
{
    const KindCase& c = GetParam();
    Shop shop;
    auto before = shop.snapshot();
    // 7 A at 30 with 16 % tax, then changed to 9 A: 270.00 + 43.20 = 313.20. The tax given on
    // entry stays through the change.
    ASSERT_EQ(shop.enter(c.kind, "P1", {{"7", "A", "", "30"}}, {{"TIMPU_O", "16"}}), 1);
    shop.change(c.kind, 1, {{"9", "A", "", "30"}});
    auto after = shop.snapshot();
    // File names are lower-cased before the prefix test, so the kind's own tables are skipped
    // whatever their casing. Every other file that existed before must keep its bytes, and files
    // created later are not compared.
    for (const auto& [file, bytes] : before) {
        std::string lower;
        for (char ch : file)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.rfind(c.header, 0) == 0 || lower.rfind(c.lines, 0) == 0)
            continue;
        // at throws if a file present before has been removed.
        EXPECT_EQ(after.at(file), bytes) << file << " changed";
    }
    EXPECT_EQ(shop.rows(std::string(c.header) + ".dbf", "CLDOC_O,CLPRV_O,IMDOC_O,STDOC_O"),
              std::vector<std::string>{"1:P1:313.20:C"});
    // Deleting removes the header row and its lines.
    shop.remove(c.kind, 1);
    EXPECT_TRUE(shop.rows(std::string(c.header) + ".dbf", "CLDOC_O").empty());
    EXPECT_TRUE(shop.rows(std::string(c.lines) + ".dbf", "CLDOC_OD").empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, OrdersAndReturns,
                         ::testing::Values(KindCase{"Order", purchases::kOrder, "ordencom", "ordendet"},
                                           KindCase{"Return", purchases::kReturn, "devolcom", "devoldet"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the posting on its own (what kaldex-cli and other callers hand it) ----------------------

struct Direct : Shop
{
    // Wraps postNew in a transaction. commit is reached only when postNew returns, so an exception
    // leaves the transaction uncommitted.
    purchases::Posted post(const purchases::PurchaseDocument& doc)
    {
        store::Transaction tx(fs, inst.dataFolder);
        purchases::PurchasePosting posting(fs, inst.dataFolder, purchases::kindOfCode(doc.code));
        purchases::Posted posted = posting.postNew(doc);
        tx.commit();
        return posted;
    }
    // Code 'R' selects the kind through kindOfCode, and only the supplier and the document date
    // are set.
    static purchases::PurchaseDocument receipt(const std::string& supplier, std::vector<purchases::PurchaseLine> lines)
    {
        purchases::PurchaseDocument doc;
        doc.code = 'R';
        doc.set("CLPRV_O", supplier);
        doc.set("FEDOC_O", "12/12/2026");
        doc.lines = std::move(lines);
        return doc;
    }
};

purchases::Money money(const char* text)
{
    // value() needs the text to parse, and these tests pass only valid amounts.
    return purchases::Money::parse(text).value();
}

TEST(Posting, AnUnknownProductKeepsItsLineAndMovementAndNoProductChanges)
{
    Direct shop;
    auto products = shop.rows("Inventar.dbf", "CLPRO_I,EXIST_I,CPROM_I,ULCOS_I");
    // A line of 3 of a product that is absent from Inventar.dbf, at cost 5.
    purchases::Posted posted =
        shop.post(Direct::receipt("P1", {{money("3"), "ZZ-NUEVO", "Producto sin alta", money("5"), money("0")}}));
    // The unknown product is counted and the products' fields stay as they were. The movement and
    // the detail line are still written with the key and description given.
    EXPECT_EQ(posted.unknownProducts, 1);
    EXPECT_EQ(shop.rows("Inventar.dbf", "CLPRO_I,EXIST_I,CPROM_I,ULCOS_I"), products);
    EXPECT_EQ(shop.movements(), std::vector<std::string>{"1:51:ZZ-NUEVO:3.000:5.0000:5.0000:1:C"});
    EXPECT_EQ(shop.rows("Comprasd.dbf", "CLPRO_OD,DESCR_OD"), std::vector<std::string>{"ZZ-NUEVO:Producto sin alta"});
}

struct RefusalCase
{
    const char* name;
    const char* supplier;
    const char* quantity;
    std::string key;
    const char* warehouse;
    std::string message;
};

class Refusals : public ::testing::TestWithParam<RefusalCase>
{};

TEST_P(Refusals, AreToldBeforeAnythingIsWritten)
{
    const RefusalCase& c = GetParam();
    Direct shop;
    auto before = shop.snapshot();
    // A valid first line comes before the faulty second one, so a refusal made after writing the
    // first line would show in the snapshot.
    auto doc = Direct::receipt(c.supplier, {{money("1"), "A", "x", money("1"), money("0")},
                                            {money(c.quantity), c.key, "y", money("1"), money("0")}});
    doc.set("NALMA_O", c.warehouse);
    try {
        shop.post(doc);
        FAIL() << "posted";
    } catch (const store::Error& e) {
        // The text is compared exactly, including the trailing space when the supplier is empty.
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(shop.snapshot(), before);
}

// Each case breaks one thing: an unknown or empty supplier, a negative quantity, a 31-character
// key against the 30-character limit, or warehouse 11 outside 1 to 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(RefusalCase{"UnknownSupplier", "P9", "1", "B", "1", "No existe el Proveedor P9"},
                      RefusalCase{"NoSupplier", "", "1", "B", "1", "No existe el Proveedor "},
                      RefusalCase{"NegativeQuantity", "P1", "-2", "B", "1", purchases::kMsgNegativeQuantity},
                      RefusalCase{"KeyLongerThanAMovementKeeps", "P1", "1", std::string(31, 'K'), "1",
                                  "La clave del producto " + std::string(31, 'K') +
                                      " tiene más de 30 caracteres y no cabe en un movimiento"},
                      RefusalCase{"WarehouseOutOfRange", "P1", "1", "B", "11", "El almacén debe ser de 1 a 10: 11"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- all or nothing -------------------------------------------------------------------------

enum class Action
{
    New,
    Change,
    Delete,
};

struct FaultCase
{
    const char* name;
    Action action;
};

// prepare posts receipt 1, with 3 A at 30 and 1 B at its last cost. ready performs every step but
// the last and returns that step, so the faults hit only it.
class FaultInjection : public ::testing::TestWithParam<FaultCase>
{
protected:
    static void prepare(Shop& shop) { shop.enter(purchases::kReceipt, "P1", {{"3", "A", "", "30"}, {"1", "B"}}); }
    static std::function<void()> ready(Shop& shop, Action action)
    {
        auto& w = shop.compras();
        switch (action) {
        case Action::New:
            w.BotonNuevoClick();
            w.EnterHeader(purchases::kPosSupplier);
            w.setHeaderText(purchases::kPosSupplier, "P1");
            w.HeaderKeyDown(shell::key::kEnter);
            shop.typeLine(w, {"2", "A", "", "31"});
            shop.typeLine(w, {"4", "B", "5"});
            break;
        case Action::Change:
            w.showNumber(1);
            w.BotonCambiosClick();
            w.EnterGrid();
            w.grid().place(0, purchases::kCantidad);
            w.grid().setCell("7");
            break;
        case Action::Delete:
            w.showNumber(1);
            // The confirmation answer is queued inside the step because the loop clears the
            // answers before each try. w and shop outlive the returned step.
            return [&w, &shop] {
                shop.ui.confirmAnswers.push_back(true);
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
        // A clean run in its own company records the image after the step, and the fixed clock
        // keeps the two runs comparable.
        Shop shop;
        prepare(shop);
        ready(shop, action)();
        after = shop.snapshot();
    }
    Shop shop;
    prepare(shop);
    auto last = ready(shop, action);
    auto before = shop.snapshot();
    int asBefore = 0, asAfter = 0;
    // Attempt n lets n changes through and fails the next one. n grows until a run completes and
    // the company reaches the after image.
    for (int n = 0;; ++n) {
        SCOPED_TRACE("change " + std::to_string(n));
        shop.ui.confirmAnswers.clear();
        shop.faults.failChangesAfter(n);
        bool failed = false;
        try {
            last();
        } catch (const std::exception&) {
            failed = true;
        }
        // A refusal shown as a message also counts as a failure.
        failed = failed || !shop.takeMessages().empty();
        shop.faults.failChangesAfter(-1);
        // Faults are switched off before the journal is recovered, so recovery itself cannot fail.
        store::recoverJournal(shop.fs, shop.inst.dataFolder);
        auto now = shop.snapshot();
        if (now == before) {
            ++asBefore;
        } else if (now == after) {
            ++asAfter;
            break;
        } else {
            FAIL() << "the company is neither as before nor as after";
        }
        // An attempt that left the company as before must have failed in some way.
        ASSERT_TRUE(failed) << "nothing failed, yet nothing was written";
        // The attempts are bounded, so a posting that never completes ends the test.
        ASSERT_LT(n, 400);
    }
    // At least four failing points must come before the one that completes.
    EXPECT_GT(asBefore, 3);
    EXPECT_GE(asAfter, 1);
}

INSTANTIATE_TEST_SUITE_P(Postings, FaultInjection,
                         ::testing::Values(FaultCase{"NewReceipt", Action::New},
                                           FaultCase{"ChangedReceipt", Action::Change},
                                           FaultCase{"DeletedReceipt", Action::Delete}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
