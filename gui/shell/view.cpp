/*
 * Base Qt views that stand for a controller window. Every person's action goes through forward,
 * which runs the controller handler, shows any std::exception it throws as a message box, and then
 * calls refresh so the widgets show the state the handler left. DialogView asks the controller
 * before a dialog may close. Free helpers build buttons and menu commands and install event
 * filters that turn key presses and right-button presses into controller calls.
 */
#include "view.h"

#include "keys.h"
#include "qtui.h"

#include "shell/routines.h"
#include "shell/window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace gui {

View::View(shell::Window& window, QtUi& ui) : m_window(window), m_ui(ui)
{}

View::~View() = default;

shell::Session& View::session() const
{
    return m_window.session();
}

// refresh runs even when the handler threw, because call has already caught and shown the
// exception.
void View::forward(const std::function<void()>& handler)
{
    call(handler);
    refresh();
}

void View::call(const std::function<void()>& handler)
{
    // Only std::exception and its subclasses are caught here; anything else still propagates out
    // of the Qt slot.
    try {
        handler();
    } catch (const std::exception& e) {
        shell::showMessage(m_ui, e.what());
    }
}

DialogView::DialogView(shell::Window& window, QtUi& ui) : QDialog(ui.mainWidget()), View(window, ui)
{
    setObjectName(qs(window.className()));
    setWindowTitle(qs(window.caption));
}

void DialogView::refresh()
{
    setWindowTitle(qs(form().caption));
    setEnabled(form().enabled);
}

void DialogView::closeEvent(QCloseEvent* event)
{
    bool mayClose = true;
    // The query runs through forward, so if FormCloseQuery throws, mayClose keeps its initial true
    // and the window closes after the message.
    forward([&] { mayClose = form().FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // The controller learns the window is hidden before Qt closes the dialog.
    form().visible = false;
    QDialog::closeEvent(event);
}

PlaceholderView::PlaceholderView(shell::Window& window, QtUi& ui) : DialogView(window, ui)
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(qs(window.caption), this);
    title->setObjectName("Titulo");
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    auto* notice = new QLabel(QString::fromUtf8(kNotice), this);
    notice->setObjectName("Aviso");
    notice->setAlignment(Qt::AlignCenter);
    auto* close = makeButton("&Cerrar", "BotonCerrar", this);
    layout->addWidget(title);
    layout->addWidget(notice);
    layout->addWidget(close, 0, Qt::AlignCenter);
    connect(close, &QPushButton::clicked, this, [this] { forward([this] { form().close(); }); });
    setMinimumWidth(360);
}

QPushButton* makeButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QAction* addMenuCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                        std::function<void()> trigger)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (trigger)
        QObject::connect(a, &QAction::triggered, a, std::move(trigger));
    return a;
}

namespace {
class EventHook : public QObject
{
public:
    // The hook is parented to the widget, so it is destroyed with that widget and filters its
    // events for as long as it lives.
    EventHook(QWidget* widget, std::function<bool(QEvent*)> hook) : QObject(widget), m_hook(std::move(hook))
    {
        widget->installEventFilter(this);
    }

protected:
    // Returning true swallows the event before the widget itself sees it.
    bool eventFilter(QObject*, QEvent* event) override { return m_hook(event); }

private:
    std::function<bool(QEvent*)> m_hook;
};
} // namespace

void onKeyDown(QWidget* widget, std::function<bool(int key)> handler)
{
    new EventHook(widget, [handler = std::move(handler)](QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        // A key that virtualKey turns into 0 never reaches the handler, and the widget handles it
        // as usual.
        int key = virtualKey(static_cast<QKeyEvent*>(event)->key());
        return key != 0 && handler(key);
    });
}

void onRightButton(QWidget* widget, std::function<void()> handler)
{
    new EventHook(widget, [handler = std::move(handler)](QEvent* event) {
        // The window system follows the press with a context-menu request: it is the same
        // gesture, already answered.
        if (event->type() == QEvent::ContextMenu)
            return true;
        // Other events, and presses of other mouse buttons, go on to the widget unchanged.
        if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
            return false;
        handler();
        return true;
    });
}

} // namespace gui
