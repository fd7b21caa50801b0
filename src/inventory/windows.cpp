/*
 * Adds the inventory subsystem's three windows, TFormaMovimientosInventario, TFormaCosteo and
 * TFormacomovinv, to the given window catalogue.
 */
#include "inventory/windows.h"

#include "inventory/comovinv.h"
#include "inventory/costeo.h"
#include "inventory/movimientos.h"
#include "shell/registry.h"

namespace inventory {

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaMovimientosInventario>();
    catalog.add<TFormaCosteo>();
    catalog.add<TFormacomovinv>();
}

} // namespace inventory
