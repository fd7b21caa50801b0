// kaldex-cli entrar: the login of the company screen, from a script.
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
    for (const auto& c : refused) {
        CliResult r = runCli(ini + c.arguments, true);
        EXPECT_EQ(r.exitCode, 1) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << ": " << r.output;
    }
    EXPECT_EQ(runCli(ini + "entrar --empresa 1", false).exitCode, 2);
}
