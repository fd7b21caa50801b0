#pragma once
// The views of the catalogue windows, registered with the Ui by class name.
namespace gui {

class QtUi;
void registerCatalogueViews(QtUi& ui);

} // namespace gui
