#pragma once
// Inside of the production index: the file (header, tag table, block allocation, node cache) and
// the B-tree of one tag. Only mdx*.cpp include this.
#include "base/fs.h"
#include "store/error.h"
#include "store/mdx.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace store::mdx {

constexpr std::uint32_t kPageBytes = 512;
constexpr int kTagSlots = 48;         // slot 0 is the head of the tag-name tree
constexpr int kEntryBytesDBase4 = 32; // a tag-table entry (mdx_file.cpp)
constexpr int kEntryBytesDBase7 = 43;
constexpr int kMaxTags = kTagSlots - 1;
constexpr int kMaxCharKey = 100;
constexpr int kExpressionBytes = 220;
// No tree in a real file gets near this (a million keys of 100 bytes take seven levels): a deeper
// tree is damaged.
constexpr int kMaxDepth = 40;
// Entries walked to find the end of a run of equal keys before a descent is cheaper.
constexpr int kRunWalk = 16;
// Most consecutive blocks written with one call.
constexpr std::size_t kWriteRun = 64;

class Tree;

// One B-tree block as the tree works with it: keys already in sortable form.
struct Node
{
    const Tree* owner = nullptr;
    std::uint32_t page = 0;
    std::uint32_t prevBlock = 0; // bytes 4..7: the tag's block allocated before this one
    bool leaf = true;
    bool dirty = false;
    std::uint64_t lastUse = 0;
    int count = 0;                   // keys in the node
    std::string keys;                // count x width bytes
    std::vector<std::uint32_t> refs; // leaf: count record numbers; interior: count + 1 child pages

    const char* key(int i, int width) const { return keys.data() + static_cast<std::size_t>(i) * width; }
};

class FileCore
{
public:
    FileCore(std::string path, std::unique_ptr<base::File> file, bool readOnly);
    ~FileCore();

    void load(); // header, tag table and tag headers
    void syncFile() { m_file->sync(); }
    void initialize(int level, int languageDriver); // a new, empty file
    MdxTag& addTag(const MdxTagDef& def);

    // ---- for the trees ----
    [[noreturn]] void damaged(const std::string& detail) const;
    void requireWritable() const;
    std::uint32_t allocateBlock();
    void freeBlock(std::uint32_t page);
    // Validates that a block starting at `page` lies in the data part of the file, on the grid of
    // the blocks. `tag` names the tag that points there in the message.
    void checkBlockPage(std::uint32_t page, const std::string& tag = {}) const;
    Node& node(const Tree& tree, std::uint32_t page);
    Node& freshNode(const Tree& tree, std::uint32_t page, bool leaf);
    void forgetNode(std::uint32_t page);
    // Caches a copy of a node just written, so that the searches after a rebuild start warm:
    // interior nodes always, leaves while the cache has room.
    void keepClean(const Node& n, bool leaf);
    void markDirty(Node& n);
    void readBlock(std::uint32_t page, char* buffer);
    void writeBlocks(std::uint32_t page, const char* data, std::size_t blocks);
    void writeBytes(std::uint32_t page, const char* data, std::size_t bytes);
    void markHeaderDirty()
    {
        m_headerDirty = true;
        m_pending = true;
    }
    void notePending() { m_pending = true; }
    // Runs one public call. A call that fails halfway through a change leaves the tree half
    // changed in memory: it is dropped unwritten, and every later call fails the same way until
    // reload(), so that nothing half done reaches the file.
    template <class F> auto run(bool changes, F&& f) -> decltype(f());
    // Ends a public call: writes what changed (outside a batch) and trims the cache.
    void endCall();
    void flush();
    void reload();
    // Changes whenever a node leaves the cache, so pointers to cached nodes can be kept until then.
    std::uint64_t cacheGeneration() const { return m_generation; }

    int blockBytes() const { return m_blockBytes; }
    int blockPages() const { return m_blockPages; }
    std::uint32_t blockCount() const { return m_pagesInFile / static_cast<std::uint32_t>(m_blockPages) + 1; }
    int version() const { return m_version; }
    int languageDriver() const { return m_languageDriver; }
    const std::string& path() const { return m_path; }
    std::vector<std::unique_ptr<MdxTag>>& tags() { return m_tags; }
    void setCacheCapacity(std::size_t nodes) { m_capacity = nodes < 64 ? 64 : nodes; }
    int batchDepth = 0;

private:
    void readHeader();
    void readTags();
    void writeHeader();
    void writeTagTable();
    void trimCache();
    void writeDirtyNodes();
    int entryLength() const { return m_version == 3 ? kEntryBytesDBase7 : kEntryBytesDBase4; }
    std::uint32_t firstDataPage() const;

    std::string m_path;
    std::unique_ptr<base::File> m_file;
    bool m_readOnly;
    int m_version = 2;
    int m_blockPages = 2;
    int m_blockBytes = 1024;
    int m_languageDriver = 0;
    std::uint32_t m_pagesInFile = 0;
    std::uint32_t m_freeHead = 0;
    std::uint32_t m_freeCount = 0;
    std::uint64_t m_fileBytes = 0;
    std::optional<std::uint32_t> m_blockPhase; // page % blockPages of every block
    std::string m_header;                      // page 0
    std::string m_tagTable;                    // slot 0 up to the last slot
    bool m_headerDirty = false;
    bool m_tagTableDirty = false;
    std::vector<std::unique_ptr<MdxTag>> m_tags;
    std::unordered_map<std::uint32_t, std::unique_ptr<Node>> m_cache;
    std::size_t m_capacity = 16384;
    std::uint64_t m_useClock = 0;
    std::uint64_t m_generation = 0;
    void checkUsable() const;
    void fail(const Error& e);

    std::optional<Error> m_failure;
    bool m_pending = false;             // something to write
    std::vector<std::uint32_t> m_dirty; // pages marked dirty since the last flush
    std::string m_scratch;
};

// The B-tree of one tag.
class Tree
{
public:
    Tree(FileCore& file, int slot, std::uint32_t headerPage);

    // ---- tag header ----
    void setName(const std::string& name) { m_def.tag = name; }
    void readHeader(); // from the tag header block
    // A new tag: initialize() checks the definition, allocateBlocks() then takes the header
    // block and an empty root leaf.
    void initialize(const MdxTagDef& def);
    void allocateBlocks();
    void writeHeaderIfDirty();
    std::uint32_t headerPage() const { return m_headerPage; }
    int slot() const { return m_slot; }
    const IndexDef& definition() const { return m_def; }
    char diskType() const { return m_type; }
    int width() const { return m_width; }
    // Node <-> block.
    void parse(const char* block, Node& node) const;
    void serialize(const Node& node, char* block) const;

    // ---- entries ----
    void insert(const std::string& key, std::uint32_t recNo);
    void erase(const std::string& key, std::uint32_t recNo);
    std::optional<IndexEntry> first();
    std::optional<IndexEntry> last();
    std::optional<IndexEntry> seek(const std::string& key, std::uint32_t recNo);
    std::optional<IndexEntry> next(const IndexEntry& from);
    std::optional<IndexEntry> prior(const IndexEntry& from);
    std::uint64_t size();
    void rebuild(const std::vector<IndexEntry>& sorted);
    std::uint64_t check();
    void forgetPosition() { ++m_version; }
    FileCore& file() { return m_file; }

private:
    struct Step
    {
        Node* node;
        int index; // interior: child taken; leaf: entry position (may equal count)
    };
    using Path = std::vector<Step>;

    int compare(const char* a, std::size_t alen, const char* b, std::size_t blen) const;
    int compareEntry(const char* a, std::uint32_t ra, const char* b, std::uint32_t rb) const;
    std::string normalizeKey(const std::string& key, bool prefixAllowed) const;
    std::uint32_t blockLimit() const;
    Node& child(const Node& parent, int index, const Path& path);
    [[noreturn]] void tooDeep() const;
    [[noreturn]] void blockRepeated(std::uint32_t page) const;
    void checkLeafStep(const Node& before, const Node& after) const;
    std::uint32_t maxRecord(std::uint32_t page, std::size_t depth);
    int comparePrefix(const char* stored, const std::string& key) const;
    int compareAscending(const char* a, std::uint32_t ra, const std::string& b, std::uint32_t rb) const;
    // First entry at or after (key, recNo) in the file's order; with `past`, the first entry
    // after every key equal to or starting with `key`.
    Path lowerBound(const std::string& key, std::uint32_t recNo, bool past = false);
    Path edge(bool leftmost);
    void countLeafMove();
    bool settleForward(Path& path);
    bool stepForward(Path& path);
    bool stepBackward(Path& path);
    std::optional<IndexEntry> found(Path& path);
    bool atHint(const IndexEntry& from) const;
    // Puts `path` on `from` when the tag holds it; `key` gets its normalized key.
    bool locate(const IndexEntry& from, std::string& key, Path& path, bool& fromHint);
    void checkProgress(const Path& path, const std::string& key, std::uint32_t recNo, bool forward) const;
    bool sameKey(const Path& path, const std::string& key) const;
    std::string keyAt(const Path& path) const;
    std::uint32_t recAt(const Path& path) const;
    void toRunStart(Path& path);
    void toRunEnd(Path& path);
    bool seekDescending(const std::string& key, std::uint64_t recNo, Path& path);

    void touched();
    Node& newNode(bool leaf);
    void releaseNode(std::uint32_t page);
    void setRoot(std::uint32_t page);
    void insertAt(Path& path, const std::string& key, std::uint32_t recNo);
    void split(Path& path, int level);
    void removeAt(Path& path);
    void removeEmpty(Path& path, int level);
    void propagateMax(Path& path, int level, const std::string& key);
    bool underflows(const Node& n) const;
    void rebalance(Path& path, int level);
    void collectPages(std::vector<std::uint32_t>& pages);
    // Visits every node of the tree once, refusing a tree deeper than kMaxDepth or one that
    // reaches a block twice (a damaged index), as Error(Damaged).
    void forEachNode(const std::function<void(std::uint32_t page, const Node& node)>& visit);

    FileCore& m_file;
    int m_slot;
    std::uint32_t m_headerPage;
    std::string m_headerBlock;
    bool m_headerDirty = false;
    bool m_headerNew = false; // never written: the whole block goes out
    bool m_touched = false;   // entries changed since the last write of the header
    IndexDef m_def;
    char m_type = 'C';
    int m_diskLength = 0;
    int m_itemLength = 0;
    int m_maxKeys = 0;  // most keys a node gets from us
    int m_readKeys = 0; // most keys a node can hold in the block
    int m_width = 0;
    std::uint32_t m_root = 0;
    std::uint32_t m_pagesUsed = 0;
    std::uint32_t m_lastBlock = 0;
    std::uint64_t m_size = 0;
    bool m_sizeKnown = false;

    // Position of the entry handed out last, so that next()/prior() after it cost no descent.
    std::uint64_t m_version = 0;
    std::uint64_t m_hintVersion = ~0ull;
    std::uint64_t m_hintGeneration = ~0ull;
    std::string m_hintKey;
    std::uint32_t m_hintRec = 0;
    Path m_hint;
    std::string m_searchKey; // scratch of next()/prior(), kept to reuse its buffer
    std::uint32_t m_leafMoves = 0;
};

template <class F> auto FileCore::run(bool changes, F&& f) -> decltype(f())
{
    checkUsable();
    auto failHalfway = [&](const Error& e) {
        if (e.kind() != Error::Kind::InvalidOperation) // refused before anything changed
            fail(e);
    };
    if constexpr (std::is_void_v<decltype(f())>) {
        try {
            f();
        } catch (const Error& e) {
            if (changes)
                failHalfway(e);
            throw;
        }
        try {
            endCall();
        } catch (const Error& e) {
            failHalfway(e);
            throw;
        }
    } else {
        std::optional<decltype(f())> result;
        try {
            result.emplace(f());
        } catch (const Error& e) {
            if (changes)
                failHalfway(e);
            throw;
        }
        try {
            endCall();
        } catch (const Error& e) {
            failHalfway(e);
            throw;
        }
        return std::move(*result);
    }
}

} // namespace store::mdx
