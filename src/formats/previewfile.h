#pragma once
// The preview file "\tempo\format.tmp" (and the notes file "\tempo\comentar.tmp", same layout):
// 280-byte records, little-endian, no file header, in drawing order. Short strings are one length
// byte followed by the characters in Windows-1252, unused bytes zero.
//
//   OFFSET SIZE DESCRIPTION                     text entry            image entry
//   0      4    X, signed 32-bit                column position       x1
//   4      4    Y, signed 32-bit                row, shift included   y1
//   8      151  short string, up to 150 chars   the text              bitmap file name
//   159    1    reserved, zero
//   160    4    signed 32-bit                   font size             -1 (marks an image)
//   164    51   short string, up to 50 chars    font name             y2 as decimal text
//   215    9    short string, up to 8 chars     colour name           colour name
//   224    26   short string, up to 25 chars    number pattern of an  x2 as decimal text
//                                               amount, else empty
//   250    26   reserved, zero
//   276    4    signed 32-bit                   page number           page number
//
// Preview runs use one device unit per column and per row, so X and Y are columns and rows.
#include "shell/canvas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}
namespace config {
class RecordFile;
}

namespace formats {

constexpr std::size_t kPreviewRecordSize = 280;
constexpr int kImageMark = -1;
constexpr const char* kPreviewFile = "\\tempo\\format.tmp";
constexpr const char* kNotesFile = "\\tempo\\comentar.tmp";

namespace preview_layout {
constexpr std::size_t kX = 0;
constexpr std::size_t kY = 4;
constexpr std::size_t kText = 8;
constexpr std::size_t kTextWidth = 151;
constexpr std::size_t kSize = 160;
constexpr std::size_t kFontName = 164;
constexpr std::size_t kFontNameWidth = 51;
constexpr std::size_t kColour = 215;
constexpr std::size_t kColourWidth = 9;
constexpr std::size_t kExtra = 224;
constexpr std::size_t kExtraWidth = 26;
constexpr std::size_t kPage = 276;
} // namespace preview_layout

struct PreviewRecord
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string text; // UTF-8; the bitmap file name of an image
    std::int32_t size = 0;
    std::string fontName; // y2 of an image
    std::string colourName;
    std::string extra; // x2 of an image
    std::int32_t page = 0;

    bool isImage() const { return size == kImageMark; }
    static PreviewRecord fromText(const shell::TextRun& run);
    static PreviewRecord fromBitmap(const shell::BitmapRun& run);

    // Texts longer than their slot are cut.
    std::string encode() const;
    // Throws std::invalid_argument unless exactly 280 bytes are given.
    static PreviewRecord decode(const std::string& bytes);
    bool operator==(const PreviewRecord&) const = default;
};

// Every record of a preview or notes file; empty when the file does not exist. A trailing partial
// record is ignored.
std::vector<PreviewRecord> readPreviewFile(base::FileSystem& fs, const std::string& path);
// The largest page number among the records (0 for none).
int previewPageCount(const std::vector<PreviewRecord>& records);

// The preview run's canvas: creates the file empty and appends one record per text or image.
// Boxes, pens and sheets leave no trace in a preview.
class PreviewFileCanvas : public shell::Canvas
{
public:
    PreviewFileCanvas(base::FileSystem& fs, const std::string& path);
    ~PreviewFileCanvas() override;

    void beginJob() override {}
    void endJob() override {}
    void newSheet() override {}
    int pageWidth() const override { return 0; }
    int pageHeight() const override { return 0; }
    void setPenWidth(int) override {}
    void text(const shell::TextRun& run) override;
    void rectangle(int, int, int, int) override {}
    void roundRectangle(int, int, int, int, int, int) override {}
    void bitmap(const shell::BitmapRun& run) override;

private:
    std::unique_ptr<config::RecordFile> m_file;
};

} // namespace formats
