/*
 * Keeps the table of long-lived window classes with their captions and builds each window through
 * a registered factory, a built-in controller or a placeholder, in that order of preference. The
 * constructor builds the main window first and then the start-up list. install then runs
 * FormCreate on all of them, so FormCreate starts only after every window object exists. Windows
 * created later on demand take the same build path and get FormCreate at once, but they are owned
 * by the caller and not by the registry.
 */
#include "app/registry.h"

#include "app/administrador.h"
#include "app/browser.h"
#include "app/configuracion.h"
#include "app/empresas.h"
#include "app/principal.h"
#include "app/session.h"
#include "app/sistema.h"
#include "catalogues/busqueda.h"
#include "catalogues/clientes.h"
#include "catalogues/contactos.h"
#include "catalogues/lookup.h"
#include "catalogues/printing.h"
#include "catalogues/vendedor.h"

#include <map>
#include <stdexcept>

namespace app {

const std::vector<WindowSpec>& startupWindows()
{
    // WindowRegistry builds and initialises windows in this order after the main window, and all()
    // reports them in the same order.
    static const std::vector<WindowSpec> order = {
        {"TFormaConProduct", "Consulta de Productos"},
        {"TFormaConProvee", "Consulta de Proveedores"},
        {"TFormaCxPagar", "Cuentas por Pagar"},
        {"TFormaConClientes", "Consulta de Clientes"},
        {"TFormaConCxC", "Consulta de Cuentas por Cobrar"},
        {"TFormaConMovimiento", "Consulta de Movimientos"},
        {"TFormaBusqueda", "Búsqueda"},
        {"TFormaCxPDetalle", "Cuentas por Pagar por Compra"},
        {"TFormaCxCDetalle", "Cuentas por Cobrar por Factura"},
        {"TFormaFormatos", "Formatos"},
        {"TFormaCerrar", "Cerrar"},
        {"TFormaConsultaCuePagar", "Cuentas por Pagar por Proveedor"},
        {"TFormaMail", "Correo de Movimientos"},
        {"TFormaConsultaCobranza", "Cuentas por Cobrar por Cliente"},
        {"TFormaVendedor", "Vendedores"},
        {"TFormaProveedo", "Proveedores"},
        {"TFormaFactura", "Facturación"},
        {"TFormaCompras", "Compras"},
        {"TFormaMovimientosInventario", "Movimientos al Inventario"},
        {"TFormaInventario", "Inventario"},
        {"TFormaConVendedores", "Consulta de Vendedores"},
        {"TFormaAdvertencia", "Advertencia"},
        {"TFormaComprime", "Compresión de Archivos"},
        {"TDialogoImprimir", "Imprimir"},
        {"TFormaAdministrador", "Clave de Acceso"},
        {"TFormaDesglosaTotal", "Desglose del Total"},
        {"TFormaCampos", "Campos"},
        {"TFormaCosteo", "Costeo"},
        {"TFormaReindexa", "Reindexado de Datos"},
        {"TFormaDescribe", "Descripción"},
        {"TFormaObservaciones", "Observaciones"},
        {"TFormaAyudaLinea", "Ayuda"},
        {"TFormaPreciosInventario", "Precios del Inventario"},
        {"TFormaContactos", "Contactos"},
        {"TFormaEdicion", "Edición"},
        {"TFormaDato", "Dato"},
        {"TFormaContactosProveedor", "Contactos del Proveedor"},
        {"TFormaBusquedaNoIndexada", "Búsqueda no Indexada"},
        {"TFormaConsulta", "Consulta"},
        {"TFormaNumeroSerie", "Números de Serie"},
        {"TFormaImportaArchivo", "Importar Archivo"},
        {"TFormaProgreso", "Progreso"},
        {"TFormaFiltros", "Filtros"},
        {"TFormaNota", "Nota"},
        {"TFormaTipos", "Tipos de Movimiento"},
        {"TFormaAsesor", "Asesores"},
        {"TFormaPeriodo", "Periodo"},
        {"TFormaDivisaDiaria", "Divisa Diaria"},
        {"TFormaEmpresas", "Empresa"},
        {"TFormaBarras", "Etiquetas de Código de Barras"},
        {"TFormaCatalogo", "Catálogo"},
        {"TFormaOrdenarPor", "Ordenar Por"},
        {"TFormaReporte", "Ver Reporte"},
        {"TMuestraCaja", "Arqueo de Caja"},
        {"TFormaClientes", "Clientes"},
        {"TFormaDisenoVista", "Diseño de Consultas"},
        {"TFormaCuCobra", "Cuentas por Cobrar"},
        {"TFormaConceptos", "Conceptos de Cobranza"},
        {"TFormaGraficas", "Gráficas"},
        {"TFormaVerificaRegistros", "Verificación de Registros"},
    };
    return order;
}

std::string captionOf(const std::string& className)
{
    // Classes created on demand that are not in the start-up list; captionOf consults this map
    // only after the start-up list.
    static const std::map<std::string, std::string> onDemand = {
        {"TFormaPrincipal", "Kaldex"},
        {"TFormaConfiguracionGeneral", "Configuracion General"},
        {"TFormaRespaldo", "Respaldos y Control de Archivos"},
        {"TFormaSistema", "Sistema"},
        {"TFormaReindexaTodo", "Reindexa Todo"},
        {"TFormaSQL", "Reportes SQL"},
        {"TFormaDivisa", "Divisas"},
        {"TFormacomovinv", "Conceptos de Movimientos"},
        {"TFormaAcerca", "Acerca de Kaldex"},
        {"TFormaElipse", "Kaldex"},
    };
    // The start-up list is searched first; a class found in neither list yields "".
    for (const auto& spec : startupWindows())
        if (className == spec.className)
            return spec.caption;
    auto it = onDemand.find(className);
    return it == onDemand.end() ? std::string() : it->second;
}

namespace {
std::map<std::string, WindowFactory>& factories()
{
    // A function-local static is constructed on first use, so registerFactory works whichever
    // translation unit calls it first.
    static std::map<std::string, WindowFactory> map;
    return map;
}

std::unique_ptr<Window> build(Session& session, const std::string& className)
{
    // Controllers available without registration; each lambda builds a fresh window for the
    // session it is given.
    static const std::map<std::string, WindowFactory> builtIn = {
        {"TFormaEmpresas", [](Session& s) { return std::make_unique<TFormaEmpresas>(s); }},
        {"TFormaAdministrador", [](Session& s) { return std::make_unique<TFormaAdministrador>(s); }},
        {"TFormaConfiguracionGeneral", [](Session& s) { return std::make_unique<TFormaConfiguracionGeneral>(s); }},
        {"TFormaSistema", [](Session& s) { return std::make_unique<TFormaSistema>(s); }},
        {"TFormaCatalogo", [](Session& s) { return std::make_unique<TFormaCatalogo>(s); }},
        {"TFormaClientes", [](Session& s) { return std::make_unique<catalogues::TFormaClientes>(s); }},
        {"TFormaVendedor", [](Session& s) { return std::make_unique<catalogues::TFormaVendedor>(s); }},
        {"TFormaConVendedores", [](Session& s) { return std::make_unique<catalogues::TFormaConVendedores>(s); }},
        {"TFormaConClientes", [](Session& s) { return std::make_unique<catalogues::TFormaConClientes>(s); }},
        {"TFormaConCxC", [](Session& s) { return std::make_unique<catalogues::TFormaConCxC>(s); }},
        {"TFormaContactos", [](Session& s) { return std::make_unique<catalogues::TFormaContactos>(s); }},
        {"TFormaBusqueda", [](Session& s) { return std::make_unique<catalogues::TFormaBusqueda>(s); }},
        {"TFormaBusquedaNoIndexada",
         [](Session& s) { return std::make_unique<catalogues::TFormaBusquedaNoIndexada>(s); }},
        {"TFormaDescribe", [](Session& s) { return std::make_unique<catalogues::TFormaDescribe>(s); }},
        {"TDialogoImprimir", [](Session& s) { return std::make_unique<catalogues::TDialogoImprimir>(s); }},
    };
    // Registered factories win over the built-in table, so registering "TFormaClientes" replaces
    // the catalogues controller. A class in neither table gets a PlaceholderWindow with its
    // caption, which is "" when the class is unknown.
    if (auto it = factories().find(className); it != factories().end())
        return it->second(session);
    if (auto it = builtIn.find(className); it != builtIn.end())
        return it->second(session);
    return std::make_unique<PlaceholderWindow>(session, className, captionOf(className));
}
} // namespace

void WindowRegistry::registerFactory(const std::string& className, WindowFactory factory)
{
    // A second registration for the same class replaces the first. Only registries built
    // afterwards, and later create calls, use the new factory.
    factories()[className] = std::move(factory);
}

WindowRegistry::WindowRegistry(Session& session) : m_session(session)
{
    // The main window goes first so that main() can cast the front element; the start-up windows
    // follow in startupWindows order.
    m_windows.push_back(std::make_unique<TFormaPrincipal>(session));
    for (const auto& spec : startupWindows())
        m_windows.push_back(build(session, spec.className));
}

WindowRegistry& WindowRegistry::install(Session& session)
{
    // The registry is handed to the session before createAll. FormCreate code that reaches
    // session.registry() then finds it with every window already built.
    session.setRegistry(std::make_unique<WindowRegistry>(session));
    session.registry().createAll();
    return session.registry();
}

void WindowRegistry::createAll()
{
    for (auto& w : m_windows)
        w->FormCreate();
}

WindowRegistry::~WindowRegistry() = default;

TFormaPrincipal& WindowRegistry::main()
{
    // The unchecked static_cast rests on the constructor putting a TFormaPrincipal at the front.
    return static_cast<TFormaPrincipal&>(*m_windows.front());
}

Window* WindowRegistry::find(const std::string& className)
{
    // Linear search by class name: returns the first match in creation order, or nullptr when none
    // matches.
    for (auto& w : m_windows)
        if (w->className() == className)
            return w.get();
    return nullptr;
}

Window& WindowRegistry::get(const std::string& className)
{
    if (Window* w = find(className))
        return *w;
    // A class made through create is not held here, so asking get for it ends in this throw.
    throw std::logic_error("no long-lived window " + className);
}

std::vector<Window*> WindowRegistry::all()
{
    // The raw pointers stay valid as long as the registry lives, because it owns every window.
    std::vector<Window*> out;
    for (auto& w : m_windows)
        out.push_back(w.get());
    return out;
}

std::unique_ptr<Window> WindowRegistry::create(const std::string& className)
{
    // The window is not added to m_windows: the caller owns it, and FormCreate has already run
    // when it is returned.
    auto w = build(m_session, className);
    w->FormCreate();
    return w;
}

} // namespace app
