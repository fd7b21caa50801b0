/*
 * Clears the index flags of a dBase header one byte at a time. It reads the first 32 bytes and
 * picks the descriptor layout from the version byte. It zeroes byte 28 unless told to keep it on
 * level 7, then zeroes the flag byte of each field descriptor up to the terminator or the header
 * length. The path overload opens the file for writing and flushes it afterwards.
 */
#include "maintenance/headerpatch.h"

#include "base/fs.h"

#include <cstdint>
#include <vector>

namespace maintenance {

namespace {
constexpr std::size_t kProductionIndexFlag = 28;
constexpr unsigned char kDescriptorsEnd = 0x0D;
} // namespace

void clearIndexFlags(base::File& file, HeaderFlag header)
{
    unsigned char head[32] = {};
    if (file.readAt(0, head, sizeof head) < sizeof head)
        return; // no whole header: nothing that could announce an index
    const bool level7 = head[0] == 0x04 || head[0] == 0x8C;
    const std::size_t first = level7 ? 68 : 32;
    const std::size_t size = level7 ? 48 : 32;
    const std::size_t flagAt = level7 ? 37 : 31;
    std::size_t headerLength = head[8] | static_cast<std::size_t>(head[9]) << 8;
    if (headerLength < first)
        headerLength = static_cast<std::size_t>(file.size()); // an odd header: bounded by the file
    // KeepOnLevel7 still clears byte 28 on levels 3 to 5.
    if (head[kProductionIndexFlag] == 1 && (header == HeaderFlag::Clear || !level7)) {
        const unsigned char zero = 0;
        file.writeAt(kProductionIndexFlag, &zero, 1);
    }
    std::vector<unsigned char> descriptor(size);
    // A level-5 header of length 97 scans the descriptors at 32 and 64; the next one would end at
    // 128, past 97, so the scan stops.
    for (std::size_t at = first; at + size <= headerLength; at += size) {
        if (file.readAt(at, descriptor.data(), size) < size || descriptor[0] == kDescriptorsEnd)
            break;
        if (descriptor[flagAt] == 1) {
            const unsigned char zero = 0;
            file.writeAt(at + flagAt, &zero, 1);
        }
    }
}

bool clearIndexFlags(base::FileSystem& fs, const std::string& dbfPath, HeaderFlag header)
{
    if (!fs.exists(dbfPath))
        return false;
    auto file = fs.open(dbfPath, base::OpenMode::ReadWrite);
    clearIndexFlags(*file, header);
    file->flush();
    return true;
}

} // namespace maintenance
