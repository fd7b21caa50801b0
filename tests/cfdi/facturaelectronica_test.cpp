// The "Factura Electrónica" window: the password typed once in its own field serves the session,
// a wrong one is forgotten, and the document's state and UUID are shown.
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
        f.configura(emisorDePrueba());
        auto doc = cfdi::leeDocumento(h.fs, h.inst.dataFolder, cfdi::TipoDocumento::Factura, 1);
        f.almacen().guardaCliente(doc->cliente, {"CLIENTE UNO", "601", "06000", "G01", ""});
        for (const auto& l : doc->lineas)
            f.almacen().guardaProducto(l.clave, {"52161557", "H87", "02"});
    }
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
    EXPECT_EQ(w.estado, "sin CFDI");

    h.ui.messages.clear();
    w.BotonGenerarClick();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{cfdi::TFormaFacturaElectronica::kMsgContrasena});
    EXPECT_TRUE(w.pideContrasena);

    w.contrasena = "equivocada";
    h.ui.messages.clear();
    w.BotonGenerarClick();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"La contraseña de la llave privada (CSD) no es correcta"});
    EXPECT_EQ(w.estado, "sin CFDI");
    EXPECT_TRUE(w.contrasena.empty()) << "the field is emptied once read";

    w.contrasena = password();
    h.ui.messages.clear();
    w.BotonGenerarClick();
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].rfind("El CFDI quedó por timbrar: ", 0), 0u) << h.ui.messages[0];
    EXPECT_EQ(w.estado, cfdi::kEstadoPorTimbrar);
    EXPECT_TRUE(w.contrasena.empty());
    ASSERT_EQ(w.pendientes.size(), 1u);
    EXPECT_EQ(w.pendientes[0], "I 1  por timbrar");

    // Generated again (it is still in the queue) without typing the password again.
    h.ui.messages.clear();
    w.BotonGenerarClick();
    EXPECT_EQ(h.ui.messages[0].rfind("El CFDI quedó por timbrar: ", 0), 0u) << h.ui.messages[0];

    w.BotonTimbrarClick();
    EXPECT_EQ(w.estado, cfdi::kEstadoTimbrado);
    EXPECT_EQ(w.uuid.rfind("6F35D3B5-", 0), 0u) << w.uuid;
    EXPECT_TRUE(w.pendientes.empty());

    h.ui.confirmAnswers.push_back(true);
    h.ui.messages.clear();
    w.motivo = "02";
    w.BotonCancelarClick();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"I 1: cancelación registrada, pendiente de enviar (no hay "
                                                      "programa de cancelación configurado)"});
    EXPECT_EQ(w.estado, cfdi::kEstadoCancelacionPendiente);
}

} // namespace
