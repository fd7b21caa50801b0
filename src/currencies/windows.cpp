/*
 * Registers three controller types with the shell's window catalogue, calling its add template
 * once for each.
 */
#include "currencies/windows.h"

#include "currencies/divisa.h"
#include "shell/registry.h"

namespace currencies {

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaDivisa>();
    catalog.add<TFormaDivisaDiaria>();
    catalog.add<TFormaTotales>();
}

} // namespace currencies
