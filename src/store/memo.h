#pragma once
// The .dbt memo file of a dBase table. Memo, binary and OLE fields hold the number of the block
// where their data starts (file offset = block * block size; block 0 is the header).
//
// dBase III layout (table version 0x83), blocks of 512 bytes:
//   OFFSET SIZE DESCRIPTION
//   0      4    next free block (u32, little-endian)
//   16     1    0x03 (not checked: other writers put 0)
//   Each memo starts at its block and ends with 0x1A 0x1A; it may run over several blocks.
//   Some writers end a memo with a single 0x1A: we take one followed by one or more NULs up to
//   its block's end (or by the end of the file) as an end too. The file need not fill its last
//   block. A memo is read to at most kMaxDBase3Length bytes: one whose end mark is lost would
//   otherwise run to the end of the file for every record that points into it (a 200 MB file
//   read whole per record); longer memos are not written.
//
// dBase IV / 5 / 7 layout (0x8B, 0x8C, ...):
//   OFFSET SIZE DESCRIPTION
//   0      4    next free block (u32)
//   4      4    0
//   8      8    table name without extension, NUL-padded
//   16     4    00 00 02 01
//   20     2    block size in bytes (u16; 0 is taken as 512)
//   Each memo block starts FF FF 08 00, then the memo's length including these 8 bytes (u32),
//   then the data (binary allowed); the memo occupies ceil(length / block size) blocks.
//
// New memos always go to the end of the file (space of older versions is not reused) and the
// header's next free block follows. A header's next free block past the end of the file is not
// followed: it would leave a hole.
#include "base/fs.h"
#include "store/dbffile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace store {

class MemoFile
{
public:
    static constexpr std::size_t kDefaultBlockSize = 512;
    static constexpr std::size_t kMaxDBase3Length = 1024 * 1024;

    // Opens an existing memo file. Throws Error(MissingFile) when it does not exist and
    // Error(Damaged) when its header is unreadable.
    static std::unique_ptr<MemoFile> open(base::FileSystem& fs, const std::string& path, dbf::MemoLayout layout,
                                          bool writable);
    // Creates (or empties) a memo file; `tableName` goes into the dBase IV header.
    static void create(base::FileSystem& fs, const std::string& path, dbf::MemoLayout layout,
                       const std::string& tableName, std::size_t blockSize = kDefaultBlockSize);

    // The data of the memo starting at `block` (raw bytes). Throws Error(Damaged) when the block
    // lies outside the file or does not hold a memo.
    std::string read(std::uint32_t block);
    // Stores a memo and returns its first block. A dBase III memo longer than kMaxDBase3Length is
    // refused (Error(InvalidOperation)): it could not be read back whole.
    std::uint32_t write(std::string_view data);

    // Forces what was written to the disk (end of a bulk rewrite).
    void sync() { m_file->sync(); }

    std::size_t blockSize() const { return m_blockSize; }
    dbf::MemoLayout layout() const { return m_layout; }

private:
    MemoFile(std::unique_ptr<base::File> file, std::string name, dbf::MemoLayout layout);
    std::string readDBase3(std::uint64_t start);
    std::string readDBase4(std::uint32_t block, std::uint64_t start);
    [[noreturn]] void damaged(const std::string& detail) const;

    std::unique_ptr<base::File> m_file;
    std::string m_name;
    dbf::MemoLayout m_layout;
    std::size_t m_blockSize = kDefaultBlockSize;
    std::uint64_t m_size = 0;
};

} // namespace store
