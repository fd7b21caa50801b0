/*
 * Runs the main window. A table of menu commands maps handler names to menu paths, captions,
 * shortcuts and toolbar buttons, and each handler opens a module window from the session registry.
 * Most modules are gated by shell::hasRight on the logged-in usuario, and some first ask for the
 * administrator's key through askAdministratorKey. The window starts disabled until the company
 * screen opens a company, and it shows that screen modally on its first activation. It closes or
 * reactivates the windows holding company tables when the company changes, and it puts open edits
 * to their close queries when the program ends.
 */
#include "program/principal.h"

#include "base/path.h"
#include "browser/catalogo.h"
#include "config/users.h"
#include "program/administrador.h"
#include "program/empresas.h"
#include "receivables/detalle.h"
#include "shell/access.h"
#include "shell/help.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"

namespace program {

using P = TFormaPrincipal;

// Built on the first call and kept for the program's life, so findCommand can hand out pointers
// into it. Each entry holds the handler name, the menu path with submenus joined by "/", the
// caption, the shortcut text, the toolbar button name, a number and the member to call; an empty
// string means none.
const std::vector<MainCommand>& mainCommands()
{
    static const std::vector<MainCommand> commands = {
        {"Empresa1Click", "Archivo", "Empresa", "", "BotonEmpresa", 110, &P::Empresa1Click},
        {"Salir1Click", "Archivo", "Salir", "", "BotonSalir", 0, &P::Salir1Click},
        {"Clientes2Click", "Catálogos", "Clientes", "", "", 0, &P::Clientes2Click},
        {"Proveedores2Click", "Catálogos", "Proveedores", "", "", 0, &P::Proveedores2Click},
        {"Vendedores2Click", "Catálogos", "Vendedores", "", "", 0, &P::Vendedores2Click},
        {"Facturacin1Click", "Catálogos", "Facturación", "", "", 0, &P::Facturacin1Click},
        {"CuentasPorCobrar1Click", "Catálogos", "Cuentas Por Cobrar", "", "", 0, &P::CuentasPorCobrar1Click},
        {"Compras2Click", "Catálogos", "Compras", "", "", 0, &P::Compras2Click},
        {"CuentasPorPagar1Click", "Catálogos", "Cuentas Por Pagar", "", "", 0, &P::CuentasPorPagar1Click},
        {"Inventario2Click", "Catálogos", "Inventario", "", "", 0, &P::Inventario2Click},
        {"MovimientosalInventario1Click", "Catálogos", "Movimientos al Inventario", "", "", 0,
         &P::MovimientosalInventario1Click},
        {"CatlogoconImgenes1Click", "Catálogos", "Catálogo con Imágenes", "", "", 0, &P::CatlogoconImgenes1Click},
        {"Clientes1Click", "Ventas", "Clientes", "Ctrl+L", "BotonClientes", 111, &P::Clientes1Click},
        {"Vendedores1Click", "Ventas", "Vendedores", "Ctrl+E", "BotonVendedor", 113, &P::Vendedores1Click},
        {"Proveedores1Click", "Ventas", "Proveedores", "Ctrl+P", "BotonProveedo", 112, &P::Proveedores1Click},
        {"Facturacin2Click", "Ventas", "Factura", "F7", "BotonFactu", 114, &P::Facturacin2Click},
        {"xCliente1Click", "Ventas/Cuent. por Cobrar", "XCliente", "F8", "BotonCxC", 115, &P::xCliente1Click},
        {"xFactura1Click", "Ventas/Cuent. por Cobrar", "XFactura", "", "BotonCxCD", 116, &P::xFactura1Click},
        {"Directa1Click", "Ventas/Cuent. por Cobrar", "Directa", "", "", 0, &P::Directa1Click},
        {"FacturaElectronica1Click", "Ventas/Factura Electrónica", "Comprobantes (CFDI)", "", "", 0,
         &P::FacturaElectronica1Click},
        {"DatosFiscales1Click", "Ventas/Factura Electrónica", "Datos Fiscales", "", "", 0, &P::DatosFiscales1Click},
        {"Producto1Click", "Inventario", "Producto", "F9", "BotonInventa", 117, &P::Producto1Click},
        {"Movimientos1Click", "Inventario", "Mov. al Inventario", "F12", "BotonMovinv", 118, &P::Movimientos1Click},
        {"Compras1Click", "Inventario", "Compras", "F11", "BotonCompra", 119, &P::Compras1Click},
        {"Proveedor1Click", "Inventario/Ctas. por Pagar", "XProveedor", "", "BotonCxP", 120, &P::Proveedor1Click},
        {"xCompra1Click", "Inventario/Ctas. por Pagar", "XCompra", "Ctrl+F1", "BotonCxPD", 121, &P::xCompra1Click},
        {"Reportes1Click", "Opciones", "Diseño de Consultas", "", "", 0, &P::Reportes1Click},
        {"Formatos1Click", "Opciones", "Diseño de Formatos", "", "", 0, &P::Formatos1Click},
        {"ReportesSQL1Click", "Opciones", "Reportes SQL", "", "", 0, &P::ReportesSQL1Click},
        {"Divisas1Click", "Opciones", "Divisas", "", "", 0, &P::Divisas1Click},
        {"ValorDiariodeDivisas1Click", "Opciones", "Valor Diario de Divisas", "", "", 0,
         &P::ValorDiariodeDivisas1Click},
        {"TotalesporDivisas1Click", "Opciones", "Totales por Divisas", "", "", 0, &P::TotalesporDivisas1Click},
        {"Respaldos1Click", "Utilerías", "Respaldos y Control de Archivos", "", "", 0, &P::Respaldos1Click},
        {"ReindexadodeDatos1Click", "Utilerías", "Reindexado de Datos", "", "", 0, &P::ReindexadodeDatos1Click},
        {"ReindexaTodo1Click", "Utilerías", "Reindexa Todo", "", "", 0, &P::ReindexaTodo1Click},
        {"Calculadora1Click", "Utilerías", "Calculadora", "", "", 0, &P::Calculadora1Click},
        {"General1Click", "Configuración", "General", "", "", 0, &P::General1Click},
        {"AltadeConceptosCobranza1Click", "Configuración", "Alta de Conceptos Cobranza", "", "", 0,
         &P::AltadeConceptosCobranza1Click},
        {"AltadeConceptosMovimientos1Click", "Configuración", "Alta de Conceptos Movimientos", "", "", 0,
         &P::AltadeConceptosMovimientos1Click},
        {"Impresora1Click", "Configuración", "Impresora", "", "", 0, &P::Impresora1Click},
        {"VerTemas1Click", "Ayuda", "Ver Temas", "", "", 0, &P::VerTemas1Click},
        {"Sistema1Click", "Ayuda", "Sistema", "", "", 0, &P::Sistema1Click},
        {"Acercade1Click", "Ayuda", "Acerca de...", "", "", 0, &P::Acercade1Click},
    };
    return commands;
}

const MainCommand* findCommand(const std::string& handler)
{
    // A linear search by exact handler name. It returns null when no entry matches, for example
    // "salir1Click" with a lowercase s.
    for (const auto& c : mainCommands())
        if (handler == c.handler)
            return &c;
    return nullptr;
}

TFormaPrincipal::TFormaPrincipal(shell::Session& session) : shell::Window(session, shell::win::kPrincipal, "Kaldex")
{}

void TFormaPrincipal::FormCreate()
{
    // Creates the start-up file when it is missing.
    session().programFolder();
    // The window stays disabled until TFormaEmpresas::openCompany enables it after a login.
    enabled = false;
}

void TFormaPrincipal::FormActivate()
{
    auto& companies = session().registry().get(shell::win::kEmpresas);
    // The company screen sets its own tag to 1 when it activates, so it opens here only on the
    // first activation of the main window; after that, Empresa1Click opens it.
    if (companies.tag == 0)
        session().showModal(companies);
}

void TFormaPrincipal::openModule(const std::string& className, int right, bool copyUsuario)
{
    shell::Window& w = session().registry().get(className);
    // usuario is copied before the right is checked, so the window holds the current user even
    // when it is not shown.
    if (copyUsuario)
        w.usuario = usuario;
    // Without the right the window stays hidden; with it, the window is shown without being modal.
    if (shell::hasRight(session(), usuario, right))
        session().show(w);
}

void TFormaPrincipal::Clientes1Click()
{
    openModule(shell::win::kClientes, config::rights::kClientes, true);
}
void TFormaPrincipal::Vendedores1Click()
{
    openModule(shell::win::kVendedor, config::rights::kVendedores, true);
}
void TFormaPrincipal::Proveedores1Click()
{
    openModule(shell::win::kProveedo, config::rights::kProveedores, true);
}
void TFormaPrincipal::Facturacin2Click()
{
    openModule(shell::win::kFactura, config::rights::kFacturacion, true);
}
// Electronic invoicing goes with invoicing: the same right opens it.
void TFormaPrincipal::FacturaElectronica1Click()
{
    openModule(shell::win::kFacturaElectronica, config::rights::kFacturacion, false);
}
void TFormaPrincipal::DatosFiscales1Click()
{
    openModule(shell::win::kDatosFiscales, config::rights::kFacturacion, false);
}
void TFormaPrincipal::Compras1Click()
{
    openModule(shell::win::kCompras, config::rights::kCompras, true);
}
void TFormaPrincipal::xCliente1Click()
{
    openModule(shell::win::kConsultaCobranza, config::rights::kCuentasCobrar, true);
}
void TFormaPrincipal::Proveedor1Click()
{
    // Both payables windows open without copying usuario.
    openModule(shell::win::kConsultaCuePagar, config::rights::kCuentasPagar, false);
}
void TFormaPrincipal::xCompra1Click()
{
    openModule(shell::win::kCxPDetalle, config::rights::kCuentasPagar, false);
}
void TFormaPrincipal::Producto1Click()
{
    openModule(shell::win::kInventario, config::rights::kInventarios, true);
}
void TFormaPrincipal::Movimientos1Click()
{
    openModule(shell::win::kMovimientosInventario, config::rights::kMovInventario, true);
}

void TFormaPrincipal::xFactura1Click()
{
    // Only the receivables right is asked; the detail window is shown without copying usuario.
    if (!shell::hasRight(session(), usuario, config::rights::kCuentasCobrar))
        return;
    // The per-invoice query reads the tables of the per-customer query window; open them once.
    shell::Window& collections = session().registry().get(shell::win::kConsultaCobranza);
    if (collections.tag == 0)
        collections.tag = 1;
    session().show(session().registry().get(shell::win::kCxCDetalle));
}

void TFormaPrincipal::Empresa1Click()
{
    // The windows that keep company tables; all of them are asked and closed before another
    // company can be chosen.
    static const char* const dataWindows[] = {
        shell::win::kClientes,         shell::win::kProveedo,  shell::win::kVendedor,
        shell::win::kFactura,          shell::win::kCuCobra,   shell::win::kCxPagar,
        shell::win::kInventario,       shell::win::kCompras,   shell::win::kMovimientosInventario,
        shell::win::kGraficas,         shell::win::kConsulta,  shell::win::kConClientes,
        shell::win::kConProduct,       shell::win::kConProvee, shell::win::kConVendedores,
        shell::win::kConsultaCuePagar, shell::win::kCatalogo,
    };
    std::vector<shell::Window*> windows;
    for (const char* name : dataWindows)
        windows.push_back(&session().registry().get(name));
    // A pending edit is saved or dropped as the person says before its table closes; "Cancelar"
    // keeps the company open.
    for (shell::Window* w : windows)
        if (!w->mayCloseTables())
            return;
    // Closing starts only after every window has agreed, so a "Cancelar" in the last one leaves
    // all tables of the current company open.
    for (shell::Window* w : windows)
        w->closeTables();
    // The call is modal: the windows are reactivated only after the company screen closes,
    // whatever it did.
    session().showModal(session().registry().get(shell::win::kEmpresas));
    // Whether a company was opened or the screen was closed, the windows left on screen go on
    // with their tables of the company that is open now.
    for (shell::Window* w : windows) {
        // Only visible windows are reactivated and redrawn; hidden ones are left with their tables
        // closed.
        if (!w->visible)
            continue;
        w->FormActivate();
        session().ui.refresh(*w);
    }
}

void TFormaPrincipal::Salir1Click()
{
    // FormClose runs first, so the open editing windows ask their close questions before the main
    // window closes.
    FormClose();
    close();
}

void TFormaPrincipal::FormClose()
{
    static const char* const editingWindows[] = {shell::win::kClientes,
                                                 shell::win::kProveedo,
                                                 shell::win::kVendedor,
                                                 shell::win::kFactura,
                                                 shell::win::kInventario,
                                                 shell::win::kCompras,
                                                 shell::win::kMovimientosInventario};
    for (const char* name : editingWindows) {
        shell::Window& w = session().registry().get(name);
        // Each visible editing window is brought forward before its close query, so the question
        // appears over that window.
        if (w.visible) {
            session().show(w);
            w.FormCloseQuery();
        }
    }
    // botonSalirTag and ended are set whatever the close queries answered.
    botonSalirTag = 1000;
    ended = true;
}

void TFormaPrincipal::openBrowser(const std::string& table, const std::string& columns, const std::string& previewField,
                                  bool pictures)
{
    // Each Catálogos command passes the table, the comma-separated columns, an optional preview
    // field and whether to show pictures.
    session().registry().as<browser::TFormaCatalogo>().abrir(table, columns, previewField, pictures);
}

void TFormaPrincipal::Clientes2Click()
{
    openBrowser("cliente.dbf", "CLCLI_C,NOMBR_C,RFCXX_C,TELEF_C,SALDO_C");
}
void TFormaPrincipal::Proveedores2Click()
{
    openBrowser("proveedo.dbf", "CLAVE_P,NOMBR_P,RFCXX_P,TELEF_P,SALDO_P");
}
void TFormaPrincipal::Vendedores2Click()
{
    openBrowser("vendedor.dbf", "CLVEN_V,NOMBR_V,COMIS_V,CLASV_V");
}
void TFormaPrincipal::Facturacin1Click()
{
    // Facturación previews by NOMDI_F, one of its listed columns.
    openBrowser("FacturaE.dbf", "CLDOC_F,NOMBR_F,CLVEN_F,CTOVE_F,FEDOC_F,IMTOD_F,NOMDI_F", "NOMDI_F");
}
void TFormaPrincipal::CuentasPorCobrar1Click()
{
    openBrowser("cucobrar.dbf", "NUDOC_CC,CLCLI_CC,NOMBR_CC,CONCE_CC,IMCUE_CC,SALDO_CC,FEAPL_CC,FEVEN_CC");
}
void TFormaPrincipal::Compras2Click()
{
    // Compras previews by MONED_O, which is not among its listed columns.
    openBrowser("comprasE.dbf", "CLDOC_O,CLPRV_O,NOMBR_O,FEDOC_O,IMDOC_O", "MONED_O");
}
void TFormaPrincipal::CuentasPorPagar1Click()
{
    openBrowser("cuepagar.dbf", "NUDOC_CP,CLPRO_CP,NOMBR_CP,CONCE_CP,IMCUE_CP,SALDO_CP,FEAPL_CP,FEVEN_CP");
}
void TFormaPrincipal::Inventario2Click()
{
    openBrowser("inventar.dbf", "CLPRO_I,DSCPR_I,UMEDI_I,EXIST_I,PPUBL_I");
}
void TFormaPrincipal::MovimientosalInventario1Click()
{
    openBrowser("movinven.dbf", "CLDOC_MI,CANTI_MI,CLPRO_MI,CLPRV_MI,DESCR_MI,TIMOV_MI,FEDOC_MI");
}
void TFormaPrincipal::CatlogoconImgenes1Click()
{
    // Uses the same table and columns as Inventario2Click plus IMAGE_I, and it is the only command
    // that asks for pictures.
    openBrowser("inventar.dbf", "CLPRO_I,DSCPR_I,UMEDI_I,EXIST_I,PPUBL_I,IMAGE_I", "", true);
}

void TFormaPrincipal::Directa1Click()
{
    // When the registered window is not a receivables::MovementWindow, the cast gives null and it
    // opens without prepareDirect. When it is one, a refused prepareDirect stops here.
    shell::Window& entry = session().registry().get(shell::win::kCuCobra);
    // The direct entry writes receivables: the module's right and its add right are asked first.
    if (auto* movement = dynamic_cast<receivables::MovementWindow*>(&entry); movement && !movement->prepareDirect())
        return;
    entry.caption = "Nueva cuenta";
    session().showModal(entry);
}

void TFormaPrincipal::Reportes1Click()
{
    session().showModal(session().registry().get(shell::win::kDisenoVista));
}

void TFormaPrincipal::Formatos1Click()
{
    shell::Window& formats = session().registry().get(shell::win::kFormatos);
    // The caption is set again before each showing, so any caption it was left with is replaced.
    formats.caption = "Diseño de Formatos";
    session().showModal(formats);
}

void TFormaPrincipal::runModal(const std::string& className, bool administratorOnly)
{
    if (administratorOnly) {
        // Outcome 0 is reported, outcome 2 (cancelled or closed) returns quietly, and only outcome
        // 1 goes on to the module.
        int outcome = askAdministratorKey(session());
        if (outcome == 0)
            session().message("No se Tiene Acceso a este Módulo");
        if (outcome != 1)
            return;
    }
    // Modules here are obtained with registry().create, not get, and shown modally.
    // administratorOnly is true only for Respaldos and Reindexado de Datos.
    auto w = session().registry().create(className);
    session().showModal(*w);
}

void TFormaPrincipal::ReportesSQL1Click()
{
    runModal(shell::win::kSQL, false);
}
void TFormaPrincipal::Divisas1Click()
{
    runModal(shell::win::kDivisa, false);
}
void TFormaPrincipal::ValorDiariodeDivisas1Click()
{
    // Valor Diario de Divisas uses the registered window through get, unlike the other currency
    // modules, which go through runModal.
    session().showModal(session().registry().get(shell::win::kDivisaDiaria));
}
void TFormaPrincipal::TotalesporDivisas1Click()
{
    runModal(shell::win::kTotales, false);
}
void TFormaPrincipal::Respaldos1Click()
{
    runModal(shell::win::kRespaldo, true);
}
void TFormaPrincipal::ReindexadodeDatos1Click()
{
    runModal(shell::win::kReindexa, true);
}
void TFormaPrincipal::ReindexaTodo1Click()
{
    runModal(shell::win::kReindexaTodo, false);
}
void TFormaPrincipal::AltadeConceptosCobranza1Click()
{
    runModal(shell::win::kConceptos, false);
}
void TFormaPrincipal::AltadeConceptosMovimientos1Click()
{
    runModal(shell::win::kComovinv, false);
}
void TFormaPrincipal::Sistema1Click()
{
    runModal(shell::win::kSistema, false);
}
void TFormaPrincipal::Acercade1Click()
{
    runModal(shell::win::kAcerca, false);
}

void TFormaPrincipal::Calculadora1Click()
{
    // A message is shown only when startProgram reports failure.
    if (!session().ui.startProgram("calc.exe"))
        session().message("No se Pudo Iniciar la Calculadora");
}

void TFormaPrincipal::General1Click()
{
    // Same key check as runModal; after it, the settings window also needs the current user's
    // configuration right.
    int outcome = askAdministratorKey(session());
    if (outcome == 0)
        session().message("No se Tienen Acceso a este Módulo");
    if (outcome != 1)
        return;
    auto settings = session().registry().create(shell::win::kConfiguracionGeneral);
    // The user is copied first because hasRight is asked with the settings window's usuario.
    settings->usuario = usuario;
    if (shell::hasRight(session(), settings->usuario, config::rights::kConfiguracion)) {
        // tag is set to 0 before each showing.
        settings->tag = 0;
        session().showModal(*settings);
    }
}

void TFormaPrincipal::Impresora1Click()
{
    // Only the printer dialog is opened; nothing from it is kept here.
    session().ui.choosePrinter();
}

void TFormaPrincipal::VerTemas1Click()
{
    // The help file path is joined to the program folder and ends in ayuda\principal.rtf.
    shell::showHelpFile(session(), base::joinPath(session().programFolder(), "\\ayuda\\principal.rtf"));
}

} // namespace program
