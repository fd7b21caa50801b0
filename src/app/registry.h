#pragma once
// Every long-lived window, created once in the fixed start-up order and kept for the life of the
// process. Windows still to be built are plain placeholders that carry their class name and
// caption, so the order and the commands that show them already work.
#include "app/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

class Session;
class TFormaPrincipal;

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

// The start-up creation order (after the main window).
const std::vector<WindowSpec>& startupWindows();
// Caption of a window class (also of the windows created on demand); "" when unknown.
std::string captionOf(const std::string& className);

class WindowRegistry
{
public:
    // Builds the main window and then every window of the start-up order. Classes with a
    // registered factory get their real controller.
    explicit WindowRegistry(Session& session);
    // Creates the registry of the session and runs FormCreate on every window in creation order
    // (a later window's creation may rely on the earlier ones).
    static WindowRegistry& install(Session& session);
    void createAll();
    ~WindowRegistry();

    TFormaPrincipal& main();
    // The window of that class; throws std::logic_error for a class that is not long-lived.
    Window& get(const std::string& className);
    template <typename T> T& as(const std::string& className) { return dynamic_cast<T&>(get(className)); }
    Window* find(const std::string& className);
    // Creation order, main window first.
    std::vector<Window*> all();

    // A window created on demand (settings, system information, ...): its controller or a
    // placeholder.
    std::unique_ptr<Window> create(const std::string& className);

    // Controllers that replace placeholders, by class name; consulted when the registry is built.
    static void registerFactory(const std::string& className, WindowFactory factory);

private:
    Session& m_session;
    std::vector<std::unique_ptr<Window>> m_windows;
};

} // namespace app
