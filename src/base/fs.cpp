/*
 * Implements the File and FileSystem interfaces three ways. The first works on the real disk
 * through POSIX calls, the second in memory as a map of shared strings, and the third wraps
 * another file system to count and fail changes in tests. PosixFile repeats pread and pwrite until
 * every byte has moved, retries on EINTR, and turns errno into IoError text prefixed with the
 * path. MemoryFile handles share their file's string with the map, so one handle's writes are seen
 * by the others and by later opens. FaultFile forwards to an inner file after asking its owning
 * FaultFileSystem for budget, so the counters span every file that wrapper opened.
 */
#include "base/fs.h"

#include "base/error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

// Must run right after the failing call, before anything can change errno.
std::string errnoMessage(const std::string& path)
{
    return path + ": " + std::strerror(errno);
}

// Owns the descriptor and closes it when destroyed. The path serves only the error messages.
class PosixFile : public File
{
public:
    PosixFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~PosixFile() override { ::close(m_fd); }

    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override
    {
        std::size_t done = 0;
        while (done < n) {
            // pread may return fewer bytes than asked for. The loop resumes at the advanced
            // offset, and a return of 0 means end of file, which yields the short count the
            // interface allows.
            ssize_t r = ::pread(m_fd, static_cast<char*>(buffer) + done, n - done, static_cast<off_t>(offset + done));
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                throw IoError(errnoMessage(m_path));
            }
            if (r == 0)
                break;
            done += static_cast<std::size_t>(r);
        }
        return done;
    }
    void writeAt(std::uint64_t offset, const void* data, std::size_t n) override
    {
        std::size_t done = 0;
        while (done < n) {
            // A partial write resumes at offset + done until all n bytes are written, or until an
            // error other than EINTR throws.
            ssize_t r =
                ::pwrite(m_fd, static_cast<const char*>(data) + done, n - done, static_cast<off_t>(offset + done));
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                throw IoError(errnoMessage(m_path));
            }
            done += static_cast<std::size_t>(r);
        }
    }
    std::uint64_t size() override
    {
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            throw IoError(errnoMessage(m_path));
        return static_cast<std::uint64_t>(st.st_size);
    }
    void truncate(std::uint64_t size) override
    {
        if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
            throw IoError(errnoMessage(m_path));
    }
    // Writes go straight to the descriptor with no buffer in between, so there is nothing to
    // flush. Durability needs sync.
    void flush() override {}
    void sync() override
    {
        // fdatasync skips metadata, such as the modification time, that is not needed to read the
        // data back.
        if (::fdatasync(m_fd) != 0)
            throw IoError(errnoMessage(m_path));
    }
    // Open-file-description locks: unlike classic POSIX locks they are not dropped when another
    // handle of the same file closes in this process, and they still conflict with the classic
    // locks other programs take on the same bytes.
    bool tryLockRange(std::uint64_t offset, std::uint64_t length) override
    {
        struct flock range = {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(offset);
        range.l_len = static_cast<off_t>(length);
        // F_OFD_SETLK does not wait: a conflicting lock fails at once.
        if (::fcntl(m_fd, F_OFD_SETLK, &range) == 0)
            return true;
        // EAGAIN and EACCES are the errno values fcntl gives for a conflicting lock. Any other
        // failure is taken to mean locking is unavailable.
        if (errno == EAGAIN || errno == EACCES)
            return false;
        return true; // opened for reading only, or a file system without locks: nothing to guard
    }
    void unlockRange(std::uint64_t offset, std::uint64_t length) override
    {
        struct flock range = {};
        range.l_type = F_UNLCK;
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(offset);
        range.l_len = static_cast<off_t>(length);
        ::fcntl(m_fd, F_OFD_SETLK, &range);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
    std::string m_path;
};

int openFlags(OpenMode mode)
{
    switch (mode) {
    case OpenMode::Read:
        return O_RDONLY;
    case OpenMode::ReadWrite:
        return O_RDWR;
    case OpenMode::Create:
        return O_RDWR | O_CREAT | O_TRUNC;
    }
    // Reached only by a value outside the enum, which then opens read-only.
    return O_RDONLY;
}

class RealFileSystem : public FileSystem
{
public:
    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override
    {
        // O_CLOEXEC keeps the descriptor out of child processes. The 0644 mode applies only when
        // Create makes a new file.
        int fd = ::open(path.c_str(), openFlags(mode) | O_CLOEXEC, 0644);
        if (fd < 0)
            throw IoError(errnoMessage(path));
        struct stat st;
        // open succeeds on a directory in read-only mode. This check reports that case as EISDIR
        // instead of returning a File that would fail later.
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            errno = EISDIR;
            throw IoError(errnoMessage(path));
        }
        return std::make_unique<PosixFile>(fd, path);
    }
    std::unique_ptr<File> openExclusive(const std::string& path, OpenMode mode) override
    {
        int fd = ::open(path.c_str(), openFlags(mode) | O_CLOEXEC, 0644);
        if (fd < 0)
            throw IoError(errnoMessage(path));
        // The flock lock belongs to this open file description and lasts until PosixFile's
        // destructor closes it. LOCK_NB makes a lock held elsewhere return null instead of
        // waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<PosixFile>(fd, path);
    }
    std::string canonicalPath(const std::string& path) override
    {
        std::error_code ec;
        // weakly_canonical resolves the part of the path that exists and appends the rest. On
        // failure, the absolute, lexically tidied path is used instead.
        std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
        if (ec)
            resolved = std::filesystem::absolute(path, ec).lexically_normal();
        return resolved.string();
    }
    std::unique_ptr<File> openShared(const std::string& path, OpenMode mode) override
    {
        auto file = open(path, mode);
        // The cast holds because this class's open returns a PosixFile. When the lock fails,
        // returning null destroys file, which closes the descriptor.
        if (::flock(static_cast<PosixFile&>(*file).fd(), LOCK_SH | LOCK_NB) != 0)
            return nullptr;
        return file;
    }
    bool exists(const std::string& path) override
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }
    bool isDirectory(const std::string& path) override
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    std::vector<std::string> list(const std::string& dir) override
    {
        std::vector<std::string> names;
        std::error_code ec;
        // The iterator skips "." and "..". An error while opening or advancing ends the listing,
        // so a missing folder gives an empty list.
        for (auto it = std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    }
    void remove(const std::string& path) override
    {
        // A file that is already gone counts as removed.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw IoError(errnoMessage(path));
    }
    void rename(const std::string& from, const std::string& to) override
    {
        if (::rename(from.c_str(), to.c_str()) != 0)
            throw IoError(errnoMessage(from));
    }
    void makeDirectories(const std::string& path) override
    {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec)
            throw IoError(path + ": " + ec.message());
    }
    // 0600 leaves reading and writing to the owner alone.
    void makePrivate(const std::string& path) override { ::chmod(path.c_str(), 0600); }
    void syncDirectory(const std::string& path) override
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            throw IoError(errnoMessage(path));
        // An fsync of the folder itself makes its entry changes durable, which syncing the files
        // alone does not do.
        int r = ::fsync(fd);
        ::close(fd);
        if (r != 0)
            throw IoError(errnoMessage(path));
    }
};

} // namespace

std::string FileSystem::canonicalPath(const std::string& path)
{
    // Only the text is tidied, with no disk involved: "a/./b/../c" becomes "a/c".
    return std::filesystem::path(path).lexically_normal().string();
}

std::string FileSystem::readAll(const std::string& path)
{
    auto f = open(path, OpenMode::Read);
    // The buffer is sized from the file, then cut to what readAt actually delivered.
    std::string data(static_cast<std::size_t>(f->size()), '\0');
    data.resize(f->readAt(0, data.data(), data.size()));
    return data;
}

void FileSystem::writeAll(const std::string& path, const std::string& data)
{
    // Create empties an existing file, so afterwards it holds exactly data. No sync is done here.
    auto f = open(path, OpenMode::Create);
    f->writeAt(0, data.data(), data.size());
    f->flush();
}

FileSystem& FileSystem::real()
{
    // A function-local static, built on the first call, with one instance per process.
    static RealFileSystem fs;
    return fs;
}

// ---- memory -----------------------------------------------------------------------------------

class MemoryFile : public File
{
public:
    explicit MemoryFile(std::shared_ptr<std::string> data) : m_data(std::move(data)) {}
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override
    {
        // A read at or past the end gives 0. A read that crosses the end is cut to what exists.
        if (offset >= m_data->size())
            return 0;
        std::size_t k = std::min<std::size_t>(n, m_data->size() - offset);
        std::memcpy(buffer, m_data->data() + offset, k);
        return k;
    }
    void writeAt(std::uint64_t offset, const void* data, std::size_t n) override
    {
        // A write past the end first grows the string with zero bytes, so any gap reads back as
        // zeros.
        if (offset + n > m_data->size())
            m_data->resize(offset + n, '\0');
        std::memcpy(m_data->data() + offset, data, n);
    }
    std::uint64_t size() override { return m_data->size(); }
    void truncate(std::uint64_t size) override { m_data->resize(size, '\0'); }
    void flush() override {}

private:
    // Shared with the MemoryFileSystem map, so an open handle keeps its data through a rename or a
    // removal of the entry.
    std::shared_ptr<std::string> m_data;
};

namespace {
// Strips trailing slashes but keeps a lone "/", so "data/" and "data" name the same entry. Nothing
// else is tidied.
std::string normal(std::string p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}
} // namespace

std::unique_ptr<File> MemoryFileSystem::open(const std::string& rawPath, OpenMode mode)
{
    std::string path = normal(rawPath);
    auto it = m_files.find(path);
    if (it == m_files.end()) {
        // Only Create makes a missing file. The message matches the system's text for ENOENT.
        if (mode != OpenMode::Create)
            throw IoError(path + ": No such file or directory");
        it = m_files.emplace(path, std::make_shared<std::string>()).first;
    } else if (mode == OpenMode::Create) {
        // Create empties the shared string in place, so handles that are already open see the file
        // emptied.
        it->second->clear();
    }
    return std::make_unique<MemoryFile>(it->second);
}

bool MemoryFileSystem::exists(const std::string& path)
{
    return m_files.count(normal(path)) != 0 || isDirectory(path);
}

bool MemoryFileSystem::isDirectory(const std::string& rawPath)
{
    std::string path = normal(rawPath);
    if (m_dirs.count(path))
        return true;
    std::string prefix = path + "/";
    // A folder also exists implicitly when some file key starts with path + "/". In the ordered
    // map, such keys sort at or just after lower_bound of that prefix.
    auto it = m_files.lower_bound(prefix);
    return it != m_files.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> MemoryFileSystem::list(const std::string& rawDir)
{
    // Each file or folder key under the prefix contributes its first name part, so "a/b/c" lists
    // as "b" under "a". A linear search drops duplicates.
    std::string prefix = normal(rawDir) + "/";
    std::vector<std::string> names;
    auto add = [&](const std::string& key) {
        if (key.compare(0, prefix.size(), prefix) != 0)
            return;
        std::string rest = key.substr(prefix.size());
        rest = rest.substr(0, rest.find('/'));
        if (!rest.empty() && std::find(names.begin(), names.end(), rest) == names.end())
            names.push_back(rest);
    };
    for (auto& [k, v] : m_files)
        add(k);
    for (auto& [k, v] : m_dirs)
        add(k);
    return names;
}

void MemoryFileSystem::remove(const std::string& path)
{
    // Removing a missing path is not an error.
    m_files.erase(normal(path));
}

void MemoryFileSystem::rename(const std::string& from, const std::string& to)
{
    auto it = m_files.find(normal(from));
    if (it == m_files.end())
        throw IoError(from + ": No such file or directory");
    // The same string moves to the new key, so open handles keep their data. An existing target is
    // replaced.
    auto data = it->second;
    m_files.erase(it);
    m_files[normal(to)] = data;
}

void MemoryFileSystem::makeDirectories(const std::string& path)
{
    m_dirs[normal(path)] = true;
}

// ---- faults -----------------------------------------------------------------------------------

class FaultFile : public File
{
public:
    FaultFile(FaultFileSystem& owner, std::unique_ptr<File> inner) : m_owner(owner), m_inner(std::move(inner)) {}
    std::size_t readAt(std::uint64_t o, void* b, std::size_t n) override { return m_inner->readAt(o, b, n); }
    // The write budget is checked before the change budget, so a full-disk failure uses up no
    // change.
    void writeAt(std::uint64_t o, const void* d, std::size_t n) override
    {
        if (!m_owner.takeWrite())
            throw IoError("No space left on device");
        m_owner.takeChange("write");
        m_inner->writeAt(o, d, n);
    }
    std::uint64_t size() override { return m_inner->size(); }
    void truncate(std::uint64_t s) override
    {
        m_owner.takeChange("truncate");
        m_inner->truncate(s);
    }
    void flush() override { m_inner->flush(); }
    void sync() override
    {
        m_owner.takeChange("sync");
        m_inner->sync();
    }
    bool tryLockRange(std::uint64_t offset, std::uint64_t length) override
    {
        return m_inner->tryLockRange(offset, length);
    }
    void unlockRange(std::uint64_t offset, std::uint64_t length) override { m_inner->unlockRange(offset, length); }

private:
    FaultFileSystem& m_owner;
    std::unique_ptr<File> m_inner;
};

void FaultFileSystem::takeChange(const char* what)
{
    // A negative count means no limit. At 0, every change fails. A positive count is spent one per
    // change, so failChangesAfter(2) lets two changes pass and fails the third. changesMade counts
    // only the changes that passed.
    if (m_changesLeft == 0)
        throw IoError(std::string(what) + ": Input/output error");
    if (m_changesLeft > 0)
        --m_changesLeft;
    ++m_changesMade;
}

void FaultFileSystem::remove(const std::string& path)
{
    takeChange("remove");
    m_inner.remove(path);
}

void FaultFileSystem::rename(const std::string& from, const std::string& to)
{
    takeChange("rename");
    m_inner.rename(from, to);
}

void FaultFileSystem::syncDirectory(const std::string& path)
{
    takeChange("sync");
    m_inner.syncDirectory(path);
}

bool FaultFileSystem::takeWrite()
{
    // -1, the initial value, means unlimited writes. failWritesAfter(0) makes the very next write
    // fail.
    if (m_writesLeft < 0)
        return true;
    if (m_writesLeft == 0)
        return false;
    --m_writesLeft;
    return true;
}

std::unique_ptr<File> FaultFileSystem::open(const std::string& path, OpenMode mode)
{
    // Opening is not a change and never draws on the budgets; only the returned file's operations
    // do.
    return std::make_unique<FaultFile>(*this, m_inner.open(path, mode));
}

std::unique_ptr<File> FaultFileSystem::openExclusive(const std::string& path, OpenMode mode)
{
    // A null caused by a held lock is passed through without a wrapper.
    auto inner = m_inner.openExclusive(path, mode);
    if (!inner)
        return nullptr;
    return std::make_unique<FaultFile>(*this, std::move(inner));
}

} // namespace base
