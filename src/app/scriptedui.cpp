/*
 * Plays the part of the person for tests and the command-line program. Each question pops the next
 * queued answer, and each message, prompt or shown window is appended to a record that can be
 * checked afterwards.
 */
#include "app/scriptedui.h"

#include "app/window.h"

namespace app {

void ScriptedUi::message(const std::string& text)
{
    messages.push_back(text);
    // echo is optional; the message is recorded whether or not echo is set.
    if (echo)
        echo(text);
}

int ScriptedUi::askSaveChanges()
{
    ++saveQuestions;
    if (saveAnswers.empty())
        throw UnexpectedDialog("unexpected \"Cerrar\" prompt");
    int answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

bool ScriptedUi::confirm(const std::string& text)
{
    confirmations.push_back(text);
    if (confirmAnswers.empty())
        throw UnexpectedDialog("unexpected confirmation: " + text);
    bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

void ScriptedUi::onModal(const std::string& className, std::function<void(Window&)> action)
{
    m_modalScripts.emplace_back(className, std::move(action));
}

void ScriptedUi::showModal(Window& window)
{
    modals.push_back(window.className());
    // Modal scripts are matched strictly in order. The front script must name this window's class;
    // otherwise the call throws, after the class has been recorded in modals.
    if (m_modalScripts.empty() || m_modalScripts.front().first != window.className())
        throw UnexpectedDialog("unexpected modal window " + window.className());
    auto action = std::move(m_modalScripts.front().second);
    m_modalScripts.pop_front();
    action(window);
    // The window is hidden after its script runs, as if it had closed, even when the script never
    // called close.
    window.visible = false;
}

void ScriptedUi::show(Window& window)
{
    shown.push_back(window.className());
}

void ScriptedUi::windowClosed(Window& window)
{
    closed.push_back(window.className());
}

std::optional<std::string> ScriptedUi::chooseColor(const std::string&)
{
    if (colourAnswers.empty())
        throw UnexpectedDialog("unexpected colour dialog");
    auto answer = colourAnswers.front();
    colourAnswers.pop_front();
    return answer;
}

bool ScriptedUi::startProgram(const std::string& program)
{
    programs.push_back(program);
    // Every start returns the same programStarts value, and the program name is recorded either
    // way.
    return programStarts;
}

std::string ScriptedUi::enterData(const std::string& prompt, bool numeric)
{
    // A numeric prompt is recorded with " (numérico)" appended, so "Precio" becomes "Precio
    // (numérico)".
    dataPrompts.push_back(numeric ? prompt + " (numérico)" : prompt);
    if (dataAnswers.empty())
        throw UnexpectedDialog("unexpected data entry: " + prompt);
    std::string answer = dataAnswers.front();
    dataAnswers.pop_front();
    return answer;
}

bool ScriptedUi::allAnswersUsed() const
{
    return saveAnswers.empty() && confirmAnswers.empty() && colourAnswers.empty() && dataAnswers.empty() &&
           m_modalScripts.empty();
}

} // namespace app
