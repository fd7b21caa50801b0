// The production index against real .mdx files, against an independent reader (Perl XBase from
// Debian's libdbd-xbase-perl) and against a sorted oracle under thousands of random changes.
#include "base/coding.h"
#include "base/fs.h"
#include "base/path.h"
#include "fixtures/fixtures.h"
#include "store/error.h"
#include "store/keyexpr.h"
#include "store/mdx.h"
#include "store/mdx_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

using namespace store;
using namespace store::mdx;

namespace {

using Pairs = std::vector<std::pair<std::string, std::uint32_t>>;

// Prints keys in failure messages as two lowercase hex digits per byte.
std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Perl prints keys with unpack('H*'), so its output is turned back into bytes here.
std::string unhex(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// Gives the numeric disk key of kBcdLength bytes for v.
std::string bcd(double v)
{
    std::string out(kBcdLength, '\0');
    encodeBcd(v, out.data());
    return out;
}

// Gives the 8-byte sortable image that tags take and return for 'N' and 'D' keys.
std::string num(double v)
{
    return encodeNumberKey(v);
}

// Blank-pads to n characters, or cuts a longer string down to n, which matches the fixed width of
// a character key.
std::string padded(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

// Collects (key, record) pairs in cursor order by calling first() and then next() until the
// optional is empty.
Pairs walk(TagIndex& tag)
{
    Pairs out;
    for (auto e = tag.first(); e; e = tag.next(*e))
        out.emplace_back(e->key, e->recNo);
    return out;
}

// Walks from last() through prior(), then reverses the list so it compares directly with walk().
Pairs walkBack(TagIndex& tag)
{
    Pairs out;
    for (auto e = tag.last(); e; e = tag.prior(*e))
        out.emplace_back(e->key, e->recNo);
    std::reverse(out.begin(), out.end());
    return out;
}

// One field of every record of a .dbf (deleted ones too), read straight from the bytes.
std::vector<std::string> dbfColumn(const std::string& path, const std::string& field)
{
    // The header is read at fixed offsets: the record count at 4, the header length at 8 and the
    // record length at 10.
    std::string d = fixtures::readFile(path);
    std::uint32_t records = base::getU32(d.data() + 4);
    std::size_t headerLength = base::getU16(d.data() + 8);
    std::size_t recordLength = base::getU16(d.data() + 10);
    // Field offsets start at 1, so the first byte of every record is skipped.
    std::size_t offset = 1;
    std::size_t width = 0;
    // Field descriptors are 32 bytes each, starting at offset 32. They end at a 0x0D byte or at
    // the header's end. The name is at most 11 bytes and the width is the byte at 16.
    for (std::size_t p = 32; p + 32 <= headerLength && d[p] != 0x0D; p += 32) {
        std::string name(d.data() + p, strnlen(d.data() + p, 11));
        std::size_t w = static_cast<unsigned char>(d[p + 16]);
        if (base::equalsIgnoreCase(name, field)) {
            width = w;
            break;
        }
        offset += w;
    }
    // An unknown field leaves width at 0, which fails here and yields an empty string for every
    // record.
    EXPECT_GT(width, 0u) << field;
    std::vector<std::string> values;
    for (std::uint32_t r = 0; r < records; ++r)
        values.push_back(d.substr(headerLength + r * recordLength + offset, width));
    return values;
}

// ---- Perl XBase::Index as the independent reader ----

const char* kPerlWalker = R"PERL(
use strict; use XBase::Index;
my $file = shift;
my $index = XBase::Index->new($file) or die XBase::Index->errstr;
for my $name ($index->tags) {
    my $tag = XBase::Index->new($file, tag => $name) or die XBase::Index->errstr;
    print "TAG $name\n";
    $tag->prepare_select;
    while (my ($key, $rec) = $tag->fetch) { print unpack('H*', $key), " $rec\n"; }
}
)PERL";

// Loading XBase::Index with exit status 0 means the module is installed; the output is discarded.
bool perlAvailable()
{
    return std::system("perl -MXBase::Index -e 1 >/dev/null 2>&1") == 0;
}

// Tag name -> (on-disk key bytes, record number) in the order Perl walks the tree.
std::map<std::string, Pairs> perlWalk(const std::string& mdxPath)
{
    // The script is written to a temporary directory and run through a pipe, with stderr merged
    // into the output read below.
    fixtures::TempDir dir;
    std::string script = dir.file("walk.pl");
    fixtures::writeFile(script, kPerlWalker);
    std::map<std::string, Pairs> tags;
    FILE* pipe = popen(("perl '" + script + "' '" + mdxPath + "' 2>&1").c_str(), "r");
    // If the pipe cannot be opened, callers get no tags at all.
    if (!pipe)
        return tags;
    char line[4096];
    Pairs* current = nullptr;
    // Lines are read up to 4095 bytes, and trailing newline and carriage-return characters are
    // stripped before parsing.
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        // A line "TAG name" starts a new tag, and the lines after it are "hexkey record" pairs for
        // that tag. Any line before the first TAG, such as a Perl error, is reported as a failure.
        if (s.rfind("TAG ", 0) == 0) {
            current = &tags[s.substr(4)];
        } else if (current) {
            auto space = s.find(' ');
            current->emplace_back(unhex(s.substr(0, space)),
                                  static_cast<std::uint32_t>(std::stoul(s.substr(space + 1))));
        } else {
            ADD_FAILURE() << "perl: " << s;
        }
    }
    pclose(pipe);
    return tags;
}

// Perl's walk of one tag with its keys turned into the sortable form the tag hands out.
Pairs perlSortable(const Pairs& perl, char type, int diskLength)
{
    Pairs out;
    for (const auto& [disk, rec] : perl) {
        // The width comes from sortableWidth because a disk key can differ in length from its
        // sortable form: numeric disk keys are kBcdLength bytes but sort as 8.
        std::string key(static_cast<std::size_t>(sortableWidth(type, diskLength)), '\0');
        EXPECT_TRUE(diskToSortable(type, disk.data(), diskLength, key.data()));
        out.emplace_back(key, rec);
    }
    return out;
}

// The entries of tag `slot` (1-based) in the order the file stores them, read straight from the
// bytes of a dBase IV layout file: leaves left to right.
Pairs rawWalk(const std::string& file, int slot)
{
    // Blocks are 512 bytes. The tag's table entry at 512 + 32 * slot starts with the block number
    // of the tag header, whose first 4 bytes give the root node. The key length is at 12 and the
    // item length at 18.
    const char* base = file.data();
    const char* header = base + 512 * base::getU32(base + 512 + 32 * slot);
    std::size_t keyLength = base::getU16(header + 12);
    std::size_t itemLength = base::getU16(header + 18);
    Pairs out;
    // A node has a 4-byte count at 0 and items from offset 8, each item being a 4-byte number
    // followed by the key. The 4 bytes after the last item are zero in a leaf, whose item numbers
    // are records. In an inner node, the item numbers and that trailing value are child blocks,
    // visited left to right.
    std::function<void(std::uint32_t, int)> visit = [&](std::uint32_t page, int depth) {
        const char* node = base + 512 * static_cast<std::size_t>(page);
        std::uint32_t n = base::getU32(node);
        std::uint32_t trailing = base::getU32(node + 8 + n * itemLength);
        for (std::uint32_t i = 0; i < n; ++i) {
            const char* item = node + 8 + i * itemLength;
            if (trailing == 0)
                out.emplace_back(std::string(item + 4, keyLength), base::getU32(item));
            else if (depth < 10)
                visit(base::getU32(item), depth + 1);
        }
        // Depth stops at 10, so a pointer loop in a damaged file cannot recurse without end.
        if (trailing != 0 && depth < 10)
            visit(trailing, depth + 1);
    };
    visit(base::getU32(header), 0);
    return out;
}

MdxTagDef tagDef(const std::string& name, char type, int length = 0, bool descending = false, bool unique = false,
                 const std::string& forExpression = {})
{
    // The expression is the tag name itself. Length 0 is used for 'N' and 'D' tags, whose key
    // length follows from the type (12 and 8 in the layout check below), and is refused for 'C'
    // tags.
    MdxTagDef d;
    d.index.tag = name;
    d.index.expression = name;
    d.index.descending = descending;
    d.index.unique = unique;
    d.index.forExpression = forExpression;
    d.type = type;
    d.length = length;
    return d;
}

} // namespace

TEST(MdxKeys, NumbersWrittenAsDbaseBcd)
{
    // Bytes from the format reference and from keys in real files.
    struct Case
    {
        double value;
        const char* bytes;
    } cases[] = {
        {0, "340100000000000000000000"},   {1, "350510000000000000000000"},
        {-1, "358510000000000000000000"},  {123.45, "371512345000000000000000"},
        {10, "360510000000000000000000"},  {0.05, "330550000000000000000000"},
        {0.5, "340550000000000000000000"}, {1023495, "3b1d10234950000000000000"},
        {-16, "368916000000000000000000"}, {12345678901234568.0, "454512345678901234568000"},
    };
    for (const auto& c : cases) {
        // Encoding must give these exact bytes, and decoding them must give back exactly the same
        // double.
        EXPECT_EQ(hex(bcd(c.value)), c.bytes) << c.value;
        double back = -99;
        ASSERT_TRUE(decodeBcd(unhex(c.bytes).data(), back));
        EXPECT_EQ(back, c.value);
    }
}

TEST(MdxKeys, DigitCountOfOtherProducersIsIgnored)
{
    // TEST.MDX (DOS dBase) wrote 0x29 for 10; BDE wrote 0xFD for -16 and 0x21 for 1023495.
    struct Case
    {
        const char* bytes;
        double value;
    } cases[] = {
        {"362910000000000000000000", 10},
        {"36fd16000000000000000000", -16},
        {"3b2110234950000000000000", 1023495},
        {"34ff00000000000000000000", 0}, // all digits zero is zero whatever the other bytes say
    };
    for (const auto& c : cases) {
        double v = -99;
        // These bytes differ from what encodeBcd writes only in the byte the name calls the digit
        // count, yet they must decode to the listed value.
        ASSERT_TRUE(decodeBcd(unhex(c.bytes).data(), v));
        EXPECT_EQ(v, c.value) << c.bytes;
    }
    double v;
    EXPECT_FALSE(decodeBcd(unhex("3505a0000000000000000000").data(), v)) << "a nibble above 9";
}

TEST(MdxKeys, BcdRoundTripKeepsValueAndOrder)
{
    // Seed 7 keeps all 6011 values (11 fixed, plus 3000 pairs of random ones) the same on every
    // run.
    std::mt19937_64 rng(7);
    std::vector<double> values = {0.0, -0.0, 1e-30, -1e-30, 5e-52, 1e200, -1e200, 0.1, 0.2, 0.3, 99999999.99};
    std::uniform_int_distribution<long long> cents(-10000000000LL, 10000000000LL);
    std::uniform_real_distribution<double> any(-1e9, 1e9);
    for (int i = 0; i < 3000; ++i) {
        values.push_back(static_cast<double>(cents(rng)) / 100.0);
        values.push_back(any(rng));
    }
    for (double v : values) {
        double back = -99;
        ASSERT_TRUE(decodeBcd(bcd(v).data(), back));
        EXPECT_EQ(back, v == 0 ? 0.0 : v);
    }
    // Going through disk keeps the order of the sortable images.
    std::sort(values.begin(), values.end());
    std::string previous;
    for (double v : values) {
        std::string disk = bcd(v);
        std::string sortable(8, '\0');
        // 'N' disk keys are kBcdLength bytes, and their sortable image is 8 bytes.
        ASSERT_TRUE(diskToSortable('N', disk.data(), kBcdLength, sortable.data()));
        EXPECT_EQ(sortable, encodeNumberKey(v));
        EXPECT_LE(previous, sortable);
        previous = sortable;
    }
}

TEST(MdxKeys, OutOfRangeNumbersAreClamped)
{
    double v;
    // A value too large for the disk form is written as a large value of the same sign rather than
    // refused.
    ASSERT_TRUE(decodeBcd(bcd(1e300).data(), v));
    EXPECT_GT(v, 9.9e202);
    ASSERT_TRUE(decodeBcd(bcd(-1e300).data(), v));
    EXPECT_LT(v, -9.9e202);
    ASSERT_TRUE(decodeBcd(bcd(1e-60).data(), v));
    EXPECT_EQ(v, 0.0);
}

TEST(MdxKeys, DatesAreLittleEndianJulianDays)
{
    struct Case
    {
        base::Date date;
        const char* bytes;
    } cases[] = {
        {{2000, 1, 1}, "000000802cb44241"},
        {{1970, 1, 1}, "00000000c69e4241"},
        {{2024, 1, 15}, "0000008052c54241"},
        {{}, "0000000000000000"},
    };
    for (const auto& c : cases) {
        // The default-constructed Date goes through the same julian day, sortable key and 'D' disk
        // path as the real dates.
        std::string sortable = encodeNumberKey(static_cast<double>(julianDay(c.date)));
        std::string disk(8, '\0');
        sortableToDisk('D', sortable.data(), 8, disk.data());
        EXPECT_EQ(hex(disk), c.bytes);
        std::string back(8, '\0');
        ASSERT_TRUE(diskToSortable('D', disk.data(), 8, back.data()));
        EXPECT_EQ(back, sortable);
    }
}

TEST(MdxKeys, LevelSevenBinaryKeys)
{
    // Field bytes of php-xbase's dBaseVII_int.dbf and dBaseVII_double.dbf.
    struct Case
    {
        char type;
        const char* bytes;
        double value;
    } cases[] = {
        {'I', "80000001", 1},
        {'I', "7fffffff", -1},
        {'+', "804c4b40", 5000000},
        {'I', "7fb3b4c0", -5000000},
        {'O', "3f970051eb851eb7", -199.99},
        {'O', "c045d33333333333", 43.65},
        {'O', "8000000000000000", 0.0},
    };
    for (const auto& c : cases) {
        std::string disk = unhex(c.bytes);
        std::string sortable(8, '\0');
        // 'I' and '+' fields are 4 bytes and 'O' fields are 8, and every one must decode from the
        // 8-byte sortable form to the listed double.
        ASSERT_TRUE(diskToSortable(c.type, disk.data(), static_cast<int>(disk.size()), sortable.data()));
        EXPECT_EQ(decodeNumberKey(sortable), c.value) << c.bytes;
        std::string back(disk.size(), '\0');
        sortableToDisk(c.type, sortable.data(), static_cast<int>(disk.size()), back.data());
        EXPECT_EQ(hex(back), c.bytes);
    }
}

// ---- real files ---------------------------------------------------------------------------------

namespace {

// Holds one tag of a real file, with the type, key length and expression its header must show and
// the number of entries it holds.
struct Sample
{
    const char* mdx;
    const char* dbf;
    const char* tag;
    char type;
    int keyLength;
    const char* expression;
    std::uint64_t entries;
};

// Entry 2 (disco) is the large one that the seek and change tests below use.
const Sample kSamples[] = {
    {"jdbfdriver/TEST.MDX", "jdbfdriver/TEST.DBF", "TEST1", 'C', 50, "TEST1", 3},
    {"jdbfdriver/TEST.MDX", "jdbfdriver/TEST.DBF", "TEST2", 'N', 8, "test2", 3},
    {"tdbf/disco.mdx", "tdbf/disco.DBF", "AUTHOR", 'C', 20, "AUTHOR", 1561},
    {"tdbf/tdbf_demo.mdx", "tdbf/TDBF_DEMO.DBF", "ID", 'C', 3, "ID", 17},
};

// The tag's entries as sorting the table's values says they must be.
Pairs expectedFromTable(const Sample& s)
{
    // Record numbers are 1-based positions in the table. Character values are blank-padded to the
    // key length, and numeric ones go through strtod and the sortable number key. Sorting the
    // pairs puts equal keys in record order, which is the order the tag walk must produce.
    Pairs expected;
    auto values = dbfColumn(fixtures::testData(s.dbf), s.expression);
    for (std::size_t r = 0; r < values.size(); ++r) {
        std::string key = s.type == 'C' ? padded(values[r], static_cast<std::size_t>(s.keyLength))
                                        : num(std::strtod(values[r].c_str(), nullptr));
        expected.emplace_back(key, static_cast<std::uint32_t>(r + 1));
    }
    std::sort(expected.begin(), expected.end());
    return expected;
}

} // namespace

TEST(MdxSamples, TagDefinitionsAreRead)
{
    for (const auto& s : kSamples) {
        // The third argument opens read-only; ReadOnlyFileRefusesChanges shows such a file
        // refusing inserts.
        auto file = MdxFile::open(base::FileSystem::real(), fixtures::testData(s.mdx), true);
        // Tag lookup ignores case, so the lower-cased name must still find the tag.
        MdxTag* tag = file->findTag(base::toLowerAscii(s.tag));
        ASSERT_NE(tag, nullptr) << s.tag;
        EXPECT_EQ(tag->keyType(), s.type);
        EXPECT_EQ(tag->keyLength(), s.keyLength);
        EXPECT_EQ(tag->definition().expression, s.expression);
        EXPECT_FALSE(tag->definition().descending);
        EXPECT_FALSE(tag->definition().unique);
        EXPECT_EQ(tag->size(), s.entries);
        // check() must report the same count as size() and the sample's expected entries.
        EXPECT_EQ(tag->check(), s.entries) << s.tag;
        EXPECT_EQ(file->level(), 4);
    }
}

TEST(MdxSamples, KeyOrderMatchesTheTableValues)
{
    for (const auto& s : kSamples) {
        auto file = MdxFile::open(base::FileSystem::real(), fixtures::testData(s.mdx), true);
        MdxTag& tag = *file->findTag(s.tag);
        Pairs expected = expectedFromTable(s);
        // Both directions must match the table's values sorted by (key, record).
        EXPECT_EQ(walk(tag), expected) << s.tag;
        EXPECT_EQ(walkBack(tag), expected) << s.tag;
    }
}

TEST(MdxSamples, SameWalkAsPerlXBase)
{
    if (!perlAvailable())
        GTEST_SKIP() << "Perl XBase (libdbd-xbase-perl) is not installed";
    for (const auto& s : kSamples) {
        std::string path = fixtures::testData(s.mdx);
        auto perl = perlWalk(path);
        ASSERT_TRUE(perl.count(s.tag)) << s.mdx << " " << s.tag;
        auto file = MdxFile::open(base::FileSystem::real(), path, true);
        MdxTag& tag = *file->findTag(s.tag);
        // Perl hands back disk keys, so numeric tags are converted from kBcdLength bytes and
        // character tags from their key length.
        int diskLength = s.type == 'N' ? kBcdLength : s.keyLength;
        EXPECT_EQ(walk(tag), perlSortable(perl[s.tag], s.type, diskLength)) << s.tag;
    }
}

TEST(MdxSamples, SeekDescendsToEveryEntry)
{
    const Sample& s = kSamples[2]; // disco: 1561 keys over three levels, many repeated authors
    auto file = MdxFile::open(base::FileSystem::real(), fixtures::testData(s.mdx), true);
    MdxTag& tag = *file->findTag(s.tag);
    Pairs expected = expectedFromTable(s);
    for (const auto& [key, rec] : expected) {
        // seek(key, rec) must land on that exact entry. seek(key) alone must land on the lowest
        // record of the key, which lower_bound with record 0 finds in the sorted table.
        auto exact = tag.seek(key, rec);
        ASSERT_TRUE(exact);
        EXPECT_EQ(exact->recNo, rec);
        auto firstOfKey = tag.seek(key);
        auto want = std::lower_bound(expected.begin(), expected.end(), std::make_pair(key, 0u));
        EXPECT_EQ(firstOfKey->recNo, want->second);
    }
    // Prefixes land on the first key that starts with them, or the next one after.
    for (std::string prefix : {"A", "Be", "M", "Zz", "\x01", "~"}) {
        auto found = tag.seek(prefix);
        // The expected hit is the first sorted entry whose leading prefix.size() characters
        // compare at or above the prefix. When no entry does, seek must return nothing.
        auto want = std::find_if(expected.begin(), expected.end(),
                                 [&](const auto& e) { return e.first.compare(0, prefix.size(), prefix) >= 0; });
        if (want == expected.end()) {
            EXPECT_FALSE(found) << prefix;
        } else {
            ASSERT_TRUE(found) << prefix;
            EXPECT_EQ(std::make_pair(found->key, found->recNo), *want) << prefix;
        }
    }
}

TEST(MdxSamples, ChangesToARealFileStayReadableByPerl)
{
    fixtures::TempDir dir;
    // The index is copied so the fixture stays unchanged.
    std::string path = dir.file("disco.mdx");
    fixtures::writeFile(path, fixtures::readFile(fixtures::testData("tdbf/disco.mdx")));
    Pairs expected = expectedFromTable(kSamples[2]);
    // The oracle starts as the table's sorted entries and receives every erase and insert that the
    // tag receives.
    std::set<std::pair<std::string, std::uint32_t>> oracle(expected.begin(), expected.end());
    std::mt19937 rng(11);
    {
        auto file = MdxFile::open(base::FileSystem::real(), path);
        MdxTag& tag = *file->findTag("AUTHOR");
        for (int i = 0; i < 800; ++i) {
            // Each round erases one random existing entry. It then inserts a key made of a letter
            // and a number below 50, padded to the 20-byte width, under record 2000 + i, which is
            // above every record of the 1561-entry table.
            auto victim = std::next(oracle.begin(), static_cast<long>(rng() % oracle.size()));
            tag.erase(victim->first, victim->second);
            oracle.erase(victim);
            std::string key =
                padded(std::string(1, static_cast<char>('A' + rng() % 26)) + std::to_string(rng() % 50), 20);
            auto rec = static_cast<std::uint32_t>(2000 + i);
            tag.insert(key, rec);
            oracle.emplace(key, rec);
        }
        EXPECT_EQ(tag.check(), oracle.size());
    }
    // The inner scope closed the writable file, so this read-only reopen sees what reached the
    // file.
    auto file = MdxFile::open(base::FileSystem::real(), path, true);
    Pairs want(oracle.begin(), oracle.end());
    EXPECT_EQ(walk(*file->findTag("AUTHOR")), want);
    // Perl reads the changed file on its own, and its keys must convert to the same sorted list.
    if (perlAvailable()) {
        EXPECT_EQ(perlSortable(perlWalk(path)["AUTHOR"], 'C', 20), want);
    }
}

TEST(MdxSamples, TagAddedToAFileOfDosDbase)
{
    fixtures::TempDir dir;
    std::string path = dir.file("TEST.MDX");
    fixtures::writeFile(path, fixtures::readFile(fixtures::testData("jdbfdriver/TEST.MDX")));
    Pairs before1, before2;
    {
        auto file = MdxFile::open(base::FileSystem::real(), path);
        before1 = walk(*file->findTag("TEST1"));
        before2 = walk(*file->findTag("TEST2"));
        // Adds a date tag whose expression differs from its name.
        MdxTagDef def = tagDef("Test3", 'D');
        def.index.expression = "DTOS(FECHA)";
        MdxTag& added = file->addTag(def);
        // rebuild takes entries already sorted by (key, record).
        added.rebuild({{num(2451545), 2}, {num(2460325), 1}, {num(2460325), 3}});
        // Three refusals follow: a name already in use, an 11-character name and a key length of
        // 101. None of them may add a tag, as the count of 3 after reopening shows.
        EXPECT_THROW(file->addTag(tagDef("TEST1", 'C', 5)), Error);
        EXPECT_THROW(file->addTag(tagDef("MUY_LARGO_X", 'C', 5)), Error);
        EXPECT_THROW(file->addTag(tagDef("BAD", 'C', 101)), Error);
    }
    auto file = MdxFile::open(base::FileSystem::real(), path, true);
    ASSERT_EQ(file->tagCount(), 3u);
    EXPECT_EQ(walk(*file->findTag("TEST1")), before1);
    EXPECT_EQ(walk(*file->findTag("TEST2")), before2);
    MdxTag& added = *file->findTag("test3");
    // The name given as Test3 is stored upper-cased.
    EXPECT_EQ(added.definition().tag, "TEST3");
    EXPECT_EQ(added.definition().expression, "DTOS(FECHA)");
    Pairs want = {{num(2451545), 2}, {num(2460325), 1}, {num(2460325), 3}};
    EXPECT_EQ(walk(added), want);
    if (perlAvailable()) {
        auto perl = perlWalk(path);
        EXPECT_EQ(perl.size(), 3u);
        // Perl must see the new tag and still read an old one unchanged.
        EXPECT_EQ(perlSortable(perl["TEST3"], 'D', 8), want);
        EXPECT_EQ(perlSortable(perl["TEST1"], 'C', 50), before1);
    }
}

// ---- files we create ------------------------------------------------------------------------

TEST(MdxCreate, HeaderAndTagLayoutOfDbaseFour)
{
    // The in-memory file system keeps the created file's bytes available for inspection.
    base::MemoryFileSystem fs;
    std::vector<MdxTagDef> defs = {tagDef("NOMBRE", 'C', 20), tagDef("SALDO", 'N', 0, true, false, "SALDO>0"),
                                   tagDef("ALTA", 'D', 0, false, true)};
    // The 0x57 passed to create reappears at offset 31 of the header and at offset 11 of each tag
    // header.
    MdxFile::create(fs, "/datos/Clientes.dbf.mdx", defs, 4, 0x57);
    std::string b = fs.readAll("/datos/Clientes.dbf.mdx");
    ASSERT_GE(b.size(), 4096u);
    const char* h = b.data();
    EXPECT_EQ(h[0], 2);
    EXPECT_EQ(std::string(h + 4, 9), "CLIENTES.");
    EXPECT_EQ(base::getU16(h + 20), 2);
    EXPECT_EQ(base::getU16(h + 22), 1024);
    EXPECT_EQ(h[24], 1);
    EXPECT_EQ(h[25], 48);
    EXPECT_EQ(h[26], 32);
    EXPECT_EQ(base::getU16(h + 28), 3);
    EXPECT_EQ(h[30], 4);
    EXPECT_EQ(static_cast<unsigned char>(h[31]), 0x57);
    // The block count at offset 32 times 512 equals the file size, so the file is made of whole
    // 512-byte blocks.
    EXPECT_EQ(base::getU32(h + 32), b.size() / 512);
    // 529 is 512 + 17, the same offset within an entry that holds the right link in the tag
    // entries below.
    EXPECT_EQ(h[529], 1) << "slot 0 points at tag 1";

    // Item length is the key length plus the 4-byte number before each key, as rawWalk reads it.
    // maxKeys is (1024 − 8) / item length rounded down, so 1016 / 24 = 42 for NOMBRE and 1016 / 16
    // = 63 for SALDO.
    struct TagBytes
    {
        const char* name;
        char type;
        int keyLength, maxKeys, itemLength, flags, left, right, parent;
    } tags[] = {
        {"NOMBRE", 'C', 20, 42, 24, 0x10, 3, 2, 0},
        {"SALDO", 'N', 12, 63, 16, 0x18, 0, 0, 1},
        {"ALTA", 'D', 8, 84, 12, 0x50, 0, 0, 1},
    };
    // Since ALTA < NOMBRE < SALDO, the links put NOMBRE (slot 1) at the top, with ALTA (slot 3) on
    // its left and SALDO (slot 2) on its right. Both of those name slot 1 as their parent.
    for (int i = 0; i < 3; ++i) {
        const auto& t = tags[i];
        const char* e = h + 512 + 32 * (i + 1);
        EXPECT_EQ(std::string(e + 4), t.name);
        EXPECT_EQ(e[15], 0x10);
        EXPECT_EQ(e[16], t.left) << t.name;
        EXPECT_EQ(e[17], t.right) << t.name;
        EXPECT_EQ(e[18], t.parent) << t.name;
        EXPECT_EQ(e[19], 2);
        EXPECT_EQ(e[20], t.type);
        // The first 4 bytes of an entry give the tag header's block, and the header's first 4
        // bytes give the root, which a new tag leaves as an empty node.
        const char* th = h + 512 * base::getU32(e);
        std::uint32_t root = base::getU32(th);
        EXPECT_EQ(base::getU32(h + 512 * root), 0u) << "empty root leaf";
        EXPECT_EQ(static_cast<unsigned char>(th[8]), t.flags) << t.name;
        EXPECT_EQ(th[9], t.type);
        EXPECT_EQ(static_cast<unsigned char>(th[11]), 0x57);
        EXPECT_EQ(base::getU16(th + 12), t.keyLength);
        EXPECT_EQ(base::getU16(th + 14), t.maxKeys);
        // The value at 16 is 1 only for the date tag.
        EXPECT_EQ(base::getU16(th + 16), t.type == 'D' ? 1 : 0);
        EXPECT_EQ(base::getU16(th + 18), t.itemLength);
        EXPECT_EQ(std::string(th + 24), t.name);
        EXPECT_EQ(th[480], 1) << "plain field key";
    }
    // SALDO's entry is slot 2 (512 + 64), and its header holds the FOR expression at 762 with a
    // flag byte at 245. ALTA's entry is slot 3 (512 + 96), with its unique byte at 23.
    const char* saldo = h + 512 * base::getU32(h + 512 + 64);
    EXPECT_EQ(saldo[245], 1);
    EXPECT_EQ(std::string(saldo + 762), "SALDO>0");
    EXPECT_EQ(h[512 * base::getU32(h + 512 + 96) + 23], 1) << "unique byte";

    // Reopening must read every definition back, with the tags in creation order.
    auto file = MdxFile::open(fs, "/datos/Clientes.dbf.mdx");
    ASSERT_EQ(file->tagCount(), 3u);
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const IndexDef& d = file->tag(i).definition();
        EXPECT_EQ(d.tag, defs[i].index.tag);
        EXPECT_EQ(d.expression, defs[i].index.expression);
        EXPECT_EQ(d.forExpression, defs[i].index.forExpression);
        EXPECT_EQ(d.descending, defs[i].index.descending);
        EXPECT_EQ(d.unique, defs[i].index.unique);
        EXPECT_EQ(file->tag(i).keyType(), defs[i].type);
    }
}

TEST(MdxCreate, LevelSevenLayout)
{
    base::MemoryFileSystem fs;
    {
        // Level 7 accepts a 27-character tag name but refuses a 34-character one.
        auto file =
            MdxFile::create(fs, "/d/t.mdx", {tagDef("NOMBRE_DEL_CLIENTE_COMPLETO", 'C', 30), tagDef("N", 'N')}, 7, 0);
        EXPECT_EQ(file->level(), 7);
        EXPECT_THROW(file->addTag(tagDef("NOMBRE_DEMASIADO_LARGO_PARA_DBASE7", 'C', 5)), Error);
        for (std::uint32_t r = 1; r <= 500; ++r) {
            file->tag(0).insert(padded("C" + std::to_string(r % 37), 30), r);
            // r % 11 - 5.5 gives eleven keys from -5.5 to 4.5, so the numeric tag holds long runs
            // of equal keys.
            file->tag(1).insert(num(r % 11 - 5.5), r);
        }
    }
    std::string b = fs.readAll("/d/t.mdx");
    EXPECT_EQ(b[0], 3);
    // Tag entries are 43 bytes at level 7, which is the value at 26. Slot 1 therefore starts at
    // 512 + 43 and slot 2 at 512 + 86, with the name at +4 and the key type at +42.
    EXPECT_EQ(b[26], 43);
    EXPECT_EQ(b[512 + 39], 1);
    EXPECT_EQ(std::string(b.data() + 512 + 43 + 4), "NOMBRE_DEL_CLIENTE_COMPLETO");
    EXPECT_EQ(b[512 + 43 + 42], 'C');
    EXPECT_EQ(b[512 + 86 + 42], 'N');
    auto file = MdxFile::open(fs, "/d/t.mdx");
    EXPECT_EQ(file->level(), 7);
    EXPECT_EQ(file->tag(0).check(), 500u);
    EXPECT_EQ(file->tag(1).check(), 500u);
    // Looking up the long name in lower case returns the same tag object.
    EXPECT_EQ(file->findTag("nombre_del_cliente_completo"), &file->tag(0));
}

TEST(MdxCreate, RefusesBadDefinitions)
{
    base::MemoryFileSystem fs;
    // Created with no tags; every definition below is offered through addTag.
    auto file = MdxFile::create(fs, "/d/t.mdx", {}, 4, 0x57);
    MdxTagDef noExpression = tagDef("A", 'C', 5);
    noExpression.index.expression.clear();
    MdxTagDef longExpression = tagDef("A", 'C', 5);
    longExpression.index.expression.assign(220, 'X');
    // Six bad definitions are offered: an empty name, a name with a space, key type 'L', a
    // character key of length 0, an empty expression and a 220-character expression. Each must
    // throw InvalidOperation.
    for (const MdxTagDef& bad : {tagDef("", 'C', 5), tagDef("CON ESPACIO", 'C', 5), tagDef("A", 'L'),
                                 tagDef("A", 'C', 0), noExpression, longExpression}) {
        try {
            file->addTag(bad);
            ADD_FAILURE() << "accepted " << bad.index.tag;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::InvalidOperation);
        }
    }
    // A refused addTag leaves no tag behind.
    EXPECT_EQ(file->tagCount(), 0u);
    // 47 tags fit and the 48th is refused; reopening still finds 47.
    for (int i = 0; i < 47; ++i)
        file->addTag(tagDef("T" + std::to_string(i), 'N'));
    EXPECT_THROW(file->addTag(tagDef("OTRA", 'N')), Error);
    auto again = MdxFile::open(fs, "/d/t.mdx");
    EXPECT_EQ(again->tagCount(), 47u);
}

// ---- behaviour of one tag -------------------------------------------------------------------

TEST(MdxTag, DescendingTagIsStoredFromTheLargestKeyDown)
{
    base::MemoryFileSystem fs;
    // Two character tags of width 4, one ascending and one descending, receive the same five
    // inserts under records 1 to 5.
    auto file = MdxFile::create(fs, "/d/t.mdx", {tagDef("UP", 'C', 4), tagDef("DOWN", 'C', 4, true)}, 4, 0x57);
    for (MdxTag* t : {&file->tag(0), &file->tag(1)}) {
        std::uint32_t rec = 0;
        for (const char* k : {"AB", "B", "AA", "ABC", "AB"})
            t->insert(k, ++rec); // short keys are padded with blanks
    }
    // The cursor sees both in ascending order; the file holds the descending one the dBase way.
    const Pairs ascending = {{"AA  ", 3}, {"AB  ", 1}, {"AB  ", 5}, {"ABC ", 4}, {"B   ", 2}};
    EXPECT_EQ(walk(file->tag(0)), ascending);
    EXPECT_EQ(walk(file->tag(1)), ascending);
    EXPECT_EQ(walkBack(file->tag(1)), ascending);
    file->flush();
    std::string bytes = fs.readAll("/d/t.mdx");
    // On disk the ascending tag holds the cursor order. The descending one runs from the largest
    // key down, with equal keys still in record order (AB 1 before AB 5).
    EXPECT_EQ(rawWalk(bytes, 1), ascending);
    EXPECT_EQ(rawWalk(bytes, 2), (Pairs{{"B   ", 2}, {"ABC ", 4}, {"AB  ", 1}, {"AB  ", 5}, {"AA  ", 3}}));
    // Each case seeks (key, rec) and expects the first entry at or after it in ascending order,
    // with the key blank-padded. ("AB  ", 2) skips AB 1 and lands on AB 5. ("AB  ", 6) passes both
    // and lands on ABC. ("B   ", 3) is past B's only record, 2, so it finds nothing.
    struct Case
    {
        std::string key;
        std::uint32_t rec;
        std::optional<std::pair<std::string, std::uint32_t>> found;
    } cases[] = {
        {"AB", 0, {{"AB  ", 1}}},  {"AB  ", 2, {{"AB  ", 5}}}, {"AB  ", 6, {{"ABC ", 4}}}, {"ABD", 0, {{"B   ", 2}}},
        {"C", 0, std::nullopt},    {"", 0, {{"AA  ", 3}}},     {"A", 0, {{"AA  ", 3}}},    {"AC", 0, {{"B   ", 2}}},
        {"B   ", 3, std::nullopt}, {"0", 0, {{"AA  ", 3}}},
    };
    // Both tags must give identical answers for every case.
    for (std::size_t t = 0; t < 2; ++t) {
        for (const auto& c : cases) {
            auto e = file->tag(t).seek(c.key, c.rec);
            if (!c.found) {
                EXPECT_FALSE(e) << t << " " << c.key;
                continue;
            }
            ASSERT_TRUE(e) << t << " " << c.key;
            EXPECT_EQ(std::make_pair(e->key, e->recNo), *c.found) << t << " " << c.key;
        }
        // next/prior from an entry that is no longer there move on from where it was.
        MdxTag& tag = file->tag(t);
        // Once AB 5 is gone, next from it gives ABC and prior from it gives AB 1.
        tag.erase("AB", 5);
        tag.erase("AB", 5); // not there any more: nothing happens
        auto after = tag.next({"AB  ", 5});
        ASSERT_TRUE(after);
        EXPECT_EQ(after->key, "ABC ");
        auto before = tag.prior({"AB  ", 5});
        ASSERT_TRUE(before);
        EXPECT_EQ(before->recNo, 1u);
    }
}

TEST(MdxTag, DescendingTagAnswersLikeAnAscendingOne)
{
    base::MemoryFileSystem fs;
    // Width-3 tags hold keys of one to three letters from A, B and C. up and down get identical
    // changes and must give identical answers.
    auto file = MdxFile::create(fs, "/d/t.mdx", {tagDef("UP", 'C', 3), tagDef("DOWN", 'C', 3, true)}, 4, 0x57);
    MdxTag& up = file->tag(0);
    MdxTag& down = file->tag(1);
    std::mt19937 rng(3);
    auto randomKey = [&] {
        std::string k;
        for (std::size_t n = 1 + rng() % 3; n > 0; --n)
            k += "ABC"[rng() % 3];
        return padded(k, 3);
    };
    // Two results match when both are empty, or when both hold the same key and record.
    auto same = [](const std::optional<IndexEntry>& a, const std::optional<IndexEntry>& b) {
        if (a.has_value() != b.has_value())
            return false;
        return !a || (a->key == b->key && a->recNo == b->recNo);
    };
    std::set<std::pair<std::string, std::uint32_t>> entries;
    for (int round = 0; round < 8; ++round) {
        for (int op = 0; op < 300; ++op) {
            // Two thirds of operations insert a random pair, and an empty set always inserts, so
            // an erase always has something to remove.
            if (rng() % 3 != 0 || entries.empty()) {
                std::string k = randomKey();
                auto rec = static_cast<std::uint32_t>(1 + rng() % 400);
                up.insert(k, rec);
                down.insert(k, rec);
                entries.emplace(k, rec);
            } else {
                // Erases one existing pair, chosen at random, from both tags and the set.
                auto victim = *std::next(entries.begin(), static_cast<long>(rng() % entries.size()));
                up.erase(victim.first, victim.second);
                down.erase(victim.first, victim.second);
                entries.erase(victim);
            }
        }
        Pairs want(entries.begin(), entries.end());
        ASSERT_EQ(walk(up), want);
        ASSERT_EQ(walk(down), want);
        ASSERT_EQ(walkBack(down), want);
        ASSERT_EQ(down.check(), want.size());
        // Probes include 1- or 2-character prefixes and record numbers up to 401, one past the
        // highest record ever inserted.
        for (int probe = 0; probe < 200; ++probe) {
            std::string k = randomKey();
            if (rng() % 3 == 0)
                k.resize(1 + rng() % 2);
            auto rec = static_cast<std::uint32_t>(rng() % 402);
            ASSERT_TRUE(same(up.seek(k, rec), down.seek(k, rec))) << k << " " << rec;
            // The starting entry may not exist, and both tags must still move to the same
            // neighbour.
            IndexEntry from{padded(k, 3), rec};
            ASSERT_TRUE(same(up.next(from), down.next(from))) << k << " " << rec;
            ASSERT_TRUE(same(up.prior(from), down.prior(from))) << k << " " << rec;
        }
    }
    file->flush();
    // This is the descending tag's physical order: keys from largest down, with stable_sort
    // keeping records ascending within each key.
    Pairs physical(entries.begin(), entries.end());
    std::stable_sort(physical.begin(), physical.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    EXPECT_EQ(rawWalk(fs.readAll("/d/t.mdx"), 2), physical);
    std::vector<IndexEntry> sorted;
    for (const auto& [k, r] : entries)
        sorted.push_back({k, r});
    // rebuild takes ascending input even for a descending tag, and must store the same physical
    // order as the incremental changes did.
    down.rebuild(sorted);
    EXPECT_EQ(walk(down), Pairs(entries.begin(), entries.end()));
    file->flush();
    EXPECT_EQ(rawWalk(fs.readAll("/d/t.mdx"), 2), physical);
}

TEST(MdxTag, UniqueTagKeepsWhatItIsGiven)
{
    // Whether a key may repeat is the cursor's decision (deleted records keep theirs).
    base::MemoryFileSystem fs;
    // A tag flagged unique still stores both entries for key 7, and the walk orders them by
    // record.
    auto file = MdxFile::create(fs, "/d/t.mdx", {tagDef("CODIGO", 'N', 0, false, true)}, 4, 0x57);
    MdxTag& tag = file->tag(0);
    tag.insert(num(7), 5);
    tag.insert(num(7), 2);
    tag.insert(num(3), 9);
    EXPECT_EQ(walk(tag), (Pairs{{num(3), 9}, {num(7), 2}, {num(7), 5}}));
    tag.rebuild({{num(1), 4}, {num(1), 6}, {num(2), 1}});
    EXPECT_EQ(walk(tag), (Pairs{{num(1), 4}, {num(1), 6}, {num(2), 1}}));
    EXPECT_TRUE(tag.definition().unique);
    // A numeric tag refuses a key that is not 8 bytes long.
    EXPECT_THROW(tag.insert("short", 1), Error) << "numeric keys are 8 bytes";
}

TEST(MdxTag, ReadOnlyFileRefusesChanges)
{
    base::MemoryFileSystem fs;
    // The created file is destroyed at the end of this statement, before the read-only reopen.
    MdxFile::create(fs, "/d/t.mdx", {tagDef("A", 'C', 3)}, 4, 0x57)->tag(0).insert("abc", 1);
    auto file = MdxFile::open(fs, "/d/t.mdx", true);
    try {
        file->tag(0).insert("xyz", 2);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::InvalidOperation);
    }
    EXPECT_EQ(walk(file->tag(0)), (Pairs{{"abc", 1}}));
    // Opening a file that does not exist throws instead of creating it.
    EXPECT_THROW(MdxFile::open(fs, "/d/otro.mdx"), Error);
}

TEST(MdxTag, RebuildWritesOnePassAndReusesBlocks)
{
    base::MemoryFileSystem fs;
    auto file = MdxFile::create(fs, "/d/t.mdx", {tagDef("A", 'C', 10), tagDef("B", 'N')}, 4, 0x57);
    std::vector<IndexEntry> entries;
    // Builds 20000 entries over 4000 distinct keys, five records each, sorted by (key, record) as
    // rebuild requires.
    for (std::uint32_t r = 1; r <= 20000; ++r)
        entries.push_back({padded("K" + std::to_string(r % 4000), 10), r});
    std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return std::tie(a.key, a.recNo) < std::tie(b.key, b.recNo);
    });
    file->tag(0).rebuild(entries);
    // Tag 1 is filled so the later check shows that rewriting tag 0 leaves it intact.
    file->tag(1).rebuild({{num(-1), 3}, {num(0), 1}, {num(0.5), 2}});
    EXPECT_EQ(file->tag(0).check(), 20000u);
    std::uint64_t size = fs.readAll("/d/t.mdx").size();
    auto byKey = [](const IndexEntry& a, const IndexEntry& b) {
        return std::tie(a.key, a.recNo) < std::tie(b.key, b.recNo);
    };
    // Changing the second character to Z keeps the key count and width, so the new tree needs as
    // many blocks as the old one.
    for (auto& e : entries)
        e.key[1] = 'Z';
    std::sort(entries.begin(), entries.end(), byKey);
    file->tag(0).rebuild(entries);
    EXPECT_EQ(fs.readAll("/d/t.mdx").size(), size) << "the old tree's blocks were reused";
    EXPECT_EQ(file->tag(0).check(), 20000u);
    EXPECT_EQ(file->tag(1).check(), 3u);
    // The entries are distinct (key, record) pairs, so swapping two adjacent ones breaks the
    // order, and rebuild must throw InvalidOperation.
    std::swap(entries[10], entries[11]);
    try {
        file->tag(0).rebuild(entries);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::InvalidOperation);
    }
    // An empty rebuild leaves the tag with no entries.
    file->tag(0).rebuild({});
    EXPECT_FALSE(file->tag(0).first());
    EXPECT_EQ(file->tag(0).check(), 0u);
}

TEST(MdxTag, ErasedBlocksGoToTheFreeListAndComeBack)
{
    base::MemoryFileSystem fs;
    auto file = MdxFile::create(fs, "/d/t.mdx", {tagDef("A", 'C', 40)}, 4, 0x57);
    MdxTag& tag = file->tag(0);
    // 3001 is prime and 7919 is not a multiple of it, so r * 7919 % 3001 maps 1..3000 onto 1..3000
    // with no repeats. This gives distinct keys in scattered order.
    for (std::uint32_t r = 1; r <= 3000; ++r)
        tag.insert("K" + std::to_string(r * 7919 % 3001), r);
    std::uint64_t size = fs.readAll("/d/t.mdx").size();
    for (std::uint32_t r = 1; r <= 3000; ++r)
        tag.erase("K" + std::to_string(r * 7919 % 3001), r);
    EXPECT_EQ(tag.check(), 0u);
    std::string b = fs.readAll("/d/t.mdx");
    // Header offsets 36 and 40 are read as the head of the free list and the count of free blocks.
    EXPECT_NE(base::getU32(b.data() + 36), 0u) << "head of the free list";
    EXPECT_GT(base::getU32(b.data() + 40), 100u) << "free blocks";
    for (std::uint32_t r = 1; r <= 3000; ++r)
        tag.insert("K" + std::to_string(r * 7919 % 3001), r);
    EXPECT_EQ(tag.check(), 3000u);
    // Reinserting the same keys takes blocks back from the free list, so the file does not grow.
    EXPECT_EQ(fs.readAll("/d/t.mdx").size(), size);
}

TEST(MdxTag, AppendingInOrderFillsTheNodes)
{
    base::MemoryFileSystem fs;
    auto file = MdxFile::create(fs, "/d/t.mdx", {tagDef("FOLIO", 'N')}, 4, 0x57);
    for (std::uint32_t r = 1; r <= 20000; ++r)
        file->tag(0).insert(num(r), r);
    // Blocks are 1024 bytes, so the size bound checked next is 340 blocks.
    EXPECT_EQ(file->tag(0).check(), 20000u);
    // 63 keys a node: 318 leaves when full, twice that when every split halves a node.
    EXPECT_LT(fs.readAll("/d/t.mdx").size(), 340u * 1024);
}

// Counts the blocks read from the file.
class CountingFileSystem : public base::FileSystem
{
public:
    // Forwards every call to the wrapped file system and counts only reads.
    explicit CountingFileSystem(base::FileSystem& inner) : m_inner(inner) {}
    std::unique_ptr<base::File> open(const std::string& path, base::OpenMode mode) override
    {
        // Wraps each opened file. Every wrapper adds to the same reads counter, so this object
        // must outlive the files it opens.
        class Counted : public base::File
        {
        public:
            Counted(std::unique_ptr<base::File> f, int& reads) : m_f(std::move(f)), m_reads(reads) {}
            std::size_t readAt(std::uint64_t o, void* b, std::size_t n) override
            {
                // Each readAt call counts once, whatever its size.
                ++m_reads;
                return m_f->readAt(o, b, n);
            }
            void writeAt(std::uint64_t o, const void* d, std::size_t n) override { m_f->writeAt(o, d, n); }
            std::uint64_t size() override { return m_f->size(); }
            void truncate(std::uint64_t s) override { m_f->truncate(s); }
            void flush() override { m_f->flush(); }

        private:
            std::unique_ptr<base::File> m_f;
            int& m_reads;
        };
        return std::make_unique<Counted>(m_inner.open(path, mode), reads);
    }
    bool exists(const std::string& p) override { return m_inner.exists(p); }
    bool isDirectory(const std::string& p) override { return m_inner.isDirectory(p); }
    std::vector<std::string> list(const std::string& d) override { return m_inner.list(d); }
    void remove(const std::string& p) override { m_inner.remove(p); }
    void rename(const std::string& a, const std::string& b) override { m_inner.rename(a, b); }
    void makeDirectories(const std::string& p) override { m_inner.makeDirectories(p); }
    // The shared read counter for all files opened through this object.
    int reads = 0;

private:
    base::FileSystem& m_inner;
};

TEST(MdxTag, LookupsInALongRunOfEqualKeysReadFewBlocks)
{
    base::MemoryFileSystem memory;
    CountingFileSystem fs(memory);
    {
        // The first 50000 records share the key ACTIVO and the rest get B plus their record
        // number. ACTIVO sorts below every B key and records rise, so the list is already in the
        // order rebuild requires.
        auto file = MdxFile::create(fs, "/d/t.mdx", {tagDef("ESTADO", 'C', 8)}, 4, 0x57);
        std::vector<IndexEntry> entries;
        for (std::uint32_t r = 1; r <= 60000; ++r)
            entries.push_back({r <= 50000 ? padded("ACTIVO", 8) : padded("B" + std::to_string(r), 8), r});
        file->tag(0).rebuild(entries);
    }
    auto file = MdxFile::open(fs, "/d/t.mdx");
    MdxTag& tag = file->tag(0);
    std::mt19937 rng(5);
    // 50 000 equal keys fill about 700 leaves; finding one record among them must not walk them.
    for (int i = 0; i < 30; ++i) {
        auto rec = static_cast<std::uint32_t>(1 + rng() % 50000);
        int before = fs.reads;
        // Each seek, and each erase plus reinsert of the same pair, may read at most 40 blocks.
        auto e = tag.seek(padded("ACTIVO", 8), rec);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->recNo, rec);
        EXPECT_LE(fs.reads - before, 40);
        before = fs.reads;
        // Erase and insert take the unpadded key, and the tag pads it to the 8-byte width.
        tag.erase("ACTIVO", rec);
        tag.insert("ACTIVO", rec);
        EXPECT_LE(fs.reads - before, 40);
    }
    // One seek fills the cache, so the next 100 identical seeks must read nothing.
    tag.seek(padded("ACTIVO", 8), 77);
    int before = fs.reads;
    for (int i = 0; i < 100; ++i)
        tag.seek(padded("ACTIVO", 8), 77);
    EXPECT_EQ(fs.reads - before, 0) << "repeated lookups come from the node cache";
    EXPECT_EQ(tag.check(), 60000u);
}

// ---- many random changes against a sorted oracle -------------------------------------------

namespace {

using Oracle = std::set<std::pair<std::string, std::uint32_t>>;

// Pairs a tag definition with a generator of random keys for it and the sorted (key, record) set
// the tag must match.
struct RandomTag
{
    MdxTagDef def;
    std::function<std::string(std::mt19937&)> key;
    Oracle oracle = {};
};

std::vector<RandomTag> randomTags()
{
    std::vector<RandomTag> tags;
    // Few distinct keys: long runs of equal keys across many leaves.
    tags.push_back(
        {tagDef("GRUPO", 'C', 6), [](std::mt19937& g) { return padded(std::string(1, "ABCDE"[g() % 5]), 6); }});
    // Descending, with cp1252 letters above 0x7F.
    tags.push_back({tagDef("NOMBRE", 'C', 12, true), [](std::mt19937& g) {
                        std::string s;
                        // Each key has one to twelve characters from nine choices, including a
                        // space and two bytes above 0x7F, so padding blanks and high bytes mix
                        // inside keys.
                        for (std::size_t n = 1 + g() % 12; n > 0; --n)
                            s += "aAbBnN\xD1\xF1 "[g() % 9];
                        return padded(s, 12);
                    }});
    // The balances are whole cents from -500.00 to 500.00.
    tags.push_back(
        {tagDef("SALDO", 'N'), [](std::mt19937& g) { return num((static_cast<int>(g() % 100001) - 50000) / 100.0); }});
    tags.push_back({tagDef("ALTA", 'D', 0, false, true), [](std::mt19937& g) {
                        // Each date is the julian day of January 1 of a year from 2000 to 2029,
                        // plus 0 to 364 days.
                        return num(static_cast<double>(julianDay({2000 + static_cast<int>(g() % 30), 1, 1}) +
                                                       static_cast<long>(g() % 365)));
                    }});
    return tags;
}

// Inserting into the set keeps a pair that is already present only once.
void oracleInsert(RandomTag& t, const std::string& key, std::uint32_t rec)
{
    t.oracle.emplace(key, rec);
}

// The first oracle entry a seek for `prefix` must find.
std::optional<std::pair<std::string, std::uint32_t>> oracleSeek(const RandomTag& t, const std::string& prefix)
{
    // Scans the sorted set linearly and returns the first entry whose leading prefix.size()
    // characters compare at or above the prefix, which is the lower bound for that prefix.
    for (const auto& e : t.oracle) {
        if (e.first.compare(0, prefix.size(), prefix) >= 0)
            return e;
    }
    return std::nullopt;
}

// Compares both walks, size(), check() and 20 random seeks per tag with the oracle. The generator
// is shared, so each call probes different keys.
void expectSame(MdxFile& file, std::vector<RandomTag>& tags, std::mt19937& rng, const std::string& when)
{
    for (std::size_t i = 0; i < tags.size(); ++i) {
        MdxTag& tag = file.tag(i);
        Pairs want(tags[i].oracle.begin(), tags[i].oracle.end());
        ASSERT_EQ(walk(tag), want) << tags[i].def.index.tag << " " << when;
        ASSERT_EQ(walkBack(tag), want) << tags[i].def.index.tag << " " << when;
        ASSERT_EQ(tag.size(), want.size());
        ASSERT_EQ(tag.check(), want.size());
        for (int s = 0; s < 20; ++s) {
            std::string probe = tags[i].key(rng);
            // Character probes are cut to 1..width characters to seek by prefix, while number and
            // date probes stay full 8-byte keys.
            if (tag.keyType() == 'C')
                probe.resize(1 + rng() % probe.size());
            auto got = tag.seek(probe);
            auto expected = oracleSeek(tags[i], probe);
            ASSERT_EQ(got.has_value(), expected.has_value()) << hex(probe);
            if (got) {
                ASSERT_EQ(std::make_pair(got->key, got->recNo), *expected) << hex(probe) << " " << when;
            }
        }
    }
}

} // namespace

TEST(MdxRandom, EveryTagMatchesASortedOracle)
{
    fixtures::TempDir dir;
    std::string path = dir.file("random.mdx");
    auto tags = randomTags();
    std::vector<MdxTagDef> defs;
    for (auto& t : tags)
        defs.push_back(t.def);
    std::mt19937 rng(20240607);
    std::map<std::uint32_t, std::vector<std::string>> records; // record -> its key in each tag
    std::uint32_t nextRec = 0;
    auto file = MdxFile::create(base::FileSystem::real(), path, defs, 4, 0x57);
    file->setCacheCapacity(64); // small, so that dirty nodes are evicted and read back
    const int batches = 16;
    for (int batch = 0; batch < batches; ++batch) {
        // A Batch is held across every third batch (1, 4, 7, 10, 13) and released before the
        // comparison, so changes are checked both with and without one.
        std::optional<MdxFile::Batch> held;
        if (batch % 3 == 1)
            held.emplace(*file);
        for (int op = 0; op < 500; ++op) {
            // With what in 0..99, values below 60 add a record, 60 to 79 edit one and 80 and up
            // delete one. An empty map always adds.
            unsigned what = rng() % 100;
            if (what < 60 || records.empty()) {
                std::uint32_t rec = ++nextRec;
                auto& keys = records[rec];
                for (std::size_t i = 0; i < tags.size(); ++i) {
                    keys.push_back(tags[i].key(rng));
                    file->tag(i).insert(keys.back(), rec);
                    oracleInsert(tags[i], keys.back(), rec);
                }
            } else {
                auto it = std::next(records.begin(), static_cast<long>(rng() % records.size()));
                for (std::size_t i = 0; i < tags.size(); ++i) {
                    // Every tag drops the record's current key before any new key is inserted.
                    file->tag(i).erase(it->second[i], it->first);
                    tags[i].oracle.erase({it->second[i], it->first});
                }
                if (what < 80) { // a record edited: new keys for the same record
                    for (std::size_t i = 0; i < tags.size(); ++i) {
                        it->second[i] = tags[i].key(rng);
                        file->tag(i).insert(it->second[i], it->first);
                        oracleInsert(tags[i], it->second[i], it->first);
                    }
                } else {
                    records.erase(it);
                }
            }
        }
        held.reset();
        expectSame(*file, tags, rng, "batch " + std::to_string(batch));
        // An ASSERT failure inside expectSame only returns from that function, so this check stops
        // the test.
        if (HasFatalFailure())
            return;
    }
    // Closing and reopening shows that every change reached the file.
    file.reset();
    file = MdxFile::open(base::FileSystem::real(), path);
    expectSame(*file, tags, rng, "after reopening");
    file.reset();

    if (!perlAvailable())
        GTEST_SKIP() << "Perl XBase (libdbd-xbase-perl) is not installed";
    auto perl = perlWalk(path);
    for (auto& t : tags) {
        Pairs want(t.oracle.begin(), t.oracle.end());
        if (t.def.index.descending) // stored from the largest key down, equal keys by record
            std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        // The disk key length depends on the type: the declared width for 'C', kBcdLength for 'N'
        // and 8 for 'D'.
        int diskLength = t.def.type == 'C' ? t.def.length : (t.def.type == 'N' ? kBcdLength : 8);
        EXPECT_EQ(perlSortable(perl[t.def.index.tag], t.def.type, diskLength), want) << t.def.index.tag;
        // Every tag must end with more than 1000 entries.
        EXPECT_GT(want.size(), 1000u);
    }
}
