/*
 * Converts between QColor and the colour names kept in settings. colorFromName tries the named
 * table, then the system table, then a numeric value. Every path ends in fromValue, which turns a
 * value whose high byte is 0xFF into a colour from the running application's palette, and any
 * other value into RGB from its low three bytes. colorName goes the other way for plain colours
 * only and falls back to an eight-digit "$" hex string.
 */
#include "colors.h"

#include "base/path.h"

#include <QApplication>
#include <QPalette>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace gui {

namespace {
struct NamedColor
{
    const char* name;
    std::uint32_t value; // 0x00BBGGRR
};

// Named in the order the original toolkit looks them up, so a value with two names gets the first.
constexpr NamedColor kNamed[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

struct SystemColor
{
    const char* name;
    std::uint32_t index; // the low byte of the system colour value 0xFF0000nn
    QPalette::ColorRole role;
};

// Several names share a palette role (clMenu, clBackground and both border colours all give
// Window). colorName never returns these names: a system colour comes back as its plain value.
constexpr SystemColor kSystem[] = {
    {"clScrollBar", 0, QPalette::Button},
    {"clBackground", 1, QPalette::Window},
    {"clActiveCaption", 2, QPalette::Highlight},
    {"clInactiveCaption", 3, QPalette::Mid},
    {"clMenu", 4, QPalette::Window},
    {"clWindow", 5, QPalette::Base},
    {"clWindowFrame", 6, QPalette::Shadow},
    {"clMenuText", 7, QPalette::WindowText},
    {"clWindowText", 8, QPalette::Text},
    {"clCaptionText", 9, QPalette::HighlightedText},
    {"clActiveBorder", 10, QPalette::Window},
    {"clInactiveBorder", 11, QPalette::Window},
    {"clAppWorkSpace", 12, QPalette::Dark},
    {"clHighlight", 13, QPalette::Highlight},
    {"clHighlightText", 14, QPalette::HighlightedText},
    {"clBtnFace", 15, QPalette::Button},
    {"clBtnShadow", 16, QPalette::Dark},
    {"clGrayText", 17, QPalette::PlaceholderText},
    {"clBtnText", 18, QPalette::ButtonText},
    {"clInactiveCaptionText", 19, QPalette::WindowText},
    {"clBtnHighlight", 20, QPalette::Light},
    {"cl3DDkShadow", 21, QPalette::Shadow},
    {"cl3DLight", 22, QPalette::Midlight},
    {"clInfoText", 23, QPalette::ToolTipText},
    {"clInfoBk", 24, QPalette::ToolTipBase},
};

QColor fromValue(std::uint32_t value)
{
    // A high byte of 0xFF marks a system colour whose low byte picks the entry: 0xFF00000F gives
    // clBtnFace, the Button role.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        for (const auto& s : kSystem)
            if (s.index == (value & 0xFFu))
                return QApplication::palette().color(s.role);
        // An index that is not in the table, such as 0xFF000063, falls back to the Window colour
        // rather than failing.
        return QApplication::palette().color(QPalette::Window);
    }
    // The low byte is red, then green, then blue: 0x0000FF is clRed, red 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// "$FF" hexadecimal or decimal, as the original toolkit's integer conversion reads them.
bool parseValue(const std::string& text, std::uint32_t& value)
{
    if (text.empty())
        return false;
    const char* digits = text.c_str();
    int base = 10;
    // "$FF" and "0xFF" both read as hexadecimal 255, while "255" stays decimal.
    if (text[0] == '$') {
        digits += 1;
        base = 16;
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        digits += 2;
        base = 16;
    }
    // A lone "$" leaves no digits and is refused here. A lone "0x" never took the hex branch and
    // fails the end check as a decimal.
    if (*digits == '\0')
        return false;
    char* end = nullptr;
    long long v = std::strtoll(digits, &end, base);
    // Any trailing character refuses the whole text, so "12px" or "clUnknown" is not a value.
    if (*end != '\0')
        return false;
    // Only the low 32 bits are kept: the decimal -16777201 becomes 0xFF00000F, a system colour.
    value = static_cast<std::uint32_t>(v);
    return true;
}
} // namespace

std::string colorName(const QColor& color)
{
    // Alpha is dropped, so a semi-transparent red is still named clRed.
    std::uint32_t value = static_cast<std::uint32_t>(color.red()) | static_cast<std::uint32_t>(color.green()) << 8 |
                          static_cast<std::uint32_t>(color.blue()) << 16;
    for (const auto& n : kNamed)
        if (n.value == value)
            return n.name;
    char text[16];
    // RGB(0x12, 0x34, 0x56) has no name and gives value 0x563412, written "$00563412".
    std::snprintf(text, sizeof text, "$%08X", value);
    return text;
}

QColor colorFromName(const std::string& name)
{
    // Names match in any letter case. Named colours are tried before system ones, and both before
    // numbers.
    for (const auto& n : kNamed)
        if (base::equalsIgnoreCase(name, n.name))
            return fromValue(n.value);
    for (const auto& s : kSystem)
        if (base::equalsIgnoreCase(name, s.name))
            return fromValue(0xFF000000u | s.index);
    std::uint32_t value = 0;
    if (parseValue(name, value))
        return fromValue(value);
    return {};
}

} // namespace gui
