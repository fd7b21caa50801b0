// The "Factura Electrónica" window: the password typed once in its own field serves the session,
// a wrong one is forgotten, and the document's state and UUID are shown.
#include "base/clock.h"
#include "base/date.h"
#include "cfdi/facturacion.h"
#include "cfdi/facturaelectronica.h"
#include "cfdi/generador.h"
#include "demo/demo.h"
#include "empresa.h"
#include "program/harness.h"
#include "referencia.h"

#include <gtest/gtest.h>

using namespace cfditest;

namespace {

// The fixture logs in and fills the demo company. Then a separate Facturacion stores the issuer
// and the fiscal data for invoice 1's customer and products, so the window starts with everything
// configured.
class FacturaElectronica : public ::testing::Test
{
protected:
    void SetUp() override
    {
        h.login("admin");
        demo::fillDemoCompany(h.fs, h.inst.dataFolder, 12, 7);
        // The issuer and the fiscal data, as the command line or the other window leave them.
        cfdi::Facturacion f(
            h.fs, h.inst.dataFolder, [] { return std::optional<std::string>(password()); },
            [](base::Date d) { return cfdi::fechaHoraCfdi(d, 9, 0, 0); });
        // This setup object has its own password callback, yet the window's first generation below
        // still asks for the password.
        f.configura(emisorDePrueba());
        auto doc = cfdi::leeDocumento(h.fs, h.inst.dataFolder, cfdi::TipoDocumento::Factura, 1);
        f.almacen().guardaCliente(doc->cliente, {"CLIENTE UNO", "601", "06000", "G01", ""});
        for (const auto& l : doc->lineas)
            f.almacen().guardaProducto(l.clave, {"52161557", "H87", "02"});
    }
    // The window comes from the session registry and is shown before any field is set.
    cfdi::TFormaFacturaElectronica& ventana()
    {
        auto& w = h.session.registry().as<cfdi::TFormaFacturaElectronica>();
        h.session.show(w);
        return w;
    }

    Harness h;
};

TEST_F(FacturaElectronica, ContrasenaUnaVezPorSesion)
{
    auto& w = ventana();
    w.numero = "1";
    w.BotonBuscarClick();
    // Before any generation the state reads "sin CFDI".
    EXPECT_EQ(w.estado, "sin CFDI");

    h.ui.messages.clear();
    // With the field empty, generating only shows kMsgContrasena and sets pideContrasena.
    w.BotonGenerarClick();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{cfdi::TFormaFacturaElectronica::kMsgContrasena});
    EXPECT_TRUE(w.pideContrasena);

    w.contrasena = "equivocada";
    h.ui.messages.clear();
    // A wrong password gives the key's message, leaves the state as it was, and empties the field.
    w.BotonGenerarClick();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"La contraseña de la llave privada (CSD) no es correcta"});
    EXPECT_EQ(w.estado, "sin CFDI");
    EXPECT_TRUE(w.contrasena.empty()) << "the field is emptied once read";

    w.contrasena = password();
    h.ui.messages.clear();
    // The right password queues the document. Its pending line has two spaces between the number
    // and the state.
    w.BotonGenerarClick();
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].rfind("El CFDI quedó por timbrar: ", 0), 0u) << h.ui.messages[0];
    EXPECT_EQ(w.estado, cfdi::kEstadoPorTimbrar);
    EXPECT_TRUE(w.contrasena.empty());
    ASSERT_EQ(w.pendientes.size(), 1u);
    EXPECT_EQ(w.pendientes[0], "I 1  por timbrar");

    // Generated again (it is still in the queue) without typing the password again.
    h.ui.messages.clear();
    // The field is now empty, but the session keeps the password, so the queued document is
    // generated again without asking.
    w.BotonGenerarClick();
    EXPECT_EQ(h.ui.messages[0].rfind("El CFDI quedó por timbrar: ", 0), 0u) << h.ui.messages[0];

    // The test stamping tool's UUIDs start with 6F35D3B5-. After stamping, nothing is pending.
    w.BotonTimbrarClick();
    EXPECT_EQ(w.estado, cfdi::kEstadoTimbrado);
    EXPECT_EQ(w.uuid.rfind("6F35D3B5-", 0), 0u) << w.uuid;
    EXPECT_TRUE(w.pendientes.empty());

    // The cancel confirmation is answered yes in advance. Reason 02 with no cancellation tool
    // leaves the cancellation pending.
    h.ui.confirmAnswers.push_back(true);
    h.ui.messages.clear();
    w.motivo = "02";
    w.BotonCancelarClick();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"I 1: cancelación registrada, pendiente de enviar (no hay "
                                                      "programa de cancelación configurado)"});
    EXPECT_EQ(w.estado, cfdi::kEstadoCancelacionPendiente);
}

// The payment complement from the window: an invoice on credit, stamped, gets its Pagos 2.0 CFDI
// queued; a missing amount or date, or an invoice paid at once, says why and queues nothing.
TEST_F(FacturaElectronica, ComplementoDePagoDesdeLaVentana)
{
    long credito = 0, contado = 0;
    // This loop keeps the first credit invoice and the first cash invoice among the first twelve,
    // and stores fiscal data for every invoice it reads.
    cfdi::Facturacion f(
        h.fs, h.inst.dataFolder, [] { return std::optional<std::string>(password()); },
        [](base::Date day) { return cfdi::fechaHoraCfdi(day, 9, 0, 0); });
    for (long n = 1; n <= 12; ++n)
        if (auto d = cfdi::leeDocumento(h.fs, h.inst.dataFolder, cfdi::TipoDocumento::Factura, n)) {
            // diasCredito > 0 decides which of the two numbers this invoice may fill, and only an
            // unset one (still 0) is filled.
            long& kind = d->diasCredito > 0 ? credito : contado;
            if (kind == 0)
                kind = n;
            f.almacen().guardaCliente(d->cliente, {"CLIENTE UNO", "601", "06000", "G01", ""});
            for (const auto& l : d->lineas)
                f.almacen().guardaProducto(l.clave, {"52161557", "H87", "02"});
        }
    ASSERT_NE(credito, 0);
    ASSERT_NE(contado, 0);
    auto& w = ventana();
    w.contrasena = password();
    // Both invoices are generated with the password already typed, and one stamping run stamps
    // both.
    for (long n : {credito, contado}) {
        w.openOn(0, n);
        w.BotonGenerarClick();
    }
    w.BotonTimbrarClick();
    // The payment date field defaults to today's date as text.
    EXPECT_EQ(w.fechaPago, base::dateText(h.session.clock.today())) << "the payment is dated today unless changed";

    // Each case has one fault, and the single message it produces is matched by a fragment.
    struct Case
    {
        long factura;
        const char* monto;
        const char* fecha;
        const char* said;
    } cases[] = {
        {credito, "", "12/12/2026", "Escriba el importe del pago"},
        {credito, "10.00", "31/02/2026", "Escriba la fecha del pago: dd/mm/aaaa"},
        {contado, "10.00", "12/12/2026", "se emitió en una sola exhibición (PUE)"},
    };
    for (const Case& c : cases) {
        w.openOn(0, c.factura);
        w.montoPago = c.monto;
        w.fechaPago = c.fecha;
        h.ui.messages.clear();
        w.BotonPagoClick();
        ASSERT_EQ(h.ui.messages.size(), 1u) << c.said;
        EXPECT_NE(h.ui.messages[0].find(c.said), std::string::npos) << h.ui.messages[0];
    }
    // None of the refused payments left anything in the queue.
    EXPECT_TRUE(w.pendientes.empty()) << "nothing queued by a refused payment";

    w.openOn(0, credito);
    w.montoPago = "10.00";
    w.fechaPago = "12/12/2026";
    h.ui.messages.clear();
    w.BotonPagoClick();
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].rfind("El CFDI quedó por timbrar: ", 0), 0u) << h.ui.messages[0];
    ASSERT_EQ(w.pendientes.size(), 1u);
    // The accepted payment is queued as a P document.
    EXPECT_EQ(w.pendientes[0].rfind("P ", 0), 0u) << w.pendientes[0];
}

} // namespace
