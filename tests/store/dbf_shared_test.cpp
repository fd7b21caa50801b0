// Several cursors of the process on one dBase table: what one appends, edits or deletes the
// others see at their next move or search, nothing one writes is lost to another's buffers, and
// the locks still keep exclusive opens apart.
#include "base/fs.h"
#include "fixtures/fixtures.h"
#include "store/dbf_support.h"
#include "store/dbftable.h"
#include "store/mdx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using store::Error;
using store::FieldType;
using store::Table;

namespace {

const base::FixedClock kClock(base::Date{2024, 6, 1});

store::TableDef articles()
{
    store::TableDef def;
    def.fields = {{"CODIGO", FieldType::Character, 6, 0},
                  {"NOMBRE", FieldType::Character, 20, 0},
                  {"PRECIO", FieldType::Numeric, 10, 2},
                  {"NOTAS", FieldType::Memo, 10, 0}};
    def.indexes = {{"CODIGO", "CODIGO", true, false, ""},
                   {"NOMBRE", "NOMBRE", false, true, ""},
                   {"PRECIO", "PRECIO", false, false, ""}};
    return def;
}

std::string trimmed(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

void add(Table& t, const std::string& code, const std::string& name, double price, const std::string& notes = {})
{
    t.append();
    t.setText("CODIGO", code);
    t.setText("NOMBRE", name);
    t.setNumber("PRECIO", price);
    if (!notes.empty())
        t.setText("NOTAS", notes);
    t.post();
}

// The codes of the visible records in the order of `tag`, walked by the cursor.
std::vector<std::string> walk(Table& t, const std::string& tag)
{
    t.setTag(tag);
    std::vector<std::string> codes;
    for (t.first(); !t.eof(); t.next())
        codes.push_back(t.text("CODIGO"));
    return codes;
}

// Every tag of the .mdx read straight from the file: record numbers in the tag's order.
std::map<std::string, std::vector<std::uint32_t>> tagRecords(const std::string& mdx)
{
    std::map<std::string, std::vector<std::uint32_t>> out;
    auto file = store::MdxFile::open(base::FileSystem::real(), mdx, true);
    for (std::size_t i = 0; i < file->tagCount(); ++i) {
        store::MdxTag& tag = file->tag(i);
        for (auto e = tag.first(); e; e = tag.next(*e))
            out[tag.definition().tag].push_back(e->recNo);
    }
    return out;
}

class DbfShared : public ::testing::Test
{
protected:
    void SetUp() override { store::createDbfTable(m_fs, m_dbf, articles(), kClock)->close(); }
    std::unique_ptr<Table> open(store::OpenOptions options = {})
    {
        return store::openDbfTable(m_fs, m_dbf, options, kClock);
    }

    fixtures::TempDir m_dir;
    base::FileSystem& m_fs = base::FileSystem::real();
    std::string m_dbf = m_dir.file("Articulo.dbf");
    std::string m_mdx = m_dir.file("Articulo.mdx");
};

struct Article
{
    std::string code, name;
    double price;
    std::string notes;
};

// Two cursors appending in turn, past the 64 KiB the append buffer holds: every record, memo
// and tag entry stays, for the cursors, for the .mdx read on its own and for Perl XBase.
TEST_F(DbfShared, AlternatingAppendsKeepEveryRecordAndTagEntry)
{
    auto a = open();
    // Another spelling of the same file joins the same open state.
    auto b = store::openDbfTable(m_fs, m_dir.path() + "/./Articulo.dbf", {}, kClock);
    std::vector<Article> rows;
    const int count = 1600; // 47-byte records: the buffer reaches the file once on the way
    for (int i = 0; i < count; ++i) {
        Table& t = i % 2 ? *b : *a;
        Article r{std::to_string(100000 + (i * 7919) % count), "N" + std::to_string((i * 31) % 97),
                  (i * 13) % 500 + 0.25, i % 50 == 0 ? "nota " + std::to_string(i) : ""};
        add(t, r.code, r.name, r.price, r.notes);
        ASSERT_EQ(t.recNo(), i + 1);
        rows.push_back(r);
    }
    // A unique key given through one cursor is seen by the other's check.
    b->append();
    b->setText("CODIGO", rows[0].code);
    EXPECT_EQ(dbftest::errorKind([&] { b->post(); }), Error::Kind::KeyViolation);
    b->cancel();

    auto byCode = rows, byName = rows;
    std::sort(byCode.begin(), byCode.end(), [](auto& x, auto& y) { return x.code < y.code; });
    std::vector<std::string> codes, names;
    for (auto& r : byCode)
        codes.push_back(r.code);
    EXPECT_EQ(walk(*a, "CODIGO"), codes);
    EXPECT_EQ(a->recordCount(), count);
    EXPECT_EQ(b->recordCount(), count);
    b->setTag("PRECIO");
    double last = -1;
    int seen = 0;
    for (b->first(); !b->eof(); b->next(), ++seen) {
        EXPECT_GE(b->number("PRECIO"), last);
        last = b->number("PRECIO");
    }
    EXPECT_EQ(seen, count);
    a->close();
    b->close();

    auto tags = tagRecords(m_mdx);
    for (const char* tag : {"CODIGO", "NOMBRE", "PRECIO"})
        EXPECT_EQ(tags[tag].size(), std::size_t(count)) << tag;
    std::vector<std::uint32_t> wantCode;
    for (auto& r : byCode)
        wantCode.push_back(static_cast<std::uint32_t>(
            std::find_if(rows.begin(), rows.end(), [&](auto& x) { return x.code == r.code; }) - rows.begin() + 1));
    EXPECT_EQ(tags["CODIGO"], wantCode);

    if (!dbftest::perlXBaseAvailable())
        GTEST_SKIP() << "Perl XBase (libdbd-xbase-perl) is not installed";
    std::string error;
    auto perl = dbftest::readWithPerl(m_dbf, &error);
    ASSERT_TRUE(perl) << error;
    ASSERT_EQ(perl->rows.size(), std::size_t(count));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& v = perl->rows[r].values;
        EXPECT_EQ(trimmed(v[0].value_or("")), rows[r].code) << r;
        EXPECT_EQ(trimmed(v[1].value_or("")), rows[r].name) << r;
        EXPECT_DOUBLE_EQ(std::stod(v[2].value_or("0")), rows[r].price) << r;
        EXPECT_EQ(v[3].value_or(""), rows[r].notes) << r;
    }
    auto walked = dbftest::walkIndexWithPerl(m_mdx, &error);
    ASSERT_TRUE(walked) << error;
    std::map<std::string, std::vector<std::string>> perlKeys;
    for (const auto& tag : *walked)
        for (const auto& [key, rec] : tag.entries)
            perlKeys[tag.name].push_back(trimmed(key));
    EXPECT_EQ(perlKeys["CODIGO"], codes);
    std::stable_sort(byName.begin(), byName.end(), [](auto& x, auto& y) { return x.name > y.name; });
    for (auto& r : byName)
        names.push_back(r.name);
    EXPECT_EQ(perlKeys["NOMBRE"], names);
    EXPECT_EQ(perlKeys["PRECIO"].size(), std::size_t(count));
}

class DbfSharedRows : public DbfShared
{
protected:
    void SetUp() override
    {
        DbfShared::SetUp();
        a = open();
        b = open({"CODIGO", false, false});
        for (const char* code : {"010", "020", "030", "040"})
            add(*a, code, std::string("Art ") + code, 1.0);
        b->first();
    }
    void onCode(Table& t, const std::string& code)
    {
        t.setTag("CODIGO");
        ASSERT_TRUE(t.findKey(code)) << code;
    }

    std::unique_ptr<Table> a, b;
};

TEST_F(DbfSharedRows, AppendEditAndDeleteShowAtTheNextMoveAndSearch)
{
    onCode(*b, "020");
    add(*a, "025", "Nuevo", 2.0);
    b->next();
    EXPECT_EQ(b->text("CODIGO"), "025");
    EXPECT_TRUE(b->findKey(std::string("025")));
    b->setTag("");
    b->last();
    EXPECT_EQ(b->recNo(), 5);

    onCode(*a, "030");
    a->edit();
    a->setText("CODIGO", "005");
    a->setText("NOMBRE", "Cambiado");
    a->post();
    b->setTag("CODIGO");
    EXPECT_FALSE(b->findKey(std::string("030")));
    ASSERT_TRUE(b->findKey(std::string("005")));
    EXPECT_EQ(b->text("NOMBRE"), "Cambiado");
    b->first();
    EXPECT_EQ(b->text("CODIGO"), "005");

    onCode(*a, "040");
    a->remove();
    EXPECT_FALSE(b->findKey(std::string("040")));
    EXPECT_EQ(walk(*b, "CODIGO"), (std::vector<std::string>{"005", "010", "020", "025"}));
    EXPECT_EQ(b->recordCount(), 4);
}

// The record a cursor sits on changed or deleted through another cursor: the next move goes on
// from where the record now is, and an edit starts from what the file holds, so the tags keep
// exactly one entry per record with its current key.
TEST_F(DbfSharedRows, CursorOnARecordAnotherChangesOrDeletes)
{
    onCode(*b, "020");
    onCode(*a, "020");
    a->edit();
    a->setText("CODIGO", "035");
    a->post();
    b->next();
    EXPECT_EQ(b->text("CODIGO"), "040");
    b->prior();
    EXPECT_EQ(b->text("CODIGO"), "035");

    onCode(*a, "035");
    a->edit();
    a->setText("CODIGO", "015");
    a->post();
    b->edit(); // b still shows 035: the edit must not put it back
    EXPECT_EQ(b->text("CODIGO"), "015");
    b->setText("NOMBRE", "Desde b");
    b->post();
    EXPECT_EQ(walk(*a, "CODIGO"), (std::vector<std::string>{"010", "015", "030", "040"}));
    onCode(*a, "015");
    EXPECT_EQ(a->text("NOMBRE"), "Desde b");

    // Deleted while b sits on it: b moves on, and deleting it again counts it once.
    onCode(*b, "030");
    onCode(*a, "030");
    a->remove();
    EXPECT_EQ(b->text("CODIGO"), "030"); // nothing moved yet, nothing broke
    EXPECT_EQ(dbftest::errorKind([&] { b->edit(); }), Error::Kind::InvalidOperation);
    b->remove();
    EXPECT_EQ(b->text("CODIGO"), "040");
    EXPECT_EQ(b->recordCount(), 3);
    onCode(*b, "040");
    b->edit();
    onCode(*a, "040");
    a->remove();
    EXPECT_EQ(dbftest::errorKind([&] { b->post(); }), Error::Kind::InvalidOperation);
    b->cancel();
    a->close();
    b->close();

    auto tags = tagRecords(m_mdx);
    EXPECT_EQ(tags["CODIGO"].size(), 4u); // deleted records keep their keys until pack
    auto t = open();
    EXPECT_EQ(walk(*t, "CODIGO"), (std::vector<std::string>{"010", "015"}));
    t->pack();
    EXPECT_EQ(tagRecords(m_mdx)["CODIGO"], (std::vector<std::uint32_t>{1, 2}));
}

// Closing one cursor writes what it appended and leaves the others working on the same state.
TEST_F(DbfSharedRows, ClosingOneCursorLeavesTheOtherWorking)
{
    add(*a, "050", "Antes de cerrar", 3.0);
    a->close();
    if (dbftest::perlXBaseAvailable()) {
        std::string error;
        auto perl = dbftest::readWithPerl(m_dbf, &error); // b still has the file open
        ASSERT_TRUE(perl) << error;
        ASSERT_EQ(perl->rows.size(), 5u);
        EXPECT_EQ(perl->rows[4].values[0], "050");
    }
    add(*b, "060", "Despues", 4.0);
    EXPECT_EQ(walk(*b, "CODIGO"), (std::vector<std::string>{"010", "020", "030", "040", "050", "060"}));
    b->close();
    auto c = open();
    EXPECT_EQ(c->recordCount(), 6);
    EXPECT_EQ(tagRecords(m_mdx)["CODIGO"].size(), 6u);
}

TEST_F(DbfShared, ExclusiveOpenWaitsForEveryOtherCursor)
{
    auto reader = open({"", true, false});
    EXPECT_EQ(dbftest::errorKind([&] { open({"", false, true}); }), Error::Kind::Locked);
    // A writer joining a read-only open: the reader sees its records and still refuses changes.
    auto writer = open();
    add(*writer, "001", "Uno", 1.0);
    reader->first();
    EXPECT_EQ(reader->text("CODIGO"), "001");
    EXPECT_EQ(dbftest::errorKind([&] { reader->append(); }), Error::Kind::InvalidOperation);
    EXPECT_EQ(dbftest::errorKind([&] { store::createDbfTable(m_fs, m_dbf, articles(), kClock); }), Error::Kind::Locked);
    reader->close();
    EXPECT_EQ(dbftest::errorKind([&] { open({"", false, true}); }), Error::Kind::Locked);
    writer->close();

    auto exclusive = open({"", false, true});
    EXPECT_EQ(dbftest::errorKind([&] { open(); }), Error::Kind::Locked);
    EXPECT_EQ(dbftest::errorKind([&] { open({"", true, false}); }), Error::Kind::Locked);
    exclusive->close();
    EXPECT_EQ(open()->recordCount(), 1);
}

} // namespace
