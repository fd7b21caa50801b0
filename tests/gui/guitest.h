#pragma once
// The real views over a small installation, driven with QtTest events. Modal windows block the
// code that opens them, so they are answered by scripts that run from the event loop as soon as
// the window is shown.
#include "program/mainwindow.h"
#include "program/windows.h"
#include "shell/qtui.h"

#include "base/clock.h"
#include "base/fs.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "program/principal.h"
#include "shell/registry.h"
#include "shell/session.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>

// QString in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The application, created on first use: listing the tests must not need a display.
QApplication& application();

// Answers the modal windows in the order they are expected. Each script runs once, when the
// modal window on top has its object name; a modal window nobody expects fails the test and is
// closed, so a test never hangs on it.
class ModalScript : public QObject
{
public:
    ModalScript();
    ~ModalScript() override;
    void expect(const QString& objectName, std::function<void(QWidget*)> action);
    // Expects a "Mensaje" box, records its text and presses "&Aceptar".
    void expectMessage(QStringList* texts);
    bool done() const { return m_queue.empty(); }

private:
    void poll();
    std::deque<std::pair<QString, std::function<void(QWidget*)>>> m_queue;
    QWidget* m_stranger = nullptr;
    int m_strangerTicks = 0;
    int m_timer = 0;
    void timerEvent(QTimerEvent*) override { poll(); }
};

struct GuiHarness
{
    explicit GuiHarness(const fixtures::InstallOptions& options = {});
    ~GuiHarness();

    program::TFormaPrincipal& controller() { return program::mainWindow(session); }
    // Shows the main window; its first activation opens the company screen, where `key` is
    // typed and Enter pressed. Returns once the company screen has closed.
    void start(const QString& key);
    // The same with the company screen left to the scripts already queued.
    void showMain();
    // Makes the main window the active one, as shortcuts need.
    void activateMain();

    fixtures::TempDir dir;
    fixtures::Installation inst;
    gui::QtUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    shell::Session session;
    ModalScript modals;
    gui::MainWindowView* main = nullptr;
};

// The visible top-level window of that object name, or null.
QWidget* visibleTopLevel(const QString& name);

// Types a text and presses Enter in a line edit of a window.
void typeAndEnter(QWidget* window, const char* field, const QString& text);
