#pragma once
// The controller side of a window: its Tag, caption, Usuario label, visibility and handlers.
#include <string>

namespace shell {

class Session;

class Window
{
public:
    Window(Session& session, std::string className, std::string caption);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& className() const { return m_className; }
    Session& session() const { return m_session; }

    // Called once, right after the window is created in the registry's order.
    virtual void FormCreate() {}
    // Called each time the window is shown or brought to front.
    virtual void FormActivate() {}
    // Asked before the window closes (the program ending, the Exit command); a window with a
    // pending edit runs its save prompt here. False keeps it open.
    virtual bool FormCloseQuery() { return true; }
    // Asked before closeTables() when another company is about to be chosen: a window with a
    // pending edit runs its save prompt here. False keeps the company open.
    virtual bool mayCloseTables() { return true; }
    // Closes the company tables the window holds (before another company is opened). The window
    // opens them again, on the company then open, at its next activation.
    virtual void closeTables() {}
    // Another window changed the records this one shows (a bulk price update): it reads them again
    // before it next shows them. A window with a pending edit keeps it.
    virtual void recordsChanged() {}

    // Hides the window and tells the view (a modal window returns to its caller).
    void close();

    std::string caption;
    int tag = 0;         // first-activation flag or modal answer
    std::string usuario; // the Usuario label: the logged-in user's number as text
    bool visible = false;
    bool enabled = true;

private:
    Session& m_session;
    std::string m_className;
};

} // namespace shell
