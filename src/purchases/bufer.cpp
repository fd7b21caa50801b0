/*
 * Packs purchase-window snapshot lines and header texts into fixed-size binary records, unpacks
 * them again, and writes both snapshot files. A line record holds Real48 numbers and Windows-1252
 * short strings at fixed offsets. The header record holds 13 short-string slots, laid out by a
 * table checked at compile time against the record size. Decoding rejects input that is not whole
 * records.
 */
#include "purchases/bufer.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/fs.h"
#include "base/path.h"

#include <stdexcept>

namespace purchases {

namespace {

// Because the width includes the length byte, a slot holds at most width - 1 characters.
struct Slot
{
    std::size_t offset;
    std::size_t width; // length byte included
};

constexpr std::array<Slot, kHeaderSlotCount> kHeaderSlots = {{
    {0, 16},
    {16, 16},
    {32, 61},
    {93, 61},
    {154, 41},
    {195, 13},
    {208, 13},
    {221, 13},
    {234, 21},
    {255, 21},
    {276, 21},
    {297, 21},
    {318, 3},
}};
// The last slot must end exactly at the record size: 318 + 3 = 321.
static_assert(kHeaderSlots.back().offset + kHeaderSlots.back().width == kHeaderRecordSize);

// The description ends at 22 + 41 = 63, so byte 63 stays as the zero filler and unit cost starts
// at 64.
constexpr std::size_t kQuantity = 0, kKey = 6, kKeyWidth = 16, kDescription = 22, kDescriptionWidth = 41,
                      kUnitCost = 64, kDiscount = 70, kAmount = 76;
static_assert(kAmount + 6 == kLineRecordSize);

void putText(char* slot, std::size_t width, const std::string& utf8)
{
    // The text is cut to width - 1 by base::utf8Left before conversion; for example, a key slot of
    // width 16 keeps 15.
    base::putShortString(slot, width, base::fromUtf8(base::utf8Left(utf8, width - 1), base::CodePage::Cp1252));
}

std::string getText(const char* slot, std::size_t width)
{
    return base::toUtf8(base::getShortString(slot, width), base::CodePage::Cp1252);
}

} // namespace

std::string encodeLines(const std::vector<SnapshotLine>& lines)
{
    // Zero-filled, so the filler byte and unused string bytes are 0; no lines give an empty
    // string.
    std::string out(lines.size() * kLineRecordSize, '\0');
    for (std::size_t i = 0; i < lines.size(); ++i) {
        char* r = out.data() + i * kLineRecordSize;
        const SnapshotLine& l = lines[i];
        base::putReal48(r + kQuantity, l.quantity);
        putText(r + kKey, kKeyWidth, l.key);
        putText(r + kDescription, kDescriptionWidth, l.description);
        base::putReal48(r + kUnitCost, l.unitCost);
        base::putReal48(r + kDiscount, l.discount);
        base::putReal48(r + kAmount, l.amount);
    }
    return out;
}

std::vector<SnapshotLine> decodeLines(std::string_view bytes)
{
    // Empty input passes this check (0 % 82 == 0) and decodes to no lines.
    if (bytes.size() % kLineRecordSize != 0)
        throw std::runtime_error("El archivo " + std::string(kLinesSnapshot) + " no tiene registros completos de " +
                                 std::to_string(kLineRecordSize) + " bytes");
    std::vector<SnapshotLine> lines;
    for (std::size_t at = 0; at < bytes.size(); at += kLineRecordSize) {
        const char* r = bytes.data() + at;
        lines.push_back({base::getReal48(r + kQuantity), getText(r + kKey, kKeyWidth),
                         getText(r + kDescription, kDescriptionWidth), base::getReal48(r + kUnitCost),
                         base::getReal48(r + kDiscount), base::getReal48(r + kAmount)});
    }
    return lines;
}

std::string encodeHeader(const SnapshotHeader& header)
{
    std::string out(kHeaderRecordSize, '\0');
    for (std::size_t i = 0; i < kHeaderSlots.size(); ++i)
        putText(out.data() + kHeaderSlots[i].offset, kHeaderSlots[i].width, header[i]);
    return out;
}

SnapshotHeader decodeHeader(std::string_view record)
{
    if (record.size() != kHeaderRecordSize)
        throw std::runtime_error("El archivo " + std::string(kHeaderSnapshot) + " no tiene " +
                                 std::to_string(kHeaderRecordSize) + " bytes");
    SnapshotHeader header;
    for (std::size_t i = 0; i < kHeaderSlots.size(); ++i)
        header[i] = getText(record.data() + kHeaderSlots[i].offset, kHeaderSlots[i].width);
    return header;
}

void writeSnapshot(base::FileSystem& fs, const std::string& folder, const SnapshotHeader& header,
                   const std::vector<SnapshotLine>& lines)
{
    // The lines file is replaced first; if the header write then fails, the two files no longer
    // match.
    fs.writeAll(base::joinPath(folder, kLinesSnapshot), encodeLines(lines));
    fs.writeAll(base::joinPath(folder, kHeaderSnapshot), encodeHeader(header));
}

} // namespace purchases
