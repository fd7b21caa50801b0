/*
 * Adds the catalogue subsystem's fifteen window classes to the WindowCatalog it is given, one
 * templated add per class.
 */
#include "catalogues/windows.h"

#include "catalogues/busqueda.h"
#include "catalogues/clientes.h"
#include "catalogues/conproduct.h"
#include "catalogues/contactos.h"
#include "catalogues/inventario.h"
#include "catalogues/lookup.h"
#include "catalogues/printing.h"
#include "catalogues/proveedo.h"
#include "catalogues/vendedor.h"
#include "shell/registry.h"

namespace catalogues {

// Each add names its class only as a template argument, so making a new catalogue window known
// takes its include above and one line here.
void registerWindows(shell::WindowCatalog& catalog)
{
    catalog.add<TFormaClientes>();
    catalog.add<TFormaVendedor>();
    catalog.add<TFormaConVendedores>();
    catalog.add<TFormaConClientes>();
    catalog.add<TFormaConCxC>();
    catalog.add<TFormaContactos>();
    catalog.add<TFormaBusqueda>();
    catalog.add<TFormaBusquedaNoIndexada>();
    catalog.add<TFormaDescribe>();
    catalog.add<TDialogoImprimir>();
    catalog.add<TFormaProveedo>();
    catalog.add<TFormaContactosProveedor>();
    catalog.add<TFormaConProvee>();
    catalog.add<TFormaInventario>();
    catalog.add<TFormaConProduct>();
}

} // namespace catalogues
