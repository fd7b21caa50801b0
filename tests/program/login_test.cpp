/*
 * Checks how a key typed on the company screen opens the program: a user's key, the company key,
 * wrong, empty and duplicate keys, and a missing users file. It also covers an unregistered
 * company number, the startup file that a login or a first start writes, and the table-file check
 * run at login. Each test builds its own Harness, shaping the installation through
 * fixtures::InstallOptions or by editing files on disk. Results are read from the main and company
 * windows and from the scripted UI's messages, modals and closed windows.
 */
#include "config/settings.h"
#include "harness.h"
#include "program/filecheck.h"
#include "program/windows.h"
#include "shell/access.h"
#include "shell/windownames.h"

#include <filesystem>

using program::TFormaEmpresas;

// The "mostrador" key belongs to user record 1, so both windows carry "1". The login enables the
// main window, reports nothing and closes the company screen last.
TEST(Login, UserKeyOpensCompanyWithUserNumber)
{
    Harness h;
    EXPECT_FALSE(h.main().enabled);
    h.login("mostrador");
    EXPECT_TRUE(h.main().enabled);
    EXPECT_EQ(h.main().caption, "Kaldex - Comercial Prueba, S.A. de C.V.");
    EXPECT_EQ(h.main().usuario, "1");
    EXPECT_EQ(h.companies().usuario, "1");
    EXPECT_EQ(h.session.login.dataFolder, h.inst.dataFolder);
    EXPECT_TRUE(h.ui.messages.empty()) << h.ui.messages.front();
    EXPECT_EQ(h.ui.closed.back(), shell::win::kEmpresas);
    // The company screen is shown on the first activation only.
    h.main().FormActivate();
    // The single modal is the company screen from the first activation; the extra FormActivate
    // above added none.
    EXPECT_EQ(h.ui.modals.size(), 1u);
}

// A refused key shows one message, leaves the main window disabled and keeps the company screen
// asking for a key under its placeholder name.
TEST(Login, WrongKeyKeepsScreenOpen)
{
    Harness h;
    h.login("nadie");
    EXPECT_FALSE(h.main().enabled);
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0], "Clave Incorrecta");
    EXPECT_EQ(h.companies().nombreEmpresa, "EMPRESA SIN REGISTRO");
    EXPECT_TRUE(h.companies().selectKey);
}

// A company-key login clears usuario to empty instead of keeping the "0" planted above. With no
// user, Clientes refuses with the no-session message and shows no window.
TEST(Login, CompanyKeyOpensWithoutUserAndWithoutRights)
{
    fixtures::InstallOptions o;
    o.companyKey = "empresa1";
    Harness h(o);
    h.main().usuario = "0"; // left from an earlier login
    h.login("empresa1");
    EXPECT_TRUE(h.main().enabled);
    EXPECT_EQ(h.main().usuario, "");
    h.main().Clientes1Click();
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0], shell::kMsgNoUserSession);
    EXPECT_TRUE(h.ui.shown.empty());
}

// An empty key is refused like any wrong key: the main window stays disabled and the last message
// is the wrong-key text.
TEST(Login, EmptyKeyNeverMatchesAnEmptyCompanyKey)
{
    Harness h;
    h.login("");
    EXPECT_FALSE(h.main().enabled);
    EXPECT_EQ(h.ui.messages.back(), "Clave Incorrecta");
}

// Ana (record 1) and Beto (record 2) share the key "x", with Admin at record 0. The login stops at
// the first match, so the user is "1".
TEST(Login, DuplicateKeysTakeTheFirstUser)
{
    fixtures::InstallOptions o;
    o.users = {fixtures::user("Admin", "admin", fixtures::allRights()), fixtures::user("Ana", "x", "s"),
               fixtures::user("Beto", "x", "ss")};
    Harness h(o);
    h.login("x");
    EXPECT_EQ(h.main().usuario, "1");
}

// Without the users file no user key can match, so "admin" fails. Two messages follow in order:
// the missing file, then the wrong key.
TEST(Login, MissingUsersFileAllowsOnlyTheCompanyKey)
{
    fixtures::InstallOptions o;
    o.usersFile = false;
    o.companyKey = "k";
    Harness h(o);
    h.login("admin");
    EXPECT_FALSE(h.main().enabled);
    // The trailing blank is part of the expected text.
    EXPECT_EQ(h.ui.messages[0], "El Archivo de Usuarios No Existe ");
    EXPECT_EQ(h.ui.messages[1], "Clave Incorrecta");
}

// Company 1 exists, so activation loads its data folder and name. Company 7 has no file, so the
// name becomes the not-registered text, the folder is emptied and exactly one message appears.
TEST(CompanyScreen, MissingCompanyMessages)
{
    Harness h;
    auto& c = h.companies();
    c.visible = true;
    // Activation fills rutainicio and nombreEmpresa from the selected company's file.
    c.FormActivate();
    EXPECT_EQ(c.rutainicio, h.inst.dataFolder);
    EXPECT_EQ(c.nombreEmpresa, "Comercial Prueba, S.A. de C.V.");
    c.empresa = 7;
    c.EmpresaChange();
    EXPECT_EQ(c.nombreEmpresa, "EMPRESA NO REGISTRADA");
    EXPECT_EQ(c.rutainicio, "");
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0], "La Empresa No Existe");
    // Logging into a company without a file is refused.
    c.clave = "admin";
    // The same "admin" key opens company 1 in the other tests, so the refusal here comes from the
    // missing company file.
    c.AceptarClick();
    EXPECT_FALSE(h.main().enabled);
}

// A second company file is written from the defaults with only its name line changed, and then
// company 2 is opened. The login rewrites the startup file to three lines: the program folder,
// company 2's file path and an empty line.
TEST(CompanyScreen, ReadingACompanyRewritesTheStartupFile)
{
    Harness h;
    fixtures::Installation second = h.inst;
    config::CompanyLines lines = config::defaultCompanyLines(h.inst.dataFolder);
    // Index 8 is the line that the caption shows after "Kaldex - ".
    lines[8] = "Segunda";
    config::writeCompanyFile(base::FileSystem::real(), config::companyFilePath(h.inst.programFolder, 2), lines);
    h.login("admin", 2);
    EXPECT_EQ(h.main().caption, "Kaldex - Segunda");
    auto ini = config::readTextLines(base::FileSystem::real(), h.inst.iniPath);
    ASSERT_TRUE(ini);
    // Exactly three lines, so the rewrite replaces the file rather than appending to it.
    ASSERT_EQ(ini->size(), 3u);
    EXPECT_EQ((*ini)[0], h.inst.programFolder);
    EXPECT_EQ((*ini)[1], config::companyFilePath(h.inst.programFolder, 2));
    EXPECT_EQ((*ini)[2], "");
}

// The session is built straight over an empty temp folder. Installing the windows alone creates
// the startup file, whose first line is the folder passed in, and the company screen starts on
// company 1.
TEST(Startup, FirstStartCreatesTheStartupFileWithTheCurrentFolder)
{
    fixtures::TempDir dir;
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2026, 1, 1}};
    std::string ini = dir.file("kaldex.ini");
    // The ini path does not exist yet; the session and installWindows must create it.
    shell::Session s(base::FileSystem::real(), ui, clock, ini, dir.path());
    program::installWindows(s);
    auto lines = config::readTextLines(base::FileSystem::real(), ini);
    ASSERT_TRUE(lines);
    ASSERT_GE(lines->size(), 1u);
    EXPECT_EQ((*lines)[0], dir.path());
    EXPECT_EQ(s.registry().as<TFormaEmpresas>().empresa, 1);
}

// removed is a path relative to the temp dir, or null to remove nothing; expected is the exact
// list of messages that the login must show.
struct FileCheckCase
{
    const char* removed;
    std::vector<std::string> expected;
};

TEST(FileCheck, ReportsMissingFilesWithTheirMessages)
{
    // A missing table is reported by its .dbf name, and a missing Cliente.mdx is reported as
    // Cliente.dbf. Both end in "\r" and are followed by the summary line. Detaminv.db, at the temp
    // dir root, uses a quoted name and has no summary line.
    const FileCheckCase cases[] = {
        {nullptr, {}},
        {"datos1/Poventas.dbf",
         {"El Archivo Poventas.dbf No Existe Revise su Configuración\r",
          "Uno o Más Archivos no se Encuentran Revise su Carpeta o Directorio de Trabajo"}},
        {"datos1/Cliente.mdx",
         {"El Archivo Cliente.dbf No Existe Revise su Configuración\r",
          "Uno o Más Archivos no se Encuentran Revise su Carpeta o Directorio de Trabajo"}},
        {"Detaminv.db", {"El Archivo \"Detaminv\" No Existe Revise su Configuración"}},
    };
    for (const auto& c : cases) {
        Harness h;
        if (c.removed)
            std::filesystem::remove(h.dir.file(c.removed));
        h.login("admin");
        // Missing files only produce messages: the login still enables the main window.
        EXPECT_TRUE(h.main().enabled);
        EXPECT_EQ(h.ui.messages, c.expected) << (c.removed ? c.removed : "nothing removed");
    }
    // Poventas has no production index: its missing .mdx is not reported.
    Harness h;
    EXPECT_FALSE(std::filesystem::exists(h.dir.file("datos1/Poventas.mdx")));
    // checkFiles runs on the session without a login; anyMissing stays false even though no
    // Poventas.mdx exists.
    EXPECT_FALSE(program::checkFiles(h.session).anyMissing());
}

// After renaming to FACTURAE.DBF the check still finds the table, so names are compared without
// regard to case.
TEST(FileCheck, TableNamesMatchWhateverTheirCase)
{
    Harness h;
    std::filesystem::rename(h.dir.file("datos1/Facturae.dbf"), h.dir.file("datos1/FACTURAE.DBF"));
    EXPECT_FALSE(program::checkFiles(h.session).anyMissing());
}
