/*
 * Puts TFormaPreciosInventario, this module's price window, into the given window catalogue.
 */
#include "prices/windows.h"

#include "prices/precios.h"
#include "shell/registry.h"

namespace prices {

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaPreciosInventario>();
}

} // namespace prices
