#pragma once
// A Ui without windows: records every message and answers every question from queues filled in
// advance. A question with no answer queued throws UnexpectedDialog, so a test fails on a
// dialog it did not expect. kaldex-cli uses it too.
#include "shell/help.h"
#include "shell/recordingcanvas.h"
#include "shell/ui.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace shell {

class UnexpectedDialog : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

class ScriptedUi : public Ui
{
public:
    void message(const std::string& text) override;
    void beep(int count) override { beeps += count; }
    int askSaveChanges() override;
    bool confirm(const std::string& text, DefaultAnswer byDefault) override;
    void showModal(Window& window) override;
    void show(Window& window) override;
    void windowClosed(Window& window) override;
    std::optional<std::string> chooseColor(const std::string& current) override;
    void choosePrinter() override { ++printerDialogs; }
    bool startProgram(const std::string& program) override;
    bool startCompanion(const std::string& name, const std::vector<std::string>& arguments) override;
    void showHelp(const HelpDocument& document) override;
    std::string enterData(const std::string& prompt, bool numeric) override;
    PrintTarget choosePrintTarget(const std::string& document) override;
    // Every canvas draws into `printout`.
    std::unique_ptr<shell::Canvas> printCanvas(const PrintTarget& target) override;
    bool showPreview(const std::string& previewFile, const std::string& programFolder) override;
    std::optional<std::string> chooseFile(const std::string& caption, const std::string& folder,
                                          const std::string& pattern) override;
    void progress(int position, int maximum, const std::string& caption) override
    {
        if (onProgress)
            onProgress(position, maximum, caption);
    }

    // What a modal window does while it is shown (type a key, press a button...).
    void onModal(const std::string& className, std::function<void(Window&)> action);
    // True when every queued answer and modal script was used.
    bool allAnswersUsed() const;

    // Answers.
    std::deque<int> saveAnswers;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<std::string>> colourAnswers;
    std::deque<std::string> dataAnswers;
    std::deque<PrintTarget> printTargets;
    // When set, the canvas a print target gets (the command line writes a real PDF); otherwise
    // every canvas draws into `printout`.
    std::function<std::unique_ptr<shell::Canvas>(const PrintTarget&)> canvasFor;
    std::deque<bool> previewAnswers; // true: the viewer's print button
    std::deque<std::optional<std::string>> fileAnswers;
    // When set, opening a print canvas fails with this text, as a printer that is not there.
    std::string printerError;
    bool programStarts = true;
    // When set, messages are also written here as they come (kaldex-cli prints them).
    std::function<void(const std::string&)> echo;
    // When set, every progress report is handed here (kaldex-cli shows it on stderr).
    std::function<void(int position, int maximum, const std::string& caption)> onProgress;

    // Record.
    std::vector<std::string> messages;
    std::vector<std::string> confirmations;
    std::vector<DefaultAnswer> confirmDefaults; // the default button of each confirmation
    std::vector<std::string> shown;             // class names shown without blocking
    std::vector<std::string> modals;            // class names shown modally
    std::vector<std::string> closed;
    std::vector<std::string> programs;
    std::vector<std::vector<std::string>> companions; // name, then the arguments, of each start
    // What starting a companion does besides being recorded (kaldex-cli runs it).
    std::function<bool(const std::string&, const std::vector<std::string>&)> companionStarter;
    std::vector<HelpDocument> helpDocuments; // help texts shown
    std::vector<std::string> dataPrompts;    // "prompt" or "prompt (numérico)"
    std::vector<std::string> printDocuments; // what the print dialog was asked to print
    std::vector<PrintTarget> printOutputs;   // the targets canvases were opened for
    std::vector<std::string> previews;       // preview files shown
    std::vector<std::string> fileQuestions;  // "caption|folder|pattern" of the file chooser
    shell::RecordingCanvas printout;
    int beeps = 0;
    int saveQuestions = 0;
    int printerDialogs = 0;

private:
    std::deque<std::pair<std::string, std::function<void(Window&)>>> m_modalScripts;
};

} // namespace shell
