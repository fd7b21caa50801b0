#pragma once
// The catalogue browser and its sort-order and filter windows.
namespace shell {
class WindowCatalog;
}

namespace browser {
void registerWindows(shell::WindowCatalog& catalog);
}
