#include "keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QWidget>

namespace gui {

int virtualKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return vk::kF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vk::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::kEnter;
    case Qt::Key_Escape:
        return vk::kEscape;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return vk::kPageUp;
    case Qt::Key_PageDown:
        return vk::kPageDown;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return vk::kUp;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return vk::kDown;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

namespace {
// A table view, or a cell editor or cell widget inside one.
bool inGrid(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // A grid over a table (a lookup) keeps Enter for picking and Down for the next row.
        if (qobject_cast<QTableView*>(w))
            return !w->property("kaldexDataGrid").toBool();
        if (w->isWindow())
            break;
    }
    return false;
}
} // namespace

void KeyTranslator::install()
{
    static KeyTranslator* translator = nullptr;
    if (!translator) {
        translator = new KeyTranslator(qApp);
        qApp->installEventFilter(translator);
    }
}

bool KeyTranslator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Down)
        return false;
    // Only the first delivery, to the focused control: the same event reaches its parents when
    // it is ignored, and those must not translate it a second time.
    QWidget* focus = QApplication::focusWidget();
    if (watched != focus || !inGrid(focus))
        return false;
    QKeyEvent tab(event->type(), Qt::Key_Tab, key->modifiers() & ~Qt::KeypadModifier, QStringLiteral("\t"),
                  key->isAutoRepeat());
    QCoreApplication::sendEvent(watched, &tab);
    return true;
}

} // namespace gui
