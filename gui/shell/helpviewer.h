#pragma once
// The help text viewer: a plain window over a help text of the \ayuda folder, as the controllers
// read it (shell::showHelpFile).
#include <QDialog>

class QTextBrowser;

namespace shell {
struct HelpDocument;
}

namespace gui {

class HelpViewer : public QDialog
{
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    void showDocument(const shell::HelpDocument& document);
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};

} // namespace gui
