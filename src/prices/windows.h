#pragma once
namespace shell {
class WindowCatalog;
}

namespace prices {
// Adds the price maintenance window's controller to the program's catalogue.
void registerWindows(shell::WindowCatalog& catalog);
} // namespace prices
