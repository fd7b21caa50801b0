#include "helpviewer.h"

#include "base/codepage.h"
#include "shell/windownames.h"

#include <QTextBrowser>
#include <QVBoxLayout>

#include <cctype>
#include <vector>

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

void HelpViewer::showDocument(const QString& name, const std::string& bytes)
{
    setWindowTitle("Ayuda - " + name);
    QString lower = name.toLower();
    if (bytes.rfind("{\\rtf", 0) == 0)
        m_browser->setPlainText(QString::fromStdString(rtfToText(bytes)));
    else if (lower.endsWith(".htm") || lower.endsWith(".html"))
        m_browser->setHtml(QString::fromStdString(base::decodeTextFile(bytes)));
    else
        m_browser->setPlainText(QString::fromStdString(base::decodeTextFile(bytes)));
    show();
    raise();
    activateWindow();
}

namespace {
// Destinations whose content is not text.
bool skippedDestination(const std::string& word)
{
    static const char* const names[] = {"fonttbl", "colortbl", "stylesheet", "info",      "pict",     "header",
                                        "footer",  "object",   "listtable",  "generator", "themedata"};
    for (const char* n : names)
        if (word == n)
            return true;
    return false;
}

void appendCodePoint(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

std::string rtfToText(std::string_view rtf)
{
    std::string out;
    std::vector<bool> skipping{false}; // per group: its text is dropped
    int ucSkip = 1;                    // characters that follow a \u escape as its fallback
    int pendingSkip = 0;
    std::size_t i = 0;
    auto put = [&](const std::string& text) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!skipping.back())
            out += text;
    };
    while (i < rtf.size()) {
        char c = rtf[i];
        if (c == '{') {
            skipping.push_back(skipping.back());
            ++i;
            if (rtf.substr(i, 2) == "\\*")
                skipping.back() = true;
            continue;
        }
        if (c == '}') {
            if (skipping.size() > 1)
                skipping.pop_back();
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            put(base::toUtf8(std::string_view(&rtf[i], 1), base::CodePage::Cp1252));
            ++i;
            continue;
        }
        ++i;
        if (i >= rtf.size())
            break;
        char e = rtf[i];
        if (e == '\\' || e == '{' || e == '}') {
            put(std::string(1, e));
            ++i;
            continue;
        }
        if (e == '\'') {
            std::string hex(rtf.substr(i + 1, 2));
            i += 3;
            char byte = static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
            put(base::toUtf8(std::string_view(&byte, 1), base::CodePage::Cp1252));
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(e))) {
            if (e == '~')
                put(" ");
            ++i;
            continue;
        }
        std::string word;
        while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i])))
            word += rtf[i++];
        std::string number;
        if (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i]))))
            do
                number += rtf[i++];
            while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i])));
        if (i < rtf.size() && rtf[i] == ' ')
            ++i;
        pendingSkip = 0;
        if (skippedDestination(word)) {
            skipping.back() = true;
        } else if (word == "par" || word == "line") {
            put("\n");
        } else if (word == "tab") {
            put("\t");
        } else if (word == "uc" && !number.empty()) {
            ucSkip = std::atoi(number.c_str());
        } else if (word == "u" && !number.empty()) {
            long v = std::atol(number.c_str());
            if (v < 0)
                v += 65536;
            if (!skipping.back()) {
                std::string ch;
                appendCodePoint(ch, static_cast<unsigned>(v));
                out += ch;
            }
            pendingSkip = ucSkip;
        }
    }
    return out;
}

} // namespace gui
