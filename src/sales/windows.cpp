#include "sales/windows.h"

#include "sales/factura.h"
#include "shell/registry.h"

namespace sales {

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaFactura>();
}

} // namespace sales
