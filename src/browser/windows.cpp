/*
 * Adds the catalogue browser, its sort-order window and its filter window to the shell's window
 * catalogue.
 */
#include "browser/windows.h"

#include "browser/catalogo.h"
#include "browser/filtros.h"
#include "shell/registry.h"

namespace browser {

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaCatalogo>();
    catalog.add<TFormaOrdenarPor>();
    catalog.add<TFormaFiltros>();
}

} // namespace browser
