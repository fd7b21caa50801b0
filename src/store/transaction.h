#pragma once
// All or nothing over the company's files. A change of many records (a posting: header, lines,
// movements, stock, receivables, balances, each with its .mdx and .dbt) runs inside one
// Transaction. While it is open, TransactionalFileSystem keeps every write in memory (reads see
// them); commit then
//   1. writes a rollback journal beside the data: the original bytes of every region about to be
//      overwritten and each file's original length, and syncs it;
//   2. writes the changes into the files and syncs them;
//   3. removes the journal.
// A failure before step 2 leaves every file untouched; a failure in step 2 or 3 puts the
// original bytes back at once, and when even that fails (the process dies, the disk is gone) the
// journal stays, and the next open of the company (recoverJournal) rolls it back before any table
// is read. Other programs keep reading plain dBase files; they never see a change before its
// journal is safe on disk.
//
// Journal layout (little-endian), file kJournalName in the data folder:
//   OFFSET SIZE DESCRIPTION
//   0      4    magic "KXJ1"
//   4      4    number of entries
//   8      ...  entries:
//                 1 byte kind: 1 original bytes, 2 original length, 3 file did not exist
//                 2 bytes name length, name (relative to the journal's folder, or absolute)
//                 kind 1: 8 bytes offset, 4 bytes length, the bytes
//                 kind 2: 8 bytes length
//   end-12 8    FNV-1a hash of everything before it
//   end-4  4    "END!"
// A journal without its end mark or with a wrong hash was never complete, so no file was touched
// yet: it is deleted without rolling anything back.
#include "base/fs.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace store {

constexpr const char* kJournalName = "kaldex.jnl";
// Held exclusively by the process whose transaction is open, so that the transactions of every
// workstation on the company follow one another (a document number read and the next one
// written by the same process, never two of them in between).
constexpr const char* kCompanyLockName = "kaldex.lck";
// The files a transaction creates exist on disk, empty, from their open on (the held writes need
// a file under them). Their names are listed here, synced, before each is made, so that when the
// process dies before its commit the next open removes the empty files it left: an empty table
// would otherwise read as a damaged one ever after.
constexpr const char* kCreationsName = "kaldex.new";

class TransactionalFileSystem : public base::FileSystem
{
public:
    explicit TransactionalFileSystem(base::FileSystem& inner);
    ~TransactionalFileSystem() override;

    std::unique_ptr<base::File> open(const std::string& path, base::OpenMode mode) override;
    std::unique_ptr<base::File> openExclusive(const std::string& path, base::OpenMode mode) override;
    std::unique_ptr<base::File> openShared(const std::string& path, base::OpenMode mode) override;
    bool exists(const std::string& path) override { return m_inner.exists(path); }
    bool isDirectory(const std::string& path) override { return m_inner.isDirectory(path); }
    std::vector<std::string> list(const std::string& dir) override { return m_inner.list(dir); }
    void remove(const std::string& path) override { m_inner.remove(path); }
    void rename(const std::string& from, const std::string& to) override { m_inner.rename(from, to); }
    void makeDirectories(const std::string& path) override { m_inner.makeDirectories(path); }
    void makePrivate(const std::string& path) override { m_inner.makePrivate(path); }
    void syncDirectory(const std::string& path) override { m_inner.syncDirectory(path); }
    std::string canonicalPath(const std::string& path) override { return m_inner.canonicalPath(path); }

    // Takes the company lock of `folder` (waiting up to `waitMs` for another workstation's
    // transaction to end) and starts holding writes; the journal will be written in `folder`.
    // Throws store::Error(Locked) when the company stays busy, std::logic_error when a
    // transaction is already open (they do not nest).
    void begin(const std::string& folder, int waitMs = 3000);
    // Makes every held write durable as described above; throws base::IoError (the files as
    // before) when it cannot.
    void commit();
    // Forgets every held write.
    void abort();
    bool active() const { return m_active; }

    struct Overlay;

private:
    std::unique_ptr<base::File> wrap(std::unique_ptr<base::File> inner, const std::string& path, bool created);
    // Lists `path` among the files this transaction creates, on disk before the file exists.
    void noteCreation(const std::string& path);
    void clearCreations() noexcept;
    std::shared_ptr<Overlay> overlayFor(const std::string& path);

    base::FileSystem& m_inner;
    bool m_active = false;
    std::string m_folder;
    std::unique_ptr<base::File> m_companyLock;
    std::unique_ptr<base::File> m_creations; // the list of created files, while one is noted
    std::uint64_t m_creationsLength = 0;
    std::map<std::string, std::shared_ptr<Overlay>> m_overlays; // by canonical path
};

// The scope of one all-or-nothing change. Begins by reading every open table again (another
// workstation may have written since); without commit() the destructor abandons it, and the open
// tables forget what they cached of it. On a file system that keeps no transactions the scope
// changes nothing (writes go straight through).
class Transaction
{
public:
    Transaction(base::FileSystem& fs, const std::string& folder);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    void forgetHeldChanges() noexcept;
    TransactionalFileSystem* m_fs;
    bool m_done = false;
};

// Rolls back a journal an interrupted commit left in `folder`; true when it did (the caller tells
// the person that an interrupted operation was undone). An incomplete journal is only deleted.
bool recoverJournal(base::FileSystem& fs, const std::string& folder);

} // namespace store
