// kaldex-cli valida: "valido" on standard output, or the reason on the error output with exit 1.
#include "cli_run.h"

#include <gtest/gtest.h>

namespace {

TEST(ValidaCommand, SaysValidOrWhy)
{
    struct Case
    {
        const char* arguments;
        int exitCode;
        const char* output; // standard output and error output together
    } cases[] = {
        {"valida rfc GODE561231GR8", 0, "valido\n"},
        {"valida rfc XAXX010101000", 0, "valido\n"},
        {"valida curp HEGG560427MVZRRL04", 0, "valido\n"},
        {"valida rfc GODE561231GR7", 1, "El dígito verificador del R.F.C. no corresponde: dice 7 y debería ser 8\n"},
        {"valida curp HEGG560427MQQRRL03", 1, "La entidad de nacimiento de la C.U.R.P. no existe: QQ\n"},
        {"valida rfc ''", 1, "El R.F.C. está vacío\n"},
        {"valida nss 123", 1, "Uso: kaldex-cli valida rfc|curp VALOR\n"},
        {"valida rfc", 1, "Uso: kaldex-cli valida rfc|curp VALOR\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        CliResult run = runCli(c.arguments, true);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.output, c.output);
    }
    // The reason goes to the error output only.
    EXPECT_EQ(runCli("valida rfc GODE561231GR7", false).output, "");
}

} // namespace
