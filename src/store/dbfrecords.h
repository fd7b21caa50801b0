#pragma once
// The records area of a .dbf file: fixed-length records from the header length on, then 0x1A.
//
// Reads go through a small cache of 64 KiB blocks so that a scan costs about one read call per
// block; a jump to a distant record reads just that record (filling a whole block for it would
// make random access slow). Appended records are kept in a buffer until flush(), which the table
// calls after every post outside a bulk scope; inside one they are written a block at a time.
// Each time they reach the file the header's record count (offset 4) follows them, so after a
// crash the count never covers records that were not written.
#include "base/fs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace store::dbf {

class RecordFile
{
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    // `count` records are on file. `name` names the file in messages.
    RecordFile(base::File& file, std::size_t headerLength, std::size_t recordLength, std::uint32_t count,
               std::string name);

    std::uint32_t count() const { return m_written + static_cast<std::uint32_t>(m_pending.size() / m_recordLength); }
    std::size_t recordLength() const { return m_recordLength; }

    // Copies record n (1-based, n <= count()) to `out` (recordLength() bytes).
    void read(std::uint32_t n, char* out);
    // The record's deletion byte, through the same cache.
    char deletionFlag(std::uint32_t n);
    // Replaces record n (written to the file at once unless it is still in the append buffer).
    void write(std::uint32_t n, const char* data);
    void append(const char* data);
    // Writes buffered records and the end-of-file byte and updates the count in the header.
    void flush();
    // Drops the deleted records, moving the others down, and ends the file after them. Returns
    // how many records remain.
    std::uint32_t compact();
    // Keeps the first `count` records and ends the file after them.
    void truncate(std::uint32_t count);
    // Forgets cached blocks (after the file was changed behind the cache).
    void dropCache();
    // Goes on through another handle of the same file (a read-only handle replaced by a writable
    // one); nothing may be buffered.
    void setFile(base::File& file) { m_file = &file; }

private:
    struct Block
    {
        std::uint64_t start = 0;
        std::string data; // may be short at the end of the file
        std::uint64_t used = 0;
    };
    std::uint64_t offsetOf(std::uint32_t n) const { return m_headerLength + std::uint64_t(n - 1) * m_recordLength; }
    const Block* cachedBlock(std::uint64_t blockStart);
    Block& loadBlock(std::uint64_t blockStart);
    void forgetBlock(std::uint64_t blockStart);
    void readDirect(std::uint64_t offset, char* out, std::size_t n);
    void patchCache(std::uint64_t offset, const char* data, std::size_t n);
    void writeCount();

    base::File* m_file;
    std::size_t m_headerLength;
    std::size_t m_recordLength;
    std::uint32_t m_written; // records on file
    std::string m_name;
    std::string m_pending; // appended records not yet on file
    bool m_eofWritten = true;
    std::vector<Block> m_blocks;
    std::uint64_t m_clock = 0;
    std::uint32_t m_lastRead = 0;
};

} // namespace store::dbf
