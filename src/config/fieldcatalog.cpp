/*
 * Reads and writes the field catalogue, a file of fixed-size records with six Windows-1252
 * short-string slots. The file holds every table's field records in table order, then one record
 * per table whose description is the table's file name, then a last record whose code is the
 * number of tables. fieldCatalogTableNumber reads that count from the end to locate a table among
 * the name records. fieldCatalogItem returns one slot of any record, given its number.
 */
#include "config/fieldcatalog.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/recordfile.h"

#include <stdexcept>

namespace config {

namespace {

struct Slot
{
    std::size_t offset;
    std::size_t width;
};
// The slots lie end to end: code at bytes 0–4, field name 5–15, description 16–51, then 52–62,
// 63–66 and 67–82.
constexpr Slot kCode{0, 5}, kFieldName{5, 11}, kDescription{16, 36}, kText52{52, 11}, kText63{63, 4}, kText67{67, 16};

void put(std::string& record, Slot slot, const std::string& utf8)
{
    base::putShortString(record.data() + slot.offset, slot.width, base::fromUtf8(utf8, base::CodePage::Cp1252));
}

std::string get(const std::string& record, Slot slot)
{
    return base::toUtf8(base::getShortString(record.data() + slot.offset, slot.width), base::CodePage::Cp1252);
}

[[noreturn]] void damaged(const std::string& path, const std::string& why)
{
    throw base::IoError(path + ": el catálogo de campos está dañado (" + why + ")");
}

// The number of table entries kept in the last record: plain decimal digits, blanks around them
// tolerated. -1 when the text is no such number.
long long parseCount(const std::string& text)
{
    // An all-blank text gives -1. Blanks are trimmed only at the ends, so "1 2" fails on the inner
    // blank.
    std::size_t b = text.find_first_not_of(' ');
    std::size_t e = text.find_last_not_of(' ');
    if (b == std::string::npos)
        return -1;
    long long value = 0;
    for (std::size_t i = b; i <= e; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0'); // at most four digits fit the slot
    }
    return value;
}

} // namespace

std::string FieldCatalogRecord::encode() const
{
    std::string record(kFieldCatalogRecordSize, '\0');
    put(record, kCode, code);
    put(record, kFieldName, fieldName);
    put(record, kDescription, description);
    put(record, kText52, text52);
    put(record, kText63, text63);
    put(record, kText67, text67);
    return record;
}

FieldCatalogRecord FieldCatalogRecord::decode(const std::string& bytes)
{
    // Unlike the describe file's decode, a short record is refused here rather than padded.
    if (bytes.size() < kFieldCatalogRecordSize)
        throw std::invalid_argument("FieldCatalogRecord::decode: short record");
    FieldCatalogRecord r;
    r.code = get(bytes, kCode);
    r.fieldName = get(bytes, kFieldName);
    r.description = get(bytes, kDescription);
    r.text52 = get(bytes, kText52);
    r.text63 = get(bytes, kText63);
    r.text67 = get(bytes, kText67);
    return r;
}

void writeFieldCatalog(base::FileSystem& fs, const std::string& path, const std::vector<FieldCatalogTable>& tables)
{
    RecordFile file(fs, path, kFieldCatalogRecordSize, base::OpenMode::Create);
    // This is the layout fieldCatalogTableNumber expects: field records, then name records, then
    // the count.
    for (const auto& table : tables)
        for (const auto& field : table.fields)
            file.append(field.encode());
    for (const auto& table : tables) {
        FieldCatalogRecord entry;
        entry.description = table.fileName;
        file.append(entry.encode());
    }
    FieldCatalogRecord last;
    // For two tables the code slot holds "2".
    last.code = std::to_string(tables.size());
    file.append(last.encode());
}

int fieldCatalogTableNumber(base::FileSystem& fs, const std::string& path, const std::string& tableFileName)
{
    std::string located = base::resolveCaseInsensitive(fs, path);
    RecordFile file(fs, located, kFieldCatalogRecordSize, base::OpenMode::Read);
    std::int64_t records = file.count();
    if (file.byteSize() % kFieldCatalogRecordSize != 0)
        damaged(located, "su tamaño no es múltiplo de " + std::to_string(kFieldCatalogRecordSize) + " bytes");
    // An empty file has no count record, so it is refused.
    if (records == 0)
        damaged(located, "está vacío");
    std::string countText = FieldCatalogRecord::decode(file.read(records - 1)).code;
    long long tables = parseCount(countText);
    if (tables < 0)
        damaged(located, "el último registro no da el número de tablas: \"" + countText + "\"");
    // The count must leave room for itself: a file of 5 records can announce at most 4 tables.
    if (tables > records - 1)
        damaged(located,
                "anuncia " + std::to_string(tables) + " tablas y sólo tiene " + std::to_string(records) + " registros");

    // Names are compared in lower-case ASCII, so "Clientes.DBF" matches "clientes.dbf".
    std::string wanted = base::toLowerAscii(tableFileName);
    // Purchase orders share the fields of the purchase detail.
    if (wanted == "ordendet.dbf")
        wanted = "comprasd.dbf";
    // The name records sit just before the count. With 10 records and 3 tables they are records 6,
    // 7 and 8, and a match at record 7 returns 1.
    std::int64_t first = records - 1 - tables;
    for (long long i = 0; i < tables; ++i)
        if (base::toLowerAscii(FieldCatalogRecord::decode(file.read(first + i)).description) == wanted)
            return static_cast<int>(i);
    // -1 when no name record matches. Otherwise the result is the table's position among the name
    // records, not a record number.
    return -1;
}

std::string fieldCatalogItem(base::FileSystem& fs, const std::string& path, int record, int kind)
{
    if (kind < 0 || kind > 5)
        throw std::invalid_argument("fieldCatalogItem: kind " + std::to_string(kind));
    RecordFile file(fs, base::resolveCaseInsensitive(fs, path), kFieldCatalogRecordSize, base::OpenMode::Read);
    FieldCatalogRecord r = FieldCatalogRecord::decode(file.read(record));
    // kind picks the slot: 0 code, 1 field name, 2 description (or the field name when the
    // description is empty), and 3–5 the remaining slots in offset order.
    switch (kind) {
    case 0:
        return r.code;
    case 1:
        return r.fieldName;
    case 2:
        return r.description.empty() ? r.fieldName : r.description;
    case 3:
        return r.text52;
    case 4:
        return r.text63;
    default:
        return r.text67;
    }
}

} // namespace config
