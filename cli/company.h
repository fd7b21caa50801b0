#pragma once
// Opening a company from the command line, the way the company screen does it, so every company
// command logs in once and writes through the same all-or-nothing file system as the program.
#include "cli/commands.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "store/transaction.h"

#include <memory>

namespace cli {

// A logged-in company: the session with its transactional file system and a scripted Ui whose
// messages go to stderr. Commands queue answers on `ui` when a controller asks something.
struct Company
{
    store::TransactionalFileSystem fs;
    shell::ScriptedUi ui;
    std::unique_ptr<shell::Session> session;

    Company();
};

// Reads `--empresa N` and `--clave K` (or the environment variable KALDEX_CLAVE, so the key need
// not show in the process list) wherever they stand in ctx.args, removes them, and logs in.
// Throws std::runtime_error with the message for the person when the company cannot be opened.
std::unique_ptr<Company> openCompany(Context& ctx);

} // namespace cli
