/*
 * HelpPopup is a Qt::Popup frame in tooltip colours, with a bold title and a wrapped body, that
 * deletes itself when closed. showButtonHelp reads a topic through the session and places the
 * popup below the horizontal middle of the anchor.
 */
#include "helppopup.h"

#include "view.h"

#include "shell/buttonhelp.h"
#include "shell/session.h"
#include "shell/windownames.h"

#include <QLabel>
#include <QVBoxLayout>

namespace gui {

HelpPopup::HelpPopup(const QString& title, const QString& text, QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(shell::win::kDescribe);
    setWindowTitle("Ayuda en Linea");
    // Deleted on close, so the pointer returned by showButtonHelp must not be used after a key or
    // click.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName("Uno");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* body = new QLabel(text, this);
    body->setObjectName("Dos");
    body->setWordWrap(true);
    body->setMaximumWidth(360);
    layout->addWidget(heading);
    layout->addWidget(body);
}

void HelpPopup::keyPressEvent(QKeyEvent*)
{
    close();
}

void HelpPopup::mousePressEvent(QMouseEvent*)
{
    close();
}

HelpPopup* showButtonHelp(shell::Session& session, int topic, QWidget* anchor)
{
    auto help = shell::readButtonHelp(session, topic);
    if (!help)
        return nullptr;
    // Parented to the anchor's top-level window, so the popup goes away with that window.
    auto* popup = new HelpPopup(qs(help->title), qs(help->description), anchor->window());
    popup->move(anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height())));
    popup->show();
    return popup;
}

} // namespace gui
