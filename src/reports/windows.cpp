/*
 * Adds the conditions dialog, the progress window and the report window to the shell's window
 * catalogue.
 */
#include "reports/windows.h"

#include "reports/barras.h"
#include "reports/formatos.h"
#include "reports/progreso.h"
#include "shell/registry.h"

namespace reports {

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaFormatos>();
    catalog.add<TFormaProgreso>();
    catalog.add<TFormaBarras>();
}

} // namespace reports
