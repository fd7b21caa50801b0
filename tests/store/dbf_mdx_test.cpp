// The production index through the table cursor: the .mdx a table is created with, the header
// bytes that announce it, opening as byte 28 says, tags kept equal to a sorted oracle under
// thousands of random changes, and files that Perl XBase::Index (an independent reader) walks
// with the same keys, record numbers and order, also when the .mdx was written by other software.
#include "base/clock.h"
#include "base/coding.h"
#include "base/fs.h"
#include "base/path.h"
#include "fixtures/fixtures.h"
#include "store/dbf_support.h"
#include "store/dbftable.h"
#include "store/keyexpr.h"
#include "store/mdx.h"
#include "store/mdx_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

using store::Error;
using store::FieldType;

namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

// Fixed clock handed to every table create and open in this file, so no run depends on the current
// date.
const base::FixedClock kClock(base::Date{2024, 6, 1});

// Pads with spaces or cuts to n bytes, the form in which character keys are compared.
std::string padded(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

// Every tag of a .mdx opened on its own, entries in the order the tag hands them out.
std::map<std::string, Entries> readIndex(base::FileSystem& fs, const std::string& path)
{
    std::map<std::string, Entries> out;
    auto file = store::MdxFile::open(fs, path, true);
    for (std::size_t i = 0; i < file->tagCount(); ++i) {
        store::MdxTag& tag = file->tag(i);
        // Entries are grouped by tag name.
        Entries& entries = out[tag.definition().tag];
        for (auto e = tag.first(); e; e = tag.next(*e))
            entries.emplace_back(e->key, e->recNo);
    }
    return out;
}

// Ascending entries in the order a dBase file keeps them: a descending tag from its largest key
// down, equal keys still by ascending record number.
Entries fileOrder(Entries ascending, bool descending)
{
    // stable_sort keeps equal keys in their ascending record order. From (A,1), (B,2), (B,3), a
    // descending tag gives (B,2), (B,3), (A,1).
    if (descending)
        std::stable_sort(ascending.begin(), ascending.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
    return ascending;
}

// Perl's walk of one tag with its on-disk keys turned into the sortable form.
Entries perlSortable(const dbftest::PerlTag& tag, char type, int diskLength)
{
    Entries out;
    for (const auto& [disk, rec] : tag.entries) {
        // Each on-disk key is widened to the sortable width of its type before comparison.
        std::string key(static_cast<std::size_t>(store::mdx::sortableWidth(type, diskLength)), '\0');
        // A key that cannot be converted fails the test under the tag's name, but the entry is
        // still added.
        EXPECT_TRUE(store::mdx::diskToSortable(type, disk.data(), diskLength, key.data())) << tag.name;
        out.emplace_back(key, rec);
    }
    return out;
}

// Returns the first walked tag with that name, or nullptr.
const dbftest::PerlTag* perlTag(const std::vector<dbftest::PerlTag>& tags, const std::string& name)
{
    for (const auto& t : tags)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Same form as a 'D' key: the Julian day through encodeNumberKey. An empty date therefore gives
// the key of 0 and sorts before every real date.
std::string dateKey(base::Date d)
{
    return store::encodeNumberKey(static_cast<double>(store::julianDay(d)));
}

// ---- a customers table and its model ------------------------------------------------------------

struct Customer
{
    std::string code;
    std::string name;
    // The balance is held in cents so keys come from exact values: -250 is written as -2.50.
    long cents = 0;
    // An empty date means the date field is left blank.
    base::Date since;
    // The record was removed through the cursor but stays in the file until pack.
    bool deleted = false;
};

// One tag of the customers table and the key it must hold for a record, computed here.
struct TagModel
{
    const char* name;
    char type;
    // Bytes each key takes on disk, used when converting Perl's walk.
    int diskLength;
    bool descending;
    // Computes the sortable key this tag must hold for a customer.
    std::function<std::string(const Customer&)> key;
};

const std::vector<TagModel>& customerTags()
{
    // Listed in the same order as customerDef's indexes, and tests match the two by position.
    // NOMBRE is uppercased to match UPPER(NOMBRE), and SALDO is the descending tag.
    static const std::vector<TagModel> tags = {
        {"CODIGO", 'C', 6, false, [](const Customer& c) { return padded(c.code, 6); }},
        {"NOMBRE", 'C', 20, false, [](const Customer& c) { return padded(base::toUpperAscii(c.name), 20); }},
        {"SALDO", 'N', 12, true, [](const Customer& c) { return store::encodeNumberKey(c.cents / 100.0); }},
        {"ALTA", 'D', 8, false, [](const Customer& c) { return dateKey(c.since); }},
    };
    return tags;
}

store::TableDef customerDef(int version = 0)
{
    store::TableDef def;
    def.fields = {{"CODIGO", FieldType::Character, 6, 0},
                  {"NOMBRE", FieldType::Character, 20, 0},
                  {"SALDO", FieldType::Numeric, 10, 2},
                  {"ALTA", FieldType::Date, 8, 0}};
    // CODIGO is the only unique tag and SALDO the only descending one; none has a condition.
    def.indexes = {{"CODIGO", "CODIGO", true, false, ""},
                   {"NOMBRE", "UPPER(NOMBRE)", false, false, ""},
                   {"SALDO", "SALDO", false, true, ""},
                   {"ALTA", "ALTA", false, false, ""}};
    def.version = version;
    return def;
}

void writeCustomer(store::Table& t, const Customer& c)
{
    t.setText("CODIGO", c.code);
    t.setText("NOMBRE", c.name);
    t.setNumber("SALDO", c.cents / 100.0);
    // A blank date is cleared rather than set to an empty Date.
    if (c.since.empty())
        t.clear(t.fieldIndexOrThrow("ALTA"));
    else
        t.setDate("ALTA", c.since);
}

// Entries a tag must hold: every record's key (deleted records keep theirs until pack), or only
// the live records' when `liveOnly`.
Entries oracle(const std::vector<Customer>& rows, const TagModel& tag, bool liveOnly)
{
    Entries out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!liveOnly || !rows[i].deleted)
            out.emplace_back(tag.key(rows[i]), static_cast<std::uint32_t>(i + 1));
    // Pairs sort by key and then by record number, the order in which an ascending tag hands them
    // out.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::uint32_t> recordsOf(const Entries& entries, bool reversed)
{
    std::vector<std::uint32_t> out;
    for (const auto& e : entries)
        out.push_back(e.second);
    // A descending tag is walked as the exact reverse, so equal keys come by descending record
    // number here, unlike fileOrder.
    if (reversed)
        std::reverse(out.begin(), out.end());
    return out;
}

// The record numbers the cursor visits in the order of a tag.
std::vector<std::uint32_t> cursorWalk(store::Table& t, const std::string& tag)
{
    // Afterwards the tag is reset to physical order, so later walks start from the same state.
    t.setTag(tag);
    std::vector<std::uint32_t> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(static_cast<std::uint32_t>(t.recNo()));
    t.setTag("");
    return out;
}

// Reads one flag byte per field descriptor. Level 7 descriptors are 48 bytes starting at offset
// 68, with the flag at 37; the others are 32 bytes starting at offset 32, with the flag at 31.
std::string flagBytes(const std::string& dbf, bool level7, int fields)
{
    std::string out;
    for (int i = 0; i < fields; ++i)
        out += level7 ? dbf[68 + i * 48 + 37] : dbf[32 + i * 32 + 31];
    return out;
}

// ---- created tables --------------------------------------------------------------------------

TEST(DbfMdxCreate, IndexFileAndHeaderFlagsFollowTheTags)
{
    struct Case
    {
        const char* table;
        int version;
        const char* mdx;
        int level;
    };
    for (const Case& c :
         {Case{"/d/Cliente.dbf", 0x03, "/d/Cliente.mdx", 4}, Case{"/d/VENTAS.DBF", 0x8B, "/d/VENTAS.MDX", 4},
          Case{"/d/nivel7.dbf", 0x04, "/d/nivel7.mdx", 7}, Case{"/d/N7MEMO.DBF", 0x8C, "/d/N7MEMO.MDX", 7}}) {
        SCOPED_TRACE(c.table);
        base::MemoryFileSystem fs;
        store::TableDef def = customerDef(c.version);
        // A version with the high bit set gets a memo field as well.
        if (c.version & 0x80)
            def.fields.push_back({"NOTAS", FieldType::Memo, 10, 0});
        store::createDbfTable(fs, c.table, def, kClock)->close();
        ASSERT_TRUE(fs.exists(c.mdx));
        std::string dbf = fs.readAll(c.table);
        // Byte 28 is 1 when the table is created with tags.
        EXPECT_EQ(dbf[28], 1);
        // CODIGO, SALDO and ALTA are whole keys; NOMBRE only inside UPPER(); NOTAS untagged.
        EXPECT_EQ(flagBytes(dbf, c.level == 7, static_cast<int>(def.fields.size())),
                  std::string("\1\0\1\1\0", def.fields.size()));

        auto file = store::MdxFile::open(fs, c.mdx, true);
        EXPECT_EQ(file->level(), c.level);
        ASSERT_EQ(file->tagCount(), def.indexes.size());
        for (std::size_t i = 0; i < def.indexes.size(); ++i) {
            const store::IndexDef& stored = file->tag(i).definition();
            EXPECT_EQ(stored.tag, def.indexes[i].tag);
            EXPECT_EQ(stored.expression, def.indexes[i].expression);
            EXPECT_EQ(stored.unique, def.indexes[i].unique);
            EXPECT_EQ(stored.descending, def.indexes[i].descending);
            // customerTags lists the types C, C, N and D in the same order as the indexes.
            EXPECT_EQ(file->tag(i).keyType(), customerTags()[i].type);
        }
        // UPPER(NOMBRE) keeps the field's 20-byte width.
        EXPECT_EQ(file->tag(1).keyLength(), 20);
    }
}

TEST(DbfMdxCreate, TableWithoutTagsHasNoIndexFileAndAnOldOneGoes)
{
    base::MemoryFileSystem fs;
    store::createDbfTable(fs, "/d/Multialm.dbf", customerDef(), kClock)->close();
    // The first create leaves an index in another letter case, which the second create must
    // remove.
    ASSERT_TRUE(fs.exists("/d/Multialm.mdx"));
    store::TableDef plain = customerDef();
    plain.indexes.clear();
    auto t = store::createDbfTable(fs, "/d/MULTIALM.DBF", plain, kClock);
    t->close();
    EXPECT_FALSE(fs.exists("/d/Multialm.mdx"));
    EXPECT_FALSE(fs.exists("/d/MULTIALM.MDX"));
    // Without tags, byte 28 is 0.
    EXPECT_EQ(fs.readAll("/d/MULTIALM.DBF")[28], 0);
}

TEST(DbfMdxCreate, TagTheIndexCannotHoldLeavesNoFiles)
{
    base::MemoryFileSystem fs;
    store::TableDef def;
    def.fields = {{"LARGO", FieldType::Character, 120, 0}};
    def.indexes = {{"LARGO", "LARGO", false, false, ""}}; // dBase keys hold at most 100 bytes
    EXPECT_EQ(dbftest::errorKind([&] { store::createDbfTable(fs, "/d/largo.dbf", def, kClock); }),
              Error::Kind::InvalidOperation);
    EXPECT_FALSE(fs.exists("/d/largo.dbf"));
    EXPECT_FALSE(fs.exists("/d/largo.mdx"));
}

// ---- opening -----------------------------------------------------------------------------------

class DbfMdxOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records in physical order: 1 is C3, 2 is C1, and 3 is C2 with a blank date.
        auto t = store::createDbfTable(fs, "/d/Cliente.dbf", customerDef(), kClock);
        for (const Customer& c : rows) {
            t->append();
            writeCustomer(*t, c);
            t->post();
        }
    }

    std::unique_ptr<store::Table> open(bool readOnly = false)
    {
        // Never exclusive; readOnly selects between the two opening modes checked below.
        return store::openDbfTable(fs, "/d/Cliente.dbf", {.tag = "", .readOnly = readOnly, .exclusive = false}, kClock);
    }

    // Clears byte 28 and the field flags, as the reindex tools do before rebuilding.
    void detach()
    {
        std::string dbf = fs.readAll("/d/Cliente.dbf");
        dbf[28] = 0;
        // Only the four 32-byte descriptors of the default version are cleared.
        for (int i = 0; i < 4; ++i)
            dbf[32 + i * 32 + 31] = 0;
        fs.writeAll("/d/Cliente.dbf", dbf);
    }

    base::MemoryFileSystem fs;
    std::vector<Customer> rows = {
        {"C3", "carla", 1500, {2020, 5, 1}}, {"C1", "Ana", -250, {2019, 1, 2}}, {"C2", "beto", 1500, {}}};
};

TEST_F(DbfMdxOpen, MissingOrDamagedIndexFileStopsTheOpen)
{
    const std::string good = fs.readAll("/d/Cliente.mdx");
    std::string mismatched; // a CODIGO tag 3 bytes long over a 6-byte field
    {
        base::MemoryFileSystem other;
        store::MdxTagDef def;
        def.index = {"CODIGO", "CODIGO", false, false, ""};
        def.length = 3;
        store::MdxFile::create(other, "/x.mdx", {def}, 4, 0x57);
        mismatched = other.readAll("/x.mdx");
    }
    // A tag whose expression's widths add up, in 32 bits, to exactly its key length: unchecked,
    // its first key would be built of two 2 GB strings.
    std::string wrapped;
    {
        base::MemoryFileSystem other;
        store::MdxTagDef def;
        // The widths add up to 2147483647 + 2147483647 + 22 = 4294967316, which wraps in 32 bits
        // to 20, the tag's key length.
        def.index = {"ANIO", "STR(SALDO,2147483647)+STR(SALDO,2147483647)+STR(SALDO,22)", false, false, ""};
        def.length = 20;
        store::MdxFile::create(other, "/x.mdx", {def}, 4, 0x57);
        wrapped = other.readAll("/x.mdx");
    }
    // The first tag's expression (in its header block, after the tag table) names no field.
    std::string unknownField = good;
    std::size_t expression = good.find(std::string("CODIGO\0", 7), 2048);
    ASSERT_NE(expression, std::string::npos);
    // Six bytes are overwritten in place, so the file keeps its size and only the name changes.
    unknownField.replace(expression, 6, "CODIGX");
    struct Case
    {
        const char* what;
        std::optional<std::string> mdx; // nullopt: no file
        Error::Kind kind;
        const char* inMessage;
    };
    // Each case gives the expected error kind and a text the message must contain: the file name
    // for whole-file damage, or the tag or field for damage inside one tag.
    const Case cases[] = {
        {"missing", std::nullopt, Error::Kind::MissingIndex, "Cliente.mdx"},
        {"not an index", std::string(700, 'x'), Error::Kind::Damaged, "Cliente.mdx"},
        {"truncated", good.substr(0, 1536), Error::Kind::Damaged, "Cliente.mdx"},
        {"key of another length", mismatched, Error::Kind::Damaged, "CODIGO"},
        {"unknown field", unknownField, Error::Kind::Damaged, "CODIGX"},
        {"widths wrapping around", wrapped, Error::Kind::Damaged, "ANIO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mdx)
            fs.writeAll("/d/Cliente.mdx", *c.mdx);
        else
            fs.remove("/d/Cliente.mdx");
        // A writable open and a read-only open must fail in the same way.
        for (bool readOnly : {false, true}) {
            std::string message;
            EXPECT_EQ(dbftest::errorKind([&] { open(readOnly); }, &message), c.kind);
            EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
        }
    }
    // With the good file back, the table opens with all four tags, so the earlier failures left
    // nothing behind.
    fs.writeAll("/d/Cliente.mdx", good);
    EXPECT_EQ(open()->indexNames().size(), 4u);
}

// A tag whose keys are out of order would find and list the wrong records: the cursor stops with
// the damage, naming the file and the tag to rebuild.
TEST_F(DbfMdxOpen, UnsortedTagStopsTheCursorNamingFileAndTag)
{
    std::string mdx = fs.readAll("/d/Cliente.mdx");
    // The first "C1" and "C3" keys after offset 2048 are swapped, six bytes each, which leaves the
    // CODIGO tag out of order.
    std::size_t c1 = mdx.find("C1    ", 2048), c3 = mdx.find("C3    ", 2048);
    ASSERT_NE(c1, std::string::npos);
    ASSERT_NE(c3, std::string::npos);
    std::swap_ranges(mdx.begin() + static_cast<std::ptrdiff_t>(c1), mdx.begin() + static_cast<std::ptrdiff_t>(c1) + 6,
                     mdx.begin() + static_cast<std::ptrdiff_t>(c3));
    fs.writeAll("/d/Cliente.mdx", mdx);
    auto t = open();
    EXPECT_EQ(t->recordCount(), 3); // physical order needs no tag
    std::string message;
    EXPECT_EQ(dbftest::errorKind(
                  [&] {
                      t->setTag("CODIGO");
                      // Seeking through the damaged tag is what raises the error.
                      t->findKey(std::string("C2"));
                  },
                  &message),
              Error::Kind::Damaged);
    EXPECT_NE(message.find("Cliente.mdx"), std::string::npos) << message;
    EXPECT_NE(message.find("CODIGO"), std::string::npos) << message;
}

TEST_F(DbfMdxOpen, IndexFileIsFoundInAnyLetterCase)
{
    fs.rename("/d/Cliente.mdx", "/d/CLIENTE.MDX");
    auto t = open();
    EXPECT_EQ(t->indexNames(), (std::vector<std::string>{"CODIGO", "NOMBRE", "SALDO", "ALTA"}));
    // CODIGO order: C1 (record 2), C2 (record 3), C3 (record 1).
    EXPECT_EQ(cursorWalk(*t, "CODIGO"), (std::vector<std::uint32_t>{2, 3, 1}));
    t->append();
    writeCustomer(*t, {"C0", "dora", 0, {}});
    t->post();
    t->close();
    EXPECT_FALSE(fs.exists("/d/Cliente.mdx")); // kept in the file that was there
    // The new C0 key, record 4, sorts first.
    EXPECT_EQ(readIndex(fs, "/d/CLIENTE.MDX")["CODIGO"].front(), (std::pair<std::string, std::uint32_t>{"C0    ", 4}));
}

TEST_F(DbfMdxOpen, DetachedTableOpensWithoutTagsAndAddIndexBuildsANewFile)
{
    detach();
    // Byte 28 is 0, so the open does not read this text as an index.
    fs.writeAll("/d/Cliente.mdx", "restos de un índice dañado");
    auto t = open();
    EXPECT_TRUE(t->indexNames().empty());
    t->addIndex({"NOMBRE", "UPPER(NOMBRE)", false, false, ""});
    t->addIndex({"ALTA", "ALTA", false, false, ""});
    t->close();
    std::string dbf = fs.readAll("/d/Cliente.dbf");
    EXPECT_EQ(dbf[28], 1);
    // NOMBRE appears only inside UPPER(), so only ALTA's flag is set.
    EXPECT_EQ(flagBytes(dbf, false, 4), std::string("\0\0\0\1", 4));
    auto index = readIndex(fs, "/d/Cliente.mdx");
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index["NOMBRE"], oracle(rows, customerTags()[1], false));
    EXPECT_EQ(index["ALTA"], oracle(rows, customerTags()[3], false));
    // ALTA order: record 3's blank date sorts first as Julian day 0, then 2019-01-02 (record 2)
    // and 2020-05-01 (record 1).
    EXPECT_EQ(cursorWalk(*open(), "ALTA"), (std::vector<std::uint32_t>{3, 2, 1}));
}

TEST_F(DbfMdxOpen, TagAddedToAnExistingIndexIsFlaggedAndKept)
{
    auto t = open();
    t->addIndex({"CODSALDO", "CODIGO+STR(SALDO,10,2)", false, false, ""});
    EXPECT_EQ(flagBytes(fs.readAll("/d/Cliente.dbf"), false, 4), std::string("\1\0\1\1", 4)); // no field's
    t->addIndex({"NOMPLANO", "NOMBRE", false, false, ""});
    EXPECT_EQ(flagBytes(fs.readAll("/d/Cliente.dbf"), false, 4), std::string("\1\1\1\1", 4));
    t->remove(); // the current record, 1: its key stays in every tag until pack
    t->close();
    auto index = readIndex(fs, "/d/Cliente.mdx");
    ASSERT_EQ(index.size(), 6u);
    Entries want = {
        {padded("C1", 6) + "     -2.50", 2}, {padded("C2", 6) + "     15.00", 3}, {padded("C3", 6) + "     15.00", 1}};
    EXPECT_EQ(index["CODSALDO"], want);
    EXPECT_EQ(open()->indexNames(),
              (std::vector<std::string>{"CODIGO", "NOMBRE", "SALDO", "ALTA", "CODSALDO", "NOMPLANO"}));
}

// Another program's tag with a FOR condition holds only some records; the cursor cannot tell
// which, so it reads such a table but refuses to change it.
TEST_F(DbfMdxOpen, ConditionalTagOfAnotherProgramKeepsTheTableReadOnly)
{
    store::MdxTagDef def;
    def.index = {"POSITIVO", "CODIGO", false, false, "SALDO > 0"};
    def.length = 6;
    {
        // Replaces SetUp's index with one conditional tag holding C2 (record 3) and C3 (record 1).
        // Byte 28 still directs the open to this file.
        auto file = store::MdxFile::create(fs, "/d/Cliente.mdx", {def}, 4, 0x57);
        file->tag(0).rebuild({{"C2    ", 3}, {"C3    ", 1}});
    }
    auto t = open();
    EXPECT_EQ(cursorWalk(*t, "POSITIVO"), (std::vector<std::uint32_t>{3, 1}));
    std::string message;
    EXPECT_EQ(dbftest::errorKind([&] { t->append(); }, &message), Error::Kind::InvalidOperation);
    EXPECT_NE(message.find("POSITIVO"), std::string::npos);
    EXPECT_EQ(dbftest::errorKind([&] { t->edit(); }), Error::Kind::InvalidOperation);
    EXPECT_EQ(dbftest::errorKind([&] { t->pack(); }), Error::Kind::InvalidOperation);
}

// ---- writes ------------------------------------------------------------------------------------

// Every append and edit reaches the .mdx when its post returns; inside a bulk scope the index's
// changes (edits made meanwhile included) are held until the scope ends, so each index block is
// written once for the whole load, and a close ends the scope too.
TEST(DbfMdxWrites, IndexReachesTheDiskAtEveryPostAndAtTheEndOfABulkScope)
{
    base::MemoryFileSystem fs;
    store::TableDef def = customerDef();
    def.fields.push_back({"RELLENO", FieldType::Character, 200, 0}); // several 64 KiB record blocks
    std::vector<Customer> rows;
    auto append = [&](store::Table& t, int i) {
        // i * 7 % 1009 is distinct for every i below 1009, since 1009 is prime, so codes stay
        // unique for the unique CODIGO tag; i = 150 gives K1041. Names repeat every 13 records.
        rows.push_back({"K" + std::to_string(1000 + i * 7 % 1009), "nombre " + std::to_string(i % 13), i * 10L, {}});
        t.append();
        writeCustomer(t, rows.back());
        t.post();
    };
    // Checks every tag on disk against the oracle of the given rows, deleted ones included.
    auto indexIs = [&](const std::vector<Customer>& expected) {
        auto index = readIndex(fs, "/d/Muchos.mdx");
        for (const TagModel& tag : customerTags())
            EXPECT_EQ(index[tag.name], oracle(expected, tag, false)) << tag.name;
    };
    auto t = store::createDbfTable(fs, "/d/Muchos.dbf", def, kClock);
    {
        store::BulkLoad bulk(*t);
        for (int i = 0; i < 700; ++i)
            append(*t, i);
        // Inside the scope, the file on disk still holds no entries.
        indexIs({});
    }
    indexIs(rows);
    for (int i = 0; i < 5; ++i) {
        append(*t, 700 + i);
        // Outside a scope, each post reaches the file.
        indexIs(rows);
    }
    t->close();

    t = store::openDbfTable(fs, "/d/Muchos.dbf", {}, kClock);
    ASSERT_TRUE(t->goTo(5));
    t->edit();
    t->setText("CODIGO", "AAAA");
    t->post();
    // The model follows the edit of record 5.
    rows[4].code = "AAAA";
    indexIs(rows);

    t->beginBulk();
    const std::vector<Customer> beforeBulk = rows;
    for (int i = 0; i < 10; ++i)
        append(*t, 710 + i);
    ASSERT_TRUE(t->goTo(6));
    t->edit();
    t->setNumber("SALDO", -1);
    t->post();
    rows[5].cents = -100;
    // The appends and the edit of record 6 are still held back.
    indexIs(beforeBulk);
    t.reset(); // closed by its destructor, which ends the scope
    indexIs(rows);
}

// ---- randomized against a sorted oracle --------------------------------------------------------

struct RandomCase
{
    int version;
    std::uint32_t seed;
};

// Lets gtest print the parameter readably in failure messages.
void PrintTo(const RandomCase& c, std::ostream* out)
{
    *out << "version " << c.version << ", seed " << c.seed;
}

class DbfMdxRandom : public ::testing::TestWithParam<RandomCase>
{
protected:
    // Picks one of eight names, a third of the time with a digit suffix, and uppercases each
    // letter at random. The same name thus appears in several letter cases, which UPPER(NOMBRE)
    // folds into one key.
    std::string randomName()
    {
        static const char* const names[] = {"ana", "beto", "carla", "dora", "eloy", "fer", "gil", "hugo"};
        std::string n = std::string(names[m_rng() % 8]) + (m_rng() % 3 == 0 ? " " + std::to_string(m_rng() % 5) : "");
        for (char& c : n)
            if (m_rng() % 2)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return n;
    }
    // Draws until it finds a code that no live record holds, and reserves it in m_liveCodes.
    std::string freshCode()
    {
        for (;;) {
            std::string code = "C" + std::to_string(m_rng() % 100000);
            if (m_liveCodes.insert(code).second)
                return code;
        }
    }
    Customer randomCustomer()
    {
        Customer c;
        c.code = freshCode();
        c.name = randomName();
        // A quarter of the balances are 0, 1000, 2000, 3000 or 4000 cents, so that equal SALDO
        // keys occur; the rest lie between -100000 and 100000 cents.
        c.cents =
            m_rng() % 4 == 0 ? static_cast<long>(m_rng() % 5) * 1000 : static_cast<long>(m_rng() % 200001) - 100000;
        // One customer in five keeps a blank date. Days stop at 28, so every month is valid.
        if (m_rng() % 5 != 0)
            c.since = base::Date{2000 + static_cast<int>(m_rng() % 30), 1 + static_cast<int>(m_rng() % 12),
                                 1 + static_cast<int>(m_rng() % 28)};
        return c;
    }
    // Draws until it hits a live row and returns that row's record number; at least one live row
    // must exist.
    std::uint32_t randomLive()
    {
        for (;;) {
            auto n = static_cast<std::uint32_t>(m_rng() % m_rows.size());
            if (!m_rows[n].deleted)
                return n + 1;
        }
    }

    void oneChange(store::Table& t)
    {
        // About 55% appends, 27% edits, 12% deletes and 6% rejected duplicates. Every change is an
        // append while fewer than 20 rows exist.
        unsigned roll = m_rng() % 100;
        if (roll < 55 || m_rows.size() < 20) {
            m_rows.push_back(randomCustomer());
            t.append();
            writeCustomer(t, m_rows.back());
            t.post();
            // A new record takes the number after every record in the file, deleted ones included.
            ASSERT_EQ(t.recNo(), static_cast<std::int64_t>(m_rows.size()));
        } else if (roll < 82) {
            std::uint32_t n = randomLive();
            Customer& c = m_rows[n - 1];
            Customer changed = randomCustomer(); // takes a fresh code, given back unless used
            m_liveCodes.erase(changed.code);
            // Each bit picks one field to change: 1 the code, 2 the name, 4 the balance, 8 the
            // date.
            unsigned what = static_cast<unsigned>(m_rng() % 16);
            if (what & 1) {
                m_liveCodes.erase(c.code);
                c.code = changed.code;
                m_liveCodes.insert(c.code);
            }
            if (what & 2)
                c.name = changed.name;
            if (what & 4)
                c.cents = changed.cents;
            if (what & 8)
                c.since = changed.since;
            ASSERT_TRUE(t.goTo(n));
            t.edit();
            writeCustomer(t, c);
            t.post();
        } else if (roll < 94) {
            std::uint32_t n = randomLive();
            ASSERT_TRUE(t.goTo(n));
            t.remove();
            m_rows[n - 1].deleted = true;
            // The deleted record's code is free again. Later appends may reuse it, and the unique
            // tag must accept them even though the deleted record's key stays until pack.
            m_liveCodes.erase(m_rows[n - 1].code);
        } else {
            // A live record's code again: the unique tag refuses it and nothing changes.
            Customer dup = randomCustomer();
            m_liveCodes.erase(dup.code);
            dup.code = m_rows[randomLive() - 1].code;
            t.append();
            writeCustomer(t, dup);
            EXPECT_EQ(dbftest::errorKind([&] { t.post(); }), Error::Kind::KeyViolation);
            // The rejected record is cancelled, so the model and the file stay as they were.
            t.cancel();
        }
    }

    void checkThroughCursor(store::Table& t)
    {
        for (const TagModel& tag : customerTags())
            EXPECT_EQ(cursorWalk(t, tag.name), recordsOf(oracle(m_rows, tag, true), tag.descending)) << tag.name;
        t.setTag("NOMBRE");
        for (int i = 0; i < 10; ++i) {
            const Customer& c = m_rows[randomLive() - 1];
            ASSERT_TRUE(t.findKey(base::toUpperAscii(c.name))); // the key is UPPER(NOMBRE)
            // Equal keys come by record number, so findKey must land on the lowest live record
            // with that name, in any letter case.
            std::uint32_t first = 0; // the first live record with that name, whatever its case
            for (std::size_t r = 0; r < m_rows.size() && first == 0; ++r)
                if (!m_rows[r].deleted && base::equalsIgnoreCase(m_rows[r].name, c.name))
                    first = static_cast<std::uint32_t>(r + 1);
            EXPECT_EQ(t.recNo(), first) << c.name;
        }
        t.setTag("");
    }

    void checkFile(base::FileSystem& fs, const std::string& mdx, int level)
    {
        // The file must keep the level it was created with, and every tag must hold every row,
        // deleted ones included.
        EXPECT_EQ(store::MdxFile::open(fs, mdx, true)->level(), level);
        auto index = readIndex(fs, mdx);
        for (const TagModel& tag : customerTags())
            EXPECT_EQ(index[tag.name], oracle(m_rows, tag, false)) << tag.name;
    }

    void checkWithPerl(const std::string& mdx)
    {
        std::string error;
        auto perl = dbftest::walkIndexWithPerl(mdx, &error);
        ASSERT_TRUE(perl) << error;
        ASSERT_EQ(perl->size(), customerTags().size());
        for (const TagModel& tag : customerTags()) {
            const dbftest::PerlTag* walked = perlTag(*perl, tag.name);
            ASSERT_NE(walked, nullptr) << tag.name;
            // Perl walks the file itself, where a descending tag is stored largest key first.
            EXPECT_EQ(perlSortable(*walked, tag.type, tag.diskLength),
                      fileOrder(oracle(m_rows, tag, false), tag.descending))
                << tag.name;
        }
    }

    // Seeded by the parameter, so a failing run repeats exactly.
    std::mt19937 m_rng{GetParam().seed};
    std::vector<Customer> m_rows;
    std::set<std::string> m_liveCodes;
};

TEST_P(DbfMdxRandom, TagsStayEqualToASortedOracle)
{
    // Version 0x04 selects level 7, and 0x03 level 4.
    const bool level7 = (GetParam().version & 7) == 4;
    const bool perl = !level7 && dbftest::perlXBaseAvailable(); // Perl reads only the dBase IV layout
    fixtures::TempDir dir;
    base::FileSystem& fs = base::FileSystem::real();
    const std::string dbf = dir.file("Clientes.dbf");
    const std::string mdx = dir.file("Clientes.mdx");
    auto t = store::createDbfTable(fs, dbf, customerDef(GetParam().version), kClock);
    const int batches = 8;
    for (int batch = 1; batch <= batches; ++batch) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        for (int i = 0; i < 600; ++i) {
            oneChange(*t);
            // An ASSERT inside oneChange returns only from that helper, so the test has to stop
            // here.
            if (HasFatalFailure())
                return;
        }
        // Pack removes deleted records and renumbers the rest in order. Erasing them from the
        // model as well keeps each row's index equal to its record number minus one.
        if (batch == 4) {
            t->pack();
            std::erase_if(m_rows, [](const Customer& c) { return c.deleted; });
        }
        checkThroughCursor(*t);
        // Batches 3, 6 and 8 close the table, check the file and reopen it; Perl checks the file
        // after batches 3 and 8.
        if (batch % 3 == 0 || batch == batches) {
            t->close();
            checkFile(fs, mdx, level7 ? 7 : 4);
            if (perl && (batch == 3 || batch == batches))
                checkWithPerl(mdx);
            t = store::openDbfTable(fs, dbf, {}, kClock);
            checkThroughCursor(*t);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, DbfMdxRandom, ::testing::Values(RandomCase{0x03, 7}, RandomCase{0x04, 8}),
                         [](const auto& info) { return "Version" + std::to_string(info.param.version); });

// ---- production indexes written by other software ------------------------------------------

struct ForeignTag
{
    const char* tag;
    const char* field;
    char type; // 'C' or 'N'
    // Width that character keys are padded to; numeric tags are converted with kBcdLength instead.
    int keyLength;
};

struct ForeignSample
{
    const char* dbf;
    const char* mdx;
    const char* dbt; // nullptr: none
    std::vector<ForeignTag> tags;
    // Number of appends; a third as many edits and a tenth as many deletes follow them.
    int appends;
};

void PrintTo(const ForeignSample& s, std::ostream* out)
{
    *out << s.dbf;
}

class ForeignIndex : public ::testing::TestWithParam<ForeignSample>
{};

// The sample's table changed through the cursor (appends, key edits, deletes); afterwards every
// tag holds the key of every record, as read by Perl XBase from the .dbf, in the order Perl
// XBase::Index walks the .mdx and the order the index hands out.
TEST_P(ForeignIndex, StaysCurrentForPerl)
{
    if (!dbftest::perlXBaseAvailable())
        GTEST_SKIP() << "Perl XBase (libdbd-xbase-perl) is not installed";
    const ForeignSample& s = GetParam();
    fixtures::TempDir dir;
    // Copies a sample into the temporary directory under its base name, so only copies are
    // changed.
    auto copy = [&](const char* relative) {
        std::string name = base::fileName(relative);
        fixtures::writeFile(dir.file(name), fixtures::readFile(fixtures::testData(relative)));
        return dir.file(name);
    };
    std::string dbf = copy(s.dbf);
    std::string mdx = copy(s.mdx);
    if (s.dbt)
        copy(s.dbt);
    base::FileSystem& fs = base::FileSystem::real();
    // Fixed seed, so each sample receives the same changes on every run.
    std::mt19937 rng(5);
    // Numeric tags get integers from -1000 to 999 as text; character tags get 1 to 6 characters
    // drawn from "AbMz09 ".
    auto randomValue = [&](const ForeignTag& tag) -> std::string {
        if (tag.type == 'N')
            return std::to_string(static_cast<int>(rng() % 2000) - 1000);
        std::string text;
        for (std::size_t i = 0, n = 1 + rng() % 6; i < n; ++i)
            text += "AbMz09 "[rng() % 7];
        return text;
    };
    {
        auto t = store::openDbfTable(fs, dbf, {}, kClock);
        std::vector<std::string> names;
        for (const ForeignTag& tag : s.tags)
            names.push_back(tag.tag);
        EXPECT_EQ(t->indexNames(), names);
        auto setAll = [&] {
            for (const ForeignTag& tag : s.tags)
                t->setText(tag.field, randomValue(tag));
        };
        const auto original = static_cast<std::uint32_t>(t->recordCount());
        for (int i = 0; i < s.appends; ++i) {
            t->append();
            setAll();
            t->post();
        }
        for (int i = 0; i < s.appends / 3; ++i) {
            // Records of the other program first: their old keys must leave the tags.
            auto n = 1 + static_cast<std::uint32_t>(i < 3 ? rng() % original : rng() % t->recordCount());
            if (!t->goTo(n))
                continue;
            t->edit();
            setAll();
            t->post();
        }
        // Deletes may hit the same record more than once.
        for (int i = 0; i < s.appends / 10; ++i)
            if (t->goTo(1 + static_cast<std::int64_t>(rng() % t->recordCount())))
                t->remove();
    }
    std::string error;
    auto records = dbftest::readWithPerl(dbf, &error);
    ASSERT_TRUE(records) << error;
    auto walked = dbftest::walkIndexWithPerl(mdx, &error);
    ASSERT_TRUE(walked) << error;
    auto index = readIndex(fs, mdx);
    for (const ForeignTag& tag : s.tags) {
        SCOPED_TRACE(tag.tag);
        // Position of the tagged field among Perl's column names.
        auto column = std::find(records->names.begin(), records->names.end(), tag.field) - records->names.begin();
        Entries want;
        for (std::size_t r = 0; r < records->rows.size(); ++r) {
            std::string value = records->rows[r].values[static_cast<std::size_t>(column)].value_or("");
            // A blank numeric value keys as 0; character values are padded to the key length.
            std::string key = tag.type == 'N' ? store::encodeNumberKey(value.empty() ? 0.0 : std::stod(value))
                                              : padded(value, static_cast<std::size_t>(tag.keyLength));
            // Every record is included, deleted ones too, because a tag keeps their keys until
            // pack.
            want.emplace_back(key, static_cast<std::uint32_t>(r + 1));
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(index[tag.tag], want);
        const dbftest::PerlTag* perlWalked = perlTag(*walked, tag.tag);
        ASSERT_NE(perlWalked, nullptr);
        // Numeric tags are read from disk with the length kBcdLength rather than keyLength.
        EXPECT_EQ(perlSortable(*perlWalked, tag.type, tag.type == 'N' ? store::mdx::kBcdLength : tag.keyLength), want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ForeignIndex,
    ::testing::Values(
        ForeignSample{"jdbfdriver/TEST.DBF",
                      "jdbfdriver/TEST.MDX",
                      nullptr,
                      {{"TEST1", "TEST1", 'C', 50}, {"TEST2", "TEST2", 'N', 12}},
                      300},
        ForeignSample{"tdbf/TDBF_DEMO.DBF", "tdbf/tdbf_demo.mdx", "tdbf/TDBF_DEMO.dbt", {{"ID", "ID", 'C', 3}}, 200},
        ForeignSample{"tdbf/disco.DBF", "tdbf/disco.mdx", nullptr, {{"AUTHOR", "AUTHOR", 'C', 20}}, 500}),
    [](const auto& info) {
        // Test names use the table's base name up to the first dot, so "tdbf/disco.DBF" gives
        // disco.
        std::string name = base::fileName(info.param.dbf);
        return name.substr(0, name.find('.'));
    });

} // namespace
