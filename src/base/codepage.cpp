/*
 * Converts between single-byte code pages and UTF-8 through tables of the 128 upper characters,
 * and measures or cuts UTF-8 text by code point. Bytes below 0x80 pass through unchanged in both
 * directions. Each reverse map is built once, on first use. decodeTextFile chooses how to read a
 * text file from its bytes alone.
 */
#include "base/codepage.h"

#include <unordered_map>

namespace base {

namespace {

#include "base/codepage_tables.inc"

const char32_t* tableOf(CodePage cp)
{
    // Cp1252, and any value not matched by a case, uses the Cp1252 table, so a table is returned
    // for every input.
    switch (cp) {
    case CodePage::Cp850:
        return kCp850;
    case CodePage::Cp437:
        return kCp437;
    case CodePage::Cp1252:
        break;
    }
    return kCp1252;
}

const std::unordered_map<char32_t, unsigned char>& reverseOf(CodePage cp)
{
    static const auto build = [](const char32_t* t) {
        std::unordered_map<char32_t, unsigned char> m;
        for (int i = 0; i < 128; ++i)
            m.emplace(t[i], static_cast<unsigned char>(0x80 + i));
        return m;
    };
    static const auto r1252 = build(kCp1252);
    static const auto r850 = build(kCp850);
    static const auto r437 = build(kCp437);
    switch (cp) {
    case CodePage::Cp850:
        return r850;
    case CodePage::Cp437:
        return r437;
    case CodePage::Cp1252:
        break;
    }
    return r1252;
}

void appendUtf8(std::string& out, char32_t c)
{
    // Standard UTF-8 lengths: one byte below 0x80, two below 0x800, three below 0x10000 and four
    // beyond. For example, U+00E9 becomes 0xC3 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one code point at i; an invalid sequence yields its first byte as Latin-1 so that
// nothing is lost silently.
char32_t nextCodePoint(std::string_view s, std::size_t& i, bool* valid = nullptr)
{
    auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    // The lead byte gives the number of continuation bytes and the payload bits it carries. A
    // continuation byte, or a byte of 0xF8 or above, in lead position is invalid (extra = -1).
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        extra = -1;
    }
    if (extra > 0) {
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            // A sequence cut off by the end of the text counts as invalid rather than being read
            // past the end.
            if (i + k >= s.size()) {
                ok = false;
                break;
            }
            auto n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (n & 0x3F);
        }
        if (ok) {
            i += extra + 1;
            return c;
        }
    }
    // On failure only one byte is consumed, so decoding resumes at the next byte; a lone 0xE9
    // returns 0xE9 and advances by one.
    if (valid)
        *valid = false;
    ++i;
    return b;
}

} // namespace

std::string toUtf8(std::string_view bytes, CodePage cp)
{
    const char32_t* table = tableOf(cp);
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            appendUtf8(out, table[b - 0x80]);
    }
    return out;
}

std::string fromUtf8(std::string_view utf8, CodePage cp)
{
    const auto& reverse = reverseOf(cp);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = nextCodePoint(utf8, i);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        auto it = reverse.find(c);
        // Characters the code page cannot hold become '?'. An invalid byte, returned as its
        // Latin-1 value, is looked up in the same way.
        out += it == reverse.end() ? '?' : static_cast<char>(it->second);
    }
    return out;
}

std::size_t utf8Length(std::string_view utf8)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        nextCodePoint(utf8, i);
        ++n;
    }
    return n;
}

std::string utf8Left(std::string_view utf8, std::size_t n)
{
    std::size_t i = 0;
    // Stops after n code points or at the end, so the cut never splits a valid multi-byte
    // sequence.
    for (std::size_t k = 0; k < n && i < utf8.size(); ++k)
        nextCodePoint(utf8, i);
    return std::string(utf8.substr(0, i));
}

bool isValidUtf8(std::string_view bytes)
{
    bool valid = true;
    for (std::size_t i = 0; i < bytes.size() && valid;)
        nextCodePoint(bytes, i, &valid);
    return valid;
}

std::string decodeTextFile(std::string_view bytes)
{
    bool hasHigh = false;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            hasHigh = true;
            break;
        }
    // Pure ASCII and valid UTF-8 are returned unchanged; any other text with high bytes is read as
    // Cp1252.
    if (!hasHigh)
        return std::string(bytes);
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return toUtf8(bytes, CodePage::Cp1252);
}

} // namespace base
