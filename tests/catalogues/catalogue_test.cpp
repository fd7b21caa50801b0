// The behaviour every catalogue window shares, checked on the customer window (with its edit
// copy) and the salesperson window (without one).
#include "catalogues/busqueda.h"
#include "catalogues/catalogue.h"
#include "catalogues/fieldtext.h"
#include "harness.h"

#include "base/path.h"
#include "config/fieldcatalog.h"
#include "demo/demo.h"
#include "shell/windownames.h"

using catalogues::CatalogueWindow;
using catalogues::Mode;
using catalogues::Switches;
namespace keys = catalogues::keys;
using cattest::CatalogueHarness;

namespace {

int countOf(CatalogueHarness& h, const std::string& file)
{
    return static_cast<int>(h.open(file)->recordCount());
}

std::string keyOf(CatalogueWindow& w)
{
    return w.fieldText(w.keyIndex());
}

} // namespace

// A Vendedor.dbf missing from the data folder makes the first activation fail with kMsgOpenError.
// The tag stays 0, so the opening is tried again on the next activation. The second harness, with
// two salespeople, shows the successful path.
TEST(CatalogueWindow, FirstActivationOpensTheTablesOrSaysWhyNot)
{
    CatalogueHarness h;
    h.fs.remove(base::joinPath(h.inst.dataFolder, "Vendedor.dbf"));
    auto& v = h.vendedor();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{catalogues::kMsgOpenError});
    EXPECT_FALSE(v.tablesOpen());
    EXPECT_EQ(v.tag, 0) << "a failed opening is tried again on the next activation";
    // With no tables open, New does nothing and the window stays browsing.
    v.BotonNuevoClick();
    EXPECT_EQ(v.mode(), Mode::Browsing);

    CatalogueHarness ok;
    ok.addSalespeople({{"V01", "Ana"}, {"V02", "Beto"}});
    auto& w = ok.vendedor();
    EXPECT_TRUE(ok.takeMessages().empty());
    EXPECT_EQ(w.tag, 1);
    // idleSwitches() is the browsing state; its seven values are spelled out in the next test.
    EXPECT_EQ(w.switches, CatalogueWindow::idleSwitches());
    EXPECT_FALSE(w.panelEnabled);
    // The first record shown is V01, the lower of the two keys added.
    EXPECT_EQ(keyOf(w), "V01");
}

// The two switch sets are exact complements: each switch that is on while browsing is off while a
// record is entered or changed, and the reverse.
TEST(CatalogueWindow, ModesSetTheSevenSwitches)
{
    const Switches idle{true, true, false, false, true, true, true};
    // A change can be abandoned as an entry can, so both switch the same way.
    const Switches entering{false, false, true, true, false, false, false};

    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno"}});
    h.addSalespeople({{"V01", "Ana"}});
    for (CatalogueWindow* window : {static_cast<CatalogueWindow*>(&h.clientes()),    // with an edit copy
                                    static_cast<CatalogueWindow*>(&h.vendedor())}) { // in place
        CatalogueWindow& w = *window;
        // SCOPED_TRACE labels any failure inside the loop with the window's class, since both
        // windows run the same checks.
        SCOPED_TRACE(w.className());
        EXPECT_EQ(w.switches, idle);

        // The two button tags tell which command is pending. New sets its own tag to 1 and Changes
        // to 0; the Changes step below mirrors this.
        w.BotonNuevoClick();
        EXPECT_EQ(w.switches, entering);
        EXPECT_EQ(w.mode(), Mode::New);
        EXPECT_EQ(w.botonNuevoTag, 1);
        EXPECT_EQ(w.botonCambiosTag, 0);
        EXPECT_TRUE(w.panelEnabled);
        // Entering starts on field 1, where the key is typed throughout these tests.
        EXPECT_EQ(w.focusIndex, 1);
        w.CancelaMovimiento1Click();
        EXPECT_EQ(w.switches, idle);
        EXPECT_FALSE(w.panelEnabled);

        w.BotonCambiosClick();
        EXPECT_EQ(w.switches, entering);
        EXPECT_EQ(w.botonNuevoTag, 0);
        EXPECT_EQ(w.botonCambiosTag, 1);
        EXPECT_TRUE(w.panelEnabled);
        // The commands that are off do nothing.
        w.BotonNuevoClick();
        EXPECT_EQ(w.mode(), Mode::Changing);
        // Save from Changing goes back to Browsing and to the idle switches in one step.
        w.BotonGuardarClick();
        EXPECT_EQ(w.switches, idle);
        EXPECT_EQ(w.mode(), Mode::Browsing);
    }
    // No step in either window, including the ignored New, leaves a message.
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(CatalogueWindow, NewWritesNothingUntilSavedAndAbandoningItLeavesNoRecord)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno"}, {"C02", "Dos"}});
    h.addSalespeople({{"V01", "Ana"}});
    struct Case
    {
        CatalogueWindow* window;
        const char* file;
        const char* shown; // the record on screen before New
    } cases[] = {{&h.clientes(), "Cliente.dbf", "C01"}, {&h.vendedor(), "Vendedor.dbf", "V01"}};
    for (const auto& c : cases) {
        CatalogueWindow& w = *c.window;
        SCOPED_TRACE(w.className());
        // Count taken from the window's own table, to compare against both it and a fresh open of
        // the file.
        int before = static_cast<int>(w.mainTable()->recordCount());

        w.BotonNuevoClick();
        // countOf opens the file anew, so this checks the disk as well as the window's table.
        EXPECT_EQ(countOf(h, c.file), before) << "no blank record reaches the file";
        EXPECT_EQ(keyOf(w), "");
        w.setFieldText(2, "Nombre a medias");
        EXPECT_EQ(w.fieldText(2), "Nombre a medias") << "the record being entered is on screen";
        w.CancelaMovimiento1Click();
        EXPECT_EQ(w.mainTable()->recordCount(), before);
        EXPECT_EQ(keyOf(w), c.shown) << "back on the record shown before";

        // Closing with "No" drops it too; "Cancelar" keeps the window open and the record.
        w.BotonNuevoClick();
        w.setFieldText(1, "ZZ9");
        // Answer 3 to the save question is "Cancelar". FormCloseQuery returns false, and the entry
        // stays in New with ZZ9 on screen.
        h.ui.saveAnswers = {3};
        EXPECT_FALSE(w.FormCloseQuery());
        EXPECT_EQ(w.mode(), Mode::New);
        EXPECT_EQ(keyOf(w), "ZZ9");
        // Answer 2 is "No". Salir closes the window, drops the entry, returns to Browsing and
        // leaves botonSalirTag at 1000.
        h.ui.saveAnswers = {2};
        w.BotonSalirClick();
        EXPECT_EQ(w.mode(), Mode::Browsing);
        EXPECT_EQ(w.botonSalirTag, 1000);
        EXPECT_EQ(h.ui.closed.back(), w.className());
        EXPECT_EQ(w.mainTable()->recordCount(), before);
        // The tables are closed before recounting from disk, so nothing held back by the open
        // table can be written out on close.
        w.closeTables();
        EXPECT_EQ(countOf(h, c.file), before) << "no blank record is left in the file";
    }
    // Two save questions per window (FormCloseQuery, then Salir), across two windows, make 4.
    EXPECT_EQ(h.ui.saveQuestions, 4);
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(CatalogueWindow, AChangeIsAbandonedByCancelOrEscape)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno"}});
    h.addSalespeople({{"V01", "Ana"}});
    for (CatalogueWindow* window :
         {static_cast<CatalogueWindow*>(&h.clientes()), static_cast<CatalogueWindow*>(&h.vendedor())}) {
        CatalogueWindow& w = *window;
        SCOPED_TRACE(w.className());
        // The name is captured before the change so each abandoning path can be checked to restore
        // it.
        std::string name = w.fieldText(2);
        // Each window is changed twice: first abandoned by the Cancel command, then by Escape.
        // Both the key and the name are altered each time.
        for (bool escape : {false, true}) {
            w.BotonCambiosClick();
            w.setFieldText(1, "X99");
            w.setFieldText(2, "Cambiado");
            if (escape)
                w.FormKeyDown(keys::kEscape);
            else
                w.CancelaMovimiento1Click();
            EXPECT_EQ(w.mode(), Mode::Browsing) << escape;
            EXPECT_EQ(w.fieldText(2), name) << escape;
            EXPECT_TRUE(w.visible) << "abandoning is no closing";
        }
        // With nothing pending Escape closes the window.
        w.FormKeyDown(keys::kEscape);
        EXPECT_FALSE(w.visible);
        EXPECT_EQ(h.ui.closed.back(), w.className());
    }
    // h.keys lists each record as its fields joined by ":" in the order of the named index. Each
    // file still holds only its original record.
    EXPECT_EQ(h.keys("Cliente.dbf", "ICLACLI", "CLCLI_C,NOMBR_C"), std::vector<std::string>{"C01:Uno"});
    EXPECT_EQ(h.keys("Vendedor.dbf", "ICLAVEN", "CLVEN_V,NOMBR_V"), std::vector<std::string>{"V01:Ana"});
    EXPECT_EQ(store::openTable(h.fs, h.inst.programFolder, "ClieAuxi.dbf")->recordCount(), 0) << "the copy is emptied";
    // No path here asks the save question: not abandoning, and not closing with nothing pending.
    EXPECT_EQ(h.ui.saveQuestions, 0);
}

TEST(CatalogueWindow, SavingANewRecordChecksItsKey)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno"}});
    h.addSalespeople({{"V01", "Ana"}});
    // Each case holds a key already in the file and the message for an empty key, which differs
    // between the two windows. It also holds the file, index tag and key field used to read the
    // keys back from disk.
    struct Case
    {
        CatalogueWindow* window;
        const char* taken;
        const char* emptyKey;
        const char* file;
        const char* tag;
        const char* field;
    } cases[] = {{&h.clientes(), "C01", "La Clave No Existe", "Cliente.dbf", "ICLACLI", "CLCLI_C"},
                 {&h.vendedor(), "V01", "Falta la Clave...", "Vendedor.dbf", "ICLAVEN", "CLVEN_V"}};
    for (const auto& c : cases) {
        CatalogueWindow& w = *c.window;
        SCOPED_TRACE(w.className());
        w.BotonNuevoClick();
        w.setFieldText(2, "Nombre nuevo");
        // The focus is moved off the key field so the test can see the refusal send it back to
        // field 1.
        w.focusIndex = 2;

        w.BotonGuardarClick();
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{c.emptyKey});
        EXPECT_EQ(w.mode(), Mode::New);
        EXPECT_EQ(w.focusIndex, 1);
        EXPECT_EQ(h.keys(c.file, c.tag, c.field), std::vector<std::string>{c.taken}) << "no blank key on disk";

        // A taken key is refused with the same message by both windows. The table stays in Insert,
        // so the name typed earlier survives.
        w.setFieldText(1, c.taken);
        w.focusIndex = 2;
        w.BotonGuardarClick();
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"La Clave ya Existe Es Necesario Cambiarla"});
        EXPECT_EQ(w.mode(), Mode::New) << "the record stays in its state";
        EXPECT_EQ(w.mainTable()->state(), store::EditState::Insert);
        EXPECT_EQ(h.keys(c.file, c.tag, c.field), std::vector<std::string>{c.taken}) << "no repeated key on disk";
        EXPECT_EQ(w.focusIndex, 1);
        EXPECT_EQ(w.fieldText(2), "Nombre nuevo");

        // A free key is accepted, and the window returns to Browsing on the saved record.
        w.setFieldText(1, "N99");
        w.BotonGuardarClick();
        EXPECT_TRUE(h.takeMessages().empty());
        EXPECT_EQ(w.mode(), Mode::Browsing);
        EXPECT_EQ(keyOf(w), "N99");
        EXPECT_EQ(w.fieldText(2), "Nombre nuevo");
        // Tables are closed so the disk read at the end sees both saves.
        w.closeTables();
    }
    // Keys come back in index order: C01 before N99 for customers, N99 before V01 for salespeople.
    EXPECT_EQ(h.keys("Cliente.dbf", "ICLACLI", "CLCLI_C"), (std::vector<std::string>{"C01", "N99"}));
    EXPECT_EQ(h.keys("Vendedor.dbf", "ICLAVEN", "CLVEN_V"), (std::vector<std::string>{"N99", "V01"}));
}

TEST(CatalogueWindow, ChangingAKeyToOneInUseIsRefused)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno"}, {"C02", "Dos"}});
    h.addSalespeople({{"V01", "Ana"}, {"V02", "Beto"}});
    struct Case
    {
        CatalogueWindow* window;
        const char* used;
        const char* refusal;
        const char* file;
        const char* tag;
        const char* fields;
        // saved is the disk contents expected at the end, in index order: the used key's record,
        // then the first record moved to key 3.
        std::vector<std::string> saved;
    } cases[] = {
        {&h.clientes(),
         "C02",
         "La clave esta Repetida...",
         "Cliente.dbf",
         "ICLACLI",
         "CLCLI_C,NOMBR_C",
         {"C02:Dos", "C03:Uno otra vez"}},
        {&h.vendedor(),
         "V02",
         "La Clave ya Existe Es Necesario Cambiarla",
         "Vendedor.dbf",
         "ICLAVEN",
         "CLVEN_V,NOMBR_V",
         {"V02:Beto", "V03:Uno otra vez"}},
    };
    for (const auto& c : cases) {
        CatalogueWindow& w = *c.window;
        SCOPED_TRACE(w.className());
        // before lists key:name in index order; its first entry is the record shown, C01 or V01.
        std::vector<std::string> before = h.keys(c.file, c.tag, c.fields);
        w.BotonCambiosClick();
        w.setFieldText(1, c.used);
        w.setFieldText(2, "Uno otra vez");
        w.focusIndex = 2;
        w.BotonGuardarClick();
        // Changing to a used key is refused. The customer window says "La clave esta Repetida...",
        // while the salesperson window reuses its new-record message.
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{c.refusal});
        EXPECT_EQ(w.mode(), Mode::Changing);
        EXPECT_EQ(w.focusIndex, 1);
        EXPECT_EQ(h.keys(c.file, c.tag, c.fields), before) << "nothing saved";

        // Its own key is no repetition; a free one saves.
        std::string own = before[0].substr(0, 3);
        w.setFieldText(1, own);
        w.BotonGuardarClick();
        EXPECT_TRUE(h.takeMessages().empty());
        EXPECT_EQ(h.keys(c.file, c.tag, c.fields)[0], own + ":Uno otra vez");
        w.BotonCambiosClick();
        // The used key's first two characters plus "3" make a free key: "C02" gives "C03" and
        // "V02" gives "V03". The old key then disappears from the file.
        w.setFieldText(1, std::string(c.used).substr(0, 2) + "3");
        w.BotonGuardarClick();
        EXPECT_TRUE(h.takeMessages().empty());
        EXPECT_EQ(w.mode(), Mode::Browsing);
        EXPECT_EQ(h.keys(c.file, c.tag, c.fields), c.saved);
    }
}

// The harness starts with no salespeople. The second V07 can only be caught by seeing the record
// saved moments earlier in the same session.
TEST(CatalogueWindow, AKeyWrittenInThisSessionIsADuplicateToo)
{
    CatalogueHarness h;
    auto& v = h.vendedor();
    // The first pass saves V07. The second New with the same key gets exactly one refusal.
    for (int i = 0; i < 2; ++i) {
        v.BotonNuevoClick();
        v.setFieldText(1, "V07");
        v.BotonGuardarClick();
    }
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"La Clave ya Existe Es Necesario Cambiarla"});
    // The refused entry is cancelled, so closing leaves the single V07 on disk.
    v.CancelaMovimiento1Click();
    v.closeTables();
    EXPECT_EQ(h.keys("Vendedor.dbf", "ICLAVEN", "CLVEN_V"), std::vector<std::string>{"V07"});
}

TEST(CatalogueWindow, LeavingTheKeyEmptySendsTheFocusBack)
{
    CatalogueHarness h;
    auto& c = h.clientes();
    auto& v = h.vendedor();
    for (CatalogueWindow* w : {static_cast<CatalogueWindow*>(&c), static_cast<CatalogueWindow*>(&v)}) {
        w->BotonNuevoClick();
        // Enter on an empty key keeps the focus on field 1. Once K1 is typed, Enter moves on to
        // field 2.
        w->FieldKeyDown(keys::kEnter);
        EXPECT_EQ(w->focusIndex, 1) << w->className();
        w->setFieldText(1, "K1");
        w->FieldKeyDown(keys::kEnter);
        EXPECT_EQ(w->focusIndex, 2) << w->className();
        w->CancelaMovimiento1Click();
    }
    // Only the customer window says why.
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"Es Necesario Escribir una Clave..."});
}

TEST(CatalogueWindow, FocusCyclesAndShowsTheFieldsHelpLines)
{
    CatalogueHarness h;
    auto& c = h.clientes();
    c.BotonNuevoClick();
    c.setFieldText(1, "C10");
    EXPECT_EQ(c.uno, "clientes.des 1");
    EXPECT_EQ(c.dos, "clientes.des 2");

    struct Step
    {
        int from;
        int key;
        int to;
    } steps[] = {{1, keys::kEnter, 2}, {5, keys::kDown, 6}, {6, keys::kUp, 5}, {19, keys::kEnter, 1},
                 {19, keys::kDown, 1}, {1, keys::kUp, 1},   {2, keys::kUp, 1}};
    for (const auto& s : steps) {
        c.focusField(s.from);
        c.FieldKeyDown(s.key);
        EXPECT_EQ(c.focusIndex, s.to) << s.from << " key " << s.key;
    }
    c.focusField(15);
    EXPECT_EQ(c.uno, "clientes.des 29");
    EXPECT_EQ(c.dos, "clientes.des 30");
    // A mouse press shows the lines of the field pressed without moving the focus.
    c.MouseDownField(3);
    EXPECT_EQ(c.focusIndex, 15);
    EXPECT_EQ(c.uno, "clientes.des 5");

    // The salespeople's five fields: the telephone, third in the walk, has the last pair.
    auto& v = h.vendedor();
    v.BotonNuevoClick();
    v.setFieldText(1, "V1");
    v.focusField(4);
    EXPECT_EQ(v.uno, "vendedor.des 5");
    v.focusField(3);
    EXPECT_EQ(v.uno, "vendedor.des 9");
    v.focusField(5);
    EXPECT_EQ(v.dos, "vendedor.des 8");
    // Enter on field 5 wraps to field 1, so field 5 is the last stop of the walk.
    v.FieldKeyDown(keys::kEnter);
    EXPECT_EQ(v.focusIndex, 1);
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(CatalogueWindow, AMissingHelpFileIsReportedAndTheLabelsKeepTheirText)
{
    CatalogueHarness h;
    // Without vendedor.des, showing the help for the first focused field on New reports the
    // missing file. The label keeps whatever text it already held.
    h.fs.remove(base::joinPath(h.inst.programFolder, "vendedor.des"));
    auto& v = h.vendedor();
    v.uno = "antes";
    v.BotonNuevoClick();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"El Archivo vendedor.des No Existe"});
    EXPECT_EQ(v.uno, "antes");
}

TEST(CatalogueWindow, RightsAreCheckedAtTheCataloguesPositions)
{
    struct Case
    {
        const char* window;
        int position;
        // A pointer to the command under test, so one loop can try every guarded command.
        void (CatalogueWindow::*command)();
    } cases[] = {
        {shell::win::kClientes, 11, &CatalogueWindow::BotonNuevoClick},
        {shell::win::kClientes, 12, &CatalogueWindow::Eliminar1Click},
        {shell::win::kClientes, 13, &CatalogueWindow::BotonCambiosClick},
        {shell::win::kVendedor, 14, &CatalogueWindow::BotonNuevoClick},
        {shell::win::kVendedor, 15, &CatalogueWindow::Eliminar1Click},
        {shell::win::kVendedor, 16, &CatalogueWindow::BotonCambiosClick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + std::to_string(c.position));
        // withoutRight builds a harness that lacks only the right at that position. Positions
        // 11–13 guard the customer window's New, Delete and Changes, and 14–16 the salesperson
        // window's.
        CatalogueHarness h(cattest::withoutRight(c.position));
        h.addCustomers({{"C01", "Uno"}});
        h.addSalespeople({{"V01", "Ana"}});
        CatalogueWindow& w = std::string(c.window) == shell::win::kClientes
                                 ? static_cast<CatalogueWindow&>(h.clientes("1"))
                                 : static_cast<CatalogueWindow&>(h.vendedor("1"));
        Switches before = w.switches;
        (w.*c.command)();
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No Se Tiene Acceso..."});
        EXPECT_EQ(w.mode(), Mode::Browsing);
        EXPECT_EQ(w.switches, before);
        EXPECT_TRUE(h.ui.confirmations.empty());
        EXPECT_EQ(w.mainTable()->recordCount(), 1);
    }
}

TEST(CatalogueWindow, DeleteAsksFirstAndTheCustomerGuardRefusesABalance)
{
    CatalogueHarness h;
    // A balance of 0.01 on C01 is enough for the guard to refuse. C02 and C03 have none.
    h.addCustomers({{"C01", "Debe", 0.01}, {"C02", "Al corriente", 0}, {"C03", "Otro", 0}});
    h.addSalespeople({{"V01", "Con facturas"}});
    h.addInvoice(1, "C01", 100);
    h.addContact("C02", "Contacto de C02");

    auto& c = h.clientes();
    // The guard runs before the confirmation, so the refusal leaves no question behind.
    c.Eliminar1Click();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No se puede eliminar cliente con saldo"});
    EXPECT_TRUE(h.ui.confirmations.empty()) << "the guard comes before the question";

    // On C02, the first answer "no" keeps all three records and the second, "yes", deletes it.
    // Both questions default to No.
    c.NavegadorClick(catalogues::NavButton::Next);
    h.ui.confirmAnswers = {false};
    c.Eliminar1Click();
    EXPECT_EQ(c.mainTable()->recordCount(), 3);
    h.ui.confirmAnswers = {true};
    c.Eliminar1Click();
    EXPECT_EQ(h.ui.confirmations, (std::vector<std::string>(2, "Esta Seguro de Eliminar este Registro ?")));
    EXPECT_EQ(h.ui.confirmDefaults, (std::vector<shell::DefaultAnswer>(2, shell::DefaultAnswer::No)))
        << "Enter on the question keeps the record";
    // After the deletion, the window shows the following record, C03.
    EXPECT_EQ(keyOf(c), "C03");
    EXPECT_EQ(h.keys("Cliente.dbf", "ICLACLI", "CLCLI_C"), (std::vector<std::string>{"C01", "C03"}));
    // C02's contact in ContClie.dbf is not deleted along with the customer.
    EXPECT_EQ(h.keys("ContClie.dbf", "ICLACLI", "CLCLI_C"), std::vector<std::string>{"C02"}) << "contacts stay";

    // Nothing guards a salesperson, open invoices or not.
    auto& v = h.vendedor();
    h.ui.confirmAnswers = {true};
    v.Eliminar1Click();
    // The salesperson's only record goes, with no guard message.
    EXPECT_EQ(v.mainTable()->recordCount(), 0);
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(CatalogueWindow, NavigationFollowsTheNavigatorSwitch)
{
    CatalogueHarness h;
    h.addSalespeople({{"V01", "Ana"}, {"V02", "Beto"}, {"V03", "Carla"}});
    auto& v = h.vendedor();
    // Three PageDowns from V01 stop at V03, the last record; there is no wrap past the end.
    v.FormKeyDown(keys::kPageDown);
    v.FormKeyDown(keys::kPageDown);
    v.FormKeyDown(keys::kPageDown);
    EXPECT_EQ(keyOf(v), "V03");
    v.FormKeyDown(keys::kPageUp);
    EXPECT_EQ(keyOf(v), "V02");
    // While a record is being changed, PageDown is ignored.
    v.BotonCambiosClick();
    v.FormKeyDown(keys::kPageDown);
    EXPECT_EQ(keyOf(v), "V02") << "no moving while a record is being changed";
    v.CancelaMovimiento1Click();
    v.NavegadorClick(catalogues::NavButton::First);
    EXPECT_EQ(keyOf(v), "V01");
    // PageUp on the first record stays on it.
    v.FormKeyDown(keys::kPageUp);
    EXPECT_EQ(keyOf(v), "V01");
}

TEST(CatalogueWindow, QuickSearchFindsTheNearestKeyOrName)
{
    CatalogueHarness h;
    h.addCustomers({{"A10", "Zapata"}, {"B20", "Morales"}, {"C30", "Aguilar"}});
    auto& c = h.clientes();
    struct Case
    {
        bool byKey;
        const char* text;
        const char* expected;
        bool accept;
    } cases[] = {{true, "B", "B20", true},   {true, "B21", "C30", true}, {false, "Mo", "B20", true},
                 {false, "Ag", "C30", true}, {true, "A", "C30", false},  {true, "ZZZ", "C30", true}};
    for (const auto& s : cases) {
        // The handler runs when the search window opens modally. It checks the box was cleared,
        // sets the mode and text, and accepts with Enter or cancels with Escape.
        h.ui.onModal(shell::win::kBusqueda, [&](shell::Window& w) {
            auto& b = static_cast<catalogues::TFormaBusqueda&>(w);
            EXPECT_EQ(b.texto, "") << "the box is cleared on activation";
            b.porClave = s.byKey;
            b.texto = s.text;
            b.TextoKeyDown(s.accept ? keys::kEnter : keys::kEscape);
        });
        c.BotonBuscarClick();
        EXPECT_EQ(keyOf(c), s.expected) << s.text;
    }
    // Every registered handler and answer was consumed.
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

TEST(CatalogueWindow, NonIndexedSearchLocatesAPartialValueOfAnyField)
{
    CatalogueHarness h;
    h.addCustomers({{"A10", "Zapata", 5}, {"B20", "Morales", 7.5}, {"C30", "Moreno", 0}});
    auto& c = h.clientes();
    auto search = [&](const std::string& field, const std::string& value) {
        h.ui.onModal(shell::win::kBusquedaNoIndexada, [=](shell::Window& w) {
            auto& b = static_cast<catalogues::TFormaBusquedaNoIndexada&>(w);
            // campo1 holds descriptions and campo2 field names at the same positions. The field is
            // chosen by name, and the matching index is clicked.
            ASSERT_EQ(b.campo1.size(), b.campo2.size());
            for (std::size_t i = 0; i < b.campo2.size(); ++i)
                if (b.campo2[i] == field)
                    b.Campo1Click(static_cast<int>(i));
            b.valor = value;
            b.ValorKeyDown(keys::kEnter);
        });
        c.BusquedaNoIndexada1Click();
    };
    // "More" is a prefix of Moreno only, since Morales has "a" in fourth place, so C30 is found.
    search("NOMBR_C", "More");
    EXPECT_EQ(keyOf(c), "C30");
    // On a numeric field, "7.5" matches B20's balance of 7.5.
    search("SALDO_C", "7.5");
    EXPECT_EQ(keyOf(c), "B20");
    EXPECT_TRUE(h.takeMessages().empty());

    // No match reports "No se Encuentra" and keeps B20 on screen. "siete" is no number for a
    // numeric field and is reported as an invalid value.
    search("NOMBR_C", "Pérez");
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No se Encuentra"});
    EXPECT_EQ(keyOf(c), "B20") << "the record on screen stays";
    search("SALDO_C", "siete");
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"Valor no Valido Revise Por Favor"});
}

TEST(CatalogueWindow, TheButtonHelpShowsItsTopic)
{
    CatalogueHarness h;
    // With describe.des gone, the salesperson's New help shows no window. Only the salesperson
    // window is listed as shown.
    h.fs.remove(base::joinPath(h.inst.programFolder, "ayuda/describe.des"));
    auto& v = h.vendedor();
    v.toolbarHelp(catalogues::ToolButton::Nuevo);
    EXPECT_EQ(h.ui.shown, std::vector<std::string>{shell::win::kVendedor}) << "no file: nothing shown";
    h.writeHelpFiles();
    // After the help files are written again, the salesperson's Changes button shows topic 5 in
    // the "Ayuda en Linea" popup.
    v.toolbarHelp(catalogues::ToolButton::Cambios);
    auto& popup = h.window<catalogues::TFormaDescribe>();
    EXPECT_EQ(h.ui.shown.back(), shell::win::kDescribe);
    EXPECT_EQ(popup.caption, "Ayuda en Linea");
    EXPECT_EQ(popup.texto, "Tema 5\nDescripción del botón 5");
    popup.FormKeyDown(keys::kEscape);
    EXPECT_EQ(h.ui.closed.back(), shell::win::kDescribe);
    // The customer buttons use topics 0..4; a topic beyond the file shows nothing.
    h.clientes().toolbarHelp(catalogues::ToolButton::Imprimir);
    EXPECT_EQ(popup.texto, "Tema 4\nDescripción del botón 4");
    std::size_t shown = h.ui.shown.size();
    // The file is replaced by a shorter one of zero bytes. The salesperson's Imprimir topic then
    // lies outside it, and the shown count stays unchanged.
    h.fs.writeAll(base::joinPath(h.inst.programFolder, "ayuda/describe.des"), std::string(263 * 3, '\0'));
    v.toolbarHelp(catalogues::ToolButton::Imprimir);
    EXPECT_EQ(h.ui.shown.size(), shown);
}

TEST(CatalogueWindow, EditAndPostErrorsShowTheirMessages)
{
    CatalogueHarness h;
    h.addSalespeople({{"V01", "Ana"}});
    h.addCustomers({{"C01", "Uno"}});
    auto& v = h.vendedor();
    v.BotonCambiosClick();
    v.setFieldText(2, "Ana María");
    // failWritesAfter(0) makes every write fail from now on. The save reports its error, and the
    // window stays Changing so the edit is not lost. -1 lifts the fault at the end.
    h.faults.failWritesAfter(0);
    v.BotonGuardarClick();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No se Pueden Guardar los Datos ha Ocurrido un Error"});
    EXPECT_EQ(v.mode(), Mode::Changing);

    // The customer's edit copy cannot be written: the change does not start.
    auto& c = h.clientes();
    // The customer window's Changes must write its edit copy first. The failed write refuses the
    // change with the "Registro en Uso" message and leaves the window browsing.
    c.BotonCambiosClick();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No se Pueden Editar los Datos Registro en Uso"});
    EXPECT_EQ(c.mode(), Mode::Browsing);
    h.faults.failWritesAfter(-1);
}

TEST(CatalogueWindow, CompanyLineOneNoReopensTheTableAfterSaving)
{
    // Reopening reads what others wrote meanwhile; so does a table kept open, since a save starts
    // its change from what the files hold now.
    for (const char* line : {"NO", "SI"}) {
        SCOPED_TRACE(line);
        CatalogueHarness h;
        h.addSalespeople({{"V01", "Ana"}, {"V05", "Eva"}});
        h.setCompanyLine(1, line);
        auto& v = h.vendedor();
        v.BotonNuevoClick();
        {
            // Another program: its own file system object, so it does not share the window's
            // open table as cursors of one process do.
            base::FaultFileSystem otherProgram{base::FileSystem::real()};
            // While the window's new record is pending, the other program renames V05 and posts.
            auto other = store::openTable(otherProgram, h.inst.dataFolder, "Vendedor.dbf", {"ICLAVEN"});
            other->findKey(store::Value{std::string("V05")});
            other->edit();
            other->setText("NOMBR_V", "Eva Cambiada");
            other->post();
        }
        v.setFieldText(1, "V03");
        // After the save, V03 is current. PageDown moves to V05, the next key, which shows the
        // other program's name.
        v.BotonGuardarClick();
        EXPECT_EQ(keyOf(v), "V03") << "the saved record is current";
        v.FormKeyDown(keys::kPageDown);
        EXPECT_EQ(v.fieldText(2), "Eva Cambiada");
        EXPECT_TRUE(h.takeMessages().empty());
    }
}

TEST(CatalogueWindow, NonIndexedSearchListsTheTablesFieldsFromItsCatalogueBlock)
{
    CatalogueHarness h;
    h.addCustomers({{"A10", "Zapata"}});
    // Two tables: the salespeople's block first (entry 0, records 0..49), then the customers'
    // (entry 1, records 50..), which the catalogue ends before its block is full.
    auto record = [](const std::string& name, const std::string& description) {
        // Only the name (second) and description (third) of a catalogue record are filled; the
        // rest stay empty.
        return config::FieldCatalogRecord{"", name, description, "", "", ""};
    };
    config::FieldCatalogTable people{"vendedor.dbf",
                                     {record("", "vendedor.dbf"), record("CLVEN_V", "Clave del Vendedor"),
                                      record("NOMBR_V", "Nombre del Vendedor")}};
    // The salespeople's block is padded to 50 records with placeholders.
    people.fields.resize(50, record("", "No Disponible"));
    // The customers' block starts with a header record holding the table name. It lists the fields
    // in a different order from the table, and includes one record with no name and one, FAXXX_C,
    // with no description.
    config::FieldCatalogTable customers{"cliente.dbf",
                                        {record("", "cliente.dbf"), record("NOMBR_C", "Nombre o Razón Social"),
                                         record("CLCLI_C", "Clave del Cliente"), record("", "No Disponible"),
                                         record("SALDO_C", "Saldo Actual"), record("FAXXX_C", "")}};
    std::string path = base::joinPath(h.inst.programFolder, config::kFieldCatalogFile);
    config::writeFieldCatalog(h.fs, path, {people, customers});

    auto& c = h.clientes();
    std::vector<std::string> descriptions, names;
    // The handler copies both lists and then cancels the search, so nothing moves.
    auto list = [&] {
        h.ui.onModal(shell::win::kBusquedaNoIndexada, [&](shell::Window& w) {
            auto& b = static_cast<catalogues::TFormaBusquedaNoIndexada&>(w);
            descriptions = b.campo1;
            names = b.campo2;
            b.CancelarClick();
        });
        c.BusquedaNoIndexada1Click();
    };
    list();
    int fieldCount = static_cast<int>(c.mainTable()->fields().size());
    ASSERT_EQ(static_cast<int>(names.size()), fieldCount) << "every field once";
    // The first four entries follow the catalogue's order. The unnamed record is skipped, and
    // FAXXX_C, having an empty description, is offered by its name.
    EXPECT_EQ(std::vector<std::string>(descriptions.begin(), descriptions.begin() + 4),
              (std::vector<std::string>{"Nombre o Razón Social", "Clave del Cliente", "Saldo Actual", "FAXXX_C"}));
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"NOMBR_C", "CLCLI_C", "SALDO_C", "FAXXX_C"}));
    EXPECT_EQ(std::vector<std::string>(descriptions.begin() + 4, descriptions.end()),
              std::vector<std::string>(names.begin() + 4, names.end()))
        << "the fields the catalogue does not describe come by their names";
    EXPECT_TRUE(h.takeMessages().empty());

    // A damaged catalogue is reported; the fields are still offered by their names.
    h.fs.writeAll(path, std::string(config::kFieldCatalogRecordSize * 2, 'x'));
    list();
    EXPECT_EQ(static_cast<int>(names.size()), fieldCount);
    EXPECT_EQ(descriptions, names);
    auto messages = h.takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("dañado"), std::string::npos) << messages[0];
}

TEST(CatalogueWindow, F1ShowsTheFieldsDescriptionFromTheFieldCatalogue)
{
    CatalogueHarness h;
    h.addCustomers({{"A10", "Zapata"}});
    h.addSalespeople({{"V01", "Ana"}});
    auto& c = h.clientes();
    c.focusField(c.fieldNumber("NOMBR_C"));
    c.FieldKeyDown(keys::kF1);
    // Without the catalogue file, F1 reports it missing and shows no popup.
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"El Archivo confcamp.cmp No Existe"});

    demo::writeShippedFieldCatalog(h.fs, h.inst.programFolder);
    auto& popup = h.window<catalogues::TFormaDescribe>();
    struct Case
    {
        CatalogueWindow* window;
        const char* field;
        const char* shown;
    };
    auto& v = h.vendedor();
    // The popup text is a short first line and the catalogue description, separated by a newline.
    const Case cases[] = {
        {&c, "NOMBR_C", "Nombre\nNombre o Razón Social"},
        {&c, "CURPX_C", "C.U.R.P\nC.U.R.P."},
        {&c, "SALDO_C", "Saldo\nSaldo"},
        {&v, "CLVEN_V", "Clave\nClave del Vendedor"},
    };
    for (const Case& k : cases) {
        k.window->focusField(k.window->fieldNumber(k.field));
        // shown is cleared before each F1 so exactly one describe window is checked per case.
        h.ui.shown.clear();
        k.window->FieldKeyDown(keys::kF1);
        EXPECT_EQ(h.ui.shown, std::vector<std::string>{shell::win::kDescribe}) << k.field;
        EXPECT_EQ(popup.texto, k.shown) << k.field;
    }
    EXPECT_TRUE(h.takeMessages().empty());

    // A catalogue that does not describe the table says so in the popup.
    config::FieldCatalogTable other{"otra.dbf", {config::FieldCatalogRecord{"", "", "otra.dbf", "", "", ""}}};
    config::writeFieldCatalog(h.fs, base::joinPath(h.inst.programFolder, config::kFieldCatalogFile), {other});
    // The customer window still has SALDO_C focused from its last case. The first line stays
    // "Saldo", and the second says the field has no description.
    c.FieldKeyDown(keys::kF1);
    EXPECT_EQ(popup.texto, "Saldo\nSin descripción en el catálogo de campos");
}
