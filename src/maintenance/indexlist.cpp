/*
 * Reads, parses and writes the "table,tag,key" lines, and converts between them and the engine's
 * tag definitions. tagsOf turns lines into upper-case IndexDefs for a rebuild, and lineFor turns
 * an open table's tags back into lower-case lines. groupByTable splits the parsed list into runs
 * per table, in file order.
 */
#include "maintenance/indexlist.h"

#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "store/catalog.h"

#include <algorithm>

namespace maintenance {

std::string IndexLine::expression() const
{
    std::string out = key;
    out.erase(std::remove(out.begin(), out.end(), '*'), out.end());
    return out;
}

std::vector<IndexLine> parseIndexLines(const std::vector<std::string>& lines)
{
    std::vector<IndexLine> out;
    for (const std::string& line : lines) {
        // Only the first two commas split, so any later comma stays in the key; "a.dbf,t" gives an
        // empty key.
        auto first = line.find(',');
        if (first == std::string::npos)
            continue;
        auto second = line.find(',', first + 1);
        IndexLine l;
        l.table = line.substr(0, first);
        if (second == std::string::npos) {
            l.tag = line.substr(first + 1);
        } else {
            l.tag = line.substr(first + 1, second - first - 1);
            l.key = line.substr(second + 1);
        }
        if (l.table.empty() || l.tag.empty())
            continue;
        out.push_back(std::move(l));
    }
    return out;
}

std::optional<std::vector<IndexLine>> readIndexList(base::FileSystem& fs, const std::string& folder)
{
    // The file name is matched in any letter case, so "INDICES.CNF" is found too.
    auto lines = config::readTextLines(fs, base::resolveCaseInsensitive(fs, folder, kIndexListName));
    if (!lines)
        return std::nullopt;
    return parseIndexLines(*lines);
}

void writeIndexList(base::FileSystem& fs, const std::string& folder, const std::vector<IndexLine>& lines)
{
    std::vector<std::string> text;
    for (const IndexLine& l : lines)
        text.push_back(l.text());
    config::writeTextLines(fs, base::resolveCaseInsensitive(fs, folder, kIndexListName), text);
}

std::vector<IndexLine> catalogueIndexLines()
{
    return parseIndexLines(store::indexListLines());
}

std::vector<TableLines> groupByTable(const std::vector<IndexLine>& lines)
{
    std::vector<TableLines> out;
    for (const IndexLine& l : lines) {
        // Only consecutive lines are joined, and names compare case-sensitively, so a table whose
        // lines are split by another table's, or spelled in two cases, yields two groups.
        if (out.empty() || out.back().table != l.table)
            out.push_back({l.table, {}});
        out.back().lines.push_back(l);
    }
    return out;
}

std::vector<store::IndexDef> tagsOf(const std::vector<IndexLine>& lines)
{
    std::vector<store::IndexDef> out;
    for (const IndexLine& l : lines) {
        store::IndexDef def;
        // The file is written in lower case; tags and fields are named in upper case, as dBase
        // programs store them.
        def.tag = base::toUpperAscii(l.tag);
        def.expression = base::toUpperAscii(l.expression());
        out.push_back(def);
    }
    return out;
}

IndexLine lineFor(const std::string& table, const store::IndexDef& tag, const std::vector<store::FieldDef>& fields)
{
    // A tag is a plain field when its expression equals a field name, ignoring case;
    // "VENDEDOR+CLIENTE" is not one and becomes "*vendedor+cliente".
    bool plainField = std::any_of(fields.begin(), fields.end(), [&](const store::FieldDef& f) {
        return base::equalsIgnoreCase(f.name, tag.expression);
    });
    return {base::toLowerAscii(table), base::toLowerAscii(tag.tag),
            base::toLowerAscii((plainField ? "" : "*") + tag.expression)};
}

} // namespace maintenance
