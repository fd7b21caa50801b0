// The collections window: the customer's summary over open invoices, the detail on Enter, the
// balance refresh in both variants and with a period, the removal of settled accounts and the
// statement.
#include "harness.h"

#include "receivables/cobranza.h"
#include "shell/keycodes.h"

namespace {

using ledgertest::LedgerHarness;
using ledgertest::Record;
using receivables::TFormaConsultaCobranza;

// Records added without a party count for C001 in these tests, as the expected totals show.
struct Fixture : LedgerHarness
{
    // Shows the window before returning it, so the first customer is already loaded; the tests
    // read clave C001 at once.
    TFormaConsultaCobranza& window()
    {
        auto& w = session.registry().as<TFormaConsultaCobranza>();
        session.show(w);
        return w;
    }
    // Reads the three totals stored on the customer, in the order charge, credit, balance, as text
    // keyed by ICLACLI.
    std::vector<std::string> customer(const std::string& key)
    {
        return {field("Cliente.dbf", "ICLACLI", key, "CARGO_C"), field("Cliente.dbf", "ICLACLI", key, "ABONO_C"),
                field("Cliente.dbf", "ICLACLI", key, "SALDO_C")};
    }
};

// Only invoice 1 is open for C001. Invoice 2 has balance 0 and invoice 3 belongs to C002. Charges
// are therefore 116, credits 50, and the balance 116 − 50 = 66.
TEST(ConsultaCobranza, SummaryCoversOpenInvoicesOnly)
{
    Fixture h;
    h.addCustomer("C001", "Abarrotes La Esperanza");
    h.addCustomer("C002", "Ferretería El Clavo");
    h.addRecord("CC", {.number = "1", .kind = "1", .operation = "C", .amount = 116, .balance = 66});
    h.addRecord("CC", {.number = "1", .kind = "2", .operation = "A", .amount = 50});
    h.addRecord("CC", {.number = "2", .kind = "1", .operation = "C", .amount = 200, .balance = 0}); // paid
    h.addRecord("CC", {.number = "3", .kind = "1", .operation = "C", .amount = 10, .balance = 10, .party = "C002"});
    auto& w = h.window();
    EXPECT_EQ(w.clave, "C001");
    EXPECT_EQ(w.nombre, "Nombre  Abarrotes La Esperanza");
    EXPECT_EQ(w.cargos, "Cargos :   $116.00");
    EXPECT_EQ(w.abonos, "Abonos : - $50.00");
    EXPECT_EQ(w.saldoTexto, "Saldo  :   $66.00");
    ASSERT_EQ(w.rows.size(), 1u);
    EXPECT_EQ(w.rows[0][1], "1");

    // Moving to the next customer loads C002's own invoice 3, balance 10.
    w.NavigatorClick(receivables::NavButton::Next);
    EXPECT_EQ(w.clave, "C002");
    EXPECT_EQ(w.saldoTexto, "Saldo  :   $10.00");

    // A key that is not in the catalogue keeps the name and shows nothing.
    w.setClave("C777");
    w.EditClaveKeyDown(shell::key::kEnter);
    EXPECT_EQ(w.nombre, "Nombre  Ferretería El Clavo");
    EXPECT_TRUE(w.rows.empty());
    EXPECT_EQ(w.saldoTexto, "Saldo  :   $0.00");

    // Searching with the partial key C0 lands on C001, the first of the two keys that begin with
    // it.
    w.setClave("C0");
    w.BotonBuscarClick();
    EXPECT_EQ(w.clave, "C001");
}

// Enter on the grid opens the account of the selected invoice. Paying the whole 116 there settles
// it, so once the modal closes the grid has no open invoice left and the charges fall to zero.
TEST(ConsultaCobranza, EnterOpensTheAccountAndAPaidInvoiceLeavesTheGrid)
{
    Fixture h;
    h.addCustomer("C001", "Abarrotes La Esperanza");
    h.addRecord("CC", {.number = "1", .kind = "1", .operation = "C", .amount = 116, .balance = 116});
    auto& w = h.window();
    h.ui.onModal(shell::win::kCxCDetalle, [&](shell::Window& window) {
        auto& d = dynamic_cast<receivables::AccountWindow&>(window);
        EXPECT_EQ(d.factura, "1");
        h.enter(d, shell::win::kCuCobra, &receivables::AccountWindow::BotonNuevoClick,
                {{receivables::MovementWindow::kKind, "2"}, {receivables::MovementWindow::kAmount, "116"}});
        EXPECT_EQ(d.estado, "Saldada");
        d.BotonSalirClick();
    });
    w.DetalleKeyDown(shell::key::kEnter);
    EXPECT_TRUE(w.rows.empty());
    EXPECT_EQ(w.cargos, "Cargos :   $0.00");
}

// In the first case the payment counts on both sides: charges 116 + 50 = 166, credits 50 + 50 =
// 100, balance 66. With the period December 5 to 5, only the payment applied on December 5 counts,
// giving 50, 50 and 0. From November 10 to December 5 both end days count.
TEST(ConsultaCobranza, BalanceRefreshInBothVariantsAndForAPeriod)
{
    struct Case
    {
        const char* name;
        std::vector<Record> records;
        bool variant2;
        std::optional<receivables::Period> period;
        std::vector<std::string> fields; // CARGO_C, ABONO_C, SALDO_C
    };
    const base::Date nov{2026, 11, 10}, dec{2026, 12, 5};
    const std::vector<Record> paid = {
        {.number = "1", .kind = "1", .operation = "C", .amount = 116, .balance = 66, .applied = nov},
        {.number = "1", .kind = "2", .operation = "A", .amount = 50, .applied = dec}};
    const Case cases[] = {
        {"payment counts twice in charges and credits", paid, false, {}, {"166.00", "100.00", "66.00"}},
        {"untouched invoice",
         {{.number = "1", .kind = "1", .operation = "C", .amount = 116, .balance = 116}},
         false,
         {},
         {"116.00", "0.00", "116.00"}},
        {"variant 2 leaves other kinds out",
         {paid[0], paid[1], {.number = "1", .kind = "5", .operation = "C", .amount = 10}},
         true,
         {},
         {"166.00", "100.00", "66.00"}},
        {"period keeps what was applied within it",
         paid,
         false,
         receivables::Period{dec, dec},
         {"50.00", "50.00", "0.00"}},
        {"period ends included", paid, false, receivables::Period{nov, dec}, {"166.00", "100.00", "66.00"}},
        {"customer without receivables", {}, false, {}, {"0.00", "0.00", "0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture h;
        h.addCustomer("C001", "Abarrotes La Esperanza");
        h.addCustomer("C002", "Otro");
        // C002's invoice 9 shows that the refresh covers every customer; it is checked only when
        // no period is given.
        h.addRecord("CC", {.number = "9", .kind = "1", .operation = "C", .amount = 40, .balance = 40, .party = "C002"});
        for (const Record& r : c.records)
            h.addRecord("CC", r);
        auto& w = h.window();
        // After the refresh the customers' report is offered, through its conditions dialog.
        bool offered = false;
        // The refresh is expected to open the conditions dialog. Setting its tag to 0 is how the
        // test answers the dialog; the test only records that it was offered.
        h.ui.onModal(shell::win::kFormatos, [&](shell::Window& dialog) {
            offered = true;
            dialog.tag = 0;
        });
        if (c.variant2)
            w.ActualizaSaldos21Click(c.period);
        else
            w.Saldos1Click(c.period);
        EXPECT_TRUE(offered);
        // A successful refresh shows no message.
        EXPECT_TRUE(h.takeMessages().empty());
        EXPECT_EQ(h.customer("C001"), c.fields);
        if (!c.period) {
            EXPECT_EQ(h.customer("C002"), (std::vector<std::string>{"40.00", "0.00", "40.00"}));
        }
    }
}

// Only account 1 is removed: its stored balance is 0, and 100 − 100 recomputes to 0. Account 2
// stores 0 but 66 − 50 leaves 16 owed. Account 4's −5 is a credit in the customer's favour.
// Account 5 belongs to C002, and account 6 has no main record. So removedRecords is 2, both of
// account 1's records.
TEST(ConsultaCobranza, RemovingSettledAccountsKeepsEveryOpenOne)
{
    Fixture h;
    h.addCustomer("C001", "Abarrotes La Esperanza");
    // 1: settled (stored and recomputed 0); 2: stored 0 but still owes 16; 3: open; 4: credit in
    // the customer's favour; 5: settled, of another customer; 6: a payment with no main record.
    h.addRecord("CC", {.number = "1", .kind = "1", .operation = "C", .amount = 100, .balance = 0});
    h.addRecord("CC", {.number = "1", .kind = "2", .operation = "A", .amount = 100});
    h.addRecord("CC", {.number = "2", .kind = "1", .operation = "C", .amount = 66, .balance = 0});
    h.addRecord("CC", {.number = "2", .kind = "2", .operation = "A", .amount = 50});
    h.addRecord("CC", {.number = "3", .kind = "1", .operation = "C", .amount = 10, .balance = 10});
    h.addRecord("CC", {.number = "4", .kind = "1", .operation = "C", .amount = 10, .balance = -5});
    h.addRecord("CC", {.number = "4", .kind = "2", .operation = "A", .amount = 15});
    h.addRecord("CC", {.number = "5", .kind = "1", .operation = "C", .amount = 10, .balance = 0, .party = "C002"});
    h.addRecord("CC", {.number = "5", .kind = "2", .operation = "A", .amount = 10, .party = "C002"});
    h.addRecord("CC", {.number = "6", .kind = "2", .operation = "A", .amount = 7});
    auto& w = h.window();

    // Answering no to the confirmation must leave the files unchanged. The question is asked with
    // No as its default answer.
    h.ui.confirmAnswers.push_back(false);
    auto before = h.snapshot();
    w.Compacta1Click();
    EXPECT_EQ(h.snapshot(), before);
    EXPECT_EQ(h.ui.confirmDefaults.back(), shell::DefaultAnswer::No);

    h.ui.confirmAnswers.push_back(true);
    w.Compacta1Click();
    EXPECT_EQ(w.removedAccounts, 1);
    EXPECT_EQ(w.removedRecords, 2);
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"Se Eliminaron 1 Cuentas Saldadas (2 Registros)"});
    EXPECT_TRUE(h.account("CC", "1").empty());
    EXPECT_EQ(h.account("CC", "2").size(), 2u);
    EXPECT_EQ(h.account("CC", "3").size(), 1u);
    EXPECT_EQ(h.account("CC", "4").size(), 2u);
    EXPECT_EQ(h.account("CC", "5").size(), 2u);
    EXPECT_EQ(h.account("CC", "6").size(), 1u);
}

// The open invoices are 1 and 3; invoice 2, with balance 0, is left out. Invoice 1 brings two
// entries, its charge and its payment. The summary balance is 66 + 10 = 76.
TEST(ConsultaCobranza, StatementListsEachOpenInvoiceAndTheSummary)
{
    Fixture h;
    h.addCustomer("C001", "Abarrotes La Esperanza");
    h.addRecord("CC", {.number = "1", .kind = "1", .operation = "C", .amount = 116, .balance = 66});
    h.addRecord("CC", {.number = "1", .kind = "2", .operation = "A", .amount = 50});
    h.addRecord("CC", {.number = "2", .kind = "1", .operation = "C", .amount = 200, .balance = 0});
    h.addRecord("CC", {.number = "3", .kind = "1", .operation = "C", .amount = 10, .balance = 10});
    auto& w = h.window();
    auto s = w.statement();
    ASSERT_EQ(s.accounts.size(), 2u);
    EXPECT_EQ(s.accounts[0].entries.size(), 2u);
    EXPECT_EQ(s.summary.balance.toString(2), "76.00");

    // Printing to a PDF target puts the dated heading first and the customer's name next. The
    // first invoice heads texts[3], and the summary balance closes the printout.
    h.ui.printTargets.push_back({shell::PrintTarget::Kind::Pdf, "", "/tmp/estado.pdf"});
    w.ImprimeDocumentosDetallados1Click();
    auto texts = h.ui.printout.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Reporte de Cuentas por Cobrar Detallado al Día 12/12/2026");
    EXPECT_EQ(texts[1], "Nombre  Abarrotes La Esperanza");
    EXPECT_EQ(texts[3].substr(0, 13), "Factura No. 1");
    EXPECT_EQ(texts.back(), "Saldo  :   $76.00");
}

} // namespace
