#pragma once
// The preview file "\tempo\format.tmp" (and the notes file "\tempo\comentar.tmp", same layout):
// 280-byte records, little-endian, no file header, in drawing order. Short strings are one length
// byte followed by the characters in Windows-1252, unused bytes zero.
//
//   OFFSET SIZE DESCRIPTION                     text entry            image / box entry
//   0      4    X, signed 32-bit                column position       x1
//   4      4    Y, signed 32-bit                row, shift included   y1
//   8      151  short string, up to 150 chars   the text              bitmap file name (box: empty)
//   159    1    1 when the record carries its place on the sheet (offsets 250..275), else 0
//   160    4    signed 32-bit                   font size             -1 image, -2 box,
//                                                                     -3 box with rounded corners
//   164    51   short string, up to 50 chars    font name             y2 as decimal text
//   215    9    short string, up to 8 chars     colour name           colour name
//   224    26   short string, up to 25 chars    number pattern of an  x2 as decimal text
//                                               amount, else empty
//   250    4    signed 32-bit                   X on the sheet        x1 on the sheet
//   254    4    signed 32-bit                   Y on the sheet        y1 on the sheet
//   258    4    signed 32-bit                   zero                  x2 on the sheet
//   262    4    signed 32-bit                   Y on the sheet of     y2 on the sheet
//                                               the wrapped rest
//   266    4    32-bit                          printer colour,       corner width (rounded box)
//                                               blue-green-red
//   270    4    signed 32-bit                   font style            corner height (rounded box)
//                                               (shell::FontStyle)
//   274    2    unsigned 16-bit                 wrap: characters on   box: its pen width + 1;
//                                               the first row + 1;    0 when it has none
//                                               0 when not wrapped
//   276    4    signed 32-bit                   page number           page number
//
// Preview runs use one unit per column and per row, so X and Y are columns and rows. The places
// on the sheet are device units of the sheet of sheet.h at sheet::kDotsPerInch: where the printer
// draws the entry on that sheet. The viewer draws with them, so that a preview page shows the
// boxes, the half rows and the wrapped texts of the printed page. Records without a place (byte
// 159 zero, as older files have them) are drawn at their columns and rows.
#include "shell/canvas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
constexpr int kBoxMark = -2;
constexpr int kRoundBoxMark = -3;
constexpr const char* kPreviewFile = "\\tempo\\format.tmp";
constexpr const char* kNotesFile = "\\tempo\\comentar.tmp";

namespace preview_layout {
constexpr std::size_t kX = 0;
constexpr std::size_t kY = 4;
constexpr std::size_t kText = 8;
constexpr std::size_t kTextWidth = 151;
constexpr std::size_t kOnSheet = 159;
constexpr std::size_t kSize = 160;
constexpr std::size_t kFontName = 164;
constexpr std::size_t kFontNameWidth = 51;
constexpr std::size_t kColour = 215;
constexpr std::size_t kColourWidth = 9;
constexpr std::size_t kExtra = 224;
constexpr std::size_t kExtraWidth = 26;
constexpr std::size_t kSheetX1 = 250;
constexpr std::size_t kSheetY1 = 254;
constexpr std::size_t kSheetX2 = 258;
constexpr std::size_t kSheetY2 = 262;
constexpr std::size_t kPrinterColour = 266; // text; corner width of a rounded box
constexpr std::size_t kStyle = 270;         // text; corner height of a rounded box
constexpr std::size_t kWrapOrPen = 274;
constexpr std::size_t kPage = 276;
} // namespace preview_layout

struct PreviewRecord
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string text; // UTF-8; the bitmap file name of an image
    std::int32_t size = 0;
    std::string fontName; // y2 of an image or box
    std::string colourName;
    std::string extra; // x2 of an image or box
    std::int32_t page = 0;

    // Where the printer draws the entry on the sheet (see above); nothing for older records.
    bool onSheet = false;
    std::int32_t sheetX1 = 0;
    std::int32_t sheetY1 = 0;
    std::int32_t sheetX2 = 0;
    std::int32_t sheetY2 = 0;                           // a text's: the row of what passes the wrap width
    std::uint32_t printerColour = 0;                    // text
    shell::FontStyle style = shell::FontStyle::Regular; // text
    std::optional<int> wrapAt;                          // text: the printer puts this many characters on its row
    std::int32_t cornerWidth = 0;                       // rounded box
    std::int32_t cornerHeight = 0;                      // rounded box
    std::optional<int> pen;                             // box: the pen width its line gives (0 to 65534)

    bool isImage() const { return size == kImageMark; }
    bool isBox() const { return size == kBoxMark || size == kRoundBoxMark; }
    bool isText() const { return !isImage() && !isBox(); }
    // The entries of a run on a canvas without records (columns and rows only).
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

// Where a preview run puts what it draws, one record per text, image and box.
class PreviewSink
{
public:
    virtual ~PreviewSink() = default;
    virtual void add(const PreviewRecord& record) = 0;
};

// The preview file: created empty, then one record appended per entry. As a canvas it records
// texts and images at their columns and rows only.
class PreviewFileCanvas : public shell::Canvas, public PreviewSink
{
public:
    PreviewFileCanvas(base::FileSystem& fs, const std::string& path);
    ~PreviewFileCanvas() override;

    void add(const PreviewRecord& record) override;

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

// The bytes of a bitmap a preview names ("\consulta\logo.bmp"); empty when it cannot be read.
using BitmapReader = std::function<std::string(const std::string& name)>;

// Draws page `page` of a preview on `canvas`, whose page is the printable area of the sheet at
// any resolution (the viewer's image, a printer): every entry where and as the printer draws it,
// through the same canvas calls, scaled from the sheet's resolution to the canvas's. Records
// without a place on the sheet are placed by their columns and rows. A bitmap that cannot be
// read leaves its place empty, as on paper. The caller begins and ends the job.
void drawPreviewPage(const std::vector<PreviewRecord>& records, int page, shell::Canvas& canvas,
                     const BitmapReader& bitmaps);

} // namespace formats
