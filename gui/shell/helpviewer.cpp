/*
 * HelpViewer is a dialog filled edge to edge by one text browser. showDocument picks HTML or plain
 * text from the document's flag, titles the window with the document name, and brings it forward
 * without making it modal.
 */
#include "helpviewer.h"

#include "shell/help.h"
#include "shell/windownames.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace gui {

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(shell::win::kAyudaLinea);
    m_browser->setObjectName("Texto");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 480);
}

void HelpViewer::showDocument(const shell::HelpDocument& document)
{
    setWindowTitle("Ayuda - " + QString::fromStdString(document.name));
    if (document.html)
        m_browser->setHtml(QString::fromStdString(document.text));
    else
        m_browser->setPlainText(QString::fromStdString(document.text));
    show();
    raise();
    activateWindow();
}

} // namespace gui
