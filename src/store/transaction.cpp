#include "store/transaction.h"

#include "base/error.h"
#include "base/path.h"
#include "store/dbfshared.h"
#include "store/error.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>

namespace store {

// What a transaction holds for one file: the writes not yet in it, the size it will have, and
// the handle to write them through at commit (kept open so the file's locks stay with it).
struct TransactionalFileSystem::Overlay
{
    std::string path;
    std::shared_ptr<base::File> file;
    std::map<std::uint64_t, std::string> extents; // offset -> bytes, never overlapping
    std::uint64_t size = 0;                       // logical size while dirty
    std::uint64_t cut = UINT64_MAX;               // the shortest the file was cut to, if ever
    bool dirty = false;
    bool created = false; // the transaction created the file

    void start(std::uint64_t currentSize)
    {
        if (!dirty) {
            dirty = true;
            size = currentSize;
        }
    }

    void write(std::uint64_t offset, const char* data, std::size_t n)
    {
        if (n == 0)
            return;
        std::uint64_t end = offset + n;
        // A write inside an extent, or running on from its end, changes that extent in place: a
        // change of many records rewrites them one after another within one growing extent, and
        // folding a new copy of it for each would cost the square of its size.
        if (auto next = extents.upper_bound(offset); next != extents.begin()) {
            auto prev = std::prev(next);
            std::uint64_t prevEnd = prev->first + prev->second.size();
            if (offset <= prevEnd && (next == extents.end() || next->first >= end)) {
                if (offset == prevEnd) {
                    prev->second.append(data, n);
                } else {
                    if (end > prevEnd)
                        prev->second.resize(static_cast<std::size_t>(end - prev->first));
                    std::memcpy(prev->second.data() + (offset - prev->first), data, n);
                }
                size = std::max(size, end);
                return;
            }
        }
        std::string merged(data, n);
        std::uint64_t start = offset;
        // Fold every extent touching [offset, end) into one.
        auto it = extents.upper_bound(offset);
        if (it != extents.begin()) {
            auto prev = std::prev(it);
            if (prev->first + prev->second.size() >= offset)
                it = prev;
        }
        while (it != extents.end() && it->first <= end) {
            std::uint64_t eStart = it->first, eEnd = it->first + it->second.size();
            if (eStart < start) {
                merged.insert(0, it->second.substr(0, start - eStart));
                start = eStart;
            }
            if (eEnd > end) {
                merged.append(it->second.substr(end - eStart));
                end = eEnd;
            }
            it = extents.erase(it);
        }
        extents[start] = std::move(merged);
        size = std::max(size, offset + n);
    }

    void truncate(std::uint64_t newSize)
    {
        cut = std::min(cut, newSize);
        for (auto it = extents.begin(); it != extents.end();) {
            if (it->first >= newSize) {
                it = extents.erase(it);
                continue;
            }
            if (it->first + it->second.size() > newSize)
                it->second.resize(newSize - it->first);
            ++it;
        }
        size = newSize;
    }

    std::size_t read(std::uint64_t offset, char* buffer, std::size_t n)
    {
        if (offset >= size)
            return 0;
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size - offset));
        std::size_t got =
            offset >= cut
                ? 0
                : file->readAt(offset, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(n, cut - offset)));
        // Beyond the file's own end (grown by held writes, or cut then grown) reads as zeros.
        std::memset(buffer + got, 0, n - got);
        for (auto it = extents.lower_bound(offset) == extents.begin() ? extents.begin()
                                                                      : std::prev(extents.lower_bound(offset));
             it != extents.end() && it->first < offset + n; ++it) {
            std::uint64_t from = std::max(it->first, offset);
            std::uint64_t to = std::min<std::uint64_t>(it->first + it->second.size(), offset + n);
            if (from < to)
                std::memcpy(buffer + (from - offset), it->second.data() + (from - it->first), to - from);
        }
        return n;
    }

    void clear()
    {
        extents.clear();
        cut = UINT64_MAX;
        dirty = false;
        created = false;
    }
};

namespace {

class TransactionalFile : public base::File
{
public:
    TransactionalFile(TransactionalFileSystem& fs, std::shared_ptr<base::File> inner,
                      std::shared_ptr<TransactionalFileSystem::Overlay> overlay)
        : m_fs(fs), m_inner(std::move(inner)), m_overlay(std::move(overlay))
    {}

    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override
    {
        if (m_overlay->dirty)
            return m_overlay->read(offset, static_cast<char*>(buffer), n);
        return m_inner->readAt(offset, buffer, n);
    }
    void writeAt(std::uint64_t offset, const void* data, std::size_t n) override
    {
        if (!m_fs.active()) {
            m_inner->writeAt(offset, data, n);
            return;
        }
        hold();
        m_overlay->write(offset, static_cast<const char*>(data), n);
    }
    std::uint64_t size() override { return m_overlay->dirty ? m_overlay->size : m_inner->size(); }
    void truncate(std::uint64_t size) override
    {
        if (!m_fs.active()) {
            m_inner->truncate(size);
            return;
        }
        hold();
        m_overlay->truncate(size);
    }
    void flush() override
    {
        if (!m_overlay->dirty)
            m_inner->flush();
    }
    void sync() override
    {
        if (!m_overlay->dirty)
            m_inner->sync();
    }
    bool tryLockRange(std::uint64_t offset, std::uint64_t length) override
    {
        return m_inner->tryLockRange(offset, length);
    }
    void unlockRange(std::uint64_t offset, std::uint64_t length) override { m_inner->unlockRange(offset, length); }

private:
    void hold()
    {
        if (!m_overlay->dirty) {
            m_overlay->start(m_inner->size());
            m_overlay->file = m_inner;
        }
    }

    TransactionalFileSystem& m_fs;
    std::shared_ptr<base::File> m_inner;
    std::shared_ptr<TransactionalFileSystem::Overlay> m_overlay;
};

template <typename T> void putLE(std::string& out, T v)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
}

template <typename T> T getLE(const std::string& in, std::size_t pos)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    return static_cast<T>(v);
}

std::uint64_t fnv1a(const std::string& bytes)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

enum Kind : std::uint8_t
{
    kOriginalBytes = 1,
    kOriginalLength = 2,
    kDidNotExist = 3,
};

std::string journalPath(const std::string& folder)
{
    return folder + "/" + kJournalName;
}

std::string nameInJournal(const std::string& folder, const std::string& path)
{
    std::string prefix = folder + "/";
    return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

std::string pathFromJournal(const std::string& folder, const std::string& name)
{
    return !name.empty() && name[0] == '/' ? name : folder + "/" + name;
}

struct JournalEntry
{
    Kind kind;
    std::string name;
    std::uint64_t offset = 0; // or the original length
    std::string bytes;
};

void putName(std::string& out, const std::string& name)
{
    putLE<std::uint16_t>(out, static_cast<std::uint16_t>(name.size()));
    out += name;
}

std::string encodeJournal(const std::vector<JournalEntry>& entries)
{
    std::string out = "KXJ1";
    putLE<std::uint32_t>(out, static_cast<std::uint32_t>(entries.size()));
    for (const JournalEntry& e : entries) {
        out.push_back(static_cast<char>(e.kind));
        putName(out, e.name);
        if (e.kind == kOriginalBytes) {
            putLE<std::uint64_t>(out, e.offset);
            putLE<std::uint32_t>(out, static_cast<std::uint32_t>(e.bytes.size()));
            out += e.bytes;
        } else if (e.kind == kOriginalLength) {
            putLE<std::uint64_t>(out, e.offset);
        }
    }
    putLE<std::uint64_t>(out, fnv1a(out));
    out += "END!";
    return out;
}

// Nothing when the journal is incomplete or damaged.
std::optional<std::vector<JournalEntry>> decodeJournal(const std::string& data)
{
    if (data.size() < 20 || data.compare(0, 4, "KXJ1") != 0 || data.compare(data.size() - 4, 4, "END!") != 0)
        return std::nullopt;
    std::string body = data.substr(0, data.size() - 12);
    if (getLE<std::uint64_t>(data, data.size() - 12) != fnv1a(body))
        return std::nullopt;
    std::vector<JournalEntry> out;
    std::size_t pos = 4;
    std::uint32_t count = getLE<std::uint32_t>(body, pos);
    pos += 4;
    auto need = [&](std::size_t n) { return pos + n <= body.size(); };
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!need(3))
            return std::nullopt;
        JournalEntry e;
        e.kind = static_cast<Kind>(body[pos]);
        std::uint16_t nameLength = getLE<std::uint16_t>(body, pos + 1);
        pos += 3;
        if (!need(nameLength))
            return std::nullopt;
        e.name = body.substr(pos, nameLength);
        pos += nameLength;
        if (e.kind == kOriginalBytes) {
            if (!need(12))
                return std::nullopt;
            e.offset = getLE<std::uint64_t>(body, pos);
            std::uint32_t n = getLE<std::uint32_t>(body, pos + 8);
            pos += 12;
            if (!need(n))
                return std::nullopt;
            e.bytes = body.substr(pos, n);
            pos += n;
        } else if (e.kind == kOriginalLength) {
            if (!need(8))
                return std::nullopt;
            e.offset = getLE<std::uint64_t>(body, pos);
            pos += 8;
        } else if (e.kind != kDidNotExist) {
            return std::nullopt;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Puts the original bytes and lengths back and syncs each file. Throws on failure.
void rollBack(base::FileSystem& fs, const std::string& folder, const std::vector<JournalEntry>& entries)
{
    std::map<std::string, std::unique_ptr<base::File>> files;
    auto fileOf = [&](const std::string& name) -> base::File* {
        std::string path = pathFromJournal(folder, name);
        auto it = files.find(path);
        if (it == files.end()) {
            if (!fs.exists(path))
                return nullptr;
            it = files.emplace(path, fs.open(path, base::OpenMode::ReadWrite)).first;
        }
        return it->second.get();
    };
    for (const JournalEntry& e : entries) {
        if (e.kind == kOriginalBytes) {
            if (base::File* f = fileOf(e.name))
                f->writeAt(e.offset, e.bytes.data(), e.bytes.size());
        }
    }
    for (const JournalEntry& e : entries) {
        if (e.kind == kOriginalLength) {
            if (base::File* f = fileOf(e.name))
                f->truncate(e.offset);
        }
    }
    for (auto& [path, file] : files)
        file->sync();
    files.clear();
    for (const JournalEntry& e : entries)
        if (e.kind == kDidNotExist) {
            std::string path = pathFromJournal(folder, e.name);
            if (fs.exists(path))
                fs.remove(path);
        }
}

} // namespace

TransactionalFileSystem::TransactionalFileSystem(base::FileSystem& inner) : m_inner(inner)
{}

TransactionalFileSystem::~TransactionalFileSystem() = default;

std::shared_ptr<TransactionalFileSystem::Overlay> TransactionalFileSystem::overlayFor(const std::string& path)
{
    std::string key = m_inner.canonicalPath(path);
    auto& slot = m_overlays[key];
    if (!slot) {
        slot = std::make_shared<Overlay>();
        slot->path = key;
    }
    return slot;
}

std::unique_ptr<base::File> TransactionalFileSystem::wrap(std::unique_ptr<base::File> inner, const std::string& path,
                                                          bool created)
{
    if (!inner)
        return nullptr;
    auto overlay = overlayFor(path);
    std::shared_ptr<base::File> shared(std::move(inner));
    if (created && m_active && !overlay->dirty) {
        overlay->start(0);
        overlay->file = shared;
        overlay->created = true;
    }
    return std::make_unique<TransactionalFile>(*this, shared, overlay);
}

// Inside a transaction a file is never emptied or made by the open itself: "create" becomes a
// held truncation to zero, so an abandoned transaction leaves the old file as it was.

std::unique_ptr<base::File> TransactionalFileSystem::open(const std::string& path, base::OpenMode mode)
{
    if (m_active && mode == base::OpenMode::Create) {
        bool existed = m_inner.exists(path);
        if (!existed) {
            noteCreation(path);
            m_inner.open(path, base::OpenMode::Create); // an empty file, removed by a rollback
        }
        auto file = wrap(m_inner.open(path, base::OpenMode::ReadWrite), path, !existed);
        file->truncate(0);
        return file;
    }
    return wrap(m_inner.open(path, mode), path, false);
}

std::unique_ptr<base::File> TransactionalFileSystem::openExclusive(const std::string& path, base::OpenMode mode)
{
    bool existed = mode != base::OpenMode::Create || m_inner.exists(path);
    if (m_active && mode == base::OpenMode::Create) {
        if (!existed) {
            noteCreation(path);
            m_inner.open(path, base::OpenMode::Create);
        }
        auto file = wrap(m_inner.openExclusive(path, base::OpenMode::ReadWrite), path, !existed);
        if (file)
            file->truncate(0);
        return file;
    }
    return wrap(m_inner.openExclusive(path, mode), path, false);
}

std::unique_ptr<base::File> TransactionalFileSystem::openShared(const std::string& path, base::OpenMode mode)
{
    if (m_active && mode == base::OpenMode::Create) {
        bool existed = m_inner.exists(path);
        if (!existed) {
            noteCreation(path);
            m_inner.open(path, base::OpenMode::Create);
        }
        auto file = wrap(m_inner.openShared(path, base::OpenMode::ReadWrite), path, !existed);
        if (file)
            file->truncate(0);
        return file;
    }
    return wrap(m_inner.openShared(path, mode), path, false);
}

namespace {
// Puts right what a change that could not finish left beside the data: rolls its journal back and
// removes the files it created that are still empty. The caller holds the company lock.
bool recoverHeld(base::FileSystem& fs, const std::string& folder)
{
    std::string path = journalPath(folder);
    std::string creations = folder + "/" + kCreationsName;
    bool undone = false;
    if (fs.exists(path)) {
        auto entries = decodeJournal(fs.readAll(path));
        if (entries)
            rollBack(fs, folder, *entries);
        fs.remove(path);
        undone = entries.has_value();
    }
    if (fs.exists(creations)) {
        // Only a file still empty was never committed: a commit writes at least a header.
        std::string names = fs.readAll(creations);
        std::size_t at = 0;
        while (at < names.size()) {
            std::size_t end = names.find('\n', at);
            if (end == std::string::npos)
                break; // a name whose line was never finished: its file was not made yet
            std::string file = pathFromJournal(folder, names.substr(at, end - at));
            at = end + 1;
            if (fs.exists(file) && fs.open(file, base::OpenMode::Read)->size() == 0) {
                fs.remove(file);
                undone = true;
            }
        }
        fs.remove(creations);
    }
    fs.syncDirectory(folder);
    return undone;
}
} // namespace

void TransactionalFileSystem::begin(const std::string& folder, int waitMs)
{
    if (m_active)
        throw std::logic_error("transaction already open");
    std::string canonical = m_inner.canonicalPath(folder);
    std::string lockPath = canonical + "/" + kCompanyLockName;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        m_companyLock = m_inner.openExclusive(lockPath, base::OpenMode::Create);
        if (m_companyLock)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            throw Error(Error::Kind::Locked, "Otra estación está guardando datos de la empresa en este momento (" +
                                                 canonical + "). Intente de nuevo en unos segundos.");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A journal found once the company is ours is a change that failed and could not be undone at
    // once (the disk was failing, or its process died): it is rolled back before anything is read
    // or written, or this transaction's journal would be written over it.
    try {
        if (m_inner.exists(journalPath(canonical)) || m_inner.exists(canonical + "/" + kCreationsName))
            recoverHeld(m_inner, canonical);
    } catch (...) {
        m_companyLock.reset();
        throw;
    }
    m_active = true;
    m_folder = canonical;
}

void TransactionalFileSystem::abort()
{
    bool leftovers = false;
    for (auto& [path, overlay] : m_overlays) {
        if (overlay->dirty && overlay->created && m_inner.exists(path)) {
            try {
                m_inner.remove(path);
            } catch (const std::exception&) {
                leftovers = true; // the list of creations stays: the next open removes it
            }
        }
        overlay->clear();
        overlay->file.reset();
    }
    if (!leftovers)
        clearCreations();
    m_creations.reset();
    m_active = false;
    m_companyLock.reset();
}

void TransactionalFileSystem::noteCreation(const std::string& path)
{
    const std::string list = m_folder + "/" + kCreationsName;
    bool first = !m_creations;
    if (first) {
        m_creations = m_inner.open(list, base::OpenMode::Create);
        m_creationsLength = 0;
    }
    std::string line = nameInJournal(m_folder, m_inner.canonicalPath(path)) + "\n";
    m_creations->writeAt(m_creationsLength, line.data(), line.size());
    m_creationsLength += line.size();
    m_creations->sync();
    if (first)
        m_inner.syncDirectory(m_folder);
}

void TransactionalFileSystem::clearCreations() noexcept
{
    if (!m_creations)
        return;
    m_creations.reset();
    try {
        m_inner.remove(m_folder + "/" + kCreationsName);
    } catch (...) {
        // The next open finds the list and removes only files still empty.
    }
}

namespace {

bool isIndexOrMemo(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".mdx" || ext == ".dbt";
}

// The update locks a commit holds, let go when it ends however it ends.
class UpdateLocks
{
public:
    UpdateLocks() = default;
    UpdateLocks(const UpdateLocks&) = delete;
    UpdateLocks& operator=(const UpdateLocks&) = delete;
    ~UpdateLocks() { release(); }
    // Before the files are closed.
    void release() noexcept
    {
        for (base::File* f : m_held)
            f->unlockRange(dbf::kUpdateLockAt, 1);
        m_held.clear();
    }
    bool take(base::File& file)
    {
        if (!dbf::waitForRange(file, dbf::kUpdateLockAt))
            return false;
        m_held.push_back(&file);
        return true;
    }

private:
    std::vector<base::File*> m_held;
};

} // namespace

void TransactionalFileSystem::commit()
{
    if (!m_active)
        throw std::logic_error("no transaction open");
    std::vector<Overlay*> dirty;
    for (auto& [path, overlay] : m_overlays)
        if (overlay->dirty)
            dirty.push_back(overlay.get());
    if (dirty.empty()) {
        clearCreations();
        m_active = false;
        m_companyLock.reset();
        return;
    }

    // Another dBase program updates an index or a memo file only while it holds the file's update
    // lock; ours are written only here, so here is where the lock is held.
    UpdateLocks locks;
    for (Overlay* o : dirty)
        if (!o->created && isIndexOrMemo(o->path) && !locks.take(*o->file)) {
            std::string busy = base::fileName(o->path);
            locks.release();
            abort();
            throw Error(Error::Kind::Locked,
                        "Otro programa está modificando el archivo \"" + busy + "\"; intente de nuevo.");
        }

    // 1. The journal: what every region held before, and every file's length.
    std::vector<JournalEntry> entries;
    try {
        for (Overlay* o : dirty) {
            std::string name = nameInJournal(m_folder, o->path);
            if (o->created) {
                entries.push_back({kDidNotExist, name, 0, {}});
                continue;
            }
            std::uint64_t length = o->file->size();
            entries.push_back({kOriginalLength, name, length, {}});
            if (o->cut < length) {
                // Bytes a cut throws away come back only from the journal.
                std::string original(static_cast<std::size_t>(length - o->cut), '\0');
                original.resize(o->file->readAt(o->cut, original.data(), original.size()));
                entries.push_back({kOriginalBytes, name, o->cut, std::move(original)});
            }
            for (const auto& [offset, bytes] : o->extents) {
                if (offset >= std::min(length, o->cut))
                    continue;
                std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), std::min(length, o->cut) - offset));
                std::string original(n, '\0');
                original.resize(o->file->readAt(offset, original.data(), n));
                entries.push_back({kOriginalBytes, name, offset, std::move(original)});
            }
        }
        auto journal = m_inner.open(journalPath(m_folder), base::OpenMode::Create);
        std::string encoded = encodeJournal(entries);
        journal->writeAt(0, encoded.data(), encoded.size());
        journal->sync();
        journal.reset();
        m_inner.syncDirectory(m_folder);
    } catch (...) {
        try {
            if (m_inner.exists(journalPath(m_folder)))
                m_inner.remove(journalPath(m_folder));
        } catch (...) {
            // An incomplete journal is deleted at the next open without touching anything.
        }
        locks.release();
        abort();
        throw;
    }

    // 2. The changes, then 3. the journal goes.
    try {
        for (Overlay* o : dirty) {
            if (o->cut < o->file->size())
                o->file->truncate(o->cut);
            for (const auto& [offset, bytes] : o->extents)
                o->file->writeAt(offset, bytes.data(), bytes.size());
            if (o->file->size() != o->size)
                o->file->truncate(o->size);
        }
        for (Overlay* o : dirty)
            o->file->sync();
        m_inner.remove(journalPath(m_folder));
    } catch (...) {
        try {
            rollBack(m_inner, m_folder, entries);
            m_inner.remove(journalPath(m_folder));
        } catch (...) {
            // The journal stays: the next open of the company rolls it back.
        }
        for (Overlay* o : dirty)
            o->created = false; // the rollback removed it, or the journal will
        locks.release();
        abort();
        throw;
    }
    // The journal is gone, so the change is made: every table was synced before. Undoing it now,
    // with no journal to finish an interrupted undo, could leave tables half old and half new, and
    // telling the person it failed would have it entered twice. The folder is synced again by the
    // next change's journal.
    try {
        m_inner.syncDirectory(m_folder);
    } catch (...) {
    }
    locks.release();
    for (Overlay* o : dirty) {
        o->clear();
        o->file.reset();
    }
    clearCreations();
    m_active = false;
    m_companyLock.reset();
}

Transaction::Transaction(base::FileSystem& fs, const std::string& folder)
    : m_fs(dynamic_cast<TransactionalFileSystem*>(&fs))
{
    if (!m_fs)
        return;
    m_fs->begin(folder);
    // What the open tables cached may be older than what another workstation wrote before it
    // released the company lock.
    try {
        dbf::reloadOpenFiles(*m_fs);
    } catch (...) {
        m_fs->abort();
        throw;
    }
}

Transaction::~Transaction()
{
    if (m_fs && !m_done) {
        m_fs->abort();
        forgetHeldChanges();
    }
}

void Transaction::commit()
{
    m_done = true;
    if (!m_fs)
        return;
    try {
        m_fs->commit();
    } catch (...) {
        forgetHeldChanges();
        throw;
    }
}

void Transaction::forgetHeldChanges() noexcept
{
    // The open tables cached the changes the files never received.
    try {
        dbf::reloadOpenFiles(*m_fs);
    } catch (...) {
        // A table that cannot be read again fails at its next use, with its own message.
    }
}

bool recoverJournal(base::FileSystem& fs, const std::string& folder)
{
    std::string path = journalPath(folder);
    std::string creations = folder + "/" + kCreationsName;
    if (!fs.exists(path) && !fs.exists(creations))
        return false;
    // The journal of a workstation that holds the company is not left behind: that workstation
    // is writing its commit now. Rolling it back from here (a login at that moment) would undo a
    // posting that then reports success; only a journal nobody holds the company for is recovered.
    auto lock = fs.openExclusive(fs.canonicalPath(folder) + "/" + kCompanyLockName, base::OpenMode::Create);
    if (!lock)
        return false;
    return recoverHeld(fs, folder);
}

} // namespace store
