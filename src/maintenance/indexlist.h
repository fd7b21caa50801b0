#pragma once
// The index definition file "Indices.cnf" of a data folder: one line per tag, "table,tag,key" in
// lower case, the key being a field name or "*" followed by a key expression. The lines of one
// table follow each other.
#include "store/table.h"

#include <optional>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace maintenance {

constexpr const char* kIndexListName = "Indices.cnf";

struct IndexLine
{
    std::string table; // item 1: file name with its extension ("cliente.dbf")
    std::string tag;   // item 2
    std::string key;   // item 3, as written ("clcli_c", "*vendedor+cliente")

    // The key as the engine takes it: item 3 with every "*" removed.
    std::string expression() const;
    std::string text() const { return table + "," + tag + "," + key; }
};

// An item is the text between two commas; the last item runs to the end of the line. Lines
// without a table and a tag are skipped.
std::vector<IndexLine> parseIndexLines(const std::vector<std::string>& lines);
// "Indices.cnf" of the folder (any letter case); nullopt when there is none.
std::optional<std::vector<IndexLine>> readIndexList(base::FileSystem& fs, const std::string& folder);
void writeIndexList(base::FileSystem& fs, const std::string& folder, const std::vector<IndexLine>& lines);

// The lines the program's own table catalogue gives, for a folder that has no "Indices.cnf".
std::vector<IndexLine> catalogueIndexLines();

// The lines grouped by table, in the order of the lines: each change of item 1 from one line to
// the next starts a new group, as the rebuild reads the file.
struct TableLines
{
    std::string table;
    std::vector<IndexLine> lines;
};
std::vector<TableLines> groupByTable(const std::vector<IndexLine>& lines);

// The tags of the lines as the engine builds them (ascending, not unique).
std::vector<store::IndexDef> tagsOf(const std::vector<IndexLine>& lines);

// A line describing one tag of an open table: the field name when the key is one field, else "*"
// and the expression; all in lower case.
IndexLine lineFor(const std::string& table, const store::IndexDef& tag, const std::vector<store::FieldDef>& fields);

} // namespace maintenance
