#pragma once
// The one place that knows every window of the program: the start-up order with captions, the
// windows created on demand, and each subsystem's controllers (added by the subsystem's own
// registration function).
#include "shell/registry.h"

namespace shell {}

namespace program {

class TFormaPrincipal;

const shell::WindowCatalog& windowCatalog();
// Builds the session's windows in start-up order and runs their FormCreate.
shell::WindowRegistry& installWindows(shell::Session& session);
TFormaPrincipal& mainWindow(shell::Session& session);
// The program's own windows (main window, company screen, settings, ...).
void registerWindows(shell::WindowCatalog& catalog);

} // namespace program
