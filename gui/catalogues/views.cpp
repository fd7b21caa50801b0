/*
 * Ties each window name to the view class that shows it. viewOf pairs the window's controller type
 * with the view type, so each window opened under that name gets a view of that class. Several
 * names share one view class.
 */
#include "views.h"

#include "catalogueview.h"
#include "dialogs.h"
#include "gridviews.h"
#include "imagenview.h"
#include "printviews.h"
#include "proveedoview.h"

#include "shell/qtui.h"
#include "shell/windownames.h"

namespace gui {

void registerCatalogueViews(QtUi& ui)
{
    // Every catalogue window is the same view over its own field table.
    for (const char* name : {shell::win::kClientes, shell::win::kVendedor})
        ui.registerView(name, viewOf<catalogues::CatalogueWindow, CatalogueView>());
    // The three lookups share LookupView. The customer editing appears only where the window is
    // actually a TFormaConClientes.
    for (const char* name : {shell::win::kConClientes, shell::win::kConVendedores, shell::win::kConCxC})
        ui.registerView(name, viewOf<catalogues::LookupWindow, LookupView>());
    ui.registerView(shell::win::kContactos, viewOf<catalogues::ContactsWindow, ContactsView>());
    ui.registerView(shell::win::kBusqueda, viewOf<catalogues::TFormaBusqueda, QuickSearchView>());
    ui.registerView(shell::win::kBusquedaNoIndexada,
                    viewOf<catalogues::TFormaBusquedaNoIndexada, NonIndexedSearchView>());
    ui.registerView(shell::win::kDescribe, viewOf<catalogues::TFormaDescribe, DescribeView>());
    ui.registerView(shell::win::kEleccion, viewOf<catalogues::TFormaEleccion, ChoiceView>());
    ui.registerView(shell::win::kDialogoImprimir, viewOf<catalogues::TDialogoImprimir, PrintRangeView>());
    ui.registerView(shell::win::kProveedo, viewOf<catalogues::TFormaProveedo, ProveedoView>());
    // The supplier and product windows reuse the same lookup, contacts and catalogue views under
    // their own names.
    ui.registerView(shell::win::kConProvee, viewOf<catalogues::LookupWindow, LookupView>());
    ui.registerView(shell::win::kContactosProveedor, viewOf<catalogues::ContactsWindow, ContactsView>());
    ui.registerView(shell::win::kInventario, viewOf<catalogues::CatalogueWindow, CatalogueView>());
    ui.registerView(shell::win::kConProduct, viewOf<catalogues::LookupWindow, LookupView>());
    ui.registerView(shell::win::kImagen, viewOf<catalogues::TFormaImagen, ImagenView>());
}

} // namespace gui
