// Damaged production indexes: every broken structure must end in Error(Damaged) with a message
// the person can read, never in a crash, a read outside a block or an endless walk.
#include "base/coding.h"
#include "base/fs.h"
#include "store/error.h"
#include "store/keyexpr.h"
#include "store/mdx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>

using namespace store;

namespace {

// Each item is a 4-byte pointer followed by the key, which is why the damage cases reach key bytes
// at item + 4.
constexpr int kLongItem = 104; // 100-byte keys: nine a node, four levels for 1000 keys
// Item length of the numeric SALDO tag, used only to find its leaf items.
constexpr int kNumberItem = 16;

// A tag whose expression is just its name; type and length are given directly rather than derived
// from a table.
MdxTagDef def(const std::string& name, char type, int length, bool descending = false)
{
    MdxTagDef d;
    d.index.tag = name;
    d.index.expression = name;
    d.index.descending = descending;
    d.type = type;
    d.length = length;
    return d;
}

// A sound file with a deep character tag, a numeric tag and a descending tag of repeated keys.
std::string soundFile()
{
    base::MemoryFileSystem fs;
    auto file = MdxFile::create(fs, "/d/t.mdx",
                                {def("LARGO", 'C', 100), def("SALDO", 'N', 0), def("GRUPO", 'C', 4, true)}, 4, 0x57);
    std::vector<IndexEntry> text, numbers, groups;
    // The keys "K100001" to "K101000" are blank-padded to 100 bytes and rise with the record
    // number. With only nine items a node, they build a tree several levels deep.
    for (std::uint32_t r = 1; r <= 1000; ++r) {
        std::string key = "K" + std::to_string(100000 + r);
        key.resize(100, ' ');
        text.push_back({key, r});
        numbers.push_back({encodeNumberKey(r * 1.5), r});
    }
    // Seven groups of 143 records each (r = 1, 8, ... 995). Each group's records are shifted by
    // its letter's offset, giving many repeated 4-byte keys in the descending tag.
    for (char g : std::string("ABCDEFG"))
        for (std::uint32_t r = 1; r <= 1000; r += 7)
            groups.push_back({std::string(1, g) + "   ", r + static_cast<std::uint32_t>(g - 'A')});
    file->tag(0).rebuild(text);
    file->tag(1).rebuild(numbers);
    file->tag(2).rebuild(groups);
    // The file object is destroyed before the image is read back, so the image holds everything it
    // wrote.
    file.reset();
    return fs.readAll("/d/t.mdx");
}

// A raw image addressed in 512-byte pages. In the cases below, tag numbers count from 1: tag 1 is
// LARGO, 2 is SALDO and 3 is GRUPO, as the item lengths used with each show.
struct Image
{
    std::string bytes;
    char* at(std::uint32_t page) { return bytes.data() + static_cast<std::size_t>(page) * 512; }
    std::uint32_t tagHeader(int tag) { return base::getU32(bytes.data() + 512 + 32 * tag); }
    std::uint32_t root(int tag) { return base::getU32(at(tagHeader(tag))); }
    // Items start 8 bytes into a node; the node's first 4 bytes hold its key count, as the
    // hand-built blocks in the depth test also show.
    char* item(std::uint32_t node, int i, int itemLength) { return at(node) + 8 + i * itemLength; }
    // Uses kLongItem, so it is only meaningful on LARGO nodes.
    std::uint32_t child(std::uint32_t node, int i) { return base::getU32(item(node, i, kLongItem)); }
    std::uint32_t leftmostLeaf(int tag, int itemLength)
    {
        std::uint32_t page = root(tag);
        // A node is a leaf when the pointer slot just past its last item is zero. Otherwise the
        // walk goes down through item 0.
        while (base::getU32(at(page) + 8 + base::getU32(at(page)) * itemLength) != 0)
            page = base::getU32(item(page, 0, itemLength));
        return page;
    }
};

// Opens, walks both ways, seeks, checks and changes every tag. Returns the kind of the error
// that stopped it, if any.
std::optional<Error::Kind> exercise(const std::string& bytes, std::string* message = nullptr)
{
    base::MemoryFileSystem fs;
    fs.writeAll("/d/t.mdx", bytes);
    try {
        auto file = MdxFile::open(fs, "/d/t.mdx");
        for (std::size_t i = 0; i < file->tagCount(); ++i) {
            MdxTag& tag = file->tag(i);
            // 20000 steps is more than any tag holds (1000 or 1001 entries), so reaching the cap
            // means the walk loops.
            int steps = 0;
            for (auto e = tag.first(); e && steps < 20000; e = tag.next(*e))
                ++steps;
            EXPECT_LT(steps, 20000) << "endless walk forward";
            steps = 0;
            for (auto e = tag.last(); e && steps < 20000; e = tag.prior(*e))
                ++steps;
            EXPECT_LT(steps, 20000) << "endless walk backward";
            std::string key(static_cast<std::size_t>(tag.keyLength()), 'K');
            tag.seek(key);
            tag.size();
            tag.check();
        }
        for (std::size_t i = 0; i < file->tagCount(); ++i) {
            MdxTag& tag = file->tag(i);
            // Numeric tags need a real encoded number as their key. Character tags get a key of
            // K's exactly as long as the tag's key length.
            std::string key = tag.keyType() == 'C' ? std::string(static_cast<std::size_t>(tag.keyLength()), 'K')
                                                   : encodeNumberKey(42);
            // Record numbers 5001 to 5030 are not in the sound file, so inserting 30 copies of one
            // key and then erasing them puts splits and merges under stress without touching the
            // original entries.
            for (std::uint32_t r = 1; r <= 30; ++r)
                tag.insert(key, 5000 + r);
            for (std::uint32_t r = 1; r <= 30; ++r)
                tag.erase(key, 5000 + r);
        }
        // Flushing writes the changes, so damage that only shows up when writing is caught too.
        file->flush();
        return std::nullopt;
    } catch (const Error& e) {
        if (message)
            *message = e.what();
        return e.kind();
    }
}

} // namespace

TEST(MdxDamage, SoundFileSurvivesTheExercise)
{
    EXPECT_EQ(exercise(soundFile()), std::nullopt);
}

TEST(MdxDamage, BrokenStructuresAreReportedAsDamage)
{
    // Each case damages its own fresh copy of this image.
    const std::string sound = soundFile();
    struct Case
    {
        const char* what;
        std::function<void(Image&)> damage;
    } cases[] = {
        {"file cut in half", [](Image& f) { f.bytes.resize(f.bytes.size() / 2); }},
        {"file cut inside the header", [](Image& f) { f.bytes.resize(300); }},
        {"too many tags", [](Image& f) { base::putU16(f.at(0) + 28, 60); }},
        {"zero-page blocks", [](Image& f) { base::putU16(f.at(0) + 20, 0); }},
        {"unknown layout", [](Image& f) { f.at(0)[0] = 9, f.at(0)[26] = 17; }},
        {"tag header beyond the file", [](Image& f) { base::putU32(f.at(1) + 32, 100000); }},
        {"unknown key type", [](Image& f) { f.at(f.tagHeader(1))[9] = 'X'; }},
        {"item shorter than its key", [](Image& f) { base::putU16(f.at(f.tagHeader(1)) + 18, 8); }},
        {"root beyond the file", [](Image& f) { base::putU32(f.at(f.tagHeader(1)), 0x00FFFFFF); }},
        {"root in the file header", [](Image& f) { base::putU32(f.at(f.tagHeader(1)), 1); }},
        {"impossible key count", [](Image& f) { base::putU32(f.at(f.root(1)), 5000); }},
        {"node pointing at itself", [](Image& f) { base::putU32(f.item(f.root(1), 0, kLongItem), f.root(1)); }},
        {"cycle back to the root",
         [](Image& f) { base::putU32(f.item(f.child(f.root(1), 0), 0, kLongItem), f.root(1)); }},
        {"child beyond the file", [](Image& f) { base::putU32(f.item(f.root(1), 1, kLongItem), 0x7FFFFFFF); }},
        {"block shared by two parents",
         [](Image& f) {
             std::uint32_t r = f.root(1);
             // The first leaf-side pointer under the root's first child is pointed at a grandchild
             // under the root's second child, so one block gets two parents.
             base::putU32(f.item(f.child(r, 0), 0, kLongItem), f.child(f.child(r, 1), 0));
         }},
        {"leaves at different heights",
         [](Image& f) { base::putU32(f.item(f.root(1), 0, kLongItem), f.leftmostLeaf(1, kLongItem)); }},
        {"keys out of order",
         [](Image& f) {
             // Skips the 4-byte pointer and swaps the 100 key bytes of the leftmost leaf's first
             // two items.
             char* a = f.item(f.leftmostLeaf(1, kLongItem), 0, kLongItem) + 4;
             char* b = f.item(f.leftmostLeaf(1, kLongItem), 1, kLongItem) + 4;
             std::swap_ranges(a, a + 100, b);
         }},
        {"number with a digit above 9",
         [](Image& f) { f.item(f.leftmostLeaf(2, kNumberItem), 0, kNumberItem)[4 + 3] = '\xAA'; }},
        {"free list starting at a tag header", [](Image& f) { base::putU32(f.at(0) + 36, f.tagHeader(2)); }},
        {"free list starting at a live node", [](Image& f) { base::putU32(f.at(0) + 36, f.root(2)); }},
        {"tree reaching into a tag header",
         [](Image& f) { base::putU32(f.item(f.root(1), 0, kLongItem), f.tagHeader(2)); }},
        {"tags sharing a block", [](Image& f) { base::putU32(f.at(f.tagHeader(2)), f.child(f.root(1), 0)); }},
    };
    for (const auto& c : cases) {
        Image image{sound};
        c.damage(image);
        std::string message;
        EXPECT_EQ(exercise(image.bytes, &message), Error::Kind::Damaged) << c.what;
        // Every message must carry the Spanish wording for damage, not just the right error kind.
        EXPECT_NE(message.find("está dañado"), std::string::npos) << c.what << ": " << message;
    }
}

TEST(MdxDamage, RandomCorruptionNeverCrashes)
{
    const std::string sound = soundFile();
    std::mt19937 rng(99);
    int damaged = 0;
    for (int round = 0; round < 200; ++round) {
        std::string bytes = sound;
        // Half the rounds hit the headers, the others anywhere.
        std::size_t span = round % 2 == 0 ? 8 * 512 : bytes.size();
        // Writes between 1 and 12 random bytes.
        for (int n = 1 + static_cast<int>(rng() % 12); n > 0; --n)
            bytes[rng() % span] = static_cast<char>(rng());
        // Every seventh round also truncates the file to a random length.
        if (round % 7 == 0)
            bytes.resize(rng() % bytes.size());
        if (exercise(bytes))
            ++damaged;
    }
    // exercise returns a kind only for a store::Error. Requiring more than 20 of the 200 rounds to
    // report one shows the corruption is really being detected, not slipping through unnoticed.
    EXPECT_GT(damaged, 20);
}

namespace {

// Walks every tag both ways, as a cursor browsing the table would, without check(): damage must
// stop the walk, not give wrong answers. Returns the error that stopped it, if any.
std::optional<Error> walkOnly(const std::string& bytes)
{
    base::MemoryFileSystem fs;
    fs.writeAll("/d/t.mdx", bytes);
    try {
        auto file = MdxFile::open(fs, "/d/t.mdx");
        for (std::size_t i = 0; i < file->tagCount(); ++i) {
            MdxTag& tag = file->tag(i);
            // One counter serves both directions, so forward is capped at 20000 and the total at
            // 40000.
            std::uint64_t seen = 0;
            for (auto e = tag.first(); e && seen < 20000; e = tag.next(*e))
                ++seen;
            for (auto e = tag.last(); e && seen < 40000; e = tag.prior(*e))
                ++seen;
        }
        return std::nullopt;
    } catch (const Error& e) {
        return e;
    }
}

} // namespace

// Damage that used to pass unnoticed: a walk handed records out twice or not at all, or listed
// nothing. Each must now stop the walk with an error naming the file and the tag.
TEST(MdxDamage, WalksStopAtDamageThatWouldGiveWrongAnswers)
{
    const std::string sound = soundFile();
    // The sound image must walk cleanly, so any error below comes from the damage alone.
    ASSERT_EQ(walkOnly(sound), std::nullopt);
    struct Case
    {
        const char* what;
        std::function<void(Image&)> damage;
    } cases[] = {
        {"block shared by two parents",
         [](Image& f) {
             std::uint32_t r = f.root(1);
             base::putU32(f.item(f.child(r, 0), 0, kLongItem), f.child(f.child(r, 1), 0));
         }},
        {"leaf shared by two parents",
         [](Image& f) {
             std::uint32_t r = f.root(1);
             // a and b are the first two children of the root's first child; b's first item is
             // redirected to a's first child.
             std::uint32_t a = f.child(f.child(r, 0), 0), b = f.child(f.child(r, 0), 1);
             base::putU32(f.item(b, 0, kLongItem), f.child(a, 0));
         }},
        {"interior node with no keys", [](Image& f) { base::putU32(f.at(f.child(f.root(1), 0)), 0); }},
        {"root in the middle of a block", [](Image& f) { base::putU32(f.at(f.tagHeader(1)), f.root(1) + 1); }},
        {"leaf keys out of order",
         [](Image& f) {
             char* a = f.item(f.leftmostLeaf(1, kLongItem), 2, kLongItem) + 4;
             char* b = f.item(f.leftmostLeaf(1, kLongItem), 3, kLongItem) + 4;
             std::swap_ranges(a, a + 100, b);
         }},
        {"record numbers out of order in a run",
         [](Image& f) {
             // GRUPO items are 8 bytes: a 4-byte record number, then the 4-byte key. Putting 999
             // first breaks the rising record numbers inside a run of equal keys.
             std::uint32_t leaf = f.leftmostLeaf(3, 8);
             base::putU32(f.item(leaf, 0, 8), 999);
         }},
    };
    for (const auto& c : cases) {
        Image image{sound};
        c.damage(image);
        auto error = walkOnly(image.bytes);
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->kind(), Error::Kind::Damaged) << c.what;
        std::string message = error->what();
        EXPECT_NE(message.find("t.mdx"), std::string::npos) << c.what << ": " << message;
        // Either tag may be the one reported, depending on which case broke which tree.
        bool namesTag = message.find("LARGO") != std::string::npos || message.find("GRUPO") != std::string::npos;
        EXPECT_TRUE(namesTag) << c.what << ": " << message;
    }
}

// A chain of 45 interior nodes: too deep for any real tree, and not a cycle either.
TEST(MdxDamage, ATreeDeeperThanFortyLevelsIsNamedAsSuch)
{
    base::MemoryFileSystem fs;
    {
        auto file = MdxFile::create(fs, "/d/t.mdx", {def("HONDO", 'C', 4)}, 4, 0x57);
        file->tag(0).rebuild({{"AAAA", 1}, {"BBBB", 2}});
    }
    Image f{fs.readAll("/d/t.mdx")};
    // Each new interior node points its right-hand slot at the real root, so the chain still leads
    // back to valid blocks.
    const std::uint32_t oldRoot = f.root(1);
    const int levels = 45;
    auto page = [&](int k) {
        // New blocks go after the end of the file, 2 pages (1024 bytes) apart.
        return static_cast<std::uint32_t>(f.bytes.size() / 512) + 2u * static_cast<std::uint32_t>(k);
    };
    const std::uint32_t first = page(0);
    const std::uint32_t extraLeaf = page(levels);
    // 45 interior blocks plus one leaf, each 1024 bytes.
    std::string blocks(static_cast<std::size_t>(levels + 1) * 1024, '\0');
    for (int k = 0; k < levels; ++k) {
        char* b = blocks.data() + static_cast<std::size_t>(k) * 1024;
        // Each interior node has one key, "ZZZZ"; its item 0 points one level deeper, and the last
        // one points to the extra leaf. No block repeats, so this is depth without a cycle.
        base::putU32(b, 1);
        base::putU32(b + 8, k + 1 < levels ? page(k + 1) : extraLeaf);
        std::memcpy(b + 12, "ZZZZ", 4);
        base::putU32(b + 16, oldRoot);
    }
    char* leaf = blocks.data() + static_cast<std::size_t>(levels) * 1024;
    base::putU32(leaf, 1);
    // The leaf has one key, "AAAA", for record 3, and a zero pointer after it, which marks it as a
    // leaf.
    base::putU32(leaf + 8, 3);
    std::memcpy(leaf + 12, "AAAA", 4);
    f.bytes += blocks;
    // Makes the tag's root the top of the 45-level chain.
    base::putU32(f.at(f.tagHeader(1)), first);
    auto error = walkOnly(f.bytes);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::Damaged);
    // The message must state the depth limit and must not call the damage a cycle.
    EXPECT_NE(std::string(error->what()).find("más de 40 niveles"), std::string::npos) << error->what();
    EXPECT_EQ(std::string(error->what()).find("ciclo"), std::string::npos) << error->what();
}
