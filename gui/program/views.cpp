/*
 * Fills the QtUi's registry of views. Each subsystem's own registration function runs first, then
 * the program's own windows are registered under their window names. viewOf pairs a controller
 * class with the view class that shows it; the about box is built by a lambda because its view
 * takes the plain shell::Window.
 */
#include "views.h"

#include "administradorview.h"
#include "catalogues/views.h"
#include "currencies/divisaviews.h"
#include "editor/edicionview.h"
#include "prices/preciosview.h"
#include "reports/views.h"
#include "cfdi/views.h"
#include "configuracionview.h"
#include "empresasview.h"
#include "maintenance/views.h"
#include "inventory/views.h"
#include "mainwindow.h"
#include "sales/salesview.h"
#include "receivables/accountviews.h"
#include "payables/payablesviews.h"
#include "purchases/comprasview.h"
#include "browser/views.h"
#include "sql/views.h"
#include "shell/qtui.h"
#include "sistemaview.h"

#include "program/administrador.h"
#include "program/configuracion.h"
#include "program/empresas.h"
#include "program/principal.h"
#include "program/sistema.h"
#include "shell/windownames.h"

namespace gui {

void registerViews(QtUi& ui)
{
    registerCatalogueViews(ui);
    registerCurrencyViews(ui);
    registerPriceViews(ui);
    registerMaintenanceViews(ui);
    registerCfdiViews(ui);
    registerInventoryViews(ui);
    registerSalesViews(ui);
    registerReceivableViews(ui);
    registerPayableViews(ui);
    registerPurchaseViews(ui);
    registerReportViews(ui);
    registerBrowserViews(ui);
    registerSqlViews(ui);
    registerEditorViews(ui);
    ui.registerView(shell::win::kPrincipal, viewOf<program::TFormaPrincipal, MainWindowView>());
    ui.registerView(shell::win::kEmpresas, viewOf<program::TFormaEmpresas, EmpresasView>());
    ui.registerView(shell::win::kAdministrador, viewOf<program::TFormaAdministrador, AdministradorView>());
    ui.registerView(shell::win::kConfiguracionGeneral,
                    viewOf<program::TFormaConfiguracionGeneral, ConfiguracionView>());
    ui.registerView(shell::win::kSistema, viewOf<program::TFormaSistema, SistemaView>());
    // AcercaView has no controller type, so its factory builds it straight from the shell::Window.
    ui.registerView(shell::win::kAcerca,
                    [](shell::Window& window, QtUi& ui) -> View* { return new AcercaView(window, ui); });
}

} // namespace gui
