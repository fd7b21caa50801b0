/*
 * Reads and appends memos in a .dbt file of either layout through a base::File. open checks the
 * header and keeps the block size and the file's size, and read bounds every block against that
 * size. write appends whole blocks past that size, then updates the header's next free block and
 * grows the size it keeps. A base::IoError leaves as Error(Io) naming the file, and bad contents
 * as Error(Damaged).
 */
#include "store/memo.h"

#include "base/coding.h"
#include "base/error.h"
#include "base/path.h"
#include "store/error.h"

#include <algorithm>
#include <cstring>

namespace store {

namespace {

constexpr char kMemoEnd = 0x1A;
constexpr char kBlockSignature[4] = {'\xFF', '\xFF', '\x08', '\x00'};
// A dBase IV header must give at least these bytes, so that the u16 block size at offset 20 can be
// read.
constexpr std::size_t kDBase4HeaderBytes = 22;
constexpr std::size_t kReadChunk = 4096;

// [[noreturn]] lets a catch block end with this call where the function must return a value, as in
// read.
[[noreturn]] void rethrowIo(const std::string& name, const base::IoError& e)
{
    throw Error(Error::Kind::Io, "No se pudo leer o escribir el archivo «" + name + "»: " + e.what());
}

} // namespace

MemoFile::MemoFile(std::unique_ptr<base::File> file, std::string name, dbf::MemoLayout layout)
    : m_file(std::move(file)), m_name(std::move(name)), m_layout(layout)
{}

void MemoFile::damaged(const std::string& detail) const
{
    throw Error(Error::Kind::Damaged, "El archivo de memos «" + m_name + "» está dañado: " + detail + ".");
}

std::unique_ptr<MemoFile> MemoFile::open(base::FileSystem& fs, const std::string& path, dbf::MemoLayout layout,
                                         bool writable)
{
    std::string name = base::fileName(path);
    if (!fs.exists(path))
        throw Error(Error::Kind::MissingFile, "No se encuentra el archivo de memos «" + path + "».");
    std::unique_ptr<MemoFile> memo;
    try {
        memo.reset(
            new MemoFile(fs.open(path, writable ? base::OpenMode::ReadWrite : base::OpenMode::Read), name, layout));
        // The size is taken once here; after this only write changes it.
        memo->m_size = memo->m_file->size();
    } catch (const base::IoError& e) {
        rethrowIo(name, e);
    }
    char header[kDBase4HeaderBytes] = {};
    std::size_t got = 0;
    try {
        got = memo->m_file->readAt(0, header, sizeof header);
    } catch (const base::IoError& e) {
        rethrowIo(name, e);
    }
    // A dBase III header needs only its first 4 bytes, the next free block.
    if (got < (layout == dbf::MemoLayout::DBase4 ? kDBase4HeaderBytes : 4))
        memo->damaged("el encabezado está incompleto");
    if (layout == dbf::MemoLayout::DBase4) {
        std::size_t size = base::getU16(header + 20);
        memo->m_blockSize = size == 0 ? kDefaultBlockSize : size;
        // Below 8 bytes a block could not even hold the head every dBase IV memo starts with.
        if (memo->m_blockSize < 8)
            memo->damaged("el tamaño de bloque (" + std::to_string(memo->m_blockSize) + ") no es válido");
    }
    return memo;
}

void MemoFile::create(base::FileSystem& fs, const std::string& path, dbf::MemoLayout layout,
                      const std::string& tableName, std::size_t blockSize)
{
    // A dBase III header is always one 512-byte block; blockSize only applies to dBase IV.
    std::size_t size = layout == dbf::MemoLayout::DBase4 ? blockSize : kDefaultBlockSize;
    std::string header(size, '\0');
    base::putU32(header.data(), 1);
    if (layout == dbf::MemoLayout::DBase4) {
        // The name is cut to 8 bytes; a shorter one leaves the rest of its slot NUL.
        std::string base = base::toUpperAscii(tableName).substr(0, 8);
        std::memcpy(header.data() + 8, base.data(), base.size());
        header[18] = 0x02;
        header[19] = 0x01;
        base::putU16(header.data() + 20, static_cast<std::uint16_t>(size));
    } else {
        header[16] = 0x03;
    }
    try {
        fs.writeAll(path, header);
    } catch (const base::IoError& e) {
        rethrowIo(base::fileName(path), e);
    }
}

std::string MemoFile::read(std::uint32_t block)
{
    // Computed in 64 bits, since a large block number times the block size can pass 32 bits; block
    // 3 of 512 bytes starts at 1536.
    std::uint64_t start = std::uint64_t(block) * m_blockSize;
    if (block == 0 || start >= m_size)
        damaged("el memo del bloque " + std::to_string(block) + " está fuera del archivo");
    try {
        return m_layout == dbf::MemoLayout::DBase4 ? readDBase4(block, start) : readDBase3(start);
    } catch (const base::IoError& e) {
        rethrowIo(m_name, e);
    }
}

std::string MemoFile::readDBase3(std::uint64_t start)
{
    std::string data;
    std::uint64_t at = start;
    std::size_t scanFrom = 0; // first byte not yet known to be memo data
    // The longest memo and its end mark.
    const std::uint64_t end = std::min<std::uint64_t>(m_size, start + kMaxDBase3Length + 2);
    while (at < end) {
        std::size_t before = data.size();
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, end - at));
        data.resize(before + want);
        // readAt may return fewer bytes than asked; the string is cut to what arrived, and a read
        // that brings nothing ends the loop.
        data.resize(before + m_file->readAt(at, data.data() + before, want));
        if (data.size() == before)
            break;
        at += data.size() - before;
        bool more = at < end;
        // The increment stores i + 1 in scanFrom, so a break leaves scanFrom on the 0x1A being
        // examined, and it is scanned again once the next chunk is read.
        for (std::size_t i = scanFrom; i < data.size(); scanFrom = ++i) {
            if (data[i] != kMemoEnd)
                continue;
            if (i + 1 < data.size() && data[i + 1] == kMemoEnd) {
                data.resize(i);
                return data;
            }
            // A lone 0x1A ends the memo when only NULs follow up to its block's end.
            std::uint64_t blockEnd = (start + i) / m_blockSize * m_blockSize + m_blockSize;
            // limit is the mark's block end, or the file end if that comes first, as an offset in
            // data: start 1024, 512-byte blocks and a mark at i = 100 give blockEnd 1536 and limit
            // 512.
            std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(blockEnd, m_size) - start);
            // Undecided while the bytes up to limit are not all read, or while the mark is the
            // last byte read and more of the file follows, since its second 0x1A may come next.
            if (limit > data.size() || (i + 1 == data.size() && more))
                break; // decide once more of the file is read
            // At least one NUL must follow: binary data may put a 0x1A at a block's last byte.
            bool onlyNul = i + 1 < limit || i + 1 == data.size();
            for (std::size_t k = i + 1; k < limit && onlyNul; ++k)
                onlyNul = data[k] == '\0';
            if (onlyNul) {
                data.resize(i);
                return data;
            }
        }
    }
    // No end mark: everything up to the end of the file or the longest memo.
    if (data.size() > kMaxDBase3Length)
        data.resize(kMaxDBase3Length);
    return data;
}

std::string MemoFile::readDBase4(std::uint32_t block, std::uint64_t start)
{
    char head[8];
    if (m_file->readAt(start, head, sizeof head) != sizeof head)
        damaged("el memo del bloque " + std::to_string(block) + " está incompleto");
    if (std::memcmp(head, kBlockSignature, 4) != 0)
        damaged("el bloque " + std::to_string(block) + " no contiene un memo");
    std::uint32_t length = base::getU32(head + 4);
    // The length includes the 8-byte head, so below 8 it is no memo. It may run over later blocks
    // but not past the file end; a length of 20 leaves 12 data bytes.
    if (length < 8 || start + length > m_size)
        damaged("el memo del bloque " + std::to_string(block) + " mide " + std::to_string(length) +
                " bytes y no cabe en el archivo");
    std::string data(length - 8, '\0');
    if (m_file->readAt(start + 8, data.data(), data.size()) != data.size())
        damaged("el memo del bloque " + std::to_string(block) + " está incompleto");
    return data;
}

std::uint32_t MemoFile::write(std::string_view data)
{
    std::string bytes;
    if (m_layout == dbf::MemoLayout::DBase4) {
        bytes.assign(kBlockSignature, 4);
        bytes.resize(8);
        // The stored length counts the 8-byte head: a 1000-byte memo stores 1008 and takes two
        // 512-byte blocks.
        base::putU32(bytes.data() + 4, static_cast<std::uint32_t>(data.size() + 8));
        bytes.append(data);
    } else {
        if (data.size() > kMaxDBase3Length)
            throw Error(Error::Kind::InvalidOperation,
                        "El memo mide " + std::to_string(data.size()) + " bytes; el archivo de memos «" + m_name +
                            "» (dBase III) admite hasta " + std::to_string(kMaxDBase3Length) + ".");
        bytes.assign(data);
        // 0x1A ends a dBase III memo; it cannot be part of one.
        std::replace(bytes.begin(), bytes.end(), kMemoEnd, ' ');
        bytes += kMemoEnd;
        bytes += kMemoEnd;
    }
    // Rounded up to whole blocks and padded with NULs: a 600-byte dBase III memo plus its 2 marks
    // is 602 bytes, so 2 blocks, written as 1024 bytes.
    std::size_t blocks = (bytes.size() + m_blockSize - 1) / m_blockSize;
    bytes.resize(blocks * m_blockSize, '\0');
    // The end of the file, whatever the header says: a header pointing past it (damaged or
    // truncated) would otherwise leave a hole of up to terabytes.
    std::uint64_t first = std::max<std::uint64_t>((m_size + m_blockSize - 1) / m_blockSize, 1);
    // The next free block is stored in 32 bits.
    if (first + blocks > 0xFFFFFFFFull)
        throw Error(Error::Kind::Io, "El archivo de memos «" + m_name + "» está lleno.");
    char next[4];
    base::putU32(next, static_cast<std::uint32_t>(first + blocks));
    try {
        // The data goes first: if it cannot be written, the header's next free block is left as it
        // was.
        m_file->writeAt(first * m_blockSize, bytes.data(), bytes.size());
        m_file->writeAt(0, next, 4);
    } catch (const base::IoError& e) {
        rethrowIo(m_name, e);
    }
    // The kept size grows to the new end, so read accepts the new blocks.
    m_size = std::max<std::uint64_t>(m_size, first * m_blockSize + bytes.size());
    return static_cast<std::uint32_t>(first);
}

} // namespace store
