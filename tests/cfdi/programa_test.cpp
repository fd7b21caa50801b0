// The provider's tools run with an argument list: values holding blanks or shell characters
// reach the program whole and untouched.
#include "cfdi/programa.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(Programa, ArgumentosLleganEnterosYSinShell)
{
    fixtures::TempDir dir;
    // printf reuses the format "%s|" for each remaining argument, so the output is every argument
    // followed by |. The placeholder with no value, {desconocido}, passes through literally.
    const auto args = cfdi::sustituye({"%s|", "{entrada}", "{salida}", "{desconocido}"},
                                      {{"entrada", "a b; touch " + dir.file("x")}, {"salida", "$(id) `id` *"}});
    ASSERT_EQ(args.size(), 4u);
    cfdi::Ejecucion e = cfdi::ejecuta("printf", args, dir.file("salida.log"));
    EXPECT_EQ(e.codigo, 0);
    EXPECT_EQ(e.salida, "a b; touch " + dir.file("x") + "|$(id) `id` *|{desconocido}|");
    // If any argument had gone through a shell, the touch would have created x.
    EXPECT_FALSE(std::ifstream(dir.file("x")).good()) << "nothing was run by a shell";
}

TEST(Programa, ProgramaInexistenteOFallido)
{
    fixtures::TempDir dir;
    cfdi::Ejecucion e = cfdi::ejecuta(dir.file("no-existe"), {}, dir.file("log"));
    EXPECT_EQ(e.codigo, -1);
    // rfind(…, 0) == 0 checks that the output starts with the message. The exit status of false,
    // 1, comes back as the code.
    EXPECT_EQ(e.salida.rfind("No se pudo ejecutar " + dir.file("no-existe"), 0), 0u) << e.salida;
    e = cfdi::ejecuta("false", {}, dir.file("log"));
    EXPECT_EQ(e.codigo, 1);
}

} // namespace
