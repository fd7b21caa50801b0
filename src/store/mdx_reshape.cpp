// Reshaping the B-tree of one tag: rebalancing after an erase leaves a node too empty, and
// rebuilding a whole tag in one pass from sorted entries (pack, addIndex, reindexing). The node
// layout and the order of entries are those of mdx_tree.cpp.
#include "store/error.h"
#include "store/mdx_core.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>

namespace store::mdx {

// ---- rebalancing --------------------------------------------------------------------------------

bool Tree::underflows(const Node& n) const
{
    // A third full, not half: fewer merges and rewrites when records come and go.
    return n.leaf ? n.count * 3 < m_maxKeys : (n.count + 1) * 3 < m_maxKeys + 1;
}

void Tree::rebalance(Path& path, int level)
{
    path.resize(static_cast<std::size_t>(level) + 1); // deeper steps may name freed nodes
    Node& x = *path[static_cast<std::size_t>(level)].node;
    // An interior root with no keys has a single child in refs[0]. That child becomes the root and
    // the old block is freed, repeated while the new root is again keyless, up to kMaxDepth times.
    if (level == 0) {
        Node* root = &x;
        for (int guard = 0; !root->leaf && root->count == 0 && guard < kMaxDepth; ++guard) {
            std::uint32_t only = root->refs[0];
            Node& c = m_file.node(*this, only);
            std::uint32_t old = root->page;
            setRoot(only);
            releaseNode(old);
            root = &c;
        }
        return;
    }
    // The threshold is a third full (see underflows), so most erases stop here with no structural
    // change.
    if (!underflows(x))
        return;
    Step& up = path[static_cast<std::size_t>(level) - 1];
    Node& p = *up.node;
    // A parent with no keys has no sibling to pair with, so the check moves up a level instead.
    if (p.count == 0) {
        rebalance(path, level - 1);
        return;
    }
    const int j = up.index;
    // The left sibling is used unless x is the first child. Example: j = 0 pairs children 0 and 1
    // with x as a; j = 3 pairs children 2 and 3 with x as b.
    const int i = j > 0 ? j - 1 : j; // merge or share between children i and i + 1
    std::uint32_t siblingPage = p.refs[static_cast<std::size_t>(i == j ? i + 1 : i)];
    // A sibling already on the path would mean the tree loops back on itself.
    for (const Step& s : path)
        if (s.node->page == siblingPage)
            m_file.damaged("los bloques de la etiqueta " + m_def.tag + " forman un ciclo");
    Node& sibling = m_file.node(*this, siblingPage);
    Node& a = i == j ? x : sibling;
    Node& b = i == j ? sibling : x;
    if (a.leaf != b.leaf)
        m_file.damaged("las ramas de la etiqueta " + m_def.tag + " tienen distinta altura");
    const auto w = static_cast<std::size_t>(m_width);
    // Interior keys are the largest key under their child, so parent key i is the largest key of
    // a.
    const std::string separator(p.key(i, m_width), w); // largest key of a
    // Merging interior nodes turns a's trailing child into a keyed child, which needs the
    // separator as one extra key.
    const bool fits = a.leaf ? a.count + b.count <= m_maxKeys : a.count + b.count + 1 <= m_maxKeys;
    if (fits) {
        // Everything moves into b, whose page and parent key stay valid because b's largest key is
        // unchanged. Dropping parent key i and ref i removes a, and b slides to index i, which
        // up.index then records.
        b.keys.insert(0, a.leaf ? a.keys : a.keys + separator);
        b.refs.insert(b.refs.begin(), a.refs.begin(), a.refs.end());
        b.count += a.count + (a.leaf ? 0 : 1);
        m_file.markDirty(b);
        p.keys.erase(static_cast<std::size_t>(i) * w, w);
        p.refs.erase(p.refs.begin() + i);
        --p.count;
        m_file.markDirty(p);
        up.index = i;
        releaseNode(a.page);
        rebalance(path, level - 1);
        return;
    }
    // Too many for one node: share them evenly.
    std::string keys = a.leaf ? a.keys + b.keys : a.keys + separator + b.keys;
    std::vector<std::uint32_t> refs = a.refs;
    refs.insert(refs.end(), b.refs.begin(), b.refs.end());
    std::string newSeparator;
    if (a.leaf) {
        const int total = a.count + b.count;
        // Example: a has 2 keys and b has 9, so total 11; a keeps 5, b takes 6, and a's new last
        // key becomes the separator.
        const int na = total / 2;
        a.keys.assign(keys, 0, static_cast<std::size_t>(na) * w);
        a.refs.assign(refs.begin(), refs.begin() + na);
        a.count = na;
        b.keys.assign(keys, static_cast<std::size_t>(na) * w, std::string::npos);
        b.refs.assign(refs.begin() + na, refs.end());
        b.count = total - na;
        newSeparator.assign(a.key(na - 1, m_width), w);
    } else {
        // Example: a.count 1 and b.count 6 give 8 keys over 9 children. ca = 4, so a gets 4
        // children and 3 keys, key 3 moves up as the separator, and b gets 4 keys and 5 children.
        const int totalKeys = a.count + 1 + b.count;
        const int children = totalKeys + 1;
        const int ca = children / 2;
        a.refs.assign(refs.begin(), refs.begin() + ca);
        a.keys.assign(keys, 0, static_cast<std::size_t>(ca - 1) * w);
        a.count = ca - 1;
        newSeparator.assign(keys, static_cast<std::size_t>(ca - 1) * w, w);
        b.keys.assign(keys, static_cast<std::size_t>(ca) * w, std::string::npos);
        b.refs.assign(refs.begin() + ca, refs.end());
        b.count = totalKeys - ca;
    }
    // The parent's key count does not change when sharing, so it only needs its separator
    // replaced, with no further rebalance.
    std::memcpy(p.keys.data() + static_cast<std::size_t>(i) * w, newSeparator.data(), w);
    m_file.markDirty(a);
    m_file.markDirty(b);
    m_file.markDirty(p);
}

// ---- bulk build -------------------------------------------------------------------------------

namespace {

// Collects consecutive blocks and writes them with one call.
class BlockWriter
{
public:
    BlockWriter(FileCore& file) : m_file(file) {}
    // Returns space in the buffer for the block at page. The pointer stays usable only until the
    // next add, whose resize may move the buffer.
    char* add(std::uint32_t page)
    {
        auto bytes = static_cast<std::size_t>(m_file.blockBytes());
        // Each block spans blockPages pages. With 2 pages per block starting at 10, a run
        // continues at 12, 14 and so on. A gap or a run of kMaxRun blocks flushes first.
        if (m_count > 0 &&
            (page != m_start + m_count * static_cast<std::uint32_t>(m_file.blockPages()) || m_count == kMaxRun))
            flush();
        if (m_count == 0)
            m_start = page;
        m_buffer.resize((m_count + 1) * bytes);
        ++m_count;
        return m_buffer.data() + (m_count - 1) * bytes;
    }
    void flush()
    {
        // Writes the whole run with one writeBlocks call and starts an empty run.
        if (m_count > 0)
            m_file.writeBlocks(m_start, m_buffer.data(), m_count);
        m_count = 0;
    }

private:
    static constexpr std::uint32_t kMaxRun = 256;
    FileCore& m_file;
    std::string m_buffer;
    std::uint32_t m_start = 0;
    std::uint32_t m_count = 0;
};

} // namespace

void Tree::collectPages(std::vector<std::uint32_t>& pages)
{
    // forEachNode throws through damaged on a repeated block or too deep a tree, which rebuild
    // catches.
    forEachNode([&](std::uint32_t page, const Node&) { pages.push_back(page); });
}

void Tree::rebuild(const std::vector<IndexEntry>& sorted)
{
    // Fails before anything is built when the file cannot be written.
    m_file.requireWritable();
    const auto w = static_cast<std::size_t>(m_width);
    // Keys side by side in the file's order, after checking the ascending order they come in.
    std::string keys;
    keys.reserve(sorted.size() * w);
    std::vector<std::uint32_t> recs;
    recs.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const IndexEntry& e = sorted[i];
        // Keys of full width are used as they are. Others go through normalizeKey, which pads 'C'
        // keys and throws for other types of the wrong size.
        const std::string k = e.key.size() == w ? e.key : normalizeKey(e.key, false);
        // Compares bytes and then record numbers, so equal or descending neighbours, including an
        // exact duplicate entry, are rejected before anything is written.
        if (i > 0 && compareAscending(keys.data() + keys.size() - w, recs.back(), k, e.recNo) >= 0)
            throw Error(Error::Kind::InvalidOperation,
                        "Las claves para reconstruir la etiqueta " + m_def.tag + " no vienen ordenadas.");
        keys.append(k);
        recs.push_back(e.recNo);
    }
    // Example: ascending A1 A2 B3 becomes B3 A1 A2, with keys from the largest down and equal keys
    // still by rising record number.
    if (m_def.descending) {
        // Runs of equal keys in reverse order, each keeping its record order.
        std::string reversedKeys;
        std::vector<std::uint32_t> reversedRecs;
        reversedKeys.reserve(keys.size());
        reversedRecs.reserve(recs.size());
        std::size_t end = recs.size();
        while (end > 0) {
            std::size_t begin = end - 1;
            while (begin > 0 && std::memcmp(keys.data() + (begin - 1) * w, keys.data() + begin * w, w) == 0)
                --begin;
            reversedKeys.append(keys, begin * w, (end - begin) * w);
            reversedRecs.insert(reversedRecs.end(), recs.begin() + static_cast<std::ptrdiff_t>(begin),
                                recs.begin() + static_cast<std::ptrdiff_t>(end));
            end = begin;
        }
        keys.swap(reversedKeys);
        recs.swap(reversedRecs);
    }

    // The old tree's blocks are reused first; a broken old tree is simply left behind.
    std::vector<std::uint32_t> reuse;
    try {
        collectPages(reuse);
    } catch (const Error&) {
        reuse.clear();
    }
    for (std::uint32_t page : reuse)
        m_file.forgetNode(page);
    // Sorted from high to low so that pop_back hands out the lowest page first. Rising pages let
    // BlockWriter join runs.
    std::sort(reuse.begin(), reuse.end(), std::greater<>());
    touched();
    // takePage counts the pages again from zero as each node is given one.
    m_pagesUsed = 0;
    auto takePage = [&]() {
        std::uint32_t page;
        if (!reuse.empty()) {
            page = reuse.back();
            reuse.pop_back();
        } else {
            page = m_file.allocateBlock();
        }
        m_pagesUsed += static_cast<std::uint32_t>(m_file.blockPages());
        return page;
    };

    BlockWriter writer(m_file);
    Node node;
    node.owner = this;
    // Leaves a tenth empty, so that the first inserts after a rebuild do not split every node.
    const int fill = std::max(2, std::min(m_maxKeys, m_maxKeys - m_maxKeys / 10));
    const std::size_t n = recs.size();
    // (page, index of its largest entry) of each node of the level just written.
    std::vector<std::pair<std::uint32_t, std::size_t>> level;
    // ceil(n / fill) leaves, with one empty leaf when there are no entries so that the tag still
    // has a root.
    const std::size_t leaves = n == 0 ? 1 : (n + fill - 1) / static_cast<std::size_t>(fill);
    std::size_t at = 0;
    for (std::size_t i = 0; i < leaves; ++i) {
        // Entries are spread evenly. Example: 100 entries with a fill of 27 give 4 leaves of 25
        // each.
        std::size_t take = n / leaves + (i < n % leaves ? 1 : 0);
        node.page = takePage();
        // Each node records the tag's previously allocated block, and m_lastBlock advances to this
        // one.
        node.prevBlock = m_lastBlock;
        m_lastBlock = node.page;
        node.leaf = true;
        node.count = static_cast<int>(take);
        node.keys.assign(keys, at * w, take * w);
        node.refs.assign(recs.begin() + static_cast<std::ptrdiff_t>(at),
                         recs.begin() + static_cast<std::ptrdiff_t>(at + take));
        serialize(node, writer.add(node.page));
        m_file.keepClean(node, true);
        at += take;
        // Each entry stores the index in keys of the node's largest entry, which becomes its key
        // in the level above.
        level.emplace_back(node.page, at == 0 ? 0 : at - 1);
    }
    while (level.size() > 1) {
        std::vector<std::pair<std::uint32_t, std::size_t>> upper;
        // An interior node with fill keys has fill + 1 children.
        const std::size_t perNode = static_cast<std::size_t>(fill) + 1;
        const std::size_t nodes = (level.size() + perNode - 1) / perNode;
        std::size_t c = 0;
        for (std::size_t i = 0; i < nodes; ++i) {
            std::size_t take = level.size() / nodes + (i < level.size() % nodes ? 1 : 0);
            node.page = takePage();
            node.prevBlock = m_lastBlock;
            m_lastBlock = node.page;
            node.leaf = false;
            // The last child is the trailing one and carries no key.
            node.count = static_cast<int>(take) - 1;
            node.keys.clear();
            node.refs.clear();
            for (std::size_t k = 0; k < take; ++k) {
                node.refs.push_back(level[c + k].first);
                if (k + 1 < take)
                    node.keys.append(keys, level[c + k].second * w, w);
            }
            serialize(node, writer.add(node.page));
            m_file.keepClean(node, false);
            // A node's largest entry is that of its last child.
            upper.emplace_back(node.page, level[c + take - 1].second);
            c += take;
        }
        level.swap(upper);
    }
    // All blocks must be on disk before setRoot points the header at the new tree.
    writer.flush();
    setRoot(level.front().first);
    // Pages of the old tree left over after the build are freed.
    for (std::uint32_t page : reuse)
        m_file.freeBlock(page);
    m_size = n;
    m_sizeKnown = true;
    m_headerDirty = true;
}

} // namespace store::mdx
