/*
 * Checks the main window's commands against user rights and the administrator key. Each case
 * builds a Harness from InstallOptions that list users with 40-character rights strings of 's' and
 * 'n'. It logs in through the company screen and runs a command found by its handler name through
 * a member pointer. It then reads what the scripted Ui recorded: windows shown, modal screens in
 * order, and messages. A user's number is the record position in the users file, and each right is
 * the character at a 1-based position in that user's string.
 */
#include "config/users.h"
#include "harness.h"
#include "browser/catalogo.h"
#include "shell/access.h"
#include "shell/windownames.h"
#include "store/catalog.h"

#include <set>

// right is the 1-based position checked, and copiesUsuario says whether the opened window receives
// the logged-in user's number.
struct ModuleCase
{
    const char* handler;
    const char* window;
    int right;
    bool copiesUsuario;
};

// Every module command opens its window only with the right at its position.
TEST(MainCommands, ModuleCommandsFollowTheirRights)
{
    const ModuleCase cases[] = {
        {"Clientes1Click", shell::win::kClientes, 1, true},
        {"Vendedores1Click", shell::win::kVendedor, 2, true},
        {"Proveedores1Click", shell::win::kProveedo, 3, true},
        {"Facturacin2Click", shell::win::kFactura, 4, true},
        {"Compras1Click", shell::win::kCompras, 5, true},
        {"xCliente1Click", shell::win::kConsultaCobranza, 6, true},
        {"xFactura1Click", shell::win::kCxCDetalle, 6, false},
        {"Proveedor1Click", shell::win::kConsultaCuePagar, 7, false},
        {"xCompra1Click", shell::win::kCxPDetalle, 7, false},
        {"Producto1Click", shell::win::kInventario, 8, true},
        {"Movimientos1Click", shell::win::kMovimientosInventario, 9, true},
    };
    for (const auto& c : cases) {
        std::string only(40, 'n');
        // Only position right - 1 is turned on, so with right 1 the string is "snnn...".
        only[c.right - 1] = 's';
        fixtures::InstallOptions o;
        o.users = {fixtures::user("Admin", "admin", fixtures::allRights()), fixtures::user("Con", "con", only),
                   fixtures::user("Sin", "sin", std::string(40, 's').replace(c.right - 1, 1, "n"))};
        const program::MainCommand* command = program::findCommand(c.handler);
        ASSERT_NE(command, nullptr) << c.handler;

        Harness granted(o);
        // Windows that open their tables on activation need real ones, not the stand-ins.
        store::createCompanyTables(base::FileSystem::real(), granted.inst.dataFolder);
        granted.login("con");
        (granted.main().*(command->run))();
        EXPECT_TRUE(granted.ui.messages.empty()) << c.handler;
        ASSERT_EQ(granted.ui.shown.size(), 1u) << c.handler;
        EXPECT_EQ(granted.ui.shown[0], c.window);
        // Con is the second record, number 1, so windows that copy the user get "1".
        EXPECT_EQ(granted.session.registry().get(c.window).usuario, c.copiesUsuario ? "1" : "") << c.handler;

        Harness refused(o);
        refused.login("sin");
        (refused.main().*(command->run))();
        EXPECT_TRUE(refused.ui.shown.empty()) << c.handler;
        ASSERT_EQ(refused.ui.messages.size(), 1u) << c.handler;
        EXPECT_EQ(refused.ui.messages[0], "No Se Tiene Acceso...");
    }
}

TEST(MainCommands, RightsEdgeCases)
{
    fixtures::InstallOptions o;
    o.users = {fixtures::user("Admin", "admin", fixtures::allRights()), fixtures::user("Corto", "corto", "ssssssssss")};
    Harness h(o);
    h.login("corto");
    // A user number with no record: no access and no message.
    h.main().usuario = "2";
    h.main().Clientes1Click();
    EXPECT_TRUE(h.ui.messages.empty());
    EXPECT_TRUE(h.ui.shown.empty());
    // A rights string of ten characters grants nothing beyond position 10.
    h.main().usuario = "1";
    EXPECT_TRUE(shell::hasRight(h.session, "1", 10));
    // Position 11 lies past the ten characters, and the refusal from hasRight itself shows the
    // same message the commands show.
    EXPECT_FALSE(shell::hasRight(h.session, "1", 11));
    EXPECT_EQ(h.ui.messages.back(), "No Se Tiene Acceso...");
}

TEST(MainCommands, RightsFollowTheRecordPositionAfterADeletion)
{
    fixtures::InstallOptions o;
    o.users = {fixtures::user("U0", "k0", fixtures::allRights()), fixtures::user("U1", "k1", "s"),
               fixtures::user("U2", "k2", "s"), fixtures::user("U3", "k3", "n"), fixtures::user("U4", "k4", "s")};
    Harness h(o);
    config::UsersFile users(base::FileSystem::real(), h.inst.programFolder);
    // Removes the record at position 2, U2, so U3 and U4 each move down one place.
    ASSERT_TRUE(users.removeAt(2));
    h.login("k3");
    // The former user 3 keeps number 3, so the record now at position 3 (former user 4) decides.
    EXPECT_EQ(h.main().usuario, "3");
    h.main().Clientes1Click();
    // U3 logs in with k3 and keeps number 3; the record now at position 3 is U4 with "s", so
    // Clientes opens even though U3's own string is "n".
    EXPECT_EQ(h.ui.shown, std::vector<std::string>{shell::win::kClientes});
}

TEST(MainCommands, AdministratorGate)
{
    struct Case
    {
        const char* handler;
        const char* key;
        std::vector<std::string> messages;
        std::vector<std::string> modals;
    };
    const Case cases[] = {
        {"Respaldos1Click", "admin", {}, {shell::win::kEmpresas, shell::win::kAdministrador, shell::win::kRespaldo}},
        {"Respaldos1Click",
         "mala",
         {"No se Tiene Acceso a este Módulo"},
         {shell::win::kEmpresas, shell::win::kAdministrador}},
        {"ReindexadodeDatos1Click", nullptr, {}, {shell::win::kEmpresas, shell::win::kAdministrador}},
        {"General1Click",
         "mala",
         {"No se Tienen Acceso a este Módulo"},
         {shell::win::kEmpresas, shell::win::kAdministrador}},
        {"General1Click",
         "admin",
         {},
         {shell::win::kEmpresas, shell::win::kAdministrador, shell::win::kConfiguracionGeneral}},
    };
    for (const auto& c : cases) {
        Harness h;
        h.login("admin");
        h.answerAdministrator(c.key);
        // A modal hook is set only when a key is given and no message is expected, which makes the
        // last listed modal the command's own screen; that screen must open with tag 0.
        std::string target = c.messages.empty() && c.key ? c.modals.back() : "";
        if (!target.empty())
            h.ui.onModal(target, [](shell::Window& w) { EXPECT_EQ(w.tag, 0); });
        (h.main().*(program::findCommand(c.handler)->run))();
        EXPECT_EQ(h.ui.messages, c.messages) << c.handler;
        EXPECT_EQ(h.ui.modals, c.modals) << c.handler;
        // The administrator screen's tag is back at 0 after each command, whatever the key or a
        // cancel.
        EXPECT_EQ(h.session.registry().get(shell::win::kAdministrador).tag, 0);
        EXPECT_TRUE(h.ui.allAnswersUsed());
    }
}

TEST(MainCommands, GeneralSettingsAlsoNeedsRightTen)
{
    std::string rights = fixtures::allRights();
    // Index 9 is right 10; with it off, even the correct administrator key ends in the rights
    // message, and the general settings screen never opens.
    rights[9] = 'n';
    fixtures::InstallOptions o;
    o.users = {fixtures::user("Admin", "admin", fixtures::allRights()), fixtures::user("Ana", "ana", rights)};
    Harness h(o);
    h.login("ana");
    h.answerAdministrator("admin");
    h.main().General1Click();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"No Se Tiene Acceso..."});
    EXPECT_EQ(h.ui.modals.back(), shell::win::kAdministrador);
}

TEST(MainCommands, BrowserCommandsNameTheirTableAndColumns)
{
    Harness h;
    h.login("admin");
    // Opens the catalogue browser set to FacturaE.dbf, these columns and NOMDI_F as its preview
    // field.
    h.main().Facturacin1Click();
    auto& browser = h.session.registry().as<browser::TFormaCatalogo>();
    EXPECT_EQ(browser.table, "FacturaE.dbf");
    EXPECT_EQ(browser.columns, "CLDOC_F,NOMBR_F,CLVEN_F,CTOVE_F,FEDOC_F,IMTOD_F,NOMDI_F");
    EXPECT_EQ(browser.previewField, "NOMDI_F");
    EXPECT_EQ(h.ui.shown.back(), shell::win::kCatalogo);
}

TEST(MainCommands, EndingAsksVisibleEditingWindowsAndMarksExit)
{
    Harness h;
    h.login("admin");
    h.main().Vendedores1Click();
    // Ending shows the visible editing window again, which is why kVendedor appears twice, and
    // then sets botonSalirTag to 1000 and ended.
    h.main().Salir1Click();
    EXPECT_EQ(h.main().botonSalirTag, 1000);
    EXPECT_TRUE(h.main().ended);
    EXPECT_EQ(h.ui.shown, (std::vector<std::string>{shell::win::kVendedor, shell::win::kVendedor}));
}

TEST(MainCommands, TheCurrencyWindowsAreReachableFromOpciones)
{
    struct Case
    {
        void (program::TFormaPrincipal::*command)();
        const char* window;
    } cases[] = {{&program::TFormaPrincipal::ValorDiariodeDivisas1Click, shell::win::kDivisaDiaria},
                 {&program::TFormaPrincipal::TotalesporDivisas1Click, shell::win::kTotales}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Harness h;
        h.login("admin");
        bool shown = false;
        // These commands are called through direct member pointers, and the hook records that
        // their window came up as a modal screen.
        h.ui.onModal(c.window, [&](shell::Window&) { shown = true; });
        (h.main().*c.command)();
        EXPECT_TRUE(shown);
    }
}

TEST(MainCommands, EveryCommandHasAUniqueHandlerAndShortcut)
{
    std::set<std::string> handlers, shortcuts;
    for (const auto& c : program::mainCommands()) {
        EXPECT_TRUE(handlers.insert(c.handler).second) << c.handler;
        // Commands with an empty shortcut are skipped, so only the non-empty shortcuts must
        // differ.
        if (*c.shortcut) {
            EXPECT_TRUE(shortcuts.insert(c.shortcut).second) << c.shortcut;
        }
    }
}

TEST(Registry, CreatesWindowsInTheStartupOrder)
{
    Harness h;
    auto all = h.session.registry().all();
    // The registry holds the main window plus every start-up window, in start-up order: main
    // first, kConProduct next, kVerificaRegistros last.
    ASSERT_EQ(all.size(), 1 + program::windowCatalog().startup().size());
    EXPECT_EQ(all[0]->className(), shell::win::kPrincipal);
    EXPECT_EQ(all[1]->className(), shell::win::kConProduct);
    EXPECT_EQ(all.back()->className(), shell::win::kVerificaRegistros);
    EXPECT_EQ(h.session.registry().find(shell::win::kEmpresas)->caption, "Empresa");
    // kConfiguracionGeneral is not among the windows created at start.
    EXPECT_EQ(h.session.registry().find(shell::win::kConfiguracionGeneral), nullptr);
}
