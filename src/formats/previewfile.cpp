/*
 * Writes, reads and draws the 280-byte records of a preview file. A preview run draws through
 * PreviewFileCanvas, which turns each text and bitmap run into a PreviewRecord and appends its
 * encoded bytes to a record file it creates empty; boxes and places on the sheet reach the file
 * only through add, since rectangle and roundRectangle do nothing here. readPreviewFile decodes
 * every record back, and previewPageCount gives the highest page. drawPreviewPage replays one page
 * on any canvas: older records are first placed by their columns and rows, then every place is
 * scaled from the sheet at sheet::kDotsPerInch to that canvas. Record strings are UTF-8 in memory
 * and Windows-1252 on disk.
 */
#include "formats/previewfile.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/recordfile.h"
#include "formats/interpreter.h"
#include "formats/sheet.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace formats {

using namespace preview_layout;

namespace {

// toFile and fromFile are the only conversions the record strings pass through, between UTF-8 in
// memory and the file's Windows-1252.
std::string toFile(const std::string& utf8)
{
    return base::fromUtf8(utf8, base::CodePage::Cp1252);
}

std::string fromFile(const std::string& bytes)
{
    return base::toUtf8(bytes, base::CodePage::Cp1252);
}

} // namespace

// A run on this canvas carries only columns and rows, so the record keeps onSheet false; encode
// then leaves the place bytes zero, and a reader places it later with placedOnSheet.
PreviewRecord PreviewRecord::fromText(const shell::TextRun& run)
{
    PreviewRecord r;
    r.x = run.x;
    r.y = run.y;
    r.text = run.text;
    r.size = run.font.size;
    r.fontName = run.font.name;
    r.colourName = run.font.colourName;
    r.extra = run.extra;
    r.page = run.page;
    return r;
}

// An image keeps x1 and y1 in the numeric fields and is marked by size kImageMark; x2 and y2 have
// no numeric slot, so they go as decimal text into extra and fontName, where wholeOr reads them
// back. Example: a run from (2,3) to (20,10) stores extra "20" and fontName "10".
PreviewRecord PreviewRecord::fromBitmap(const shell::BitmapRun& run)
{
    PreviewRecord r;
    r.x = run.x1;
    r.y = run.y1;
    r.text = run.name;
    r.size = kImageMark;
    r.fontName = std::to_string(run.y2);
    r.colourName = run.colourName;
    r.extra = std::to_string(run.x2);
    r.page = run.page;
    return r;
}

std::string PreviewRecord::encode() const
{
    // The buffer starts zero-filled, so unused string bytes, the flag byte and the place fields of
    // a record without a place all stay zero.
    std::string out(kPreviewRecordSize, '\0');
    base::putI32(&out[kX], x);
    base::putI32(&out[kY], y);
    base::putShortString(&out[kText], kTextWidth, toFile(text));
    base::putI32(&out[kSize], size);
    base::putShortString(&out[kFontName], kFontNameWidth, toFile(fontName));
    base::putShortString(&out[kColour], kColourWidth, toFile(colourName));
    base::putShortString(&out[kExtra], kExtraWidth, toFile(extra));
    base::putI32(&out[kPage], page);
    if (!onSheet)
        return out;
    out[kOnSheet] = 1;
    base::putI32(&out[kSheetX1], sheetX1);
    base::putI32(&out[kSheetY1], sheetY1);
    base::putI32(&out[kSheetX2], sheetX2);
    base::putI32(&out[kSheetY2], sheetY2);
    // The 16-bit slot stores the value plus one so that 0 can mean none; the clamp keeps the sum
    // within 65535. Example: wrapAt 40 is stored as 41, a pen of 70000 as 65535.
    std::optional<int> plusOne;
    if (isText()) {
        base::putU32(&out[kPrinterColour], printerColour);
        base::putI32(&out[kStyle], static_cast<std::int32_t>(style));
        plusOne = wrapAt;
    } else if (isBox()) {
        base::putI32(&out[kPrinterColour], cornerWidth);
        base::putI32(&out[kStyle], cornerHeight);
        plusOne = pen;
    }
    if (plusOne)
        base::putU16(&out[kWrapOrPen], static_cast<std::uint16_t>(std::clamp(*plusOne, 0, 65534) + 1));
    return out;
}

PreviewRecord PreviewRecord::decode(const std::string& bytes)
{
    // Any other length is rejected before the fixed offsets below are read.
    if (bytes.size() != kPreviewRecordSize)
        throw std::invalid_argument("registro de vista preliminar de " + std::to_string(bytes.size()) + " bytes");
    PreviewRecord r;
    const char* p = bytes.data();
    r.x = base::getI32(p + kX);
    r.y = base::getI32(p + kY);
    r.text = fromFile(base::getShortString(p + kText, kTextWidth));
    r.size = base::getI32(p + kSize);
    r.fontName = fromFile(base::getShortString(p + kFontName, kFontNameWidth));
    r.colourName = fromFile(base::getShortString(p + kColour, kColourWidth));
    r.extra = fromFile(base::getShortString(p + kExtra, kExtraWidth));
    r.page = base::getI32(p + kPage);
    // A zero flag leaves onSheet false and every place field at its default, as in an older
    // record.
    if (p[kOnSheet] == 0)
        return r;
    r.onSheet = true;
    r.sheetX1 = base::getI32(p + kSheetX1);
    r.sheetY1 = base::getI32(p + kSheetY1);
    r.sheetX2 = base::getI32(p + kSheetX2);
    r.sheetY2 = base::getI32(p + kSheetY2);
    // Undoes encode's plus one: a stored 0 reads as no value, a stored 41 as 40.
    int plusOne = base::getU16(p + kWrapOrPen);
    std::optional<int> given = plusOne > 0 ? std::optional<int>(plusOne - 1) : std::nullopt;
    if (r.isText()) {
        r.printerColour = base::getU32(p + kPrinterColour);
        std::int32_t style = base::getI32(p + kStyle);
        // A style this program does not write reads as the regular one.
        r.style = style >= 0 && style <= static_cast<int>(shell::FontStyle::Bold) ? static_cast<shell::FontStyle>(style)
                                                                                  : shell::FontStyle::Regular;
        r.wrapAt = given;
    } else if (r.isBox()) {
        r.cornerWidth = base::getI32(p + kPrinterColour);
        r.cornerHeight = base::getI32(p + kStyle);
        r.pen = given;
    }
    return r;
}

std::vector<PreviewRecord> readPreviewFile(base::FileSystem& fs, const std::string& path)
{
    std::vector<PreviewRecord> records;
    // A missing file reads as an empty preview, not as an error, and previewPageCount then gives
    // 0.
    if (!fs.exists(path))
        return records;
    config::RecordFile file(fs, path, kPreviewRecordSize, base::OpenMode::Read);
    std::int64_t n = file.count();
    records.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        records.push_back(PreviewRecord::decode(file.read(i)));
    return records;
}

// Takes the maximum, not the number of distinct pages: records on pages 1 and 4 give 4.
int previewPageCount(const std::vector<PreviewRecord>& records)
{
    int pages = 0;
    for (const PreviewRecord& r : records)
        pages = std::max(pages, static_cast<int>(r.page));
    return pages;
}

PreviewFileCanvas::PreviewFileCanvas(base::FileSystem& fs, const std::string& path)
{
    // The parent folder is made first so the Create open can succeed where it is missing; a path
    // without a folder part skips this.
    std::string folder = base::parentFolder(path);
    if (!folder.empty())
        fs.makeDirectories(folder);
    m_file = std::make_unique<config::RecordFile>(fs, path, kPreviewRecordSize, base::OpenMode::Create);
}

PreviewFileCanvas::~PreviewFileCanvas() = default;

void PreviewFileCanvas::add(const PreviewRecord& record)
{
    m_file->append(record.encode());
}

void PreviewFileCanvas::text(const shell::TextRun& run)
{
    add(PreviewRecord::fromText(run));
}

void PreviewFileCanvas::bitmap(const shell::BitmapRun& run)
{
    add(PreviewRecord::fromBitmap(run));
}

// ---- drawing a page ------------------------------------------------------------------------------

namespace {

// x2 and y2 of an image or box entry are kept as decimal text.
int wholeOr(const std::string& text, int fallback)
{
    // from_chars must consume the whole text: "20" gives 20, while "20a", "" or a number out of
    // int range give the fallback.
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// The sheet's device units on the canvas's.
class Scale
{
public:
    // The factors go from the printable area at 300 dots per inch, 2400 by 3150 dots ((850 - 50) *
    // 3 and (1100 - 50) * 3), to the canvas's page. Example: a canvas 1200 units wide gives m_x
    // 0.5.
    explicit Scale(const shell::Canvas& canvas)
        : m_x(canvas.pageWidth() / static_cast<double>(sheet::printableWidth(sheet::kDotsPerInch))),
          m_y(canvas.pageHeight() / static_cast<double>(sheet::printableHeight(sheet::kDotsPerInch)))
    {}
    int x(std::int32_t v) const { return scaled(v, m_x); }
    int y(std::int32_t v) const { return scaled(v, m_y); }
    // Pens keep at least one dot.
    int pen(int v) const { return v > 0 ? std::max(1, scaled(v, m_x)) : v; }

private:
    static int scaled(std::int32_t v, double factor)
    {
        // The value is rounded to the nearest unit and clamped to the 32-bit range before
        // conversion, because converting a double outside int's range is undefined.
        double d = std::round(v * factor);
        return static_cast<int>(std::clamp(d, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    }
    double m_x;
    double m_y;
};

// A record of an older file, placed by its columns and rows as the printer would place it on the
// sheet.
PreviewRecord placedOnSheet(PreviewRecord r)
{
    if (r.onSheet)
        return r;
    // The units are 2400 / 80 = 30 dots per column and 3150 / 55 = 57 dots per row, truncated as
    // the printer run takes them. Example: a text at column 10, row 5 lands at (300, 285).
    const int column = sheet::columnUnit(sheet::printableWidth(sheet::kDotsPerInch));
    const int row = sheet::rowUnit(sheet::printableHeight(sheet::kDotsPerInch));
    // The product is taken in long long and clamped, so huge columns or rows saturate instead of
    // overflowing.
    auto times = [](long long v, int unit) {
        return static_cast<std::int32_t>(std::clamp<long long>(v * unit, INT32_MIN, INT32_MAX));
    };
    r.onSheet = true;
    r.sheetX1 = times(r.x, column);
    r.sheetY1 = times(r.y, row);
    if (r.isText()) {
        // An older text has only its colour name; when colourOfName yields nothing, printer colour
        // 0 is used, and style and wrap keep their defaults.
        r.printerColour = colourOfName(r.colourName).value_or(0);
    } else {
        // For an image or box the stored x2 and y2 text is parsed; unreadable text falls back to
        // x1 or y1, which gives that edge no width or height.
        r.sheetX2 = times(wholeOr(r.extra, r.x), column);
        r.sheetY2 = times(wholeOr(r.fontName, r.y), row);
    }
    return r;
}

void drawText(const PreviewRecord& r, const Scale& scale, shell::Canvas& canvas)
{
    shell::TextRun run;
    run.x = scale.x(r.sheetX1);
    run.y = scale.y(r.sheetY1);
    run.text = r.text;
    run.font.name = r.fontName;
    run.font.size = r.size;
    run.font.colourName = r.colourName;
    run.font.colour = r.printerColour;
    run.font.style = r.style;
    run.extra = r.extra;
    run.page = r.page;
    // A wrapped text is drawn as two runs: the first wrapAt characters at its own row, the rest at
    // sheetY2. utf8Left counts characters, and substr cuts at that prefix's byte length, so no
    // multibyte character is split. Example: wrapAt 3 on "abcdef" draws "abc", then "def".
    if (r.wrapAt && base::utf8Length(r.text) > static_cast<std::size_t>(*r.wrapAt)) {
        run.text = base::utf8Left(r.text, static_cast<std::size_t>(*r.wrapAt));
        canvas.text(run);
        run.text = r.text.substr(run.text.size());
        run.y = scale.y(r.sheetY2);
    }
    canvas.text(run);
}

void drawBox(const PreviewRecord& r, const Scale& scale, shell::Canvas& canvas)
{
    // Only a box that carries a pen changes the width, and it is set back to 1 afterwards so the
    // next entries draw with width 1; a positive pen keeps at least one dot after scaling.
    if (r.pen)
        canvas.setPenWidth(scale.pen(*r.pen));
    int x1 = scale.x(r.sheetX1), y1 = scale.y(r.sheetY1), x2 = scale.x(r.sheetX2), y2 = scale.y(r.sheetY2);
    // The corner sizes are scaled on each axis like the box; a kBoxMark box draws with square
    // corners.
    if (r.size == kRoundBoxMark)
        canvas.roundRectangle(x1, y1, x2, y2, scale.x(r.cornerWidth), scale.y(r.cornerHeight));
    else
        canvas.rectangle(x1, y1, x2, y2);
    if (r.pen)
        canvas.setPenWidth(1);
}

void drawImage(const PreviewRecord& r, const Scale& scale, shell::Canvas& canvas, const BitmapReader& bitmaps)
{
    shell::BitmapRun run;
    run.x1 = scale.x(r.sheetX1);
    run.y1 = scale.y(r.sheetY1);
    run.x2 = scale.x(r.sheetX2);
    run.y2 = scale.y(r.sheetY2);
    run.name = r.text;
    run.colourName = r.colourName;
    run.page = r.page;
    // Without a reader, or when the bytes come back empty, the image is skipped and its place
    // stays blank.
    run.data = bitmaps ? bitmaps(r.text) : std::string();
    if (run.data.empty())
        return;
    try {
        canvas.bitmap(run);
    } catch (const shell::ImageError&) {
        // The printer run fails the line of a bitmap it cannot read and draws nothing there.
    }
}

} // namespace

void drawPreviewPage(const std::vector<PreviewRecord>& records, int page, shell::Canvas& canvas,
                     const BitmapReader& bitmaps)
{
    Scale scale(canvas);
    // Every record is checked against the page and drawn in file order, so later entries paint
    // over earlier ones.
    for (const PreviewRecord& record : records) {
        if (record.page != page)
            continue;
        PreviewRecord r = placedOnSheet(record);
        if (r.isImage())
            drawImage(r, scale, canvas, bitmaps);
        else if (r.isBox())
            drawBox(r, scale, canvas);
        else
            drawText(r, scale, canvas);
    }
}

} // namespace formats
