// The snapshot files: their byte layout, what they keep and what they refuse.
#include "purchases/bufer.h"

#include "base/coding.h"

#include <gtest/gtest.h>

namespace {

// A line record is kLineRecordSize, 82 bytes. The layout is: quantity as a 6-byte real48 at 0; the
// key as a length byte plus 15 characters at 6; the description as a length byte plus 40
// characters at 22; a zero byte at 63; then three real48 values at 64, 70 and 76.
TEST(SnapshotLines, LayOutEachLineInEightyTwoBytesAndReadBack)
{
    std::vector<purchases::SnapshotLine> lines = {{10, "FER-0019", "Martillo de uña", 30.25, 5, 287.375},
                                                  {1.5, "LLAVE-PERICO-DE-12-PULGADAS", "Llave", 2, 0, 3}};
    std::string bytes = purchases::encodeLines(lines);
    // Records are packed back to back with no header, so two lines take exactly 164 bytes.
    ASSERT_EQ(bytes.size(), 2 * purchases::kLineRecordSize);
    EXPECT_DOUBLE_EQ(base::getReal48(bytes.data() + 0), 10);
    EXPECT_EQ(base::getShortString(bytes.data() + 6, 16), "FER-0019");
    // Windows-1252: the "ñ" is one byte.
    EXPECT_EQ(base::getShortString(bytes.data() + 22, 41), "Martillo de u\xF1"
                                                           "a");
    // The description slot ends at 62; byte 63 is written as zero.
    EXPECT_EQ(bytes[63], '\0');
    EXPECT_DOUBLE_EQ(base::getReal48(bytes.data() + 64), 30.25);
    EXPECT_DOUBLE_EQ(base::getReal48(bytes.data() + 70), 5);
    EXPECT_DOUBLE_EQ(base::getReal48(bytes.data() + 76), 287.375);

    auto back = purchases::decodeLines(bytes);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].description, "Martillo de uña");
    // The record keeps 15 characters of a key: never the way back to a product.
    EXPECT_EQ(back[1].key, "LLAVE-PERICO-DE");
    // The quantity 1.5 survives the 6-byte real48 exactly.
    EXPECT_DOUBLE_EQ(back[1].quantity, 1.5);
    // A length that is not a whole number of records throws; empty input gives no lines.
    EXPECT_THROW(purchases::decodeLines(bytes.substr(0, 81)), std::runtime_error);
    EXPECT_TRUE(purchases::decodeLines("").empty());
}

// Each slot is a length byte followed by its text, starting one byte after the slot's offset. Text
// longer than the slot is cut, as the 70-character name cut to 60 shows.
TEST(SnapshotHeader, PutsEachTextAtItsOffsetCutToItsSlot)
{
    purchases::SnapshotHeader h;
    h[purchases::kSlotNumber] = "17";
    h[purchases::kSlotSupplier] = "P001";
    h[purchases::kSlotName] = std::string(70, 'N');
    h[purchases::kSlotDocumentDate] = "12/12/2026";
    h[purchases::kSlotTax] = "16";
    h[purchases::kSlotIndirects] = "120.50";
    h[purchases::kSlotWarehouse] = "10";
    std::string record = purchases::encodeHeader(h);
    ASSERT_EQ(record.size(), purchases::kHeaderRecordSize);
    const std::pair<std::size_t, const char*> at[] = {{0, "17"},   {16, "P001"},    {195, "12/12/2026"},
                                                      {234, "16"}, {297, "120.50"}, {318, "10"}};
    for (const auto& [offset, text] : at)
        EXPECT_EQ(record.substr(offset + 1, std::string(text).size()), text) << "offset " << offset;
    EXPECT_EQ(static_cast<unsigned char>(record[32]), 60u); // the name cut to its 60 characters
    auto back = purchases::decodeHeader(record);
    EXPECT_EQ(back[purchases::kSlotName], std::string(60, 'N'));
    EXPECT_EQ(back[purchases::kSlotWarehouse], "10");
    // A slot never set decodes as empty.
    EXPECT_EQ(back[purchases::kSlotAddress], "");
    // One byte short of kHeaderRecordSize is refused.
    EXPECT_THROW(purchases::decodeHeader(record.substr(1)), std::runtime_error);
}

} // namespace
