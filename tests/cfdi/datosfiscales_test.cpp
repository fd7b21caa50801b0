// The "Datos Fiscales" window: the fiscal data of a customer or product found by its key, checked
// field by field before it is stored beside the dBase tables.
#include "cfdi/datosfiscales.h"
#include "cfdi/fiscal.h"
#include "demo/demo.h"
#include "program/harness.h"
#include "store/table.h"

#include <gtest/gtest.h>

namespace {

// The fixture logs in as admin and fills the demo company's data folder before any window is
// opened.
class DatosFiscales : public ::testing::Test
{
protected:
    void SetUp() override
    {
        h.login("admin");
        demo::fillDemoCompany(h.fs, h.inst.dataFolder, 12, 7);
    }
    // The window comes from the session registry and is shown before the test sets its fields.
    cfdi::TFormaDatosFiscales& ventana()
    {
        auto& w = h.session.registry().as<cfdi::TFormaDatosFiscales>();
        h.session.show(w);
        return w;
    }

    Harness h;
};

TEST_F(DatosFiscales, ClienteSeBuscaSeRevisaYSeGuarda)
{
    auto& w = ventana();
    // Kind 0 looks up customers. Kind 1, used below, looks up products in Inventar.dbf.
    w.TipoChange(0);
    w.clave = "C9999";
    w.BotonBuscarClick();
    // An unknown key shows "No existe" and keeps saving disabled.
    EXPECT_EQ(w.descripcion, "No existe");
    EXPECT_FALSE(w.guardarHabilitado);

    w.clave = "C0001";
    w.BotonBuscarClick();
    ASSERT_TRUE(w.guardarHabilitado);
    EXPECT_FALSE(w.descripcion.empty());
    // The postal code is taken from the customer's file and has five characters.
    EXPECT_EQ(w.codigoPostal.size(), 5u) << "the postal code of the customer's file is offered";

    w.nombre = "CLIENTE UNO";
    w.regimen = "699";
    w.uso = "G03";
    h.ui.messages.clear();
    w.BotonGuardarClick();
    // Régimen 699 is refused with a single message, and the store created next finds nothing for
    // C0001.
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"El régimen fiscal del cliente no está en el catálogo: \"699\""});
    cfdi::AlmacenFiscal almacen(h.fs, h.inst.dataFolder);
    EXPECT_FALSE(almacen.cliente("C0001")) << "nothing is stored while a field is wrong";

    w.regimen = "601";
    h.ui.messages.clear();
    w.BotonGuardarClick();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"Datos fiscales guardados"});
    // The same store object, created before the valid save, now returns the customer.
    auto c = almacen.cliente("C0001");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->nombre, "CLIENTE UNO");
    EXPECT_EQ(c->regimen, "601");

    // Shown again, the stored data comes back.
    w.TipoChange(0);
    w.clave = "C0001";
    w.BotonBuscarClick();
    EXPECT_EQ(w.nombre, "CLIENTE UNO");
}

TEST_F(DatosFiscales, ProductoConClavesDelSat)
{
    auto& w = ventana();
    w.TipoChange(1);
    auto products = store::openTable(h.fs, h.inst.dataFolder, "Inventar.dbf", {.tag = "", .readOnly = true});
    products->first();
    w.clave = products->text("CLPRO_I");
    w.BotonBuscarClick();
    ASSERT_TRUE(w.guardarHabilitado);
    EXPECT_EQ(w.descripcion, products->text("DSCPR_I"));
    // A seven-digit product key and a lower-case unit are each refused, one message apiece, in
    // field order.
    w.claveProdServ = "5216155";
    w.claveUnidad = "h87";
    h.ui.messages.clear();
    w.BotonGuardarClick();
    EXPECT_EQ(h.ui.messages,
              (std::vector<std::string>{"La clave de producto o servicio del SAT debe tener 8 dígitos: \"5216155\"",
                                        "La clave de unidad del SAT no es válida: \"h87\""}));
    w.claveProdServ = "52161557";
    w.claveUnidad = "H87";
    w.BotonGuardarClick();
    auto p = cfdi::AlmacenFiscal(h.fs, h.inst.dataFolder).producto(w.clave);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->claveProdServ, "52161557");
    // The test never sets objetoImp, yet it is stored as "02".
    EXPECT_EQ(p->objetoImp, "02");
}

} // namespace
