#pragma once
// The views of the foundation's windows, registered with the Ui by class name.
namespace gui {

class QtUi;
void registerFoundationViews(QtUi& ui);

} // namespace gui
