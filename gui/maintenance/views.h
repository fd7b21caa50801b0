#pragma once
// The views of the maintenance windows (reindexing, maintenance, backups, record verification),
// registered with the Ui by class name.
namespace gui {

class QtUi;
void registerMaintenanceViews(QtUi& ui);

} // namespace gui
