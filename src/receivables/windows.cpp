/*
 * Adds the receivables detail, entry, concepts and collection-query windows to the program's
 * window catalogue.
 */
#include "receivables/windows.h"

#include "receivables/cobranza.h"
#include "receivables/conceptos.h"
#include "receivables/detalle.h"
#include "shell/registry.h"

namespace receivables {

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaCxCDetalle>();
    catalog.add<TFormaCuCobra>();
    catalog.add<TFormaConceptos>();
    catalog.add<TFormaConsultaCobranza>();
}

} // namespace receivables
