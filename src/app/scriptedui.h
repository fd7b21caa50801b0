#pragma once
// A Ui without windows: records every message and answers every question from queues filled in
// advance. A question with no answer queued throws UnexpectedDialog, so a test fails on a
// dialog it did not expect. kaldex-cli uses it too.
#include "app/ui.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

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
    bool confirm(const std::string& text) override;
    void showModal(Window& window) override;
    void show(Window& window) override;
    void windowClosed(Window& window) override;
    std::optional<std::string> chooseColor(const std::string& current) override;
    void choosePrinter() override { ++printerDialogs; }
    bool startProgram(const std::string& program) override;
    void showHelpText(const std::string& path) override { helpTexts.push_back(path); }
    std::string enterData(const std::string& prompt, bool numeric) override;

    // What a modal window does while it is shown (type a key, press a button...).
    void onModal(const std::string& className, std::function<void(Window&)> action);
    // True when every queued answer and modal script was used.
    bool allAnswersUsed() const;

    // Answers.
    std::deque<int> saveAnswers;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<std::string>> colourAnswers;
    std::deque<std::string> dataAnswers;
    bool programStarts = true;
    // When set, messages are also written here as they come (kaldex-cli prints them).
    std::function<void(const std::string&)> echo;

    // Record.
    std::vector<std::string> messages;
    std::vector<std::string> confirmations;
    std::vector<std::string> shown;  // class names shown without blocking
    std::vector<std::string> modals; // class names shown modally
    std::vector<std::string> closed;
    std::vector<std::string> programs;
    std::vector<std::string> helpTexts;
    std::vector<std::string> dataPrompts; // "prompt" or "prompt (numérico)"
    int beeps = 0;
    int saveQuestions = 0;
    int printerDialogs = 0;

private:
    std::deque<std::pair<std::string, std::function<void(Window&)>>> m_modalScripts;
};

} // namespace app
