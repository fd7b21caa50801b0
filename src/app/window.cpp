/*
 * Holds a window's caption, class name and session; close hides the window and then tells the
 * session's Ui that it closed.
 */
#include "app/window.h"

#include "app/session.h"
#include "app/ui.h"

namespace app {

Window::Window(Session& session, std::string className, std::string caption)
    : caption(std::move(caption)), m_session(session), m_className(std::move(className))
{}

Window::~Window() = default;

void Window::close()
{
    visible = false;
    m_session.ui.windowClosed(*this);
}

} // namespace app
