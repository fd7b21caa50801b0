// The .mdx file as a whole: page 0 (file header), the tag table, block allocation with the free
// list, and the node cache shared by all tags. Byte order: little-endian. All pointers are page
// numbers (file offset = page x 512); the trees work in blocks of `pages per block` pages.
//
// Page 0, the file header:
//   OFFSET SIZE DESCRIPTION
//   0      1    layout: 2 = dBase IV (32-byte tag entries, names of up to 10 characters),
//               3 = dBASE 7 (43-byte entries, names of up to 32)
//   1      3    creation date: year - 1900, month, day (some DOS writers: year mod 100)
//   4      16   the table's name without extension, NUL-padded
//   20     2    pages per block
//   22     2    bytes per block (0 in some files)
//   24     1    production index flag, 1
//   25     1    tag-table slots, 48 (0 read as 48): slot 0 and 47 tags
//   26     1    tag-table entry length: 32 or 43 (decides the layout when set)
//   28     2    tags in use
//   30     1    next tag number: tags in use + 1 (0 in DOS-made files)
//   31     1    language driver id, as the table's byte 29
//   32     4    pages in the file (may be stale: the real end of the file is used)
//   36     4    first block of the free list, 0 when none
//   40     4    free blocks
//   44     3    date of the last update
//   47..511     unused; dBase for DOS leaves garbage here
//
// The tag table, from offset 512: one entry per slot, slot n at 512 + n x entry length:
//   OFFSET  SIZE     DESCRIPTION
//   0       4        page of the tag's header block (mdx_tree.cpp describes it)
//   4       11 / 33  tag name, upper case, NUL-padded (dBase IV / dBASE 7)
//   15 / 37 1        key format, 0x10
//   16 / 38 1        left link: slot of the tag names below this one (0: none)
//   17 / 39 1        right link: slot of the tag names above it; slot 0's names tag 1
//   18 / 40 1        parent slot in that tree of names
//   19 / 41 1        0x02
//   20 / 42 1        key type: 'C', 'N', 'D' (dBASE 7 also 'I', '+', 'O', '@')
//
// A free block: bytes 4..7 hold the next free block (0 ends the list), the rest is zero.
//
// Collation: character keys are ordered by their bytes for every language driver. dBase's own
// drivers DB437US0 and DBWINUS0 sort that way; the Spanish and Western-European ones (DB437ES1,
// DB850ES0, DBWINES0, DBWINWE0) use weight tables that no sample we have confirms, so files we
// write always use byte order. A file written elsewhere with its keys in another order is
// reported damaged when walked (see mdx_tree.cpp): rebuilding its tags puts them in byte order.
#include "base/clock.h"
#include "base/coding.h"
#include "base/error.h"
#include "base/path.h"
#include "store/error.h"
#include "store/mdx_core.h"

#include <algorithm>
#include <cstring>

namespace store {
namespace mdx {

namespace {

// File header (page 0).
constexpr int kLayoutAt = 0;
constexpr int kCreatedAt = 1;
constexpr int kTableNameAt = 4;
constexpr std::size_t kTableNameBytes = 16;
constexpr int kBlockPagesAt = 20;
constexpr int kBlockBytesAt = 22;
constexpr int kProductionAt = 24;
constexpr int kSlotsAt = 25;
constexpr int kEntryLengthAt = 26;
constexpr int kTagCountAt = 28;
constexpr int kNextTagAt = 30;
constexpr int kLanguageAt = 31;
constexpr int kPagesAt = 32;
constexpr int kFreeHeadAt = 36;
constexpr int kFreeCountAt = 40;
constexpr int kUpdatedAt = 44;
constexpr int kHeaderBytes = 48;
constexpr int kMaxBlockPages = 64;

// Tag-table entry; the tail (key format to key type) follows the name.
constexpr int kEntryPageAt = 0;
constexpr int kEntryNameAt = 4;
constexpr int kFormatInTail = 0;
constexpr int kLeftInTail = 1;
constexpr int kRightInTail = 2;
constexpr int kParentInTail = 3;
constexpr int kMarkInTail = 4;
constexpr int kKeyTypeInTail = 5;
constexpr char kKeyFormat = 0x10;
constexpr char kEntryMark = 0x02;

// A free block.
constexpr int kFreeNextAt = 4;

// Bytes of a tag name in an entry (with its NUL) and where the tail starts, by layout.
std::size_t nameBytes(int layout)
{
    return layout == 3 ? 33 : 11;
}
int tailAt(int layout)
{
    return kEntryNameAt + static_cast<int>(nameBytes(layout));
}

void putDate(char* p, const base::Date& d)
{
    p[0] = static_cast<char>(d.year >= 1900 ? d.year - 1900 : 0);
    p[1] = static_cast<char>(d.month);
    p[2] = static_cast<char>(d.day);
}

bool validTagName(const std::string& name, std::size_t maxLength)
{
    if (name.empty() || name.size() > maxLength)
        return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

template <class F> auto asStoreError(F&& f)
{
    try {
        return f();
    } catch (const base::IoError& e) {
        throw Error(Error::Kind::Io, e.what());
    }
}

} // namespace

FileCore::FileCore(std::string path, std::unique_ptr<base::File> file, bool readOnly)
    : m_path(std::move(path)), m_file(std::move(file)), m_readOnly(readOnly)
{}

FileCore::~FileCore() = default;

void FileCore::damaged(const std::string& detail) const
{
    throw Error(Error::Kind::Damaged, "El archivo de índices " + base::fileName(m_path) + " está dañado (" + detail +
                                          "). Hay que reconstruir los índices de la tabla.");
}

void FileCore::requireWritable() const
{
    if (m_readOnly)
        throw Error(Error::Kind::InvalidOperation,
                    "El archivo de índices " + base::fileName(m_path) + " está abierto sólo para lectura.");
}

std::uint32_t FileCore::firstDataPage() const
{
    // Blocks never overlap the tag entries in use.
    auto tableEnd = kPageBytes + static_cast<std::uint64_t>(m_tags.size() + 1) * entryLength();
    return static_cast<std::uint32_t>((tableEnd + kPageBytes - 1) / kPageBytes);
}

void FileCore::checkBlockPage(std::uint32_t page, const std::string& tag) const
{
    const std::string of = tag.empty() ? std::string() : " de la etiqueta " + tag;
    if (page < firstDataPage())
        damaged("un puntero" + of + " señala la cabecera, bloque " + std::to_string(page));
    // Blocks are allocated whole, one after another: a pointer off their grid lands in the middle
    // of one, where a node read would find garbage or an empty leaf.
    if (m_blockPhase && page % static_cast<std::uint32_t>(m_blockPages) != *m_blockPhase)
        damaged("el bloque " + std::to_string(page) + of + " no empieza donde empieza un bloque");
    std::uint64_t end = (static_cast<std::uint64_t>(page) + m_blockPages) * kPageBytes;
    if (end > m_fileBytes)
        damaged("el bloque " + std::to_string(page) + of + " queda fuera del archivo; puede estar truncado");
}

void FileCore::readHeader()
{
    m_header.assign(kPageBytes, '\0');
    std::size_t got = asStoreError([&] { return m_file->readAt(0, m_header.data(), kPageBytes); });
    m_fileBytes = asStoreError([&] { return m_file->size(); });
    if (got < kPageBytes)
        damaged("el archivo está truncado");
    const char* h = m_header.data();
    int entryLen = static_cast<unsigned char>(h[kEntryLengthAt]);
    if (entryLen == kEntryBytesDBase4)
        m_version = 2;
    else if (entryLen == kEntryBytesDBase7)
        m_version = 3;
    else if (h[kLayoutAt] == 2 || h[kLayoutAt] == 3)
        m_version = h[kLayoutAt];
    else
        damaged("versión de archivo desconocida");
    m_blockPages = base::getU16(h + kBlockPagesAt);
    int blockBytes = base::getU16(h + kBlockBytesAt);
    if (m_blockPages < 1 || m_blockPages > kMaxBlockPages ||
        (blockBytes != 0 && blockBytes != m_blockPages * static_cast<int>(kPageBytes)))
        damaged("tamaño de bloque imposible");
    m_blockBytes = m_blockPages * static_cast<int>(kPageBytes);
    m_languageDriver = static_cast<unsigned char>(h[kLanguageAt]);
    // New blocks go at the real end of the file: the page count in the header may be stale or
    // garbage, and trusting a large one would grow the file by that much.
    std::uint64_t actual = (m_fileBytes + kPageBytes - 1) / kPageBytes;
    m_pagesInFile = static_cast<std::uint32_t>(std::min<std::uint64_t>(actual, 0xFFFFFF00u));
    m_freeHead = base::getU32(h + kFreeHeadAt);
    m_freeCount = base::getU32(h + kFreeCountAt);
}

void FileCore::readTags()
{
    const char* h = m_header.data();
    int slots = static_cast<unsigned char>(h[kSlotsAt]);
    if (slots == 0)
        slots = kTagSlots;
    int count = base::getU16(h + kTagCountAt);
    if (count > std::min(slots - 1, kMaxTags))
        damaged("dice tener " + std::to_string(count) + " etiquetas");
    int len = entryLength();
    m_tagTable.assign(static_cast<std::size_t>(kTagSlots) * len, '\0');
    std::size_t want = static_cast<std::size_t>(count + 1) * len;
    std::size_t got = asStoreError([&] { return m_file->readAt(kPageBytes, m_tagTable.data(), want); });
    if (got < want)
        damaged("la tabla de etiquetas está truncada");

    std::size_t known = m_tags.size();
    if (static_cast<std::size_t>(count) < known)
        damaged("faltan etiquetas que había al abrirlo");
    // The trees validate their pages against the tag count, so it must be final first.
    std::vector<std::unique_ptr<Tree>> added;
    for (int slot = 1; slot <= count; ++slot) {
        const char* e = m_tagTable.data() + static_cast<std::size_t>(slot) * len;
        std::uint32_t headerPage = base::getU32(e + kEntryPageAt);
        std::string name(e + kEntryNameAt, strnlen(e + kEntryNameAt, nameBytes(m_version)));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (static_cast<std::size_t>(slot) <= known) {
            auto& tree = *m_tags[slot - 1]->m_tree;
            if (tree.headerPage() != headerPage || !base::equalsIgnoreCase(tree.definition().tag, name))
                damaged("la etiqueta " + tree.definition().tag + " cambió de lugar");
        } else {
            added.push_back(std::make_unique<Tree>(*this, slot, headerPage));
            added.back()->setName(name);
        }
    }
    for (auto& tree : added)
        m_tags.push_back(std::unique_ptr<MdxTag>(new MdxTag(std::move(tree))));
    // The first tag's header block fixes the grid of the blocks.
    m_blockPhase.reset();
    if (!m_tags.empty())
        m_blockPhase = m_tags.front()->m_tree->headerPage() % static_cast<std::uint32_t>(m_blockPages);
    for (auto& tag : m_tags) {
        checkBlockPage(tag->m_tree->headerPage(), tag->m_tree->definition().tag);
        tag->m_tree->readHeader();
    }
}

void FileCore::load()
{
    readHeader();
    readTags();
}

void FileCore::initialize(int level, int languageDriver)
{
    m_version = level == 7 ? 3 : 2;
    m_blockPages = 2;
    m_blockBytes = 1024;
    m_languageDriver = languageDriver & 0xFF;
    m_header.assign(kPageBytes, '\0');
    char* h = m_header.data();
    h[kLayoutAt] = static_cast<char>(m_version);
    base::Date today = base::Clock::system().today();
    putDate(h + kCreatedAt, today);
    std::string base = base::toUpperAscii(base::fileName(m_path));
    if (auto dot = base.rfind('.'); dot != std::string::npos)
        base.resize(dot);
    std::memcpy(h + kTableNameAt, base.data(), std::min(base.size(), kTableNameBytes));
    base::putU16(h + kBlockPagesAt, static_cast<std::uint16_t>(m_blockPages));
    base::putU16(h + kBlockBytesAt, static_cast<std::uint16_t>(m_blockBytes));
    h[kProductionAt] = 1;
    h[kSlotsAt] = static_cast<char>(kTagSlots);
    h[kEntryLengthAt] = static_cast<char>(entryLength());
    h[kNextTagAt] = 1;
    h[kLanguageAt] = static_cast<char>(m_languageDriver);
    putDate(h + kUpdatedAt, today);
    m_tagTable.assign(static_cast<std::size_t>(kTagSlots) * entryLength(), '\0');
    // Slot 0 heads the tree of tag names: its right link names tag 1.
    m_tagTable[static_cast<std::size_t>(tailAt(m_version) + kRightInTail)] = 1;
    // Every slot is reserved, so data starts after the whole table.
    std::uint64_t tableEnd = kPageBytes + m_tagTable.size();
    m_pagesInFile = static_cast<std::uint32_t>((tableEnd + kPageBytes - 1) / kPageBytes);
    if (m_pagesInFile % m_blockPages != 0)
        m_pagesInFile += m_blockPages - m_pagesInFile % m_blockPages;
    m_fileBytes = static_cast<std::uint64_t>(m_pagesInFile) * kPageBytes;
    std::string zeros(m_fileBytes, '\0');
    asStoreError([&] {
        m_file->writeAt(0, zeros.data(), zeros.size());
        return 0;
    });
    markHeaderDirty();
    m_tagTableDirty = true;
}

MdxTag& FileCore::addTag(const MdxTagDef& def)
{
    requireWritable();
    std::size_t maxName = nameBytes(m_version) - 1;
    std::string name = base::toUpperAscii(def.index.tag);
    if (!validTagName(name, maxName))
        throw Error(Error::Kind::InvalidOperation, "El nombre de etiqueta «" + def.index.tag +
                                                       "» no es válido: use hasta " + std::to_string(maxName) +
                                                       " letras, dígitos o guiones bajos.");
    for (auto& t : m_tags)
        if (base::equalsIgnoreCase(t->definition().tag, name))
            throw Error(Error::Kind::InvalidOperation, "Ya existe la etiqueta " + name + " en el índice.");
    int slots = static_cast<unsigned char>(m_header[kSlotsAt]);
    if (slots == 0)
        slots = kTagSlots;
    if (static_cast<int>(m_tags.size()) >= std::min(slots - 1, kMaxTags))
        throw Error(Error::Kind::InvalidOperation,
                    "El índice ya tiene el máximo de " + std::to_string(std::min(slots - 1, kMaxTags)) + " etiquetas.");
    int slot = static_cast<int>(m_tags.size()) + 1;
    int len = entryLength();
    // The new entry must not run into a block.
    std::uint64_t entryEnd = kPageBytes + static_cast<std::uint64_t>(slot + 1) * len;
    for (auto& t : m_tags)
        if (static_cast<std::uint64_t>(t->m_tree->headerPage()) * kPageBytes < entryEnd)
            throw Error(Error::Kind::InvalidOperation, "El índice no tiene lugar para otra etiqueta.");

    MdxTagDef named = def;
    named.index.tag = name;
    auto tree = std::make_unique<Tree>(*this, slot, 0);
    tree->initialize(named); // validates the definition before anything is allocated
    tree->allocateBlocks();
    if (m_tagTable.size() < static_cast<std::size_t>(kTagSlots) * len)
        m_tagTable.resize(static_cast<std::size_t>(kTagSlots) * len, '\0');
    char* e = m_tagTable.data() + static_cast<std::size_t>(slot) * len;
    std::memset(e, 0, static_cast<std::size_t>(len));
    base::putU32(e + kEntryPageAt, tree->headerPage());
    std::memcpy(e + kEntryNameAt, name.data(), name.size());
    const int tail = tailAt(m_version);
    e[tail + kFormatInTail] = kKeyFormat;
    e[tail + kMarkInTail] = kEntryMark;
    e[tail + kKeyTypeInTail] = named.type;
    // Hang the name in the binary tree of tag names (readers may use it instead of a scan).
    if (slot > 1) {
        int current = 1;
        for (int guard = 0; guard < kTagSlots; ++guard) {
            char* c = m_tagTable.data() + static_cast<std::size_t>(current) * len;
            std::string other(c + kEntryNameAt, strnlen(c + kEntryNameAt, nameBytes(m_version)));
            int link = tail + (name < other ? kLeftInTail : kRightInTail);
            int next = static_cast<unsigned char>(c[link]);
            if (next == 0 || next >= slot) {
                c[link] = static_cast<char>(slot);
                e[tail + kParentInTail] = static_cast<char>(current);
                break;
            }
            current = next;
        }
    }
    base::putU16(m_header.data() + kTagCountAt, static_cast<std::uint16_t>(slot));
    m_header[kNextTagAt] = static_cast<char>(slot + 1);
    markHeaderDirty();
    m_tagTableDirty = true;
    m_tags.push_back(std::unique_ptr<MdxTag>(new MdxTag(std::move(tree))));
    return *m_tags.back();
}

std::uint32_t FileCore::allocateBlock()
{
    requireWritable();
    markHeaderDirty();
    if (m_freeHead != 0) {
        std::uint32_t page = m_freeHead;
        checkBlockPage(page);
        if (m_cache.count(page))
            damaged("la lista de bloques libres contiene un bloque en uso");
        for (auto& t : m_tags)
            if (t->m_tree->headerPage() == page)
                damaged("la lista de bloques libres contiene una cabecera de etiqueta");
        char link[8];
        std::size_t got = asStoreError([&] { return m_file->readAt(std::uint64_t(page) * kPageBytes, link, 8); });
        if (got < 8)
            damaged("la lista de bloques libres sale del archivo");
        std::uint32_t next = base::getU32(link + kFreeNextAt);
        if (next == page)
            damaged("la lista de bloques libres forma un ciclo");
        m_freeHead = next;
        m_freeCount = m_freeCount > 0 ? m_freeCount - 1 : 0;
        return page;
    }
    const auto pages = static_cast<std::uint32_t>(m_blockPages);
    std::uint32_t page = m_pagesInFile;
    if (page > 0xFFFFFFFFu - 3 * pages)
        throw Error(Error::Kind::Io, "El archivo de índices " + base::fileName(m_path) + " alcanzó su tamaño máximo.");
    // A file whose end is not on the grid (cut short, padded by another program) gets its new
    // block on the grid all the same.
    if (!m_blockPhase)
        m_blockPhase = page % pages;
    page += (*m_blockPhase + pages - page % pages) % pages;
    m_pagesInFile = page + pages;
    m_fileBytes = std::max<std::uint64_t>(m_fileBytes, std::uint64_t(m_pagesInFile) * kPageBytes);
    return page;
}

void FileCore::freeBlock(std::uint32_t page)
{
    requireWritable();
    forgetNode(page);
    std::string block(static_cast<std::size_t>(m_blockBytes), '\0');
    base::putU32(block.data() + kFreeNextAt, m_freeHead);
    writeBlocks(page, block.data(), 1);
    m_freeHead = page;
    ++m_freeCount;
    markHeaderDirty();
}

Node& FileCore::node(const Tree& tree, std::uint32_t page)
{
    auto it = m_cache.find(page);
    if (it != m_cache.end()) {
        Node& n = *it->second;
        if (n.owner != &tree)
            damaged("el bloque " + std::to_string(page) + " pertenece a dos etiquetas");
        n.lastUse = ++m_useClock;
        return n;
    }
    checkBlockPage(page, tree.definition().tag);
    for (auto& t : m_tags)
        if (t->m_tree->headerPage() == page)
            damaged("la etiqueta " + tree.definition().tag + " apunta a la cabecera de una etiqueta");
    m_scratch.resize(static_cast<std::size_t>(m_blockBytes));
    readBlock(page, m_scratch.data());
    auto fresh = std::make_unique<Node>();
    fresh->owner = &tree;
    fresh->page = page;
    tree.parse(m_scratch.data(), *fresh);
    fresh->lastUse = ++m_useClock;
    Node& n = *fresh;
    m_cache[page] = std::move(fresh);
    return n;
}

Node& FileCore::freshNode(const Tree& tree, std::uint32_t page, bool leaf)
{
    auto fresh = std::make_unique<Node>();
    fresh->owner = &tree;
    fresh->page = page;
    fresh->leaf = leaf;
    fresh->lastUse = ++m_useClock;
    Node& n = *fresh;
    m_cache[page] = std::move(fresh);
    markDirty(n);
    return n;
}

void FileCore::forgetNode(std::uint32_t page)
{
    m_cache.erase(page);
}

void FileCore::keepClean(const Node& n, bool leaf)
{
    if (leaf && m_cache.size() >= m_capacity / 2)
        return;
    auto copy = std::make_unique<Node>(n);
    copy->dirty = false;
    copy->lastUse = ++m_useClock;
    m_cache[n.page] = std::move(copy);
}

void FileCore::markDirty(Node& n)
{
    m_pending = true;
    if (!n.dirty) {
        n.dirty = true;
        m_dirty.push_back(n.page);
    }
}

void FileCore::readBlock(std::uint32_t page, char* buffer)
{
    std::size_t got = asStoreError([&] {
        return m_file->readAt(std::uint64_t(page) * kPageBytes, buffer, static_cast<std::size_t>(m_blockBytes));
    });
    if (got < static_cast<std::size_t>(m_blockBytes))
        damaged("el bloque " + std::to_string(page) + " está truncado");
}

void FileCore::writeBlocks(std::uint32_t page, const char* data, std::size_t blocks)
{
    asStoreError([&] {
        m_file->writeAt(std::uint64_t(page) * kPageBytes, data, blocks * static_cast<std::size_t>(m_blockBytes));
        return 0;
    });
    m_fileBytes = std::max<std::uint64_t>(m_fileBytes, std::uint64_t(page) * kPageBytes + blocks * m_blockBytes);
}

void FileCore::writeBytes(std::uint32_t page, const char* data, std::size_t bytes)
{
    asStoreError([&] {
        m_file->writeAt(std::uint64_t(page) * kPageBytes, data, bytes);
        return 0;
    });
    m_fileBytes = std::max<std::uint64_t>(m_fileBytes, std::uint64_t(page) * kPageBytes + bytes);
}

void FileCore::writeHeader()
{
    char* h = m_header.data();
    base::putU32(h + kPagesAt, m_pagesInFile);
    base::putU32(h + kFreeHeadAt, m_freeHead);
    base::putU32(h + kFreeCountAt, m_freeCount);
    putDate(h + kUpdatedAt, base::Clock::system().today());
    asStoreError([&] {
        m_file->writeAt(0, h, kHeaderBytes);
        return 0;
    });
    m_headerDirty = false;
}

void FileCore::writeTagTable()
{
    std::size_t used = static_cast<std::size_t>(m_tags.size() + 1) * entryLength();
    asStoreError([&] {
        m_file->writeAt(kPageBytes, m_tagTable.data(), used);
        return 0;
    });
    m_tagTableDirty = false;
}

void FileCore::checkUsable() const
{
    if (m_failure)
        throw *m_failure;
}

void FileCore::fail(const Error& e)
{
    m_failure = Error(e.kind(), e.what());
    m_cache.clear();
    ++m_generation;
    m_dirty.clear();
}

void FileCore::writeDirtyNodes()
{
    // Page order, and consecutive blocks in one call: a long batch goes out as a forward sweep.
    std::sort(m_dirty.begin(), m_dirty.end());
    m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
    const auto bytes = static_cast<std::size_t>(m_blockBytes);
    const auto pages = static_cast<std::uint32_t>(m_blockPages);
    std::uint32_t runStart = 0;
    std::size_t runBlocks = 0;
    auto writeRun = [&] {
        if (runBlocks > 0)
            writeBlocks(runStart, m_scratch.data(), runBlocks);
        runBlocks = 0;
    };
    for (std::uint32_t page : m_dirty) {
        auto it = m_cache.find(page);
        if (it == m_cache.end() || !it->second->dirty)
            continue; // freed since
        if (runBlocks > 0 && (page != runStart + runBlocks * pages || runBlocks == kWriteRun))
            writeRun();
        if (runBlocks == 0)
            runStart = page;
        m_scratch.resize((runBlocks + 1) * bytes);
        Node& n = *it->second;
        n.owner->serialize(n, m_scratch.data() + runBlocks * bytes);
        n.dirty = false;
        ++runBlocks;
    }
    writeRun();
    m_dirty.clear();
}

void FileCore::flush()
{
    if (m_readOnly || m_failure)
        return;
    writeDirtyNodes();
    for (auto& t : m_tags)
        t->m_tree->writeHeaderIfDirty();
    if (m_tagTableDirty)
        writeTagTable();
    if (m_headerDirty)
        writeHeader();
    asStoreError([&] {
        m_file->flush();
        return 0;
    });
    m_pending = false;
}

void FileCore::trimCache()
{
    if (m_cache.size() <= m_capacity)
        return;
    ++m_generation;
    const std::size_t evict = m_cache.size() - m_capacity * 3 / 4;
    // Clean nodes leave first, oldest first. When too few are clean, every dirty node is written
    // in one sweep (far fewer writes than one per node as it leaves) and then the oldest go.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> ages;
    ages.reserve(m_cache.size());
    for (auto& [page, n] : m_cache)
        if (!n->dirty)
            ages.emplace_back(n->lastUse, page);
    if (ages.size() < evict) {
        writeDirtyNodes();
        ages.clear();
        for (auto& [page, n] : m_cache)
            ages.emplace_back(n->lastUse, page);
    }
    std::nth_element(ages.begin(), ages.begin() + static_cast<std::ptrdiff_t>(evict), ages.end());
    for (std::size_t i = 0; i < evict; ++i)
        m_cache.erase(ages[i].second);
}

void FileCore::endCall()
{
    if (batchDepth == 0 && m_pending)
        flush();
    trimCache();
}

void FileCore::reload()
{
    flush();
    m_failure.reset();
    m_headerDirty = false;
    m_tagTableDirty = false;
    m_cache.clear();
    m_dirty.clear();
    ++m_generation;
    readHeader();
    readTags();
    for (auto& t : m_tags)
        t->m_tree->forgetPosition();
}

} // namespace mdx

// ---------------------------------------------------------------------------------------------

MdxFile::MdxFile(std::unique_ptr<mdx::FileCore> core) : m_core(std::move(core))
{}

MdxFile::~MdxFile()
{
    try {
        m_core->flush();
    } catch (...) {
    }
}

std::unique_ptr<MdxFile> MdxFile::open(base::FileSystem& fs, const std::string& path, bool readOnly)
{
    std::unique_ptr<base::File> file;
    try {
        file = fs.open(path, readOnly ? base::OpenMode::Read : base::OpenMode::ReadWrite);
    } catch (const base::IoError& e) {
        throw Error(fs.exists(path) ? Error::Kind::Io : Error::Kind::MissingIndex,
                    "No se puede abrir el archivo de índices " + base::fileName(path) + ": " + e.what());
    }
    auto core = std::make_unique<mdx::FileCore>(path, std::move(file), readOnly);
    core->load();
    return std::unique_ptr<MdxFile>(new MdxFile(std::move(core)));
}

std::unique_ptr<MdxFile> MdxFile::create(base::FileSystem& fs, const std::string& path,
                                         const std::vector<MdxTagDef>& tags, int level, int languageDriver)
{
    std::unique_ptr<base::File> file;
    try {
        file = fs.open(path, base::OpenMode::Create);
    } catch (const base::IoError& e) {
        throw Error(Error::Kind::Io,
                    "No se puede crear el archivo de índices " + base::fileName(path) + ": " + e.what());
    }
    auto core = std::make_unique<mdx::FileCore>(path, std::move(file), false);
    core->initialize(level, languageDriver);
    for (const auto& t : tags)
        core->addTag(t);
    core->flush();
    return std::unique_ptr<MdxFile>(new MdxFile(std::move(core)));
}

const std::string& MdxFile::path() const
{
    return m_core->path();
}
int MdxFile::level() const
{
    return m_core->version() == 3 ? 7 : 4;
}
int MdxFile::languageDriver() const
{
    return m_core->languageDriver();
}
std::size_t MdxFile::tagCount() const
{
    return m_core->tags().size();
}

MdxTag& MdxFile::tag(std::size_t index)
{
    auto& tags = m_core->tags();
    if (index >= tags.size())
        throw Error(Error::Kind::MissingIndex, "El índice " + base::fileName(path()) + " no tiene la etiqueta número " +
                                                   std::to_string(index + 1) + ".");
    return *tags[index];
}

MdxTag* MdxFile::findTag(const std::string& name)
{
    for (auto& t : m_core->tags())
        if (base::equalsIgnoreCase(t->definition().tag, name))
            return t.get();
    return nullptr;
}

MdxTag& MdxFile::addTag(const MdxTagDef& def)
{
    return *m_core->run(true, [&] { return &m_core->addTag(def); });
}

void MdxFile::flush()
{
    m_core->run(true, [&] { m_core->flush(); });
}
void MdxFile::sync()
{
    m_core->syncFile();
}

void MdxFile::reload()
{
    m_core->reload();
}
void MdxFile::setCacheCapacity(std::size_t nodes)
{
    m_core->setCacheCapacity(nodes);
}

MdxFile::Batch::Batch(MdxFile& file) : m_file(file)
{
    ++m_file.m_core->batchDepth;
}

MdxFile::Batch::~Batch()
{
    if (--m_file.m_core->batchDepth == 0) {
        try {
            m_file.m_core->run(true, [] {});
        } catch (...) {
            // A destructor cannot report it; the next flush() or change writes the same blocks again.
        }
    }
}

} // namespace store
