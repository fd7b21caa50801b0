#pragma once
// Every long-lived window, created once in the fixed start-up order and kept for the life of the
// process. The registry is the mechanism; which windows exist, in what order and with which
// controller, is told by the program layer through a WindowCatalog. Windows still to be built
// are plain placeholders that carry their class name and caption, so the order and the commands
// that show them already work.
#include "shell/window.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace shell {

class Session;

// A window whose behaviour is not built yet: showing it shows its caption and nothing else.
class PlaceholderWindow : public Window
{
public:
    using Window::Window;
};

using WindowFactory = std::function<std::unique_ptr<Window>(Session&)>;

struct WindowSpec
{
    const char* className;
    const char* caption;
};

// The windows of the program: the main window, the long-lived windows in creation order, the
// windows created on demand, and the controller of every window that has one. Each subsystem
// adds its controllers through a registration function of its own.
class WindowCatalog
{
public:
    WindowCatalog(WindowSpec mainWindow, std::vector<WindowSpec> startup, std::vector<WindowSpec> onDemand);

    // A controller class names itself with `static constexpr const char* kClassName`.
    template <typename T> void add()
    {
        add(T::kClassName, [](Session& s) { return std::make_unique<T>(s); });
    }
    void add(const std::string& className, WindowFactory factory);

    const WindowSpec& mainWindow() const { return m_main; }
    const std::vector<WindowSpec>& startup() const { return m_startup; }
    // Caption of a window class (long-lived or on demand); "" when unknown.
    std::string captionOf(const std::string& className) const;
    // The controller of that class, or a placeholder with its caption.
    std::unique_ptr<Window> build(Session& session, const std::string& className) const;
    bool hasController(const std::string& className) const { return m_factories.count(className) != 0; }

private:
    WindowSpec m_main;
    std::vector<WindowSpec> m_startup;
    std::vector<WindowSpec> m_onDemand;
    std::map<std::string, WindowFactory> m_factories;
};

class WindowRegistry
{
public:
    // Builds the main window and then every window of the start-up order.
    WindowRegistry(Session& session, const WindowCatalog& catalog);
    // Creates the registry of the session and runs FormCreate on every window in creation order
    // (a later window's creation may rely on the earlier ones).
    static WindowRegistry& install(Session& session, const WindowCatalog& catalog);
    void createAll();
    ~WindowRegistry();

    Window& main();
    // The window of that class; throws std::logic_error for a class that is not long-lived.
    Window& get(const std::string& className);
    template <typename T> T& as() { return dynamic_cast<T&>(get(T::kClassName)); }
    Window* find(const std::string& className);
    // Creation order, main window first.
    std::vector<Window*> all();

    // A window created on demand (settings, system information, ...): its controller or a
    // placeholder.
    std::unique_ptr<Window> create(const std::string& className);
    const WindowCatalog& catalog() const { return m_catalog; }

private:
    Session& m_session;
    const WindowCatalog& m_catalog;
    std::vector<std::unique_ptr<Window>> m_windows;
};

} // namespace shell
