#pragma once
// The production index of a dBase table: a .mdx file holding up to 47 tags, each a B-tree of
// 1024-byte nodes in the public dBase IV layout (dBASE 7 layout for level-7 tables), so that
// other dBase software reads what we write and we read what it writes. docs/formats/dbase.md
// section 5 describes the bytes.
//
// Keys cross this boundary as sortable bytes (see keyexpr.h): 'C' code-page bytes padded to the
// key length, 'N' and 'D' the 8-byte order-preserving image of a double (a date as its Julian
// day number). On disk a number is dBase BCD and a date an IEEE double; the conversion happens
// when a node is read or written, so every comparison inside the tree is a plain memcmp.
//
// Character keys compare in byte order whatever the language driver says (see mdx_file.cpp).
//
// Order: every tag hands its entries out in ascending key order, equal keys by ascending record
// number, as TagIndex says; the cursor walks a descending tag backwards. In the file a
// descending tag is kept the dBase way (keys from the largest down, equal keys by ascending
// record number), so other dBase software reads it right. A search key shorter than the key
// length is a prefix and sorts just before every key that starts with it.
//
// The unique flag is stored for other software; the tag keeps every entry it is given (the
// cursor decides which records may share a key, and deleted records keep theirs until pack).
//
// Every change is written to the file before the call returns, unless a batch is open
// (MdxFile::Batch), in which case it is written when the outermost batch closes.
//
// A file whose structure is broken (pointers out of the file or off the grid of its blocks,
// cycles, trees deeper than 40 levels, impossible key counts, interior nodes without keys, keys
// out of order inside a node or from one leaf to the next, a truncated file) fails with
// Error(Damaged) naming the file and the tag; nothing loops or reads outside a block, and a walk
// never hands an entry out twice or skips part of a tag without saying so.
#include "store/tagindex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace store {

namespace mdx {
class FileCore;
class Tree;
} // namespace mdx

struct MdxTagDef
{
    IndexDef index;
    char type = 'C'; // 'C', 'N' or 'D'
    int length = 0;  // key length of a 'C' tag (1..100); not used for 'N' and 'D'
};

class MdxTag final : public TagIndex
{
public:
    ~MdxTag() override;
    MdxTag(const MdxTag&) = delete;
    MdxTag& operator=(const MdxTag&) = delete;

    const IndexDef& definition() const override;
    void insert(const std::string& key, std::uint32_t recNo) override;
    void erase(const std::string& key, std::uint32_t recNo) override;
    std::optional<IndexEntry> first() override;
    std::optional<IndexEntry> last() override;
    std::optional<IndexEntry> seek(const std::string& key, std::uint32_t recNo = 0) override;
    std::optional<IndexEntry> next(const IndexEntry& from) override;
    std::optional<IndexEntry> prior(const IndexEntry& from) override;
    std::uint64_t size() override;
    // `sorted` must be in ascending order (Error(InvalidOperation) otherwise). The old tree's
    // blocks are reused; the new one is written level by level in a single pass.
    void rebuild(const std::vector<IndexEntry>& sorted) override;

    // Key type as stored: 'C', 'N', 'D' (level 7 files may also hold 'I', '+', 'O', '@').
    char keyType() const;
    // Length of the keys this tag hands out and expects: the key length of a 'C' tag, 8 otherwise.
    int keyLength() const;
    // Walks the whole tree and checks its order and shape; Error(Damaged) when broken.
    // Returns the number of entries.
    std::uint64_t check();

private:
    friend class mdx::FileCore;
    explicit MdxTag(std::unique_ptr<mdx::Tree> tree);
    std::unique_ptr<mdx::Tree> m_tree;
};

class MdxFile
{
public:
    // Opens an existing file; Error(Damaged) when its header or a tag header is unreadable.
    static std::unique_ptr<MdxFile> open(base::FileSystem& fs, const std::string& path, bool readOnly = false);
    // Creates (or replaces) a file with empty tags. `level` is the table's dBase level: 7 gives
    // the dBASE 7 layout, anything else the dBase IV one. `languageDriver` is the table's
    // language driver byte.
    static std::unique_ptr<MdxFile> create(base::FileSystem& fs, const std::string& path,
                                           const std::vector<MdxTagDef>& tags, int level, int languageDriver);
    // Writes pending changes; errors at that point are lost, call flush() first to see them.
    ~MdxFile();
    MdxFile(const MdxFile&) = delete;
    MdxFile& operator=(const MdxFile&) = delete;

    const std::string& path() const;
    int level() const; // 4 for the dBase IV layout, 7 for the dBASE 7 one
    int languageDriver() const;
    std::size_t tagCount() const;
    MdxTag& tag(std::size_t index);
    // Tag names compare case-insensitively; null when there is none.
    MdxTag* findTag(const std::string& name);
    // Adds an empty tag; fill it with rebuild(). Error(InvalidOperation) for a name in use, a bad
    // name or key length, or a file that already has 47 tags.
    MdxTag& addTag(const MdxTagDef& def);

    // Writes what a batch holds back. After a change failed halfway (a damaged tree, a full
    // disk) every call fails with the same error until reload(): nothing half done is written.
    void flush();
    // Forces what was written to the disk (end of a bulk rewrite).
    void sync();
    // Drops every cached node and reads the headers again, after another program may have
    // changed the file.
    void reload();
    // How many nodes the cache keeps between calls (default 16384, about 20 MB at most).
    void setCacheCapacity(std::size_t nodes);

    // Holds writes back until the outermost batch ends (bulk loads, packs). Errors of the
    // final write are lost in the destructor; call flush() before it ends to see them.
    class Batch
    {
    public:
        explicit Batch(MdxFile& file);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        MdxFile& m_file;
    };

private:
    explicit MdxFile(std::unique_ptr<mdx::FileCore> core);
    std::unique_ptr<mdx::FileCore> m_core;
};

} // namespace store
