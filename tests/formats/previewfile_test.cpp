#include "formatfixture.h"

#include "formats/interpreter.h"
#include "formats/previewfile.h"
#include "formats/sheet.h"

#include <algorithm>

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

// Offsets 250..275 of a record placed on the sheet: the corners, two words of the entry's kind and
// the wrap or pen.
std::string onSheet(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t a, std::int32_t b,
                    std::uint16_t wrapOrPen)
{
    return le32(x1) + le32(y1) + le32(x2) + le32(y2) + le32(a) + le32(b) + le32(wrapOrPen).substr(0, 2);
}

TEST(PreviewFile, APreviewRunWritesTheRecordByteForByte)
{
    formats_test::FormatFixture f;
    f.preview("tamaño(12)\ncolor(rojo)\nestilo(negrita)\nsaltar(2)\n@3,4.5,Acción\nmax(5)\nmoneda(7,1,2.5,f)");

    // Columns and rows as the preview has always had them; then the place on the sheet of 30 by 57
    // dots a column and a row: row 6.5 is 370 dots down, not row 6.
    std::string expected = le32(3) + le32(6) + slot("Acci\xF3n", 151) + "\x01" + le32(12) + slot("Arial", 51) +
                           slot("rojo", 9) + slot("", 26) + onSheet(90, 370, 0, 0, 255, 3, 0) + le32(1);
    // Longer than the wrap width: the printer puts 5 characters on the row and the rest 57 dots
    // lower.
    expected += le32(7) + le32(3) + slot("$          2.50", 151) + "\x01" + le32(12) + slot("Courier New", 51) +
                slot("rojo", 9) + slot("###,###,##0.00", 26) + onSheet(210, 171, 0, 228, 255, 3, 6) + le32(1);
    ASSERT_EQ(expected.size(), 2 * formats::kPreviewRecordSize);
    EXPECT_EQ(f.fs.readAll("/prog/tempo/format.tmp"), expected);
}

TEST(PreviewFile, ImageAndBoxEntriesCarryTheirCornersAsText)
{
    formats_test::FormatFixture f;
    f.preview("paginas(imprime)\nnuevapagina\nlogo(2,1,12,5,\\consulta\\logo.bmp)\ncuadro(57,1,78,2.6,4)\n"
              "redondo(2,7,78,12,1,1)");
    std::string bytes = f.fs.readAll("/prog/tempo/format.tmp");
    ASSERT_EQ(bytes.size(), 4 * formats::kPreviewRecordSize);
    auto record = [&](int i) { return bytes.substr(i * formats::kPreviewRecordSize, formats::kPreviewRecordSize); };
    std::string image = le32(2) + le32(1) + slot("\\consulta\\logo.bmp", 151) + "\x01" + le32(-1) + slot("5", 51) +
                        slot("negro", 9) + slot("12", 26) + onSheet(60, 57, 360, 285, 0, 0, 0) + le32(2);
    EXPECT_EQ(record(1), image);
    EXPECT_TRUE(PreviewRecord::decode(image).isImage());
    // A box: -2, its pen width plus one; a rounded box: -3, its corner ellipse on the sheet.
    std::string box = le32(57) + le32(1) + slot("", 151) + "\x01" + le32(-2) + slot("2", 51) + slot("negro", 9) +
                      slot("78", 26) + onSheet(1710, 57, 2340, 148, 0, 0, 5) + le32(2);
    EXPECT_EQ(record(2), box);
    std::string round = le32(2) + le32(7) + slot("", 151) + "\x01" + le32(-3) + slot("12", 51) + slot("negro", 9) +
                        slot("78", 26) + onSheet(60, 399, 2340, 684, 30, 57, 0) + le32(2);
    EXPECT_EQ(record(3), round);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PreviewRecord::decode(record(i)).encode(), record(i)) << i;
    EXPECT_TRUE(PreviewRecord::decode(box).isBox());
    EXPECT_EQ(PreviewRecord::decode(box).pen, 4);
    EXPECT_EQ(PreviewRecord::decode(round).pen, std::nullopt);
}

// Everything a format draws, on a sheet at the resolution the preview places things at.
const char* const kEverything =
    "paginas(imprime)\n"
    "$\n"
    "logo(2,1,13,6,\\consulta\\logo.bmp)\n"
    "tamaño(15)\nestilo(negrita)\ncolor(azul)\ntexto(15,1,COMERCIALIZADORA DEMO)\n"
    "tamaño(8)\nestilo(normal)\ncolor(negro)\n"
    "texto(15,2.4,R.F.C. CKA990101AB1)\ntexto(15,3.2,Av. Revolución 1520)\n"
    "cuadro(57,1,78,6,4)\ncuadro(57,1,78,2.6)\nredondo(2,7,78,12,1,1)\n"
    "$\n"
    "&\n@2,14.2,CLPRO_FD\ntexto(30,14.2,x)\nmes(40,14,hoy)\nmoneda(60,14.2,PUNPR_FD,f)\nsaltar(1)\n&\n"
    "color(rojo)\nestilo(cursiva)\nsepara(6)\n@2,30.5,Una nota de más de diez letras\nsaltar(fin)\n@2,1,después\n"
    "nuevapagina\nmax(10)\nestilo(subrayada)\n@2,20,otra nota larga\ntraduce(2,22,1023)\n";

// The printer's calls, page by page, on a device of the sheet's printable area.
std::vector<std::vector<std::string>> printedPages(formats_test::FormatFixture& f)
{
    shell::RecordingCanvas printer(formats::sheet::printableWidth(formats::sheet::kDotsPerInch),
                                   formats::sheet::printableHeight(formats::sheet::kDotsPerInch));
    f.writeFormat(kEverything);
    f.interpreter.print(*f.header, *f.lines, f.formatFile, printer);
    std::vector<std::vector<std::string>> pages(1);
    for (const std::string& call : printer.calls) {
        if (call == "sheet")
            pages.emplace_back();
        else if (call != "job" && call != "end")
            pages.back().push_back(call);
    }
    return pages;
}

TEST(PreviewFile, APreviewPageIsDrawnWithThePrintersOwnCalls)
{
    formats_test::FormatFixture f;
    f.fs.writeAll("/prog/consulta/logo.bmp", "BM-logo");
    // Three sheets: the text after "saltar(fin)" on a new page passes the last row, too.
    auto printed = printedPages(f);
    ASSERT_EQ(printed.size(), 3u);

    auto records = f.preview(kEverything);
    ASSERT_EQ(formats::previewPageCount(records), 3);
    formats::BitmapReader bitmaps = [&](const std::string& name) {
        return f.fs.readAll(formats::bitmapPath(f.fs, "/prog", name));
    };
    for (int page = 1; page <= 3; ++page) {
        shell::RecordingCanvas viewer(formats::sheet::printableWidth(formats::sheet::kDotsPerInch),
                                      formats::sheet::printableHeight(formats::sheet::kDotsPerInch));
        formats::drawPreviewPage(records, page, viewer, bitmaps);
        EXPECT_EQ(viewer.calls, printed[static_cast<std::size_t>(page) - 1]) << "page " << page;
    }
    // What made the old view differ: boxes, the half rows of the heading, the wrapped text.
    auto& first = printed[0];
    EXPECT_NE(std::find(first.begin(), first.end(), "round 60,399 2340,684 30,57"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "text 450,136 \"R.F.C. CKA990101AB1\" Arial 8 negro #0 regular p1"),
              first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "text 450,182 \"Av. Revolución 1520\" Arial 8 negro #0 regular p1"),
              first.end());
}

TEST(PreviewFile, APageAtAnotherResolutionIsTheSameDrawingScaled)
{
    formats_test::FormatFixture f;
    auto records = f.preview("cuadro(57,1,78,6,4)\ntexto(15,2.4,abc)\nlogo(2,1,13,6,logo.bmp)");
    shell::RecordingCanvas screen(768, 1008); // 96 dots to the inch: a third of the sheet's
    formats::drawPreviewPage(records, 1, screen, [](const std::string&) { return std::string("BM"); });
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"pen 1", "rect 547,18 749,109", "pen 1",
                                                      "text 144,44 \"abc\" Arial 9 negro #0 regular p1",
                                                      "bitmap 19,18 125,109 \"logo.bmp\" 2 bytes p1"}));
}

TEST(PreviewFile, RecordsOfOlderFilesAreDrawnAtTheirColumnsAndRows)
{
    PreviewRecord text;
    text.x = 10;
    text.y = 5;
    text.text = "a";
    text.size = 9;
    text.fontName = "Arial";
    text.colourName = "rojo";
    text.page = 1;
    PreviewRecord image;
    image.x = 2;
    image.y = 1;
    image.size = formats::kImageMark;
    image.text = "logo.bmp";
    image.fontName = "5";
    image.extra = "12";
    image.page = 1;
    PreviewRecord elsewhere = text;
    elsewhere.page = 2;
    std::string old = text.encode();
    ASSERT_EQ(old[159], '\0');
    shell::RecordingCanvas sheet(2400, 3150);
    formats::drawPreviewPage({PreviewRecord::decode(old), image, elsewhere}, 1, sheet,
                             [](const std::string&) { return std::string(); });
    // No bitmap to read: its place stays empty.
    EXPECT_EQ(sheet.calls, std::vector<std::string>{"text 300,285 \"a\" Arial 9 rojo #255 regular p1"});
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
