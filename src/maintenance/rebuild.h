#pragma once
// Rebuilding and checking the production index of a company table. Every rebuild is all or
// nothing for its table: it runs inside a company transaction (the company lock, the journal)
// with the table held exclusively, builds every tag it was given, and only then commits. A tag
// that cannot be built, a full disk or a table another workstation uses leaves the table, its
// header and its .mdx exactly as they were, so no table is ever left with a part of its tags.
#include "maintenance/indexlist.h"
#include "store/table.h"

#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace maintenance {

struct RebuildResult
{
    enum class Outcome
    {
        Rebuilt,
        Busy,   // another user or window holds the table (or the company stays locked)
        BadTag, // a tag's key does not fit the table (`tag`, `key`)
        Failed, // the table is missing or unreadable, or a write failed (`error`)
    };
    Outcome outcome = Outcome::Rebuilt;
    std::string tag;
    std::string key;
    std::string error; // the engine's words
    bool ok() const { return outcome == Outcome::Rebuilt; }
};

// Detaches `table` of `folder` from its index (header patch) and builds `tags` into a new .mdx,
// in their order, as described above.
RebuildResult rebuildTable(base::FileSystem& fs, const std::string& folder, const std::string& table,
                           const std::vector<store::IndexDef>& tags);

// Whether each line's tag is whole: the table opens, its .mdx names the tag with the line's key,
// and walking the tag gives as many records as the table holds (a damaged node stops the walk).
// One answer per line, in order.
std::vector<bool> checkTags(base::FileSystem& fs, const std::string& folder, const std::vector<IndexLine>& lines);

// The definition lines of the tables of `folder` as their .mdx files hold them ("Lee indices").
// Tables that cannot be read are named in `unreadable`.
std::vector<IndexLine> readDefinitions(base::FileSystem& fs, const std::string& folder,
                                       std::vector<std::string>& unreadable);

// The "*.dbf" files of a folder (file names, in listing order, any letter case of the extension).
std::vector<std::string> listTables(base::FileSystem& fs, const std::string& folder);

} // namespace maintenance
