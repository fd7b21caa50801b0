/*
 * Builds the program's single window catalog and gives the session access to it and to its main
 * window. makeCatalog names the main window with its caption, then two lists of window-name
 * constants paired with captions. It then lets the program and each subsystem add their own window
 * classes to the catalog. windowCatalog caches that result, installWindows hands it to the
 * session's registry, and mainWindow reads the main window back from that registry. Every
 * window-name constant comes from shell::win, so a caption and its controller class meet only
 * through that shared name.
 */
#include "program/windows.h"

#include "catalogues/windows.h"
#include "currencies/windows.h"
#include "prices/windows.h"
#include "maintenance/windows.h"
#include "cfdi/datosfiscales.h"
#include "formats/edicion.h"
#include "inventory/windows.h"
#include "program/administrador.h"
#include "program/configuracion.h"
#include "program/empresas.h"
#include "program/principal.h"
#include "program/sistema.h"
#include "reports/windows.h"
#include "sales/windows.h"
#include "receivables/windows.h"
#include "payables/windows.h"
#include "purchases/windows.h"
#include "browser/windows.h"
#include "sql/windows.h"
#include "shell/session.h"
#include "shell/windownames.h"

namespace program {

using shell::WindowSpec;
namespace win = shell::win;

namespace {
// Called only once, from the static inside windowCatalog, so the subsystems' registration
// functions also run only once per process.
shell::WindowCatalog makeCatalog()
{
    // The first argument is the main window (win::kPrincipal) with its caption. The two braced
    // lists that follow pair other shell::win names with their captions, as a name followed by the
    // text it shows. A window that should appear with a caption needs its constant in one of these
    // lists as well as a class added by some registerWindows call below.
    shell::WindowCatalog catalog({win::kPrincipal, "Kaldex"},
                                 {
                                     {win::kConProduct, "Consulta de Productos"},
                                     {win::kConProvee, "Consulta de Proveedores"},
                                     {win::kCxPagar, "Cuentas por Pagar"},
                                     {win::kConClientes, "Consulta de Clientes"},
                                     {win::kConCxC, "Consulta de Cuentas por Cobrar"},
                                     {win::kConMovimiento, "Consulta de Movimientos"},
                                     {win::kBusqueda, "Búsqueda"},
                                     {win::kCxPDetalle, "Cuentas por Pagar por Compra"},
                                     {win::kCxCDetalle, "Cuentas por Cobrar por Factura"},
                                     {win::kFormatos, "Formatos"},
                                     {win::kCerrar, "Cerrar"},
                                     {win::kConsultaCuePagar, "Cuentas por Pagar por Proveedor"},
                                     {win::kMail, "Correo de Movimientos"},
                                     {win::kConsultaCobranza, "Cuentas por Cobrar por Cliente"},
                                     {win::kVendedor, "Vendedores"},
                                     {win::kProveedo, "Proveedores"},
                                     {win::kFactura, "Facturación"},
                                     {win::kCompras, "Compras"},
                                     {win::kMovimientosInventario, "Movimientos al Inventario"},
                                     {win::kInventario, "Inventario"},
                                     {win::kConVendedores, "Consulta de Vendedores"},
                                     {win::kAdvertencia, "Advertencia"},
                                     {win::kComprime, "Compresión de Archivos"},
                                     {win::kDialogoImprimir, "Imprimir"},
                                     {win::kAdministrador, "Clave de Acceso"},
                                     {win::kDesglosaTotal, "Desglose del Total"},
                                     {win::kCampos, "Campos"},
                                     {win::kCosteo, "Costeo"},
                                     {win::kReindexa, "Reindexado de Datos"},
                                     {win::kDescribe, "Descripción"},
                                     {win::kObservaciones, "Observaciones"},
                                     {win::kAyudaLinea, "Ayuda"},
                                     {win::kPreciosInventario, "Precios del Inventario"},
                                     {win::kContactos, "Contactos"},
                                     {win::kEdicion, "Edición"},
                                     {win::kDato, "Dato"},
                                     {win::kDatosFiscales, "Datos Fiscales"},
                                     {win::kFacturaElectronica, "Factura Electrónica"},
                                     {win::kContactosProveedor, "Contactos del Proveedor"},
                                     {win::kBusquedaNoIndexada, "Búsqueda no Indexada"},
                                     {win::kConsulta, "Consulta"},
                                     {win::kNumeroSerie, "Números de Serie"},
                                     {win::kImportaArchivo, "Importar Archivo"},
                                     {win::kProgreso, "Progreso"},
                                     {win::kFiltros, "Filtros"},
                                     {win::kNota, "Nota"},
                                     {win::kTipos, "Tipos de Movimiento"},
                                     {win::kAsesor, "Asesores"},
                                     {win::kPeriodo, "Periodo"},
                                     {win::kDivisaDiaria, "Divisa Diaria"},
                                     {win::kEmpresas, "Empresa"},
                                     {win::kBarras, "Etiquetas de Código de Barras"},
                                     {win::kCatalogo, "Catálogo"},
                                     {win::kOrdenarPor, "Ordenar Por"},
                                     {win::kReporte, "Ver Reporte"},
                                     {win::kMuestraCaja, "Arqueo de Caja"},
                                     {win::kClientes, "Clientes"},
                                     {win::kDisenoVista, "Diseño de Consultas"},
                                     {win::kCuCobra, "Cuentas por Cobrar"},
                                     {win::kConceptos, "Conceptos de Cobranza"},
                                     {win::kGraficas, "Gráficas"},
                                     {win::kVerificaRegistros, "Verificación de Registros"},
                                 },
                                 {
                                     {win::kConfiguracionGeneral, "Configuracion General"},
                                     {win::kRespaldo, "Respaldos y Control de Archivos"},
                                     {win::kSistema, "Sistema"},
                                     {win::kReindexaTodo, "Reindexa Todo"},
                                     {win::kSQL, "Reportes SQL"},
                                     {win::kDivisa, "Divisas"},
                                     {win::kComovinv, "Conceptos de Movimientos"},
                                     {win::kAcerca, "Acerca de Kaldex"},
                                     {win::kElipse, "Kaldex"},
                                     {win::kTotales, "Totales por Divisas"},
                                 });
    // The program's own windows are added first, then each subsystem adds its controllers through
    // its own registration function; formats uses registerEditorWindows instead.
    registerWindows(catalog);
    catalogues::registerWindows(catalog);
    currencies::registerWindows(catalog);
    prices::registerWindows(catalog);
    maintenance::registerWindows(catalog);
    cfdi::registerWindows(catalog);
    inventory::registerWindows(catalog);
    sales::registerWindows(catalog);
    receivables::registerWindows(catalog);
    payables::registerWindows(catalog);
    purchases::registerWindows(catalog);
    reports::registerWindows(catalog);
    browser::registerWindows(catalog);
    sql::registerWindows(catalog);
    formats::registerEditorWindows(catalog);
    return catalog;
}
} // namespace

const shell::WindowCatalog& windowCatalog()
{
    // A function-local static is built on the first call, with initialization that C++ makes
    // thread-safe; every later call returns the same catalog, so all sessions share it.
    static const shell::WindowCatalog catalog = makeCatalog();
    return catalog;
}

shell::WindowRegistry& installWindows(shell::Session& session)
{
    // Passes the shared catalog to the registry's install step, so every session is built from the
    // same set of windows.
    return shell::WindowRegistry::install(session, windowCatalog());
}

TFormaPrincipal& mainWindow(shell::Session& session)
{
    // The static_cast is unchecked, so the registry's main window must be a TFormaPrincipal. That
    // holds because the catalog's main entry is win::kPrincipal, which is TFormaPrincipal's
    // kClassName, and TFormaPrincipal is added in registerWindows.
    return static_cast<TFormaPrincipal&>(session.registry().main());
}

void registerWindows(shell::WindowCatalog& catalog)
{
    // TFormaPrincipal and TFormaSistema declare kClassName as the same win:: constants used in the
    // caption lists of makeCatalog.
    catalog.add<TFormaPrincipal>();
    catalog.add<TFormaEmpresas>();
    catalog.add<TFormaAdministrador>();
    catalog.add<TFormaConfiguracionGeneral>();
    catalog.add<TFormaSistema>();
}

} // namespace program
