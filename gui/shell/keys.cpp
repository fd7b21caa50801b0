#include "keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QWidget>

#include <vector>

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

// Position of the character after the marking '&'; -1 when there is none.
qsizetype markedAt(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// The caption without its marking '&' ("&&" stays).
QString unmarked(const QString& caption)
{
    qsizetype at = markedAt(caption);
    return at < 0 ? caption : caption.left(at - 1) + caption.mid(at);
}

bool plainLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Where the access letter of a caption without a free marked one goes: a free initial, else a
// free letter; -1 when every letter is taken. Only letters every keyboard types are chosen.
qsizetype freeLetterAt(const QString& text, const QString& taken)
{
    auto isFree = [&](qsizetype i) { return plainLetter(text[i]) && !taken.contains(text[i].toLower()); };
    for (qsizetype i = 0; i < text.size(); ++i)
        if ((i == 0 || text[i - 1].isSpace()) && isFree(i))
            return i;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isFree(i))
            return i;
    return -1;
}

void assignAmong(const QList<QAction*>& actions)
{
    QString taken;
    std::vector<QAction*> unassigned;
    // Marked letters first, in order; then the captions left without one.
    for (QAction* a : actions) {
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        QChar key = accessKey(a->text());
        if (!key.isNull() && !taken.contains(key)) {
            taken += key;
            continue;
        }
        unassigned.push_back(a);
    }
    for (QAction* a : unassigned) {
        QString text = unmarked(a->text());
        qsizetype at = freeLetterAt(text, taken);
        if (at < 0) {
            a->setText(text);
            continue;
        }
        taken += text[at].toLower();
        a->setText(text.left(at) + QLatin1Char('&') + text.mid(at));
    }
    for (QAction* a : actions)
        if (QMenu* sub = a->menu())
            assignAmong(sub->actions());
}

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

QChar accessKey(const QString& caption)
{
    qsizetype at = markedAt(caption);
    return at < 0 ? QChar() : caption[at].toLower();
}

void assignAccessKeys(QMenuBar* bar)
{
    assignAmong(bar->actions());
}

void assignAccessKeys(QMenu* menu)
{
    assignAmong(menu->actions());
}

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
