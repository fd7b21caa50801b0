// The authority's two sealed samples: our original string equals the one its transformation
// gives, and our seal with the test key equals theirs, byte for byte.
#include "cfdi/cadena.h"
#include "cfdi/csd.h"
#include "cfdi/nodo.h"
#include "referencia.h"

#include <gtest/gtest.h>

using namespace cfditest;

namespace {

// A sample XML file and the file holding its expected original string, both under samples/.
struct Muestra
{
    const char* xml;
    const char* cadena;
};

class Muestras : public ::testing::TestWithParam<Muestra>
{};

TEST_P(Muestras, CadenaYSelloSeReproducen)
{
    const std::string xml = leeArchivo(datos(std::string("samples/") + GetParam().xml));
    const std::string esperada = leeArchivo(datos(std::string("samples/") + GetParam().cadena));
    const cfdi::Nodo c = cfdi::leeXml(xml);

    const std::string cadena = cfdi::cadenaOriginal(c);
    EXPECT_EQ(cadena, esperada);
    EXPECT_EQ(cadena, cadenaXslt(xml));

    auto key = cfdi::LlavePrivada::abre(leeArchivo(datos("certs/EKU9003173C9.key")), password());
    // The new signature is compared with the sample's Sello byte for byte, which requires signing
    // to give the same result each time for one key and text.
    EXPECT_EQ(key.firma(cadena), c.valor("Sello"));

    // The certificate embedded in the sample, not the file on disk, must report the sample's
    // NoCertificado.
    auto cer = cfdi::Certificado::deBase64(c.valor("Certificado"));
    EXPECT_EQ(cer.numero(), c.valor("NoCertificado"));
    EXPECT_TRUE(cer.verifica(cadena, c.valor("Sello")));
    std::string alterada = cadena;
    // Swapping the eleventh character between 1 and 2 always changes the text, so the seal must
    // stop verifying.
    alterada[10] = alterada[10] == '1' ? '2' : '1';
    EXPECT_FALSE(cer.verifica(alterada, c.valor("Sello")));
}

INSTANTIATE_TEST_SUITE_P(Referencia, Muestras,
                         ::testing::Values(Muestra{"cfdi40-valid.xml", "cfdi40-valid.cadena.txt"},
                                           Muestra{"cfdi40-pago20-valid.xml", "cfdi40-pago20-valid.cadena.txt"}));

TEST(Muestras, CadenaDelTimbre)
{
    const cfdi::Nodo c = cfdi::leeXml(leeArchivo(datos("samples/cfdi40-valid.xml")));
    const cfdi::Nodo* tfd = c.busca("cfdi:Complemento/tfd:TimbreFiscalDigital");
    ASSERT_NE(tfd, nullptr);
    // The stamp's original string is built from the TimbreFiscalDigital node alone and verified
    // against the stamping certificate.
    const std::string cadena = cfdi::cadenaTimbre(*tfd);
    EXPECT_EQ(cadena, leeArchivo(datos("samples/cfdi40-valid.tfd-cadena.txt")));
    auto pac = cfdi::Certificado::deDer(leeArchivo(datos("certs/30001000000500003456.cer")));
    EXPECT_TRUE(pac.verifica(cadena, tfd->valor("SelloSAT")));
}

TEST(Muestras, EscritasDeNuevoSiguenValidasYConLaMismaCadena)
{
    for (const char* name : {"samples/cfdi40-valid.xml", "samples/cfdi40-pago20-valid.xml"}) {
        const std::string original = leeArchivo(datos(name));
        // After a read and rewrite through Nodo, each sample must stay schema-valid and give the
        // same reference original string as the file itself.
        const std::string escrita = cfdi::escribeXml(cfdi::leeXml(original));
        EXPECT_EQ(erroresEsquema(escrita), "") << name;
        EXPECT_EQ(cadenaXslt(escrita), cadenaXslt(original)) << name;
    }
}

TEST(Certificado, DatosDelCertificadoDePrueba)
{
    auto cer = cfdi::Certificado::deDer(leeArchivo(datos("certs/EKU9003173C9.cer")));
    EXPECT_EQ(cer.numero(), "30001000000500003416");
    EXPECT_EQ(cer.rfc(), "EKU9003173C9");
    EXPECT_EQ(cer.validoDesde(), "2023-05-18T11:43:51");
    EXPECT_EQ(cer.validoHasta(), "2027-05-18T11:43:51");
    // Both bounds are checked: one second before the start and one day after the end are rejected.
    EXPECT_TRUE(cer.vigenteEn("2026-12-12T10:00:00"));
    EXPECT_FALSE(cer.vigenteEn("2027-05-19T00:00:00"));
    EXPECT_FALSE(cer.vigenteEn("2023-05-17T23:59:59"));
}

TEST(Certificado, LlaveConOtraContrasenaSeRechaza)
{
    const std::string der = leeArchivo(datos("certs/EKU9003173C9.key"));
    try {
        cfdi::LlavePrivada::abre(der, "otra");
        FAIL() << "la llave abrió con otra contraseña";
    } catch (const cfdi::ErrorSello& e) {
        EXPECT_STREQ(e.what(), "La contraseña de la llave privada (CSD) no es correcta");
    }
    // Input that is not key or certificate data at all also raises ErrorSello, not another
    // exception.
    EXPECT_THROW(cfdi::LlavePrivada::abre("no es una llave", password()), cfdi::ErrorSello);
    EXPECT_THROW(cfdi::Certificado::deDer("no es un certificado"), cfdi::ErrorSello);
}

TEST(Certificado, LlaveDeOtroCertificadoNoCorresponde)
{
    auto key = cfdi::LlavePrivada::abre(leeArchivo(datos("certs/EKU9003173C9.key")), password());
    EXPECT_TRUE(key.corresponde(cfdi::Certificado::deDer(leeArchivo(datos("certs/EKU9003173C9.cer")))));
    EXPECT_FALSE(key.corresponde(cfdi::Certificado::deDer(leeArchivo(datos("certs/30001000000500003456.cer")))));
}

} // namespace
