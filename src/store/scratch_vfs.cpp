/*
 * Gives SQLite a VFS whose files are base::File objects reached through a base::FileSystem.
 * ScratchVfs::Impl fills an sqlite3_vfs. Its xOpen builds a VfsFile inside the buffer SQLite
 * allocates and points it at kFileMethods, whose functions forward to that file and turn
 * exceptions into result codes through guarded. Main database files also share a process-wide lock
 * table, keyed by file system and path and guarded by one mutex. Nameless temporary files go to an
 * in-memory file system owned by the Impl.
 */
#include "store/scratch_vfs.h"

#include "base/fs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

namespace store {

namespace {

// SQLite's file locks between connections of this process. Several tables may open one file
// (two windows, a copy), and the file systems behind this VFS have no locks of their own.
// The levels follow SQLite: NONE < SHARED < RESERVED < PENDING < EXCLUSIVE; one connection at a
// time holds RESERVED or above.
struct LockState
{
    int sharedHolders = 0; // connections at SHARED or above
    const void* writer = nullptr;
    // The writer's level, read by SHARED requests so new readers are refused once it reaches
    // PENDING.
    int writerLevel = SQLITE_LOCK_NONE;
};

std::mutex& lockMutex()
{
    static std::mutex m;
    return m;
}

// Keyed by file system address and path, so equal paths on different file systems never share a
// lock; stateOf creates an entry and fileUnlock erases it once idle.
std::map<std::pair<const void*, std::string>, LockState>& lockTable()
{
    static std::map<std::pair<const void*, std::string>, LockState> t;
    return t;
}

struct VfsFile
{
    sqlite3_file base; // must come first: SQLite sees a sqlite3_file*
    std::unique_ptr<base::File> file;
    base::FileSystem* fs = nullptr;
    std::string path;
    bool deleteOnClose = false;
    bool locks = false; // main database files take part in locking
    int level = SQLITE_LOCK_NONE;
};

VfsFile* self(sqlite3_file* f)
{
    return reinterpret_cast<VfsFile*>(f);
}

// Exceptions must not unwind through SQLite's C frames, so any that escapes body becomes a result
// code: SQLITE_NOMEM for std::bad_alloc, the caller's failure code otherwise.
template <typename F> int guarded(int failure, F&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    } catch (...) {
        return failure;
    }
}

LockState& stateOf(VfsFile* f)
{
    return lockTable()[{f->fs, f->path}];
}

// Example: A and B both hold SHARED (sharedHolders 2). A asks EXCLUSIVE, becomes writer at PENDING
// and gets SQLITE_BUSY. New readers and B's RESERVED are now refused. Once B drops to NONE
// (holders 1), A's retry starts from PENDING, skips the SHARED step and reaches EXCLUSIVE.
int fileLock(sqlite3_file* file, int level)
{
    VfsFile* f = self(file);
    // Requests at or below the held level, and every request on non-main files, only raise the
    // recorded level.
    if (!f->locks || level <= f->level) {
        f->level = std::max(f->level, level);
        return SQLITE_OK;
    }
    std::lock_guard<std::mutex> guard(lockMutex());
    LockState& s = stateOf(f);
    if (f->level == SQLITE_LOCK_NONE) { // to SHARED
        if (s.writer && s.writer != f && s.writerLevel >= SQLITE_LOCK_PENDING)
            return SQLITE_BUSY;
        ++s.sharedHolders;
        f->level = SQLITE_LOCK_SHARED;
        if (level == SQLITE_LOCK_SHARED)
            return SQLITE_OK;
    }
    // RESERVED and above belong to one connection, even while that one is only RESERVED.
    if (s.writer && s.writer != f)
        return SQLITE_BUSY;
    s.writer = f;
    if (level == SQLITE_LOCK_RESERVED) {
        s.writerLevel = f->level = SQLITE_LOCK_RESERVED;
        return SQLITE_OK;
    }
    // EXCLUSIVE: go through PENDING, which keeps new readers out while the others finish.
    s.writerLevel = f->level = SQLITE_LOCK_PENDING;
    // This connection counts as one holder; more means other readers remain, so it waits at
    // PENDING for SQLite to retry.
    if (s.sharedHolders > 1)
        return SQLITE_BUSY;
    s.writerLevel = f->level = SQLITE_LOCK_EXCLUSIVE;
    return SQLITE_OK;
}

// Any drop below the held level frees the writer slot; a drop to NONE also gives up the shared
// hold.
int fileUnlock(sqlite3_file* file, int level)
{
    VfsFile* f = self(file);
    if (!f->locks || level >= f->level) {
        return SQLITE_OK;
    }
    std::lock_guard<std::mutex> guard(lockMutex());
    LockState& s = stateOf(f);
    if (s.writer == f) {
        s.writer = nullptr;
        s.writerLevel = SQLITE_LOCK_NONE;
    }
    if (level == SQLITE_LOCK_NONE && f->level >= SQLITE_LOCK_SHARED)
        --s.sharedHolders;
    f->level = level;
    if (s.sharedHolders == 0 && !s.writer)
        lockTable().erase({f->fs, f->path});
    return SQLITE_OK;
}

// Uses find rather than stateOf so asking never creates an entry; any writer, this connection
// included, counts.
int fileCheckReserved(sqlite3_file* file, int* out)
{
    VfsFile* f = self(file);
    std::lock_guard<std::mutex> guard(lockMutex());
    auto it = lockTable().find({f->fs, f->path});
    *out = it != lockTable().end() && it->second.writer != nullptr;
    return SQLITE_OK;
}

// The lock is released first. The destructor then runs by hand, because VfsFile was built with
// placement new in memory that SQLite frees itself.
int fileClose(sqlite3_file* file)
{
    VfsFile* f = self(file);
    fileUnlock(file, SQLITE_LOCK_NONE);
    int rc = guarded(SQLITE_IOERR_CLOSE, [&] {
        f->file.reset();
        if (f->deleteOnClose)
            f->fs->remove(f->path);
        return SQLITE_OK;
    });
    f->~VfsFile();
    return rc;
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return guarded(SQLITE_IOERR_READ, [&] {
        auto n = static_cast<std::size_t>(amount);
        std::size_t got = self(file)->file->readAt(static_cast<std::uint64_t>(offset), buffer, n);
        // Example: a 4096-byte read at offset 8192 of a 10000-byte file gets 1808 bytes; the other
        // 2288 are zeroed.
        if (got < n) {
            // SQLite wants the rest zeroed on a short read.
            std::memset(static_cast<char*>(buffer) + got, 0, n - got);
            return SQLITE_IOERR_SHORT_READ;
        }
        return SQLITE_OK;
    });
}

int fileWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    return guarded(SQLITE_IOERR_WRITE, [&] {
        self(file)->file->writeAt(static_cast<std::uint64_t>(offset), data, static_cast<std::size_t>(amount));
        return SQLITE_OK;
    });
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return guarded(SQLITE_IOERR_TRUNCATE, [&] {
        self(file)->file->truncate(static_cast<std::uint64_t>(size));
        return SQLITE_OK;
    });
}

int fileSync(sqlite3_file* file, int)
{
    return guarded(SQLITE_IOERR_FSYNC, [&] {
        self(file)->file->flush();
        return SQLITE_OK;
    });
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return guarded(SQLITE_IOERR_FSTAT, [&] {
        *size = static_cast<sqlite3_int64>(self(file)->file->size());
        return SQLITE_OK;
    });
}

int fileControl(sqlite3_file*, int, void*)
{
    return SQLITE_NOTFOUND;
}

int fileSectorSize(sqlite3_file*)
{
    return 512;
}

int fileDeviceCharacteristics(sqlite3_file*)
{
    return 0;
}

// Version 1: the six trailing shared-memory and memory-map entries are null, and SQLite does not
// call them.
const sqlite3_io_methods kFileMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReserved,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Gives each ScratchVfs a distinct registered name while several are alive.
std::atomic<unsigned> g_vfsCounter{0};

} // namespace

struct ScratchVfs::Impl
{
    // pAppData points back to this Impl, which is how each static callback finds its state.
    sqlite3_vfs vfs{};
    std::string name;
    base::FileSystem* fs = nullptr;
    base::MemoryFileSystem temps; // SQLite's nameless temporary files
    unsigned tempCounter = 0;
    sqlite3_vfs* fallback = nullptr;

    static Impl* of(sqlite3_vfs* v) { return static_cast<Impl*>(v->pAppData); }

    // VfsFile is built with placement new in SQLite's buffer of szOsFile bytes. pMethods stays
    // null until success, so SQLite skips fileClose on failure and the destructor runs here
    // instead.
    static int open(sqlite3_vfs* v, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        Impl* impl = of(v);
        file->pMethods = nullptr;
        auto* f = new (file) VfsFile();
        int rc = guarded(SQLITE_CANTOPEN, [&] {
            if (name) {
                f->fs = impl->fs;
                f->path = name;
            } else {
                f->fs = &impl->temps;
                f->path = "temp-" + std::to_string(++impl->tempCounter);
            }
            // Temporary files are always deleted on close; named ones only when SQLite asks.
            f->deleteOnClose = (flags & SQLITE_OPEN_DELETEONCLOSE) != 0 || !name;
            f->locks = (flags & SQLITE_OPEN_MAIN_DB) != 0;
            bool readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
            // An existing file opens read-only or read-write per the flags; a missing one is
            // created only with SQLITE_OPEN_CREATE.
            if (f->fs->exists(f->path))
                f->file = f->fs->open(f->path, readOnly ? base::OpenMode::Read : base::OpenMode::ReadWrite);
            else if (flags & SQLITE_OPEN_CREATE)
                f->file = f->fs->open(f->path, base::OpenMode::Create);
            else
                return SQLITE_CANTOPEN;
            return f->file ? SQLITE_OK : SQLITE_CANTOPEN;
        });
        if (rc != SQLITE_OK) {
            f->~VfsFile();
            return rc;
        }
        if (outFlags)
            *outFlags = flags;
        file->pMethods = &kFileMethods;
        return SQLITE_OK;
    }

    static int remove(sqlite3_vfs* v, const char* name, int)
    {
        return guarded(SQLITE_IOERR_DELETE, [&] {
            of(v)->fs->remove(name);
            return SQLITE_OK;
        });
    }

    static int access(sqlite3_vfs* v, const char* name, int, int* out)
    {
        return guarded(SQLITE_IOERR_ACCESS, [&] {
            *out = of(v)->fs->exists(name) ? 1 : 0;
            return SQLITE_OK;
        });
    }

    // Names are used as given; size counts the terminator, so a name of exactly size characters is
    // refused.
    static int fullPathname(sqlite3_vfs*, const char* name, int size, char* out)
    {
        if (static_cast<int>(std::strlen(name)) >= size)
            return SQLITE_CANTOPEN;
        std::strcpy(out, name);
        return SQLITE_OK;
    }

    static int randomness(sqlite3_vfs* v, int n, char* out)
    {
        return of(v)->fallback->xRandomness(of(v)->fallback, n, out);
    }
    static int sleep(sqlite3_vfs* v, int micro) { return of(v)->fallback->xSleep(of(v)->fallback, micro); }
    static int currentTime(sqlite3_vfs* v, double* out) { return of(v)->fallback->xCurrentTime(of(v)->fallback, out); }
    static int lastError(sqlite3_vfs*, int, char*) { return 0; }
};

ScratchVfs::ScratchVfs(base::FileSystem& fs) : m_impl(std::make_unique<Impl>())
{
    Impl& i = *m_impl;
    i.fs = &fs;
    i.fallback = sqlite3_vfs_find(nullptr);
    // The string lives in Impl so zName stays valid while registered.
    i.name = "kaldex-" + std::to_string(++g_vfsCounter);
    i.vfs.iVersion = 1;
    i.vfs.szOsFile = sizeof(VfsFile);
    i.vfs.mxPathname = 1024;
    i.vfs.zName = i.name.c_str();
    i.vfs.pAppData = &i;
    i.vfs.xOpen = Impl::open;
    i.vfs.xDelete = Impl::remove;
    i.vfs.xAccess = Impl::access;
    i.vfs.xFullPathname = Impl::fullPathname;
    i.vfs.xRandomness = Impl::randomness;
    i.vfs.xSleep = Impl::sleep;
    i.vfs.xCurrentTime = Impl::currentTime;
    i.vfs.xGetLastError = Impl::lastError;
    // 0: not made the default, so only connections naming this VFS use it.
    sqlite3_vfs_register(&i.vfs, 0);
}

ScratchVfs::~ScratchVfs()
{
    // Database::close closes its connection before resetting its ScratchVfs.
    sqlite3_vfs_unregister(&m_impl->vfs);
}

const char* ScratchVfs::name() const
{
    return m_impl->name.c_str();
}

} // namespace store
