// The table contract, run over both kinds of table behind store::Table: dBase tables (with their
// production index) and scratch tables. Every case states what a caller may rely on, whatever the
// kind; where the kinds differ on purpose (the place an insert takes in physical order, what a
// record number means) the cases stay out of it.
#include "base/fs.h"
#include "dbf_support.h"
#include "store/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using store::EditState;
using store::Error;
using store::FieldType;
using store::Table;
using store::Value;

namespace {

using Codes = std::vector<std::string>;

// The two kinds differ only in the file name handed to store::createTable and store::openTable.
struct DbfKind
{
    static constexpr const char* kFile = "Contrato.dbf";
};
struct ScratchKind
{
    static constexpr const char* kFile = "Contrato.db";
};

// Name generator for the typed suite: gtest passes each type, so test names end in Dbase or
// Scratch.
struct KindNames
{
    template <class T> static std::string GetName(int) { return std::is_same_v<T, DbfKind> ? "Dbase" : "Scratch"; }
};

// Seven fields, a memo among them, and four tags: CODIGO unique, NOMBRE over the upper-cased name,
// SALDO descending and ALTA by date. Index entries read as tag, expression, unique and descending.
store::TableDef contractDef()
{
    store::TableDef def;
    def.fields = {{"CODIGO", FieldType::Character, 6, 0}, {"NOMBRE", FieldType::Character, 20, 0},
                  {"SALDO", FieldType::Numeric, 10, 2},   {"ALTA", FieldType::Date, 8, 0},
                  {"ACTIVO", FieldType::Logical, 1, 0},   {"NOTAS", FieldType::Memo, 10, 0},
                  {"CANT", FieldType::Numeric, 6, 0}};
    def.indexes = {{"CODIGO", "CODIGO", true, false, ""},
                   {"NOMBRE", "UPPER(NOMBRE)", false, false, ""},
                   {"SALDO", "SALDO", false, true, ""},
                   {"ALTA", "ALTA", false, false, ""}};
    return def;
}

// Opening with a tag puts the table in that tag's order, positioned on its first record.
store::OpenOptions byTag(const char* tag)
{
    store::OpenOptions o;
    o.tag = tag;
    return o;
}

// ACTIVO is set only when active holds a value, so C005's stays blank; C001's empty date leaves
// ALTA blank.
struct Row
{
    const char* code;
    const char* name;
    double balance;
    base::Date since;
    std::optional<bool> active;
};

// Physical order. By CODIGO: C001..C005. By UPPER(NOMBRE) in code-page byte order (Á and Ñ after
// the plain letters): C001 C005 C004 C002 C003. By SALDO, descending, equal balances in
// descending record order: C002 C005 C003 C004 C001.
const Row kRows[] = {
    {"C003", "Ñandú Pérez", 150.0, {2021, 3, 4}, true},       {"C001", "ana lópez", -20.5, {}, false},
    {"C005", "Beto Ruiz", 150.0, {2020, 1, 1}, std::nullopt}, {"C002", "Álvaro Díaz", 999.99, {2019, 12, 31}, true},
    {"C004", "carla Soto", 0.0, {2022, 6, 30}, false},
};

template <class Kind> class TableContract : public ::testing::Test
{
protected:
    // Loads the five rows in kRows order, closes and reopens, so every case starts from what
    // reached the file, in physical order on C003.
    void SetUp() override
    {
        auto t = create();
        for (const Row& r : kRows) {
            t->append();
            t->setText("CODIGO", r.code);
            t->setText("NOMBRE", r.name);
            t->setNumber("SALDO", r.balance);
            t->setDate("ALTA", r.since);
            if (r.active)
                t->setLogical("ACTIVO", *r.active);
            t->post();
        }
        t->close();
        table = open();
    }

    // The fixture's table lives in /d; createElsewhere uses /e so both can be open together.
    std::unique_ptr<Table> create(const store::TableDef& def = contractDef())
    {
        return store::createTable(fs, "/d", Kind::kFile, def);
    }
    // A table of the same kind in another folder, while the fixture's stays open.
    std::unique_ptr<Table> createElsewhere() { return store::createTable(fs, "/e", Kind::kFile, contractDef()); }
    std::unique_ptr<Table> open(store::OpenOptions options = {})
    {
        return store::openTable(fs, "/d", Kind::kFile, options);
    }
    // The current table is destroyed first, so it is closed, with any pending edit cancelled,
    // before the file is opened again.
    void reopen(store::OpenOptions options = {})
    {
        table.reset();
        table = open(options);
    }

    Codes walk()
    {
        Codes out;
        for (table->first(); !table->eof(); table->next())
            out.push_back(table->text("CODIGO"));
        return out;
    }
    Codes walkBack()
    {
        Codes out;
        for (table->last(); !table->bof(); table->prior())
            out.push_back(table->text("CODIGO"));
        return out;
    }
    std::string code() { return table->text("CODIGO"); }
    // Runs f and returns the kind of the Error it throws, as dbftest::errorKind reports it.
    Error::Kind errorOf(const std::function<void()>& f) { return dbftest::errorKind(f); }

    base::MemoryFileSystem fs;
    std::unique_ptr<Table> table;
};

using Kinds = ::testing::Types<DbfKind, ScratchKind>;
TYPED_TEST_SUITE(TableContract, Kinds, KindNames);

// ---- open and close ---------------------------------------------------------------------------

TYPED_TEST(TableContract, OpenPositionsOnTheFirstRecordOfItsOrder)
{
    // Physical order starts with the first row loaded.
    EXPECT_EQ(this->code(), "C003");
    EXPECT_TRUE(this->table->bof());
    EXPECT_FALSE(this->table->eof());
    // The tag is found without regard to case, tag() reports the name as stored, and ANA LÓPEZ
    // comes first by name.
    this->reopen(byTag("nombre"));
    EXPECT_EQ(this->code(), "C001");
    EXPECT_EQ(this->table->tag(), "NOMBRE");
    // An unknown tag is MissingIndex; a file that does not exist is MissingFile.
    EXPECT_EQ(this->errorOf([&] { this->open(byTag("NOHAY")); }), Error::Kind::MissingIndex);
    EXPECT_EQ(this->errorOf([&] { store::openTable(this->fs, "/d", std::string("Otro") + TypeParam::kFile); }),
              Error::Kind::MissingFile);
}

TYPED_TEST(TableContract, AClosedTableRefusesEverything)
{
    Table& t = *this->table;
    // After close every call below is an InvalidOperation error, and a second close does nothing.
    t.close();
    EXPECT_FALSE(t.isOpen());
    t.close(); // twice is harmless
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"first", [&] { t.first(); }},           {"next", [&] { t.next(); }},
        {"append", [&] { t.append(); }},         {"edit", [&] { t.edit(); }},
        {"setTag", [&] { t.setTag("CODIGO"); }}, {"recordCount", [&] { t.recordCount(); }},
        {"beginBulk", [&] { t.beginBulk(); }},
    };
    for (const auto& [what, call] : calls)
        EXPECT_EQ(this->errorOf(call), Error::Kind::InvalidOperation) << what;
}

// ---- tags and orders --------------------------------------------------------------------------

TYPED_TEST(TableContract, TagsOrderTheRecordsBothWays)
{
    Table& t = *this->table;
    // Of the four tags, only CODIGO is unique and only SALDO descending.
    EXPECT_EQ(t.indexNames().size(), 4u);
    for (const store::IndexDef& d : t.indexes()) {
        EXPECT_EQ(d.unique, d.tag == "CODIGO") << d.tag;
        EXPECT_EQ(d.descending, d.tag == "SALDO") << d.tag;
    }
    // SALDO worked through: 999.99 is C002, the two 150s come as C005 then C003 (later record
    // first), then 0 for C004 and -20.5 for C001. By ALTA the blank date of C001 sorts first.
    const std::vector<std::pair<std::string, Codes>> orders = {
        {"", {"C003", "C001", "C005", "C002", "C004"}},       {"CODIGO", {"C001", "C002", "C003", "C004", "C005"}},
        {"NOMBRE", {"C001", "C005", "C004", "C002", "C003"}}, {"SALDO", {"C002", "C005", "C003", "C004", "C001"}},
        {"alta", {"C001", "C002", "C005", "C003", "C004"}},
    };
    for (const auto& [tag, codes] : orders) {
        SCOPED_TRACE(tag);
        t.setTag(tag);
        EXPECT_EQ(this->walk(), codes);
        // Walking backwards must give exactly the reverse order in every tag.
        EXPECT_EQ(this->walkBack(), Codes(codes.rbegin(), codes.rend()));
        EXPECT_EQ(t.recordCount(), 5);
    }
    EXPECT_EQ(this->errorOf([&] { t.setTag("NOHAY"); }), Error::Kind::MissingIndex);
}

TYPED_TEST(TableContract, ChangingTheTagKeepsTheCurrentRecord)
{
    Table& t = *this->table;
    t.setTag("CODIGO");
    ASSERT_TRUE(t.findKey(std::string("C004")));
    // C004 (CARLA SOTO) stays current, and in name order the next one is C002, since Á sorts after
    // the plain letters.
    t.setTag("NOMBRE");
    EXPECT_EQ(this->code(), "C004");
    t.next();
    EXPECT_EQ(this->code(), "C002"); // the next one in the new order
}

TYPED_TEST(TableContract, FindKeyIsExactAndLeavesThePositionWhenItFails)
{
    Table& t = *this->table;
    struct Case
    {
        const char* tag;
        Value key;
        const char* found; // nullptr: not found
    };
    const Case cases[] = {
        {"CODIGO", std::string("C003"), "C003"},
        {"CODIGO", std::string("C0"), nullptr}, // a prefix is no key
        {"NOMBRE", std::string("BETO RUIZ"), "C005"},
        {"SALDO", 150.0, "C005"}, // equal keys of a descending tag: the last record first
        {"SALDO", 1.0, nullptr},
        {"ALTA", base::Date{2019, 12, 31}, "C002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        t.setTag(c.tag);
        // Each case starts from the tag's last record, so a failed search can be seen to leave the
        // cursor there.
        t.last();
        std::string before = this->code();
        EXPECT_EQ(t.findKey(c.key), c.found != nullptr);
        EXPECT_EQ(this->code(), c.found ? c.found : before);
        if (c.found) {
            EXPECT_FALSE(t.eof() || t.bof());
        }
    }
    // Physical order has no tag, so findKey has nothing to search and reports MissingIndex.
    t.setTag("");
    EXPECT_EQ(this->errorOf([&] { t.findKey(std::string("C001")); }), Error::Kind::MissingIndex);
}

TYPED_TEST(TableContract, FindNearestStopsAtTheFirstKeyNotBelowTheValue)
{
    Table& t = *this->table;
    struct Case
    {
        const char* tag;
        Value key;
        const char* at;
        bool eof;
    };
    // Worked: C0025 sorts between C002 and C003, so it stops at C003. In the descending SALDO tag,
    // 200 stops at the first 150, C005, and -100 lies past every key, leaving C001 with eof set.
    const Case cases[] = {
        {"CODIGO", std::string("C0025"), "C003", false},
        {"CODIGO", std::string("C"), "C001", false},
        {"CODIGO", std::string("D"), "C005", true}, // past the end: the last record, at the end
        {"NOMBRE", std::string("CAR"), "C004", false},
        {"SALDO", 200.0, "C005", false}, // descending: the first at or below
        {"SALDO", -100.0, "C001", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        t.setTag(c.tag);
        t.findNearest(c.key);
        EXPECT_EQ(this->code(), c.at);
        EXPECT_EQ(t.eof(), c.eof);
    }
}

TYPED_TEST(TableContract, RangesShowOnlyTheKeysBetweenTheirEnds)
{
    Table& t = *this->table;
    struct Case
    {
        const char* tag;
        Value from, to;
        Codes codes;
    };
    // An empty Value leaves that end open. In the descending SALDO tag both 0..150 and 150..0 give
    // C005, C003 and C004; -100..-20.5 holds only C001.
    const Case cases[] = {
        {"CODIGO", std::string("C002"), std::string("C004"), {"C002", "C003", "C004"}},
        {"CODIGO", Value{}, std::string("C002"), {"C001", "C002"}},
        {"CODIGO", std::string("C004"), Value{}, {"C004", "C005"}},
        {"NOMBRE", std::string("B"), std::string("C"), {"C005", "C004"}}, // the end is a prefix
        {"SALDO", 0.0, 150.0, {"C005", "C003", "C004"}},
        {"SALDO", 150.0, 0.0, {"C005", "C003", "C004"}}, // a descending tag's range, given top first
        {"SALDO", -100.0, -20.5, {"C001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        t.setTag(c.tag);
        t.setRange(c.from, c.to);
        // setRange makes the first record of the range current, and cancelRange keeps it.
        EXPECT_EQ(this->code(), c.codes.front());
        EXPECT_EQ(this->walk(), c.codes);
        EXPECT_EQ(this->walkBack(), Codes(c.codes.rbegin(), c.codes.rend()));
        EXPECT_EQ(t.recordCount(), static_cast<std::int64_t>(c.codes.size()));
        t.cancelRange();
        EXPECT_EQ(this->code(), c.codes.front()); // the current record stays
        EXPECT_EQ(t.recordCount(), 5);
    }
    // A range that holds nothing leaves no current record; cancelling it goes to the first.
    t.setTag("CODIGO");
    t.setRange(std::string("X"), std::string("Y"));
    EXPECT_TRUE(t.eof() && t.bof());
    EXPECT_EQ(t.recordCount(), 0);
    t.cancelRange();
    EXPECT_EQ(this->code(), "C001");
    // A range needs a tag, so in physical order it is MissingIndex.
    EXPECT_EQ(this->errorOf([&] {
        t.setTag("");
        t.setRange(std::string("A"), std::string("B"));
    }),
              Error::Kind::MissingIndex);
}

TYPED_TEST(TableContract, FiltersHideRecordsInEveryOrder)
{
    Table& t = *this->table;
    // The filter keeps balances of at least 150: C003 and C005 with 150 and C002 with 999.99.
    t.setFilter([](const Table& r) { return r.number("SALDO") >= 150; });
    EXPECT_EQ(t.recordCount(), 5); // not yet on
    t.setFiltered(true);
    EXPECT_EQ(this->walk(), (Codes{"C003", "C005", "C002"}));
    EXPECT_EQ(t.recordCount(), 3);
    t.setTag("CODIGO");
    EXPECT_EQ(this->walk(), (Codes{"C002", "C003", "C005"}));
    // findKey skips records the filter hides.
    EXPECT_FALSE(t.findKey(std::string("C001")));
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 5);
    EXPECT_TRUE(t.findKey(std::string("C001")));
}

TYPED_TEST(TableContract, LocateSearchesTheCurrentOrderWithoutAnIndex)
{
    Table& t = *this->table;
    // caseless matches whole values without regard to case; prefix matches a leading part, with
    // case.
    store::LocateOptions caseless{.caseInsensitive = true, .partial = false};
    store::LocateOptions prefix{.caseInsensitive = false, .partial = true};
    struct Case
    {
        std::vector<std::string> fields;
        std::vector<Value> values;
        store::LocateOptions options;
        const char* found;
    };
    // SALDO 150 finds C003, the first in physical order, although each case starts on the last
    // record, so locate searches the order from its start. An empty Value finds C001's blank date.
    const Case cases[] = {
        {{"NOMBRE"}, {std::string("beto ruiz")}, caseless, "C005"},
        {{"NOMBRE"}, {std::string("beto ruiz")}, {}, nullptr},
        {{"NOMBRE"}, {std::string("ana")}, prefix, "C001"},
        {{"NOMBRE"}, {std::string("ana")}, {}, nullptr},
        {{"SALDO"}, {150.0}, {}, "C003"},
        {{"SALDO", "ALTA"}, {150.0, base::Date{2020, 1, 1}}, {}, "C005"},
        {{"ALTA"}, {Value{}}, {}, "C001"}, // an empty value finds a blank field
        {{"CODIGO"}, {std::string("C009")}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.front());
        t.last();
        EXPECT_EQ(t.locate(c.fields, c.values, c.options), c.found != nullptr);
        // A failed locate leaves the cursor on C004, the last record in physical order.
        EXPECT_EQ(this->code(), c.found ? c.found : "C004");
    }
    // An unknown field is UnknownField; fewer values than fields is InvalidOperation.
    EXPECT_EQ(this->errorOf([&] { t.locate({"NOHAY"}, {std::string("x")}); }), Error::Kind::UnknownField);
    EXPECT_EQ(this->errorOf([&] {
        t.locate({"CODIGO", "NOMBRE"}, {std::string("x")});
    }),
              Error::Kind::InvalidOperation);
}

// ---- navigation -------------------------------------------------------------------------------

TYPED_TEST(TableContract, NavigationFlagsFollowTheDatasetRules)
{
    Table& t = *this->table;
    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    t.prior(); // before the first: stays, bof
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(this->code(), "C003");
    t.next();
    EXPECT_FALSE(t.bof() || t.eof());
    EXPECT_EQ(this->code(), "C001");
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.bof());
    t.next(); // past the last: stays, eof
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(this->code(), "C004");
    t.prior();
    EXPECT_FALSE(t.bof() || t.eof());
    EXPECT_EQ(this->code(), "C002");

    // The record number of C002; goTo with it returns there, while 0 and 1000 return false and
    // leave the cursor alone.
    std::int64_t at = t.recNo();
    t.first();
    EXPECT_TRUE(t.goTo(at));
    EXPECT_EQ(this->code(), "C002");
    EXPECT_FALSE(t.goTo(0));
    EXPECT_FALSE(t.goTo(1000));
    EXPECT_EQ(this->code(), "C002");

    // A new table in another folder has no records: both flags, a count of zero and record number
    // zero.
    auto empty = this->createElsewhere();
    empty->first();
    EXPECT_TRUE(empty->eof() && empty->bof());
    EXPECT_EQ(empty->recordCount(), 0);
    EXPECT_EQ(empty->recNo(), 0);
}

// ---- changes ----------------------------------------------------------------------------------

TYPED_TEST(TableContract, AppendPostAndCancel)
{
    Table& t = *this->table;
    t.setTag("CODIGO");
    ASSERT_TRUE(t.findKey(std::string("C003")));
    // A new record starts with every field blank, and cancel returns to C003 without adding one.
    t.append();
    EXPECT_EQ(t.state(), EditState::Insert);
    for (int f = 0; f < static_cast<int>(t.fields().size()); ++f)
        EXPECT_TRUE(t.isBlank(f)) << t.fields()[static_cast<std::size_t>(f)].name;
    t.setText("CODIGO", "C006");
    t.cancel();
    EXPECT_EQ(t.state(), EditState::Browse);
    EXPECT_EQ(this->code(), "C003"); // back where it was
    EXPECT_EQ(t.recordCount(), 5);

    t.append();
    t.setText("CODIGO", "C000");
    t.setText("NOMBRE", "nuevo");
    t.post();
    EXPECT_EQ(t.state(), EditState::Browse);
    EXPECT_EQ(this->code(), "C000"); // the new record is current
    EXPECT_FALSE(t.eof() || t.bof());
    t.post(); // nothing to post
    // The place an insert takes in physical order differs by kind, so only the tag order is
    // checked after the reopen.
    t.insert();
    EXPECT_EQ(t.state(), EditState::Insert);
    t.setText("CODIGO", "C007");
    t.post();
    this->reopen(byTag("CODIGO"));
    EXPECT_EQ(this->walk(), (Codes{"C000", "C001", "C002", "C003", "C004", "C005", "C007"}));
}

TYPED_TEST(TableContract, EditPostAndCancel)
{
    Table& t = *this->table;
    t.setTag("CODIGO");
    ASSERT_TRUE(t.findKey(std::string("C002")));
    t.edit();
    EXPECT_EQ(t.state(), EditState::Edit);
    t.setText("NOMBRE", "otro nombre");
    EXPECT_EQ(t.text("NOMBRE"), "otro nombre"); // the edit buffer shows
    t.cancel();
    EXPECT_EQ(t.text("NOMBRE"), "Álvaro Díaz");
    t.edit();
    t.setText("CODIGO", "C009"); // a key change moves the record in its tag
    t.setNumber("SALDO", 1.5);
    t.post();
    EXPECT_EQ(this->code(), "C009");
    EXPECT_TRUE(t.eof() == false);
    this->reopen(byTag("CODIGO"));
    EXPECT_EQ(this->walk(), (Codes{"C001", "C003", "C004", "C005", "C009"}));
    ASSERT_TRUE(this->table->findKey(std::string("C009")));
    EXPECT_EQ(this->table->number("SALDO"), 1.5);

    auto empty = this->createElsewhere();
    // An empty table has no record to edit; the refusal leaves it in browse state.
    EXPECT_EQ(this->errorOf([&] { empty->edit(); }), Error::Kind::InvalidOperation);
    EXPECT_EQ(empty->state(), EditState::Browse);
    // The table is in browse state here, so setting a field is refused.
    EXPECT_EQ(this->errorOf([&] { this->table->setText("NOMBRE", "x"); }), Error::Kind::InvalidOperation);
}

// close() with an edit pending cancels it, as the destructor does: what was not posted is gone.
TYPED_TEST(TableContract, CloseDuringAnEditCancelsIt)
{
    // Each way of ending the table is tried twice: once during an edit and once during an append;
    // the reopen must show neither change.
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<Table>&)>>> ends = {
        {"close", [](std::unique_ptr<Table>& t) { t->close(); }},
        {"destructor", [](std::unique_ptr<Table>& t) { t.reset(); }},
    };
    for (const auto& [what, end] : ends) {
        SCOPED_TRACE(what);
        auto t = this->open(byTag("CODIGO"));
        ASSERT_TRUE(t->findKey(std::string("C001")));
        t->edit();
        t->setText("NOMBRE", "sin guardar");
        end(t);
        t = this->open(byTag("CODIGO"));
        t->append();
        t->setText("CODIGO", "C008");
        end(t);
        t = this->open(byTag("CODIGO"));
        ASSERT_TRUE(t->findKey(std::string("C001")));
        EXPECT_EQ(t->text("NOMBRE"), "ana lópez");
        EXPECT_FALSE(t->findKey(std::string("C008")));
        EXPECT_EQ(t->recordCount(), 5);
    }
}

TYPED_TEST(TableContract, RemoveMovesToTheNextRecordOrThePriorOne)
{
    Table& t = *this->table;
    t.setTag("CODIGO");
    ASSERT_TRUE(t.findKey(std::string("C003")));
    // C003 removed, the following C004 becomes current.
    t.remove();
    EXPECT_EQ(this->code(), "C004"); // the next one
    EXPECT_FALSE(t.eof() || t.bof());
    t.last();
    // C005, the last, is removed: there is no next, so the prior C004 becomes current with eof
    // set.
    t.remove();
    EXPECT_EQ(this->code(), "C004"); // none after it: the prior one, at the end
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.bof());
    t.append();
    t.remove(); // removing a record being inserted only cancels it
    EXPECT_EQ(t.state(), EditState::Browse);
    // Five records less C003 and C005 leave three.
    EXPECT_EQ(t.recordCount(), 3);
    // The removed C003 shows in no order, not even physical.
    for (const char* tag : {"", "NOMBRE", "SALDO", "ALTA"}) {
        t.setTag(tag);
        Codes codes = this->walk();
        EXPECT_EQ(codes.size(), 3u) << tag;
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "C003"), 0) << tag;
    }
    // pack, then a reopen, keeps the three remaining records.
    t.pack();
    this->reopen(byTag("CODIGO"));
    EXPECT_EQ(this->walk(), (Codes{"C001", "C002", "C004"}));
    // After removing everything, both flags are set and a further remove is an InvalidOperation.
    while (this->table->recordCount() > 0) {
        this->table->first();
        this->table->remove();
    }
    EXPECT_TRUE(this->table->eof() && this->table->bof());
    EXPECT_EQ(this->errorOf([&] { this->table->remove(); }), Error::Kind::InvalidOperation);
}

TYPED_TEST(TableContract, UniqueTagsRefuseARepeatedKeyAndKeepTheEdit)
{
    Table& t = *this->table;
    t.append();
    t.setText("CODIGO", "C003");
    // A repeated key is refused while the record stays in insert state, so the key can be
    // corrected and posted.
    EXPECT_EQ(this->errorOf([&] { t.post(); }), Error::Kind::KeyViolation);
    EXPECT_EQ(t.state(), EditState::Insert);
    t.setText("CODIGO", "C006");
    t.post();
    t.setTag("CODIGO");
    ASSERT_TRUE(t.findKey(std::string("C001")));
    t.edit();
    t.setText("NOMBRE", "mismo código"); // its own key is no repetition
    t.post();
    t.edit();
    t.setText("CODIGO", "C002");
    // Changing C001's key to one another record holds is refused too, and the edit is kept until
    // cancel.
    EXPECT_EQ(this->errorOf([&] { t.post(); }), Error::Kind::KeyViolation);
    EXPECT_EQ(t.state(), EditState::Edit);
    t.cancel();
    EXPECT_EQ(this->code(), "C001");
    // Five records plus C006 make six.
    EXPECT_EQ(t.recordCount(), 6);
    // A unique tag over repeated values cannot be built.
    EXPECT_EQ(this->errorOf([&] { t.addIndex({"SALDOU", "SALDO", true, false, ""}); }), Error::Kind::KeyViolation);
}

// Moving, searching or changing the order while editing posts the edit first.
TYPED_TEST(TableContract, NavigatingWhileEditingPostsFirst)
{
    // Every call here must post a pending edit before it acts. Each move starts from an edit of
    // C002's name that records which move it was, then checks the state and the stored name.
    const std::vector<std::pair<const char*, std::function<void(Table&)>>> moves = {
        {"first", [](Table& t) { t.first(); }},
        {"last", [](Table& t) { t.last(); }},
        {"next", [](Table& t) { t.next(); }},
        {"prior", [](Table& t) { t.prior(); }},
        {"goTo", [](Table& t) { t.goTo(t.recNo()); }},
        {"setTag", [](Table& t) { t.setTag("NOMBRE"); }},
        {"findKey", [](Table& t) { t.findKey(std::string("C004")); }},
        {"findNearest", [](Table& t) { t.findNearest(std::string("C")); }},
        {"setRange", [](Table& t) { t.setRange(std::string("C001"), std::string("C003")); }},
        {"cancelRange", [](Table& t) { t.cancelRange(); }},
        {"setFilter", [](Table& t) { t.setFilter([](const Table&) { return true; }); }},
        {"setFiltered", [](Table& t) { t.setFiltered(true); }},
        {"locate", [](Table& t) { t.locate({"CODIGO"}, {std::string("C005")}); }},
    };
    for (const auto& [what, move] : moves) {
        SCOPED_TRACE(what);
        auto t = this->open(byTag("CODIGO"));
        ASSERT_TRUE(t->findKey(std::string("C002")));
        t->edit();
        t->setText("NOMBRE", std::string("por ") + what);
        move(*t);
        EXPECT_EQ(t->state(), EditState::Browse);
        // The filter is turned off and the CODIGO order restored, so C002 can be found whatever
        // the move changed.
        t->setFiltered(false);
        t->setTag("CODIGO");
        ASSERT_TRUE(t->findKey(std::string("C002")));
        EXPECT_EQ(t->text("NOMBRE"), std::string("por ") + what);
    }
}

TYPED_TEST(TableContract, ReadOnlyTablesRefuseChanges)
{
    // A read-only open refuses every change below with an InvalidOperation error, and all five
    // records remain.
    this->reopen({.tag = "", .readOnly = true, .exclusive = false});
    Table& t = *this->table;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"append", [&] { t.append(); }},
        {"insert", [&] { t.insert(); }},
        {"edit", [&] { t.edit(); }},
        {"remove", [&] { t.remove(); }},
        {"pack", [&] { t.pack(); }},
        {"beginBulk", [&] { t.beginBulk(); }},
        {"addIndex",
         [&] {
             t.addIndex({"NUEVO", "NOMBRE", false, false, ""});
         }},
    };
    for (const auto& [what, change] : changes)
        EXPECT_EQ(this->errorOf(change), Error::Kind::InvalidOperation) << what;
    EXPECT_EQ(this->walk().size(), 5u);
}

// A bulk scope changes when writes reach the files, never what the cursor shows; scopes nest, an
// unmatched end is refused and close() ends what is open.
TYPED_TEST(TableContract, BulkScopesNestAndEndAtClose)
{
    Table& t = *this->table;
    // An endBulk with no scope open is refused.
    EXPECT_EQ(this->errorOf([&] { t.endBulk(); }), Error::Kind::InvalidOperation);
    {
        // Two nested scopes: inner is finished by hand and outer ends when the block closes, after
        // which another endBulk is refused.
        store::BulkLoad outer(t);
        store::BulkLoad inner(t);
        for (int i = 10; i < 40; ++i) {
            t.append();
            t.setText("CODIGO", "B" + std::to_string(i));
            t.post();
        }
        inner.finish();
        // Five records plus thirty appended (B10 to B39) make 35, visible while a scope is still
        // open.
        EXPECT_EQ(t.recordCount(), 35);
        t.setTag("CODIGO");
        EXPECT_TRUE(t.findKey(std::string("B25")));
    }
    EXPECT_EQ(this->errorOf([&] { t.endBulk(); }), Error::Kind::InvalidOperation);
    t.beginBulk();
    t.append();
    t.setText("CODIGO", "B99");
    t.post();
    t.close(); // ends the scope
    this->reopen(byTag("CODIGO"));
    // The 35 records plus B99 make 36, all in the file after close ended the scope.
    EXPECT_EQ(this->table->recordCount(), 36);
    EXPECT_TRUE(this->table->findKey(std::string("B99")));
}

TYPED_TEST(TableContract, AddIndexBuildsATagOverTheRecords)
{
    Table& t = *this->table;
    // A compound tag built over the five records already in the file.
    t.addIndex({"CODNOM", "CODIGO+UPPER(NOMBRE)", false, false, ""});
    t.setTag("codnom");
    EXPECT_EQ(this->walk(), (Codes{"C001", "C002", "C003", "C004", "C005"}));
    // CODIGO has width 6, so "C004" is padded with two blanks before the upper-cased name.
    EXPECT_TRUE(t.findKey(std::string("C004  CARLA SOTO")));
    this->reopen();
    // The new tag is kept in the file: four tags plus one.
    EXPECT_EQ(this->table->indexNames().size(), 5u);
}

// ---- fields -----------------------------------------------------------------------------------

TYPED_TEST(TableContract, FieldsByNameAndNumber)
{
    Table& t = *this->table;
    // fieldIndex matches without regard to case and returns -1 for an unknown name, while reading
    // an unknown name or number throws UnknownField.
    EXPECT_EQ(t.fieldIndex("saldo"), 2);
    EXPECT_EQ(t.fieldIndex("NOHAY"), -1);
    EXPECT_EQ(this->errorOf([&] { t.text("NOHAY"); }), Error::Kind::UnknownField);
    EXPECT_EQ(this->errorOf([&] { t.getText(99); }), Error::Kind::UnknownField);
    store::TableDef def = t.definition();
    ASSERT_EQ(def.fields.size(), contractDef().fields.size());
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        EXPECT_EQ(def.fields[i].name, contractDef().fields[i].name);
        EXPECT_EQ(def.fields[i].type, contractDef().fields[i].type);
    }
    // SALDO keeps its width of 10 and its 2 decimals.
    EXPECT_EQ(def.fields[2].width, 10);
    EXPECT_EQ(def.fields[2].decimals, 2);
}

// Each value written through one setter, then read through every getter that applies.
TYPED_TEST(TableContract, FieldValuesReadBackAsWritten)
{
    Table& t = *this->table;
    // text is what getText must give; each optional getter is checked only when a value is given;
    // blank is what isBlank must report.
    struct Case
    {
        const char* what;
        const char* field;
        std::function<void(Table&, int)> set;
        const char* text; // getText afterwards
        std::optional<double> number = std::nullopt;
        std::optional<std::int64_t> integer = std::nullopt;
        std::optional<base::Date> date = std::nullopt;
        std::optional<bool> logical = std::nullopt;
        bool blank = false;
    };
    const std::string longMemo(700, 'm');
    // Worked values: 1.005 kept to two decimals reads 1.01; " -12.5 " is trimmed and its integer
    // is -13; 2.5 in a field with no decimals reads 3. NOMBRE's width of 20 cuts at a character.
    const Case cases[] = {
        {"text keeps leading blanks", "CODIGO", [](Table& r, int f) { r.setText(f, "  ab  "); }, "  ab"},
        {"text is cut at its width", "NOMBRE", [](Table& r, int f) { r.setText(f, "Ñandú Ñandú Ñandú Ñandú"); },
         "Ñandú Ñandú Ñandú Ña"},
        {"empty text is blank", "NOMBRE", [](Table& r, int f) { r.setText(f, ""); }, "", {}, {}, {}, {}, true},
        {"number rounded to its decimals", "SALDO", [](Table& r, int f) { r.setNumber(f, 1.005); }, "1.01", 1.01, 1},
        {"number typed", "SALDO", [](Table& r, int f) { r.setText(f, " -12.5 "); }, "-12.50", -12.5, -13},
        {"integer into decimals", "SALDO", [](Table& r, int f) { r.setInteger(f, 42); }, "42.00", 42.0, 42},
        {"number without decimals", "CANT", [](Table& r, int f) { r.setNumber(f, 2.5); }, "3", 3.0, 3},
        {"blank number", "SALDO", [](Table& r, int f) { r.setText(f, ""); }, "", 0.0, 0, {}, {}, true},
        {"date",
         "ALTA",
         [](Table& r, int f) {
             r.setDate(f, {2024, 2, 29});
         },
         "29/02/2024",
         {},
         {},
         base::Date{2024, 2, 29}},
        {"date typed",
         "ALTA",
         [](Table& r, int f) { r.setText(f, "1/3/2024"); },
         "01/03/2024",
         {},
         {},
         base::Date{2024, 3, 1}},
        {"blank date", "ALTA", [](Table& r, int f) { r.setText(f, ""); }, "", {}, {}, base::Date{}, {}, true},
        {"logical", "ACTIVO", [](Table& r, int f) { r.setLogical(f, true); }, "T", 1.0, {}, {}, true},
        {"logical from a number", "ACTIVO", [](Table& r, int f) { r.setNumber(f, 0); }, "F", 0.0, {}, {}, false},
        {"cleared logical", "ACTIVO", [](Table& r, int f) { r.clear(f); }, "", {}, {}, {}, false, true},
        {"memo is not cut", "NOTAS", [&](Table& r, int f) { r.setText(f, longMemo); }, longMemo.c_str()},
        {"number held as text", "CODIGO", [](Table& r, int f) { r.setText(f, "12"); }, "12", 12.0},
    };
    t.setTag("CODIGO");
    ASSERT_TRUE(t.findKey(std::string("C003")));
    // Every case edits C003's record, found again by its record number.
    const std::int64_t at = t.recNo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table* r = this->table.get();
        ASSERT_TRUE(r->goTo(at));
        r->edit();
        int f = r->fieldIndexOrThrow(c.field);
        c.set(*r, f);
        r->post();
        for (int pass = 0; pass < 2; ++pass) { // as posted, and as read again from the file
            SCOPED_TRACE(pass == 0 ? "posted" : "reopened");
            r = this->table.get();
            EXPECT_EQ(r->getText(f), c.text);
            EXPECT_EQ(r->isBlank(f), c.blank);
            if (c.number) {
                EXPECT_DOUBLE_EQ(r->getNumber(f), *c.number);
            }
            if (c.integer) {
                EXPECT_EQ(r->getInteger(f), *c.integer);
            }
            if (c.date) {
                EXPECT_EQ(r->getDate(f), *c.date);
            }
            if (c.logical) {
                EXPECT_EQ(r->getLogical(f), *c.logical);
            }
            // Reopened at the end of each pass, so the second pass reads what the file holds.
            this->reopen(byTag("CODIGO"));
            ASSERT_TRUE(this->table->goTo(at));
        }
        if (std::string(c.field) == "CODIGO") { // the key back, for the cases after it
            this->table->edit();
            this->table->setText("CODIGO", "C003");
            this->table->post();
        }
    }
}

TYPED_TEST(TableContract, ValuesAFieldCannotHoldAreRefusedAndLeaveItAsItWas)
{
    Table& t = *this->table;
    t.setTag("CODIGO");
    ASSERT_TRUE(t.findKey(std::string("C002")));
    t.edit();
    // SALDO is 10 wide with 2 decimals: 123456789.00 and 99999999.00 need more room. 29/02/2023 is
    // no date, 2023 not being a leap year.
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"number too wide", [&] { t.setNumber("SALDO", 123456789.0); }},
        {"typed number too wide", [&] { t.setText("SALDO", "99999999"); }},
        {"no number", [&] { t.setText("SALDO", "doce"); }},
        {"no date", [&] { t.setText("ALTA", "29/02/2023"); }},
        {"date into a number",
         [&] {
             t.setDate("SALDO", {2024, 1, 1});
         }},
        {"logical into text", [&] { t.setLogical("CODIGO", true); }},
        {"logical into a date", [&] { t.setLogical("ALTA", true); }},
    };
    for (const auto& [what, set] : refused)
        EXPECT_EQ(this->errorOf(set), Error::Kind::InvalidOperation) << what;
    const std::vector<std::pair<const char*, std::function<void()>>> unreadable = {
        {"date of a number", [&] { t.getDate(t.fieldIndex("SALDO")); }},
        {"logical of text", [&] { t.getLogical(t.fieldIndex("NOMBRE")); }},
        {"logical of a date", [&] { t.getLogical(t.fieldIndex("ALTA")); }},
        {"number of a date", [&] { t.getNumber(t.fieldIndex("ALTA")); }},
        {"number of a name", [&] { t.getNumber(t.fieldIndex("NOMBRE")); }},
    };
    for (const auto& [what, get] : unreadable)
        EXPECT_EQ(this->errorOf(get), Error::Kind::InvalidOperation) << what;
    // After every refusal the post keeps C002's original balance and date.
    t.post();
    EXPECT_EQ(t.text("SALDO"), "999.99");
    EXPECT_EQ(t.text("ALTA"), "31/12/2019");
}

// Logical fields take the dBase letters as text, both kinds alike: T t Y y are true, F f N n
// false, blank and ? unknown (blank); anything else is refused and the field keeps its value.
TYPED_TEST(TableContract, LogicalFieldsTakeTheDbaseLetters)
{
    Table& t = *this->table;
    struct Case
    {
        const char* text;
        std::optional<bool> value; // nullopt: blank
    };
    // Blanks around a letter are ignored, so " y " is true.
    const Case accepted[] = {{"T", true},  {"t", true},  {"Y", true}, {" y ", true}, {"F", false},       {"f", false},
                             {"N", false}, {"n", false}, {"", {}},    {"  ", {}},    {"?", std::nullopt}};
    const char* refused[] = {"S", "s", "X", "1", "0", "TRUE", "si", "Yes", "??"};
    t.setTag("CODIGO");
    ASSERT_TRUE(t.findKey(std::string("C002")));
    for (const Case& c : accepted) {
        SCOPED_TRACE(std::string("«") + c.text + "»");
        // Each accepted letter is posted and read back from the file after a reopen.
        this->table->edit();
        this->table->setText("ACTIVO", c.text);
        this->table->post();
        this->reopen(byTag("CODIGO"));
        ASSERT_TRUE(this->table->findKey(std::string("C002")));
        EXPECT_EQ(this->table->isBlank(this->table->fieldIndex("ACTIVO")), !c.value.has_value());
        EXPECT_EQ(this->table->text("ACTIVO"), c.value ? (*c.value ? "T" : "F") : "");
        EXPECT_EQ(this->table->logical("ACTIVO"), c.value.value_or(false));
    }
    // reopen replaced the table, so this takes a reference to the current one.
    Table& r = *this->table;
    r.edit();
    // ACTIVO is set to true first, so a refused text can be seen to leave it unchanged.
    r.setLogical("ACTIVO", true);
    for (const char* text : refused) {
        SCOPED_TRACE(std::string("«") + text + "»");
        EXPECT_EQ(this->errorOf([&] { r.setText("ACTIVO", text); }), Error::Kind::InvalidOperation);
        EXPECT_EQ(r.text("ACTIVO"), "T");
    }
    r.post();
}

// A logical field nobody set stays blank when the record is rewritten for another field: blank
// is not false.
TYPED_TEST(TableContract, ABlankLogicalSurvivesAnEditOfAnotherField)
{
    Table& t = *this->table;
    t.setTag("CODIGO");
    ASSERT_TRUE(t.findKey(std::string("C005")));
    // C005 was loaded without an ACTIVO value, so its logical field starts blank.
    const int active = t.fieldIndex("ACTIVO");
    ASSERT_TRUE(t.isBlank(active));
    t.edit();
    t.setText("NOMBRE", "Beto Ruiz Soto");
    t.post();
    this->reopen(byTag("CODIGO"));
    ASSERT_TRUE(this->table->findKey(std::string("C005")));
    EXPECT_EQ(this->table->text("NOMBRE"), "Beto Ruiz Soto");
    EXPECT_TRUE(this->table->isBlank(active));
    EXPECT_EQ(this->table->getText(active), "");
}

} // namespace
