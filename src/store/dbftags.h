#pragma once
// The production index (.mdx) of a dBase table as the cursor uses it: finding, opening and
// creating the file, and turning the cursor's tags into tags of the file.
//
// Header byte 28 decides: a table whose byte 28 is set has a production index and does not open
// without it; a table whose byte 28 is clear has none, even when a file of that name lies beside
// it (the reindex tools clear the byte to detach a table from a lost or damaged index, then build
// a new one). Writing a .mdx sets byte 28 and the index flag of every field that is a tag's
// whole key, as dBase does.
#include "store/keyexpr.h"
#include "store/mdx.h"

#include <memory>
#include <string>
#include <vector>

namespace store::dbf {

class Header;

// The table's .mdx, found case-insensitively ("CLIENTE.MDX" or "cliente.mdx"); when there is
// none, the name a new one gets.
std::string productionIndexPath(base::FileSystem& fs, const std::string& dbfPath);

// Opens the .mdx of a table whose header announces one: Error(MissingIndex) when the file is
// not there, Error(Damaged) when it is no readable index.
std::unique_ptr<MdxFile> openProductionIndex(base::FileSystem& fs, const std::string& dbfPath, bool readOnly);
// Creates (or replaces) the .mdx of a table with the given empty tags, in the layout of the
// table's level (dBase IV for levels 3 to 5, dBASE 7 for level 7). A definition the file cannot
// hold fails with Error(InvalidOperation) and leaves no file behind.
std::unique_ptr<MdxFile> createProductionIndex(base::FileSystem& fs, const std::string& dbfPath, const Header& header,
                                               const std::vector<MdxTagDef>& tags);
// Deletes a .mdx left beside a table that is being created without tags.
void removeProductionIndex(base::FileSystem& fs, const std::string& dbfPath);

// A tag of the cursor as the .mdx keeps it: the key's type and length come from its expression.
MdxTagDef mdxTagDef(const IndexDef& def, const KeyExpression& key);
// A tag found in a .mdx must hold the keys its expression gives (same type, same length);
// Error(Damaged) otherwise.
void checkStoredTag(const MdxTag& tag, const KeyExpression& key, const std::string& table);

// Sets byte 28 and the index flag of each field that is the whole key of one of `tags`.
void markProductionIndex(Header& header, const std::vector<IndexDef>& tags);

} // namespace store::dbf
