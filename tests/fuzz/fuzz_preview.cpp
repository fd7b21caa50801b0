// The preview file "\tempo\format.tmp" (and the notes file, same layout) as the viewer reads it.
// Input: the file. Every byte string reads as records (a trailing partial record is ignored);
// std::invalid_argument only for a record of the wrong size, as documented. Anything else (an
// exception, a crash, a hang) is a bug. A text record read and written again by the preview
// canvas must read back the same.
#include "base/codepage.h"
#include "base/fs.h"
#include "formats/previewfile.h"
#include "shell/recordingcanvas.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string file(reinterpret_cast<const char*>(data), size);
    base::MemoryFileSystem fs;
    fs.makeDirectories("/prog/tempo");
    fs.writeAll("/prog/tempo/format.tmp", file);

    auto records = formats::readPreviewFile(fs, "/prog/tempo/format.tmp");
    check(records.size() == size / formats::kPreviewRecordSize);
    int pages = formats::previewPageCount(records);
    for (const formats::PreviewRecord& r : records) {
        check(r.page <= pages);
        check(base::isValidUtf8(r.text) && base::isValidUtf8(r.fontName) && base::isValidUtf8(r.colourName) &&
              base::isValidUtf8(r.extra));
        check(formats::PreviewRecord::decode(r.encode()) == r);
    }

    {
        formats::PreviewFileCanvas canvas(fs, "/prog/tempo/copia.tmp");
        for (const formats::PreviewRecord& r : records)
            if (!r.isImage())
                canvas.add(r);
    }
    std::vector<formats::PreviewRecord> texts;
    for (const formats::PreviewRecord& r : records)
        if (!r.isImage())
            texts.push_back(r);
    check(formats::readPreviewFile(fs, "/prog/tempo/copia.tmp") == texts);

    // The viewer draws any page of it without failing.
    shell::RecordingCanvas sheet(2400, 3150);
    for (int page = 1; page <= std::min(pages, 3); ++page)
        formats::drawPreviewPage(records, page, sheet, [](const std::string&) { return std::string("BM"); });

    if (size != formats::kPreviewRecordSize) {
        try {
            formats::PreviewRecord::decode(file);
            check(false);
        } catch (const std::invalid_argument&) {
        }
    }
    return 0;
}
