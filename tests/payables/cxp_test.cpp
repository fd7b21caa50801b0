// The payables windows: a purchase's account with its charge first and the balance invariant, the
// due status, the entry modes, the supplier's summary and balance refresh, and the lookup of a
// purchase's charge that the purchase posting uses.
#include "receivables/harness.h"

#include "payables/ledger.h"
#include "payables/windows.h"

namespace {

using ledgertest::LedgerHarness;
using ledgertest::Record;
using payables::TFormaConsultaCuePagar;
using payables::TFormaCxPDetalle;
using receivables::AccountWindow;
using receivables::MovementWindow;

// Two suppliers and purchase 12 of P01: a kind-51 charge of 1000 with balance 1000 and status "C",
// due 2026-12-09.
struct Fixture : LedgerHarness
{
    Fixture()
    {
        addSupplier("P01", "Distribuidora del Golfo");
        addSupplier("P02", "Papelera del Centro");
        addRecord("CP", {.number = "12",
                         .kind = "51",
                         .operation = "C",
                         .amount = 1000,
                         .balance = 1000,
                         .party = "P01",
                         .due = base::Date{2026, 12, 9},
                         .status = "C"});
    }
    // Fetches the detail window from the registry and shows it before the test uses it.
    TFormaCxPDetalle& detail()
    {
        auto& w = session.registry().as<TFormaCxPDetalle>();
        session.show(w);
        return w;
    }
    void add(AccountWindow& w, const std::string& kind, const std::string& amount)
    {
        // Presses the add button and answers the kCxPagar entry dialog with the given kind and
        // amount.
        enter(w, shell::win::kCxPagar, &AccountWindow::BotonNuevoClick,
              {{MovementWindow::kKind, kind}, {MovementWindow::kAmount, amount}});
    }
};

TEST(CxPDetalle, ChargePaymentsAndExtraCharges)
{
    Fixture h;
    auto& w = h.detail();
    EXPECT_TRUE(w.showDocument("12"));
    EXPECT_EQ(w.claveCliente, "P01");
    EXPECT_EQ(w.tiempo, "vencido  3  dias");
    struct Step
    {
        const char* kind;
        const char* amount;
        const char* saldo;
        const char* estado;
    } steps[] = {
        {"52", "400", "$600.00", "Deudor"},
        {"55", "50", "$650.00", "Deudor"},
        {"52", "650", "$0.00", "Saldada"},
    };
    for (const auto& s : steps) {
        h.add(w, s.kind, s.amount);
        EXPECT_EQ(w.saldo, s.saldo) << s.amount;
        EXPECT_EQ(w.estado, s.estado);
    }
    // Rows are listed in entry order with the charge first. Once the account is settled, every
    // row's last field reads 0.00.
    EXPECT_EQ(h.account("CP", "12"),
              (std::vector<std::string>{"51:1000.00:0.00", "52:400.00:0.00", "55:50.00:0.00", "52:650.00:0.00"}));
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(CxPDetalle, DeletingAPaymentRestoresTheBalanceAndTheChargeStays)
{
    Fixture h;
    auto& w = h.detail();
    w.FacturaChange("12");
    h.add(w, "52", "400");
    // Row 1 is the payment. Deleting it brings the balance back to 1,000.00, while deleting row 0,
    // the charge, is refused with a message.
    w.selectRow(1);
    h.enter(w, shell::win::kCxPagar, &AccountWindow::BotonEliminaClick, {});
    EXPECT_EQ(w.saldo, "$1,000.00");
    w.selectRow(0);
    h.enter(w, shell::win::kCxPagar, &AccountWindow::BotonEliminaClick, {});
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"Este Documento no Puede Ser Eliminado Cuenta Principal"});
    EXPECT_EQ(h.account("CP", "12"), std::vector<std::string>{"51:1000.00:1000.00"});
}

TEST(CxPDetalle, EditingTheChargeAmountKeepsWhatWasPaid)
{
    Fixture h;
    auto& w = h.detail();
    w.FacturaChange("12");
    h.add(w, "52", "400");
    w.selectRow(0);
    h.ui.onModal(shell::win::kCxPagar, [](shell::Window& window) {
        auto& e = dynamic_cast<MovementWindow&>(window);
        EXPECT_EQ(e.caption, "Cambia datos");
        EXPECT_EQ(e.text(MovementWindow::kKind), "51");
        // Raising the charge from 1000 to 1200 with 400 already paid leaves 800. The payment is
        // kept and only the charge changes.
        e.setText(MovementWindow::kAmount, "1200");
        e.BotonSiClick();
    });
    w.BotonCambiosClick();
    EXPECT_EQ(w.saldo, "$800.00");
    EXPECT_EQ(h.account("CP", "12").front(), "51:1200.00:800.00");
}

TEST(CxPDetalle, DocumentNumbersAreWholeTexts)
{
    Fixture h;
    h.addRecord("CP", {.number = "123", .kind = "51", .operation = "C", .amount = 5, .balance = 5, .party = "P02"});
    auto& w = h.detail();
    w.FacturaChange("12");
    // Purchase 123 is not counted as part of 12. The exact number 12 shows one row, and "1" finds
    // nothing, because numbers are matched as whole texts.
    EXPECT_EQ(w.rows.size(), 1u);
    EXPECT_EQ(w.saldo, "$1,000.00");
    EXPECT_FALSE(w.showDocument("1"));
    EXPECT_FALSE(w.showDocument("12345678")); // wider than NUCOM_CP
}

TEST(CxPDetalle, ChargeOfAPurchase)
{
    Fixture h;
    h.addRecord("CP", {.number = "12", .kind = "52", .operation = "A", .amount = 100, .document = "CH001"});
    h.addRecord("CP", {.number = "20", .kind = "51", .operation = "C", .amount = 10, .balance = 10, .status = "C"});
    receivables::AccountBook book(h.fs, h.inst.dataFolder, payables::payablesLedger());
    struct Case
    {
        const char* purchase;
        bool found;
        bool payments;
    } cases[] = {{"12", true, false}, {"20", true, false}, {"99", false, false}};
    // Before the account is shown, purchase 12 reports no payments, even though a 100 payment
    // record exists. Purchase 99 has no charge.
    for (const auto& c : cases) {
        auto charge = payables::findCharge(book, c.purchase);
        EXPECT_EQ(charge.has_value(), c.found) << c.purchase;
        if (charge) {
            EXPECT_EQ(charge->hasPayments, c.payments);
        }
    }
    auto& w = h.detail();
    // Showing the account writes 1000-100=900 into the charge's SALDO_CP, and only after that does
    // findCharge report payments.
    w.FacturaChange("12"); // stores the balance
    auto charge = payables::findCharge(book, "12");
    ASSERT_TRUE(charge);
    EXPECT_TRUE(charge->hasPayments);
    EXPECT_EQ(charge->record.text("SALDO_CP"), "900.00");
}

TEST(ConsultaCuePagar, SupplierSummaryAndRefreshOverItsOwnOpenCharges)
{
    Fixture h;
    h.addRecord("CP", {.number = "12", .kind = "52", .operation = "A", .amount = 400, .party = "P01"});
    h.addRecord("CP", {.number = "13", .kind = "51", .operation = "C", .amount = 300, .balance = 0, .party = "P01"});
    h.addRecord("CP", {.number = "14",
                       .kind = "51",
                       .operation = "C",
                       .amount = 80,
                       .balance = 80,
                       .party = "P02",
                       .applied = base::Date{2026, 1, 5}});
    {
        // The stored balance of 12 follows its payment once the account was shown.
        auto& d = h.detail();
        d.FacturaChange("12");
    }
    auto& q = h.session.registry().as<TFormaConsultaCuePagar>();
    h.session.show(q);
    EXPECT_EQ(q.clave, "P01");
    EXPECT_EQ(q.nombre, "Nombre:  Distribuidora del Golfo");
    // Cargos counts only P01's open charge of 1000. Purchase 13 has a zero balance and is left out
    // of both the rows and the totals.
    ASSERT_EQ(q.rows.size(), 1u); // the paid purchase 13 is not shown
    EXPECT_EQ(q.rows[0][0], "12");
    EXPECT_EQ(q.cargos, "Cargos :   $1,000.00");
    EXPECT_EQ(q.abonos, "Abonos : - $400.00");
    EXPECT_EQ(q.saldoTexto, "Saldo  :   $600.00");

    std::vector<std::string> names;
    h.ui.onProgress = [&](int, int, const std::string& caption) {
        if (!caption.empty())
            names.push_back(caption);
    };
    // Refreshing reports one progress caption per supplier, in key order, and stores charge,
    // payment and balance totals in Proveedo.dbf.
    q.ActualizalosSaldos1Click();
    EXPECT_EQ(names, (std::vector<std::string>{"Nombre  Distribuidora del Golfo", "Nombre  Papelera del Centro"}));
    auto supplier = [&](const std::string& key) {
        return std::vector<std::string>{h.field("Proveedo.dbf", "ICLAPRO", key, "CARGO_P"),
                                        h.field("Proveedo.dbf", "ICLAPRO", key, "ABONO_P"),
                                        h.field("Proveedo.dbf", "ICLAPRO", key, "SALDO_P")};
    };
    EXPECT_EQ(supplier("P01"), (std::vector<std::string>{"1000.00", "400.00", "600.00"}));
    EXPECT_EQ(supplier("P02"), (std::vector<std::string>{"80.00", "0.00", "80.00"}));

    // Limited to January 2026, only purchase 14, applied on 2026-01-05, is counted. P02 keeps 80,
    // while P01, whose records set no date in that period, is zeroed.
    q.ActualizalosSaldos1Click(receivables::Period{{2026, 1, 1}, {2026, 1, 31}});
    EXPECT_EQ(supplier("P01"), (std::vector<std::string>{"0.00", "0.00", "0.00"}));
    EXPECT_EQ(supplier("P02"), (std::vector<std::string>{"80.00", "0.00", "80.00"}));

    // The report runs through the report engine: its conditions dialog comes first.
    bool offered = false;
    h.ui.onModal(shell::win::kFormatos, [&](shell::Window& dialog) {
        offered = true;
        // Sets 0 as the conditions dialog's result; the report is expected to end without any
        // message.
        dialog.tag = 0;
    });
    q.ProvedoresconSaldo1Click();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(h.takeMessages().empty());
}

} // namespace
