// kaldex-cli entrar: the login of the company screen, from a script.
#include "base/fs.h"
#include "cli_run.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

TEST(EntrarCommand, OpensACompanyOrSaysWhyNot)
{
    fixtures::TempDir dir;
    fixtures::Installation inst = fixtures::makeInstallation(dir.path());
    const std::string ini = "--ini '" + inst.iniPath + "' ";

    CliResult ok = runCli(ini + "entrar --empresa 1 --clave mostrador", false);
    EXPECT_EQ(ok.exitCode, 0);
    // A login prints the company's name and then its number.
    EXPECT_EQ(ok.output, "Comercial Prueba, S.A. de C.V.\n1\n");

    struct Case
    {
        const char* arguments;
        const char* message;
    } refused[] = {
        {"entrar --empresa 1 --clave nadie", "Clave Incorrecta"},
        {"entrar --empresa 2 --clave admin", "La Empresa No Existe"},
        {"entrar --empresa 0 --clave admin", "La Empresa No Existe"},
    };
    // A wrong key, company 2 and company 0 each exit with 1, with the message on stderr.
    for (const auto& c : refused) {
        CliResult r = runCli(ini + c.arguments, true);
        EXPECT_EQ(r.exitCode, 1) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << ": " << r.output;
    }
    // env -u removes KALDEX_CLAVE for this run, so no key from the surrounding environment can
    // take the place of the missing --clave. The refusal names the flag.
    CliResult noKey = runCli(ini + "entrar --empresa 1", true, "-u KALDEX_CLAVE");
    EXPECT_EQ(noKey.exitCode, 1);
    EXPECT_NE(noKey.output.find("--clave"), std::string::npos) << noKey.output;
}

TEST(EntrarCommand, TheCompanyMayComeBeforeTheCommandAndTheKeyFromTheEnvironment)
{
    fixtures::TempDir dir;
    fixtures::Installation inst = fixtures::makeInstallation(dir.path());
    const std::string ini = "--ini '" + inst.iniPath + "' ";

    // --empresa and --clave placed before the command name give the same output as when placed
    // after it.
    CliResult before = runCli(ini + "--empresa 1 --clave mostrador entrar", false);
    EXPECT_EQ(before.exitCode, 0);
    EXPECT_EQ(before.output, "Comercial Prueba, S.A. de C.V.\n1\n");

    // A key in the environment keeps it out of the process list.
    CliResult fromEnvironment = runCli(ini + "--empresa 1 entrar", false, "KALDEX_CLAVE=mostrador");
    EXPECT_EQ(fromEnvironment.exitCode, 0);
    EXPECT_EQ(fromEnvironment.output, before.output);

    // A key typed on the line wins over the environment's.
    CliResult typed = runCli(ini + "--empresa 1 --clave nadie entrar", true, "KALDEX_CLAVE=mostrador");
    EXPECT_EQ(typed.exitCode, 1);
    // The wrong typed key is refused even though the environment holds the right one.
    EXPECT_EQ(typed.output, "Clave Incorrecta\n");
}

TEST(EntrarCommand, AMissingStartUpFileIsNamedOnceAndNotCreated)
{
    fixtures::TempDir dir;
    base::FileSystem& fs = base::FileSystem::real();
    fs.makeDirectories(dir.file("casa"));
    // HOME points at an empty folder, so the default start-up file, .kaldex.ini in that folder, is
    // not there.
    const std::string home = "HOME='" + dir.file("casa") + "'";

    // Without --ini the start-up file of the home folder is meant.
    CliResult r = runCli("entrar --empresa 1 --clave admin", true, home);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output,
              "El Archivo de Inicio " + dir.file("casa/.kaldex.ini") + " No Existe (indique otro con --ini ARCHIVO)\n");
    // The refused login leaves the home folder as empty as it was.
    EXPECT_TRUE(fs.list(dir.file("casa")).empty()) << "a failed login created files";

    // A missing file named with --ini is also named in the message, and it is not created.
    r = runCli("--ini '" + dir.file("otro.ini") + "' entrar --empresa 1 --clave admin", true, home);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(dir.file("otro.ini")), std::string::npos) << r.output;
    EXPECT_FALSE(fs.exists(dir.file("otro.ini")));
}

TEST(EntrarCommand, AMissingCompanyIsSaidOnce)
{
    fixtures::TempDir dir;
    fixtures::Installation inst = fixtures::makeInstallation(dir.path());
    CliResult r = runCli("--ini '" + inst.iniPath + "' entrar --empresa 7 --clave admin", true);
    EXPECT_EQ(r.exitCode, 1);
    // The exact output is a single line, so the refusal is printed once.
    EXPECT_EQ(r.output, "La Empresa No Existe\n");
}
