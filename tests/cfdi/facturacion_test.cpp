// The demonstration company with the test certificate: a month of invoices and credit notes
// through generation, the queue and the stand-in stamping tool; and the faults that must leave no
// XML behind.
#include "cfdi/cadena.h"
#include "cfdi/csd.h"
#include "cfdi/documento.h"
#include "cfdi/generador.h"
#include "cfdi/validacion.h"
#include "empresa.h"
#include "referencia.h"

#include <gtest/gtest.h>

using namespace cfditest;

namespace {

// Every XML the company writes: the authority's schemas accept it, its transformation gives our
// original string, and the seal verifies against the embedded certificate.
void compruebaXml(const std::string& xml, const std::string& quien)
{
    EXPECT_EQ(erroresEsquema(xml), "") << quien;
    const cfdi::Nodo c = cfdi::leeXml(xml);
    const std::string cadena = cfdi::cadenaOriginal(c);
    EXPECT_EQ(cadena, cadenaXslt(xml)) << quien;
    EXPECT_TRUE(cfdi::Certificado::deBase64(c.valor("Certificado")).verifica(cadena, c.valor("Sello"))) << quien;
    EXPECT_EQ(cfdi::validaXml(xml), std::vector<std::string>{}) << quien;
}

TEST(Facturacion, UnMesDeFacturasYNotasDeCredito)
{
    Empresa e(150);
    e.datosFiscales();
    e.configura();
    const base::Date desde{2024, 1, 1}, hasta{2024, 5, 31};

    // The month is May. Credit notes relate to their invoices' UUIDs: the invoices up to the month's
    // end are generated and stamped first.
    auto facturas = cfdi::documentosDelPeriodo(e.fs, e.dataFolder, cfdi::TipoDocumento::Factura, desde, hasta);
    ASSERT_GE(facturas.size(), 5u);
    for (long n : facturas) {
        auto g = e.facturacion->genera(cfdi::TipoDocumento::Factura, n, false, std::nullopt);
        compruebaXml(g.xml, "Factura " + std::to_string(n));
    }
    EXPECT_EQ(e.enCola().size(), facturas.size());
    auto hechos = e.facturacion->timbra();
    ASSERT_EQ(hechos.size(), facturas.size());
    EXPECT_NE(hechos[0].find(": timbrado, UUID 6F35D3B5-"), std::string::npos) << hechos[0];
    EXPECT_TRUE(e.enCola().empty());
    EXPECT_TRUE(e.facturacion->pendientes().empty());

    auto notas = cfdi::documentosDelPeriodo(e.fs, e.dataFolder, cfdi::TipoDocumento::NotaCredito, {2024, 5, 1}, hasta);
    ASSERT_FALSE(notas.empty()) << "the demo has no credit note in May";
    for (long n : notas) {
        auto doc = cfdi::leeDocumento(e.fs, e.dataFolder, cfdi::TipoDocumento::NotaCredito, n);
        auto g = e.facturacion->genera(cfdi::TipoDocumento::NotaCredito, n, false, std::nullopt);
        compruebaXml(g.xml, "Nota " + std::to_string(n));
        auto factura = e.facturacion->almacen().registro("I", std::stol(doc->referencia));
        ASSERT_TRUE(factura);
        EXPECT_EQ(g.comprobante.busca("cfdi:CfdiRelacionados/cfdi:CfdiRelacionado")->valor("UUID"), factura->uuid);
        // The demo's notes are 5 % of the invoice plus tax: the CFDI's total is the stored one.
        EXPECT_EQ(g.comprobante.valor("Total"), doc->total.texto(2));
    }
    e.facturacion->timbra();

    // A stamped document keeps its UUID and is not generated a second time.
    auto r = e.facturacion->almacen().registro("I", facturas[0]);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->estado, cfdi::kEstadoTimbrado);
    ASSERT_TRUE(e.facturacion->timbrado("I", facturas[0]));
    EXPECT_THROW(e.facturacion->genera(cfdi::TipoDocumento::Factura, facturas[0], false, std::nullopt),
                 cfdi::ErrorDatos);
    EXPECT_EQ(e.clavesPedidas, 1) << "the password is asked once per session";
}

TEST(Facturacion, LaColaSobreviveYLosRechazosSeMuestran)
{
    Empresa e(24);
    e.datosFiscales();
    e.configura();
    e.facturacion->genera(cfdi::TipoDocumento::Factura, 1, false, std::nullopt);
    e.facturacion->genera(cfdi::TipoDocumento::Factura, 2, false, std::nullopt);

    // Another session (a restart) finds the queue where it was and the provider refusing.
    cfdi::Facturacion otra(e.fs, e.dataFolder, nullptr, nullptr);
    auto lista = otra.pendientes();
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].estado, cfdi::kEstadoPorTimbrar);
    cfdi::DatosEmisor emisor = *otra.almacen().emisor();
    emisor.argumentosTimbrado = {"{entrada}", "{salida}", "rechaza"};
    otra.almacen().guardaEmisor(emisor);
    auto hechos = otra.timbra();
    ASSERT_EQ(hechos.size(), 2u);
    EXPECT_EQ(hechos[0], "I 1: rechazado, el programa de timbrado terminó con código 3: CFDI40102 - El resultado de "
                         "la digestión debe ser igual al resultado de la desencripción del sello.");
    lista = otra.pendientes();
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[1].estado, cfdi::kEstadoRechazado);

    // Generated again after the fault is corrected, it is stamped.
    e.configura();
    e.facturacion->genera(cfdi::TipoDocumento::Factura, 1, false, std::nullopt);
    hechos = e.facturacion->timbra();
    ASSERT_EQ(hechos.size(), 1u);
    EXPECT_NE(hechos[0].find("I 1: timbrado"), std::string::npos);
}

TEST(Facturacion, FallasNoDejanXml)
{
    Empresa e(24);
    e.configura();
    // No fiscal data for the customers yet.
    try {
        e.facturacion->genera(cfdi::TipoDocumento::Factura, 1, false, std::nullopt);
        FAIL();
    } catch (const cfdi::ErrorDatos& x) {
        EXPECT_NE(std::string(x.what()).find("no tiene datos fiscales"), std::string::npos) << x.what();
    }
    // Generic documents: refused until the company allows them.
    EXPECT_THROW(e.facturacion->genera(cfdi::TipoDocumento::Factura, 1, true, std::nullopt), cfdi::ErrorDatos);
    EXPECT_TRUE(e.enCola().empty());

    // A wrong password is forgotten: the next seal asks again.
    e.datosFiscales();
    cfdi::Facturacion nueva(
        e.fs, e.dataFolder,
        [&]() -> std::optional<std::string> {
            ++e.clavesPedidas;
            return e.clavesPedidas == 2 ? std::string("equivocada") : e.clave;
        },
        [](base::Date d) { return cfdi::fechaHoraCfdi(d, 9, 0, 0); });
    e.clavesPedidas = 1;
    try {
        nueva.genera(cfdi::TipoDocumento::Factura, 1, false, std::nullopt);
        FAIL();
    } catch (const cfdi::ErrorSello& x) {
        EXPECT_STREQ(x.what(), "La contraseña de la llave privada (CSD) no es correcta");
    }
    EXPECT_TRUE(e.enCola().empty());
    nueva.genera(cfdi::TipoDocumento::Factura, 1, false, std::nullopt);
    EXPECT_EQ(e.clavesPedidas, 3);
    EXPECT_EQ(e.enCola().size(), 1u);
}

TEST(Facturacion, ConfiguracionRevisaLlaveYCertificado)
{
    Empresa e(12);
    cfdi::DatosEmisor mal = e.emisor();
    mal.rfc = "EKU9003173C";
    mal.codigoPostal = "8600";
    mal.archivoKey = "/no/existe.key";
    try {
        e.facturacion->configura(mal);
        FAIL();
    } catch (const cfdi::ErrorDatos& x) {
        ASSERT_EQ(x.mensajes().size(), 4u) << x.what();
        EXPECT_EQ(x.mensajes()[0], "El RFC del emisor no es válido: \"EKU9003173C\"");
        EXPECT_EQ(x.mensajes()[1], "El código postal del lugar de expedición debe tener 5 dígitos: \"8600\"");
        EXPECT_EQ(x.mensajes()[2], "El certificado es del RFC EKU9003173C9, no del emisor EKU9003173C");
        EXPECT_EQ(x.mensajes()[3], "No existe la llave privada (.key): /no/existe.key");
    }
    EXPECT_FALSE(e.facturacion->almacen().emisor());

    cfdi::DatosEmisor otraLlave = e.emisor();
    otraLlave.archivoCer = datos("certs/30001000000500003456.cer");
    otraLlave.rfc = "SPR190613I52";
    EXPECT_THROW(e.facturacion->configura(otraLlave), cfdi::ErrorSello);
    EXPECT_FALSE(e.facturacion->almacen().emisor()) << "nothing is stored when the key does not fit";
}

TEST(Facturacion, PagoEnParcialidadesYCancelacion)
{
    Empresa e(24);
    e.datosFiscales();
    e.configura();
    // An invoice on credit is paid in instalments (PPD): find one.
    long credito = 0;
    for (long n = 1; n <= 24 && !credito; ++n)
        if (auto d = cfdi::leeDocumento(e.fs, e.dataFolder, cfdi::TipoDocumento::Factura, n); d && d->diasCredito > 0)
            credito = n;
    ASSERT_NE(credito, 0);
    auto g = e.facturacion->genera(cfdi::TipoDocumento::Factura, credito, false, std::nullopt);
    EXPECT_EQ(g.comprobante.valor("MetodoPago"), "PPD");
    e.facturacion->timbra();

    const cfdi::Cifra total = cfdi::Cifra::lee(g.comprobante.valor("Total")).value();
    const cfdi::Cifra mitad = (total / cfdi::Cifra::entero(2)).redondeada(2);
    cfdi::Facturacion::Pago p;
    p.factura = credito;
    p.fecha = {2024, 6, 3};
    p.monto = mitad;
    auto pago = e.facturacion->generaPago(p, std::nullopt);
    compruebaXml(pago.xml, "pago");
    const char* kDocto = "cfdi:Complemento/pago20:Pagos/pago20:Pago/pago20:DoctoRelacionado";
    const cfdi::Nodo* dr = pago.comprobante.busca(kDocto);
    ASSERT_NE(dr, nullptr);
    EXPECT_EQ(dr->valor("IdDocumento"), e.facturacion->almacen().registro("I", credito)->uuid);
    EXPECT_EQ(dr->valor("NumParcialidad"), "1");
    EXPECT_EQ(dr->valor("ImpSaldoAnt"), total.texto(2));
    EXPECT_EQ(dr->valor("ImpSaldoInsoluto"), (total - mitad).texto(2));

    // The second instalment starts from what the first left.
    p.monto = total - mitad;
    pago = e.facturacion->generaPago(p, std::nullopt);
    compruebaXml(pago.xml, "segundo pago");
    dr = pago.comprobante.busca(kDocto);
    EXPECT_EQ(dr->valor("NumParcialidad"), "2");
    EXPECT_EQ(dr->valor("ImpSaldoAnt"), (total - mitad).texto(2));
    EXPECT_EQ(dr->valor("ImpSaldoInsoluto"), "0.00");

    p.monto = cfdi::Cifra::entero(1);
    EXPECT_THROW(e.facturacion->generaPago(p, std::nullopt), cfdi::ErrorDatos) << "nothing is left to pay";

    // Cancelling: the reason code, and the replacing UUID only with reason 01.
    EXPECT_THROW(e.facturacion->cancela("I", credito, "01", ""), cfdi::ErrorDatos);
    EXPECT_THROW(e.facturacion->cancela("I", credito, "09", ""), cfdi::ErrorDatos);
    EXPECT_EQ(e.facturacion->cancela("I", credito, "02", ""),
              "I " + std::to_string(credito) +
                  ": cancelación registrada, pendiente de enviar (no hay programa de cancelación configurado)");
    auto r = e.facturacion->almacen().registro("I", credito);
    EXPECT_EQ(r->estado, cfdi::kEstadoCancelacionPendiente);
    EXPECT_EQ(r->motivoCancelacion, "02");
    auto pendientes = e.facturacion->pendientes();
    ASSERT_EQ(pendientes.size(), 3u);
    EXPECT_EQ(pendientes[0].tipo + " " + pendientes[0].estado, "I cancelación pendiente");
    EXPECT_EQ(pendientes[1].tipo + " " + pendientes[1].estado, "P por timbrar");

    // The request goes out with the next run once a cancellation tool is configured; a refusal
    // keeps it pending.
    cfdi::DatosEmisor emisor = *e.facturacion->almacen().emisor();
    emisor.programaCancelacion = "false";
    emisor.argumentosCancelacion = {"{uuid}", "{motivo}"};
    e.facturacion->almacen().guardaEmisor(emisor);
    auto hechos = e.facturacion->timbra();
    ASSERT_FALSE(hechos.empty());
    EXPECT_EQ(hechos[0], "I " + std::to_string(credito) +
                             ": cancelación pendiente, el programa de cancelación terminó con código 1: sin mensaje");
    emisor.programaCancelacion = "true";
    e.facturacion->almacen().guardaEmisor(emisor);
    hechos = e.facturacion->timbra();
    EXPECT_EQ(hechos[0], "I " + std::to_string(credito) + ": cancelado (UUID " + r->uuid + ")");
    EXPECT_EQ(e.facturacion->almacen().registro("I", credito)->estado, cfdi::kEstadoCancelado);
}

} // namespace
