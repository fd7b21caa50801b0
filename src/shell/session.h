#pragma once
// The login state and the services every controller reaches: files, clock, the person (Ui),
// the start-up file and the window registry.
#include "config/settings.h"

#include <memory>
#include <optional>
#include <string>

namespace base {
class Clock;
class FileSystem;
} // namespace base

namespace shell {

class Ui;
class Window;
class WindowRegistry;

struct LoginState
{
    std::string programFolder;
    std::string companyFile;
    std::string dataFolder;
    int company = 0;
    std::string companyName;
    std::string startFolder; // current directory when the company screen was created
};

class Session
{
public:
    Session(base::FileSystem& fs, Ui& ui, base::Clock& clock, std::string startupPath, std::string currentDirectory);
    ~Session();

    base::FileSystem& fs;
    Ui& ui;
    base::Clock& clock;
    config::StartupFile startup;
    std::string currentDirectory;
    LoginState login;

    // Line 1 of the start-up file (created with the current directory when missing).
    std::string programFolder();
    // Line n of the company file named by line 2 of the start-up file; shows the missing-file
    // message and returns nullopt when it cannot be read.
    std::optional<std::string> companyLine(int n);
    // Line n of a program-folder file; shows "El Archivo <name> No Existe" when missing.
    std::optional<std::string> programFileLine(const std::string& name, int n);
    // Company line 8, or "" after the message.
    std::string dataFolder();
    // Shows a window (activating it) and returns at once / once it has closed.
    void show(Window& window);
    void showModal(Window& window);
    // Shows a message through the "Mensaje" box rule.
    void message(const std::string& text);

    WindowRegistry& registry();
    void setRegistry(std::unique_ptr<WindowRegistry> registry);

private:
    std::unique_ptr<WindowRegistry> m_registry;
};

// The folder the program works from: the program folder named by the start-up file when that
// folder exists (as a desktop shortcut's working folder would be), else `currentDirectory`.
std::string startingFolder(base::FileSystem& fs, const std::string& startupPath, const std::string& currentDirectory);

} // namespace shell
