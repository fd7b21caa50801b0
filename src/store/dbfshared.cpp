/*
 * Shares one opened table among all cursors of the process that open the same file, and
 * coordinates writes with other programs. A registry keyed by file system and canonical path holds
 * weak references. acquire() hands out the existing SharedFile or opens a new one, counting
 * cursors, and release() flushes and, for the last cursor, closes the handles. Between beginBulk()
 * and endBulk() the header's incomplete mark is set and index writes are held. Record and append
 * locks are one-byte file ranges, retried for a short while.
 */
#include "store/dbfshared.h"

#include "base/error.h"
#include "base/path.h"
#include "store/dbftags.h"
#include "store/error.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace store::dbf {

namespace {

std::string quoted(const std::string& s)
{
    return "«" + s + "»";
}

using RegistryKey = std::pair<const base::FileSystem*, std::string>;

// Every file some cursor of the process has open. The lock guards the map only.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Entries are weak, so the map never keeps a table open. An entry whose SharedFile is gone is
// erased by the next acquire() of that path.
std::map<RegistryKey, std::weak_ptr<SharedFile>>& registry()
{
    static std::map<RegistryKey, std::weak_ptr<SharedFile>> files;
    return files;
}

[[noreturn]] void lockedExclusively(const std::string& name)
{
    throw Error(Error::Kind::Locked, "La tabla " + quoted(name) + " está abierta en forma exclusiva por otro usuario.");
}

[[noreturn]] void inUse(const std::string& name)
{
    throw Error(Error::Kind::Locked,
                "La tabla " + quoted(name) + " está en uso por otro usuario; no se puede abrir en forma exclusiva.");
}

} // namespace

SharedFile::SharedFile(base::FileSystem& fileSystem, std::string filePath, std::string canonical)
    : fs(fileSystem), path(std::move(filePath)), name(base::fileName(path)), m_canonical(std::move(canonical))
{}

SharedFile::~SharedFile() = default;

// The registry lock is held through the open of a new file, so two threads acquiring one path do
// not both open it. A shared open is refused when either side is exclusive. A writable request
// upgrades a read-only share for every cursor using it. The cursor count changes only under this
// lock.
std::shared_ptr<SharedFile> SharedFile::acquire(base::FileSystem& fs, const std::string& path, bool readOnly,
                                                bool exclusive)
{
    std::string canonical = fs.canonicalPath(path);
    std::lock_guard lock(registryMutex());
    auto& files = registry();
    RegistryKey key{&fs, canonical};
    if (auto it = files.find(key); it != files.end()) {
        if (std::shared_ptr<SharedFile> open = it->second.lock()) {
            if (open->exclusive)
                lockedExclusively(open->name);
            if (exclusive)
                inUse(open->name);
            if (!readOnly && !open->writable)
                open->reopenWritable();
            ++open->m_cursors;
            return open;
        }
        // The entry's SharedFile no longer exists, so a fresh one is opened in its place.
        files.erase(it);
    }
    std::shared_ptr<SharedFile> file(new SharedFile(fs, path, canonical));
    file->open(readOnly, exclusive);
    file->m_cursors = 1;
    files[key] = file;
    return file;
}

bool SharedFile::isOpen(base::FileSystem& fs, const std::string& path)
{
    std::string canonical = fs.canonicalPath(path);
    std::lock_guard lock(registryMutex());
    auto it = registry().find(RegistryKey{&fs, canonical});
    return it != registry().end() && !it->second.expired();
}

// The registry entry goes before the handles close, so an acquire() racing with this release opens
// a new SharedFile instead of reusing one being closed.
void SharedFile::release(const base::Clock& clock)
{
    bool last = false;
    {
        std::lock_guard lock(registryMutex());
        last = --m_cursors == 0;
        if (last)
            registry().erase(RegistryKey{&fs, m_canonical});
    }
    if (!last) {
        // Other programs see what this cursor appended no later than its close.
        flush(clock);
        finishRewriting();
        return;
    }
    // The guard closes the handles even when flush() or finishRewriting() throws.
    struct Close
    {
        SharedFile& f;
        ~Close() { f.closeFiles(); }
    } close{*this};
    flush(clock);
    finishRewriting();
}

// Drops all derived state and reads the table again from the header on, keeping the open file
// handle. The batch and tags go before the index file they point into. The cached deleted count is
// recomputed when next asked for.
void SharedFile::reload()
{
    indexBatch.reset();
    tags.clear();
    mdx.reset();
    memo.reset();
    records.reset();
    conditionalTag.clear();
    deleted.reset();
    modified = false;
    headerChanged = false;
    load();
    // Cursors read their record again; record numbers keep their meaning (only a pack, which
    // needs the file alone, renumbers them).
    ++version;
}

void reloadOpenFiles(base::FileSystem& fs)
{
    std::vector<std::shared_ptr<SharedFile>> open;
    {
        std::lock_guard lock(registryMutex());
        for (auto& [key, weak] : registry())
            if (key.first == &fs)
                if (auto file = weak.lock())
                    open.push_back(std::move(file));
    }
    for (auto& file : open)
        file->reload();
}

// Holders are released before what they refer to: the batch and tags before the index, and the
// records area before the file handle it reads through.
void SharedFile::closeFiles()
{
    indexBatch.reset();
    tags.clear();
    mdx.reset();
    memo.reset();
    records.reset();
    file.reset();
}

void SharedFile::open(bool readOnly, bool exclusiveOpen)
{
    if (!fs.exists(path) || fs.isDirectory(path))
        throw Error(Error::Kind::MissingFile, "No se encuentra el archivo " + quoted(path) + ".");
    writable = !readOnly;
    exclusive = exclusiveOpen;
    base::OpenMode mode = readOnly ? base::OpenMode::Read : base::OpenMode::ReadWrite;
    try {
        file = exclusive ? fs.openExclusive(path, mode) : fs.openShared(path, mode);
    } catch (const base::IoError& e) {
        throw Error(Error::Kind::Io, "No se pudo abrir la tabla " + quoted(name) + ": " + e.what());
    }
    // A null handle without an exception means sharing refused the open: an exclusive request met
    // other users, or a shared one met an exclusive holder.
    if (!file) {
        if (exclusive)
            inUse(name);
        lockedExclusively(name);
    }
    load();
}

// Reads the fixed minimum header first to learn the full header length, then reads that many
// bytes. A header longer than the file is treated as damage.
void SharedFile::load()
{
    std::uint64_t size = 0;
    std::string headerBytes(kLevel3HeaderSize, '\0');
    try {
        size = file->size();
        headerBytes.resize(file->readAt(0, headerBytes.data(), headerBytes.size()));
        std::size_t length = Header::announcedLength(headerBytes, name);
        if (length > size)
            throw Error(Error::Kind::Damaged,
                        "El archivo " + quoted(name) + " está dañado: el encabezado está incompleto.");
        headerBytes.resize(length);
        headerBytes.resize(file->readAt(0, headerBytes.data(), length));
    } catch (const base::IoError& e) {
        throw Error(Error::Kind::Io, "No se pudo abrir la tabla " + quoted(name) + ": " + e.what());
    }
    header = Header::decode(headerBytes, name);
    interruptedAtLoad = header.incomplete();
    fieldDefs = header.fieldDefs();
    fieldByName.clear();
    for (std::size_t i = 0; i < fieldDefs.size(); ++i)
        fieldByName.emplace(base::toUpperAscii(fieldDefs[i].name), static_cast<int>(i));

    // The header's count may be wrong: never read past the records the file really holds.
    std::uint64_t available = (size - header.headerLength()) / header.recordLength();
    // With 10,100 bytes, a 100-byte header and 50-byte records, 200 records fit, so a header
    // claiming 205 yields 200.
    auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(header.recordCount(), available));
    records = std::make_unique<RecordFile>(*file, header.headerLength(), header.recordLength(), count, name);

    if (header.memoLayout() != MemoLayout::None) {
        memoPath = companionPath(fs, path, "dbt");
        if (fs.exists(memoPath))
            memo = MemoFile::open(fs, memoPath, header.memoLayout(), writable);
    }
    if (header.productionIndex())
        openTags();
}

// Read-only cursors change nothing, so nothing is buffered: the handles are replaced as they are.
void SharedFile::reopenWritable()
{
    // Every new handle is opened before any old one is replaced, so a failure leaves the read-only
    // set as it was.
    std::unique_ptr<base::File> writableFile;
    try {
        writableFile = fs.openShared(path, base::OpenMode::ReadWrite);
    } catch (const base::IoError& e) {
        throw Error(Error::Kind::Io, "No se pudo abrir la tabla " + quoted(name) + ": " + e.what());
    }
    if (!writableFile)
        lockedExclusively(name);
    std::unique_ptr<MemoFile> writableMemo;
    if (memo)
        writableMemo = MemoFile::open(fs, memoPath, header.memoLayout(), true);
    std::unique_ptr<MdxFile> writableMdx;
    if (mdx)
        writableMdx = openProductionIndex(fs, path, false);
    // Tags hold pointers into the index by position, so the new index must have the same number of
    // tags to take them over.
    if (writableMdx && writableMdx->tagCount() != tags.size())
        throw Error(Error::Kind::Damaged, "El archivo de índices de la tabla " + quoted(name) +
                                              " cambió mientras estaba abierta. Hay que cerrarla y volver a abrirla.");
    records->setFile(*writableFile);
    file = std::move(writableFile);
    if (writableMemo)
        memo = std::move(writableMemo);
    if (writableMdx) {
        for (std::size_t i = 0; i < tags.size(); ++i)
            tags[i].index = &writableMdx->tag(i);
        mdx = std::move(writableMdx);
    }
    writable = true;
}

// Parses each tag's key expression against the fields and checks it against what the index stores.
// It remembers the first tag with a FOR condition. A tag that cannot be parsed makes the table
// unusable.
void SharedFile::openTags()
{
    mdx = openProductionIndex(fs, path, !writable);
    for (std::size_t i = 0; i < mdx->tagCount(); ++i) {
        MdxTag& index = mdx->tag(i);
        const IndexDef& def = index.definition();
        Tag tag;
        try {
            tag.expression = KeyExpression::parse(def.expression, fieldDefs, header.codePage());
        } catch (const Error& e) {
            throw Error(Error::Kind::Damaged, "El índice " + quoted(def.tag) + " de la tabla " + quoted(name) +
                                                  " no se puede usar: " + e.what());
        }
        checkStoredTag(index, tag.expression, name);
        if (!def.forExpression.empty() && conditionalTag.empty())
            conditionalTag = def.tag;
        tag.index = &index;
        tags.push_back(std::move(tag));
    }
}

// Another program's tag with a FOR condition holds only some records; keeping it current needs
// the condition, which the key evaluator does not handle. Such a table is read, not changed.
void SharedFile::requireMaintainableTags() const
{
    if (!conditionalTag.empty())
        throw Error(Error::Kind::InvalidOperation, "La tabla " + quoted(name) + " no se puede modificar: su índice " +
                                                       quoted(conditionalTag) +
                                                       " tiene una condición FOR que este programa no sabe mantener.");
}

// Nested scopes share one mark: only the outermost scope on a writable table sets it, and the
// index batch is created once.
void SharedFile::beginBulk()
{
    if (bulkScopes == 0 && writable)
        markRewriting(true);
    ++bulkScopes;
    holdIndexWrites();
}

// Extra calls never drive the depth below zero; only closing the outermost scope flushes and
// clears the mark.
void SharedFile::endBulk(const base::Clock& clock)
{
    bulkScopes = std::max(0, bulkScopes - 1);
    if (bulkScopes > 0)
        return;
    flush(clock);
    finishRewriting();
}

// A mark already set when the file was loaded is left set.
void SharedFile::finishRewriting()
{
    if (bulkScopes == 0 && writable && header.incomplete() && !interruptedAtLoad)
        markRewriting(false);
}

// Setting the mark is synced at once, before the bulk writes anything. Clearing it waits until the
// index, memo and records are synced, so the mark is off only over complete data.
void SharedFile::markRewriting(bool on)
{
    header.setIncomplete(on);
    try {
        if (!on) {
            // Everything the bulk wrote must be on disk before the mark that vouches for it goes.
            if (mdx)
                mdx->sync();
            if (memo)
                memo->sync();
            file->sync();
        }
        file->writeAt(kIncompleteOffset, header.bytes().data() + kIncompleteOffset, 1);
        file->sync();
    } catch (const base::IoError& e) {
        throw Error(Error::Kind::Io, "No se pudo escribir la tabla " + quoted(name) + ": " + e.what());
    }
}

void SharedFile::holdIndexWrites()
{
    if (mdx && bulkScopes > 0 && !indexBatch)
        indexBatch.emplace(*mdx);
}

// Read-only tables have nothing to write. Held index writes are flushed here so an error can be
// reported, but the batch stays while a bulk scope is open.
void SharedFile::flush(const base::Clock& clock)
{
    if (!writable)
        return;
    records->flush();
    if (modified)
        writeHeader(clock);
    if (!indexBatch)
        return;
    mdx->flush(); // the batch's own final write cannot report an error
    if (bulkScopes == 0)
        indexBatch.reset();
}

// When the stored date is already today and nothing else in the header changed, the header is not
// rewritten. records->flush() keeps the count on disk, so only the in-memory header is matched to
// it.
void SharedFile::persist(const base::Clock& clock, bool index)
{
    records->flush();
    if (modified) {
        if (headerChanged || header.lastUpdate() != clock.today()) {
            writeHeader(clock);
        } else {
            header.setRecordCount(records->count()); // the records' flush wrote the count
            modified = false;
        }
    }
    if (index && mdx)
        mdx->flush();
}

void SharedFile::writeHeader(const base::Clock& clock)
{
    header.setRecordCount(records->count());
    header.setLastUpdate(clock.today());
    try {
        file->writeAt(0, header.bytes().data(), header.headerLength());
        file->flush();
    } catch (const base::IoError& e) {
        throw Error(Error::Kind::Io, "No se pudo escribir la tabla " + quoted(name) + ": " + e.what());
    }
    modified = false;
    headerChanged = false;
}

namespace {

// Long enough for another workstation to finish a posting, short enough not to look hung.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(20);

} // namespace

// Polls the one-byte lock every 20 ms until it is taken or about two seconds pass, roughly a
// hundred tries. false means another holder kept it.
bool waitForRange(base::File& file, std::uint64_t offset)
{
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    while (!file.tryLockRange(offset, 1)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kLockRetry);
    }
    return true;
}

// Each record has its own lock byte counting down from kRecordLockBase: record 1 is one below it,
// record 2 two below.
void SharedFile::lockRecord(std::uint32_t recNo)
{
    if (!waitForRange(*file, kRecordLockBase - recNo))
        throw Error(Error::Kind::Locked, "El registro " + std::to_string(recNo) + " de la tabla " + quoted(name) +
                                             " lo está modificando otro usuario.");
}

void SharedFile::unlockRecord(std::uint32_t recNo)
{
    file->unlockRange(kRecordLockBase - recNo, 1);
}

void SharedFile::lockAppend()
{
    if (!waitForRange(*file, kAppendLockAt))
        throw Error(Error::Kind::Locked,
                    "Otro usuario está agregando registros a la tabla " + quoted(name) + "; intente de nuevo.");
}

void SharedFile::unlockAppend()
{
    file->unlockRange(kAppendLockAt, 1);
}

// Counted once by scanning every deletion byte through the record cache, then kept until reload()
// resets it.
std::uint32_t SharedFile::deletedCount()
{
    if (!deleted) {
        std::uint32_t n = 0;
        for (std::uint32_t r = 1; r <= records->count(); ++r)
            if (records->deletionFlag(r) == kDeleted)
                ++n;
        deleted = n;
    }
    return *deleted;
}

} // namespace store::dbf
