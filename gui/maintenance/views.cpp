/*
 * Registers the four maintenance views with the Ui. Each is registered under its window name and
 * paired by viewOf with the controller type it displays.
 */
#include "views.h"

#include "maintenanceviews.h"
#include "shell/qtui.h"

#include "maintenance/reindexa.h"
#include "maintenance/reindexatodo.h"
#include "maintenance/respaldo.h"
#include "maintenance/verifica.h"
#include "shell/windownames.h"

namespace gui {

void registerMaintenanceViews(QtUi& ui)
{
    // Each registration ties a window name to a controller class and the view class built over it.
    ui.registerView(shell::win::kReindexa, viewOf<maintenance::TFormaReindexa, ReindexaView>());
    ui.registerView(shell::win::kReindexaTodo, viewOf<maintenance::TFormaReindexaTodo, ReindexaTodoView>());
    ui.registerView(shell::win::kRespaldo, viewOf<maintenance::TFormaRespaldo, RespaldoView>());
    ui.registerView(shell::win::kVerificaRegistros, viewOf<maintenance::TFormaVerificaRegistros, VerificaView>());
}

} // namespace gui
