#pragma once
// The report windows: the conditions dialog, the progress window and the report window.
namespace shell {
class WindowCatalog;
}

namespace reports {

void registerWindows(shell::WindowCatalog& catalog);

} // namespace reports
