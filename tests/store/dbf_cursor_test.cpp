// The dBase table cursor: orders, searches, ranges, filters, edits, tags and structure changes.
#include "base/coding.h"
#include "base/fs.h"
#include "dbf_support.h"
#include "fixtures/fixtures.h"
#include "store/dbftable.h"

#include <gtest/gtest.h>

using store::Error;
using store::FieldType;
using store::Table;

namespace {

// A fixed clock passed to creates and opens, so anything the table code takes from it is the same
// on every run.
const base::FixedClock kClock(base::Date{2024, 6, 1});

struct Row
{
    const char* code;
    const char* name;
    double balance;
};

// Physical order is C003, C001, C005, C002, C004, which matches no tag's order. Two balances tie
// at 150, and the names mix case and accents, so each tag gives a different sequence.
const Row kRows[] = {
    {"C003", "Ñandú Pérez", 150.0},  {"C001", "ana lópez", -20.5}, {"C005", "Beto Ruiz", 150.0},
    {"C002", "Álvaro Díaz", 999.99}, {"C004", "carla Soto", 0.0},
};

// A record is 1 deletion byte + 6 + 30 + 12 + 8 + 1 + 10 = 68 bytes, the figure the pack and
// byte-level tests rely on. CODIGO is unique, NOMBRE is keyed on UPPER(NOMBRE), and SALDO is
// descending.
store::TableDef customers()
{
    store::TableDef def;
    def.fields = {{"CODIGO", FieldType::Character, 6, 0}, {"NOMBRE", FieldType::Character, 30, 0},
                  {"SALDO", FieldType::Numeric, 12, 2},   {"ALTA", FieldType::Date, 8, 0},
                  {"ACTIVO", FieldType::Logical, 1, 0},   {"NOTAS", FieldType::Memo, 10, 0}};
    def.indexes = {{"CODIGO", "CODIGO", true, false, ""},
                   {"NOMBRE", "UPPER(NOMBRE)", false, false, ""},
                   {"SALDO", "SALDO", false, true, ""}};
    return def;
}

class Cursor : public ::testing::Test
{
protected:
    // Each test starts from a fresh in-memory table with the five rows posted in kRows order, so
    // record numbers 1..5 follow that order.
    void SetUp() override
    {
        table = store::createDbfTable(fs, "/data/CLIENTES.DBF", customers(), kClock);
        for (const Row& r : kRows) {
            table->append();
            table->setText("CODIGO", r.code);
            table->setText("NOMBRE", r.name);
            table->setNumber("SALDO", r.balance);
            table->post();
        }
    }

    // Collects the field over the current order, from first() until next() runs past the last
    // record.
    std::vector<std::string> walk(const char* field = "CODIGO")
    {
        std::vector<std::string> out;
        for (table->first(); !table->eof(); table->next())
            out.push_back(table->text(field));
        return out;
    }

    // The same walk in reverse: from last() until prior() runs past the first record.
    std::vector<std::string> walkBack(const char* field = "CODIGO")
    {
        std::vector<std::string> out;
        for (table->last(); !table->bof(); table->prior())
            out.push_back(table->text(field));
        return out;
    }

    void reopen(store::OpenOptions options = {})
    {
        // The old cursor is destroyed before the file is opened again with the given options.
        table.reset();
        table = store::openDbfTable(fs, "/data/CLIENTES.DBF", options, kClock);
    }

    base::MemoryFileSystem fs;
    std::unique_ptr<Table> table;
};

using Codes = std::vector<std::string>;

TEST_F(Cursor, PhysicalOrderWithEofAndBof)
{
    EXPECT_EQ(walk(), (Codes{"C003", "C001", "C005", "C002", "C004"}));
    EXPECT_EQ(walkBack(), (Codes{"C004", "C002", "C005", "C001", "C003"}));
    table->first();
    EXPECT_TRUE(table->bof());
    EXPECT_FALSE(table->eof());
    EXPECT_EQ(table->recNo(), 1);
    table->prior();
    EXPECT_TRUE(table->bof());
    EXPECT_EQ(table->recNo(), 1);
    // last() both moves to record 5 and sets eof, just as first() sets bof; stepping past either
    // end leaves the record unchanged.
    table->last();
    EXPECT_TRUE(table->eof());
    table->next();
    EXPECT_EQ(table->recNo(), 5); // stays on the last record
    EXPECT_EQ(table->recordCount(), 5);
    EXPECT_TRUE(table->goTo(3));
    EXPECT_EQ(table->text("CODIGO"), "C005");
    // goTo outside 1..recordCount returns false and leaves the cursor on record 3.
    EXPECT_FALSE(table->goTo(6));
    EXPECT_FALSE(table->goTo(0));
    EXPECT_EQ(table->recNo(), 3);
}

TEST_F(Cursor, EmptyTableIsBothEofAndBof)
{
    // An empty table reports record 0 and both eof and bof, even after setTag and last(). Text of
    // any field is empty, and edit() throws because there is no record.
    auto empty = store::createDbfTable(fs, "/data/vacia.dbf", customers(), kClock);
    EXPECT_TRUE(empty->eof());
    EXPECT_TRUE(empty->bof());
    EXPECT_EQ(empty->recNo(), 0);
    EXPECT_EQ(empty->recordCount(), 0);
    empty->setTag("NOMBRE");
    empty->last();
    EXPECT_TRUE(empty->eof() && empty->bof());
    EXPECT_FALSE(empty->findKey(std::string("X")));
    EXPECT_EQ(empty->text("CODIGO"), "");
    EXPECT_EQ(dbftest::errorKind([&] { empty->edit(); }), Error::Kind::InvalidOperation);
}

TEST_F(Cursor, FieldTextConventions)
{
    table->goTo(2);
    table->edit();
    table->setDate("ALTA", base::Date{2023, 2, 5});
    table->setLogical("ACTIVO", true);
    table->post();
    EXPECT_EQ(table->text("NOMBRE"), "ana lópez");
    // Numeric text keeps the field's two decimals: -20.5 shows as -20.50.
    EXPECT_EQ(table->text("SALDO"), "-20.50");
    // Dates read back as day/month/year.
    EXPECT_EQ(table->text("ALTA"), "05/02/2023");
    EXPECT_EQ(table->text("ACTIVO"), "T");
    EXPECT_EQ(table->date("ALTA"), (base::Date{2023, 2, 5}));
    table->goTo(1);
    // A blank date and a blank logical read as empty text; the logical as false and the date as an
    // empty Date.
    EXPECT_EQ(table->text("ALTA"), "");
    EXPECT_EQ(table->text("ACTIVO"), "");
    EXPECT_FALSE(table->logical("ACTIVO"));
    EXPECT_TRUE(table->date("ALTA").empty());
    // integer() of 150.00 gives 150.
    EXPECT_EQ(table->integer("SALDO"), 150);
    table->append();
    // A freshly appended record has blank fields: the text is empty, the number is 0 and isBlank
    // is true.
    EXPECT_EQ(table->text("SALDO"), "");
    EXPECT_EQ(table->number("SALDO"), 0.0);
    EXPECT_TRUE(table->isBlank(table->fieldIndex("SALDO")));
    table->cancel();
    // fieldIndex ignores case and gives -1 for an unknown name, while text() of an unknown name
    // throws UnknownField.
    EXPECT_EQ(table->fieldIndex("saldo"), 2);
    EXPECT_EQ(table->fieldIndex("NO_EXISTE"), -1);
    EXPECT_EQ(dbftest::errorKind([&] { table->text("NO_EXISTE"); }), Error::Kind::UnknownField);
    EXPECT_EQ(dbftest::errorKind([&] { table->date("SALDO"); }), Error::Kind::InvalidOperation);
}

TEST_F(Cursor, TagsOrderRecordsAndSurviveReopen)
{
    reopen();
    EXPECT_EQ(table->indexNames(), (Codes{"CODIGO", "NOMBRE", "SALDO"}));
    table->setTag("codigo");
    EXPECT_EQ(table->tag(), "CODIGO");
    EXPECT_EQ(walk(), (Codes{"C001", "C002", "C003", "C004", "C005"}));
    EXPECT_EQ(walkBack(), (Codes{"C005", "C004", "C003", "C002", "C001"}));
    table->setTag("NOMBRE"); // UPPER() of cp1252 bytes: accented capitals sort after Z
    EXPECT_EQ(walk(), (Codes{"C001", "C005", "C004", "C002", "C003"}));
    table->setTag("SALDO"); // descending; equal keys in descending record order
    // 999.99 (C002) comes first. The two 150s follow with record 3 (C005) before record 1 (C003),
    // then 0 (C004) and -20.5 (C001).
    EXPECT_EQ(walk(), (Codes{"C002", "C005", "C003", "C004", "C001"}));
    EXPECT_EQ(walkBack(), (Codes{"C001", "C004", "C003", "C005", "C002"}));
    table->setTag("");
    EXPECT_EQ(walk(), (Codes{"C003", "C001", "C005", "C002", "C004"}));
    // A missing tag gives MissingIndex both from setTag and when passed as an open option.
    EXPECT_EQ(dbftest::errorKind([&] { table->setTag("FALTA"); }), Error::Kind::MissingIndex);
    EXPECT_EQ(dbftest::errorKind([&] { reopen({.tag = "FALTA", .readOnly = false, .exclusive = false}); }),
              Error::Kind::MissingIndex);
    // Opening with a tag starts on the first record in that order, so C001 rather than physical
    // record 1's C003.
    reopen({.tag = "CODIGO", .readOnly = true, .exclusive = false});
    EXPECT_EQ(table->text("CODIGO"), "C001");
}

TEST_F(Cursor, ChangingTagKeepsTheCurrentRecord)
{
    table->goTo(4); // C002
    table->setTag("CODIGO");
    // Record 4 stays current across setTag, and next() then follows the new order, from C002 to
    // C003.
    EXPECT_EQ(table->recNo(), 4);
    table->next();
    EXPECT_EQ(table->text("CODIGO"), "C003");
}

TEST_F(Cursor, FindKeyAndFindNearest)
{
    table->setTag("CODIGO");
    EXPECT_TRUE(table->findKey(std::string("C004")));
    EXPECT_EQ(table->recNo(), 5);
    EXPECT_FALSE(table->findKey(std::string("C00"))); // findKey wants the whole key
    EXPECT_EQ(table->recNo(), 5);
    // findNearest lands on the first key at or after the value: C0025 sorts between C002 and C003.
    table->findNearest(std::string("C0025"));
    EXPECT_EQ(table->text("CODIGO"), "C003");
    // A value beyond every key leaves the cursor at eof.
    table->findNearest(std::string("Z"));
    EXPECT_TRUE(table->eof());
    table->setTag("NOMBRE");
    EXPECT_TRUE(table->findKey(std::string("BETO RUIZ")));
    table->findNearest(std::string("C")); // searched as given: keys of UPPER() are upper case
    EXPECT_EQ(table->text("CODIGO"), "C004");
    table->setTag("SALDO");
    EXPECT_TRUE(table->findKey(150.0));
    EXPECT_EQ(table->text("CODIGO"), "C005"); // the first of the equal keys in this order
    table->next();
    EXPECT_EQ(table->text("CODIGO"), "C003");
    table->findNearest(100.0); // descending: the first key at or below 100
    EXPECT_EQ(table->text("CODIGO"), "C004");
    table->setTag("");
    // Without a tag there is no index to search, so findKey throws MissingIndex.
    EXPECT_EQ(dbftest::errorKind([&] { table->findKey(std::string("C001")); }), Error::Kind::MissingIndex);
}

TEST_F(Cursor, RangesLimitNavigationAndCount)
{
    table->setTag("CODIGO");
    // Both ends are inclusive, and recordCount counts only the records inside the range: C002 to
    // C004 gives 3.
    table->setRange(std::string("C002"), std::string("C004"));
    EXPECT_EQ(walk(), (Codes{"C002", "C003", "C004"}));
    EXPECT_EQ(walkBack(), (Codes{"C004", "C003", "C002"}));
    EXPECT_EQ(table->recordCount(), 3);
    EXPECT_FALSE(table->findKey(std::string("C005")));
    EXPECT_TRUE(table->goTo(1));                         // C003, inside the range
    EXPECT_FALSE(table->goTo(2));                        // C001, outside
    table->setRange(std::string("C"), std::string("C")); // partial keys: everything starting with C
    EXPECT_EQ(table->recordCount(), 5);
    // monostate leaves the low end open, so the range runs from the first key up to C001.
    table->setRange(std::monostate{}, std::string("C001"));
    EXPECT_EQ(walk(), (Codes{"C001"}));
    table->cancelRange();
    EXPECT_EQ(table->recordCount(), 5);
    table->setTag("SALDO");
    table->setRange(150.0, 0.0); // given in the tag's order
    EXPECT_EQ(walk(), (Codes{"C005", "C003", "C004"}));
    // Ranges need a tag, just as findKey does.
    table->setTag("");
    EXPECT_EQ(dbftest::errorKind([&] { table->setRange(std::string("A"), std::string("B")); }),
              Error::Kind::MissingIndex);
}

TEST_F(Cursor, FilterHidesRecordsInEveryOrder)
{
    table->setFilter([](const Table& t) { return t.number("SALDO") >= 150.0; });
    EXPECT_EQ(table->recordCount(), 5); // not active yet
    table->setFiltered(true);
    // Only balances of 150 or more pass: C003, C005 and C002 in physical order.
    EXPECT_EQ(walk(), (Codes{"C003", "C005", "C002"}));
    EXPECT_EQ(table->recordCount(), 3);
    table->setTag("CODIGO");
    EXPECT_EQ(walkBack(), (Codes{"C005", "C003", "C002"}));
    // findKey honours the filter, so C001 (balance -20.5) stays hidden until filtering is switched
    // off.
    EXPECT_FALSE(table->findKey(std::string("C001")));
    table->setFiltered(false);
    EXPECT_TRUE(table->findKey(std::string("C001")));
}

TEST_F(Cursor, LocateIsCaseInsensitiveAndPartialOnRequest)
{
    table->goTo(3);
    // By default the comparison is exact, so the capitalised search does not match "Álvaro Díaz"
    // and the cursor stays on record 3.
    EXPECT_FALSE(table->locate({"NOMBRE"}, {std::string("ÁLVARO DÍAZ")}));
    EXPECT_EQ(table->recNo(), 3); // unchanged
    EXPECT_TRUE(table->locate({"NOMBRE"}, {std::string("ÁLVARO DÍAZ")}, {.caseInsensitive = true}));
    EXPECT_EQ(table->text("CODIGO"), "C002");
    // Partial matches a prefix, and case folding covers ñ against Ñ as well.
    EXPECT_TRUE(table->locate({"NOMBRE"}, {std::string("ñan")}, {.caseInsensitive = true, .partial = true}));
    EXPECT_EQ(table->text("CODIGO"), "C003");
    // Every listed field must match its value for a record to be found.
    EXPECT_TRUE(table->locate({"SALDO", "NOMBRE"}, {150.0, std::string("Beto Ruiz")}));
    EXPECT_EQ(table->text("CODIGO"), "C005");
    // A text value is accepted for a numeric field.
    EXPECT_TRUE(table->locate({"SALDO"}, {std::string("999.99")}));
    EXPECT_EQ(table->text("CODIGO"), "C002");
    // monostate matches a blank field; no ALTA date is set in this fixture.
    EXPECT_TRUE(table->locate({"ALTA"}, {std::monostate{}}));
    EXPECT_EQ(dbftest::errorKind([&] { table->locate({"NADA"}, {std::string("x")}); }), Error::Kind::UnknownField);
}

TEST_F(Cursor, EditPostAndCancel)
{
    table->setTag("CODIGO");
    table->findKey(std::string("C002"));
    // Setting a field while browsing throws; edit() or append() must come first.
    EXPECT_EQ(dbftest::errorKind([&] { table->setText("NOMBRE", "x"); }), Error::Kind::InvalidOperation);
    table->edit();
    EXPECT_EQ(table->state(), store::EditState::Edit);
    table->setText("NOMBRE", "Cambiado");
    // cancel() drops the pending change and restores the stored name.
    table->cancel();
    EXPECT_EQ(table->text("NOMBRE"), "Álvaro Díaz");
    table->edit();
    table->setText("CODIGO", "C000"); // the key changes: the record moves in the order
    table->post();
    EXPECT_EQ(table->state(), store::EditState::Browse);
    EXPECT_EQ(walk(), (Codes{"C000", "C001", "C003", "C004", "C005"}));
    table->findKey(std::string("C004"));
    table->append();
    table->setText("CODIGO", "C009");
    // Cancelling an append returns to the record that was current before it and adds nothing.
    table->cancel();
    EXPECT_EQ(table->text("CODIGO"), "C004"); // back where it was
    EXPECT_EQ(table->recordCount(), 5);
    table->append();
    table->setText("CODIGO", "C006");
    table->next(); // moving posts the pending record, as dBase cursors do
    EXPECT_EQ(table->recordCount(), 6);
    EXPECT_TRUE(table->findKey(std::string("C006")));
    // The appended record takes number 6, after the five originals.
    EXPECT_EQ(table->recNo(), 6);
}

TEST_F(Cursor, UniqueTagRefusesADuplicateKey)
{
    // C003 already exists under the unique CODIGO tag, so post() throws KeyViolation with the key
    // in its message. The record stays in Insert state so it can be corrected and posted.
    table->append();
    table->setText("CODIGO", "C003");
    try {
        table->post();
        FAIL() << "posted a duplicate";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::KeyViolation);
        EXPECT_NE(std::string(e.what()).find("C003"), std::string::npos) << e.what();
    }
    EXPECT_EQ(table->state(), store::EditState::Insert); // still editable
    table->setText("CODIGO", "C007");
    table->post();
    table->setTag("CODIGO");
    table->findKey(std::string("C001"));
    table->edit();
    table->setText("CODIGO", "C007");
    // Editing an existing record into a key already taken fails in the same way.
    EXPECT_EQ(dbftest::errorKind([&] { table->post(); }), Error::Kind::KeyViolation);
    table->cancel();
    // A deleted record's key does not count.
    table->findKey(std::string("C007"));
    // Count check: 5 + C007 = 6, the removal brings it to 5, and the new C007 brings it back to 6.
    table->remove();
    table->append();
    table->setText("CODIGO", "C007");
    table->post();
    EXPECT_EQ(table->recordCount(), 6);
}

TEST_F(Cursor, RemoveLeavesEveryOrder)
{
    table->setTag("CODIGO");
    table->findKey(std::string("C003"));
    table->remove();
    EXPECT_EQ(table->text("CODIGO"), "C004"); // the next record becomes current
    EXPECT_EQ(walk(), (Codes{"C001", "C002", "C004", "C005"}));
    table->setTag("");
    // Physical order is unchanged apart from the removed C003.
    EXPECT_EQ(walk(), (Codes{"C001", "C005", "C002", "C004"}));
    EXPECT_EQ(table->recordCount(), 4);
    // goTo on a deleted record returns false.
    EXPECT_FALSE(table->goTo(1));
    // Deleting in a loop ends cleanly at the end of the table.
    for (table->first(); !table->eof();) {
        // remove() itself moves on, so the loop calls next() only when it keeps a record; only
        // C002 (999.99) is above 150.
        if (table->number("SALDO") <= 150.0)
            table->remove();
        else
            table->next();
    }
    EXPECT_EQ(walk(), (Codes{"C002"}));
    table->remove();
    EXPECT_TRUE(table->eof() && table->bof());
    EXPECT_EQ(table->recordCount(), 0);
    reopen();
    EXPECT_EQ(table->recordCount(), 0);
    // The header is 32 + 6 * 32 + 1 = 225 bytes, so byte 225 is record 1's deletion flag.
    EXPECT_EQ(fs.readAll("/data/CLIENTES.DBF")[32 * 7 + 1], '*'); // dBase marks, not removes
}

TEST_F(Cursor, AddIndexBuildsFromTheRecordsAndIsKept)
{
    table->addIndex({"NOMCOD", "NOMBRE", false, false, ""});
    table->setTag("NOMCOD"); // plain bytes: capitals, then lower case, then accented letters
    EXPECT_EQ(walk(), (Codes{"C005", "C001", "C004", "C002", "C003"}));
    // Tag names are compared without case, so nomcod collides with NOMCOD.
    EXPECT_EQ(dbftest::errorKind([&] {
                  table->addIndex({"nomcod", "CODIGO", false, false, ""});
              }),
              Error::Kind::InvalidOperation);
    // A unique tag over SALDO cannot be built, because 150 occurs twice.
    EXPECT_EQ(dbftest::errorKind([&] {
                  table->addIndex({"UNICO", "SALDO", true, false, ""});
              }),
              Error::Kind::KeyViolation);
    EXPECT_EQ(dbftest::errorKind([&] {
                  table->addIndex({"CONFOR", "NOMBRE", false, false, ".NOT. DELETED()"});
              }),
              Error::Kind::InvalidOperation);
    EXPECT_EQ(dbftest::errorKind([&] {
                  // An expression naming an unknown field is refused.
                  table->addIndex({"MALO", "NO_EXISTE", false, false, ""});
              }),
              Error::Kind::InvalidOperation);
    // The added tag is stored in the file, so after reopening it is listed last with its
    // expression kept.
    reopen();
    EXPECT_EQ(table->indexNames(), (Codes{"CODIGO", "NOMBRE", "SALDO", "NOMCOD"}));
    table->setTag("NOMCOD");
    table->first();
    EXPECT_EQ(table->text("CODIGO"), "C005");
    EXPECT_EQ(table->definition().indexes[3].expression, "NOMBRE");
}

TEST_F(Cursor, PackRemovesDeletedRecordsAndRebuildsTags)
{
    table->goTo(2);
    table->edit();
    table->setText("NOTAS", "nota de ana");
    table->post();
    table->goTo(4);
    table->edit();
    table->setText("NOTAS", "nota de Álvaro");
    table->post();
    table->goTo(1);
    table->remove();
    table->goTo(3);
    table->remove();
    reopen();
    std::size_t before = fs.readAll("/data/CLIENTES.DBF").size();
    table->pack();
    // The two deleted records, 68 bytes each, are cut from the file.
    EXPECT_EQ(fs.readAll("/data/CLIENTES.DBF").size(), before - 2 * 68);
    // The survivors C001, C002 and C004 are renumbered 1..3, and the walk ends on record 3.
    EXPECT_EQ(walk(), (Codes{"C001", "C002", "C004"}));
    EXPECT_EQ(table->recNo(), 3);
    table->goTo(2);
    // Record 4's memo moves with its record, which is now number 2.
    EXPECT_EQ(table->text("NOTAS"), "nota de Álvaro");
    table->setTag("CODIGO");
    EXPECT_TRUE(table->findKey(std::string("C004")));
    EXPECT_EQ(table->recNo(), 3);
    reopen();
    EXPECT_EQ(table->recordCount(), 3);
    table->setTag("NOMBRE");
    // UPPER() order is ANA, CARLA, ÁLVARO, so the notes read ana's, blank, then Álvaro's.
    EXPECT_EQ(walk("NOTAS"), (Codes{"nota de ana", "", "nota de Álvaro"}));
}

TEST_F(Cursor, MemoTextRoundTripsAndEditsAppendNewBlocks)
{
    table->goTo(1);
    table->edit();
    std::string longText(1500, 'x');
    // CR LF pairs and non-ASCII letters must survive both the pending state and a reopen.
    table->setText("NOTAS", "Línea uno\r\nLínea dos ñ");
    EXPECT_EQ(table->text("NOTAS"), "Línea uno\r\nLínea dos ñ"); // pending, before post
    table->post();
    table->goTo(2);
    table->edit();
    table->setText("NOTAS", longText);
    table->post();
    reopen();
    table->goTo(1);
    EXPECT_EQ(table->text("NOTAS"), "Línea uno\r\nLínea dos ñ");
    table->goTo(2);
    EXPECT_EQ(table->text("NOTAS"), longText);
    table->edit();
    // Clearing the memo leaves the field blank, and its text reads as empty.
    table->clear(table->fieldIndex("NOTAS"));
    table->post();
    EXPECT_TRUE(table->isBlank(table->fieldIndex("NOTAS")));
    EXPECT_EQ(table->text("NOTAS"), "");
}

TEST_F(Cursor, ReadOnlyAndClosedTablesRefuseChanges)
{
    // A read-only open refuses every change with InvalidOperation.
    reopen({.tag = "", .readOnly = true, .exclusive = false});
    EXPECT_EQ(dbftest::errorKind([&] { table->append(); }), Error::Kind::InvalidOperation);
    EXPECT_EQ(dbftest::errorKind([&] { table->edit(); }), Error::Kind::InvalidOperation);
    EXPECT_EQ(dbftest::errorKind([&] { table->remove(); }), Error::Kind::InvalidOperation);
    EXPECT_EQ(dbftest::errorKind([&] { table->pack(); }), Error::Kind::InvalidOperation);
    table->close();
    EXPECT_FALSE(table->isOpen());
    // Navigating a closed table throws, but closing it again does not.
    EXPECT_EQ(dbftest::errorKind([&] { table->first(); }), Error::Kind::InvalidOperation);
    table->close(); // closing twice is harmless
}

// A logical another program left unknown ('?') reads as blank, not false, and an edit of another
// field writes it back untouched.
TEST_F(Cursor, UnknownLogicalStaysUnknownThroughAnEdit)
{
    table.reset();
    // The header is 32 + 6 * 32 + 1 = 225 bytes. ACTIVO sits 1 + 6 + 30 + 12 + 8 = 57 bytes into a
    // record, after the flag, CODIGO, NOMBRE, SALDO and ALTA.
    const std::size_t headerLength = 32 + 6 * 32 + 1, recordLength = 68, activo = 1 + 6 + 30 + 12 + 8;
    // 225 + 68 + 57 = 350 is record 2's ACTIVO byte.
    const std::size_t at = headerLength + recordLength + activo; // record 2
    std::string bytes = fs.readAll("/data/CLIENTES.DBF");
    // A logical that was never set is stored as a space.
    ASSERT_EQ(bytes[at], ' ');
    bytes[at] = '?';
    fs.writeAll("/data/CLIENTES.DBF", bytes);
    reopen();
    ASSERT_TRUE(table->goTo(2));
    const int field = table->fieldIndex("ACTIVO");
    EXPECT_TRUE(table->isBlank(field));
    EXPECT_EQ(table->getText(field), "");
    EXPECT_FALSE(table->getLogical(field));
    table->edit();
    table->setText("NOMBRE", "otro nombre");
    table->post();
    table.reset();
    bytes = fs.readAll("/data/CLIENTES.DBF");
    // NOMBRE starts 7 bytes into the record, after the flag and CODIGO's 6 bytes.
    EXPECT_EQ(bytes.substr(headerLength + recordLength + 7, 11), "otro nombre");
    EXPECT_EQ(bytes[at], '?');
}

TEST_F(Cursor, MissingFile)
{
    // Opening a file that does not exist gives MissingFile.
    EXPECT_EQ(dbftest::errorKind([&] { store::openDbfTable(fs, "/data/NOHAY.DBF", {}); }), Error::Kind::MissingFile);
}

// Inside a bulk scope appends are buffered, reaching the file a 64 KiB block at a time with the
// header's count following each block; the end of the scope writes the rest.
TEST_F(Cursor, BulkAppendsAreBufferedButTheCountFollowsThemToDisk)
{
    store::TableDef def;
    // A record is 1 + 10 + 90 = 101 bytes, after a 32 + 2 * 32 + 1 = 97-byte header.
    def.fields = {{"N", FieldType::Numeric, 10, 0}, {"T", FieldType::Character, 90, 0}};
    auto t = store::createDbfTable(fs, "/data/MUCHOS.DBF", def, kClock);
    store::BulkLoad bulk(*t);
    const int total = 2000; // 2000 records of 101 bytes: more than three 64 KiB blocks
    for (int i = 1; i <= total; ++i) {
        t->append();
        t->setInteger("N", i);
        t->post();
    }
    std::string onDisk = fs.readAll("/data/MUCHOS.DBF");
    // The header's record count sits at byte offset 4.
    std::uint32_t counted = base::getU32(onDisk.data() + 4);
    // Partway through, the count is positive but behind, and the file length is exactly header +
    // counted records + the 0x1A end byte, so the count never runs ahead of the records written.
    EXPECT_GT(counted, 0u);
    EXPECT_LT(counted, static_cast<std::uint32_t>(total));
    EXPECT_EQ(onDisk.size(), 32 + 2 * 32 + 1 + counted * 101u + 1); // records, then 0x1A
    EXPECT_EQ(t->recordCount(), total);
    t->goTo(total);
    EXPECT_EQ(t->integer("N"), total); // readable before it reaches the file
    t->goTo(17);
    EXPECT_EQ(t->integer("N"), 17);
    // finish() writes the buffered remainder, and the header then counts all 2000 records.
    bulk.finish();
    onDisk = fs.readAll("/data/MUCHOS.DBF");
    EXPECT_EQ(base::getU32(onDisk.data() + 4), static_cast<std::uint32_t>(total));
    EXPECT_EQ(onDisk.size(), 32 + 2 * 32 + 1 + total * 101u + 1);
    EXPECT_EQ(onDisk.back(), '\x1A');
}

// Counts the bytes read from its files, to see how much of a table an operation touches.
class CountingFileSystem : public base::MemoryFileSystem
{
public:
    // Wraps every file the memory file system opens: only readAt adds to bytesRead, while writes,
    // size, truncate and flush pass straight through.
    std::unique_ptr<base::File> open(const std::string& path, base::OpenMode mode) override
    {
        class Counting : public base::File
        {
        public:
            Counting(std::unique_ptr<base::File> inner, std::uint64_t& bytes)
                : m_inner(std::move(inner)), m_bytes(bytes)
            {}
            std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override
            {
                std::size_t got = m_inner->readAt(offset, buffer, n);
                m_bytes += got;
                return got;
            }
            void writeAt(std::uint64_t offset, const void* data, std::size_t n) override
            {
                m_inner->writeAt(offset, data, n);
            }
            std::uint64_t size() override { return m_inner->size(); }
            void truncate(std::uint64_t size) override { m_inner->truncate(size); }
            void flush() override { m_inner->flush(); }

        private:
            std::unique_ptr<base::File> m_inner;
            // A reference to the file system's counter, so the file system must outlive the files
            // it has handed out.
            std::uint64_t& m_bytes;
        };
        return std::make_unique<Counting>(MemoryFileSystem::open(path, mode), bytesRead);
    }
    std::uint64_t bytesRead = 0;
};

TEST(CursorCost, OpeningAndJumpingReadOnlyWhatTheyNeed)
{
    CountingFileSystem fs;
    store::TableDef def;
    // A record is 1 + 10 + 190 = 201 bytes, so 5000 records come to about 1 MB.
    def.fields = {{"N", FieldType::Numeric, 10, 0}, {"T", FieldType::Character, 190, 0}};
    auto t = store::createDbfTable(fs, "/data/GRANDE.DBF", def, kClock);
    for (int i = 1; i <= 5000; ++i) { // 1 MB of records
        t->append();
        t->setInteger("N", i);
        t->post();
    }
    t->close();
    fs.bytesRead = 0;
    t = store::openDbfTable(fs, "/data/GRANDE.DBF", {}, kClock);
    EXPECT_LT(fs.bytesRead, 70000u); // the header and the first block, not the table
    fs.bytesRead = 0;
    for (int n : {4000, 17, 2500, 4999}) {
        ASSERT_TRUE(t->goTo(n));
        EXPECT_EQ(t->integer("N"), n);
    }
    // Four jumps may read at most four records' worth of bytes.
    EXPECT_LT(fs.bytesRead, 4 * 201u + 1); // a jump reads its record only
    fs.bytesRead = 0;
    int seen = 0;
    for (t->first(); !t->eof(); t->next())
        ++seen;
    EXPECT_EQ(seen, 5000);
    EXPECT_LT(fs.bytesRead, 5000 * 201u + 70000u); // a scan reads the file about once
}

TEST(CursorLocks, ExclusiveOpenExcludesEveryOtherOpen)
{
    fixtures::TempDir dir;
    store::createDbfTable(base::FileSystem::real(), dir.file("T.DBF"), customers(), kClock)->close();
    // Returns the error kind of a failed open, or Io when the open succeeds, so Io here means no
    // lock refused the open; a table that does open is released at once.
    auto kind = [&](store::OpenOptions o) {
        try {
            store::openDbfTable(base::FileSystem::real(), dir.file("T.DBF"), o);
        } catch (const Error& e) {
            return e.kind();
        }
        return Error::Kind::Io;
    };
    store::OpenOptions shared;
    store::OpenOptions exclusive;
    exclusive.exclusive = true;
    {
        // Uses real files in a temporary folder. While an exclusive handle is open, both shared
        // and exclusive opens are refused as Locked.
        auto first = store::openDbfTable(base::FileSystem::real(), dir.file("T.DBF"), exclusive);
        EXPECT_EQ(kind(shared), Error::Kind::Locked);
        EXPECT_EQ(kind(exclusive), Error::Kind::Locked);
    }
    {
        auto first = store::openDbfTable(base::FileSystem::real(), dir.file("T.DBF"), shared);
        auto second = store::openDbfTable(base::FileSystem::real(), dir.file("T.DBF"), shared);
        // Two shared handles coexist, but together they still refuse an exclusive open.
        EXPECT_EQ(kind(exclusive), Error::Kind::Locked);
    }
    // Once every earlier handle has gone out of scope, an exclusive open succeeds again.
    EXPECT_NO_THROW(store::openDbfTable(base::FileSystem::real(), dir.file("T.DBF"), exclusive));
}

} // namespace
