/*
 * Builds a window bound to its session; close() hides it and reports it to the session's Ui.
 */
#include "shell/window.h"

#include "shell/session.h"
#include "shell/ui.h"

namespace shell {

Window::Window(Session& session, std::string className, std::string caption)
    : caption(std::move(caption)), m_session(session), m_className(std::move(className))
{}

Window::~Window() = default;

void Window::close()
{
    visible = false;
    m_session.ui.windowClosed(*this);
}

} // namespace shell
