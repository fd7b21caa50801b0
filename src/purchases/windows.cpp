/*
 * Registers TFormaCompras in the shell's window catalogue.
 */
#include "purchases/windows.h"

#include "purchases/compras.h"
#include "shell/registry.h"

namespace purchases {

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaCompras>();
}

} // namespace purchases
