// Random sequences of adds, changes and deletes (fixed seed) through the detail windows of both
// ledgers: after every step the main record comes first, holds the account's balance (charges
// minus credits over the records as they are), the window shows it, and a refused step changed
// nothing.
#include "harness.h"

#include "payables/windows.h"

#include <random>

namespace {

using ledgertest::LedgerHarness;
using ledgertest::Record;
using receivables::EntryMode;
using receivables::MovementInput;

struct Ledger
{
    const char* suffix;
    const char* detailClass;
    const char* mainKind;
    std::vector<const char*> kinds; // concepts a movement may take
};

void run(const Ledger& l, unsigned seed)
{
    LedgerHarness h;
    h.addCustomer("C001", "Cliente");
    h.addSupplier("C001", "Proveedor");
    h.addRecord(l.suffix, {.number = "5",
                           .kind = l.mainKind,
                           .operation = "C",
                           .amount = 1000,
                           .balance = 1000,
                           .status = std::string(l.suffix) == "CC" ? "F" : "C"});
    auto& w = dynamic_cast<receivables::AccountWindow&>(h.session.registry().get(l.detailClass));
    h.session.show(w);
    ASSERT_TRUE(w.showAccount("5"));

    std::mt19937 random(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE(step);
        const auto& entries = w.account().entries;
        int op = pick(3);
        MovementInput in;
        in.number = "5";
        in.party = "C001";
        in.kind = l.kinds[static_cast<std::size_t>(pick(static_cast<int>(l.kinds.size())))];
        in.amount = std::to_string(pick(50000) + 1) + "." + std::to_string(pick(100));
        std::int64_t recNo = 0;
        EntryMode mode = EntryMode::Add;
        bool targetMain = false;
        if (op > 0 && !entries.empty()) {
            const auto& e = entries[static_cast<std::size_t>(pick(static_cast<int>(entries.size())))];
            recNo = e.recNo;
            targetMain = e.text(std::string("TIMOV_") + l.suffix) == l.mainKind;
            mode = op == 1 ? EntryMode::Change : EntryMode::Delete;
            if (targetMain)
                in.kind = l.mainKind;
        }
        // The guards: the main record is never deleted, and an account never gets a second one.
        bool refusedOnPurpose = mode == EntryMode::Delete ? targetMain : in.kind == l.mainKind && !targetMain;
        auto before = h.snapshot();
        std::string problem = w.applyMovement(mode, recNo, in);
        h.takeMessages();
        EXPECT_EQ(problem.empty(), !refusedOnPurpose) << problem;
        if (!problem.empty()) {
            EXPECT_EQ(h.snapshot(), before);
        }
        w.FacturaChange("5");

        // The invariant, on the stored records.
        auto records = h.account(l.suffix, "5");
        ASSERT_FALSE(records.empty());
        auto t = h.open(std::string(l.suffix) == "CC" ? "Cucobrar.dbf" : "Cuepagar.dbf");
        base::Money balance, stored;
        int mains = 0;
        const std::string suffix = l.suffix;
        for (t->first(); t->recNo() != 0 && !t->eof(); t->next()) {
            base::Money amount = base::Money::parse(t->text("IMCUE_" + suffix)).value();
            balance += t->text("OPERA_" + suffix) == "A" ? -amount : amount;
            if (t->text("TIMOV_" + suffix) == l.mainKind) {
                ++mains;
                stored = base::Money::parse(t->text("SALDO_" + suffix)).value();
            } else {
                EXPECT_EQ(base::Money::parse(t->text("SALDO_" + suffix)).value(), base::Money());
            }
        }
        EXPECT_EQ(mains, 1);
        EXPECT_EQ(stored, balance);
        EXPECT_EQ(records.front().substr(0, records.front().find(':')), l.mainKind);
        EXPECT_EQ(w.saldo, receivables::amountText(balance));
        EXPECT_EQ(w.estado, balance > base::Money() ? "Deudor" : "Saldada");
    }
}

TEST(LedgerProperty, BalanceInvariantHoldsOverRandomMovements)
{
    run({"CC", shell::win::kCxCDetalle, "1", {"2", "3", "5", "1"}}, 20261212u);
    run({"CP", shell::win::kCxPDetalle, "51", {"52", "55", "51"}}, 20261213u);
}

} // namespace
