// The receivables account windows driven as the person drives them: the account shown with its
// main record first and its balance stored, movements added, changed and deleted through the
// entry form, the refusals that write nothing, the due state, the printout and the concepts.
#include "harness.h"

#include "program/principal.h"
#include "receivables/conceptos.h"
#include "sales/factura.h"
#include "shell/keycodes.h"

namespace {

using ledgertest::LedgerHarness;
using ledgertest::Record;
using receivables::MovementWindow;
using receivables::TFormaCxCDetalle;
namespace key = shell::key;

constexpr base::Date kToday{2026, 12, 12};

// Every test starts with customer C001 and invoice 7's main record: 116 owed, due December 30,
// 2026.
struct Fixture : LedgerHarness
{
    Fixture()
    {
        addCustomer("C001", "Abarrotes La Esperanza");
        addRecord("CC", {.number = "7",
                         .kind = "1",
                         .operation = "C",
                         .amount = 116,
                         .balance = 116,
                         .due = base::Date{2026, 12, 30},
                         .status = "F"});
    }
    // Shows the account window, which shows no account until FacturaChange picks a number.
    TFormaCxCDetalle& detail()
    {
        auto& w = session.registry().as<TFormaCxCDetalle>();
        session.show(w);
        return w;
    }
    // Opens the entry form through the New command and fills kind, amount and applied date before
    // enter() accepts it. An empty applied text leaves the date blank.
    void add(TFormaCxCDetalle& w, const std::string& kind, const std::string& amount, const std::string& applied = "")
    {
        enter(w, shell::win::kCuCobra, &receivables::AccountWindow::BotonNuevoClick,
              {{MovementWindow::kKind, kind}, {MovementWindow::kAmount, amount}, {MovementWindow::kApplied, applied}});
    }
};

// ---- the numbers of an account -----------------------------------------------------------------

struct BalanceCase
{
    // movements are added in order as (kind, amount) pairs. saldo and estado are as the window
    // shows them. records are kind:amount:balance per stored record, main record first.
    const char* name;
    std::vector<std::pair<std::string, std::string>> movements; // kind, amount
    const char* saldo;
    const char* estado;
    std::vector<std::string> records;
};

// Concept 5 is a charge: 116 + 10 = 126. Concept 3 is a credit, and 0.005 rounds half away from
// zero to 0.01, so 116 − 0.01 = 115.99. A negative balance such as 116 − 120 = −4 still counts as
// settled. An amount typed as the screen shows it, "$116.00", is accepted.
TEST(CxCDetalle, MovementsMoveTheBalanceStoredOnTheMainRecord)
{
    const BalanceCase cases[] = {
        {"payment", {{"2", "50"}}, "$66.00", "Deudor", {"1:116.00:66.00", "2:50.00:0.00"}},
        {"paid in full",
         {{"2", "50"}, {"2", "66"}},
         "$0.00",
         "Saldada",
         {"1:116.00:0.00", "2:50.00:0.00", "2:66.00:0.00"}},
        {"charge concept", {{"5", "10"}}, "$126.00", "Deudor", {"1:116.00:126.00", "5:10.00:0.00"}},
        {"overpaid stays settled", {{"2", "120"}}, "-$4.00", "Saldada", {"1:116.00:-4.00", "2:120.00:0.00"}},
        {"cents rounded half away from zero",
         {{"3", "0.005"}},
         "$115.99",
         "Deudor",
         {"1:116.00:115.99", "3:0.01:0.00"}},
        {"screen amount typed", {{"2", "$116.00"}}, "$0.00", "Saldada", {"1:116.00:0.00", "2:116.00:0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture h;
        auto& w = h.detail();
        w.FacturaChange("7");
        for (const auto& [kind, amount] : c.movements)
            h.add(w, kind, amount);
        EXPECT_EQ(w.saldo, c.saldo);
        EXPECT_EQ(w.estado, c.estado);
        EXPECT_EQ(h.account("CC", "7"), c.records);
        EXPECT_TRUE(h.takeMessages().empty());
    }
}

// Row 0 is the main record, so rows 1 and 2 are the two movements in the order added. Column 5
// holds charges and column 6 credits; the concept's type decides which one gets the amount.
TEST(CxCDetalle, ChargeAndCreditColumnsFollowTheConceptType)
{
    Fixture h;
    auto& w = h.detail();
    w.FacturaChange("7");
    h.add(w, "5", "10");
    h.add(w, "2", "20");
    ASSERT_EQ(w.rows.size(), 3u);
    EXPECT_EQ(w.rows[1][5], "10.00"); // Cargo
    EXPECT_EQ(w.rows[1][6], "0.00");
    EXPECT_EQ(w.rows[2][5], "0.00");
    EXPECT_EQ(w.rows[2][6], "20.00"); // Abono
    EXPECT_EQ(w.rows[1][1], "Intereses");
}

// These cases put the harness clock at December 12, 2026. Due that day reads "Se vence Hoy". Three
// days earlier reads as 3 days overdue, and a year earlier as 365. Tomorrow is not yet due, and no
// due date leaves the text empty.
TEST(CxCDetalle, DueStateAgainstTheClock)
{
    struct Case
    {
        base::Date due;
        const char* tiempo;
    } cases[] = {
        {{2026, 12, 12}, "Se vence Hoy"},
        {{2026, 12, 9}, "vencido  3  dias"},
        {{2025, 12, 12}, "vencido  365  dias"},
        {{2026, 12, 13}, "no vencido"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        Fixture h;
        // Each case uses its own invoice 8, since invoice 7's due date is fixed by the fixture.
        h.addRecord("CC", {.number = "8", .kind = "1", .operation = "C", .amount = 10, .balance = 10, .due = c.due});
        auto& w = h.detail();
        w.FacturaChange("8");
        EXPECT_EQ(w.tiempo, c.tiempo);
    }
}

// Showing the account reorders it so the main record comes first. It also rewrites the stale
// stored balance to 100 − 30 = 70.
TEST(CxCDetalle, ShowingPutsTheMainRecordFirstAndStoresItsBalance)
{
    Fixture h;
    // A payment stored before the main record of its account, and a stale balance.
    h.addRecord("CC", {.number = "9", .kind = "2", .operation = "A", .amount = 30});
    h.addRecord("CC", {.number = "9", .kind = "1", .operation = "C", .amount = 100, .balance = 100});
    auto& w = h.detail();
    w.FacturaChange("9");
    EXPECT_EQ(h.account("CC", "9"), (std::vector<std::string>{"1:100.00:70.00", "2:30.00:0.00"}));
    EXPECT_EQ(w.rows.front()[0], "1");
    EXPECT_EQ(w.saldo, "$70.00");
}

// A missing number, an empty one, letters or a negative number all leave the grid disabled and
// empty. New then has no account to add to.
TEST(CxCDetalle, ANumberWithoutReceivablesShowsNothing)
{
    Fixture h;
    auto& w = h.detail();
    for (const char* number : {"99", "", "abc", "-3"}) {
        w.FacturaChange(number);
        EXPECT_FALSE(w.gridEnabled) << number;
        EXPECT_TRUE(w.rows.empty());
        EXPECT_EQ(w.saldo, "");
    }
    w.BotonNuevoClick(); // nothing to add to: no entry form
    EXPECT_TRUE(h.ui.modals.empty());
}

// Stepping from an empty number lands on 1. From 6 the other arrow moves to 7 and loads that
// account, balance 116.
TEST(CxCDetalle, ArrowsStepThroughNumbersNotBelowOne)
{
    Fixture h;
    auto& w = h.detail();
    w.FacturaChange("");
    w.SpeedButton1Click();
    EXPECT_EQ(w.factura, "1");
    w.FacturaChange("6");
    w.SpeedButton2Click();
    EXPECT_EQ(w.factura, "7");
    EXPECT_EQ(w.saldo, "$116.00");
}

// After the payment of 50 (balance 66), the payment in row 1 is changed to 16, which gives 116 −
// 16 = 100. Deleting it brings back 116 and leaves only the main record.
TEST(CxCDetalle, ChangingAndDeletingMovementsKeepTheBalance)
{
    Fixture h;
    auto& w = h.detail();
    w.FacturaChange("7");
    h.add(w, "2", "50");
    w.selectRow(1);
    h.enter(w, shell::win::kCuCobra, &receivables::AccountWindow::BotonCambiosClick, {{MovementWindow::kAmount, "16"}});
    EXPECT_EQ(w.saldo, "$100.00");
    w.selectRow(1);
    h.enter(w, shell::win::kCuCobra, &receivables::AccountWindow::BotonEliminaClick, {});
    EXPECT_EQ(w.saldo, "$116.00");
    EXPECT_EQ(h.account("CC", "7"), std::vector<std::string>{"1:116.00:116.00"});
    EXPECT_TRUE(h.takeMessages().empty());
}

// row selects the record the command acts on, with 0 being the main record. Each refusal must show
// exactly its message, write nothing and keep the balance. 0.004 rounds below a cent and is
// refused, unlike 0.005. Concept 7 is neither a charge nor a credit, and kind 1 would be a second
// main record.
TEST(CxCDetalle, RefusedMovementsWriteNothing)
{
    struct Case
    {
        const char* name;
        void (receivables::AccountWindow::*command)();
        int row;
        std::map<int, std::string> texts;
        const char* message;
    } cases[] = {
        {"main record deleted", &receivables::AccountWindow::BotonEliminaClick, 0, {}, receivables::kMsgMainRecord},
        {"amount is no number",
         &receivables::AccountWindow::BotonNuevoClick,
         0,
         {{MovementWindow::kKind, "2"}, {MovementWindow::kAmount, "cincuenta"}},
         receivables::kMsgAmount},
        {"amount zero",
         &receivables::AccountWindow::BotonNuevoClick,
         0,
         {{MovementWindow::kKind, "2"}, {MovementWindow::kAmount, "0"}},
         receivables::kMsgAmount},
        {"amount below a cent",
         &receivables::AccountWindow::BotonNuevoClick,
         0,
         {{MovementWindow::kKind, "2"}, {MovementWindow::kAmount, "0.004"}},
         receivables::kMsgAmount},
        {"amount negative",
         &receivables::AccountWindow::BotonNuevoClick,
         0,
         {{MovementWindow::kKind, "2"}, {MovementWindow::kAmount, "-5"}},
         receivables::kMsgAmount},
        {"unknown concept",
         &receivables::AccountWindow::BotonNuevoClick,
         0,
         {{MovementWindow::kKind, "99"}, {MovementWindow::kAmount, "5"}},
         receivables::kMsgConcept},
        {"concept neither charge nor credit",
         &receivables::AccountWindow::BotonNuevoClick,
         0,
         {{MovementWindow::kKind, "7"}, {MovementWindow::kAmount, "5"}},
         receivables::kMsgConceptType},
        {"second main record",
         &receivables::AccountWindow::BotonNuevoClick,
         0,
         {{MovementWindow::kKind, "1"}, {MovementWindow::kAmount, "5"}},
         receivables::kMsgSecondMain},
        {"main record turned into a payment",
         &receivables::AccountWindow::BotonCambiosClick,
         0,
         {{MovementWindow::kKind, "2"}},
         receivables::kMsgKeepMain},
        {"date that does not exist",
         &receivables::AccountWindow::BotonNuevoClick,
         0,
         {{MovementWindow::kKind, "2"}, {MovementWindow::kAmount, "5"}, {MovementWindow::kApplied, "31/02/2026"}},
         receivables::kMsgDate},
        {"document number with letters",
         &receivables::AccountWindow::BotonNuevoClick,
         0,
         {{MovementWindow::kKind, "2"}, {MovementWindow::kAmount, "5"}, {MovementWindow::kDocument, "R-12"}},
         receivables::kMsgNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture h;
        auto& w = h.detail();
        w.FacturaChange("7");
        auto before = h.snapshot();
        w.selectRow(c.row);
        h.enter(w, shell::win::kCuCobra, c.command, c.texts);
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(h.snapshot(), before);
        EXPECT_EQ(w.saldo, "$116.00");
    }
}

// For each n the disk fails after n changes. As long as the result equals the state before, a
// message must have been shown. The first n that gets the payment through must give the full
// payment's records. asBefore > 2 requires the payment to span more than two changes, so partial
// writes really are tried.
TEST(CxCDetalle, AFailedWriteLeavesTheCompanyAsBeforeOrAsAfter)
{
    // The disk fails after n changes, for every n until the payment goes through: at the next
    // open of the company every file is as before the payment, or as after it.
    int asBefore = 0;
    for (int n = 0; n < 200; ++n) {
        Fixture h;
        auto& w = h.detail();
        w.FacturaChange("7");
        auto before = h.snapshot();
        h.faults.failChangesAfter(n);
        h.add(w, "2", "50");
        // Faults are switched off before recovery, so the recovery and the snapshot themselves
        // never fail.
        h.faults.failChangesAfter(-1);
        bool said = !h.takeMessages().empty();
        // Stands for the next open of the company: the journal is recovered before the files are
        // compared.
        store::recoverJournal(h.fs, h.inst.dataFolder);
        if (h.snapshot() == before) {
            EXPECT_TRUE(said) << n;
            ++asBefore;
            continue;
        }
        EXPECT_EQ(h.account("CC", "7"), (std::vector<std::string>{"1:116.00:66.00", "2:50.00:0.00"})) << n;
        break;
    }
    EXPECT_GT(asBefore, 2);
}

// Both refused commands show one message each and open no entry form.
TEST(CxCDetalle, CommandsAskForTheirRights)
{
    Fixture h;
    h.session.registry().main().usuario = "1"; // "Mostrador": salespeople only
    auto& w = h.detail();
    w.FacturaChange("7");
    w.BotonNuevoClick();
    w.BotonEliminaClick();
    EXPECT_TRUE(h.ui.modals.empty());
    EXPECT_EQ(h.takeMessages().size(), 2u);
}

// In a new entry the party and number are locked to C001 and invoice 7, and focus starts on the
// kind. Two Up presses wrap round to the due field, and F3 fills in the harness date. F2 opens the
// concepts as a picker; choosing row 1 gives concept 2, "Pago". Paying 16 leaves 116 − 16 = 100.
TEST(CuCobra, KeysWalkTheFieldsAndFillDatesAndConcepts)
{
    Fixture h;
    auto& w = h.detail();
    w.FacturaChange("7");
    h.ui.onModal(shell::win::kCuCobra, [&](shell::Window& window) {
        auto& e = dynamic_cast<MovementWindow&>(window);
        EXPECT_EQ(e.caption, "Nueva cuenta");
        EXPECT_TRUE(e.locked(MovementWindow::kParty));
        EXPECT_TRUE(e.locked(MovementWindow::kNumber));
        EXPECT_EQ(e.text(MovementWindow::kParty), "C001");
        EXPECT_EQ(e.focusIndex, MovementWindow::kKind);
        e.FieldKeyDown(key::kUp);
        e.FieldKeyDown(key::kUp);
        EXPECT_EQ(e.focusIndex, MovementWindow::kDue); // wraps
        e.FieldKeyDown(key::kF3);
        EXPECT_EQ(e.text(MovementWindow::kDue), "12/12/2026");
        e.FieldKeyDown(key::kDown);
        e.FieldKeyDown(key::kEnter);
        EXPECT_EQ(e.focusIndex, MovementWindow::kKind);
        e.FieldKeyDown(key::kF2); // the concepts as a picker
        EXPECT_EQ(e.text(MovementWindow::kKind), "2");
        EXPECT_EQ(e.conceptText, "Pago");
        e.EnterField(MovementWindow::kAmount);
        e.setText(MovementWindow::kAmount, "16");
        e.BotonSiClick();
    });
    h.ui.onModal(shell::win::kConceptos, [](shell::Window& window) {
        auto& c = dynamic_cast<receivables::TFormaConceptos&>(window);
        EXPECT_TRUE(c.picking());
        c.selectRow(1);
        c.GridKeyDown(key::kEnter);
    });
    w.BotonNuevoClick();
    EXPECT_EQ(w.saldo, "$100.00");
}

// Escape closes the form with its typed kind and amount, and nothing is written.
TEST(CuCobra, CancelWritesNothing)
{
    Fixture h;
    auto& w = h.detail();
    w.FacturaChange("7");
    auto before = h.snapshot();
    h.ui.onModal(shell::win::kCuCobra, [](shell::Window& window) {
        auto& e = dynamic_cast<MovementWindow&>(window);
        e.setText(MovementWindow::kKind, "2");
        e.setText(MovementWindow::kAmount, "16");
        e.FormKeyDown(key::kEscape);
    });
    w.BotonNuevoClick();
    EXPECT_EQ(h.snapshot(), before);
}

// Direct entry leaves the number editable. An unknown customer keeps the form open and shows
// kMsgPartyMissing. With C001 the form accepts, opening account 20 whose main record stores 500 as
// both amount and balance.
TEST(CuCobra, DirectEntryOpensAnAccountForAnExistingCustomer)
{
    Fixture h;
    auto& main = program::mainWindow(h.session);
    main.usuario = "0";
    h.ui.onModal(shell::win::kCuCobra, [](shell::Window& window) {
        auto& e = dynamic_cast<MovementWindow&>(window);
        EXPECT_TRUE(e.direct());
        EXPECT_FALSE(e.locked(MovementWindow::kNumber));
        e.setText(MovementWindow::kParty, "C999");
        e.setText(MovementWindow::kKind, "1");
        e.setText(MovementWindow::kNumber, "20");
        e.setText(MovementWindow::kAmount, "500");
        e.BotonSiClick(); // no such customer
        EXPECT_TRUE(e.visible);
        e.setText(MovementWindow::kParty, "C001");
        e.BotonSiClick();
        EXPECT_TRUE(e.accepted);
    });
    main.Directa1Click();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{receivables::kMsgPartyMissing});
    EXPECT_EQ(h.account("CC", "20"), std::vector<std::string>{"1:500.00:500.00"});
}

TEST(CxCDetalle, PrintoutLinesAndPages)
{
    Fixture h;
    auto& w = h.detail();
    w.FacturaChange("7");
    h.add(w, "2", "50", "01/12/2026");
    h.ui.printTargets.push_back({shell::PrintTarget::Kind::Pdf, "", "/tmp/x.pdf"});
    w.BotonImprimeClick();
    auto texts = h.ui.printout.texts();
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(texts[0], "Factura No. 7  no vencido                     Estado Deudor");
    EXPECT_EQ(texts[1], "Cliente C001");
    EXPECT_EQ(texts[3], "Fecha de Vencimiento 30/12/2026");
    EXPECT_EQ(texts[4].substr(0, 24), "Movimiento  Concepto    ");
    EXPECT_EQ(texts[6].substr(0, 12), "2           ");
    EXPECT_EQ(texts[7], std::string(58, ' ') + "Saldo $66.00");
    EXPECT_EQ(texts[8], std::string(80, '-'));

    // A long account goes on on a second sheet from line 2.
    shell::RecordingCanvas canvas;
    receivables::printLines(canvas, std::vector<std::string>(75, "x"));
    EXPECT_EQ(canvas.only("sheet").size(), 1u);
    EXPECT_EQ(canvas.textRuns.back().page, 2);
    EXPECT_EQ(canvas.textRuns[69].y, 2 * (550 / 70));
}

// Number 2 already exists, 0 and 1000 are out of range, an empty text is refused, and Z is neither
// type. Type "a" is accepted and stored as "A".
TEST(Conceptos, CatalogueKeepsNumbersUniqueAndTypesChargeOrCredit)
{
    Fixture h;
    auto& c = h.session.registry().as<receivables::TFormaConceptos>();
    h.session.show(c);
    std::size_t before = c.rows.size();
    struct Case
    {
        std::string number, text, type;
        const char* message;
    } cases[] = {
        {"2", "Otro pago", "A", receivables::kMsgConceptRepeated}, {"0", "Cero", "A", receivables::kMsgConceptNumber},
        {"1000", "Mil", "A", receivables::kMsgConceptNumber},      {"8", "", "A", receivables::kMsgConceptEmpty},
        {"8", "Bonificación", "Z", receivables::kMsgConceptType},
    };
    for (const auto& k : cases) {
        c.BotonNuevoClick();
        c.setCell(c.currentRow, 0, k.number);
        c.setCell(c.currentRow, 1, k.text);
        c.setCell(c.currentRow, 2, k.type);
        c.BotonGuardarClick();
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{k.message}) << k.number;
        // Drops the refused row, so each case starts from a fresh New.
        c.cancelEdit();
    }
    c.BotonNuevoClick();
    c.setCell(c.currentRow, 0, "8");
    c.setCell(c.currentRow, 1, "Bonificación");
    c.setCell(c.currentRow, 2, "a");
    c.BotonGuardarClick();
    EXPECT_TRUE(h.takeMessages().empty());
    ASSERT_EQ(c.rows.size(), before + 1);
    // Concept.dbf is read through its NUME index; the key is the numeric value 8.
    auto t = h.open("Concepto.dbf", "NUME");
    ASSERT_TRUE(t->findKey(store::Value{8.0}));
    EXPECT_EQ(t->text("TIPOO_MO"), "A");

    h.ui.confirmAnswers.push_back(true);
    c.BotonEliminarClick();
    EXPECT_EQ(c.rows.size(), before);
}

} // namespace

namespace {

// Fixture comes from the namespace above; both unnamed namespaces in one file are the same
// namespace.
TEST(PagoDelDocumento, TheSalesWindowOpensTheInvoicesAccount)
{
    Fixture h;
    {
        // The inner block ends the table handle once invoice 7's header is posted, before the
        // sales window reads it.
        auto header = h.open("Facturae.dbf");
        header->append();
        header->setNumber("CLDOC_F", 7);
        header->setText("CLCLI_F", "C001");
        header->setText("NOMBR_F", "Abarrotes La Esperanza");
        header->post();
    }
    auto& sales = h.session.registry().as<sales::TFormaFactura>();
    sales.usuario = "0";
    h.session.show(sales);
    ASSERT_TRUE(sales.showNumber(7));
    bool opened = false;
    // The Pago button must open invoice 7's account with its 116 still owed.
    h.ui.onModal(shell::win::kCxCDetalle, [&](shell::Window& window) {
        auto& d = dynamic_cast<receivables::AccountWindow&>(window);
        opened = true;
        EXPECT_EQ(d.factura, "7");
        EXPECT_EQ(d.saldo, "$116.00");
        d.BotonSalirClick();
    });
    sales.BotonPagoClick();
    EXPECT_TRUE(opened);

    // Without the receivables right the account stays closed.
    h.session.registry().main().usuario = "1";
    sales.usuario = "1";
    // With user 1 on both the main and the sales window, Pago opens nothing: the modal count stays
    // at the earlier one and one refusal message is shown.
    sales.BotonPagoClick();
    EXPECT_EQ(h.ui.modals.size(), 1u);
    EXPECT_EQ(h.takeMessages().size(), 1u);
}

} // namespace
