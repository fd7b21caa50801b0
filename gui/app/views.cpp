/*
 * Registers the view of each foundation window with the Ui, keyed by the controller's class name.
 * A window of that name is then given its matching dialog.
 */
#include "views.h"

#include "administradorview.h"
#include "configuracionview.h"
#include "empresasview.h"
#include "mainwindow.h"
#include "qtui.h"
#include "sistemaview.h"

#include "app/administrador.h"
#include "app/configuracion.h"
#include "app/empresas.h"
#include "app/principal.h"
#include "app/sistema.h"

namespace gui {

void registerFoundationViews(QtUi& ui)
{
    ui.registerView("TFormaPrincipal", viewOf<app::TFormaPrincipal, MainWindowView>());
    ui.registerView("TFormaEmpresas", viewOf<app::TFormaEmpresas, EmpresasView>());
    ui.registerView("TFormaAdministrador", viewOf<app::TFormaAdministrador, AdministradorView>());
    ui.registerView("TFormaConfiguracionGeneral", viewOf<app::TFormaConfiguracionGeneral, ConfiguracionView>());
    ui.registerView("TFormaSistema", viewOf<app::TFormaSistema, SistemaView>());
    // TFormaAcerca has no typed controller, so a lambda with the factory signature registerView
    // takes builds AcercaView from the bare app::Window.
    ui.registerView("TFormaAcerca", [](app::Window& window, QtUi& ui) -> View* { return new AcercaView(window, ui); });
}

} // namespace gui
