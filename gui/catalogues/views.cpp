#include "views.h"

#include "catalogueview.h"
#include "dialogs.h"
#include "gridviews.h"
#include "printviews.h"

#include "app/qtui.h"

namespace gui {

void registerCatalogueViews(QtUi& ui)
{
    // Every catalogue window is the same view over its own field table.
    for (const char* name : {"TFormaClientes", "TFormaVendedor"})
        ui.registerView(name, viewOf<catalogues::CatalogueWindow, CatalogueView>());
    for (const char* name : {"TFormaConClientes", "TFormaConVendedores", "TFormaConCxC"})
        ui.registerView(name, viewOf<catalogues::LookupWindow, LookupView>());
    ui.registerView("TFormaContactos", viewOf<catalogues::ContactsWindow, ContactsView>());
    ui.registerView("TFormaBusqueda", viewOf<catalogues::TFormaBusqueda, QuickSearchView>());
    ui.registerView("TFormaBusquedaNoIndexada", viewOf<catalogues::TFormaBusquedaNoIndexada, NonIndexedSearchView>());
    ui.registerView("TFormaDescribe", viewOf<catalogues::TFormaDescribe, DescribeView>());
    ui.registerView("TDialogoImprimir", viewOf<catalogues::TDialogoImprimir, PrintRangeView>());
}

} // namespace gui
