#pragma once
// The help text viewer: a plain window over a text of the \ayuda folder. Rich-text help files
// are shown as their text; HTML as HTML; anything else as plain text.
#include <QDialog>

#include <string>
#include <string_view>

class QTextBrowser;

namespace gui {

class HelpViewer : public QDialog
{
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    // Shows the bytes of a help file named `name`.
    void showDocument(const QString& name, const std::string& bytes);
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};

// The text of an RTF document (UTF-8): paragraphs become lines, formatting and the font, colour
// and style tables are dropped, escaped and Windows-1252 characters are decoded.
std::string rtfToText(std::string_view rtf);

} // namespace gui
