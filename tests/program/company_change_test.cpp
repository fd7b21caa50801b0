// Archivo > Empresa with catalogue windows open, and what the company screen writes to the
// start-up file.
#include "base/path.h"
#include "catalogues/catalogue.h"
#include "catalogues/clientes.h"
#include "catalogues/vendedor.h"
#include "config/settings.h"
#include "harness.h"
#include "store/catalog.h"
#include "store/table.h"

#include <filesystem>

using catalogues::Mode;

namespace {

// The helpers here write and read through the real file system, outside the harness's
// transactional one.
base::FileSystem& realFs()
{
    return base::FileSystem::real();
}

// Appends and posts one Cliente.dbf row with a key, a name and the CARGO_C amount that the
// window's cargo label shows.
void addCustomer(const std::string& dataFolder, const std::string& key, const std::string& name, double cargo)
{
    auto t = store::openTable(realFs(), dataFolder, "Cliente.dbf");
    t->append();
    t->setText("CLCLI_C", key);
    t->setText("NOMBR_C", name);
    t->setNumber("CARGO_C", cargo);
    t->post();
}

std::vector<std::string> customers(const std::string& dataFolder)
{
    std::vector<std::string> out;
    // Rows come as "key:name" in ICLACLI order; the walk stops at eof or at a record number of 0.
    auto t = store::openTable(realFs(), dataFolder, "Cliente.dbf", {"ICLACLI"});
    for (t->first(); !t->eof() && t->recNo() != 0; t->next())
        out.push_back(t->text("CLCLI_C") + ":" + t->text("NOMBR_C"));
    return out;
}

// A second company "Segunda" with its own data folder and one customer.
std::string addSecondCompany(Harness& h)
{
    std::string data = h.dir.file("datos2");
    std::filesystem::create_directories(data);
    store::createCompanyTables(realFs(), data);
    addCustomer(data, "K01", "Cliente de la segunda", 99);
    // Starts from the default lines for the new folder and puts the company name at index 8, which
    // the main caption then shows; it is written as company file 2.
    config::CompanyLines lines = config::defaultCompanyLines(data);
    lines[8] = "Segunda";
    config::writeCompanyFile(realFs(), config::companyFilePath(h.inst.programFolder, 2), lines);
    return data;
}

struct Company : Harness
{
    Company()
    {
        // Every test starts with the admin browsing C01 in the Clientes window, with C01 at a
        // charge of 10 and C02 at 20, and with 40 empty lines in each .des file.
        store::createCompanyTables(realFs(), inst.dataFolder);
        for (const char* name : {"clientes.des", "vendedor.des"})
            config::writeTextLines(realFs(), base::joinPath(inst.programFolder, name), std::vector<std::string>(40));
        addCustomer(inst.dataFolder, "C01", "Uno", 10);
        addCustomer(inst.dataFolder, "C02", "Dos", 20);
        login("admin");
        main().Clientes1Click();
    }
    catalogues::TFormaClientes& clientes() { return session.registry().as<catalogues::TFormaClientes>(); }
    // The text of the field at keyIndex, which is the current record's key.
    std::string key() { return clientes().fieldText(clientes().keyIndex()); }
    // The company screen is closed without a login.
    void closeCompanyScreen()
    {
        ui.onModal(shell::win::kEmpresas, [](shell::Window& w) { w.close(); });
    }
    void loginAgain(int company)
    {
        // Picks the company number, lets EmpresaChange load it, types the key and accepts, a full
        // login on that company.
        ui.onModal(shell::win::kEmpresas, [company](shell::Window& w) {
            auto& c = static_cast<program::TFormaEmpresas&>(w);
            c.empresa = company;
            c.EmpresaChange();
            c.clave = "admin";
            c.AceptarClick();
        });
    }
};

} // namespace

TEST(CompanyChange, OpenCatalogueWindowsGoOnWithTheCompanyThatIsOpen)
{
    Company h;
    std::string second = addSecondCompany(h);
    auto& c = h.clientes();
    EXPECT_EQ(h.key(), "C01");
    EXPECT_EQ(c.cargo, catalogues::amountLabel("Cargos ", 10));

    h.closeCompanyScreen();
    h.main().Empresa1Click();
    // Closing the company screen without a login keeps the first company, and the window still
    // moves to C02 and shows its charge of 20.
    ASSERT_TRUE(c.tablesOpen()) << "the window reopens its tables on the same company";
    EXPECT_EQ(h.key(), "C01");
    c.NavegadorClick(catalogues::NavButton::Next);
    EXPECT_EQ(h.key(), "C02");
    EXPECT_EQ(c.cargo, catalogues::amountLabel("Cargos ", 20));
    c.BotonNuevoClick();
    EXPECT_EQ(c.mode(), Mode::New);
    c.CancelaMovimiento1Click();

    // After logging into company 2, the same window reads K01 with charge 99, and a record saved
    // there lands only in the second data folder.
    h.loginAgain(2);
    h.main().Empresa1Click();
    EXPECT_EQ(h.main().caption, "Kaldex - Segunda");
    EXPECT_EQ(h.key(), "K01");
    EXPECT_EQ(c.cargo, catalogues::amountLabel("Cargos ", 99)) << "no charges of the other company";
    c.BotonNuevoClick();
    c.setFieldText(1, "K02");
    c.setFieldText(2, "Nuevo en la segunda");
    c.BotonGuardarClick();
    EXPECT_EQ(customers(second), (std::vector<std::string>{"K01:Cliente de la segunda", "K02:Nuevo en la segunda"}));
    EXPECT_EQ(customers(h.inst.dataFolder), (std::vector<std::string>{"C01:Uno", "C02:Dos"}));
    EXPECT_TRUE(h.ui.messages.empty()) << h.ui.messages.front();
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

TEST(CompanyChange, APendingEditIsAskedAboutBeforeItsTableCloses)
{
    Company h;
    auto& c = h.clientes();
    std::size_t modals = h.ui.modals.size();

    // "Cancelar": the company stays open and the change goes on.
    c.BotonCambiosClick();
    c.setFieldText(2, "Uno Cambiado");
    // Answer 3 cancels, 1 saves and 2 drops, as the three steps show; each answer is used by one
    // question.
    h.ui.saveAnswers = {3};
    h.main().Empresa1Click();
    // Cancelling stops the company change before its screen opens, so the edit stays in Changing
    // with its text.
    EXPECT_EQ(h.ui.modals.size(), modals) << "the company screen is not shown";
    EXPECT_EQ(c.mode(), Mode::Changing);
    EXPECT_EQ(c.fieldText(2), "Uno Cambiado");

    // "Si" saves the change before the table closes.
    h.ui.saveAnswers = {1};
    h.closeCompanyScreen();
    h.main().Empresa1Click();
    EXPECT_EQ(c.mode(), Mode::Browsing);
    EXPECT_EQ(customers(h.inst.dataFolder), (std::vector<std::string>{"C01:Uno Cambiado", "C02:Dos"}));

    // "No" drops a new record; a salesperson changed in place is left as it was.
    c.BotonNuevoClick();
    c.setFieldText(1, "C09");
    auto& v = h.session.registry().as<catalogues::TFormaVendedor>();
    // The Vendedor window is shown with usuario "0", so two windows hold a new record when the
    // company changes.
    v.usuario = "0";
    h.session.show(v);
    v.BotonNuevoClick();
    v.setFieldText(1, "V09");
    // One "No" for each window with a pending record drops both C09 and V09.
    h.ui.saveAnswers = {2, 2};
    h.closeCompanyScreen();
    h.main().Empresa1Click();
    EXPECT_EQ(c.mode(), Mode::Browsing);
    EXPECT_EQ(v.mode(), Mode::Browsing);
    EXPECT_EQ(customers(h.inst.dataFolder), (std::vector<std::string>{"C01:Uno Cambiado", "C02:Dos"}));
    EXPECT_EQ(store::openTable(realFs(), h.inst.dataFolder, "Vendedor.dbf")->recordCount(), 0);
    // Four questions in all: one cancelled, one saved and two dropped.
    EXPECT_EQ(h.ui.saveQuestions, 4);
    EXPECT_TRUE(h.ui.messages.empty()) << h.ui.messages.front();
    EXPECT_TRUE(h.ui.allAnswersUsed());
}

TEST(CompanyScreen, OnlyALoginRewritesTheStartupFile)
{
    Company h;
    addSecondCompany(h);
    auto before = fixtures::readFile(h.inst.iniPath);
    // Browsing the numbers, an existing company and a missing one, then closing the screen.
    h.ui.onModal(shell::win::kEmpresas, [](shell::Window& w) {
        auto& c = static_cast<program::TFormaEmpresas&>(w);
        for (int n : {2, 7}) {
            // Company 2 exists and 7 does not, and only the missing one gives "La Empresa No
            // Existe".
            c.empresa = n;
            c.EmpresaChange();
        }
        w.close();
    });
    h.main().Empresa1Click();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"La Empresa No Existe"});
    // Without a login the start-up file keeps its bytes, and the data folder and caption stay on
    // the first company.
    EXPECT_EQ(fixtures::readFile(h.inst.iniPath), before);
    EXPECT_EQ(h.session.dataFolder(), h.inst.dataFolder);
    EXPECT_EQ(h.key(), "C01") << "the windows read the company named in the caption";
    EXPECT_EQ(h.main().caption, "Kaldex - Comercial Prueba, S.A. de C.V.");
}

TEST(CompanyScreen, ACompanyFileIsFoundWhateverItsLetterCase)
{
    Harness h;
    std::string upper = base::joinPath(h.inst.programFolder, "GENER1.CNF");
    // After the rename to upper case, the screen still reads the company name, and the login
    // records the upper-case path.
    std::filesystem::rename(h.inst.companyFile, upper);
    auto& screen = h.companies();
    screen.visible = true;
    screen.FormActivate();
    EXPECT_EQ(screen.nombreEmpresa, "Comercial Prueba, S.A. de C.V.");
    screen.tag = 0; // as before the main window's first activation
    h.login("admin");
    EXPECT_TRUE(h.main().enabled);
    EXPECT_TRUE(h.ui.messages.empty()) << h.ui.messages.front();
    EXPECT_EQ(h.session.login.companyFile, upper);
    EXPECT_EQ(h.session.dataFolder(), h.inst.dataFolder);
}
