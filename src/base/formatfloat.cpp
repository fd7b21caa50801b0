/*
 * Formats a Decimal through a picture string. formatFloat splits the picture at unquoted ';' and
 * picks a section by the value's sign and by whether it rounds to zero. render then walks that
 * section's parsed items, placing integer digits into the placeholders from the right and fraction
 * digits from the left. parsePicture turns a section into placeholder, point and literal items
 * plus a grouping flag. countPlaces counts those placeholders, which fixes both the rounding and
 * the minimum number of digits shown. The double and Money overloads only convert to Decimal
 * first.
 */
#include "base/formatfloat.h"

#include <vector>

namespace base {

namespace {

// One piece of a parsed section. Only Literal items use text.
struct Item
{
    enum Kind
    {
        Zero,    // '0'
        Hash,    // '#'
        Point,   // '.'
        Literal, // quoted or plain text
    } kind;
    std::string text;
};

struct Picture
{
    std::vector<Item> items;
    bool grouping = false;
};

// Quotes are tracked so that a ';' inside quoted text does not start a section. n unquoted
// semicolons give n+1 sections, and any of them may be empty.
std::vector<std::string_view> splitSections(std::string_view picture)
{
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        char c = picture[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(picture.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(picture.substr(start));
    return sections;
}

Picture parsePicture(std::string_view section)
{
    Picture p;
    bool afterPoint = false;
    // Adjacent pieces of text merge into one item, so render tests a run of text once.
    auto literal = [&](std::string text) {
        if (!p.items.empty() && p.items.back().kind == Item::Literal)
            p.items.back().text += text;
        else
            p.items.push_back({Item::Literal, std::move(text)});
    };
    for (std::size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '"' || c == '\'') {
            // An unclosed quote takes the rest of the section as text.
            auto end = section.find(c, i + 1);
            if (end == std::string_view::npos)
                end = section.size();
            literal(std::string(section.substr(i + 1, end - i - 1)));
            i = end;
        } else if (c == '0') {
            p.items.push_back({Item::Zero, {}});
        } else if (c == '#') {
            p.items.push_back({Item::Hash, {}});
        } else if (c == '.' && !afterPoint) {
            p.items.push_back({Item::Point, {}});
            afterPoint = true;
        } else if (c == ',') {
            p.grouping = true;
        } else {
            literal(std::string(1, c));
        }
    }
    return p;
}

// Placeholders on either side of the point: '0' ones and all.
struct Places
{
    int intZeros = 0;
    int intPlaces = 0;
    int decZeros = 0;
    int decPlaces = 0;
};

Places countPlaces(const Picture& p)
{
    Places c;
    bool afterPoint = false;
    for (const Item& item : p.items) {
        if (item.kind == Item::Point)
            afterPoint = true;
        else if (item.kind == Item::Zero || item.kind == Item::Hash)
            (afterPoint ? c.decPlaces : c.intPlaces) += 1;
        if (item.kind == Item::Zero)
            (afterPoint ? c.decZeros : c.intZeros) += 1;
    }
    return c;
}

std::string render(const Decimal& value, const Picture& p, bool withSign)
{
    auto [intZeros, intPlaces, decZeros, decPlaces] = countPlaces(p);
    // A section with no placeholder shows only its text, whatever the value.
    if (intPlaces == 0 && decPlaces == 0) {
        std::string out;
        for (const Item& item : p.items)
            out += item.text;
        return out;
    }

    // Trailing zeros beyond the '0' decimal places are dropped. With "##0.0#", 2 shows as 2.0 and
    // 1.5 as 1.5.
    Decimal r = value.rounded(decPlaces);
    std::string fraction = r.fraction;
    while (static_cast<int>(fraction.size()) > decZeros && fraction.back() == '0')
        fraction.pop_back();
    std::string digits = r.integer;
    // '0' integer placeholders pad with leading zeros, so "000" shows 7 as 007.
    if (static_cast<int>(digits.size()) < intZeros)
        digits.insert(0, static_cast<std::size_t>(intZeros) - digits.size(), '0');

    // The minus is written only when the section wants a sign and the rounded value is not zero.
    // Under "0.00", -0.001 shows as 0.00.
    std::string out = withSign && r.negative && !r.isZero() ? "-" : "";
    // Integer digits are placed from the right: every placeholder but the first takes one, the
    // first takes whatever is left over.
    std::size_t nextDigit = 0; // index into digits
    int placeholdersSeen = 0;
    bool emitted = false;
    auto emitDigit = [&]() {
        out += digits[nextDigit];
        // fromRight counts the digits still to come. A comma follows when that count is a nonzero
        // multiple of three, giving 1,234,567.
        std::size_t fromRight = digits.size() - 1 - nextDigit;
        ++nextDigit;
        emitted = true;
        if (p.grouping && fromRight > 0 && fromRight % 3 == 0)
            out += ',';
    };
    std::size_t fractionDigit = 0;
    bool afterPoint = false;
    for (const Item& item : p.items) {
        switch (item.kind) {
        case Item::Literal:
            // Text inside the integer digits shows only once a digit stands before it.
            if (afterPoint || placeholdersSeen == 0 || placeholdersSeen == intPlaces || emitted)
                out += item.text;
            break;
        case Item::Point:
            // A point reached before any integer digit is placed writes them all first, so ".00"
            // shows 12.5 as 12.50.
            while (nextDigit < digits.size()) // a picture with no integer placeholder
                emitDigit();
            afterPoint = true;
            // The point appears only if a fraction digit remains, so "#.##" shows 3 as 3.
            if (!fraction.empty())
                out += '.';
            break;
        case Item::Zero:
        case Item::Hash:
            if (afterPoint) {
                if (fractionDigit < fraction.size())
                    out += fraction[fractionDigit++];
                break;
            }
            ++placeholdersSeen;
            {
                std::size_t remainingPlaces = static_cast<std::size_t>(intPlaces - placeholdersSeen);
                // Each placeholder writes digits until as many remain as there are placeholders
                // after it. The first placeholder therefore takes the overflow, and "##" shows
                // 1234 in full.
                while (nextDigit < digits.size() && digits.size() - nextDigit > remainingPlaces)
                    emitDigit();
            }
            break;
        }
    }
    return out;
}

} // namespace

std::string formatFloat(const Decimal& value, std::string_view picture)
{
    if (picture.empty())
        return value.toString();
    std::vector<std::string_view> sections = splitSections(picture);
    std::string_view chosen = sections[0];
    bool withSign = true;
    // The zero section is chosen by the value as the first section rounds it.
    Decimal rounded = value.rounded(countPlaces(parsePicture(sections[0])).decPlaces);
    if (rounded.isZero() && sections.size() > 2 && !sections[2].empty()) {
        chosen = sections[2];
    } else if (value.negative && !rounded.isZero() && sections.size() > 1 && !sections[1].empty()) {
        chosen = sections[1];
        withSign = false;
    }
    return render(value, parsePicture(chosen), withSign);
}

std::string formatFloat(double value, std::string_view picture)
{
    return formatFloat(Decimal::fromDouble(value), picture);
}

std::string formatFloat(Money value, std::string_view picture)
{
    return formatFloat(value.toDecimal(), picture);
}

} // namespace base
