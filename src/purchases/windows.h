#pragma once
namespace shell {
class WindowCatalog;
}

namespace purchases {

// Adds the purchase window to the program's window catalogue.
void registerWindows(shell::WindowCatalog& catalog);

} // namespace purchases
