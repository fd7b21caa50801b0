// What the salesperson window adds: editing in place, widths from the file, opening on a key.
#include "base/path.h"
#include "harness.h"
#include "reports/formatos.h"
#include "shell/windownames.h"

using catalogues::Mode;
using cattest::CatalogueHarness;

// Cambios makes the main table itself the window's source and puts it in Edit state, and no
// ClieAuxi.dbf appears in the program folder. Cancelling afterwards restores only the commission
// changed since then.
TEST(Vendedor, ChangeEditsTheRecordItselfAndCancelUndoesOnlyThat)
{
    CatalogueHarness h;
    h.addSalespeople({{"V01", "Ana", 5}});
    auto& v = h.vendedor();
    v.BotonCambiosClick();
    EXPECT_EQ(v.source(), v.mainTable());
    EXPECT_EQ(v.mainTable()->state(), store::EditState::Edit);
    EXPECT_FALSE(h.fs.exists(base::joinPath(h.inst.programFolder, "ClieAuxi.dbf")));
    v.setFieldText(4, "7.5");
    v.CancelaMovimiento1Click();
    // The stored commission 5 comes back shown with two decimals.
    EXPECT_EQ(v.fieldText(4), "5.00");

    v.BotonCambiosClick();
    v.setFieldText(3, "55 5555 0000");
    // A non-numeric commission is refused: setFieldText returns false and exactly one message is
    // queued, while the telephone typed before it is kept and saved.
    EXPECT_FALSE(v.setFieldText(4, "cinco"));
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"Valor no Valido Revise Por Favor"});
    v.setFieldText(4, "7.5");
    v.BotonGuardarClick();
    // The window's tables are closed before the file is opened again through ICLAVEN, and the
    // saved commission and telephone are read back from it.
    v.closeTables();
    auto t = h.open("Vendedor.dbf", "ICLAVEN");
    ASSERT_TRUE(t->findKey(store::Value{std::string("V01")}));
    EXPECT_EQ(t->number("COMIS_V"), 7.5);
    EXPECT_EQ(t->text("TELEF_V"), "55 5555 0000");
}

// Vendedor.dbf is created with an 8-character key, a 45-character name, a one-decimal commission
// and no TELEF_V. The editors take these widths, so the telephone editor (field 3) gets width 0.
TEST(Vendedor, EditorWidthsComeFromTheFile)
{
    CatalogueHarness h;
    store::TableDef wide;
    wide.fields = {{"CLVEN_V", store::FieldType::Character, 8, 0},
                   {"NOMBR_V", store::FieldType::Character, 45, 0},
                   {"COMIS_V", store::FieldType::Numeric, 5, 1},
                   {"CLASV_V", store::FieldType::Character, 3, 0}};
    wide.indexes = {{"ICLAVEN", "CLVEN_V", false, false, ""}, {"NOMBR_V", "NOMBR_V", false, false, ""}};
    store::createTable(h.fs, h.inst.dataFolder, "Vendedor.dbf", wide)->close();
    auto& v = h.vendedor();
    EXPECT_EQ(v.fieldWidth(1), 8);
    EXPECT_EQ(v.fieldWidth(2), 45);
    EXPECT_EQ(v.fieldWidth(3), 0) << "a table without the telephone";
    EXPECT_EQ(v.fieldWidth(5), 3);
    v.BotonNuevoClick();
    // An eight-character key fits only because field 1 now has width 8, and it survives the save
    // unchanged.
    v.setFieldText(1, "VEND0001");
    v.BotonGuardarClick();
    EXPECT_EQ(v.fieldText(1), "VEND0001");
}

TEST(Vendedor, OpeningOnAKeyBeforeTheFirstActivation)
{
    CatalogueHarness h;
    h.addSalespeople({{"V01", "Ana"}, {"V02", "Beto"}});
    // The window is taken without being shown, so showKey runs before any activation.
    auto& v = h.window<catalogues::TFormaVendedor>();
    EXPECT_TRUE(v.showKey("V02"));
    // Opening on V02 sets tag to 1, shows Beto's record, leaves Nuevo on with save and print off,
    // and disables the panel.
    EXPECT_EQ(v.tag, 1);
    EXPECT_EQ(v.fieldText(2), "Beto");
    EXPECT_TRUE(v.switches.nuevo);
    EXPECT_FALSE(v.switches.save);
    EXPECT_FALSE(v.switches.print);
    EXPECT_FALSE(v.panelEnabled);
    // "V0" begins both keys yet finds neither, so the lookup needs the whole key.
    EXPECT_FALSE(v.showKey("V0"));
}

TEST(Vendedor, CommissionReportsOfferTheInvoiceRange)
{
    CatalogueHarness h;
    h.addSalespeople({{"V01", "Ana"}});
    h.addInvoice(12, "C1", 100);
    h.addInvoice(30, "C2", 200);
    auto& v = h.vendedor();
    ASSERT_EQ(v.reports().size(), 3u);
    std::string offered;
    // The Formatos dialog is answered by a handler that records the offered range and cancels.
    // Cancelling shows no message.
    h.ui.onModal(shell::win::kFormatos, [&](shell::Window& w) {
        auto& d = static_cast<reports::TFormaFormatos&>(w);
        offered = d.de + ".." + d.hasta;
        d.BotonCancelarClick();
    });
    v.Comisiones1Click();
    // Invoices 12 and 30 give the range "12..30".
    EXPECT_EQ(offered, "12..30") << "the first and last invoice numbers";
    EXPECT_TRUE(h.takeMessages().empty());
}
