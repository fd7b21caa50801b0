// What the supplier window adds to the shared behaviour: its field walk, the copy-back list and
// the fields postings own, the balance guard, the contacts, the monthly purchases, the saved
// queries' list, the RFC warning, the supplier lookup; and the customer's RFC and CURP warnings.
#include "catalogues/busqueda.h"
#include "catalogues/contactos.h"
#include "catalogues/lookup.h"
#include "catalogues/proveedo.h"
#include "harness.h"

#include "base/path.h"
#include "config/reportlist.h"
#include "config/settings.h"
#include "demo/demo.h"
#include "store/catalog.h"
#include "store/dbftable.h"

#include <algorithm>

using catalogues::Mode;
using catalogues::TFormaProveedo;
using cattest::CatalogueHarness;
namespace keys = catalogues::keys;

namespace {

// One row of Proveedo.dbf with just the fields these tests set. Aggregate order matters: {"P01",
// "Aceros del Norte", 0, 1234.5, 20} puts 1234.5 in cargo and 20 in abono.
struct Supplier
{
    std::string key{};
    std::string name{};
    double saldo = 0;
    double cargo = 0;
    double abono = 0;
    std::string statu{};
    double ultco = 0;
};

void addSuppliers(CatalogueHarness& h, const std::vector<Supplier>& suppliers)
{
    auto t = h.open("Proveedo.dbf");
    for (const auto& s : suppliers) {
        // Each supplier is appended, filled and posted on its own.
        t->append();
        t->setText("CLAVE_P", s.key);
        t->setText("NOMBR_P", s.name);
        t->setNumber("SALDO_P", s.saldo);
        t->setNumber("CARGO_P", s.cargo);
        t->setNumber("ABONO_P", s.abono);
        t->setText("STATU_P", s.statu);
        t->setNumber("ULTCO_P", s.ultco);
        t->post();
    }
}

void addPurchase(CatalogueHarness& h, int number, const std::string& supplier, base::Date date, double total)
{
    auto t = h.open("ComprasE.dbf");
    t->append();
    t->setNumber("CLDOC_O", number);
    t->setText("CLPRV_O", supplier);
    // An empty date leaves FEDOC_O unset, so that purchase belongs to no month.
    if (!date.empty())
        t->setDate("FEDOC_O", date);
    t->setNumber("IMDOC_O", total);
    t->post();
}

TFormaProveedo& proveedo(CatalogueHarness& h, const std::string& user = "0")
{
    // Forty numbered help lines, "proveedo.des 1".."proveedo.des 40", let a test tell by number
    // which lines a field shows.
    std::vector<std::string> lines;
    for (int n = 1; n <= 40; ++n)
        lines.push_back("proveedo.des " + std::to_string(n));
    config::writeTextLines(h.fs, base::joinPath(h.inst.programFolder, "proveedo.des"), lines);
    auto& w = h.window<TFormaProveedo>();
    // Defaults to user "0". The rights test passes "1".
    w.usuario = user;
    h.session.show(w);
    return w;
}

std::unique_ptr<store::Table> supplier(CatalogueHarness& h, const std::string& key)
{
    // The table is opened on the ICLAPRO tag. EXPECT rather than ASSERT means it is returned even
    // when the key is missing.
    auto t = h.open("Proveedo.dbf", "ICLAPRO");
    EXPECT_TRUE(t->findKey(store::Value{key})) << key;
    return t;
}

int field(TFormaProveedo& w, const char* name)
{
    // fieldNumber gives a 1-based position, so anything not above 0 means the name is not in the
    // walk.
    int i = w.fieldNumber(name);
    EXPECT_GT(i, 0) << name;
    return i;
}

} // namespace

TEST(Proveedo, FieldWalkHelpLinesAndLabels)
{
    CatalogueHarness h;
    addSuppliers(h, {{"P01", "Aceros del Norte", 0, 1234.5, 20}});
    auto& p = proveedo(h);
    EXPECT_EQ(p.caption, "Proveedores");
    // The expected order of the fifteen fields, matched against positions 1..15.
    const char* walk[] = {"CLAVE_P", "NOMBR_P", "TELEF_P", "RFCXX_P", "DIREC_P", "POBLA_P", "CPXXX_P", "DREPA_P",
                          "ZONAX_P", "DCRED_P", "FULCO_P", "CLVEN_P", "SALDO_P", "COMPR_P", "ULTCO_P"};
    ASSERT_EQ(p.fieldCount(), 15);
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(p.field(i).field, std::string(walk[i - 1]));
    // Position 3 holds TELEF_P, yet its editor is named EditSTATU_P.
    EXPECT_EQ(p.field(3).editor, std::string("EditSTATU_P")) << "the editor's name says STATU";
    // The amount is formatted with a thousands separator and padded after "$", e.g. 1234.5 becomes
    // "Cargos $      1,234.50".
    EXPECT_EQ(p.cargo, "Cargos $      1,234.50");
    EXPECT_EQ(p.abono, "Abonos $         20.00");

    p.BotonCambiosClick();
    EXPECT_EQ(p.focusIndex, 1);
    for (int i = 2; i <= 15; ++i) {
        p.FieldKeyDown(keys::kEnter);
        EXPECT_EQ(p.focusIndex, i);
    }
    EXPECT_EQ(p.uno, "proveedo.des 29");
    EXPECT_EQ(p.dos, "proveedo.des 30");
    p.FieldKeyDown(keys::kDown);
    EXPECT_EQ(p.focusIndex, 1) << "past the 15th field the walk starts again";
    p.FieldKeyDown(keys::kUp);
    EXPECT_EQ(p.focusIndex, 1) << "before the first it stays on the first";
    // ULTCO_P refuses typed text, while the walk still reaches it.
    EXPECT_FALSE(p.setFieldText(15, "77")) << "the last purchase's number is the purchases' own";
    // Editing is cancelled so the window leaves the field walk.
    p.CancelaMovimiento1Click();
}

TEST(Proveedo, SaveCopiesBackTheListedFieldsAndNeverRollsBackPostings)
{
    CatalogueHarness h;
    addSuppliers(h, {{"P01", "Aceros", 100, 300, 200, "A", 41}});
    auto& p = proveedo(h);
    p.BotonCambiosClick();
    // In change mode the fields edit a copy, not the main table.
    ASSERT_NE(p.source(), p.mainTable());
    p.setFieldText(field(p, "NOMBR_P"), "Aceros del Norte");
    p.setFieldText(field(p, "DCRED_P"), "30");
    // What the copy holds outside the list never reaches the supplier.
    EXPECT_TRUE(p.setSourceText("CARGO_P", "999"));
    EXPECT_TRUE(p.setSourceText("ABONO_P", "999"));
    EXPECT_TRUE(p.setSourceText("STATU_P", "B"));
    EXPECT_TRUE(p.setSourceText("ULTCO_P", "99"));
    EXPECT_TRUE(p.setSourceText("FAXXX_P", "55 0000 0000"));
    {
        // A purchase is posted while the supplier is being changed.
        auto purchase = supplier(h, "P01");
        purchase->edit();
        purchase->setNumber("SALDO_P", 600);
        purchase->setNumber("COMPR_P", 500);
        purchase->setNumber("CARGO_P", 800);
        purchase->setNumber("ULTCO_P", 42);
        purchase->setDate("FULCO_P", base::Date{2026, 12, 11});
        purchase->post();
    }
    p.BotonGuardarClick();
    EXPECT_TRUE(h.takeMessages().empty());
    EXPECT_EQ(p.mode(), Mode::Browsing);
    auto t = supplier(h, "P01");
    // NOMBR_P and DCRED_P come from the copy. FAXXX_P, STATU_P and ABONO_P keep the table's
    // values. SALDO_P, COMPR_P, CARGO_P, ULTCO_P and FULCO_P keep the posting's values, not the
    // copy's older ones.
    EXPECT_EQ(t->text("NOMBR_P"), "Aceros del Norte");
    EXPECT_EQ(t->number("DCRED_P"), 30);
    EXPECT_EQ(t->text("FAXXX_P"), "");
    EXPECT_EQ(t->text("STATU_P"), "A");
    EXPECT_EQ(t->number("ABONO_P"), 200);
    EXPECT_EQ(t->number("SALDO_P"), 600);
    EXPECT_EQ(t->number("COMPR_P"), 500);
    EXPECT_EQ(t->number("CARGO_P"), 800);
    EXPECT_EQ(t->number("ULTCO_P"), 42);
    EXPECT_EQ(t->text("FULCO_P"), "11/12/2026");
    // The Cargos label is refreshed from the saved record, 800 rather than the 300 shown earlier.
    EXPECT_EQ(p.cargo, "Cargos $        800.00");
    // ProvAux.dbf holds no records after the save.
    EXPECT_EQ(static_cast<int>(store::openTable(h.fs, h.inst.programFolder, "ProvAux.dbf")->recordCount()), 0);

    // A balance the person types is saved when no posting moved it meanwhile.
    p.BotonCambiosClick();
    // The typed "$650.25" is saved as 650.25, because no posting changed SALDO_P since editing
    // began.
    p.setFieldText(field(p, "SALDO_P"), "$650.25");
    p.BotonGuardarClick();
    EXPECT_EQ(supplier(h, "P01")->number("SALDO_P"), 650.25);
}

TEST(Proveedo, ASupplierOwedAnythingIsNotDeleted)
{
    CatalogueHarness h;
    // An installation whose balances keep four decimals, so a tenth of a cent can be owed.
    std::string path = base::joinPath(h.inst.dataFolder, "Proveedo.dbf");
    h.fs.remove(path);
    h.fs.remove(base::joinPath(h.inst.dataFolder, "Proveedo.mdx"));
    store::TableSpec spec = *store::findTable("Proveedo.dbf");
    for (auto& f : spec.fields)
        if (f.name == "SALDO_P")
            f.decimals = 4;
    store::createDbfTable(h.fs, path, store::definitionOf(spec));
    addSuppliers(h, {{"P01", "Debe poco", 0.001}, {"P02", "Al corriente", 0}, {"P03", "Otro", -5}});

    auto& p = proveedo(h);
    // Each delete consumes one confirmation answer, so one is queued before every call.
    h.ui.confirmAnswers = {true};
    p.Eliminar1Click();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No Es Posible Eliminar un Proveedor con Saldo"});
    EXPECT_EQ(h.ui.confirmations, std::vector<std::string>{"Esta Seguro de Eliminar este Registro ?"})
        << "the question comes first, as in every catalogue";
    // PageDown moves to P02, whose zero balance lets it be deleted. The next delete then lands on
    // P03.
    p.FormKeyDown(keys::kPageDown);
    h.ui.confirmAnswers = {true};
    p.Eliminar1Click();
    EXPECT_TRUE(h.takeMessages().empty());
    h.ui.confirmAnswers = {true};
    p.Eliminar1Click();
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No Es Posible Eliminar un Proveedor con Saldo"})
        << "a credit in the supplier's favour is a balance too";
    // Only the zero-balance P02 is gone; both the tiny debt and the negative balance block
    // deletion.
    EXPECT_EQ(h.keys("Proveedo.dbf", "ICLAPRO", "CLAVE_P"), (std::vector<std::string>{"P01", "P03"}));
}

TEST(Proveedo, RightsAreCheckedAtTheSuppliersPositions)
{
    struct Case
    {
        int position;
        void (catalogues::CatalogueWindow::*command)();
    } cases[] = {
        {17, &catalogues::CatalogueWindow::BotonNuevoClick},
        {18, &catalogues::CatalogueWindow::Eliminar1Click},
        {19, &catalogues::CatalogueWindow::BotonCambiosClick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // The harness lacks the right at this position. The window is opened for user "1" rather
        // than the default "0".
        CatalogueHarness h(cattest::withoutRight(c.position));
        addSuppliers(h, {{"P01", "Uno"}});
        auto& p = proveedo(h, "1");
        (p.*c.command)();
        EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No Se Tiene Acceso..."});
        EXPECT_EQ(p.mode(), Mode::Browsing);
        // The refused command left one record and browsing mode.
        EXPECT_EQ(p.mainTable()->recordCount(), 1);
    }
}

TEST(Proveedo, ContactsAreThoseOfTheSupplierOnScreenAndTakeItsKey)
{
    CatalogueHarness h;
    addSuppliers(h, {{"P1", "Uno"}, {"P10", "Diez"}});
    {
        auto t = h.open("ContProv.dbf");
        // P1 and P10 share a prefix, so a prefix match on the key would wrongly list Lucía as
        // well.
        for (auto [key, name] : {std::pair{"P1", "Pedro"}, std::pair{"P10", "Lucía"}}) {
            t->append();
            t->setText("CLAVE_P", key);
            t->setText("CONTA_P", name);
            t->post();
        }
    }
    auto& p = proveedo(h);
    h.ui.onModal(shell::win::kContactosProveedor, [&](shell::Window& w) {
        auto& contacts = static_cast<catalogues::TFormaContactosProveedor&>(w);
        EXPECT_EQ(contacts.caption, "Contactos del Proveedor");
        // ASSERT inside the lambda returns only from the handler.
        ASSERT_EQ(contacts.rows().size(), 1) << "P10 is not P1";
        contacts.NuevoClick();
        int row = contacts.currentRow();
        // A new contact row starts with the key of the supplier on screen.
        EXPECT_EQ(contacts.rows().row(row).cells[0], "P1");
        EXPECT_TRUE(contacts.setCell(row, 1, "Rosa"));
        EXPECT_TRUE(contacts.setCell(row, 2, "Gerente de Ventas")) << "the position is text";
    });
    p.SpeedButton1Click();
    // The contacts window's tables are closed before the file is read back.
    h.window<catalogues::TFormaContactosProveedor>().closeTables();
    // Each record's fields are joined with ':' in the order given. An empty CARGO_P leaves nothing
    // after the last colon.
    EXPECT_EQ(h.keys("ContProv.dbf", "ICLAPRO", "CLAVE_P,CONTA_P,CARGO_P"),
              (std::vector<std::string>{"P1:Pedro:", "P1:Rosa:Gerente de Ventas", "P10:Lucía:"}));
}

TEST(Proveedo, PurchasesAreSummedByMonthOfEveryYear)
{
    CatalogueHarness h;
    addSuppliers(h, {{"P1", "Uno"}, {"P10", "Diez"}, {"P2", "Sin compras"}});
    // January sums both years: 100.10 + 200.20 = 300.30. December gets 1000.60. P10's 5000 and the
    // undated 70 are left out.
    addPurchase(h, 1, "P1", {2025, 1, 15}, 100.10);
    addPurchase(h, 2, "P1", {2026, 1, 3}, 200.20);
    addPurchase(h, 3, "P1", {2026, 12, 31}, 1000.60);
    addPurchase(h, 4, "P10", {2026, 3, 1}, 5000); // another supplier whose key starts the same
    addPurchase(h, 5, "P1", {}, 70);              // no date: no month
    auto& p = proveedo(h);
    // Nothing is summed until the chart is asked for.
    EXPECT_EQ(p.compras, catalogues::MonthlyPurchases{}) << "summed only when the chart is shown";
    p.Grafica1Click();
    // Folder 1 is the chart page.
    EXPECT_EQ(p.folder, 1);
    catalogues::MonthlyPurchases expected;
    expected.months[0] = 300.30;
    expected.months[11] = 1000.60;
    // The examples give a scale of 1001 for a top month of 1000.60, and 5000 for 5000.
    expected.scale = 1001;
    EXPECT_EQ(p.compras, expected);
    EXPECT_EQ(p.graficaTitulo, "Compras por Mes de P1 Uno");

    // Moving to another supplier with the chart on screen sums again.
    p.FormKeyDown(keys::kPageDown);
    catalogues::MonthlyPurchases p10;
    p10.months[2] = 5000;
    p10.scale = 5000;
    EXPECT_EQ(p.compras, p10);
    p.FormKeyDown(keys::kPageDown);
    // P2 has no purchases, so every month is zero.
    EXPECT_EQ(p.compras, catalogues::MonthlyPurchases{}) << "twelve empty bars";
    EXPECT_EQ(p.compras.months.size(), 12U);
    p.FolderChange(0);
    EXPECT_EQ(p.folder, 0);
}

TEST(Proveedo, SavedQueriesOfMissingFilesAreDroppedFromTheList)
{
    CatalogueHarness h;
    addSuppliers(h, {{"P05", "Cinco"}, {"P01", "Uno"}, {"P09", "Nueve"}});
    auto& p = proveedo(h);
    std::string report = base::joinPath(h.inst.programFolder, "report");

    // The consultation window is closed without choosing anything.
    auto nothing = [](shell::Window&) {};
    // Without a list there is nothing to offer, and nothing is written.
    h.ui.onModal(shell::win::kConsulta, nothing);
    p.Consultas1Click();
    EXPECT_TRUE(p.consulta.offered.empty());
    EXPECT_FALSE(h.fs.exists(report));
    // With no list, the consultation window still opens, just with nothing offered.
    EXPECT_EQ(h.ui.modals.back(), shell::win::kConsulta);

    std::vector<config::ReportListEntry> entries = {
        {base::joinPath(report, "saldos.cmp"), "Saldos por proveedor"},
        {base::joinPath(report, "borrada.cmp"), "Ya no existe"},
        {"telefonos.cmp", "Teléfonos"}, // a bare name is in the report folder
        {"otra.cmp", "Tampoco existe"},
    };
    for (const auto& e : entries)
        config::appendReport(h.fs, h.inst.programFolder, "proveedo.for", e);
    h.fs.writeAll(base::joinPath(report, "saldos.cmp"), "CLAVE_P\n");
    h.fs.writeAll(base::joinPath(report, "telefonos.cmp"), "TELEF_P\n");

    h.ui.onModal(shell::win::kConsulta, nothing);
    p.Consultas1Click();
    EXPECT_TRUE(h.takeMessages().empty());
    // Missing files are dropped and the remaining entries keep their order.
    std::vector<config::ReportListEntry> kept = {entries[0], entries[2]};
    EXPECT_EQ(p.consulta.offered, kept);
    EXPECT_EQ(config::readReportList(h.fs, h.inst.programFolder, "proveedo.for"), kept) << "the list is rewritten";
    // Only three entries remain in the report folder after the list is rewritten.
    EXPECT_EQ(h.fs.list(report).size(), 3U) << "no scratch list is left behind";
    EXPECT_EQ(p.consulta.table, "proveedo.dbf");
    EXPECT_EQ(p.consulta.tag, "ICLAPRO");
    // The bounds are the first and last keys in ICLAPRO order, P01 and P09, although P05 was added
    // first.
    EXPECT_EQ(p.consulta.from, "P01");
    EXPECT_EQ(p.consulta.to, "P09");
    EXPECT_EQ(p.consulta.counter, "0");
}

TEST(ReportList, RecordsKeepTheirLayoutAndCutLongTexts)
{
    // The file name is longer than its 60-byte slot, and the description longer than its 125-byte
    // slot, so both get cut.
    config::ReportListEntry e{std::string(70, 'a'), "Descripción " + std::string(130, 'x')};
    std::string bytes = e.encode();
    // 187 = 1 length byte + 60 file bytes + 1 length byte + 125 description bytes.
    ASSERT_EQ(bytes.size(), 187U);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 60);
    EXPECT_EQ(static_cast<unsigned char>(bytes[61]), 125);
    // "Descripci" is nine bytes, so the tenth description byte is the single Windows-1252 byte for
    // ó.
    EXPECT_EQ(bytes[61 + 1 + 9], '\xF3') << "ó in Windows-1252";
    auto back = config::ReportListEntry::decode(bytes);
    EXPECT_EQ(back.file, std::string(60, 'a'));
    // Decoding turns ó back into two UTF-8 bytes, so 14 bytes cover "Descripción x".
    EXPECT_EQ(back.description.substr(0, 14), "Descripción x");
    // Input one byte short of the full record is rejected with std::invalid_argument.
    EXPECT_THROW(config::ReportListEntry::decode(bytes.substr(0, 186)), std::invalid_argument);
}

TEST(Proveedo, AWrongRfcIsNamedWhenItsFieldIsLeftAndSavedAllTheSame)
{
    CatalogueHarness h;
    addSuppliers(h, {{"P01", "Uno"}});
    auto& p = proveedo(h);
    int rfc = field(p, "RFCXX_P");
    p.BotonCambiosClick();
    p.focusField(rfc);
    p.setFieldText(rfc, "GODE561231GR7");
    // Leaving the field with Enter runs the check.
    p.FieldKeyDown(keys::kEnter);
    EXPECT_EQ(h.takeMessages(),
              std::vector<std::string>{"El dígito verificador del R.F.C. no corresponde: dice 7 y debería ser 8"});
    // Focus still moves to the next field after the warning.
    EXPECT_EQ(p.focusIndex, rfc + 1) << "a warning, not a refusal";
    p.FieldKeyDown(keys::kUp);
    p.FieldKeyDown(keys::kDown);
    // Leaving the field again with the same value stays silent.
    EXPECT_TRUE(h.takeMessages().empty()) << "the same key is named once";
    p.BotonGuardarClick();
    EXPECT_EQ(supplier(h, "P01")->text("RFCXX_P"), "GODE561231GR7");

    // Valid, generic and empty keys pass in silence; saving from the field checks it too.
    for (const char* value : {"SAT970701NN3", "XEXX010101000", "", "GODE5612"}) {
        SCOPED_TRACE(value);
        p.BotonCambiosClick();
        p.focusField(rfc);
        p.setFieldText(rfc, value);
        p.BotonGuardarClick();
        bool wrong = std::string(value) == "GODE5612";
        EXPECT_EQ(h.takeMessages().size(), wrong ? 1U : 0U);
        EXPECT_EQ(supplier(h, "P01")->text("RFCXX_P"), value);
    }
}

TEST(Clientes, AWrongRfcOrCurpIsNamedWhenItsFieldIsLeft)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno"}});
    auto& c = h.clientes();
    int rfc = c.fieldNumber("RFCXX_C"), curp = c.fieldNumber("CURPX_C");
    c.BotonCambiosClick();
    c.focusField(rfc);
    // This RFC differs from the supplier's wrong one in its last character, and leaving the field
    // gives no message.
    c.setFieldText(rfc, "GODE561231GR8");
    c.focusField(curp);
    EXPECT_TRUE(h.takeMessages().empty());
    c.setFieldText(curp, "HEGG560427MQQRRL03");
    c.FieldKeyDown(keys::kEnter);
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"La entidad de nacimiento de la C.U.R.P. no existe: QQ"});
    // The customer is saved despite the CURP warning, as the stored value confirms.
    c.BotonGuardarClick();
    c.closeTables();
    auto t = h.open("Cliente.dbf", "ICLACLI");
    ASSERT_TRUE(t->findKey(store::Value{std::string("C01")}));
    EXPECT_EQ(t->text("CURPX_C"), "HEGG560427MQQRRL03");
}

TEST(ConProvee, TypingFindsTheNearestSupplierAndEnterPicksIt)
{
    CatalogueHarness h;
    // Suppliers are added out of key order.
    addSuppliers(h, {{"P03", "Tres"}, {"P01", "Uno"}, {"P20", "Veinte"}});
    {
        auto t = supplier(h, "P20");
        t->edit();
        t->setText("RFCXX_P", "SAT970701NN3");
        t->setNumber("DCRED_P", 45);
        t->post();
    }
    auto& lookup = h.window<catalogues::TFormaConProvee>();
    // F2 in a supplier field of another window starts at the nearest key to the field's text.
    lookup.startAt("P1");
    h.ui.onModal(shell::win::kConProvee, [&](shell::Window& w) {
        auto& l = static_cast<catalogues::TFormaConProvee&>(w);
        EXPECT_EQ(l.caption, "Consulta de Proveedores");
        EXPECT_EQ(l.rows().columns().size(), 6U);
        EXPECT_EQ(l.busca, "P1");
        // Typing "P2" sorts after "P03" and before "P20", so the nearest key is P20, and Enter
        // picks it.
        l.BuscaChange("P1");
        l.BuscaChange("P2");
        l.GridKeyDown(keys::kEnter);
    });
    h.session.showModal(lookup);
    // Enter leaves tag 1 and fills pickedKey and picked from the record; Escape leaves tag 2.
    EXPECT_EQ(lookup.tag, 1);
    EXPECT_EQ(lookup.pickedKey, "P20");
    EXPECT_EQ(lookup.picked.name, "Veinte");
    EXPECT_EQ(lookup.picked.rfc, "SAT970701NN3");
    EXPECT_EQ(lookup.picked.dcred, 45);

    h.ui.onModal(shell::win::kConProvee,
                 [](shell::Window& w) { static_cast<catalogues::LookupWindow&>(w).GridKeyDown(keys::kEscape); });
    h.session.showModal(lookup);
    EXPECT_EQ(lookup.tag, 2) << "Escape picks nothing";
}

TEST(Proveedo, NonIndexedSearchOffersTheSupplierFieldsOfTheShippedCatalogue)
{
    CatalogueHarness h;
    addSuppliers(h, {{"P01", "Uno"}, {"P02", "Aceros del Norte"}, {"P03", "Aceros del Sur"}});
    // The shipped field catalogue supplies the descriptions listed in campo1.
    demo::writeShippedFieldCatalog(h.fs, h.inst.programFolder);
    auto& p = proveedo(h);
    auto search = [&](const char* field, const char* value) {
        h.ui.onModal(shell::win::kBusquedaNoIndexada, [&](shell::Window& w) {
            auto& b = static_cast<catalogues::TFormaBusquedaNoIndexada&>(w);
            auto at = std::find(b.campo2.begin(), b.campo2.end(), field);
            ASSERT_NE(at, b.campo2.end()) << field;
            // The supplier's fields come with the descriptions of their own block.
            EXPECT_NE(b.campo1[static_cast<std::size_t>(at - b.campo2.begin())], field);
            b.Campo1Click(static_cast<int>(at - b.campo2.begin()));
            b.valor = value;
            b.AceptarClick();
        });
        p.BusquedaNoIndexada1Click();
    };
    search("NOMBR_P", "Aceros");
    // P02 comes before P03 in key order, so it is the first whose name begins with "Aceros".
    EXPECT_EQ(p.fieldText(1), "P02") << "the first that begins with the text";
    search("NOMBR_P", "Hierros");
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"No se Encuentra"});
    // When nothing is found, the record on screen stays put.
    EXPECT_EQ(p.fieldText(1), "P02");
    search("DCRED_P", "treinta");
    // DCRED_P is numeric, so "treinta" is refused before any search.
    EXPECT_EQ(h.takeMessages(), std::vector<std::string>{"Valor no Valido Revise Por Favor"});
}
