/*
 * Groups the tables one document posting writes, all opened from one folder through open(), which
 * applies a tag. The header and lines of the document kind are opened at construction. Products
 * and movements are opened by their accessors on first use and then kept.
 */
#include "documents/postingtables.h"

#include "documents/document.h"

namespace documents {

PostingTables::PostingTables(base::FileSystem& fs, const std::string& folder, const DocumentKind& kind,
                             const std::string& headerTag, const std::string& lineTag)
    : fs(fs), folder(folder)
{
    header = open(kind.headerFile, headerTag);
    lines = open(kind.lineFile, lineTag);
}

std::unique_ptr<store::Table> PostingTables::open(const std::string& file, const std::string& tag)
{
    store::OpenOptions o;
    o.tag = tag;
    return store::openTable(fs, folder, file, o);
}

store::Table& PostingTables::productTable()
{
    if (!products)
        products = open("Inventar.dbf", "ICLPRO");
    return *products;
}

store::Table& PostingTables::movementTable()
{
    if (!movements)
        movements = open("Movinven.dbf", "IMOVINV");
    return *movements;
}

} // namespace documents
