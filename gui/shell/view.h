#pragma once
// The Qt side of a controller window. A view builds widgets, forwards the person's events to the
// controller's handlers and shows the controller's state after every call; it decides nothing.
#include <QDialog>

#include <functional>

class QAction;
class QKeySequence;
class QMenu;
class QPushButton;

namespace shell {
class Window;
class Session;
} // namespace shell

namespace gui {

class QtUi;

class View
{
public:
    View(shell::Window& window, QtUi& ui);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The controller of the window (QWidget::window() is the widget's top-level window).
    shell::Window& form() const { return m_window; }
    shell::Session& session() const;
    QtUi& ui() const { return m_ui; }

    virtual QWidget* widget() = 0;
    // Shows the controller's state.
    virtual void refresh() = 0;
    // The controller closed its window (a modal window returning, an Exit command).
    virtual void closedByController() { widget()->hide(); }

    // Runs a controller handler, then shows the state it left. A failure the handler did not
    // report itself reaches the person as a "Mensaje" box instead of ending the program.
    void forward(const std::function<void()>& handler);
    // The same without showing the state afterwards, for a call in the middle of a command.
    void call(const std::function<void()>& handler);

private:
    shell::Window& m_window;
    QtUi& m_ui;
};

// Child windows and modal screens.
class DialogView : public QDialog, public View
{
    Q_OBJECT
public:
    DialogView(shell::Window& window, QtUi& ui);
    QWidget* widget() override { return this; }
    // Caption and enabled state; screens add their own fields.
    void refresh() override;

protected:
    // A window with a pending edit may refuse to close (its own save prompt decides).
    void closeEvent(QCloseEvent* event) override;
};

// A window whose screen is still to be built: its caption and a short notice.
class PlaceholderView : public DialogView
{
    Q_OBJECT
public:
    PlaceholderView(shell::Window& window, QtUi& ui);
    static constexpr const char* kNotice = "Esta ventana estará disponible en una próxima versión.";
};

// A push button that never acts as the dialog's default button: Enter belongs to the fields.
QPushButton* makeButton(const QString& text, const QString& objectName, QWidget* parent);
// A command of a window's menu, named for tests, its shortcut active anywhere in the window;
// `trigger` (when set) runs it.
QAction* addMenuCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                        std::function<void()> trigger);

// Runs `handler` when a key is pressed in `widget`, with the key as the controller knows it
// (Enter 13, Escape 27, F4 115...). The handler returns true when it consumed the key.
void onKeyDown(QWidget* widget, std::function<bool(int key)> handler);
// Runs `handler` on a right-button press in `widget`; the widget opens no context menu.
void onRightButton(QWidget* widget, std::function<void()> handler);

// Text of a controller field for a widget, and back (the controllers hold UTF-8).
inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}
inline std::string ss(const QString& s)
{
    return s.toStdString();
}

} // namespace gui
