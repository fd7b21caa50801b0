#pragma once
// Every view of the program, registered with the Ui by class name: the program's own windows
// here, each subsystem's through its own registration function.
namespace gui {

class QtUi;
void registerViews(QtUi& ui);

} // namespace gui
