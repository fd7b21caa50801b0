/*
 * Adds the controllers of the four maintenance windows (reindexing, the maintenance screen, backup
 * and record verification) to the given window catalogue.
 */
#include "maintenance/windows.h"

#include "maintenance/reindexa.h"
#include "maintenance/reindexatodo.h"
#include "maintenance/respaldo.h"
#include "maintenance/verifica.h"
#include "shell/registry.h"

namespace maintenance {

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaReindexa>();
    catalog.add<TFormaReindexaTodo>();
    catalog.add<TFormaRespaldo>();
    catalog.add<TFormaVerificaRegistros>();
}

} // namespace maintenance
