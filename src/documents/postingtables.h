#pragma once
// The tables a document posting writes, opened inside the posting's transaction: the header and
// lines of the document's kind at once, the products and movements on first use. Each kind of
// document (sales, purchases) adds the ledger and the party it moves.
#include "base/fs.h"
#include "store/table.h"

#include <memory>
#include <string>

namespace documents {

struct DocumentKind;

struct PostingTables
{
    PostingTables(base::FileSystem& fs, const std::string& folder, const DocumentKind& kind,
                  const std::string& headerTag, const std::string& lineTag);
    std::unique_ptr<store::Table> open(const std::string& file, const std::string& tag);
    store::Table& productTable();
    store::Table& movementTable();

    base::FileSystem& fs;
    std::string folder;
    std::unique_ptr<store::Table> header, lines, products, movements;
};

} // namespace documents
