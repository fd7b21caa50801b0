#pragma once
// The field catalogue "confcamp.cmp": 83-byte records numbered from 0.
//   OFFSET SIZE DESCRIPTION (all texts are short strings: length byte + characters, zero padded)
//   0      5    text up to 4 characters (last record: the number of table entries, decimal)
//   5      11   field name, up to 10 characters
//   16     36   description, up to 35 characters (table entry: the table's file name)
//   52     11   text up to 10 characters
//   63     4    text up to 3 characters
//   67     16   text up to 15 characters
// The file holds the field records of every table grouped by table, then T table entries, then a
// last record whose first text is T.
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace config {

constexpr std::size_t kFieldCatalogRecordSize = 83;
constexpr const char* kFieldCatalogFile = "confcamp.cmp";

struct FieldCatalogRecord
{
    std::string code;        // offset 0
    std::string fieldName;   // offset 5
    std::string description; // offset 16
    std::string text52;
    std::string text63;
    std::string text67;

    std::string encode() const; // 83 bytes, texts in Windows-1252 cut to their widths
    // Throws std::invalid_argument when fewer than 83 bytes are given.
    static FieldCatalogRecord decode(const std::string& bytes);
};

struct FieldCatalogTable
{
    std::string fileName; // "cliente.dbf"
    std::vector<FieldCatalogRecord> fields;
};

// Reads open the file, read what they need and close it again. A damaged file (empty, truncated,
// a last record whose first text is no table count or counts more entries than there are
// records) throws base::IoError with a Spanish message naming the file.

// Writes the whole catalogue (field records, table entries, count record).
void writeFieldCatalog(base::FileSystem& fs, const std::string& path, const std::vector<FieldCatalogTable>& tables);
// Position of the table among the table entries (counted from 0); "ordendet.dbf" counts as
// "comprasd.dbf". -1 when no entry matches.
int fieldCatalogTableNumber(base::FileSystem& fs, const std::string& path, const std::string& tableFileName);
// Item kind 0..5 of record n: 0 text at 0, 1 field name, 2 description (field name when empty),
// 3 text at 52, 4 text at 63, 5 text at 67. A record beyond the end throws base::IoError; a kind
// outside 0..5 throws std::invalid_argument.
std::string fieldCatalogItem(base::FileSystem& fs, const std::string& path, int record, int kind);

} // namespace config
