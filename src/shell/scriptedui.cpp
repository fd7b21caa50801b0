/*
 * Implements the scripted Ui. Each call first adds what it was asked to a public record, then each
 * question takes the front of its own answer queue, and throws UnexpectedDialog when that queue is
 * empty. Answers are used strictly in the order they were queued, one per call, so allAnswersUsed
 * can tell a test afterwards whether any were left over. Modal windows are driven by onModal
 * scripts, matched in order by class name. Print canvases forward into the shared `printout`
 * recording unless `canvasFor` supplies one.
 */
#include "shell/scriptedui.h"

#include "shell/window.h"

#include <stdexcept>

namespace shell {

void ScriptedUi::message(const std::string& text)
{
    // Recorded before echo runs, so the message is kept even if the echo callback throws.
    messages.push_back(text);
    if (echo)
        echo(text);
}

int ScriptedUi::askSaveChanges()
{
    // Counted before the empty check, so an unexpected prompt still shows up in saveQuestions.
    ++saveQuestions;
    if (saveAnswers.empty())
        throw UnexpectedDialog("unexpected \"Cerrar\" prompt");
    // Front then pop_front keeps the queue first-in first-out: answers {3, 1} give 3 to the first
    // prompt and 1 to the second.
    int answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

bool ScriptedUi::confirm(const std::string& text, DefaultAnswer byDefault)
{
    // Both the text and the default are pushed before the check, so confirmations and
    // confirmDefaults always stay the same length, the unexpected one included.
    confirmations.push_back(text);
    confirmDefaults.push_back(byDefault);
    if (confirmAnswers.empty())
        throw UnexpectedDialog("unexpected confirmation: " + text);
    bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

void ScriptedUi::showHelp(const HelpDocument& document)
{
    helpDocuments.push_back(document);
}

void ScriptedUi::onModal(const std::string& className, std::function<void(Window&)> action)
{
    m_modalScripts.emplace_back(className, std::move(action));
}

void ScriptedUi::showModal(Window& window)
{
    // The class name is recorded before the check, so `modals` also lists a window that had no
    // script.
    modals.push_back(window.className());
    // Only the front script can match. With scripts queued for A then B, showing B first throws,
    // even though a script for B exists.
    if (m_modalScripts.empty() || m_modalScripts.front().first != window.className())
        throw UnexpectedDialog("unexpected modal window " + window.className());
    // The action is moved out and popped before it runs, so a modal window shown from inside the
    // action takes the next script, not this one.
    auto action = std::move(m_modalScripts.front().second);
    m_modalScripts.pop_front();
    action(window);
    // A modal returns hidden even when its script never called close(); windowClosed is not called
    // here, so `closed` lists only windows that closed themselves.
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
    // The current colour passed in is ignored; only the queued answer matters, and nullopt in the
    // queue stands for a cancelled dialog.
    if (colourAnswers.empty())
        throw UnexpectedDialog("unexpected colour dialog");
    auto answer = colourAnswers.front();
    colourAnswers.pop_front();
    return answer;
}

bool ScriptedUi::startProgram(const std::string& program)
{
    programs.push_back(program);
    // The same flag answers startCompanion when no companionStarter is set.
    return programStarts;
}

bool ScriptedUi::startCompanion(const std::string& name, const std::vector<std::string>& arguments)
{
    // Each recorded call is one vector: the name, then the arguments in order.
    std::vector<std::string> call{name};
    call.insert(call.end(), arguments.begin(), arguments.end());
    companions.push_back(call);
    // When set, the starter's result replaces `programStarts`; the call is recorded either way.
    if (companionStarter)
        return companionStarter(name, arguments);
    return programStarts;
}

std::string ScriptedUi::enterData(const std::string& prompt, bool numeric)
{
    // The recorded prompt carries the " (numérico)" suffix, but the exception text uses the bare
    // prompt.
    dataPrompts.push_back(numeric ? prompt + " (numérico)" : prompt);
    if (dataAnswers.empty())
        throw UnexpectedDialog("unexpected data entry: " + prompt);
    std::string answer = dataAnswers.front();
    dataAnswers.pop_front();
    return answer;
}

namespace {
// Hands the calls on to the Ui's one recording, so that what every print command drew stays there
// after its canvas has gone.
class SharedRecording : public shell::Canvas
{
public:
    // Holds only a reference, so a canvas made here must not outlive the ScriptedUi that owns
    // `printout`.
    explicit SharedRecording(shell::RecordingCanvas& to) : m_to(to) {}
    // Begin and end of each job are forwarded as they come, so jobs from several canvases build
    // up, one after another, in the one recording.
    void beginJob() override { m_to.beginJob(); }
    void endJob() override { m_to.endJob(); }
    void newSheet() override { m_to.newSheet(); }
    int pageWidth() const override { return m_to.pageWidth(); }
    int pageHeight() const override { return m_to.pageHeight(); }
    void setPenWidth(int width) override { m_to.setPenWidth(width); }
    void text(const shell::TextRun& run) override { m_to.text(run); }
    void rectangle(int x1, int y1, int x2, int y2) override { m_to.rectangle(x1, y1, x2, y2); }
    void roundRectangle(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override
    {
        m_to.roundRectangle(x1, y1, x2, y2, cornerWidth, cornerHeight);
    }
    void bitmap(const shell::BitmapRun& run) override { m_to.bitmap(run); }

private:
    shell::RecordingCanvas& m_to;
};
} // namespace

PrintTarget ScriptedUi::choosePrintTarget(const std::string& document)
{
    printDocuments.push_back(document);
    if (printTargets.empty())
        throw UnexpectedDialog("unexpected print dialog: " + document);
    PrintTarget answer = printTargets.front();
    printTargets.pop_front();
    return answer;
}

std::unique_ptr<shell::Canvas> ScriptedUi::printCanvas(const PrintTarget& target)
{
    // Checked before anything is recorded, so a failed open leaves no entry in printOutputs.
    if (!printerError.empty())
        throw std::runtime_error(printerError);
    printOutputs.push_back(target);
    // A canvas from canvasFor draws nothing into `printout`.
    if (canvasFor)
        return canvasFor(target);
    return std::make_unique<SharedRecording>(printout);
}

bool ScriptedUi::showPreview(const std::string& previewFile, const std::string&)
{
    // The programFolder argument is ignored.
    previews.push_back(previewFile);
    if (previewAnswers.empty())
        throw UnexpectedDialog("unexpected preview: " + previewFile);
    bool answer = previewAnswers.front();
    previewAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedUi::chooseFile(const std::string& caption, const std::string& folder,
                                                  const std::string& pattern)
{
    // The three arguments are joined with "|", e.g. "Abrir Campos|<folder>|*.cmp".
    fileQuestions.push_back(caption + "|" + folder + "|" + pattern);
    if (fileAnswers.empty())
        throw UnexpectedDialog("unexpected file chooser: " + caption);
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

bool ScriptedUi::allAnswersUsed() const
{
    // Covers every answer queue and the modal scripts; printerError, programStarts and the
    // callbacks are settings, not answers, and are not checked.
    return saveAnswers.empty() && confirmAnswers.empty() && colourAnswers.empty() && dataAnswers.empty() &&
           printTargets.empty() && previewAnswers.empty() && fileAnswers.empty() && m_modalScripts.empty();
}

} // namespace shell
