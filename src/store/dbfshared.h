#pragma once
// The open state of one dBase table file, shared by every cursor of the process on that file.
//
// A window opens its table several times at once (the main cursor, a duplicate check on the same
// file, lookups, the browser). Were each cursor to keep its own header, record cache, append
// buffer, memo file and index node cache, an append through one would stay unseen by the others
// and two cursors appending would write their records over each other's, in the .dbf and in the
// .mdx alike. So the file is opened once per process: cursors find the state by the file's
// canonical path (and file system) and hold a reference; the last one to close writes what a
// bulk scope left buffered and closes the files. A cursor keeps only its position, tag, range, filter and edit
// buffer, and compares `version` with the one it last read at to notice changes made through
// other cursors.
//
// The lock on the file is the one the first cursor took: a shared advisory lock, or an exclusive
// one for an exclusive open. An exclusive open fails while any cursor of the process has the file
// open, and any open fails while one has it exclusively, as between processes.
//
// The state is not guarded against threads: the cursors of one file are used from one thread.
#include "base/clock.h"
#include "base/fs.h"
#include "store/dbffile.h"
#include "store/dbfrecords.h"
#include "store/keyexpr.h"
#include "store/mdx.h"
#include "store/memo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace store::dbf {

// The byte of an index or memo file that dBase programs lock while they update it, far beyond the
// data so that it never blocks reading.
inline constexpr std::uint64_t kUpdateLockAt = 0xEFFFFFFEull;

// Takes a one-byte lock, waiting a moment for another workstation to let it go; false when it
// does not.
bool waitForRange(base::File& file, std::uint64_t offset);

struct Tag
{
    MdxTag* index = nullptr; // owned by the file's MdxFile
    KeyExpression expression;
};

class SharedFile
{
public:
    // The state of the file at `path`, opened now or joined. A writable cursor joining a state
    // opened read-only reopens its files for writing. Error(Locked) when the file is held
    // exclusively, in this process or another, or when `exclusive` is asked while it is open.
    static std::shared_ptr<SharedFile> acquire(base::FileSystem& fs, const std::string& path, bool readOnly,
                                               bool exclusive);
    // Whether some cursor of this process has the file open.
    static bool isOpen(base::FileSystem& fs, const std::string& path);
    // Called by each cursor that acquired the state as it closes: writes what is buffered; the
    // last one closes the files (also when that write fails).
    void release(const base::Clock& clock);

    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    ~SharedFile();

    // Writes everything held: buffered records, the header (when changed) and the index's
    // pending blocks. The index stays held while a bulk scope is open.
    void flush(const base::Clock& clock);
    // Writes one change made outside a bulk scope through to the files: buffered records with
    // the header's count, the rest of the header when more than the count changed (the date of a
    // new day, autoincrement values) and, with `index`, the index blocks the change touched.
    void persist(const base::Clock& clock, bool index);
    void writeHeader(const base::Clock& clock);
    // Reads the file's state again from the disk, dropping every cache and held write: after a
    // transaction was abandoned (the caches hold changes that never reached the files) and
    // before one begins (another workstation may have changed the files since).
    void reload();
    // Bulk scopes of all cursors: while one is open, the index's writes are held (an
    // MdxFile::Batch) and appended records buffered; the last one to end writes them.
    void beginBulk();
    void endBulk(const base::Clock& clock);
    bool inBulk() const { return bulkScopes > 0; }
    // The first bulk scope marks the table as being rewritten (the header's incomplete byte, on
    // disk before any bulk write); the last one to end clears it once everything is on disk. A
    // table found marked at the next open was interrupted: its tags are rebuilt then.
    void markRewriting(bool on);
    void finishRewriting(); // clears the mark when no bulk scope is left

    // The lock bytes dBase programs agree on, far beyond the data: record n at 0xEFFFFFFE - n,
    // appending at 0xEFFFFFFF. Each waits a moment for another workstation to let go, then
    // Error(Locked) saying what is busy.
    static constexpr std::uint64_t kAppendLockAt = 0xEFFFFFFFull;
    static constexpr std::uint64_t kRecordLockBase = 0xEFFFFFFEull;
    void lockRecord(std::uint32_t recNo);
    void unlockRecord(std::uint32_t recNo);
    void lockAppend();
    void unlockAppend();
    // Opens the index batch of an open bulk scope (the index may be created inside the scope).
    void holdIndexWrites();
    // Another program's tag with a FOR condition cannot be kept current: Error(InvalidOperation).
    void requireMaintainableTags() const;
    // Deleted records among those on file, counted once and then kept current.
    std::uint32_t deletedCount();
    // Marks a change made through a cursor, for the others to notice.
    void changed()
    {
        ++version;
        modified = true;
    }
    void openTags();

    base::FileSystem& fs;
    const std::string path;
    const std::string name;
    bool writable = false;
    bool exclusive = false;
    std::unique_ptr<base::File> file;
    Header header;
    std::vector<FieldDef> fieldDefs;
    std::unordered_map<std::string, int> fieldByName;
    std::unique_ptr<RecordFile> records;
    std::string memoPath;
    std::unique_ptr<MemoFile> memo;
    std::unique_ptr<MdxFile> mdx;             // null: the table has no production index
    std::optional<MdxFile::Batch> indexBatch; // open only inside a bulk scope
    int bulkScopes = 0;
    std::vector<Tag> tags; // only grows (addIndex): cursors name their tag by its position
    std::string conditionalTag;
    bool interruptedAtLoad = false; // found marked as being rewritten when the file was read
    bool modified = false;          // changed since the header was last written
    bool headerChanged = false;     // more than the record count changed (autoincrement values)
    std::optional<std::uint32_t> deleted;
    std::uint64_t version = 0; // every change through any cursor
    std::uint64_t packs = 0;   // record numbers changed (pack)

private:
    struct Key;
    SharedFile(base::FileSystem& fs, std::string path, std::string canonical);
    void open(bool readOnly, bool exclusive);
    void load(); // header, records, memo and tags from the open file
    void reopenWritable();
    void closeFiles();

    std::string m_canonical;
    int m_cursors = 0;
};

// reload() of every table file the process has open through `fs`.
void reloadOpenFiles(base::FileSystem& fs);

} // namespace store::dbf
