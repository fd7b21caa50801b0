// A .dbt memo file: its header and every block pointer a table could hold. Input: one byte for
// the layout, then the file. Damaged input must end in store::Error; what is written must read
// back the same.
#include "base/fs.h"
#include "store/error.h"
#include "store/memo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    auto layout = (data[0] & 1) ? store::dbf::MemoLayout::DBase4 : store::dbf::MemoLayout::DBase3;
    base::MemoryFileSystem fs;
    std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    fs.writeAll("/d/T.DBT", file);
    std::unique_ptr<store::MemoFile> memo;
    try {
        memo = store::MemoFile::open(fs, "/d/T.DBT", layout, true);
    } catch (const store::Error&) {
        return 0;
    }
    std::uint64_t blocks = file.size() / memo->blockSize() + 2;
    for (std::uint64_t b = 0; b < blocks && b < 256; ++b) {
        try {
            memo->read(static_cast<std::uint32_t>(b));
        } catch (const store::Error&) {
        }
    }
    try {
        memo->read(0xFFFFFFFFu);
    } catch (const store::Error&) {
    }
    std::string text = file.substr(0, 300);
    if (layout == store::dbf::MemoLayout::DBase3)
        for (char& c : text)
            if (c == 0x1A)
                c = ' ';
    try {
        std::uint32_t block = memo->write(text);
        if (memo->read(block) != text)
            std::abort();
    } catch (const store::Error&) {
    }
    return 0;
}
