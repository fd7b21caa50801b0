#pragma once
namespace shell {
class WindowCatalog;
}

namespace currencies {
// Adds the currency windows' controllers to the program's catalogue.
void registerWindows(shell::WindowCatalog& catalog);
} // namespace currencies
