/*
 * A window for looking up a customer or product key in the dBase tables and editing the fiscal
 * data kept beside them in an AlmacenFiscal. TipoChange picks customer or product and clears
 * everything. BotonBuscarClick takes the record's name from Cliente.dbf or Inventar.dbf, fills the
 * fields from the store and enables saving. BotonGuardarClick checks the fields and stores them.
 * The store is opened lazily and dropped on each activation and on closeTables, so every look-up
 * rereads it.
 */
#include "cfdi/datosfiscales.h"

#include "cfdi/facturaelectronica.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "store/error.h"
#include "store/table.h"

namespace cfdi {

TFormaDatosFiscales::TFormaDatosFiscales(shell::Session& session) : shell::Window(session, kClassName, "Datos Fiscales")
{}

TFormaDatosFiscales::~TFormaDatosFiscales() = default;

AlmacenFiscal& TFormaDatosFiscales::almacen()
{
    // Created on first use after a reset, so a look-up that follows FormActivate reads the store
    // afresh.
    if (!m_almacen)
        m_almacen = std::make_unique<AlmacenFiscal>(session().fs, session().dataFolder());
    return *m_almacen;
}

void TFormaDatosFiscales::FormActivate()
{
    // Each activation reads afresh: the company may have changed meanwhile.
    m_almacen.reset();
    // When a key is already set, the look-up runs again so the fields show the reread store.
    if (!clave.empty())
        BotonBuscarClick();
}

void TFormaDatosFiscales::closeTables()
{
    m_almacen.reset();
}

void TFormaDatosFiscales::limpia()
{
    descripcion.clear();
    nombre.clear();
    regimen.clear();
    codigoPostal.clear();
    uso.clear();
    formaPago.clear();
    claveProdServ.clear();
    claveUnidad.clear();
    // Goes back to "02", the same value the field starts with, rather than to empty.
    objetoImp = "02";
    guardarHabilitado = false;
}

void TFormaDatosFiscales::TipoChange(int nuevo)
{
    // Any value other than 1 is taken as customer (0).
    tipo = nuevo == 1 ? 1 : 0;
    clave.clear();
    limpia();
}

void TFormaDatosFiscales::BotonBuscarClick()
{
    limpia();
    const bool cliente = tipo == 0;
    try {
        auto table = store::openTable(session().fs, session().dataFolder(), cliente ? "Cliente.dbf" : "Inventar.dbf",
                                      {.tag = cliente ? "ICLACLI" : "ICLPRO", .readOnly = true});
        // An empty key is never looked up; "No existe" is shown, and saving stays disabled because
        // limpia cleared guardarHabilitado.
        if (clave.empty() || !table->findKey(store::Value(clave))) {
            descripcion = kMsgNoExiste;
            session().message(kMsgNoExiste);
            return;
        }
        descripcion = table->text(cliente ? "NOMBR_C" : "DSCPR_I");
        if (cliente) {
            if (auto c = almacen().cliente(clave)) {
                nombre = c->nombre;
                regimen = c->regimen;
                codigoPostal = c->codigoPostal;
                uso = c->uso;
                formaPago = c->formaPago;
            } else {
                // A customer with no stored fiscal data gets only the postal code, seeded from its
                // dBase record.
                codigoPostal = table->text("CPXXX_C");
            }
        } else if (auto p = almacen().producto(clave)) {
            claveProdServ = p->claveProdServ;
            claveUnidad = p->claveUnidad;
            objetoImp = p->objetoImp;
        }
        // Reached only when the record was found; a store::Error thrown earlier leaves saving
        // disabled.
        guardarHabilitado = true;
    } catch (const store::Error& e) {
        session().message(e.what());
    }
}

void TFormaDatosFiscales::BotonGuardarClick()
{
    if (!guardarHabilitado)
        return;
    std::vector<std::string> errores;
    try {
        if (tipo == 0) {
            DatosCliente c{nombre, regimen, codigoPostal, uso, formaPago};
            errores = revisaCliente(c);
            if (errores.empty())
                almacen().guardaCliente(clave, c);
        } else {
            DatosProducto p{claveProdServ, claveUnidad, objetoImp};
            errores = revisaProducto(p);
            if (errores.empty())
                almacen().guardaProducto(clave, p);
        }
    } catch (const store::Error& e) {
        // A store failure is reported the same way as a validation error, and it also suppresses
        // the success message.
        errores.push_back(e.what());
    }
    for (const auto& m : errores)
        session().message(m);
    if (errores.empty())
        session().message(kMsgGuardado);
}

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaDatosFiscales>();
    catalog.add<TFormaFacturaElectronica>();
}

void showFiscalDataOf(shell::Session& session, int tipo, const std::string& clave)
{
    auto& window = session.registry().as<TFormaDatosFiscales>();
    // TipoChange clears clave, so the key has to be assigned after it.
    window.TipoChange(tipo);
    window.clave = clave;
    session.showModal(window);
}

} // namespace cfdi
