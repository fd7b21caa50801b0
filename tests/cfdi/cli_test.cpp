// kaldex-cli cfdi as a script uses it: the key's password from the environment, Spanish messages
// on stderr and exit status 1 on every refusal.
#include "base/path.h"
#include "cfdi/documento.h"
#include "cli/cli_run.h"
#include "fixtures/fixtures.h"
#include "referencia.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace cfditest;

namespace {

// Before each test the demo command writes a company with --registros 24 into a fresh temporary
// folder. Every cfdi command below depends on it.
class Cli : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(runCli("demo '" + dir.path() + "' --registros 24", false).exitCode, 0); }

    // Each command uses that folder's kaldex.ini and company 1, with KALDEX_CLAVE=admin.
    // KALDEX_CSD_CLAVE is set only when clave is non-empty, so an empty clave tests the refusal
    // when the key's password is absent.
    CliResult cfdi(const std::string& args, const std::string& clave = "12345678a")
    {
        return runCli("--ini '" + dir.file("kaldex.ini") + "' cfdi " + args + " --empresa 1", true,
                      "KALDEX_CLAVE=admin" + (clave.empty() ? std::string() : " KALDEX_CSD_CLAVE=" + clave));
    }
    std::string configura()
    {
        // The issuer with the test certificate and key, and the test stamping tool called with the
        // {entrada} and {salida} placeholders.
        return "configura --rfc EKU9003173C9 --nombre 'ESCUELA KEMPER URGATE' --regimen 601 --cp 86000 --cer '" +
               datos("certs/EKU9003173C9.cer") + "' --key '" + datos("certs/EKU9003173C9.key") + "' --timbrado '" +
               KALDEX_TIMBRADOR_PRUEBA + "' --arg '{entrada}' --arg '{salida}'";
    }

    fixtures::TempDir dir;
};

TEST_F(Cli, ConfiguraGeneraValidaYTimbra)
{
    // Wrong password, then none, then the right one. Only the last stores the configuration.
    CliResult r = cfdi(configura(), "equivocada");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "La contraseña de la llave privada (CSD) no es correcta\n");
    r = cfdi(configura(), "");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("KALDEX_CSD_CLAVE"), std::string::npos) << r.output;
    r = cfdi(configura());
    ASSERT_EQ(r.exitCode, 0) << r.output;

    // Invoice 1 is read from the demo's datos1 folder to learn its customer and its lines.
    auto doc = cfdi::leeDocumento(base::FileSystem::real(), dir.file("datos1"), cfdi::TipoDocumento::Factura, 1);
    ASSERT_TRUE(doc);
    r = cfdi("genera factura 1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("El cliente " + doc->cliente + " no tiene datos fiscales"), std::string::npos) << r.output;

    // A four-digit postal code is refused with exit 1. The same customer with 37469 is accepted.
    r = cfdi("cliente " + doc->cliente + " --nombre 'CLIENTE DE PRUEBA' --regimen 612 --cp 1234 --uso G03");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "El código postal fiscal del cliente debe tener 5 dígitos: \"1234\"\n");
    ASSERT_EQ(
        cfdi("cliente " + doc->cliente + " --nombre 'CLIENTE DE PRUEBA' --regimen 612 --cp 37469 --uso G03").exitCode,
        0);
    // Every product on the invoice gets SAT keys, or generation would be refused again.
    for (const auto& l : doc->lineas)
        ASSERT_EQ(cfdi("producto '" + l.clave + "' --clave-sat 27111700 --unidad H87").exitCode, 0);

    const std::string salida = dir.file("factura1.xml");
    r = cfdi("genera factura 1 --salida '" + salida + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(erroresEsquema(leeArchivo(salida)), "");
    r = cfdi("valida '" + salida + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, salida + ": válido\n");

    // One changed amount: the check names the field, and the seal no longer verifies.
    std::string xml = leeArchivo(salida);
    // The 8 characters ` Total="` become ` Total="9`, so a total such as 100.00 reads 9100.00. The
    // validation then reports the field and a seal that no longer matches.
    xml.replace(xml.find(" Total=\""), 8, " Total=\"9");
    std::ofstream(dir.file("alterada.xml")) << xml;
    r = cfdi("valida '" + dir.file("alterada.xml") + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("Comprobante, Total: dice 9"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Comprobante, Sello: el sello no corresponde"), std::string::npos) << r.output;

    // Without --salida the XML joins the queue, which the stamping tool then empties.
    ASSERT_EQ(cfdi("genera factura 1").exitCode, 0);
    r = cfdi("pendientes");
    // One line, tab-separated: type I, number 1, state, and the queue path with the number padded
    // to six digits.
    EXPECT_EQ(r.output, "I\t1\tpor timbrar\tcfdi/por_timbrar/I-000001.xml\n");
    r = cfdi("timbra");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("I 1: timbrado, UUID "), std::string::npos) << r.output;
    EXPECT_EQ(cfdi("pendientes").output, "No hay comprobantes pendientes\n");
    // An unknown document kind, "nada", is refused.
    EXPECT_EQ(cfdi("genera nada 1").exitCode, 1);
}

} // namespace
