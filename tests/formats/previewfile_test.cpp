#include "formatfixture.h"

#include "formats/previewfile.h"

#include <gtest/gtest.h>

namespace {

using formats::PreviewRecord;

std::string le32(std::int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// A short string slot written by hand: length byte, characters, zero padding.
std::string slot(const std::string& bytes, std::size_t width)
{
    std::string s(1, static_cast<char>(bytes.size()));
    s += bytes;
    s.resize(width, '\0');
    return s;
}

std::string reserved(std::size_t n)
{
    return std::string(n, '\0');
}

TEST(PreviewFile, APreviewRunWritesTheRecordByteForByte)
{
    formats_test::FormatFixture f;
    f.preview("tamaño(12)\ncolor(rojo)\nsaltar(2)\n@3,4.5,Acción\nmoneda(7,1,2.5,f)");

    std::string expected = le32(3) + le32(6) + slot("Acci\xF3n", 151) + reserved(1) + le32(12) + slot("Arial", 51) +
                           slot("rojo", 9) + slot("", 26) + reserved(26) + le32(1);
    expected += le32(7) + le32(3) + slot("$          2.50", 151) + reserved(1) + le32(12) + slot("Courier New", 51) +
                slot("rojo", 9) + slot("###,###,##0.00", 26) + reserved(26) + le32(1);
    ASSERT_EQ(expected.size(), 2 * formats::kPreviewRecordSize);
    EXPECT_EQ(f.fs.readAll("/prog/tempo/format.tmp"), expected);
}

TEST(PreviewFile, ImageEntriesCarryTheirCornersAsText)
{
    formats_test::FormatFixture f;
    f.preview("paginas(imprime)\nnuevapagina\nlogo(2,1,12,5,\\consulta\\logo.bmp)");
    std::string bytes = f.fs.readAll("/prog/tempo/format.tmp");
    ASSERT_EQ(bytes.size(), 2 * formats::kPreviewRecordSize);
    std::string image = bytes.substr(formats::kPreviewRecordSize);
    std::string expected = le32(2) + le32(1) + slot("\\consulta\\logo.bmp", 151) + reserved(1) + le32(-1) +
                           slot("5", 51) + slot("negro", 9) + slot("12", 26) + reserved(26) + le32(2);
    EXPECT_EQ(image, expected);
    EXPECT_TRUE(PreviewRecord::decode(image).isImage());
}

TEST(PreviewFile, LongTextsAreCutToTheirSlots)
{
    PreviewRecord r;
    r.text = std::string(149, 'x') + "ññ";
    r.fontName = std::string(60, 'f');
    r.colourName = "amarillos";
    r.extra = std::string(30, '#');
    PreviewRecord back = PreviewRecord::decode(r.encode());
    EXPECT_EQ(back.text, std::string(149, 'x') + "ñ");
    EXPECT_EQ(back.fontName, std::string(50, 'f'));
    EXPECT_EQ(back.colourName, "amarillo");
    EXPECT_EQ(back.extra, std::string(25, '#'));
}

TEST(PreviewFile, ReadingBackAndDamagedInput)
{
    base::MemoryFileSystem fs;
    EXPECT_TRUE(formats::readPreviewFile(fs, "/no/format.tmp").empty());

    PreviewRecord a;
    a.text = "uno";
    a.page = 1;
    PreviewRecord b = a;
    b.text = "tres";
    b.page = 3;
    // A trailing partial record (a run cut short) is not read.
    fs.writeAll("/t.tmp", a.encode() + b.encode() + std::string(100, '\x7f'));
    auto records = formats::readPreviewFile(fs, "/t.tmp");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], a);
    EXPECT_EQ(records[1], b);
    EXPECT_EQ(formats::previewPageCount(records), 3);
    EXPECT_EQ(formats::previewPageCount({}), 0);

    // Length bytes larger than their slot never read past it.
    std::string bad = a.encode();
    bad[8] = static_cast<char>(255);
    bad[215] = static_cast<char>(200);
    PreviewRecord clamped = PreviewRecord::decode(bad);
    EXPECT_EQ(clamped.text.size(), 150u);
    EXPECT_EQ(clamped.colourName.size(), 8u);
    EXPECT_THROW(PreviewRecord::decode(std::string(279, '\0')), std::invalid_argument);
}

} // namespace
