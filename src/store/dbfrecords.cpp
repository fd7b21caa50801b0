/*
 * Reads, writes and appends the fixed-length records of a table file through a small block cache
 * and an append buffer. read() copies records still in m_pending from memory. It copies cached or
 * sequentially reached records out of blocks loaded by loadBlock(), and reads a distant uncached
 * record straight from the file. write() goes to the file at once, and patchCache() keeps any
 * cached copy of those bytes equal to it. append() only grows m_pending; flush() writes it with
 * the end-of-file byte and then the record count.
 */
#include "store/dbfrecords.h"

#include "base/coding.h"
#include "base/error.h"
#include "store/dbffile.h"
#include "store/error.h"

#include <algorithm>
#include <cstring>

namespace store::dbf {

namespace {

// At most this many blocks are held. Past that, loadBlock() reuses the least recently used one, so
// the cache stays within four times kBlockSize.
constexpr std::size_t kCachedBlocks = 4;

[[noreturn]] void rethrowIo(const std::string& name, const base::IoError& e)
{
    throw Error(Error::Kind::Io, "No se pudo leer o escribir el archivo «" + name + "»: " + e.what());
}

} // namespace

RecordFile::RecordFile(base::File& file, std::size_t headerLength, std::size_t recordLength, std::uint32_t count,
                       std::string name)
    : m_file(&file), m_headerLength(headerLength), m_recordLength(recordLength), m_written(count),
      m_name(std::move(name))
{}

const RecordFile::Block* RecordFile::cachedBlock(std::uint64_t blockStart)
{
    for (Block& b : m_blocks)
        if (b.start == blockStart) {
            b.used = ++m_clock;
            return &b;
        }
    return nullptr;
}

// Returns the cached block, or reads it into a new slot or into the least recently used one. Near
// the end of the file the read may return fewer than kBlockSize bytes, so data is shrunk to what
// was read.
RecordFile::Block& RecordFile::loadBlock(std::uint64_t blockStart)
{
    for (Block& b : m_blocks)
        if (b.start == blockStart) {
            b.used = ++m_clock;
            return b;
        }
    Block* slot = nullptr;
    if (m_blocks.size() < kCachedBlocks) {
        slot = &m_blocks.emplace_back();
    } else {
        slot = &*std::min_element(m_blocks.begin(), m_blocks.end(),
                                  [](const Block& a, const Block& b) { return a.used < b.used; });
    }
    slot->start = blockStart;
    slot->used = ++m_clock;
    slot->data.resize(kBlockSize);
    try {
        slot->data.resize(m_file->readAt(blockStart, slot->data.data(), kBlockSize));
    } catch (const base::IoError& e) {
        // On failure the slot is emptied and given a start that no block offset matches, so no
        // later lookup finds half-read data.
        slot->data.clear();
        slot->start = ~std::uint64_t(0);
        rethrowIo(m_name, e);
    }
    return *slot;
}

void RecordFile::readDirect(std::uint64_t offset, char* out, std::size_t n)
{
    std::size_t got = 0;
    try {
        got = m_file->readAt(offset, out, n);
    } catch (const base::IoError& e) {
        rethrowIo(m_name, e);
    }
    if (got != n)
        throw Error(Error::Kind::Damaged, "El archivo «" + m_name + "» está dañado: un registro está incompleto.");
}

// Records beyond m_written are copied from the append buffer. Others are taken from every block
// they overlap: with a 100-byte header and 50-byte records, record 1309 spans offsets 65500 to
// 65550 and so blocks 0 and 65536.
void RecordFile::read(std::uint32_t n, char* out)
{
    if (n == 0 || n > count())
        throw Error(Error::Kind::InvalidOperation,
                    "El registro " + std::to_string(n) + " no existe en «" + m_name + "».");
    if (n > m_written) {
        std::memcpy(out, m_pending.data() + std::size_t(n - m_written - 1) * m_recordLength, m_recordLength);
        return;
    }
    std::uint64_t offset = offsetOf(n);
    std::uint64_t end = offset + m_recordLength;
    std::uint64_t first = offset / kBlockSize * kBlockSize;
    std::uint64_t last = (end - 1) / kBlockSize * kBlockSize;
    // A read of the same record as last time, or of a neighbour of it, counts as part of a scan
    // and fills blocks. Any other read of a record not fully cached goes directly to the file.
    bool sequential = n == m_lastRead + 1 || n + 1 == m_lastRead || n == m_lastRead;
    m_lastRead = n;
    bool cached = true;
    for (std::uint64_t b = first; b <= last && cached; b += kBlockSize)
        cached = cachedBlock(b) != nullptr;
    if (!cached && !sequential) {
        readDirect(offset, out, m_recordLength);
        return;
    }
    for (std::uint64_t b = first; b <= last; b += kBlockSize) {
        const Block* block = &loadBlock(b);
        std::uint64_t from = std::max(offset, b);
        std::uint64_t to = std::min(end, b + kBlockSize);
        if (to - b > block->data.size()) {
            // The block was read when the file ended sooner: another workstation has appended
            // since (or was rewriting it then). What is on disk now decides.
            forgetBlock(b);
            block = &loadBlock(b);
        }
        if (to - b > block->data.size())
            throw Error(Error::Kind::Damaged, "El archivo «" + m_name + "» está dañado: el registro " +
                                                  std::to_string(n) + " está incompleto.");
        std::memcpy(out + (from - offset), block->data.data() + (from - b), to - from);
    }
}

void RecordFile::forgetBlock(std::uint64_t blockStart)
{
    std::erase_if(m_blocks, [&](const Block& b) { return b.start == blockStart; });
}

// Takes the first byte of record n from the buffer, or from a cached block that holds it.
// Otherwise it reads the whole record through read(), which also range-checks n.
char RecordFile::deletionFlag(std::uint32_t n)
{
    if (n > m_written && n <= count())
        return m_pending[std::size_t(n - m_written - 1) * m_recordLength];
    std::uint64_t offset = offsetOf(n);
    std::uint64_t b = offset / kBlockSize * kBlockSize;
    if (const Block* block = cachedBlock(b); block && offset - b < block->data.size())
        return block->data[offset - b];
    std::string record(m_recordLength, '\0');
    read(n, record.data());
    return record[0];
}

// Copies bytes just written at offset into each cached block they overlap. A block that already
// covers them is updated in place. A block whose data ends at or after where they start is
// extended. A block that ends before they start would have a gap, so it is dropped.
void RecordFile::patchCache(std::uint64_t offset, const char* data, std::size_t n)
{
    for (auto it = m_blocks.begin(); it != m_blocks.end();) {
        std::uint64_t from = std::max(offset, it->start);
        std::uint64_t to = std::min<std::uint64_t>(offset + n, it->start + kBlockSize);
        if (from >= to) {
            ++it;
        } else if (to - it->start <= it->data.size()) {
            std::memcpy(it->data.data() + (from - it->start), data + (from - offset), to - from);
            ++it;
        } else if (from <= it->start + it->data.size()) {
            // An append at the old end of the file, which the block ended with: it grows, and
            // what it holds of the records before stays as it was read.
            it->data.resize(to - it->start);
            std::memcpy(it->data.data() + (from - it->start), data + (from - offset), to - from);
            ++it;
        } else {
            it = m_blocks.erase(it);
        }
    }
}

void RecordFile::write(std::uint32_t n, const char* data)
{
    if (n == 0 || n > count())
        throw Error(Error::Kind::InvalidOperation,
                    "El registro " + std::to_string(n) + " no existe en «" + m_name + "».");
    if (n > m_written) {
        std::memcpy(m_pending.data() + std::size_t(n - m_written - 1) * m_recordLength, data, m_recordLength);
        return;
    }
    std::uint64_t offset = offsetOf(n);
    try {
        m_file->writeAt(offset, data, m_recordLength);
    } catch (const base::IoError& e) {
        rethrowIo(m_name, e);
    }
    patchCache(offset, data, m_recordLength);
}

// Once the buffer reaches a block's size it is written, so bulk appends reach the file in
// block-sized writes.
void RecordFile::append(const char* data)
{
    m_pending.append(data, m_recordLength);
    if (m_pending.size() >= kBlockSize)
        flush();
}

// Stores m_written and never the buffered records, so the header only covers records already on
// file.
void RecordFile::writeCount()
{
    char bytes[4];
    base::putU32(bytes, m_written);
    try {
        m_file->writeAt(kCountOffset, bytes, 4);
    } catch (const base::IoError& e) {
        rethrowIo(m_name, e);
    }
}

// Writes the buffered records at the old end with a trailing end-of-file byte, which lands where
// the previous one was.
void RecordFile::flush()
{
    if (m_pending.empty())
        return;
    std::uint64_t offset = offsetOf(m_written + 1);
    m_pending += kEndOfFile;
    try {
        m_file->writeAt(offset, m_pending.data(), m_pending.size());
    } catch (const base::IoError& e) {
        // The end-of-file byte comes off again, so the buffer holds only records for a later
        // flush.
        m_pending.pop_back();
        rethrowIo(m_name, e);
    }
    patchCache(offset, m_pending.data(), m_pending.size());
    // The end byte is left out of the count: 3 records of 50 plus that byte make 151 bytes, and
    // (151 - 1) / 50 adds 3.
    m_written += static_cast<std::uint32_t>((m_pending.size() - 1) / m_recordLength);
    m_pending.clear();
    writeCount();
}

// Flushes first so every record is on file, then copies each kept record down to the next free
// slot. Records before the first deleted one are not rewritten. Moved records are gathered and
// written about a block at a time from writePos. For example, if record 3 is the first deleted,
// record 4 becomes the 3rd and writePos starts at offsetOf(3).
std::uint32_t RecordFile::compact()
{
    flush();
    std::string record(m_recordLength, '\0');
    std::string out;
    std::uint32_t kept = 0;
    std::uint64_t writePos = 0;
    auto writeOut = [&] {
        try {
            m_file->writeAt(writePos, out.data(), out.size());
        } catch (const base::IoError& e) {
            rethrowIo(m_name, e);
        }
        patchCache(writePos, out.data(), out.size());
        writePos += out.size();
        out.clear();
    };
    for (std::uint32_t n = 1; n <= m_written; ++n) {
        read(n, record.data());
        if (record[0] == kDeleted)
            continue;
        ++kept;
        if (kept == n)
            continue; // nothing deleted before it: it stays where it is
        if (writePos == 0)
            writePos = offsetOf(kept);
        out += record;
        if (out.size() >= kBlockSize)
            writeOut();
    }
    if (!out.empty())
        writeOut();
    truncate(kept);
    return kept;
}

// Only shortens: a count above the records on file keeps them all. The file is cut after the last
// kept record, and a fresh end-of-file byte is written there.
void RecordFile::truncate(std::uint32_t count)
{
    flush();
    m_written = std::min(count, m_written);
    std::uint64_t end = offsetOf(m_written + 1);
    try {
        m_file->truncate(end);
        m_file->writeAt(end, &kEndOfFile, 1);
    } catch (const base::IoError& e) {
        rethrowIo(m_name, e);
    }
    dropCache();
    writeCount();
}

// Also resets the last-read record, so the next read counts as sequential only if it is record 1.
void RecordFile::dropCache()
{
    m_blocks.clear();
    m_lastRead = 0;
}

} // namespace store::dbf
