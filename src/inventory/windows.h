#pragma once
// The inventory subsystem's windows, added to the program's window catalogue.
namespace shell {
class WindowCatalog;
}

namespace inventory {

void registerWindows(shell::WindowCatalog& catalog);

} // namespace inventory
