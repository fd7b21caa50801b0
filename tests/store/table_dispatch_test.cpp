/*
 * Tests how tables are found, opened, created and copied by name, mostly in a memory file system
 * and once in a real folder of dBase test data. A fixture posts four records in scrambled key
 * order into a scratch table. The tests then check that names resolve whatever their case. They
 * check the errors for missing files, fields and tags, and that copies follow the source's filter,
 * tag, range and position. They also cover field matching for locate and copies between scratch
 * and dBase tables.
 */
#include "store/table.h"

#include "base/fs.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace store;

namespace {

// Builds four fields of different types and one index, ICLAVE on CLAVE. The money field's 4
// decimals are what a dBase copy must keep when it turns the field into a numeric one.
TableDef linesDef()
{
    TableDef def;
    def.fields = {{"CLAVE", FieldType::Character, 10, 0},
                  {"CANTIDAD", FieldType::Numeric, 10, 2},
                  {"PRECIO", FieldType::Money, 0, 4},
                  {"FECHA", FieldType::Date, 8, 0}};
    def.indexes = {{"ICLAVE", "CLAVE", false, false, {}}};
    return def;
}

// Walks from first() through next() until eof, so the keys come in the table's current order and
// honour its filter and range. The cursor is left at eof.
std::vector<std::string> keysOf(Table& t)
{
    std::vector<std::string> keys;
    for (t.first(); !t.eof(); t.next())
        keys.push_back(t.text("CLAVE"));
    return keys;
}

using Keys = std::vector<std::string>;

class TableDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto t = createTable(fs, "/prog", "Deta.db", linesDef());
        struct Line
        {
            const char* clave;
            double cantidad;
            const char* precio;
        } lines[] = {{"C", 3, "1.0001"}, {"A", 1, "2.5"}, {"D", 4, "0"}, {"B", 2, "12.3456"}};
        for (auto l : lines) {
            t->append();
            t->setText("CLAVE", l.clave);
            t->setNumber("CANTIDAD", l.cantidad);
            t->setText("PRECIO", l.precio);
            t->setDate("FECHA", {2024, 3, static_cast<int>(l.cantidad)});
            t->post();
        }
    }

    // Each test gets a fresh memory file system, so no test sees another's tables.
    base::MemoryFileSystem fs;
};

} // namespace

TEST_F(TableDispatch, NamesMatchWhateverTheirCase)
{
    // A leading backslash still resolves to the same file under /prog.
    for (const char* name : {"Deta.db", "DETA.DB", "deta.Db", "\\Deta.db"}) {
        SCOPED_TRACE(name);
        auto t = openTable(fs, "/prog", name);
        EXPECT_EQ(t->path(), "/prog/Deta.db");
        EXPECT_EQ(t->recordCount(), 4);
    }
    // Creating under another case replaces the table instead of adding a second file.
    createTable(fs, "/prog/", "DETA.DB", linesDef());
    EXPECT_EQ(fs.list("/prog"), (std::vector<std::string>{"Deta.db"}));
    EXPECT_EQ(openTable(fs, "/prog", "deta.db")->recordCount(), 0);
}

TEST_F(TableDispatch, MissingFilesAndFields)
{
    // None of these names has a table in /prog, with or without an extension, and each message
    // must start with the folder path.
    for (const char* name : {"Detacomp.db", "Cliente.dbf", "Cliente"}) {
        SCOPED_TRACE(name);
        try {
            openTable(fs, "/prog", name);
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::MissingFile);
            EXPECT_EQ(std::string(e.what()).rfind("No se encuentra el archivo /prog/", 0), 0u) << e.what();
        }
    }
    auto t = openTable(fs, "/prog", "Deta.db");
    // Field lookup ignores case: "cantidad" finds the second field, index 1.
    EXPECT_EQ(t->fieldIndexOrThrow("cantidad"), 1);
    try {
        t->text("CLCLI_C");
        ADD_FAILURE() << "unknown field read";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::UnknownField);
        EXPECT_NE(std::string(e.what()).find("CLCLI_C"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Deta.db"), std::string::npos);
    }
    OpenOptions byTag;
    byTag.tag = "NOHAY";
    // Opening by a tag the table does not have throws.
    EXPECT_THROW(openTable(fs, "/prog", "Deta.db", byTag), Error);
}

TEST_F(TableDispatch, CopyTakesTheVisibleRecordsInOrder)
{
    OpenOptions byKey;
    byKey.tag = "ICLAVE";
    auto source = openTable(fs, "/prog", "Deta.db", byKey);
    // The filter hides C, whose quantity is 3. findKey then leaves the cursor on B in ICLAVE
    // order.
    source->setFilter([](const Table& r) { return r.number("CANTIDAD") != 3; });
    source->setFiltered(true);
    ASSERT_TRUE(source->findKey(std::string("B")));
    std::int64_t at = source->recNo();

    copyTable(*source, fs, "/prog", "Copia.db");
    EXPECT_EQ(source->recNo(), at); // the source's position is kept
    auto copy = openTable(fs, "/prog", "copia.db");
    EXPECT_EQ(keysOf(*copy), (Keys{"A", "B", "D"})); // the source's order, without C
    copy->setTag("ICLAVE");                          // the tags came along
    ASSERT_TRUE(copy->findKey(std::string("B")));
    EXPECT_EQ(copy->text("PRECIO"), "12.3456");
    EXPECT_EQ(copy->date("FECHA"), (base::Date{2024, 3, 2}));
    TableDef def = copy->definition();
    ASSERT_EQ(def.fields.size(), 4u);
    EXPECT_EQ(def.fields[2].type, FieldType::Money);
    EXPECT_EQ(def.indexes.size(), 1u);

    // With a limit: from the current record on; the destination is replaced.
    copyTable(*source, fs, "/prog", "COPIA.DB", 1);
    EXPECT_EQ(keysOf(*openTable(fs, "/prog", "Copia.db")), (Keys{"B"}));
    // A limit larger than what is left copies only the visible records from B on: B, then D, with
    // the filtered C skipped.
    copyTable(*source, fs, "/prog", "Copia.db", 5);
    EXPECT_EQ(keysOf(*openTable(fs, "/prog", "Copia.db")), (Keys{"B", "D"}));

    // A range limits the copy too; an empty source gives an empty copy.
    source->setFiltered(false);
    // With the filter off, the range C to D lets C back in.
    source->setRange(std::string("C"), std::string("D"));
    copyTable(*source, fs, "/prog", "Copia.db");
    EXPECT_EQ(keysOf(*openTable(fs, "/prog", "Copia.db")), (Keys{"C", "D"}));
    source->setRange(std::string("X"), std::string("Z"));
    // No key falls between X and Z, so the destination is created with no records.
    copyTable(*source, fs, "/prog", "Copia.db", 1);
    EXPECT_EQ(openTable(fs, "/prog", "Copia.db")->recordCount(), 0);
}

TEST_F(TableDispatch, LocateComparisons)
{
    auto t = openTable(fs, "/prog", "Deta.db");
    // Every case is checked against the first record in natural order: CLAVE C, quantity 3, PRECIO
    // 1.0001, dated 2024-03-03.
    t->first();
    struct Case
    {
        const char* field;
        Value value;
        LocateOptions options;
        bool matches;
    } cases[] = {
        {"CLAVE", std::string("C"), {}, true},
        {"CLAVE", std::string("c"), {}, false},
        {"CLAVE", std::string("c"), {true, false}, true},
        {"CLAVE", std::string("C  "), {}, true}, // trailing blanks do not count
        {"CLAVE", std::string(""), {false, true}, true},
        {"CLAVE", std::string("C "), {false, true}, false}, // a prefix keeps its blanks
        {"CANTIDAD", 3.0, {}, true},
        {"CANTIDAD", std::string("3"), {}, true},
        {"CANTIDAD", std::string("3.000"), {}, true}, // numbers compare as numbers
        {"CANTIDAD", std::string("3.01"), {}, false},
        {"CLAVE", 3.0, {}, false},
        {"PRECIO", 1.0001, {}, true},
        {"PRECIO", 1.0001 + 1e-13, {}, true},
        {"PRECIO", 1.0002, {}, false},
        {"FECHA", base::Date{2024, 3, 3}, {}, true},
        {"FECHA", std::string("03/03/2024"), {}, true},
        {"FECHA", std::monostate{}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The first option flag lets "c" match C. The second lets an empty or shorter string match
        // as a prefix. A PRECIO difference of 1e-13 still matches, while 1e-4 does not.
        EXPECT_EQ(fieldMatches(*t, t->fieldIndexOrThrow(c.field), c.value, c.options), c.matches);
    }
}

TEST(TableDispatchDbase, OtherNamesOpenDbaseTables)
{
    OpenOptions readOnly;
    readOnly.readOnly = true;
    std::string folder = fixtures::testData("jdbfdriver");
    for (const char* name : {"test.dbf", "Test.DBF", "test"}) {
        SCOPED_TRACE(name);
        // Runs on the real file system, read-only. The lower-case name, the mixed-case name and
        // the name without an extension all resolve to TEST.DBF.
        auto t = openTable(base::FileSystem::real(), folder, name, readOnly);
        EXPECT_EQ(t->path(), folder + "/TEST.DBF");
        EXPECT_GT(t->fields().size(), 0u);
    }
}

TEST_F(TableDispatch, CopiesBetweenScratchAndDbaseTables)
{
    OpenOptions byKey;
    byKey.tag = "ICLAVE";
    auto lines = openTable(fs, "/prog", "Deta.db", byKey);
    // The .dbf extension makes the copy a dBase table. The money field becomes numeric but keeps
    // its 4 decimals.
    copyTable(*lines, fs, "/data", "Copia.dbf");

    auto dbf = openTable(fs, "/data", "COPIA.DBF", byKey);
    TableDef def = dbf->definition();
    ASSERT_EQ(def.fields.size(), 4u);
    EXPECT_EQ(def.fields[2].type, FieldType::Numeric); // dBase has no money type
    EXPECT_EQ(def.fields[2].decimals, 4);
    // The copy is opened by ICLAVE, so its keys come sorted.
    EXPECT_EQ(keysOf(*dbf), (Keys{"A", "B", "C", "D"}));
    ASSERT_TRUE(dbf->findKey(std::string("B")));
    EXPECT_EQ(dbf->number("PRECIO"), 12.3456);
    EXPECT_EQ(dbf->date("FECHA"), (base::Date{2024, 3, 2}));

    dbf->last();
    // last() puts the cursor on D in ICLAVE order, so a limit of 1 copies only D back into a
    // scratch table.
    copyTable(*dbf, fs, "/prog", "Vuelta.db", 1);
    auto back = openTable(fs, "/prog", "vuelta.db");
    EXPECT_EQ(keysOf(*back), (Keys{"D"}));
    EXPECT_EQ(back->number("CANTIDAD"), 4);
}
