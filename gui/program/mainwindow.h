#pragma once
// The main window TFormaPrincipal: menus, toolbar and shortcuts from the command table, the
// caption and the enabled state of its controller, a status bar with the company and the user.
#include "shell/view.h"

#include <QMainWindow>

#include <vector>

class QLabel;
class QToolBar;
class QToolButton;

namespace program {
class TFormaPrincipal;
}

namespace gui {

class MainWindowView : public QMainWindow, public View
{
    Q_OBJECT
public:
    MainWindowView(program::TFormaPrincipal& controller, QtUi& ui);

    QWidget* widget() override { return this; }
    void refresh() override;
    void closedByController() override { close(); }

    // The command of a handler ("Clientes1Click"), for the menus, the toolbar and the tests.
    QAction* command(const QString& handler) const;
    QToolBar* toolbar() const { return m_toolbar; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMenu* menuFor(const QString& path);
    void buildCommands();
    // Runs a command of the table on the controller.
    void runCommand(void (program::TFormaPrincipal::*handler)());

    program::TFormaPrincipal& m_main;
    std::vector<QAction*> m_commands;
    QToolBar* m_toolbar;
    QLabel* m_companyLabel;
    QLabel* m_userLabel;
    bool m_activated = false;
};

} // namespace gui
