#pragma once
// The SQL report, saved-query and data-type windows.
namespace shell {
class WindowCatalog;
}

namespace sql {
void registerWindows(shell::WindowCatalog& catalog);
}
