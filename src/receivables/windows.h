#pragma once
// The receivables windows, added to the program's window catalogue.
namespace shell {
class WindowCatalog;
}

namespace receivables {

void registerWindows(shell::WindowCatalog& catalog);

} // namespace receivables
