/*
 * Session holds references to the file system, the Ui and the clock, together with the start-up
 * file, and answers the configuration questions controllers ask. Each failed lookup shows its
 * error through message() and returns nullopt or an empty string, so callers only need to test for
 * a value. It also shows windows, activating them first, and owns the window registry, which
 * setRegistry must fill before registry() is used.
 */
#include "shell/session.h"

#include "base/fs.h"
#include "base/path.h"
#include "shell/registry.h"
#include "shell/routines.h"
#include "shell/ui.h"
#include "shell/window.h"

namespace shell {

Session::Session(base::FileSystem& fs, Ui& ui, base::Clock& clock, std::string startupPath,
                 std::string currentDirectory)
    : fs(fs), ui(ui), clock(clock), startup(fs, std::move(startupPath)), currentDirectory(std::move(currentDirectory))
{}

Session::~Session() = default;

std::string Session::programFolder()
{
    return startup.programFolder(currentDirectory);
}

std::optional<std::string> Session::companyLine(int n)
{
    // Two steps: the start-up file names the company file, then line n is read from that file; the
    // first failure shows its error and stops.
    config::Lookup path = startup.companyFilePath();
    if (!path) {
        message(path.error);
        return std::nullopt;
    }
    config::Lookup line = config::companySetting(fs, *path.value, n);
    if (!line) {
        message(line.error);
        return std::nullopt;
    }
    return line.value;
}

std::optional<std::string> Session::programFileLine(const std::string& name, int n)
{
    config::Lookup line = config::programFileLine(fs, programFolder(), name, n);
    if (!line) {
        message(line.error);
        return std::nullopt;
    }
    return line.value;
}

std::string Session::dataFolder()
{
    // The message was already shown by companyLine, so failure reaches the caller only as "".
    return companyLine(config::line::kDataFolder).value_or(std::string());
}

void Session::show(Window& window)
{
    // visible is set before FormActivate, so the handler sees its window as shown; the Ui is told
    // last.
    window.visible = true;
    window.FormActivate();
    ui.show(window);
}

void Session::showModal(Window& window)
{
    window.visible = true;
    window.FormActivate();
    ui.showModal(window);
}

void Session::message(const std::string& text)
{
    showMessage(ui, text);
}

std::string startingFolder(base::FileSystem& fs, const std::string& startupPath, const std::string& currentDirectory)
{
    config::StartupFile startup(fs, startupPath);
    if (!startup.exists())
        return currentDirectory;
    auto line = config::readTextLine(fs, startupPath, 1);
    // The line is used only when it is non-empty and, converted with nativePath, names an existing
    // folder; otherwise the current directory is returned.
    if (line && !line->empty() && fs.isDirectory(base::nativePath(*line)))
        return base::nativePath(*line);
    return currentDirectory;
}

WindowRegistry& Session::registry()
{
    // Dereferences without a check; calling it before setRegistry is undefined.
    return *m_registry;
}

void Session::setRegistry(std::unique_ptr<WindowRegistry> registry)
{
    m_registry = std::move(registry);
}

} // namespace shell
