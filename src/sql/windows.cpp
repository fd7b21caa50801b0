/*
 * Adds the five window classes of the SQL module to the shell's window catalogue, one add call
 * each.
 */
#include "sql/windows.h"

#include "shell/registry.h"
#include "sql/consulta.h"
#include "sql/reportesql.h"
#include "sql/tipos.h"

namespace sql {

void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaSQL>();
    catalog.add<TFormaTipos>();
    catalog.add<TFormaDisenoVista>();
    catalog.add<TFormaConsulta>();
    catalog.add<TFormaGraficas>();
}

} // namespace sql
