// What the customer window adds to the shared behaviour: the edit copy and its copy-back, the
// balance fields, the changed-key check, the labels, the salesperson lookup and the contacts.
#include "catalogues/contactos.h"
#include "catalogues/lookup.h"
#include "cfdi/datosfiscales.h"
#include "harness.h"

#include "base/path.h"
#include "shell/windownames.h"

using catalogues::Mode;
using catalogues::TFormaClientes;
using cattest::CatalogueHarness;
namespace keys = catalogues::keys;

namespace {

// Opens Cliente.dbf on ICLACLI and positions on the key. A missing key fails the calling test, and
// the returned table sits on that record.
std::unique_ptr<store::Table> customer(CatalogueHarness& h, const std::string& key)
{
    auto t = h.open("Cliente.dbf", "ICLACLI");
    EXPECT_TRUE(t->findKey(store::Value{key})) << key;
    return t;
}

// Returns 0 when ClieAuxi.dbf does not exist, so tests need not care whether the edit copy was
// ever created.
int editCopyRecords(CatalogueHarness& h)
{
    std::string path = base::joinPath(h.inst.programFolder, "ClieAuxi.dbf");
    if (!h.fs.exists(path))
        return 0;
    return static_cast<int>(store::openTable(h.fs, h.inst.programFolder, "ClieAuxi.dbf")->recordCount());
}

} // namespace

TEST(Clientes, ChangeWorksOnTheEditCopyAndCopiesBackExactlyTheListedFields)
{
    CatalogueHarness h;
    // The values after the name are balance 10, charges 30, credits 20, salesperson V01 and status
    // "A". The checks at the end read the first two and the status back.
    h.addCustomers({{"C01", "Uno", 10, 30, 20, "V01", "A"}});
    auto& c = h.clientes();
    c.BotonCambiosClick();
    EXPECT_EQ(editCopyRecords(h), 1);
    // During a change, the editors read the copy, not the customer table.
    ASSERT_NE(c.source(), c.mainTable()) << "the editors show the copy";
    // The editor showing NOMBR_C is found by scanning the fields, since its position is not
    // assumed.
    for (int i = 1; i <= c.fieldCount(); ++i)
        if (std::string(c.field(i).field) == "NOMBR_C")
            c.setFieldText(i, "Uno Cambiado");
    // setSourceText writes straight into the copy. NOMVE_C is among the fields copied back;
    // STATU_C and CARGO_C, set next, are not.
    EXPECT_TRUE(c.setSourceText("NOMVE_C", "Vendedor Uno"));
    // Fields outside the list are not written back, whatever the copy holds.
    EXPECT_TRUE(c.setSourceText("STATU_C", "B"));
    EXPECT_TRUE(c.setSourceText("CARGO_C", "999"));
    EXPECT_EQ(customer(h, "C01")->text("NOMBR_C"), "Uno") << "nothing reaches the customer before saving";

    // Saving copies the listed fields into the customer, points the editors back at the main table
    // and empties the copy.
    c.BotonGuardarClick();
    EXPECT_TRUE(h.takeMessages().empty());
    EXPECT_EQ(c.source(), c.mainTable());
    EXPECT_EQ(editCopyRecords(h), 0) << "the copy is emptied";
    c.closeTables();
    auto t = customer(h, "C01");
    EXPECT_EQ(t->text("NOMBR_C"), "Uno Cambiado");
    EXPECT_EQ(t->text("NOMVE_C"), "Vendedor Uno");
    // The status and charges keep their original "A" and 30 even though the copy held "B" and 999.
    EXPECT_EQ(t->text("STATU_C"), "A");
    EXPECT_EQ(t->number("CARGO_C"), 30);
    EXPECT_EQ(t->number("SALDO_C"), 10);
}

TEST(Clientes, ChangeThenCancelLeavesTheCustomerAndAnEmptyCopy)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno"}});
    auto& c = h.clientes();
    c.BotonCambiosClick();
    c.setFieldText(2, "Otro nombre");
    c.CancelaMovimiento1Click();
    EXPECT_EQ(c.mode(), Mode::Browsing);
    EXPECT_EQ(c.fieldText(2), "Uno");
    EXPECT_EQ(editCopyRecords(h), 0);

    // Closing with "No" does the same.
    c.BotonCambiosClick();
    c.setFieldText(2, "Otro nombre");
    // Answer 2 is "No": closing discards the change and empties the copy, as Cancel did.
    h.ui.saveAnswers = {2};
    c.BotonSalirClick();
    EXPECT_EQ(c.fieldText(2), "Uno");
    EXPECT_EQ(editCopyRecords(h), 0);

    // Closing with "Si" saves.
    c.BotonCambiosClick();
    c.setFieldText(2, "Por fin");
    // Answer 1 is "Si": closing saves the pending name first.
    h.ui.saveAnswers = {1};
    c.BotonSalirClick();
    EXPECT_EQ(customer(h, "C01")->text("NOMBR_C"), "Por fin");
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Clientes, BalancesMovedMeanwhileBySalesAreKept)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno", 100, 100, 0}, {"C02", "Dos", 50}});
    auto& c = h.clientes();
    c.BotonCambiosClick();
    c.setFieldText(2, "Uno S.A.");
    {
        // A sale is posted while the customer is being changed.
        auto sale = customer(h, "C01");
        sale->edit();
        sale->setNumber("SALDO_C", 350);
        sale->setNumber("COMPR_C", 250);
        sale->setNumber("CARGO_C", 350);
        sale->setDate("FULCO_C", base::Date{2026, 12, 11});
        sale->post();
    }
    // Saving keeps the name typed in the window and the amounts and date the sale posted, so the
    // change does not overwrite them.
    c.BotonGuardarClick();
    auto t = customer(h, "C01");
    EXPECT_EQ(t->text("NOMBR_C"), "Uno S.A.");
    EXPECT_EQ(t->number("SALDO_C"), 350);
    EXPECT_EQ(t->number("COMPR_C"), 250);
    EXPECT_EQ(t->number("CARGO_C"), 350);
    EXPECT_EQ(t->text("FULCO_C"), "11/12/2026");

    // When nobody moved it, a balance typed by the person is saved.
    c.FormKeyDown(keys::kPageDown);
    c.BotonCambiosClick();
    // On C02, whose balance nobody moved, the "45.50" typed into field 16 is saved to SALDO_C as
    // 45.5.
    c.setFieldText(16, "45.50");
    c.BotonGuardarClick();
    EXPECT_EQ(customer(h, "C02")->number("SALDO_C"), 45.5);
    EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Clientes, AChangedKeyMustBeFree)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno"}, {"C02", "Dos"}});
    auto& c = h.clientes();
    c.BotonCambiosClick();
    c.setFieldText(1, "C02");
    c.BotonGuardarClick();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"La clave esta Repetida..."});
    EXPECT_EQ(c.mode(), Mode::Changing);
    c.setFieldText(1, "C01");
    c.BotonGuardarClick();
    EXPECT_TRUE(h.takeMessages().empty()) << "its own key is no repetition";

    c.BotonCambiosClick();
    c.setFieldText(1, "C09");
    c.BotonGuardarClick();
    EXPECT_TRUE(h.takeMessages().empty());
    // C01 was renamed to C09, so the file holds C02 and C09.
    EXPECT_EQ(h.keys("Cliente.dbf", "ICLACLI", "CLCLI_C"), (std::vector<std::string>{"C02", "C09"}));
}

TEST(Clientes, ChargeAndCreditLabelsFollowTheRecord)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno", 0, 1234.5, 20}, {"C02", "Dos", 0, 0, 1000000}});
    auto& c = h.clientes();
    // The amount is right-aligned in 14 characters with thousands separators. 1,234.50 gets six
    // leading spaces, and 1,000,000.00 gets two.
    EXPECT_EQ(c.cargo, "Cargos $      1,234.50");
    EXPECT_EQ(c.abono, "Abonos $         20.00");
    c.FormKeyDown(keys::kPageDown);
    EXPECT_EQ(c.abono, "Abonos $  1,000,000.00");
    c.BotonNuevoClick();
    // New shows zero amounts. summary() returns the two labels in charge, credit order.
    EXPECT_EQ(c.cargo, "Cargos $          0.00");
    EXPECT_EQ(c.summary(), (std::vector<std::string>{c.cargo, c.abono}));
}

TEST(Clientes, BalancesShowAsAmountsAndTakeWhatTheyShow)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno", 1500, 1500, 0}});
    auto& c = h.clientes();
    int saldo = c.fieldNumber("SALDO_C"), ventas = c.fieldNumber("COMPR_C");
    EXPECT_EQ(c.fieldText(saldo), "$1,500.00");
    EXPECT_EQ(c.fieldText(ventas), "") << "never written";
    EXPECT_EQ(c.fieldText(c.fieldNumber("DCRED_C")), "") << "other numbers stay numbers";
    // The balance editor is at least as wide as "-$999,999,999.99", 16 characters.
    EXPECT_GE(c.fieldWidth(saldo), static_cast<int>(std::string("-$999,999,999.99").size()));

    c.BotonCambiosClick();
    EXPECT_TRUE(c.setFieldText(saldo, "$1,500.00")) << "the text shown is the value it holds";
    EXPECT_TRUE(c.setFieldText(ventas, "$12,345.5"));
    // The separators reversed are refused with the invalid-value message. Plain "2000" is accepted
    // and shown back as "$2,000.00".
    EXPECT_FALSE(c.setFieldText(saldo, "$1.500,00"));
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"Valor no Valido Revise Por Favor"});
    EXPECT_TRUE(c.setFieldText(saldo, "2000"));
    c.BotonGuardarClick();
    EXPECT_EQ(c.fieldText(saldo), "$2,000.00");
    // After the save, both amounts are redisplayed with two decimals: 12,345.5 becomes
    // "$12,345.50".
    EXPECT_EQ(c.fieldText(ventas), "$12,345.50");
    auto t = customer(h, "C01");
    EXPECT_EQ(t->number("SALDO_C"), 2000);
    EXPECT_EQ(t->number("COMPR_C"), 12345.5);
}

TEST(Clientes, F2OnTheSalespersonKeyPicksFromTheLookup)
{
    CatalogueHarness h;
    h.addSalespeople({{"V01", "Ana"}, {"V02", "Beto"}});
    auto& c = h.clientes();
    c.BotonNuevoClick();
    c.setFieldText(1, "C05");
    // F2 on field 1 opens no lookup.
    c.FieldKeyDown(keys::kF2);
    EXPECT_TRUE(h.ui.modals.empty()) << "F2 belongs to the salesperson key only";

    // Field 15 holds the salesperson key. In the lookup, typing V02 and pressing Enter copies it
    // into the field and keeps the focus there.
    c.focusField(15);
    h.ui.onModal(shell::win::kConVendedores, [](shell::Window& w) {
        auto& lookup = static_cast<catalogues::TFormaConVendedores&>(w);
        EXPECT_EQ(lookup.caption, "Consulta Catalogo de Vendedores");
        lookup.BuscaChange("V02");
        lookup.GridKeyDown(keys::kEnter);
    });
    c.FieldKeyDown(keys::kF2);
    EXPECT_EQ(c.fieldText(15), "V02");
    EXPECT_EQ(c.focusIndex, 15);
    c.BotonGuardarClick();
    EXPECT_TRUE(h.takeMessages().empty());
    c.closeTables();
    // The saved customer also gets the name of salesperson V02 in NOMVE_C. The window is then
    // reactivated, since its tables were closed.
    EXPECT_EQ(customer(h, "C05")->text("NOMVE_C"), "Beto");
    h.clientes();

    // Escape leaves the field as it was.
    c.BotonCambiosClick();
    c.focusField(15);
    h.ui.onModal(shell::win::kConVendedores,
                 [](shell::Window& w) { static_cast<catalogues::LookupWindow&>(w).GridKeyDown(keys::kEscape); });
    c.FieldKeyDown(keys::kF2);
    EXPECT_EQ(c.fieldText(15), "V02");
}

TEST(Clientes, AContactChangeTheDiskRefusesLeavesTheContactsAsBefore)
{
    CatalogueHarness h;
    h.addCustomers({{"C1", "Uno"}});
    h.addContact("C1", "Pedro");
    auto& c = h.clientes();
    h.ui.onModal(shell::win::kContactos, [&](shell::Window& w) {
        auto& contacts = static_cast<catalogues::TFormaContactos&>(w);
        ASSERT_EQ(contacts.rows().size(), 1);
        // The record and its index change together or not at all: the disk fails midway.
        h.faults.failChangesAfter(1);
        contacts.NuevoClick();
        EXPECT_FALSE(contacts.setCell(0, 1, "Juan"));
        h.ui.confirmAnswers = {true};
        contacts.EliminarClick();
        h.faults.failChangesAfter(-1);
        EXPECT_EQ(contacts.rows().size(), 1);
    });
    c.SpeedButton1Click();
    EXPECT_EQ(h.takeMessages().size(), 3u);
    h.window<catalogues::TFormaContactos>().closeTables();
    EXPECT_EQ(h.keys("ContClie.dbf", "ICLACLI", "CLCLI_C,COBRA_C"), (std::vector<std::string>{"C1:Pedro"}));
}

TEST(Clientes, ContactsAreThoseOfTheCustomerOnScreen)
{
    CatalogueHarness h;
    h.addCustomers({{"C1", "Uno"}, {"C10", "Diez"}});
    h.addContact("C1", "Pedro");
    h.addContact("C10", "Lucía");
    h.addContact("C1", "Juana");
    auto& c = h.clientes();
    h.ui.onModal(shell::win::kContactos, [&](shell::Window& w) {
        auto& contacts = static_cast<catalogues::TFormaContactos&>(w);
        // C10's contact is left out, although its key begins with "C1". The two C1 contacts are
        // shown in the order they were added.
        ASSERT_EQ(contacts.rows().size(), 2) << "C10 is not C1";
        EXPECT_EQ(contacts.rows().row(0).cells[1], "Pedro");
        EXPECT_EQ(contacts.rows().row(1).cells[1], "Juana");
        contacts.NuevoClick();
        ASSERT_EQ(contacts.rows().size(), 3);
        int row = contacts.currentRow();
        // A new row takes the customer's key. Column 0 refuses typing, while other cells accept
        // text.
        EXPECT_EQ(contacts.rows().row(row).cells[0], "C1") << "a new contact takes the customer's key";
        EXPECT_FALSE(contacts.setCell(row, 0, "C10")) << "the key is not typed";
        EXPECT_TRUE(contacts.setCell(row, 1, "Rosa"));
        EXPECT_TRUE(contacts.setCell(row, 3, "55 1234 5678"));
        EXPECT_EQ(contacts.rows().row(row).cells[3], "55 1234 5678");
        h.ui.confirmAnswers = {true};
        contacts.selectRow(0);
        contacts.EliminarClick();
        EXPECT_EQ(contacts.rows().size(), 2);
        // Deleting row 0, Pedro, asks once with No as the default answer.
        EXPECT_EQ(h.ui.confirmDefaults, std::vector<shell::DefaultAnswer>{shell::DefaultAnswer::No});
    });
    c.SpeedButton1Click();
    EXPECT_TRUE(h.ui.allAnswersUsed());
    h.window<catalogues::TFormaContactos>().closeTables();
    // On disk, Pedro is gone and Rosa is added. C10's contact is untouched.
    EXPECT_EQ(h.keys("ContClie.dbf", "ICLACLI", "CLCLI_C,COBRA_C"),
              (std::vector<std::string>{"C1:Juana", "C1:Rosa", "C10:Lucía"}));
}

// "Datos Fiscales" opens the fiscal-data window on the customer shown, read from its record; a
// window in the middle of a change does not open it.
TEST(Clientes, FiscalDataOpensOnTheCustomerShown)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno"}, {"C02", "Ferretería Dos"}});
    auto& c = h.clientes();
    // PageDown moves to C02. The fiscal window receives that record's key and name, with tipo 0.
    c.FormKeyDown(keys::kPageDown);
    std::vector<std::pair<std::string, std::string>> seen;
    h.ui.onModal(shell::win::kDatosFiscales, [&](shell::Window& w) {
        auto& f = dynamic_cast<cfdi::TFormaDatosFiscales&>(w);
        seen.push_back({f.clave, f.descripcion});
        EXPECT_EQ(f.tipo, 0);
        f.BotonCerrarClick();
    });
    c.DatosFiscales1Click();
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"C02", "Ferretería Dos"}}));
    c.BotonCambiosClick();
    // During a change, the command opens nothing, so seen keeps its single entry.
    c.DatosFiscales1Click();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(h.ui.allAnswersUsed());
}
