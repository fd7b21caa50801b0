#pragma once
// Where the index tags of a dBase table come from. The cursor works with tags only through
// TagIndex; a TagStore hands them over when the table opens and records new ones.
//
// Until the production index (.mdx) is written, tags are kept in memory and their definitions
// in a small text file next to the table, "<table name>.tags" (found case-insensitively):
//   # Kaldex tags
//   TAG<TAB>EXPRESSION<TAB>FLAGS<TAB>FOR EXPRESSION
// one line per tag, FLAGS "U" unique and/or "D" descending, "-" for none. A table without that
// file opens without tags, also when its header says it has a production index.
#include "base/fs.h"
#include "store/tagindex.h"

#include <memory>
#include <string>
#include <vector>

namespace store::dbf {

class TagStore
{
public:
    virtual ~TagStore() = default;
    // The table's tags in their order.
    virtual std::vector<std::unique_ptr<TagIndex>> load() = 0;
    // True when the tags come empty and the cursor fills them from the records.
    virtual bool filledByCursor() const = 0;
    // A new, empty tag; `all` is the complete list of definitions including it.
    virtual std::unique_ptr<TagIndex> add(const IndexDef& def, const std::vector<IndexDef>& all) = 0;
    // Makes changes to the tags durable.
    virtual void flush() = 0;
};

std::unique_ptr<TagStore> openTagStore(base::FileSystem& fs, const std::string& dbfPath, bool writable);
// Records the tags of a table being created (replacing any tags it had).
void createTagStore(base::FileSystem& fs, const std::string& dbfPath, const std::vector<IndexDef>& tags);

// The side file's text and its parser (exposed for tests).
std::string encodeTagList(const std::vector<IndexDef>& tags);
std::vector<IndexDef> decodeTagList(const std::string& text, const std::string& file);

} // namespace store::dbf
