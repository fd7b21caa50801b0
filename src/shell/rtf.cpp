#include "shell/rtf.h"

#include "base/codepage.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <vector>

// An RTF document is groups in braces holding text, control words ("\par", "\u241", a letter name
// with an optional signed number, ended by one optional blank) and control symbols ("\{", "\'f1",
// "\~"). A group may start a destination: text that belongs elsewhere (the font table, a picture,
// the document's properties). Each group inherits the state of the one around it.

namespace shell {

namespace {

// RTF control words have at most 32 letters; a longer run of letters is no word a writer uses.
constexpr std::size_t kLongestWord = 32;
// The most fallback characters a \ucN asks to skip that we honour.
constexpr long kMostFallback = 16;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose content is not the document's text, each between blanks.
constexpr std::string_view kTextless = " fonttbl colortbl stylesheet info pict nonshppict object generator themedata "
                                       "header headerl headerr headerf footer footerl footerr footerf listtable "
                                       "listoverridetable colorschememapping datastore latentstyles fldinst rsidtbl "
                                       "xmlnstbl filetbl revtbl mmathPr ";

bool textless(std::string_view word)
{
    return kTextless.find(" " + std::string(word) + " ") != std::string_view::npos;
}

// Control words that stand for a character.
const char* specialCharacter(std::string_view word)
{
    struct Special
    {
        std::string_view word;
        const char* text;
    };
    static constexpr Special specials[] = {
        {"par", "\n"},      {"line", "\n"},     {"sect", "\n"},   {"page", "\n"},   {"row", "\n"},    {"tab", "\t"},
        {"cell", "\t"},     {"emdash", "—"},    {"endash", "–"},  {"bullet", "•"},  {"lquote", "‘"},  {"rquote", "’"},
        {"ldblquote", "“"}, {"rdblquote", "”"}, {"emspace", " "}, {"enspace", " "}, {"qmspace", " "},
    };
    for (const Special& s : specials)
        if (s.word == word)
            return s.text;
    return nullptr;
}

void appendCodePoint(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class Reader
{
public:
    explicit Reader(std::string_view rtf) : m_rtf(rtf) {}

    std::string text()
    {
        while (m_at < m_rtf.size()) {
            char c = m_rtf[m_at];
            if (c == '{') {
                ++m_at;
                Group inner = m_groups.back();
                if (m_rtf.substr(m_at, 2) == "\\*")
                    inner.textless = true; // a destination this reader may not know
                m_groups.push_back(inner);
                m_fallback = 0;
            } else if (c == '}') {
                ++m_at;
                if (m_groups.size() > 1)
                    m_groups.pop_back();
                m_fallback = 0;
            } else if (c == '\\') {
                ++m_at;
                control();
            } else {
                ++m_at;
                // Line ends and other control bytes are the writer's layout, not text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                    character(base::toUtf8(std::string_view(&c, 1), base::CodePage::Cp1252));
            }
        }
        return std::move(m_out);
    }

private:
    struct Group
    {
        bool textless = false;
        long fallback = 1; // \ucN: characters that follow a \uN as its stand-in
    };

    bool shown() const { return !m_groups.back().textless; }

    // One character of text (also an escaped one): dropped while a \uN's stand-ins are skipped or
    // the group holds no text.
    void character(std::string_view utf8)
    {
        if (m_fallback > 0) {
            --m_fallback;
            return;
        }
        m_highSurrogate = 0;
        if (shown())
            m_out += utf8;
    }

    void control()
    {
        if (m_at >= m_rtf.size())
            return;
        char e = m_rtf[m_at];
        if (e == '\\' || e == '{' || e == '}') {
            ++m_at;
            character(std::string_view(&e, 1));
        } else if (e == '\'') {
            ++m_at;
            hexEscape();
        } else if (isLetter(e)) {
            word();
        } else {
            ++m_at;
            // "\~" is a non-breaking space, "\_" a non-breaking hyphen; "\-" (an optional
            // hyphen) and the other symbols show nothing.
            if (e == '~')
                character(" ");
            else if (e == '_')
                character("-");
        }
    }

    void hexEscape()
    {
        int high = m_at < m_rtf.size() ? hexValue(m_rtf[m_at]) : -1;
        int low = m_at + 1 < m_rtf.size() ? hexValue(m_rtf[m_at + 1]) : -1;
        if (high < 0 || low < 0)
            return; // no escape: what follows is read as it stands
        m_at += 2;
        char byte = static_cast<char>(high * 16 + low);
        if (static_cast<unsigned char>(byte) < 0x20 && byte != '\t') {
            character(""); // still one stand-in character of a \uN
            return;
        }
        character(base::toUtf8(std::string_view(&byte, 1), base::CodePage::Cp1252));
    }

    void word()
    {
        std::size_t start = m_at;
        while (m_at < m_rtf.size() && isLetter(m_rtf[m_at]))
            ++m_at;
        std::string_view name = m_rtf.substr(start, m_at - start);
        bool hasNumber = false;
        long number = 0;
        if (m_at < m_rtf.size() && (m_rtf[m_at] == '-' || isDigit(m_rtf[m_at]))) {
            std::size_t digits = m_at;
            ++m_at;
            while (m_at < m_rtf.size() && isDigit(m_rtf[m_at]))
                ++m_at;
            auto [end, error] = std::from_chars(m_rtf.data() + digits, m_rtf.data() + m_at, number);
            hasNumber = error == std::errc() && end == m_rtf.data() + m_at;
        }
        if (m_at < m_rtf.size() && m_rtf[m_at] == ' ')
            ++m_at;
        if (name.size() > kLongestWord) {
            m_fallback = 0;
            return;
        }
        if (name == "bin") {
            // Binary data: its bytes are no text and may hold braces and backslashes.
            std::size_t bytes = hasNumber && number > 0 ? static_cast<std::size_t>(number) : 0;
            m_at += std::min(bytes, m_rtf.size() - m_at);
            return;
        }
        if (name == "u") {
            if (hasNumber)
                unicode(number);
            return;
        }
        m_fallback = 0;
        if (textless(name)) {
            m_groups.back().textless = true;
        } else if (name == "uc") {
            m_groups.back().fallback = hasNumber ? std::clamp(number, 0L, kMostFallback) : 1;
        } else if (const char* text = specialCharacter(name)) {
            character(text);
        }
    }

    // \uN: a UTF-16 unit, negative above 32767; a character beyond the first 65536 comes as two
    // units (a surrogate pair).
    void unicode(long number)
    {
        m_fallback = 0;
        long unit = number < 0 ? number + 65536 : number;
        if (unit >= 0 && unit <= 0xFFFF) {
            auto cp = static_cast<char32_t>(unit);
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                m_highSurrogate = cp;
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                if (m_highSurrogate != 0 && shown())
                    appendCodePoint(m_out, 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (cp - 0xDC00));
                m_highSurrogate = 0;
            } else {
                m_highSurrogate = 0;
                if (shown() && (cp >= 0x20 || cp == '\t' || cp == '\n'))
                    appendCodePoint(m_out, cp);
            }
        }
        m_fallback = m_groups.back().fallback;
    }

    std::string_view m_rtf;
    std::size_t m_at = 0;
    std::string m_out;
    std::vector<Group> m_groups{Group{}};
    long m_fallback = 0;          // stand-in characters of the last \uN still to skip
    char32_t m_highSurrogate = 0; // first half of a pair waiting for its second
};

} // namespace

bool isRtf(std::string_view bytes)
{
    return bytes.substr(0, 5) == "{\\rtf";
}

std::string rtfToText(std::string_view rtf)
{
    return Reader(rtf).text();
}

} // namespace shell
