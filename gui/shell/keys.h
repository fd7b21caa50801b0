#pragma once
// Key codes as the controllers know them (the virtual-key numbers of the original design), and
// the application-wide key translator.
#include "shell/keycodes.h"

#include <QObject>

class QMenu;
class QMenuBar;

namespace gui {

namespace vk = shell::key;

// The controller's code of a Qt key; 0 for keys the controllers never look at.
int virtualKey(int qtKey);

// Gives every item of a menu bar and of the menus below it an access letter of its own within
// its menu (Alt+letter on the bar, the letter in an open menu): the letter its caption marks with
// '&' while no item before it took it, else the first free initial of a word of the caption, else
// its first free letter.
void assignAccessKeys(QMenuBar* bar);
void assignAccessKeys(QMenu* menu);
// The access letter of a caption ("Co&nfiguración" → 'n', lower case); a null QChar when it has
// none ("&&" is a plain ampersand).
QChar accessKey(const QString& caption);

// Enter or Down while a grid (a table view or one of its cell editors) has the focus acts as
// Tab, so data entry in a grid runs from cell to cell as it does from field to field.
class KeyTranslator : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Installs one translator on the application.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace gui
