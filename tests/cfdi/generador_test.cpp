// The CFDI of a document: amounts by the authority's rounding rules (a table of cases), checked
// against its schemas and its own original-string transformation, sealed and verified; and the
// faults that must stop a CFDI before it is written.
#include "cfdi/cadena.h"
#include "cfdi/csd.h"
#include "cfdi/generador.h"
#include "cfdi/validacion.h"
#include "referencia.h"

#include <gtest/gtest.h>

using namespace cfditest;
using cfdi::Cifra;

namespace {

// Unwraps Cifra::lee with value(), so every decimal literal in the cases must be one lee accepts,
// or building the input fails before any amount is computed.
Cifra n(const char* text)
{
    return Cifra::lee(text).value();
}

// Issuer shared by every case. Its RFC is the one in the test certificate loaded by sello(), and
// the CertificadoDeOtroRfc case replaces it to break that match.
cfdi::DatosEmisor emisorDePrueba()
{
    cfdi::DatosEmisor e;
    e.rfc = "EKU9003173C9";
    e.nombre = "ESCUELA KEMPER URGATE";
    e.regimen = "601";
    e.codigoPostal = "86000";
    return e;
}

// One input line as decimal texts: quantity, unit price and the line's discount in percent, as
// DescuentoDeLinea shows (10 takes 3.33 off 33.33).
struct LineaCaso
{
    const char* cantidad;
    const char* precio;
    const char* descuento;
};

// The inputs of a rounding case and the four amounts the Comprobante must carry as exact strings.
// Defaults are 16 % VAT, no document discounts, and pesos at rate 1.
struct Caso
{
    const char* nombre;
    std::vector<LineaCaso> lineas;
    const char* iva = "16";
    const char* comercial = "0";
    const char* financiero = "0";
    const char* moneda = "MXN";
    const char* tipoCambio = "1";
    // Expected.
    const char* subtotal;
    const char* descuento; // "" = no Descuento attribute
    const char* impuestos;
    const char* total;
};

// Date, folio and customer are fixed, so only the case's numbers vary. Each line becomes product
// P1, P2, … with its own catalog entry, so erasing one entry, as DatosFaltantes does with P2,
// leaves exactly that line without keys.
cfdi::Entrada entrada(const Caso& c)
{
    cfdi::Entrada in;
    in.emisor = emisorDePrueba();
    in.cliente = cfdi::DatosCliente{"MUNICIPIO DE CUAUTITLAN IZCALLI", "603", "54700", "G03", ""};
    in.moneda = c.moneda;
    in.fechaHora = "2026-12-12T10:30:00";
    cfdi::Documento& d = in.documento;
    d.numero = 17;
    d.cliente = "C0001";
    d.nombre = "MUNICIPIO DE CUAUTITLAN IZCALLI";
    d.rfc = "MCI-730624-9Y1";
    d.fecha = {2026, 12, 12};
    d.iva = n(c.iva);
    d.descuentoComercial = n(c.comercial);
    d.descuentoFinanciero = n(c.financiero);
    d.tipoCambio = n(c.tipoCambio);
    int i = 0;
    for (const auto& l : c.lineas) {
        // The pre-increment makes the first key P1.
        std::string key = "P" + std::to_string(++i);
        d.lineas.push_back({key, "Producto " + key, "PZA", n(l.cantidad), n(l.precio), n(l.descuento)});
        in.productos[key] = {"52161557", "H87", "02"};
    }
    return in;
}

struct Sello
{
    // Both files are read, and the key is opened with the password from the test data, the first
    // time sello() is called, so a missing or wrong file throws in the first test that seals.
    cfdi::Certificado cer = cfdi::Certificado::deDer(leeArchivo(datos("certs/EKU9003173C9.cer")));
    cfdi::LlavePrivada key = cfdi::LlavePrivada::abre(leeArchivo(datos("certs/EKU9003173C9.key")), password());
};

// A function-local static, so the certificate and key are parsed once and reused by every later
// test in the process.
Sello& sello()
{
    static Sello s;
    return s;
}

class Redondeo : public ::testing::TestWithParam<Caso>
{};

// Checks the amounts on the unsealed node first. It then seals, writes the XML and requires four
// separate things to agree: the schema, our original string against the reference XSLT, the seal
// against that string, and the program's own validators on the XML read back.
TEST_P(Redondeo, ImportesYCfdiValido)
{
    const Caso& c = GetParam();
    cfdi::Nodo comp = cfdi::generaComprobante(entrada(c));
    EXPECT_EQ(comp.valor("SubTotal"), c.subtotal);
    EXPECT_EQ(comp.valor("Descuento"), c.descuento);
    // The previous check passes with "" whether Descuento is missing or empty, so tiene also
    // requires it to be absent exactly when no discount is expected.
    EXPECT_EQ(comp.tiene("Descuento"), std::string(c.descuento) != "");
    ASSERT_NE(comp.hijo("cfdi:Impuestos"), nullptr);
    EXPECT_EQ(comp.hijo("cfdi:Impuestos")->valor("TotalImpuestosTrasladados"), c.impuestos);
    EXPECT_EQ(comp.valor("Total"), c.total);
    EXPECT_EQ(comp.valor("Moneda"), c.moneda);
    // TipoCambio must be present for any currency other than MXN and absent for pesos.
    EXPECT_EQ(comp.tiene("TipoCambio"), std::string(c.moneda) != "MXN");

    // The XSLT comparison and both validators work on the written text, not on comp, so any
    // difference between the node and its serialized form fails here.
    cfdi::sella(comp, sello().cer, sello().key);
    const std::string xml = cfdi::escribeXml(comp);
    EXPECT_EQ(erroresEsquema(xml), "");
    const std::string cadena = cfdi::cadenaOriginal(comp);
    EXPECT_EQ(cadena, cadenaXslt(xml));
    EXPECT_TRUE(sello().cer.verifica(cadena, comp.valor("Sello")));
    EXPECT_EQ(cfdi::revisaComprobante(cfdi::leeXml(xml)), std::vector<std::string>{});
    EXPECT_EQ(cfdi::revisaSello(cfdi::leeXml(xml)), "");
}

// Traces: DescuentoDeLinea taxes 33.33 − 3.33 = 30.00 at 16 % for 4.80.
// DescuentoDeLineaYDelDocumento takes 15 % of 59.97 (8.9955 → 9.00), then 3 % of the remaining
// 301.47 (9.04), for 18.04; 16 % of the 292.43 left gives 46.79. Dolares keeps the dollar amounts
// (59.97 × 0.16 = 9.5952 → 9.60) whatever the rate. YenesSinDecimales writes 999.99 as 1000.
// TasaFronteriza gives 99.99 × 0.08 = 7.9992 → 8.00, and TasaCero still writes 0.00.
INSTANTIATE_TEST_SUITE_P(
    Casos, Redondeo,
    ::testing::Values(Caso{.nombre = "UnaLinea",
                           .lineas = {{"1", "100", "0"}},
                           .subtotal = "100.00",
                           .descuento = "",
                           .impuestos = "16.00",
                           .total = "116.00"},
                      // 10 × 3.333 with 10 %: the window's 29.997 becomes Importe 33.33 less 3.33.
                      Caso{.nombre = "DescuentoDeLinea",
                           .lineas = {{"10", "3.333", "10"}},
                           .subtotal = "33.33",
                           .descuento = "3.33",
                           .impuestos = "4.80",
                           .total = "34.80"},
                      // The tax is rounded per concept: seven taxes of 0.008 are 0.07, not 0.056 → 0.06.
                      Caso{.nombre = "MuchasLineasDeCentavos",
                           .lineas = {{"1", "0.05", "0"},
                                      {"1", "0.05", "0"},
                                      {"1", "0.05", "0"},
                                      {"1", "0.05", "0"},
                                      {"1", "0.05", "0"},
                                      {"1", "0.05", "0"},
                                      {"1", "0.05", "0"}},
                           .subtotal = "0.35",
                           .descuento = "",
                           .impuestos = "0.07",
                           .total = "0.42"},
                      // 10 % commercial then 5 % financial: 100.00 + 45.00 spread over the lines.
                      Caso{.nombre = "DescuentosDelDocumento",
                           .lineas = {{"1", "600", "0"}, {"2", "200", "0"}},
                           .comercial = "10",
                           .financiero = "5",
                           .subtotal = "1000.00",
                           .descuento = "145.00",
                           .impuestos = "136.80",
                           .total = "991.80"},
                      // 10.00 over three equal lines: 3.34 + 3.33 + 3.33, the cent left by rounding on one line.
                      Caso{.nombre = "RestoDelReparto",
                           .lineas = {{"1", "33.33", "0"}, {"1", "33.33", "0"}, {"1", "33.33", "0"}},
                           .comercial = "10",
                           .subtotal = "99.99",
                           .descuento = "10.00",
                           .impuestos = "14.40",
                           .total = "104.39"},
                      Caso{.nombre = "DescuentoDeLineaYDelDocumento",
                           .lineas = {{"3", "19.99", "15"}, {"1", "250.50", "0"}},
                           .comercial = "3",
                           .subtotal = "310.47",
                           .descuento = "18.04",
                           .impuestos = "46.79",
                           .total = "339.22"},
                      Caso{.nombre = "Dolares",
                           .lineas = {{"3", "19.99", "0"}},
                           .moneda = "USD",
                           .tipoCambio = "17.2534",
                           .subtotal = "59.97",
                           .descuento = "",
                           .impuestos = "9.60",
                           .total = "69.57"},
                      Caso{.nombre = "YenesSinDecimales",
                           .lineas = {{"3", "333.33", "0"}},
                           .moneda = "JPY",
                           .tipoCambio = "0.1187",
                           .subtotal = "1000",
                           .descuento = "",
                           .impuestos = "160",
                           .total = "1160"},
                      Caso{.nombre = "CantidadFraccionaria",
                           .lineas = {{"2.5", "10.10", "0"}},
                           .subtotal = "25.25",
                           .descuento = "",
                           .impuestos = "4.04",
                           .total = "29.29"},
                      Caso{.nombre = "TasaCero",
                           .lineas = {{"1", "50", "0"}},
                           .iva = "0",
                           .subtotal = "50.00",
                           .descuento = "",
                           .impuestos = "0.00",
                           .total = "50.00"},
                      Caso{.nombre = "TasaFronteriza",
                           .lineas = {{"1", "99.99", "0"}},
                           .iva = "8",
                           .subtotal = "99.99",
                           .descuento = "",
                           .impuestos = "8.00",
                           .total = "107.99"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Generador, NotaDeCreditoRelacionadaConSuFactura)
{
    // entrada reads only lineas, iva, the document discounts, moneda and tipoCambio from a case,
    // so the expected fields are left empty here.
    cfdi::Entrada in =
        entrada(Caso{.nombre = "", .lineas = {}, .subtotal = "", .descuento = "", .impuestos = "", .total = ""});
    in.documento.tipo = cfdi::TipoDocumento::NotaCredito;
    // Neither line's key is in productos, so the ClaveProdServ the test expects comes from the
    // generator itself. Total 66.70 is 57.50 plus 16 % VAT of 9.20.
    in.documento.lineas = {{"COMENTARIO", "Bonificación del 5 % sobre la factura 3", "", n("1"), n("57.50"), n("0")},
                           {"COMENTARIO", "Aplicada al saldo", "", n("1"), n("0"), n("0")}};
    // A related UUID must produce CfdiRelacionados with relation type 01 that points at it.
    in.uuidRelacionado = "6F35D3B5-3651-5370-BC2C-14CDBE384CD7";
    cfdi::Nodo comp = cfdi::generaComprobante(in);
    EXPECT_EQ(comp.valor("TipoDeComprobante"), "E");
    EXPECT_EQ(comp.valor("Serie"), "NC");
    EXPECT_EQ(comp.busca("cfdi:CfdiRelacionados")->valor("TipoRelacion"), "01");
    EXPECT_EQ(comp.busca("cfdi:CfdiRelacionados/cfdi:CfdiRelacionado")->valor("UUID"), in.uuidRelacionado);
    EXPECT_EQ(comp.busca("cfdi:Receptor")->valor("UsoCFDI"), "G02");
    ASSERT_EQ(comp.busca("cfdi:Conceptos")->hijos.size(), 1u) << "a comment without amount is no concept";
    EXPECT_EQ(comp.busca("cfdi:Conceptos/cfdi:Concepto")->valor("ClaveProdServ"), "84111506");
    EXPECT_EQ(comp.valor("Total"), "66.70");
    cfdi::sella(comp, sello().cer, sello().key);
    const std::string xml = cfdi::escribeXml(comp);
    EXPECT_EQ(erroresEsquema(xml), "");
    EXPECT_EQ(cfdi::cadenaOriginal(comp), cadenaXslt(xml));
}

TEST(Generador, CreditoEsPagoDiferidoYGenericoUsaLosValoresDocumentados)
{
    cfdi::Entrada in = entrada(Caso{
        .nombre = "", .lineas = {{"1", "10", "0"}}, .subtotal = "", .descuento = "", .impuestos = "", .total = ""});
    in.documento.diasCredito = 30;
    // With no customer data and an empty product catalog, the generic request on the input,
    // together with the issuer's permission, lets the generator fall back on generic receptor and
    // product values instead of raising ErrorDatos.
    in.cliente.reset();
    in.productos.clear();
    in.generico = true;
    in.emisor.permiteGenerico = true;
    cfdi::Nodo comp = cfdi::generaComprobante(in);
    EXPECT_EQ(comp.valor("MetodoPago"), "PPD");
    EXPECT_EQ(comp.valor("FormaPago"), "99");
    const cfdi::Nodo* r = comp.hijo("cfdi:Receptor");
    EXPECT_EQ(r->valor("Rfc"), "XAXX010101000");
    EXPECT_EQ(r->valor("UsoCFDI"), "S01");
    EXPECT_EQ(r->valor("RegimenFiscalReceptor"), "616");
    // The generic receptor's domicile is the issuer's own postal code from emisorDePrueba.
    EXPECT_EQ(r->valor("DomicilioFiscalReceptor"), "86000");
    const cfdi::Nodo* k = comp.busca("cfdi:Conceptos/cfdi:Concepto");
    EXPECT_EQ(k->valor("ClaveProdServ"), "01010101");
    EXPECT_EQ(k->valor("ClaveUnidad"), "H87");
    cfdi::sella(comp, sello().cer, sello().key);
    EXPECT_EQ(erroresEsquema(cfdi::escribeXml(comp)), "");
}

TEST(Generador, DatosFaltantesSeNombranYNoHayComprobante)
{
    cfdi::Entrada in = entrada(Caso{.nombre = "",
                                    .lineas = {{"1", "10", "0"}, {"1", "5", "0"}},
                                    .subtotal = "",
                                    .descuento = "",
                                    .impuestos = "",
                                    .total = ""});
    // Four separate faults are introduced. The test expects all of them reported together in one
    // ErrorDatos, in the order customer, currency, rate, product, rather than a stop at the first.
    in.cliente.reset();
    in.productos.erase("P2");
    in.documento.iva = n("15");
    // With in.moneda cleared, the document's own currency name is the one reported as having no
    // key.
    in.moneda.reset();
    in.documento.moneda = "Pesos Oro";
    try {
        cfdi::generaComprobante(in);
        FAIL() << "se generó un CFDI sin datos fiscales";
    } catch (const cfdi::ErrorDatos& e) {
        const auto& m = e.mensajes();
        ASSERT_EQ(m.size(), 4u) << e.what();
        EXPECT_EQ(m[0], "El cliente C0001 no tiene datos fiscales (nombre fiscal, régimen, código postal y uso del "
                        "CFDI)");
        EXPECT_EQ(m[1], "La moneda \"Pesos Oro\" no tiene clave del SAT (cfdi moneda NOMBRE CLAVE)");
        EXPECT_EQ(m[2], "La tasa de I.V.A. 15 % no es una tasa del catálogo (0, 8 o 16 %)");
        EXPECT_EQ(m[3], "El producto P2 no tiene clave de producto o servicio ni clave de unidad del SAT");
    }
    // Generic defaults need the company's permission as well as the person's request.
    in = entrada(Caso{
        .nombre = "", .lineas = {{"1", "10", "0"}}, .subtotal = "", .descuento = "", .impuestos = "", .total = ""});
    in.cliente.reset();
    // permiteGenerico is left as emisorDePrueba sets it, so the request alone must still throw.
    in.generico = true;
    EXPECT_THROW(cfdi::generaComprobante(in), cfdi::ErrorDatos);
}

// One sealing failure: the document date, the certificate file paired with the fixed test key, the
// issuer RFC placed in the input, and the exact message ErrorSello must carry.
struct FalloSello
{
    const char* nombre;
    const char* fecha;
    const char* certificado;
    const char* rfcEmisor;
    const char* mensaje;
};

class Sellado : public ::testing::TestWithParam<FalloSello>
{};

TEST_P(Sellado, SeRechazaSinSellar)
{
    const FalloSello& f = GetParam();
    cfdi::Entrada in = entrada(Caso{
        .nombre = "", .lineas = {{"1", "10", "0"}}, .subtotal = "", .descuento = "", .impuestos = "", .total = ""});
    // Date and RFC go into the input before generation, because the seal compares the certificate
    // with the generated Comprobante's own values.
    in.fechaHora = f.fecha;
    in.emisor.rfc = f.rfcEmisor;
    cfdi::Nodo comp = cfdi::generaComprobante(in);
    auto cer = cfdi::Certificado::deDer(leeArchivo(datos(f.certificado)));
    try {
        cfdi::sella(comp, cer, sello().key);
        FAIL() << "se selló";
    } catch (const cfdi::ErrorSello& e) {
        EXPECT_EQ(std::string(e.what()), f.mensaje);
    }
    // A rejected seal must leave the node as generated: neither Sello nor NoCertificado may be
    // written before the checks pass.
    EXPECT_EQ(comp.valor("Sello"), "");
    EXPECT_EQ(comp.valor("NoCertificado"), "");
}

// The test certificate is valid from 2023-05-18 to 2027-05-18. One date falls a day after the end
// and another months before the start.
INSTANTIATE_TEST_SUITE_P(
    Fallos, Sellado,
    ::testing::Values(
        FalloSello{"LlaveDeOtroCertificado", "2026-12-12T10:30:00", "certs/30001000000500003456.cer", "EKU9003173C9",
                   "La llave privada (.key) no corresponde al certificado 30001000000500003456"},
        // The certificate is judged on the document's date, never on today's.
        FalloSello{"CertificadoVencido", "2027-05-19T09:00:00", "certs/EKU9003173C9.cer", "EKU9003173C9",
                   "El certificado 30001000000500003416 no es vigente en la fecha del comprobante (2027-05-19): es "
                   "válido del 2023-05-18 al 2027-05-18"},
        FalloSello{"CertificadoAunNoVigente", "2023-01-10T09:00:00", "certs/EKU9003173C9.cer", "EKU9003173C9",
                   "El certificado 30001000000500003416 no es vigente en la fecha del comprobante (2023-01-10): es "
                   "válido del 2023-05-18 al 2027-05-18"},
        FalloSello{"CertificadoDeOtroRfc", "2026-12-12T10:30:00", "certs/EKU9003173C9.cer", "AAA010101AAA",
                   "El certificado es del RFC EKU9003173C9, no del emisor AAA010101AAA"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Validacion, TotalesYCatalogosConElCampoNombrado)
{
    // The Comprobante is generated and sealed correctly, then three values are altered, and each
    // later check is measured against the altered ones.
    cfdi::Nodo comp = cfdi::generaComprobante(entrada(Caso{
        .nombre = "", .lineas = {{"2", "10", "0"}}, .subtotal = "", .descuento = "", .impuestos = "", .total = ""}));
    cfdi::sella(comp, sello().cer, sello().key);
    comp.pon("Total", "23.21");
    comp.hijo("cfdi:Receptor")->pon("UsoCFDI", "X99");
    comp.hijo("cfdi:Conceptos")->hijos[0].pon("Importe", "20.50");
    // Three edits give five messages. 2 × 10 = 20.00 no longer matches Importe 20.50. Base 20.00
    // is then compared with 20.50 − 0. SubTotal 20.00 is compared with the sum 20.50. Total 23.21
    // is compared with 20.00 + 3.20 = 23.20.
    const auto m = cfdi::revisaComprobante(comp);
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0], "Receptor, UsoCFDI: el valor \"X99\" no está en el catálogo del SAT");
    EXPECT_EQ(m[1], "Concepto 1, Importe: dice 20.50 y Cantidad × ValorUnitario da 20.00");
    EXPECT_EQ(m[2], "Concepto 1, Traslado, Base: dice 20.00 y debe ser Importe − Descuento = 20.50");
    EXPECT_EQ(m[3], "Comprobante, SubTotal: dice 20.00 y debe ser 20.50 (la suma de los Importes de los conceptos)");
    EXPECT_EQ(m[4], "Comprobante, Total: dice 23.21 y debe ser 23.20 (SubTotal − Descuento + impuestos trasladados "
                    "− retenidos)");
    // Changing values after sealing changes the original string, so the seal the node still
    // carries no longer verifies.
    EXPECT_EQ(cfdi::revisaSello(comp), "Comprobante, Sello: el sello no corresponde al contenido del comprobante");
}

} // namespace
