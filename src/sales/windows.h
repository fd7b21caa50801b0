#pragma once
namespace shell {
class WindowCatalog;
}

namespace sales {

// The sales windows of the program's catalogue.
void registerWindows(shell::WindowCatalog& catalog);

} // namespace sales
