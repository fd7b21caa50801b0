/*
 * Converts report rows, column widths and labels between their in-memory form and the fixed-width
 * Windows-1252 records laid out in workfile.h. Rows are appended one after another by encodeRow
 * and split back by decodeRow, and the record size follows from the narrow or wide slot. readRows
 * tells the form from the file length alone, so writer and reader must agree through that length.
 * Every writer builds the whole file in memory and hands it to writeEncoded. Readers treat a
 * missing file as empty rows or labels, or as nothing read for widths.
 */
#include "reports/workfile.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"

#include <cstring>

namespace reports {

namespace {

// The text is converted to Windows-1252 before it is stored as a short string, so the slot's width
// applies to the converted bytes: a 26-byte slot holds one length byte and up to 25 characters.
void putText(char* slot, std::size_t width, const std::string& utf8)
{
    base::putShortString(slot, width, base::fromUtf8(utf8, base::CodePage::Cp1252));
}

std::string getText(const char* slot, std::size_t width)
{
    return base::toUtf8(base::getShortString(slot, width), base::CodePage::Cp1252);
}

// Narrow rows keep 26-byte columns and wide rows 41-byte columns; the two 101-byte key slots are
// the same in both forms.
std::size_t slotOf(bool wide)
{
    return wide ? kWideSlot : kNarrowSlot;
}

// A labels record is ten 26-byte slots: two keys, or two title copies, followed by the eight
// columns.
constexpr std::size_t kLabelRecord = 260;
constexpr std::size_t kLabelSlot = 26;

} // namespace

Row Row::end()
{
    // key2 keeps its default empty text, so the end record is told apart by key1 alone.
    Row row;
    row.key1 = "*";
    row.columns.fill("0");
    return row;
}

std::size_t recordSize(bool wide)
{
    return wide ? kWideRecord : kNarrowRecord;
}

void encodeRow(const Row& row, bool wide, std::string& out)
{
    // The record is appended after whatever `out` already holds, so writeRows can pack many rows
    // into one buffer; unused bytes stay zero.
    std::size_t at = out.size();
    out.resize(at + recordSize(wide), '\0');
    char* p = out.data() + at;
    putText(p, kKeySlot, row.key1);
    putText(p + kKeySlot, kKeySlot, row.key2);
    std::size_t slot = slotOf(wide);
    // Column c starts after both keys: in the wide form, column 3 (c = 2) starts at 202 + 41 × 2 =
    // 284.
    for (int c = 0; c < kColumns; ++c)
        putText(p + 2 * kKeySlot + slot * c, slot, row.columns[c]);
}

Row decodeRow(const char* record, bool wide)
{
    Row row;
    row.key1 = getText(record, kKeySlot);
    row.key2 = getText(record + kKeySlot, kKeySlot);
    std::size_t slot = slotOf(wide);
    for (int c = 0; c < kColumns; ++c)
        row.columns[c] = getText(record + 2 * kKeySlot + slot * c, slot);
    return row;
}

void writeEncoded(base::FileSystem& fs, const std::string& path, const std::string& bytes)
{
    // "\tempo" may not be there yet in a program folder that never ran a report.
    fs.makeDirectories(base::parentFolder(path));
    // Create leaves an existing file empty before the new bytes are written, so a shorter run does
    // not keep the tail of a longer one.
    auto file = fs.open(path, base::OpenMode::Create);
    // An empty buffer still leaves an empty file behind, which readRows reads as no rows.
    if (!bytes.empty())
        file->writeAt(0, bytes.data(), bytes.size());
    file->flush();
}

void writeRows(base::FileSystem& fs, const std::string& path, const std::vector<Row>& rows, bool wide)
{
    std::string bytes;
    // Reserving the full size up front means the appends in encodeRow do not reallocate.
    bytes.reserve(rows.size() * recordSize(wide));
    for (const Row& row : rows)
        encodeRow(row, wide, bytes);
    writeEncoded(fs, path, bytes);
}

bool isWideFile(std::uint64_t byteSize)
{
    // A length that fits both forms counts as narrow. For example, 530 bytes is wide (530 % 410 =
    // 120), 2050 = 5 × 410 is narrow, and 21730 (53 × 410 = 41 × 530) is narrow. An empty file is
    // narrow too.
    return byteSize % kWideRecord == 0 && byteSize % kNarrowRecord != 0;
}

std::vector<Row> readRows(base::FileSystem& fs, const std::string& path)
{
    std::vector<Row> rows;
    if (!fs.exists(path))
        return rows;
    std::string bytes = fs.readAll(path);
    bool wide = isWideFile(bytes.size());
    std::size_t size = recordSize(wide);
    rows.reserve(bytes.size() / size);
    // A trailing partial record is not a record.
    for (std::size_t at = 0; at + size <= bytes.size(); at += size)
        rows.push_back(decodeRow(bytes.data() + at, wide));
    return rows;
}

void writeWidths(base::FileSystem& fs, const std::string& path, const Widths& widths)
{
    // Two bytes per width, ten widths: a 20-byte file with key 1 first.
    std::string bytes(2 * widths.size(), '\0');
    for (std::size_t i = 0; i < widths.size(); ++i)
        base::putU16(bytes.data() + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(widths[i])));
    writeEncoded(fs, path, bytes);
}

bool readWidths(base::FileSystem& fs, const std::string& path, Widths& widths)
{
    if (!fs.exists(path))
        return false;
    std::string bytes = fs.readAll(path);
    // The length is checked before anything is copied, so a short file leaves every width as it
    // was. Bytes beyond the twentieth are ignored.
    if (bytes.size() < 2 * widths.size())
        return false;
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = static_cast<std::int16_t>(base::getU16(bytes.data() + 2 * i));
    return true;
}

void writeLabels(base::FileSystem& fs, const std::string& path, const Labels& labels)
{
    // Both records are written whole, with zeros in every unused slot byte.
    std::string bytes(2 * kLabelRecord, '\0');
    char* first = bytes.data();
    char* second = first + kLabelRecord;
    putText(first, kLabelSlot, labels.key1);
    putText(first + kLabelSlot, kLabelSlot, labels.key2);
    putText(second, kLabelSlot, labels.title);
    // The title fills both leading slots of record 2; readLabels takes only the first.
    putText(second + kLabelSlot, kLabelSlot, labels.title);
    for (int c = 0; c < kColumns; ++c) {
        putText(first + kLabelSlot * (2 + c), kLabelSlot, labels.titles[c]);
        putText(second + kLabelSlot * (2 + c), kLabelSlot, labels.kinds[c]);
    }
    writeEncoded(fs, path, bytes);
}

Labels readLabels(base::FileSystem& fs, const std::string& path)
{
    Labels labels;
    if (!fs.exists(path))
        return labels;
    std::string bytes = fs.readAll(path);
    // Padding a short file with zeros makes its missing slots read as empty texts, and cutting a
    // long one ignores anything past the two records.
    bytes.resize(2 * kLabelRecord, '\0');
    const char* first = bytes.data();
    const char* second = first + kLabelRecord;
    labels.key1 = getText(first, kLabelSlot);
    labels.key2 = getText(first + kLabelSlot, kLabelSlot);
    labels.title = getText(second, kLabelSlot);
    for (int c = 0; c < kColumns; ++c) {
        labels.titles[c] = getText(first + kLabelSlot * (2 + c), kLabelSlot);
        labels.kinds[c] = getText(second + kLabelSlot * (2 + c), kLabelSlot);
    }
    return labels;
}

} // namespace reports
