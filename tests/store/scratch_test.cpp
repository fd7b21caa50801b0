/*
 * Tests scratch tables: tables stored in a SQLite file that createScratchTable makes and
 * openScratchTable opens through a base::FileSystem. Most cases use the ScratchTest fixture, which
 * creates or reopens the one table at kPath in its own MemoryFileSystem, so a case can close a
 * table and open it again to check what reached storage. The ScratchOnDisk cases use a temporary
 * folder on the real file system and read the file back through the plain sqlite3 API, checking
 * the stored format or opening a table that SQL alone created. The fault and error cases wrap the
 * memory file system in a FaultFileSystem or hand in definitions and files that must be refused.
 */
#include "store/scratch.h"

#include "base/fs.h"
#include "base/money.h"
#include "fixtures/fixtures.h"
#include "store/keyexpr.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace store;

namespace {

// Every ScratchTest case works on this one path in its own memory file system, so create() and
// open() always reach the same file; the fault case reuses the path in another file system.
const std::string kPath = "/prog/Deta.db";

// The invoice lines table, with a date and a logical field besides.
TableDef linesDef()
{
    // Field entries read as name, type, width and decimals; the money fields carry width 0 and
    // four decimals, and ValuesAndDefinitionSurviveReopen checks that all four parts come back
    // after a reopen.
    TableDef def;
    def.fields = {
        {"CANTIDAD", FieldType::Numeric, 12, 4}, {"CLAVE", FieldType::Character, 30, 0},
        {"UNIDAD", FieldType::Character, 2, 0},  {"PRODUCTO", FieldType::Character, 60, 0},
        {"PRECIO", FieldType::Money, 0, 4},      {"DESCUENTO", FieldType::Numeric, 6, 2},
        {"IMPORTE", FieldType::Money, 0, 4},     {"FECHA", FieldType::Date, 8, 0},
        {"ACTIVO", FieldType::Logical, 1, 0},
    };
    return def;
}

// Appends, sets the quantity and key, and posts. When no product is given the key is stored as
// PRODUCTO as well, so every record has a non-blank product.
void addLine(Table& t, double cantidad, const std::string& clave, const std::string& producto = "")
{
    t.append();
    t.setNumber("CANTIDAD", cantidad);
    t.setText("CLAVE", clave);
    t.setText("PRODUCTO", producto.empty() ? clave : producto);
    t.post();
}

// The CLAVE values in the order the cursor walks them.
std::vector<std::string> walk(Table& t)
{
    // The loop stops only when next() fails to move past the last record, so the last record is
    // collected before eof turns true.
    std::vector<std::string> keys;
    for (t.first(); !t.eof(); t.next())
        keys.push_back(t.text("CLAVE"));
    return keys;
}

// Mirror of walk: bof turns true only when prior() fails at the first record, so the first record
// is still collected.
std::vector<std::string> walkBack(Table& t)
{
    std::vector<std::string> keys;
    for (t.last(); !t.bof(); t.prior())
        keys.push_back(t.text("CLAVE"));
    return keys;
}

using Keys = std::vector<std::string>;

// create() and open() both work on kPath in fs, so a second open() while a table is held returns
// another connection to the same file, as OtherConnectionsSeeChangesAndLocks relies on.
class ScratchTest : public ::testing::Test
{
protected:
    std::unique_ptr<Table> create(TableDef def = linesDef()) { return createScratchTable(fs, kPath, def); }
    std::unique_ptr<Table> open(OpenOptions o = {}) { return openScratchTable(fs, kPath, o); }

    base::MemoryFileSystem fs;
};

} // namespace

TEST_F(ScratchTest, ValuesAndDefinitionSurviveReopen)
{
    TableDef def = linesDef();
    // Index entries read as tag name, key expression, unique and descending. IDESC is descending
    // over an expression that joins a function of a text field with a formatted number.
    def.indexes = {{"ICLAVE", "CLAVE", false, false, {}},
                   {"IDESC", "UPPER(PRODUCTO)+STR(CANTIDAD,8,2)", false, true, {}}};
    auto t = create(def);
    t->append();
    t->setNumber("CANTIDAD", 2.5);
    t->setText("CLAVE", "ABC-1");
    t->setText("PRODUCTO", "Cañón ñandú");
    t->setNumber("PRECIO", 12.3456);
    // Money set from text with a thousands separator; it reads back below as the number 1234.5.
    t->setText("IMPORTE", "1,234.5");
    t->setDate("FECHA", {2024, 2, 29});
    t->setLogical("ACTIVO", true);
    t->post();
    // Posted with no field set, so after the reopen every field of this record must read blank.
    t->append(); // a record left blank
    t->post();
    t->close();

    t = open();
    // The definition comes back from the file itself, field by field, with the types, widths and
    // decimals given at creation.
    EXPECT_EQ(t->definition().fields.size(), def.fields.size());
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        EXPECT_EQ(t->fields()[i].name, def.fields[i].name);
        EXPECT_EQ(t->fields()[i].type, def.fields[i].type);
        EXPECT_EQ(t->fields()[i].width, def.fields[i].width);
        EXPECT_EQ(t->fields()[i].decimals, def.fields[i].decimals);
    }
    ASSERT_EQ(t->indexes().size(), 2u);
    EXPECT_EQ(t->indexes()[1].expression, "UPPER(PRODUCTO)+STR(CANTIDAD,8,2)");
    EXPECT_TRUE(t->indexes()[1].descending);
    EXPECT_EQ(t->indexNames(), (std::vector<std::string>{"ICLAVE", "IDESC"}));

    EXPECT_EQ(t->recordCount(), 2);
    t->first();
    EXPECT_EQ(t->number("CANTIDAD"), 2.5);
    EXPECT_EQ(t->text("CANTIDAD"), "2.5000"); // with the field's decimals, as a dBase field shows it
    EXPECT_EQ(t->text("PRODUCTO"), "Cañón ñandú");
    EXPECT_EQ(t->text("PRECIO"), "12.3456");
    // 12.3456 held as ten-thousandths is 123456 units, the same figure the on-disk test finds in
    // the file.
    EXPECT_EQ(base::Money::fromDouble(t->number("PRECIO")).units(), 123456);
    EXPECT_EQ(t->number("IMPORTE"), 1234.5);
    EXPECT_EQ(t->integer("IMPORTE"), 1235); // money rounds half away from zero
    EXPECT_EQ(t->date("FECHA"), (base::Date{2024, 2, 29}));
    // Date text is day/month/year with zero padding.
    EXPECT_EQ(t->text("FECHA"), "29/02/2024");
    EXPECT_TRUE(t->logical("ACTIVO"));
    t->next();
    // Every field of the blank record, whatever its type, must report blank.
    for (int f = 0; f < static_cast<int>(t->fields().size()); ++f)
        EXPECT_TRUE(t->isBlank(f)) << t->fields()[static_cast<std::size_t>(f)].name;
    // A blank date reads as empty text and an empty Date, and blank money reads as zero.
    EXPECT_EQ(t->text("FECHA"), "");
    EXPECT_TRUE(t->date("FECHA").empty());
    EXPECT_EQ(t->number("PRECIO"), 0);
}

// The table lives inside the block, so it is destroyed and the file let go before sqlite opens it
// read-only. The query names the table after the file's base name.
TEST(ScratchOnDisk, MoneyIsStoredAsTenThousandthsInAPlainSqliteFile)
{
    fixtures::TempDir dir;
    std::string path = dir.file("Detaminv.db");
    {
        TableDef def;
        def.fields = {{"CLAVE", FieldType::Character, 30, 0}, {"COSTO", FieldType::Money, 0, 4}};
        def.indexes = {{"ICLAVE", "CLAVE", true, false, {}}};
        auto t = createScratchTable(base::FileSystem::real(), path, def);
        t->append();
        t->setText("CLAVE", "X");
        t->setNumber("COSTO", 12.3456);
        t->post();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT typeof(COSTO), COSTO FROM Detaminv", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // The money column holds an integer: 12.3456 times 10000 gives 123456.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "integer");
    EXPECT_EQ(sqlite3_column_int64(s, 1), 123456);
    sqlite3_finalize(s);
    // The tag is a real SQLite index.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='index' AND sql LIKE '%UNIQUE%'",
                                 -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // Exactly one index in the file has UNIQUE in its SQL, the one made for the unique ICLAVE tag.
    EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// The file is built with raw SQL and holds two tables; the opened table has arqueo's four columns,
// whose name matches the file's base name apart from case, not otra's one.
TEST(ScratchOnDisk, OpensATableMadeByAnotherProgram)
{
    fixtures::TempDir dir;
    std::string path = dir.file("Arqueo.DB");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE otra (x INTEGER);"
                           "CREATE TABLE arqueo (NOMBRE VARCHAR(10), TOTAL MONEY, FECHA DATE, PIEZAS INTEGER);"
                           "INSERT INTO arqueo VALUES ('Uno', 15000, '2024-01-15', 3);"
                           "INSERT INTO arqueo VALUES ('Dos', 25000, NULL, 4);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    auto t = openScratchTable(base::FileSystem::real(), path, {});
    ASSERT_EQ(t->fields().size(), 4u);
    // Declared SQL types map to field types: VARCHAR(10) to Character of width 10, MONEY to Money,
    // DATE to Date and INTEGER to Long.
    EXPECT_EQ(t->fields()[0].type, FieldType::Character);
    EXPECT_EQ(t->fields()[0].width, 10);
    EXPECT_EQ(t->fields()[1].type, FieldType::Money);
    EXPECT_EQ(t->fields()[2].type, FieldType::Date);
    EXPECT_EQ(t->fields()[3].type, FieldType::Long);
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_EQ(t->text("NOMBRE"), "Uno");
    // The stored 15000 is read as ten-thousandths: 15000 / 10000 = 1.5.
    EXPECT_EQ(t->number("TOTAL"), 1.5);
    EXPECT_EQ(t->date("FECHA"), (base::Date{2024, 1, 15}));
    EXPECT_EQ(t->integer("PIEZAS"), 3);
    t->next();
    // The second row's NULL date reads as an empty Date.
    EXPECT_TRUE(t->date("FECHA").empty());
}

// The width of 5 counts characters: "ñandú" keeps five characters although ñ and ú take two bytes
// each in UTF-8.
TEST_F(ScratchTest, TextIsCutAtACharacterBoundary)
{
    TableDef def;
    def.fields = {{"CLAVE", FieldType::Character, 5, 0}};
    auto t = create(def);
    t->append();
    t->setText("CLAVE", "ñandúes");
    EXPECT_EQ(t->text("CLAVE"), "ñandú");
    t->post();
    // After post the table is back in browse state, so setting by field number throws too.
    EXPECT_THROW(t->setText(0, "x"), Error); // not in edit state
}

TEST_F(ScratchTest, InsertGoesInFrontOfTheCurrentRecord)
{
    auto t = create();
    // Lines loaded from the last stored one back to the first, each inserted: the table ends up
    // in the stored order.
    for (const char* k : {"L3", "L2", "L1"}) {
        // Each insert goes in front of the record the previous insert left current, so loading L3,
        // L2, L1 leaves L1 L2 L3.
        t->insert();
        t->setText("CLAVE", k);
        t->post();
        EXPECT_EQ(t->text("CLAVE"), k); // the new record is current
    }
    EXPECT_EQ(walk(*t), (Keys{"L1", "L2", "L3"}));
    t->last();
    addLine(*t, 1, "L4"); // append goes to the end wherever the cursor is
    t->first();
    // The cursor is on L2 here. Each new M record becomes current, so the next insert goes in
    // front of it: M39 ends up right after L1 and M0 right before L2.
    t->next();
    for (int i = 0; i < 40; ++i) { // many inserts at one place use up the room between positions
        t->insert();
        t->setText("CLAVE", "M" + std::to_string(i));
        t->post();
    }
    Keys order = walk(*t);
    // Three L records, forty M records and L4 make 44; L1, then M39 down to M0 at positions 1 to
    // 40, then L2, L3 and L4.
    ASSERT_EQ(order.size(), 44u);
    EXPECT_EQ(order.front(), "L1");
    EXPECT_EQ(order[1], "M39");
    EXPECT_EQ(order[40], "M0");
    EXPECT_EQ(order[41], "L2");
    EXPECT_EQ(order.back(), "L4");
    t->close();
    // The physical order built by the inserts is the same after a reopen.
    EXPECT_EQ(walk(*open()), order);
}

TEST_F(ScratchTest, NavigationFlagsAndRecordNumbers)
{
    auto t = create();
    // An empty table sets both flags and reports zero records and record number zero; next() on it
    // keeps eof.
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_EQ(t->recNo(), 0);
    t->next();
    EXPECT_TRUE(t->eof());

    for (const char* k : {"A", "B", "C"})
        addLine(*t, 1, k);
    t->first();
    EXPECT_TRUE(t->bof());
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(walk(*t), (Keys{"A", "B", "C"}));
    EXPECT_EQ(walkBack(*t), (Keys{"C", "B", "A"}));
    t->last();
    // last() sets eof while staying on the last record, which the next lines read.
    EXPECT_TRUE(t->eof());
    std::int64_t lastRec = t->recNo();
    t->next(); // stays on the last record
    EXPECT_EQ(t->recNo(), lastRec);
    EXPECT_EQ(t->text("CLAVE"), "C");
    t->first();
    EXPECT_TRUE(t->goTo(lastRec));
    EXPECT_EQ(t->text("CLAVE"), "C");
    // An unknown record number returns false and leaves the cursor where it was.
    EXPECT_FALSE(t->goTo(999));
    EXPECT_EQ(t->text("CLAVE"), "C");
}

TEST_F(ScratchTest, EditPostCancelAndRemove)
{
    auto t = create();
    for (const char* k : {"A", "B", "C"})
        addLine(*t, 1, k);
    t->first();
    // Fields can only be set in edit or insert state.
    EXPECT_THROW(t->setText("CLAVE", "Z"), Error);
    t->edit();
    t->setText("CLAVE", "Z");
    EXPECT_EQ(t->text("CLAVE"), "Z"); // the edit buffer shows
    t->cancel();
    EXPECT_EQ(t->text("CLAVE"), "A");
    t->edit();
    t->setNumber("CANTIDAD", 7);
    t->next(); // moving away writes the record
    t->first();
    EXPECT_EQ(t->number("CANTIDAD"), 7);

    t->next();
    t->remove(); // B goes, C becomes current
    EXPECT_EQ(t->text("CLAVE"), "C");
    EXPECT_EQ(t->recordCount(), 2);
    t->remove(); // the last one goes, A becomes current
    EXPECT_EQ(t->text("CLAVE"), "A");
    t->remove();
    // Removing the only record left leaves no current record, so both flags are set.
    EXPECT_TRUE(t->eof() && t->bof());
    // remove() with no record to remove throws.
    EXPECT_THROW(t->remove(), Error);
    t->append();
    t->remove(); // drops the new record
    EXPECT_EQ(t->state(), EditState::Browse);
    t->close();
    // All three removals reached the file.
    EXPECT_EQ(open()->recordCount(), 0);
}

TEST_F(ScratchTest, TagsOrderSearchAndRange)
{
    TableDef def = linesDef();
    // A compound tag, a numeric tag and a descending tag over the key alone.
    def.indexes = {{"ICLAVE", "CLAVE+UNIDAD", false, false, {}},
                   {"ICANT", "CANTIDAD", false, false, {}},
                   {"IDESC", "CLAVE", false, true, {}}};
    auto t = create(def);
    struct Line
    {
        double cantidad;
        const char* clave;
    } lines[] = {{5, "P-10"}, {-2, "P-02"}, {0, "Q-01"}, {12.5, "P-01"}, {-30, "A-99"}, {5, "P-02"}};
    for (auto l : lines)
        addLine(*t, l.cantidad, l.clave);
    t->setTag("ICLAVE");
    EXPECT_EQ(t->tag(), "ICLAVE");
    EXPECT_EQ(walk(*t), (Keys{"A-99", "P-01", "P-02", "P-02", "P-10", "Q-01"}));
    t->setTag("ICANT");
    // The two records with quantity 5 follow in record order: P-10 was appended before the second
    // P-02.
    EXPECT_EQ(walk(*t), (Keys{"A-99", "P-02", "Q-01", "P-10", "P-02", "P-01"})); // negatives first
    // Tag names are matched without regard to case.
    t->setTag("idesc");
    EXPECT_EQ(walk(*t), (Keys{"Q-01", "P-10", "P-02", "P-02", "P-01", "A-99"}));

    // The current record stays when the order changes.
    t->setTag("ICLAVE");
    ASSERT_TRUE(t->findKey(std::string("P-10")));
    std::int64_t rec = t->recNo();
    // An empty tag name means physical order.
    t->setTag("");
    EXPECT_EQ(t->recNo(), rec);
    EXPECT_THROW(t->findKey(std::string("P-10")), Error); // no tag
    // An unknown tag name throws.
    EXPECT_THROW(t->setTag("NOHAY"), Error);

    t->setTag("ICLAVE");
    ASSERT_TRUE(t->findKey(std::string("P-02")));
    EXPECT_EQ(t->number("CANTIDAD"), -2);         // the first of equal keys: the lower record number
    EXPECT_FALSE(t->findKey(std::string("P-0"))); // an exact key, not a prefix
    EXPECT_EQ(t->text("CLAVE"), "P-02");          // position unchanged
    // Lands on the first key not below P-03, which is P-10.
    t->findNearest(std::string("P-03"));
    EXPECT_EQ(t->text("CLAVE"), "P-10");
    t->findNearest(std::string("ZZ"));
    // A value past every key leaves the cursor at the end with eof set.
    EXPECT_TRUE(t->eof());

    t->setTag("ICANT");
    // A numeric tag can be searched with a double or with the number written as text.
    ASSERT_TRUE(t->findKey(5.0));
    EXPECT_EQ(t->text("CLAVE"), "P-10");
    ASSERT_TRUE(t->findKey(std::string("-30")));
    EXPECT_EQ(t->text("CLAVE"), "A-99");

    t->setTag("ICLAVE");
    t->setRange(std::string("P"), std::string("P-02")); // prefixes at both ends
    // P-10 is past the upper end P-02, so only three records show, and recordCount counts only the
    // range.
    EXPECT_EQ(walk(*t), (Keys{"P-01", "P-02", "P-02"}));
    EXPECT_EQ(t->recordCount(), 3);
    EXPECT_FALSE(t->findKey(std::string("Q-01"))); // outside the range
    t->setRange(std::string("P-02"), std::string("P-02"));
    // A range of one key, walked backwards.
    EXPECT_EQ(walkBack(*t), (Keys{"P-02", "P-02"}));
    // A record posted in the range shows at once.
    addLine(*t, 1, "P-02");
    // Two records were in the range and the new one makes three.
    EXPECT_EQ(t->recordCount(), 3);
    t->cancelRange();
    // Six records loaded plus the one added make seven.
    EXPECT_EQ(t->recordCount(), 7);
}

TEST_F(ScratchTest, KeysFollowEdits)
{
    TableDef def = linesDef();
    def.indexes = {{"ICLAVE", "CLAVE", false, false, {}}};
    auto t = create(def);
    for (const char* k : {"B", "D", "F"})
        addLine(*t, 1, k);
    t->setTag("ICLAVE");
    ASSERT_TRUE(t->findKey(std::string("D")));
    // Changing D's key to A moves the record to the front of the tag, which is why prior() then
    // finds bof.
    t->edit();
    t->setText("CLAVE", "A");
    t->post();
    EXPECT_EQ(t->text("CLAVE"), "A"); // the edited record stays current at its new place
    t->prior();
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->text("CLAVE"), "A");
    EXPECT_EQ(walk(*t), (Keys{"A", "B", "F"}));
    // The posted C record takes its place in the tag and becomes current, so next() reaches F.
    addLine(*t, 1, "C");
    t->next();
    EXPECT_EQ(t->text("CLAVE"), "F");
    EXPECT_EQ(walk(*t), (Keys{"A", "B", "C", "F"}));
}

TEST_F(ScratchTest, UniqueTagRefusesADuplicate)
{
    TableDef def = linesDef();
    def.indexes = {{"ICLAVE", "CLAVE", true, false, {}}};
    auto t = create(def);
    addLine(*t, 1, "A");
    t->append();
    t->setText("CLAVE", "A");
    try {
        t->post();
        FAIL() << "duplicate accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::KeyViolation);
    }
    EXPECT_EQ(t->state(), EditState::Insert); // the person can correct the key
    t->setText("CLAVE", "B");
    t->post();
    EXPECT_EQ(t->recordCount(), 2);
    // addIndex refuses both new tags: a unique one over UPPER(CLAVE), and one whose expression
    // names no field.
    EXPECT_THROW(t->addIndex({"IMAL", "UPPER(CLAVE)", true, false, {}}), Error);
    EXPECT_THROW(t->addIndex({"IMAL", "NOHAY", false, false, {}}), Error);
}

TEST_F(ScratchTest, FilterAndLocate)
{
    auto t = create();
    addLine(*t, 1, "A", "Ñandú azul");
    addLine(*t, 5, "B", "Cañón");
    addLine(*t, 0, "C", "ñandú rojo");
    addLine(*t, 9, "D", "Árbol");
    // The filter keeps records with a quantity of at least 1; C, with quantity 0, is the one it
    // drops.
    t->setFilter([](const Table& r) { return r.number("CANTIDAD") >= 1; });
    EXPECT_EQ(t->recordCount(), 4); // not yet filtered
    t->setFiltered(true);
    EXPECT_EQ(walk(*t), (Keys{"A", "B", "D"}));
    EXPECT_EQ(walkBack(*t), (Keys{"D", "B", "A"}));
    EXPECT_EQ(t->recordCount(), 3);

    t->first();
    // The two flags are caseInsensitive and partial, so this matches without regard to case and by
    // prefix.
    LocateOptions loose{true, true};
    EXPECT_FALSE(t->locate({"PRODUCTO"}, {std::string("ÑANDÚ R")}, loose)); // filtered out
    EXPECT_EQ(t->text("CLAVE"), "A");
    t->setFiltered(false);
    EXPECT_TRUE(t->locate({"PRODUCTO"}, {std::string("ÑANDÚ R")}, loose));
    EXPECT_EQ(t->text("CLAVE"), "C");
    // Default options demand an exact, case-sensitive match, so the prefix fails.
    EXPECT_FALSE(t->locate({"PRODUCTO"}, {std::string("ÑANDÚ R")}, {}));
    // Caseless comparison also folds accented capitals: "árbol" finds "Árbol".
    EXPECT_TRUE(t->locate({"PRODUCTO"}, {std::string("árbol")}, {true, false}));
    EXPECT_EQ(t->text("CLAVE"), "D");
    // Field names are matched without regard to case, and the values mix a number with text.
    EXPECT_TRUE(t->locate({"CANTIDAD", "clave"}, {5.0, std::string("B")}));
    EXPECT_EQ(t->text("PRODUCTO"), "Cañón");
    // Every listed field must match: quantity 5 with key A is in no record.
    EXPECT_FALSE(t->locate({"CANTIDAD", "CLAVE"}, {5.0, std::string("A")}));
    EXPECT_THROW(t->locate({"NOHAY"}, {std::string("x")}), Error);
}

TEST_F(ScratchTest, OtherConnectionsSeeChangesAndLocks)
{
    auto a = create();
    addLine(*a, 1, "A");
    auto b = open();
    EXPECT_EQ(b->recordCount(), 1);
    addLine(*a, 1, "B");
    // b sees the record a posted without being reopened.
    EXPECT_EQ(walk(*b), (Keys{"A", "B"}));
    b->first();
    b->remove();
    // a sees b's removal in the same way.
    EXPECT_EQ(walk(*a), (Keys{"B"}));

    OpenOptions readOnly;
    readOnly.readOnly = true;
    auto r = open(readOnly);
    EXPECT_THROW(r->append(), Error);
    r->close();
    b->close();

    OpenOptions exclusive;
    exclusive.exclusive = true;
    // All other connections are closed before the exclusive open.
    a->close();
    auto x = open(exclusive);
    try {
        // While x holds the file exclusively, another open fails with a Locked error.
        open();
        ADD_FAILURE() << "opened while held exclusively";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Locked);
    }
    x->close();
    EXPECT_NO_THROW(open());
}

TEST_F(ScratchTest, PackReclaimsSpace)
{
    auto t = create();
    // 2000 records with a 50-character product give the file a size to compare with.
    for (int i = 0; i < 2000; ++i)
        addLine(*t, i, "K" + std::to_string(i), std::string(50, 'x'));
    std::uint64_t full = fs.open(kPath, base::OpenMode::Read)->size();
    // No next() in the loop: each remove makes the following record current, and removing the last
    // one left sets eof.
    for (t->first(); !t->eof();)
        t->remove();
    t->pack();
    // After pack the file must be under a tenth of its full size.
    EXPECT_LT(fs.open(kPath, base::OpenMode::Read)->size(), full / 10);
    EXPECT_EQ(t->recordCount(), 0);
}

TEST(ScratchFaults, AFullDiskFailsThePostWithAnIoError)
{
    base::MemoryFileSystem memory;
    base::FaultFileSystem faults(memory);
    auto t = createScratchTable(faults, kPath, linesDef());
    addLine(*t, 1, "A");
    // From here writes to the wrapped file system fail, so posting B cannot reach storage.
    faults.failWritesAfter(0);
    t->append();
    t->setText("CLAVE", "B");
    try {
        t->post();
        FAIL() << "post succeeded on a full disk";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Io);
    }
    faults.failWritesAfter(-1);
    // The failed post leaves B pending; cancel drops it, and only A is left in the table.
    t->cancel();
    EXPECT_EQ(walk(*t), (Keys{"A"}));
}

TEST(ScratchErrors, MissingFileAndBadDefinitions)
{
    base::MemoryFileSystem fs;
    try {
        // A missing file is a MissingFile error whose message names the path.
        openScratchTable(fs, "/prog/Nada.db", {});
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::MissingFile);
        EXPECT_NE(std::string(e.what()).find("/prog/Nada.db"), std::string::npos);
    }
    // A file of plain text is not a SQLite database, so opening it throws.
    fs.writeAll("/prog/Basura.db", "esto no es una base de datos, sólo texto suelto para probar");
    EXPECT_THROW(openScratchTable(fs, "/prog/Basura.db", {}), Error);

    TableDef twice;
    // Field names that differ only in case count as the same name.
    twice.fields = {{"A", FieldType::Character, 1, 0}, {"a", FieldType::Numeric, 5, 0}};
    EXPECT_THROW(createScratchTable(fs, kPath, twice), Error);
    TableDef general;
    general.fields = {{"OLE", FieldType::General, 10, 0}};
    // General fields are refused in a scratch table.
    EXPECT_THROW(createScratchTable(fs, kPath, general), Error);
    TableDef badTag = linesDef();
    // A tag that applies STR to a character field is refused.
    badTag.indexes = {{"X", "STR(CLAVE)", false, false, {}}};
    EXPECT_THROW(createScratchTable(fs, kPath, badTag), Error);
    // None of the refused creations left a file behind.
    EXPECT_FALSE(fs.exists(kPath));
}
