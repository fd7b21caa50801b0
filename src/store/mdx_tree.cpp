// The B-tree of one tag: its header block, its nodes, searches, walks, inserts and erases.
// Rebalancing and the one-pass rebuild are in mdx_reshape.cpp.
//
// The tag header block (little-endian):
//   OFFSET SIZE DESCRIPTION
//   0      4    root page
//   4      4    pages used by the tree's nodes
//   8      1    flags: 0x10 always, 0x08 descending, 0x40 unique
//   9      1    key type 'C', 'N', 'D' (dBASE 7 also 'I', '+', 'O', '@')
//   11     1    language driver id
//   12     2    key length on disk
//   14     2    most keys a node holds
//   16     2    1 for a date key, else 0
//   18     2    item length: 4 + key length rounded up to 4
//   20     1    change counter, one up with every write of changed entries
//   23     1    unique flag
//   24     220  key expression, NUL-terminated
//   245    1    1 when the tag has a FOR condition
//   246    1    1 when the tag has keys
//   248    4    first block of the tag
//   252    4    last block allocated to the tag
//   257    3    date of the last change: year - 1900, month, day
//   480    1    1 when the key is one plain field
//   762    220  FOR condition, NUL-terminated (second page of the block)
//
// A node: u32 key count, u32 the tag's block allocated before it, then count items of (u32, key
// padded to the item length), then a u32 that is 0 in a leaf and the trailing child in an
// interior node.
//
// Node layout (docs/formats/dbase.md 5.4): a leaf holds (record number, key) items; an interior
// node holds (child page, key) items where the key is the largest key under that child, plus a
// trailing child for everything greater than its last key. Interior keys carry no record number,
// so when a run of equal keys spans several children the descent looks at the largest record
// number under a child (its rightmost leaf) to pick the right one. That keeps lookups, inserts
// and erases at O(log n) node reads even for a key shared by a million records.
#include "base/clock.h"
#include "base/coding.h"
#include "store/error.h"
#include "store/mdx_core.h"
#include "store/mdx_keys.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <unordered_set>

namespace store {
namespace mdx {

namespace {

// Tag header block offsets.
constexpr int kRootAt = 0;
constexpr int kPagesUsedAt = 4;
constexpr int kFlagsAt = 8;
constexpr int kTypeAt = 9;
constexpr int kLanguageAt = 11;
constexpr int kKeyLengthAt = 12;
constexpr int kMaxKeysAt = 14;
constexpr int kSecondTypeAt = 16;
constexpr int kItemLengthAt = 18;
constexpr int kCounterAt = 20;
constexpr int kUniqueAt = 23;
constexpr int kExpressionAt = 24;
constexpr int kHasForAt = 245;
constexpr int kHasKeysAt = 246;
constexpr int kFirstBlockAt = 248;
constexpr int kLastBlockAt = 252;
constexpr int kDateAt = 257;
constexpr int kSingleFieldAt = 480;
constexpr int kForExpressionAt = 762;

constexpr unsigned char kFlagBase = 0x10;
constexpr unsigned char kFlagDescending = 0x08;
constexpr unsigned char kFlagUnique = 0x40;

std::string cString(const char* p, std::size_t max)
{
    return std::string(p, strnlen(p, max));
}

bool isPlainFieldName(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

} // namespace

Tree::Tree(FileCore& file, int slot, std::uint32_t headerPage) : m_file(file), m_slot(slot), m_headerPage(headerPage)
{}

std::uint32_t Tree::blockLimit() const
{
    return m_file.blockCount();
}

// ---- tag header -------------------------------------------------------------------------------

void Tree::readHeader()
{
    const int blockBytes = m_file.blockBytes();
    m_headerBlock.assign(static_cast<std::size_t>(blockBytes), '\0');
    m_file.readBlock(m_headerPage, m_headerBlock.data());
    const char* h = m_headerBlock.data();
    const std::string tagName = m_def.tag;
    m_type = h[kTypeAt];
    if (!isKnownKeyType(m_type))
        m_file.damaged("la etiqueta " + tagName + " tiene un tipo de clave desconocido");
    m_diskLength = base::getU16(h + kKeyLengthAt);
    m_itemLength = base::getU16(h + kItemLengthAt);
    if (m_diskLength < 1 || (m_type != 'C' && m_diskLength != diskKeyLength(m_type, 0)))
        m_file.damaged("la etiqueta " + tagName + " tiene una longitud de clave imposible");
    if (m_itemLength < 4 + m_diskLength || m_itemLength > blockBytes - 12)
        m_file.damaged("la etiqueta " + tagName + " tiene una longitud de elemento imposible");
    m_readKeys = (blockBytes - 12) / m_itemLength;
    if (m_readKeys < 2)
        m_file.damaged("en los bloques de la etiqueta " + tagName + " no caben dos claves");
    int stated = base::getU16(h + kMaxKeysAt);
    m_maxKeys = (stated >= 3 && stated < m_readKeys) ? stated : m_readKeys;
    m_width = sortableWidth(m_type, m_diskLength);

    unsigned char flags = static_cast<unsigned char>(h[kFlagsAt]);
    m_def.descending = (flags & kFlagDescending) != 0;
    m_def.unique = (flags & kFlagUnique) != 0 || h[kUniqueAt] != 0;
    m_def.expression = cString(h + kExpressionAt, kExpressionBytes);
    m_def.forExpression.clear();
    if (h[kHasForAt] != 0 && blockBytes > kForExpressionAt)
        m_def.forExpression =
            cString(h + kForExpressionAt, std::min<std::size_t>(kExpressionBytes, blockBytes - kForExpressionAt));

    m_root = base::getU32(h + kRootAt);
    m_pagesUsed = base::getU32(h + kPagesUsedAt);
    m_lastBlock = base::getU32(h + kLastBlockAt);
    m_file.checkBlockPage(m_root, tagName);
    m_headerDirty = false;
    m_headerNew = false;
    m_touched = false;
    m_sizeKnown = false;
    forgetPosition();
}

void Tree::initialize(const MdxTagDef& def)
{
    const std::string& name = def.index.tag;
    if (def.type != 'C' && def.type != 'N' && def.type != 'D')
        throw Error(Error::Kind::InvalidOperation,
                    "La etiqueta " + name + " debe tener clave de texto, número o fecha (C, N o D).");
    if (def.type == 'C' && (def.length < 1 || def.length > kMaxCharKey))
        throw Error(Error::Kind::InvalidOperation, "La clave de la etiqueta " + name + " debe medir entre 1 y " +
                                                       std::to_string(kMaxCharKey) + " caracteres.");
    if (def.index.expression.empty() || def.index.expression.size() >= kExpressionBytes ||
        def.index.forExpression.size() >= kExpressionBytes)
        throw Error(Error::Kind::InvalidOperation, "La expresión de la etiqueta " + name + " debe tener entre 1 y " +
                                                       std::to_string(kExpressionBytes - 1) + " caracteres.");
    m_def = def.index;
    m_type = def.type;
    m_diskLength = diskKeyLength(def.type, def.length);
    m_itemLength = 4 + (m_diskLength + 3) / 4 * 4;
    m_readKeys = (m_file.blockBytes() - 12) / m_itemLength;
    m_maxKeys = m_readKeys;
    m_width = sortableWidth(m_type, m_diskLength);

    m_headerBlock.assign(static_cast<std::size_t>(m_file.blockBytes()), '\0');
    char* h = m_headerBlock.data();
    h[kFlagsAt] =
        static_cast<char>(kFlagBase | (m_def.descending ? kFlagDescending : 0) | (m_def.unique ? kFlagUnique : 0));
    h[kTypeAt] = m_type;
    h[kLanguageAt] = static_cast<char>(m_file.languageDriver());
    base::putU16(h + kKeyLengthAt, static_cast<std::uint16_t>(m_diskLength));
    base::putU16(h + kMaxKeysAt, static_cast<std::uint16_t>(m_maxKeys));
    base::putU16(h + kSecondTypeAt, m_type == 'D' ? 1 : 0);
    base::putU16(h + kItemLengthAt, static_cast<std::uint16_t>(m_itemLength));
    h[kUniqueAt] = m_def.unique ? 1 : 0;
    std::memcpy(h + kExpressionAt, m_def.expression.data(), m_def.expression.size());
    if (!m_def.forExpression.empty()) {
        h[kHasForAt] = 1;
        std::memcpy(h + kForExpressionAt, m_def.forExpression.data(), m_def.forExpression.size());
    }
    h[kSingleFieldAt] = isPlainFieldName(m_def.expression) ? 1 : 0;
}

void Tree::allocateBlocks()
{
    m_headerPage = m_file.allocateBlock();
    Node& root = newNode(true);
    m_root = root.page;
    base::putU32(m_headerBlock.data() + kFirstBlockAt, m_root);
    m_size = 0;
    m_sizeKnown = true;
    m_headerDirty = true;
    m_headerNew = true;
}

void Tree::writeHeaderIfDirty()
{
    if (!m_headerDirty && !m_touched)
        return;
    char* h = m_headerBlock.data();
    base::putU32(h + kRootAt, m_root);
    base::putU32(h + kPagesUsedAt, m_pagesUsed);
    base::putU32(h + kLastBlockAt, m_lastBlock);
    if (m_touched)
        h[kCounterAt] = static_cast<char>(static_cast<unsigned char>(h[kCounterAt]) + 1);
    const Node& root = m_file.node(*this, m_root);
    h[kHasKeysAt] = (root.leaf && root.count == 0) ? 0 : 1;
    base::Date today = base::Clock::system().today();
    h[kDateAt] = static_cast<char>(today.year >= 1900 ? today.year - 1900 : 0);
    h[kDateAt + 1] = static_cast<char>(today.month);
    h[kDateAt + 2] = static_cast<char>(today.day);
    // Only the first page changes after the tag is made.
    m_file.writeBytes(m_headerPage, h, m_headerNew ? m_headerBlock.size() : kPageBytes);
    m_headerDirty = false;
    m_headerNew = false;
    m_touched = false;
}

// ---- node <-> block ---------------------------------------------------------------------------

void Tree::parse(const char* block, Node& node) const
{
    std::uint32_t n = base::getU32(block);
    if (n > static_cast<std::uint32_t>(m_readKeys))
        m_file.damaged("el bloque " + std::to_string(node.page) + " de la etiqueta " + m_def.tag + " dice tener " +
                       std::to_string(n) + " claves");
    const auto count = static_cast<int>(n);
    node.count = count;
    node.prevBlock = base::getU32(block + 4);
    std::uint32_t trailing = base::getU32(block + 8 + static_cast<std::size_t>(count) * m_itemLength);
    node.leaf = trailing == 0;
    node.keys.resize(static_cast<std::size_t>(count) * m_width);
    node.refs.resize(static_cast<std::size_t>(count) + (node.leaf ? 0 : 1));
    for (int i = 0; i < count; ++i) {
        const char* item = block + 8 + static_cast<std::size_t>(i) * m_itemLength;
        node.refs[static_cast<std::size_t>(i)] = base::getU32(item);
        if (!diskToSortable(m_type, item + 4, m_diskLength, node.keys.data() + static_cast<std::size_t>(i) * m_width))
            m_file.damaged("el bloque " + std::to_string(node.page) + " tiene una clave numérica ilegible");
    }
    // The order of the entries, checked once as the node is read: a walk trusts it from then on.
    for (int i = 1; i < count; ++i) {
        const char* a = node.key(i - 1, m_width);
        const char* b = node.key(i, m_width);
        bool ordered = node.leaf
                           ? compareEntry(a, node.refs[static_cast<std::size_t>(i) - 1], b,
                                          node.refs[static_cast<std::size_t>(i)]) < 0
                           : compare(a, static_cast<std::size_t>(m_width), b, static_cast<std::size_t>(m_width)) <= 0;
        if (!ordered)
            m_file.damaged("las claves del bloque " + std::to_string(node.page) + " de la etiqueta " + m_def.tag +
                           " no están en orden");
    }
    if (!node.leaf) {
        // An interior node always has a key; one that says it has none hides all but its first child.
        if (count == 0)
            m_file.damaged("el bloque " + std::to_string(node.page) + " de la etiqueta " + m_def.tag +
                           " no tiene claves");
        node.refs[static_cast<std::size_t>(count)] = trailing;
        std::vector<std::uint32_t> children = node.refs;
        std::sort(children.begin(), children.end());
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] == node.page || (i > 0 && children[i] == children[i - 1]))
                m_file.damaged("el bloque " + std::to_string(node.page) + " apunta dos veces al mismo bloque");
            m_file.checkBlockPage(children[i], m_def.tag);
        }
    }
}

void Tree::serialize(const Node& node, char* block) const
{
    std::memset(block, 0, static_cast<std::size_t>(m_file.blockBytes()));
    base::putU32(block, static_cast<std::uint32_t>(node.count));
    base::putU32(block + 4, node.prevBlock);
    for (int i = 0; i < node.count; ++i) {
        char* item = block + 8 + static_cast<std::size_t>(i) * m_itemLength;
        base::putU32(item, node.refs[static_cast<std::size_t>(i)]);
        sortableToDisk(m_type, node.key(i, m_width), m_diskLength, item + 4);
    }
    base::putU32(block + 8 + static_cast<std::size_t>(node.count) * m_itemLength,
                 node.leaf ? 0 : node.refs[static_cast<std::size_t>(node.count)]);
}

// ---- comparison -------------------------------------------------------------------------------

int Tree::compare(const char* a, std::size_t alen, const char* b, std::size_t blen) const
{
    int r = std::memcmp(a, b, std::min(alen, blen));
    if (r != 0)
        return (r < 0) != m_def.descending ? -1 : 1;
    // A shorter search key is a prefix: it goes before the keys it starts, whatever the direction.
    return alen < blen ? -1 : (alen > blen ? 1 : 0);
}

int Tree::compareEntry(const char* a, std::uint32_t ra, const char* b, std::uint32_t rb) const
{
    int c = compare(a, static_cast<std::size_t>(m_width), b, static_cast<std::size_t>(m_width));
    if (c != 0)
        return c;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

std::string Tree::normalizeKey(const std::string& key, bool prefixAllowed) const
{
    auto w = static_cast<std::size_t>(m_width);
    if (m_type == 'C') {
        std::string k = key.size() > w ? key.substr(0, w) : key;
        if (!prefixAllowed)
            k.resize(w, ' ');
        return k;
    }
    if (key.size() != w)
        throw Error(Error::Kind::InvalidOperation,
                    "La clave buscada en la etiqueta " + m_def.tag + " debe medir " + std::to_string(w) + " bytes.");
    return key;
}

// ---- positioning ------------------------------------------------------------------------------

void Tree::tooDeep() const
{
    m_file.damaged("el árbol de la etiqueta " + m_def.tag + " tiene más de " + std::to_string(kMaxDepth) + " niveles");
}

void Tree::blockRepeated(std::uint32_t page) const
{
    m_file.damaged("el bloque " + std::to_string(page) + " aparece dos veces en la etiqueta " + m_def.tag);
}

Node& Tree::child(const Node& parent, int index, const Path& path)
{
    std::uint32_t page = parent.refs[static_cast<std::size_t>(index)];
    for (const Step& s : path)
        if (s.node->page == page)
            m_file.damaged("los bloques de la etiqueta " + m_def.tag + " forman un ciclo");
    if (path.size() >= static_cast<std::size_t>(kMaxDepth))
        tooDeep();
    return m_file.node(*this, page);
}

std::uint32_t Tree::maxRecord(std::uint32_t page, std::size_t depth)
{
    const Node* n = &m_file.node(*this, page);
    while (!n->leaf) {
        if (++depth > static_cast<std::size_t>(kMaxDepth))
            tooDeep();
        n = &m_file.node(*this, n->refs[static_cast<std::size_t>(n->count)]);
    }
    return n->count > 0 ? n->refs[static_cast<std::size_t>(n->count - 1)] : 0;
}

// Every entry is checked against its neighbours in its node when the node is read (parse); the
// steps from one leaf to the next are checked here, so that a walk hands out entries in strictly
// rising order or stops: a block reached twice (shared by two parents, a loop) breaks that order
// at the step into it, whichever way the walk goes.
void Tree::checkLeafStep(const Node& before, const Node& after) const
{
    const int last = before.count - 1;
    if (compareEntry(before.key(last, m_width), before.refs[static_cast<std::size_t>(last)], after.key(0, m_width),
                     after.refs[0]) >= 0)
        m_file.damaged("los bloques " + std::to_string(before.page) + " y " + std::to_string(after.page) +
                       " de la etiqueta " + m_def.tag + " se repiten o no están en orden");
}

int Tree::comparePrefix(const char* stored, const std::string& key) const
{
    int r = std::memcmp(stored, key.data(), key.size());
    if (r == 0)
        return 0;
    return (r < 0) != m_def.descending ? -1 : 1;
}

Tree::Path Tree::lowerBound(const std::string& key, std::uint32_t recNo, bool past)
{
    m_leafMoves = 0;
    Path path;
    Node* n = &m_file.node(*this, m_root);
    const std::size_t klen = key.size();
    const auto w = static_cast<std::size_t>(m_width);
    while (true) {
        int lo = 0;
        int hi = n->count;
        if (n->leaf) {
            while (lo < hi) {
                int mid = (lo + hi) / 2;
                bool after;
                if (past) {
                    after = comparePrefix(n->key(mid, m_width), key) > 0;
                } else {
                    int c = compare(n->key(mid, m_width), w, key.data(), klen);
                    after = c > 0 || (c == 0 && n->refs[static_cast<std::size_t>(mid)] >= recNo);
                }
                after ? hi = mid : lo = mid + 1;
            }
            path.push_back({n, lo});
            return path;
        }
        // First child whose largest entry is at or after (key, recNo), or past the key.
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            bool after;
            if (past) {
                after = comparePrefix(n->key(mid, m_width), key) > 0;
            } else {
                int c = compare(n->key(mid, m_width), w, key.data(), klen);
                after = c > 0 || (c == 0 && (recNo == 0 || maxRecord(n->refs[static_cast<std::size_t>(mid)],
                                                                     path.size() + 1) >= recNo));
            }
            after ? hi = mid : lo = mid + 1;
        }
        path.push_back({n, lo});
        n = &child(*n, lo, path);
    }
}

Tree::Path Tree::edge(bool leftmost)
{
    m_leafMoves = 0;
    Path path;
    Node* n = &m_file.node(*this, m_root);
    while (true) {
        path.push_back({n, leftmost ? 0 : n->count});
        if (n->leaf)
            return path;
        n = &child(*n, path.back().index, path);
    }
}

void Tree::countLeafMove()
{
    // A sound tree has fewer leaves than the file has blocks; more moves mean shared blocks.
    if (++m_leafMoves > blockLimit())
        m_file.damaged("los bloques de la etiqueta " + m_def.tag + " se repiten");
}

bool Tree::settleForward(Path& path)
{
    const Node* left = nullptr; // the last leaf with entries passed on the way
    while (path.back().index >= path.back().node->count) {
        int l = static_cast<int>(path.size()) - 2;
        while (l >= 0 && path[static_cast<std::size_t>(l)].index >= path[static_cast<std::size_t>(l)].node->count)
            --l;
        if (l < 0)
            return false;
        countLeafMove();
        if (path.back().node->count > 0)
            left = path.back().node;
        path.resize(static_cast<std::size_t>(l) + 1);
        ++path.back().index;
        Node* n = &child(*path.back().node, path.back().index, path);
        while (true) {
            path.push_back({n, 0});
            if (n->leaf)
                break;
            n = &child(*n, 0, path);
        }
    }
    if (left)
        checkLeafStep(*left, *path.back().node);
    return true;
}

bool Tree::stepForward(Path& path)
{
    ++path.back().index;
    return settleForward(path);
}

bool Tree::stepBackward(Path& path)
{
    const Node* right = nullptr; // the last leaf with entries passed on the way
    while (true) {
        Step& leaf = path.back();
        if (leaf.index > 0) {
            leaf.index = std::min(leaf.index, leaf.node->count) - 1;
            if (leaf.index >= 0) {
                if (right)
                    checkLeafStep(*leaf.node, *right);
                return true;
            }
        }
        int l = static_cast<int>(path.size()) - 2;
        while (l >= 0 && path[static_cast<std::size_t>(l)].index == 0)
            --l;
        if (l < 0)
            return false;
        countLeafMove();
        if (leaf.node->count > 0)
            right = leaf.node;
        path.resize(static_cast<std::size_t>(l) + 1);
        --path.back().index;
        Node* n = &child(*path.back().node, path.back().index, path);
        while (true) {
            path.push_back({n, n->count});
            if (n->leaf)
                break;
            n = &child(*n, n->count, path);
        }
    }
}

std::optional<IndexEntry> Tree::found(Path& path)
{
    // Node pointers stay valid while no node leaves the cache (the generation) and the tree does
    // not change (the version); until then next() and prior() step from here.
    const Step& at = path.back();
    if (at.index < 0 || at.index >= at.node->count) // only a damaged tree leaves a search off an entry
        m_file.damaged("las claves de la etiqueta " + m_def.tag + " no están en orden");
    m_hint.swap(path);
    const Step& s = m_hint.back();
    m_hintKey.assign(s.node->key(s.index, m_width), static_cast<std::size_t>(m_width));
    m_hintRec = s.node->refs[static_cast<std::size_t>(s.index)];
    m_hintVersion = m_version;
    m_hintGeneration = m_file.cacheGeneration();
    return IndexEntry{m_hintKey, m_hintRec};
}

bool Tree::atHint(const IndexEntry& from) const
{
    return m_hintVersion == m_version && m_hintGeneration == m_file.cacheGeneration() && from.recNo == m_hintRec &&
           from.key == m_hintKey;
}

// A descending tag is stored with its keys from the largest down, equal keys by ascending record
// number, as dBase keeps it; the cursor sees every tag in ascending key order. So the runs of
// equal keys come in the reverse order of the file, each run in its own order, and a step that
// leaves a run jumps over the neighbouring run to its far end. Runs are usually short and are
// walked; a long one is crossed by a descent.

bool Tree::sameKey(const Path& path, const std::string& key) const
{
    const Step& s = path.back();
    return std::memcmp(s.node->key(s.index, m_width), key.data(), static_cast<std::size_t>(m_width)) == 0;
}

std::string Tree::keyAt(const Path& path) const
{
    const Step& s = path.back();
    return std::string(s.node->key(s.index, m_width), static_cast<std::size_t>(m_width));
}

std::uint32_t Tree::recAt(const Path& path) const
{
    const Step& s = path.back();
    return s.node->refs[static_cast<std::size_t>(s.index)];
}

void Tree::toRunStart(Path& path)
{
    const std::string key = keyAt(path);
    for (int i = 0; i < kRunWalk; ++i) {
        Path before = path;
        if (!stepBackward(before) || !sameKey(before, key))
            return;
        path.swap(before);
    }
    path = lowerBound(key, 0);
    if (!settleForward(path) || !sameKey(path, key))
        m_file.damaged("las claves de la etiqueta " + m_def.tag + " no están en orden");
}

void Tree::toRunEnd(Path& path)
{
    const std::string key = keyAt(path);
    for (int i = 0; i < kRunWalk; ++i) {
        Path after = path;
        if (!stepForward(after) || !sameKey(after, key))
            return;
        path.swap(after);
    }
    path = lowerBound(key, 0, true);
    if (!stepBackward(path) || !sameKey(path, key))
        m_file.damaged("las claves de la etiqueta " + m_def.tag + " no están en orden");
}

bool Tree::seekDescending(const std::string& key, std::uint64_t recNo, Path& path)
{
    const bool full = key.size() == static_cast<std::size_t>(m_width);
    if (full) {
        if (recNo <= 0xFFFFFFFFu) {
            path = lowerBound(key, static_cast<std::uint32_t>(recNo));
            if (settleForward(path) && sameKey(path, key))
                return true;
        }
        path = lowerBound(key, 0); // where the run of `key` starts: larger keys lie before it
    } else {
        path = lowerBound(key, 0, true); // after every key starting with the prefix
    }
    if (!stepBackward(path))
        return false;
    toRunStart(path);
    return true;
}

int Tree::compareAscending(const char* a, std::uint32_t ra, const std::string& b, std::uint32_t rb) const
{
    int c = std::memcmp(a, b.data(), static_cast<std::size_t>(m_width));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

void Tree::checkProgress(const Path& path, const std::string& key, std::uint32_t recNo, bool forward) const
{
    // Without this a tree whose keys are out of order could hand the same entries out forever.
    const Step& s = path.back();
    int c =
        compareAscending(s.node->key(s.index, m_width), s.node->refs[static_cast<std::size_t>(s.index)], key, recNo);
    if (forward ? c <= 0 : c >= 0)
        m_file.damaged("las claves de la etiqueta " + m_def.tag + " no están en orden");
}

bool Tree::locate(const IndexEntry& from, std::string& key, Path& path, bool& fromHint)
{
    fromHint = atHint(from);
    if (fromHint) {
        // The common case of a walk: no normalizing, no descent.
        key = m_hintKey;
        path.swap(m_hint);
        m_hintVersion = ~0ull;
        return true;
    }
    key = normalizeKey(from.key, false);
    path = lowerBound(key, from.recNo);
    return settleForward(path) && sameKey(path, key) && recAt(path) == from.recNo;
}

std::optional<IndexEntry> Tree::first()
{
    Path path = edge(!m_def.descending);
    if (m_def.descending) {
        if (!stepBackward(path))
            return std::nullopt;
        toRunStart(path);
    } else if (!settleForward(path)) {
        return std::nullopt;
    }
    return found(path);
}

std::optional<IndexEntry> Tree::last()
{
    Path path = edge(m_def.descending);
    if (m_def.descending) {
        if (!settleForward(path))
            return std::nullopt;
        toRunEnd(path);
    } else if (!stepBackward(path)) {
        return std::nullopt;
    }
    return found(path);
}

std::optional<IndexEntry> Tree::seek(const std::string& key, std::uint32_t recNo)
{
    std::string k = normalizeKey(key, true);
    Path path;
    if (m_def.descending) {
        if (!seekDescending(k, recNo, path))
            return std::nullopt;
    } else {
        path = lowerBound(k, recNo);
        if (!settleForward(path))
            return std::nullopt;
    }
    return found(path);
}

std::optional<IndexEntry> Tree::next(const IndexEntry& from)
{
    std::string& k = m_searchKey;
    Path path;
    bool fromHint = false;
    const bool present = locate(from, k, path, fromHint);
    if (!m_def.descending) {
        if (present) {
            if (!stepForward(path))
                return std::nullopt;
        } else if (path.back().index >= path.back().node->count) {
            return std::nullopt; // nothing at or after `from`
        }
    } else if (present) {
        Path ahead = path;
        if (stepForward(ahead) && sameKey(ahead, k)) {
            path.swap(ahead);
        } else {
            toRunStart(path);
            if (!stepBackward(path))
                return std::nullopt;
            toRunStart(path);
        }
    } else if (!seekDescending(k, std::uint64_t{from.recNo} + 1, path)) {
        return std::nullopt;
    }
    if (!fromHint)
        checkProgress(path, k, from.recNo, true);
    return found(path);
}

std::optional<IndexEntry> Tree::prior(const IndexEntry& from)
{
    std::string& k = m_searchKey;
    Path path;
    bool fromHint = false;
    bool present = locate(from, k, path, fromHint);
    if (!m_def.descending) {
        // The entry before the first one at or after `from`.
        if (!stepBackward(path))
            return std::nullopt;
    } else {
        if (!present) {
            // Step back from the first entry after `from`; from the last one when there is none.
            if (!seekDescending(k, from.recNo, path)) {
                path = edge(true);
                if (!settleForward(path))
                    return std::nullopt;
                toRunEnd(path);
                checkProgress(path, k, from.recNo, false);
                return found(path);
            }
        }
        const std::string runKey = keyAt(path);
        Path back = path;
        if (stepBackward(back) && sameKey(back, runKey)) {
            path.swap(back);
        } else {
            toRunEnd(path);
            if (!stepForward(path))
                return std::nullopt;
            toRunEnd(path);
        }
    }
    if (!fromHint)
        checkProgress(path, k, from.recNo, false);
    return found(path);
}

std::uint64_t Tree::size()
{
    if (m_sizeKnown)
        return m_size;
    std::uint64_t total = 0;
    forEachNode([&](std::uint32_t, const Node& n) {
        if (n.leaf)
            total += static_cast<std::uint64_t>(n.count);
    });
    m_size = total;
    m_sizeKnown = true;
    return m_size;
}

void Tree::forEachNode(const std::function<void(std::uint32_t page, const Node& node)>& visit)
{
    std::unordered_set<std::uint32_t> seen;
    std::vector<std::pair<std::uint32_t, int>> stack{{m_root, 0}};
    while (!stack.empty()) {
        auto [page, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxDepth)
            tooDeep();
        if (!seen.insert(page).second)
            blockRepeated(page);
        const Node& n = m_file.node(*this, page);
        visit(page, n);
        if (!n.leaf)
            for (std::uint32_t c : n.refs)
                stack.emplace_back(c, depth + 1);
    }
}

// ---- changes ----------------------------------------------------------------------------------

void Tree::touched()
{
    m_touched = true;
    ++m_version;
    m_file.notePending();
}

Node& Tree::newNode(bool leaf)
{
    std::uint32_t page = m_file.allocateBlock();
    m_pagesUsed += static_cast<std::uint32_t>(m_file.blockPages());
    Node& n = m_file.freshNode(*this, page, leaf);
    n.prevBlock = m_lastBlock;
    m_lastBlock = page;
    m_headerDirty = true;
    return n;
}

void Tree::releaseNode(std::uint32_t page)
{
    m_file.freeBlock(page);
    auto pages = static_cast<std::uint32_t>(m_file.blockPages());
    m_pagesUsed = m_pagesUsed >= pages ? m_pagesUsed - pages : 0;
    m_headerDirty = true;
}

void Tree::setRoot(std::uint32_t page)
{
    m_root = page;
    m_headerDirty = true;
}

void Tree::insert(const std::string& key, std::uint32_t recNo)
{
    m_file.requireWritable();
    std::string k = normalizeKey(key, false);
    Path path = lowerBound(k, recNo);
    const Step& s = path.back();
    if (s.index < s.node->count && compareEntry(s.node->key(s.index, m_width),
                                                s.node->refs[static_cast<std::size_t>(s.index)], k.data(), recNo) == 0)
        return;
    insertAt(path, k, recNo);
}

void Tree::insertAt(Path& path, const std::string& key, std::uint32_t recNo)
{
    const int level = static_cast<int>(path.size()) - 1;
    Step& s = path.back();
    Node& leaf = *s.node;
    leaf.keys.insert(static_cast<std::size_t>(s.index) * m_width, key);
    leaf.refs.insert(leaf.refs.begin() + s.index, recNo);
    ++leaf.count;
    m_file.markDirty(leaf);
    touched();
    if (m_sizeKnown)
        ++m_size;
    if (s.index == leaf.count - 1)
        propagateMax(path, level, key);
    if (leaf.count > m_maxKeys)
        split(path, level);
}

void Tree::split(Path& path, int level)
{
    Node& n = *path[static_cast<std::size_t>(level)].node;
    const int pos = path[static_cast<std::size_t>(level)].index;
    const auto w = static_cast<std::size_t>(m_width);
    Node& left = newNode(n.leaf);
    std::string maxLeft;
    if (n.leaf) {
        // Appending at either end (new codes, dates) leaves full nodes behind, not half-empty ones.
        const int total = n.count;
        const int moved = pos == total - 1 ? total - 1 : (pos == 0 ? 1 : total / 2);
        left.keys.assign(n.keys, 0, moved * w);
        left.refs.assign(n.refs.begin(), n.refs.begin() + moved);
        left.count = moved;
        n.keys.erase(0, moved * w);
        n.refs.erase(n.refs.begin(), n.refs.begin() + moved);
        n.count -= moved;
        maxLeft.assign(left.key(moved - 1, m_width), w);
    } else {
        // Left takes keys [0, m) and children [0, m]; key m (its largest) moves up.
        const int total = n.count;
        const int m = pos >= total - 1 ? total - 2 : (pos == 0 ? 1 : total / 2);
        left.keys.assign(n.keys, 0, static_cast<std::size_t>(m) * w);
        left.refs.assign(n.refs.begin(), n.refs.begin() + m + 1);
        left.count = m;
        maxLeft.assign(n.key(m, m_width), w);
        n.keys.erase(0, static_cast<std::size_t>(m + 1) * w);
        n.refs.erase(n.refs.begin(), n.refs.begin() + m + 1);
        n.count = total - m - 1;
    }
    m_file.markDirty(n);
    if (level == 0) {
        Node& root = newNode(false);
        root.keys = maxLeft;
        root.count = 1;
        root.refs = {left.page, n.page};
        setRoot(root.page);
        return;
    }
    Step& up = path[static_cast<std::size_t>(level) - 1];
    Node& parent = *up.node;
    parent.keys.insert(static_cast<std::size_t>(up.index) * w, maxLeft);
    parent.refs.insert(parent.refs.begin() + up.index, left.page);
    ++parent.count;
    m_file.markDirty(parent);
    if (parent.count > m_maxKeys)
        split(path, level - 1);
}

void Tree::erase(const std::string& key, std::uint32_t recNo)
{
    m_file.requireWritable();
    std::string k = normalizeKey(key, false);
    Path path = lowerBound(k, recNo);
    const Step& s = path.back();
    if (s.index >= s.node->count || compareEntry(s.node->key(s.index, m_width),
                                                 s.node->refs[static_cast<std::size_t>(s.index)], k.data(), recNo) != 0)
        return;
    removeAt(path);
}

void Tree::removeAt(Path& path)
{
    const int level = static_cast<int>(path.size()) - 1;
    Step& s = path.back();
    Node& leaf = *s.node;
    leaf.keys.erase(static_cast<std::size_t>(s.index) * m_width, static_cast<std::size_t>(m_width));
    leaf.refs.erase(leaf.refs.begin() + s.index);
    --leaf.count;
    m_file.markDirty(leaf);
    touched();
    if (m_sizeKnown && m_size > 0)
        --m_size;
    if (leaf.count == 0) {
        removeEmpty(path, level);
        return;
    }
    if (s.index == leaf.count)
        propagateMax(path, level, std::string(leaf.key(leaf.count - 1, m_width), static_cast<std::size_t>(m_width)));
    rebalance(path, level);
}

void Tree::removeEmpty(Path& path, int level)
{
    Node& n = *path[static_cast<std::size_t>(level)].node;
    if (level == 0) {
        n.leaf = true;
        n.count = 0;
        n.keys.clear();
        n.refs.clear();
        m_file.markDirty(n);
        return;
    }
    Step& up = path[static_cast<std::size_t>(level) - 1];
    Node& parent = *up.node;
    const int j = up.index;
    releaseNode(n.page);
    m_file.markDirty(parent);
    if (parent.count == 0) {
        parent.refs.clear();
        removeEmpty(path, level - 1);
        return;
    }
    const auto w = static_cast<std::size_t>(m_width);
    if (j < parent.count) {
        parent.keys.erase(static_cast<std::size_t>(j) * w, w);
        parent.refs.erase(parent.refs.begin() + j);
        --parent.count;
    } else {
        // The trailing child went: the one before it takes its place and the parent's largest
        // key becomes that child's.
        std::string newMax(parent.key(parent.count - 1, m_width), w);
        parent.keys.erase(static_cast<std::size_t>(parent.count - 1) * w, w);
        parent.refs.erase(parent.refs.begin() + parent.count);
        --parent.count;
        up.index = parent.count;
        propagateMax(path, level - 1, newMax);
    }
    rebalance(path, level - 1);
}

void Tree::propagateMax(Path& path, int level, const std::string& key)
{
    for (int l = level - 1; l >= 0; --l) {
        Step& s = path[static_cast<std::size_t>(l)];
        if (s.index < s.node->count) {
            std::memcpy(s.node->keys.data() + static_cast<std::size_t>(s.index) * m_width, key.data(),
                        static_cast<std::size_t>(m_width));
            m_file.markDirty(*s.node);
            return;
        }
    }
}

// ---- verification -----------------------------------------------------------------------------

std::uint64_t Tree::check()
{
    struct Walk
    {
        std::unordered_set<std::uint32_t> seen;
        int leafDepth = -1;
        bool havePrevious = false;
        std::string previousKey;
        std::uint32_t previousRec = 0;
    } walk;
    const auto w = static_cast<std::size_t>(m_width);
    auto fail = [&](const std::string& what) { m_file.damaged("etiqueta " + m_def.tag + ": " + what); };

    // Returns the entries under `page`; `largest` gets the largest key there.
    auto visit = [&](auto& self, std::uint32_t page, int depth, std::string& largest) -> std::uint64_t {
        if (depth > kMaxDepth)
            tooDeep();
        if (!walk.seen.insert(page).second)
            fail("el bloque " + std::to_string(page) + " aparece dos veces");
        const Node& n = m_file.node(*this, page);
        if (n.count > m_readKeys)
            fail("el bloque " + std::to_string(page) + " tiene demasiadas claves");
        if (n.leaf) {
            if (walk.leafDepth < 0)
                walk.leafDepth = depth;
            if (depth != walk.leafDepth)
                fail("hay hojas a distinta altura");
            if (n.count == 0 && depth > 0)
                fail("el bloque " + std::to_string(page) + " está vacío");
            for (int i = 0; i < n.count; ++i) {
                const char* k = n.key(i, m_width);
                std::uint32_t r = n.refs[static_cast<std::size_t>(i)];
                if (walk.havePrevious && compareEntry(walk.previousKey.data(), walk.previousRec, k, r) >= 0)
                    fail("las claves no están en orden en el bloque " + std::to_string(page));
                walk.previousKey.assign(k, w);
                walk.previousRec = r;
                walk.havePrevious = true;
            }
            if (n.count > 0)
                largest.assign(n.key(n.count - 1, m_width), w);
            return static_cast<std::uint64_t>(n.count);
        }
        std::uint64_t total = 0;
        for (int i = 0; i <= n.count; ++i) {
            std::string childLargest;
            total += self(self, n.refs[static_cast<std::size_t>(i)], depth + 1, childLargest);
            if (i < n.count && childLargest != std::string(n.key(i, m_width), w))
                fail("la clave " + std::to_string(i) + " del bloque " + std::to_string(page) +
                     " no es la mayor de su rama");
            if (i == n.count)
                largest = childLargest;
        }
        return total;
    };
    std::string largest;
    std::uint64_t total = visit(visit, m_root, 0, largest);
    if (m_sizeKnown && total != m_size)
        fail("cuenta " + std::to_string(m_size) + " claves pero tiene " + std::to_string(total));
    m_size = total;
    m_sizeKnown = true;
    return total;
}

} // namespace mdx

// ---- the tag as the table cursor sees it -------------------------------------------------------

namespace {

template <class F> auto call(mdx::Tree& tree, bool changes, F&& f) -> decltype(f())
{
    return tree.file().run(changes, std::forward<F>(f));
}

} // namespace

MdxTag::MdxTag(std::unique_ptr<mdx::Tree> tree) : m_tree(std::move(tree))
{}
MdxTag::~MdxTag() = default;

const IndexDef& MdxTag::definition() const
{
    return m_tree->definition();
}
char MdxTag::keyType() const
{
    return m_tree->diskType();
}
int MdxTag::keyLength() const
{
    return m_tree->width();
}

void MdxTag::insert(const std::string& key, std::uint32_t recNo)
{
    call(*m_tree, true, [&] { m_tree->insert(key, recNo); });
}

void MdxTag::erase(const std::string& key, std::uint32_t recNo)
{
    call(*m_tree, true, [&] { m_tree->erase(key, recNo); });
}

std::optional<IndexEntry> MdxTag::first()
{
    return call(*m_tree, false, [&] { return m_tree->first(); });
}

std::optional<IndexEntry> MdxTag::last()
{
    return call(*m_tree, false, [&] { return m_tree->last(); });
}

std::optional<IndexEntry> MdxTag::seek(const std::string& key, std::uint32_t recNo)
{
    return call(*m_tree, false, [&] { return m_tree->seek(key, recNo); });
}

std::optional<IndexEntry> MdxTag::next(const IndexEntry& from)
{
    return call(*m_tree, false, [&] { return m_tree->next(from); });
}

std::optional<IndexEntry> MdxTag::prior(const IndexEntry& from)
{
    return call(*m_tree, false, [&] { return m_tree->prior(from); });
}

std::uint64_t MdxTag::size()
{
    return call(*m_tree, false, [&] { return m_tree->size(); });
}

void MdxTag::rebuild(const std::vector<IndexEntry>& sorted)
{
    call(*m_tree, true, [&] { m_tree->rebuild(sorted); });
}

std::uint64_t MdxTag::check()
{
    return call(*m_tree, false, [&] { return m_tree->check(); });
}

} // namespace store
