#pragma once
// The maintenance windows: reindexing, the maintenance screen, backups and record verification.
namespace shell {
class WindowCatalog;
}

namespace maintenance {

void registerWindows(shell::WindowCatalog& catalog);

} // namespace maintenance
