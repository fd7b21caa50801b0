// The purchase side of the payables ledger: the charge of a document, its rewrite keeping what was
// paid, the payments guard before a deletion, and the supplier's balance.
#include "harness.h"

#include "purchases/cargo.h"

using purchasetest::PurchaseHarness;

namespace {

// A PurchaseHarness with supplier P1 already added. charge builds a P1 charge with a parsed total
// and fixed dates; movement appends a Cuepagar record; setBalance edits the SALDO_CP of the charge
// found through the NUCOM tag.
struct Ledger : PurchaseHarness
{
    Ledger() { addSupplier("P1", "Aceros del Norte"); }

    // Fields in order: document number, supplier, its name, total, and the two dates that appear
    // as FEAPL_CP and FEVEN_CP.
    purchases::Charge charge(std::int64_t number, const char* total)
    {
        return {number,
                "P1",
                "Aceros del Norte",
                purchases::Money::parse(total).value(),
                base::Date{2026, 12, 1},
                base::Date{2026, 12, 31}};
    }

    // A record entered against a document in the payables windows.
    void movement(const char* number, const char* amount, const char* operation)
    {
        auto t = open("Cuepagar.dbf");
        t->append();
        t->setText("NUCOM_CP", number);
        t->setText("NUDOC_CP", "900");
        t->setText("CLPRO_CP", "P1");
        // An operation starting with 'A' gets movement type 3 and any other gets 4. NUDOC_CP is
        // always 900, unlike a charge's own record, where it equals NUCOM_CP (7:7).
        t->setText("TIMOV_CP", operation[0] == 'A' ? "3" : "4");
        t->setText("IMCUE_CP", amount);
        t->setText("OPERA_CP", operation);
        t->post();
    }

    void setBalance(const char* number, const char* balance)
    {
        auto t = open("Cuepagar.dbf", "NUCOM");
        // An ASSERT in this void helper returns from the helper only; the test goes on.
        ASSERT_TRUE(t->findKey(store::Value{std::string(number)}));
        t->edit();
        t->setText("SALDO_CP", balance);
        t->post();
    }
};

// Document 7 first gets an extra charge with NUDOC_CP 900 and status C. findCharge must still pick
// the record whose document number matches, row 1. Document 70 is not taken for 7, and 8 is not
// found.
TEST(Payables, TheChargeIsFoundByStatusAndDocumentNumberAmongTheDocumentsRecords)
{
    Ledger l;
    purchases::Payables p(l.fs, l.inst.dataFolder);
    l.movement("7", "50", "C"); // an extra charge first, with another document number
    p.addCharge(l.charge(7, "1160"));
    p.addCharge(l.charge(70, "10"));
    // True only because the charge added above exists; the earlier movement alone does not count.
    ASSERT_TRUE(p.findCharge(7));
    EXPECT_FALSE(p.findCharge(8));
    auto rows = l.rows("Cuepagar.dbf", "NUCOM_CP,NUDOC_CP,CLPRO_CP,NOMBR_CP,STATU_CP,TIMOV_CP,CONCE_CP,IMCUE_CP,"
                                       "CARGO_CP,SALDO_CP,OPERA_CP,FEAPL_CP,FEVEN_CP");
    EXPECT_EQ(rows.at(1), "7:7:P1:Aceros del Norte:C:51:Compra:1160.00:1160.00:1160.00:C:01/12/2026:31/12/2026");
}

// With 200 paid on a 500 charge, a rewrite to 600 leaves 600 − 200 = 400 owed. A document with no
// charge gets a new one with its whole total owed.
TEST(Payables, ARewriteKeepsWhatWasPaid)
{
    Ledger l;
    purchases::Payables p(l.fs, l.inst.dataFolder);
    p.addCharge(l.charge(3, "500"));
    l.setBalance("3", "300"); // 200 paid
    // updateCharge finds the existing charge for 3 and replaces its amount, adding no row.
    p.updateCharge(l.charge(3, "600"));
    EXPECT_EQ(l.payables(), std::vector<std::string>{"3:C:600.00:400.00:C"});
    // A document that lost its charge gets one.
    p.updateCharge(l.charge(4, "80"));
    EXPECT_EQ(l.payables().back(), "4:C:80.00:80.00:C");
}

// One case for the deletion guard: the balance set on document 5's 1000 charge, the records added
// against it, and whether that must count as paid.
struct GuardCase
{
    const char* name;
    const char* balance;                // the charge's SALDO_CP (its amount is 1000)
    std::vector<const char*> movements; // "amount:operation" against the document
    bool paid;
};

class PaymentsGuard : public ::testing::TestWithParam<GuardCase>
{};

// hasPayments and releaseForDeletion must disagree. A release removes only document 5's records
// and leaves document 6's; a refusal leaves the table byte-for-byte as it was.
TEST_P(PaymentsGuard, RefusesTheDeletionWhenPaymentsAreRecorded)
{
    const GuardCase& c = GetParam();
    Ledger l;
    purchases::Payables p(l.fs, l.inst.dataFolder);
    p.addCharge(l.charge(5, "1000"));
    p.addCharge(l.charge(6, "10")); // another document, never touched
    l.setBalance("5", c.balance);
    for (const char* mv : c.movements) {
        std::string s = mv;
        l.movement("5", s.substr(0, s.find(':')).c_str(), s.substr(s.find(':') + 1).c_str());
    }
    EXPECT_EQ(p.hasPayments(5), c.paid);
    auto before = l.payables();
    // Releasing returns true only when nothing counts as paid.
    EXPECT_EQ(p.releaseForDeletion(5), !c.paid);
    if (c.paid)
        EXPECT_EQ(l.payables(), before);
    else
        EXPECT_EQ(l.payables(), std::vector<std::string>{"6:C:10.00:10.00:C"});
}

// Only the untouched charge, balance equal to amount with no records, is free to delete. A lower
// balance, a charge with a payment netting to zero, a lone extra charge, or a balance at 0 with no
// records all count as paid.
INSTANTIATE_TEST_SUITE_P(Cases, PaymentsGuard,
                         ::testing::Values(GuardCase{"Untouched", "1000", {}, false},
                                           GuardCase{"PartlyPaid", "600", {"400:A"}, true},
                                           // A payment that exactly covers an extra charge.
                                           GuardCase{"PaymentBalancingAnExtraCharge", "1000", {"50:C", "50:A"}, true},
                                           GuardCase{"ExtraChargeOnly", "1050", {"50:C"}, true},
                                           GuardCase{"BalanceMovedWithoutRecords", "0", {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// moveSupplier adds the amount to both SALDO_P and COMPR_P, so 500 − 120.5 = 379.50. The dated
// call sets FULCO_P, and the undated one leaves it. An unknown or empty supplier returns false.
TEST(Payables, TheSupplierBalanceAndPurchasesMoveTogether)
{
    Ledger l;
    purchases::Payables p(l.fs, l.inst.dataFolder);
    EXPECT_TRUE(p.moveSupplier("P1", purchases::Money::parse("500").value(), base::Date{2026, 12, 3}));
    EXPECT_TRUE(p.moveSupplier("P1", purchases::Money::parse("-120.5").value()));
    EXPECT_EQ(l.supplierText("P1", "SALDO_P"), "379.50");
    EXPECT_EQ(l.supplierText("P1", "COMPR_P"), "379.50");
    EXPECT_EQ(l.supplierText("P1", "FULCO_P"), "03/12/2026");
    EXPECT_FALSE(p.moveSupplier("P9", purchases::Money::parse("1").value()));
    EXPECT_FALSE(p.moveSupplier("", purchases::Money::parse("1").value()));
}

} // namespace
