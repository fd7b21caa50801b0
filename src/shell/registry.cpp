/*
 * The catalog maps class names to captions and controller factories. The registry asks it to build
 * the main window and then each start-up window, owns them in that order, and runs their
 * FormCreate only once all of them are built. Windows made later through create are handed to the
 * caller and never join the registry, so find and get do not see them.
 */
#include "shell/registry.h"

#include "shell/session.h"

#include <stdexcept>

namespace shell {

WindowCatalog::WindowCatalog(WindowSpec mainWindow, std::vector<WindowSpec> startup, std::vector<WindowSpec> onDemand)
    : m_main(mainWindow), m_startup(std::move(startup)), m_onDemand(std::move(onDemand))
{}

void WindowCatalog::add(const std::string& className, WindowFactory factory)
{
    // A second add for the same class name replaces the earlier factory.
    m_factories[className] = std::move(factory);
}

std::string WindowCatalog::captionOf(const std::string& className) const
{
    if (className == m_main.className)
        return m_main.caption;
    // The main window is checked first, then the start-up windows, then the on-demand windows; the
    // first match gives the caption.
    for (const auto* list : {&m_startup, &m_onDemand})
        for (const auto& spec : *list)
            if (className == spec.className)
                return spec.caption;
    return {};
}

std::unique_ptr<Window> WindowCatalog::build(Session& session, const std::string& className) const
{
    if (auto it = m_factories.find(className); it != m_factories.end())
        return it->second(session);
    return std::make_unique<PlaceholderWindow>(session, className, captionOf(className));
}

WindowRegistry::WindowRegistry(Session& session, const WindowCatalog& catalog) : m_session(session), m_catalog(catalog)
{
    // The main window goes in first, which is what main() and the order of all() rely on.
    m_windows.push_back(catalog.build(session, catalog.mainWindow().className));
    for (const auto& spec : catalog.startup())
        m_windows.push_back(catalog.build(session, spec.className));
}

WindowRegistry& WindowRegistry::install(Session& session, const WindowCatalog& catalog)
{
    // The session holds the registry before any FormCreate runs, so a window's creation can
    // already reach it through the session.
    session.setRegistry(std::make_unique<WindowRegistry>(session, catalog));
    session.registry().createAll();
    return session.registry();
}

void WindowRegistry::createAll()
{
    for (auto& w : m_windows)
        w->FormCreate();
}

WindowRegistry::~WindowRegistry() = default;

Window& WindowRegistry::main()
{
    return *m_windows.front();
}

Window* WindowRegistry::find(const std::string& className)
{
    for (auto& w : m_windows)
        if (w->className() == className)
            return w.get();
    return nullptr;
}

Window& WindowRegistry::get(const std::string& className)
{
    if (Window* w = find(className))
        return *w;
    throw std::logic_error("no long-lived window " + className);
}

std::vector<Window*> WindowRegistry::all()
{
    std::vector<Window*> out;
    for (auto& w : m_windows)
        out.push_back(w.get());
    return out;
}

std::unique_ptr<Window> WindowRegistry::create(const std::string& className)
{
    auto w = m_catalog.build(m_session, className);
    w->FormCreate();
    return w;
}

} // namespace shell
