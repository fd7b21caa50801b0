#pragma once
// The views of the electronic-invoice windows, registered with the Ui by class name.
namespace gui {

class QtUi;
void registerCfdiViews(QtUi& ui);

} // namespace gui
