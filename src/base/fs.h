#pragma once
// Every file the program touches goes through FileSystem, so tests can run on memory and
// inject faults (a full disk, a file that vanishes) without touching the real disk.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace base {

class File
{
public:
    virtual ~File() = default;
    // Reads up to n bytes at offset; returns how many were read (short at end of file).
    virtual std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) = 0;
    virtual void writeAt(std::uint64_t offset, const void* data, std::size_t n) = 0;
    virtual std::uint64_t size() = 0;
    virtual void truncate(std::uint64_t size) = 0;
    virtual void flush() = 0;
    // Waits until what was written is on the disk itself (fdatasync), not only handed to the
    // system: what a commit relies on.
    virtual void sync() {}
    // A byte-range lock held through this handle only (as dBase programs lock regions beyond the
    // end of the data, so the locks never block reading). False while another handle or process
    // holds an overlapping one; a file that cannot be locked (read-only, in memory) answers true.
    virtual bool tryLockRange(std::uint64_t /*offset*/, std::uint64_t /*length*/) { return true; }
    virtual void unlockRange(std::uint64_t /*offset*/, std::uint64_t /*length*/) {}
};

enum class OpenMode
{
    Read,      // existing file, read only
    ReadWrite, // existing file
    Create,    // created or emptied, read and write
};

class FileSystem
{
public:
    virtual ~FileSystem() = default;
    // Throws IoError when the file cannot be opened in that mode.
    virtual std::unique_ptr<File> open(const std::string& path, OpenMode mode) = 0;
    // Takes an exclusive advisory lock for the life of the returned object; null when another
    // process holds it.
    virtual std::unique_ptr<File> openExclusive(const std::string& path, OpenMode mode) { return open(path, mode); }
    // Takes a shared advisory lock for the life of the returned object (many holders at once);
    // null when another holder has the exclusive lock.
    virtual std::unique_ptr<File> openShared(const std::string& path, OpenMode mode) { return open(path, mode); }
    virtual bool exists(const std::string& path) = 0;
    virtual bool isDirectory(const std::string& path) = 0;
    // Names (not paths) of the entries of a folder; empty when the folder does not exist.
    virtual std::vector<std::string> list(const std::string& dir) = 0;
    virtual void remove(const std::string& path) = 0;
    virtual void rename(const std::string& from, const std::string& to) = 0;
    virtual void makeDirectories(const std::string& path) = 0;
    // Restricts a file to its owner (keys live in some of the program's files).
    virtual void makePrivate(const std::string& /*path*/) {}
    // Makes the creation, renaming and removal of the folder's files durable.
    virtual void syncDirectory(const std::string& /*path*/) {}
    // One spelling per file, for telling whether two paths open the same file: the real disk
    // resolves links, "." and ".." and makes the path absolute; other file systems only tidy it.
    virtual std::string canonicalPath(const std::string& path);

    std::string readAll(const std::string& path);
    void writeAll(const std::string& path, const std::string& data);

    // The process-wide file system of the real disk.
    static FileSystem& real();
};

// Files kept in memory; folders exist implicitly as prefixes, or explicitly once made.
class MemoryFileSystem : public FileSystem
{
public:
    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;
    bool exists(const std::string& path) override;
    bool isDirectory(const std::string& path) override;
    std::vector<std::string> list(const std::string& dir) override;
    void remove(const std::string& path) override;
    void rename(const std::string& from, const std::string& to) override;
    void makeDirectories(const std::string& path) override;

private:
    friend class MemoryFile;
    std::map<std::string, std::shared_ptr<std::string>> m_files;
    std::map<std::string, bool> m_dirs;
};

// Wraps another file system and fails chosen operations, for tests of error paths.
class FaultFileSystem : public FileSystem
{
public:
    explicit FaultFileSystem(FileSystem& inner) : m_inner(inner) {}
    // After this many more successful writes, every write fails as a full disk does.
    void failWritesAfter(int writes) { m_writesLeft = writes; }
    // After this many more successful changes (writes, syncs, truncations, renames, removals),
    // every change fails: the disk or the process is gone from there on.
    void failChangesAfter(int changes) { m_changesLeft = changes; }
    int changesMade() const { return m_changesMade; }

    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;
    bool exists(const std::string& path) override { return m_inner.exists(path); }
    bool isDirectory(const std::string& path) override { return m_inner.isDirectory(path); }
    std::vector<std::string> list(const std::string& dir) override { return m_inner.list(dir); }
    void remove(const std::string& path) override;
    void rename(const std::string& from, const std::string& to) override;
    void makeDirectories(const std::string& path) override { m_inner.makeDirectories(path); }
    void makePrivate(const std::string& path) override { m_inner.makePrivate(path); }
    void syncDirectory(const std::string& path) override;
    std::string canonicalPath(const std::string& path) override { return m_inner.canonicalPath(path); }
    std::unique_ptr<File> openExclusive(const std::string& path, OpenMode mode) override;

private:
    friend class FaultFile;
    bool takeWrite();
    void takeChange(const char* what);
    int m_changesLeft = -1;
    int m_changesMade = 0;
    FileSystem& m_inner;
    int m_writesLeft = -1;
};

} // namespace base
