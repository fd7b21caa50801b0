#pragma once
// The catalogue subsystem's windows, added to the program's window catalogue.
namespace shell {
class WindowCatalog;
}

namespace catalogues {

void registerWindows(shell::WindowCatalog& catalog);

} // namespace catalogues
