#include "formats/previewfile.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/recordfile.h"

#include <algorithm>
#include <stdexcept>

namespace formats {

using namespace preview_layout;

namespace {

std::string toFile(const std::string& utf8)
{
    return base::fromUtf8(utf8, base::CodePage::Cp1252);
}

std::string fromFile(const std::string& bytes)
{
    return base::toUtf8(bytes, base::CodePage::Cp1252);
}

} // namespace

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
    std::string out(kPreviewRecordSize, '\0');
    base::putI32(&out[kX], x);
    base::putI32(&out[kY], y);
    base::putShortString(&out[kText], kTextWidth, toFile(text));
    base::putI32(&out[kSize], size);
    base::putShortString(&out[kFontName], kFontNameWidth, toFile(fontName));
    base::putShortString(&out[kColour], kColourWidth, toFile(colourName));
    base::putShortString(&out[kExtra], kExtraWidth, toFile(extra));
    base::putI32(&out[kPage], page);
    return out;
}

PreviewRecord PreviewRecord::decode(const std::string& bytes)
{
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
    return r;
}

std::vector<PreviewRecord> readPreviewFile(base::FileSystem& fs, const std::string& path)
{
    std::vector<PreviewRecord> records;
    if (!fs.exists(path))
        return records;
    config::RecordFile file(fs, path, kPreviewRecordSize, base::OpenMode::Read);
    std::int64_t n = file.count();
    records.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        records.push_back(PreviewRecord::decode(file.read(i)));
    return records;
}

int previewPageCount(const std::vector<PreviewRecord>& records)
{
    int pages = 0;
    for (const PreviewRecord& r : records)
        pages = std::max(pages, static_cast<int>(r.page));
    return pages;
}

PreviewFileCanvas::PreviewFileCanvas(base::FileSystem& fs, const std::string& path)
{
    std::string folder = base::parentFolder(path);
    if (!folder.empty())
        fs.makeDirectories(folder);
    m_file = std::make_unique<config::RecordFile>(fs, path, kPreviewRecordSize, base::OpenMode::Create);
}

PreviewFileCanvas::~PreviewFileCanvas() = default;

void PreviewFileCanvas::text(const shell::TextRun& run)
{
    m_file->append(PreviewRecord::fromText(run).encode());
}

void PreviewFileCanvas::bitmap(const shell::BitmapRun& run)
{
    m_file->append(PreviewRecord::fromBitmap(run).encode());
}

} // namespace formats
