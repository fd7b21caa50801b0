// The bytes of .dbf files: headers against hand-built bytes, the level-7 samples against the
// values they are documented to hold, field value codecs, and damaged files.
#include "base/coding.h"
#include "base/fs.h"
#include "fixtures/fixtures.h"
#include "store/dbffile.h"
#include "store/dbftable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using store::Error;
using store::FieldType;

namespace {

// Fixed clock for every table these tests create. handBuiltTable hard-codes its date as the header
// bytes 124, 3 and 15, so the two must agree for the byte-for-byte comparisons to hold.
const base::FixedClock kClock(base::Date{2024, 3, 15});

// Open options with readOnly set, for tests that only read a table; every other option keeps its
// default.
store::OpenOptions readOnly()
{
    store::OpenOptions o;
    o.readOnly = true;
    return o;
}

// Builds one 32-byte dBase III field descriptor: the zero-padded name from offset 0, the type
// letter at 11, the width at 16 and the decimals at 17, with every other byte zero. The names used
// here are at most 7 bytes, so they end before the type byte.
std::string descriptor(const char* name, char type, int width, int decimals)
{
    std::string d(32, '\0');
    std::memcpy(d.data(), name, std::strlen(name));
    d[11] = type;
    d[16] = static_cast<char>(width);
    d[17] = static_cast<char>(decimals);
    return d;
}

// One record of the hand-built table: deletion flag, COD C(3), IMPORTE N(5,2), FECHA D, PAGADA L.
std::string rec(char flag, const char* cod, const char* importe, const char* fecha, char pagada)
{
    // Left-justifies character and date text by padding with spaces. resize also cuts longer text
    // to n.
    auto pad = [](std::string s, std::size_t n) {
        s.resize(n, ' ');
        return s;
    };
    std::string imp = importe;
    // IMPORTE is right-justified in 5 columns, so "1.00" becomes " 1.00" and "" becomes five
    // spaces, a blank number. importe must be at most 5 characters. The record is 1+3+5+8+1 = 18
    // bytes.
    return std::string(1, flag) + pad(cod, 3) + std::string(5 - imp.size(), ' ') + imp + pad(fecha, 8) + pagada;
}

// A small dBase III table as dBase writes it, built byte by byte.
std::string handBuiltTable(std::uint32_t count, const std::string& records)
{
    // Header layout: version 0x03 at 0, the last-update date as year-1900, month and day at 1-3,
    // the count at 4, the header length 161 at 8, the record length 18 at 10, and the language
    // driver at 29. After the descriptors come the 0x0D terminator, the records and the 0x1A end
    // mark.
    std::string h(32, '\0');
    h[0] = 0x03;
    h[1] = 124; // 2024
    h[2] = 3;
    h[3] = 15;
    base::putU32(h.data() + 4, count);
    base::putU16(h.data() + 8, 32 + 4 * 32 + 1);
    base::putU16(h.data() + 10, 1 + 3 + 5 + 8 + 1);
    h[29] = 0x57;
    h += descriptor("COD", 'C', 3, 0);
    h += descriptor("IMPORTE", 'N', 5, 2);
    h += descriptor("FECHA", 'D', 8, 0);
    h += descriptor("PAGADA", 'L', 1, 0);
    h += '\x0D';
    // count is written as given, even when it disagrees with the records passed; the damaged-file
    // tests rely on that.
    return h + records + '\x1A';
}

// Same fields as handBuiltTable, so a table created from this definition can be compared with it
// byte for byte.
store::TableDef handBuiltDefinition()
{
    store::TableDef def;
    def.fields = {{"COD", FieldType::Character, 3, 0},
                  {"IMPORTE", FieldType::Numeric, 5, 2},
                  {"FECHA", FieldType::Date, 8, 0},
                  {"PAGADA", FieldType::Logical, 1, 0}};
    return def;
}

// The definition has no memo field, so no .DBT may be created next to the table.
TEST(DbfHeader, CreatedTableIsByteForByteWhatDbaseWrites)
{
    base::MemoryFileSystem fs;
    auto t = store::createDbfTable(fs, "/d/FACT.DBF", handBuiltDefinition(), kClock);
    t->close();
    EXPECT_EQ(fs.readAll("/d/FACT.DBF"), handBuiltTable(0, ""));
    EXPECT_FALSE(fs.exists("/d/FACT.DBT"));
}

// B22's -3.456 is overwritten by the later edit to 99.99. Fields never set come out blank: spaces
// for FECHA, and ' ' rather than 'F' for PAGADA. The removed third record keeps its place marked
// '*', and the header count stays 3.
TEST(DbfHeader, AppendEditDeleteKeepHeaderAndRecordsExact)
{
    base::MemoryFileSystem fs;
    auto t = store::createDbfTable(fs, "/d/FACT.DBF", handBuiltDefinition(), kClock);
    t->append();
    t->setText("COD", "A1");
    t->setNumber("IMPORTE", 12.5);
    t->setDate("FECHA", base::Date{2024, 1, 31});
    t->setLogical("PAGADA", true);
    t->post();
    t->append();
    t->setText("COD", "B22");
    t->setNumber("IMPORTE", -3.456); // rounds to -3.46
    t->post();
    t->append();
    t->setText("COD", "C");
    t->post();
    t->goTo(2);
    t->edit();
    t->setNumber("IMPORTE", 99.99);
    t->post();
    t->goTo(3);
    t->remove();
    t->close();
    EXPECT_EQ(fs.readAll("/d/FACT.DBF"),
              handBuiltTable(3, rec(' ', "A1", "12.50", "20240131", 'T') + rec(' ', "B22", "99.99", "", ' ') +
                                    rec('*', "C", "", "", ' ')));
}

// The header counts two records, but the second is flagged '*'. recordCount reports only the live
// one, and goTo on the deleted record returns false.
TEST(DbfHeader, OpensHandBuiltTableAndSkipsDeletedRecord)
{
    base::MemoryFileSystem fs;
    fs.writeAll("/d/f.dbf",
                handBuiltTable(2, rec(' ', "X", "1.00", "", 'F') + rec('*', "Y", "-2.50", "20000229", ' ')));
    auto t = store::openDbfTable(fs, "/d/f.dbf", readOnly());
    ASSERT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->text("COD"), "X");
    EXPECT_EQ(t->text("IMPORTE"), "1.00");
    EXPECT_DOUBLE_EQ(t->number("IMPORTE"), 1.0);
    EXPECT_EQ(t->text("FECHA"), "");
    EXPECT_TRUE(t->isBlank(t->fieldIndex("FECHA")));
    EXPECT_EQ(t->text("PAGADA"), "F");
    EXPECT_FALSE(t->goTo(2)); // deleted
}

// Opening and closing without a change must leave the stored date alone. Only after a post does
// the header take the later clock's date, stored as 2025-1900 = 125, month 12, day 1.
TEST(DbfHeader, LastUpdateComesFromTheClockWhenChanged)
{
    base::MemoryFileSystem fs;
    store::createDbfTable(fs, "/d/f.dbf", handBuiltDefinition(), kClock)->close();
    base::FixedClock later(base::Date{2025, 12, 1});
    {
        auto t = store::openDbfTable(fs, "/d/f.dbf", {}, later);
        t->close(); // nothing changed: the date stays
    }
    EXPECT_EQ(fs.readAll("/d/f.dbf").substr(1, 3), std::string("\x7C\x03\x0F", 3));
    {
        auto t = store::openDbfTable(fs, "/d/f.dbf", {}, later);
        t->append();
        t->post();
    }
    EXPECT_EQ(fs.readAll("/d/f.dbf").substr(1, 3), std::string("\x7D\x0C\x01", 3));
}

// Each case pairs a requested version and driver with the header bytes it should produce. A memo
// field with version 0 gives 0x8B and a .dbt. Version 0x04 switches to the level-7 layout: 68
// header bytes plus 48 per field plus 1, so a plain table is 117 and a memo table 165, with byte
// 29 zeroed. A Long field picks 0x04 even when version is 0.
TEST(DbfHeader, VersionAndLanguageDriverFollowTheDefinition)
{
    struct Case
    {
        std::vector<store::FieldDef> fields;
        int version;
        int driver;
        unsigned char byte0;
        unsigned char byte29;
        std::size_t headerLength;
    };
    std::vector<store::FieldDef> plain{{"A", FieldType::Character, 5, 0}};
    std::vector<store::FieldDef> memo{{"A", FieldType::Character, 5, 0}, {"M", FieldType::Memo, 10, 0}};
    std::vector<store::FieldDef> level7{{"A", FieldType::Character, 5, 0}, {"N", FieldType::Long, 4, 0}};
    const Case cases[] = {
        {plain, 0, 0x57, 0x03, 0x57, 32 + 32 + 1},   {memo, 0, 0x57, 0x8B, 0x57, 32 + 64 + 1},
        {memo, 0x83, 0x14, 0x83, 0x14, 32 + 64 + 1}, {plain, 0x04, 0x57, 0x04, 0x00, 68 + 48 + 1},
        {level7, 0, 0x1B, 0x04, 0x00, 68 + 96 + 1},  {memo, 0x04, 0x57, 0x8C, 0x00, 68 + 96 + 1},
    };
    for (const Case& c : cases) {
        base::MemoryFileSystem fs;
        store::TableDef def;
        def.fields = c.fields;
        def.version = c.version;
        def.languageDriver = c.driver;
        auto t = store::createDbfTable(fs, "/d/t.dbf", def, kClock);
        store::TableDef back = t->definition();
        t->close();
        std::string bytes = fs.readAll("/d/t.dbf");
        SCOPED_TRACE(c.version);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.byte0);
        EXPECT_EQ(static_cast<unsigned char>(bytes[29]), c.byte29);
        EXPECT_EQ(base::getU16(bytes.data() + 8), c.headerLength);
        EXPECT_EQ(bytes[c.headerLength - 1], '\x0D');
        EXPECT_EQ(back.version, c.byte0);
        EXPECT_EQ(back.languageDriver, c.driver);
        // With bit 2 of byte 0 set, the header is the level-7 one, and the driver is checked as an
        // 8-character name at offset 32 instead of byte 29.
        if (c.byte0 & 4) {
            EXPECT_EQ(bytes.substr(32, 8), c.driver == 0x1B ? "DB437US0" : "DBWINUS0");
        }
        // Byte 0 has bit 7 set exactly when a .dbt is created beside the table.
        EXPECT_EQ(fs.exists("/d/t.dbt"), (c.byte0 & 0x80) != 0);
    }
}

TEST(DbfHeader, BadDefinitionsAreRefused)
{
    // Counts as refused only when createDbfTable throws InvalidOperation and leaves no .dbf
    // behind. A normal return, or any other kind of error, makes it return false.
    auto fails = [](std::vector<store::FieldDef> fields, int version = 0) {
        base::MemoryFileSystem fs;
        store::TableDef def;
        def.fields = std::move(fields);
        def.version = version;
        try {
            store::createDbfTable(fs, "/d/t.dbf", def, kClock);
        } catch (const Error& e) {
            return e.kind() == Error::Kind::InvalidOperation && !fs.exists("/d/t.dbf");
        }
        return false;
    };
    // Each call is one refused definition: no fields, a 13-character name, A and a clashing,
    // character width 255, numeric width 21, 4 decimals in width 5, a date not 8 wide, Money and
    // Long under versions that lack them, and version 0x30.
    EXPECT_TRUE(fails({}));
    EXPECT_TRUE(fails({{"NOMBRE_LARGO_", FieldType::Character, 5, 0}}));
    EXPECT_TRUE(fails({{"A", FieldType::Character, 5, 0}, {"a", FieldType::Numeric, 5, 0}}));
    EXPECT_TRUE(fails({{"A", FieldType::Character, 255, 0}}));
    EXPECT_TRUE(fails({{"A", FieldType::Numeric, 21, 0}}));
    EXPECT_TRUE(fails({{"A", FieldType::Numeric, 5, 4}}));
    EXPECT_TRUE(fails({{"A", FieldType::Date, 10, 0}}));
    EXPECT_TRUE(fails({{"A", FieldType::Money, 8, 0}}));
    EXPECT_TRUE(fails({{"A", FieldType::Long, 4, 0}}, 0x03));
    EXPECT_TRUE(fails({{"A", FieldType::Character, 5, 0}}, 0x30));
}

// ---- level 7 samples -------------------------------------------------------------------------

TEST(DbfLevel7, IntegerDoubleAndTimestampSamplesDecodeToTheirValues)
{
    // The samples are read from the test data in read-only mode. Each loop from first() until
    // eof() collects one value per record the cursor visits.
    auto ints =
        store::openDbfTable(base::FileSystem::real(), fixtures::testData("php-xbase/dBaseVII_int.dbf"), readOnly());
    std::vector<std::int64_t> gotInts;
    for (ints->first(); !ints->eof(); ints->next())
        gotInts.push_back(ints->integer("INT"));
    EXPECT_EQ(gotInts, (std::vector<std::int64_t>{1, -1, 5000000, -5000000, 2147483647, -2147483647}));
    EXPECT_EQ(ints->fields()[0].type, FieldType::Long);
    EXPECT_EQ(ints->definition().languageDriver, 0x26); // DB866RU0

    auto doubles =
        store::openDbfTable(base::FileSystem::real(), fixtures::testData("php-xbase/dBaseVII_double.dbf"), readOnly());
    std::vector<double> gotDoubles;
    for (doubles->first(); !doubles->eof(); doubles->next())
        gotDoubles.push_back(doubles->number("double"));
    EXPECT_EQ(gotDoubles, (std::vector<double>{-199.99, -74.62, 43.65, 150.48, 0.0}));

    auto stamps =
        store::openDbfTable(base::FileSystem::real(), fixtures::testData("php-xbase/dBaseVII_ts.dbf"), readOnly());
    std::vector<std::string> gotStamps;
    for (stamps->first(); !stamps->eof(); stamps->next())
        gotStamps.push_back(stamps->text("TS"));
    EXPECT_EQ(gotStamps,
              (std::vector<std::string>{"01/01/1900 00:00:00", "02/01/1900 00:00:00", "03/01/1900 00:00:00",
                                        "01/01/2000 00:00:00", "02/01/2000 00:00:00", "03/01/2000 00:00:00",
                                        "04/01/2000 00:00:00", "05/01/2000 00:00:00", "10/01/2000 00:00:00"}));
    EXPECT_EQ(stamps->date("TS"), (base::Date{2000, 1, 10}));
    // Nine timestamps are collected while recordCount is 9. With records 1-6 deleted, the loop
    // visits only live records, and recordCount counts only them.
    EXPECT_EQ(stamps->recordCount(), 9); // records 1-6 are deleted
}

TEST(DbfLevel7, MixedSampleReadsEveryType)
{
    auto t = store::openDbfTable(base::FileSystem::real(), fixtures::testData("php-xbase/dBaseVII.dbf"), readOnly());
    ASSERT_EQ(t->recordCount(), 3);
    std::vector<std::string> names, autoInc, ints, large, money;
    for (t->first(); !t->eof(); t->next()) {
        names.push_back(t->text("NAME"));
        autoInc.push_back(t->text("AUTO_INC"));
        ints.push_back(t->text("INTEGER"));
        large.push_back(t->text("LARGE_INT"));
        money.push_back(t->text("MONEY"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Groot", "Rocket Raccoon", "Star-Lord"}));
    EXPECT_EQ(autoInc, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(ints, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(large, (std::vector<std::string>{"4", "5", "6"}));
    EXPECT_EQ(money, (std::vector<std::string>{"12.1235", "325.3200", "0.0000"}));
    // Returns to the first record, Groot, for the single-record checks below.
    t->first();
    // Memo pointers written with leading zeros ("0000000001") are block numbers like any other.
    EXPECT_EQ(t->text("BIO").substr(0, 5), "Groot");
    EXPECT_EQ(t->text("BIRTHDAY"), "01/11/1960");
    EXPECT_FALSE(t->logical("IS_MAN"));
    EXPECT_FALSE(t->isBlank(t->fieldIndex("DATETIME")));
    EXPECT_TRUE(t->isBlank(t->fieldIndex("DBASE_OLE"))); // "0000000000": no memo
}

// The sample is copied into a temporary directory, because the test appends to it and then
// compares header bytes.
TEST(DbfLevel7, AppendUsesStoredAutoincrementAndKeepsPropertiesArea)
{
    fixtures::TempDir dir;
    std::string original = fixtures::readFile(fixtures::testData("infused-dbf/dbase_8c.dbf"));
    fixtures::writeFile(dir.file("dbase_8c.dbf"), original);
    std::size_t headerLength = base::getU16(original.data() + 8);
    ASSERT_EQ(headerLength, 869u); // 68 + 6 * 48 + 1 + a 512-byte field-properties area
    {
        auto t = store::openDbfTable(base::FileSystem::real(), dir.file("dbase_8c.dbf"), {}, kClock);
        EXPECT_EQ(t->definition().languageDriver, 0x1B); // DB437US0
        t->last();
        EXPECT_EQ(t->integer("ID"), 10);
        EXPECT_EQ(t->text("Name"), "Bluehead Wrasse");
        EXPECT_EQ(t->text("Length CM"), "15.0000");
        // ID is not set before post. The record takes the table's stored next value, 11, one past
        // the last ID of 10.
        t->append();
        t->setText("Name", "Caballito de mar");
        t->post();
        EXPECT_EQ(t->integer("ID"), 11);
    }
    std::string after = fixtures::readFile(dir.file("dbase_8c.dbf"));
    // Only the date, the count and the next autoincrement value (descriptor offset 42) changed.
    std::string expected = original.substr(0, headerLength);
    expected[1] = 124;
    expected[2] = 3;
    expected[3] = 15;
    base::putU32(expected.data() + 4, 11);
    base::putU32(expected.data() + 68 + 42, 12);
    EXPECT_EQ(after.substr(0, headerLength), expected);
    auto t = store::openDbfTable(base::FileSystem::real(), dir.file("dbase_8c.dbf"), readOnly());
    EXPECT_EQ(t->recordCount(), 11);
    t->last();
    EXPECT_EQ(t->text("Name"), "Caballito de mar");
}

// ID is an AutoInc field and is never set, so the two posts must give 1 and 2. "Nombre largo" has
// a space and lower case, and is read back as "NOMBRE LARGO", so name lookup ignores case.
TEST(DbfLevel7, CreatedTableRoundTripsBinaryTypes)
{
    base::MemoryFileSystem fs;
    store::TableDef def;
    def.fields = {{"ID", FieldType::AutoInc, 4, 0},
                  {"CANTIDAD", FieldType::Long, 4, 0},
                  {"PRECIO", FieldType::Double, 8, 0},
                  {"ALTA", FieldType::Timestamp, 8, 0},
                  {"Nombre largo", FieldType::Character, 12, 0}};
    auto t = store::createDbfTable(fs, "/d/l7.dbf", def, kClock);
    for (int i = 0; i < 2; ++i) {
        t->append();
        t->setInteger("CANTIDAD", i == 0 ? -5 : 2147483647);
        t->setNumber("PRECIO", i == 0 ? -123.45 : 0.5);
        t->setText("ALTA", i == 0 ? "31/12/1999 23:59:58" : "01/01/1970");
        t->setText("Nombre largo", "Señal");
        t->post();
    }
    t->close();
    std::string bytes = fs.readAll("/d/l7.dbf");
    // The first record starts after 68 header bytes, 5 descriptors of 48 bytes and the terminator,
    // at offset 309. The +1 offsets below skip its deletion flag.
    std::size_t record1 = 68 + 5 * 48 + 1;
    // I and +: big-endian with the sign bit inverted; O: sign-flipped big-endian double.
    EXPECT_EQ(bytes.substr(record1 + 1, 4), std::string("\x80\x00\x00\x01", 4));
    EXPECT_EQ(bytes.substr(record1 + 5, 4), std::string("\x7F\xFF\xFF\xFB", 4));
    EXPECT_EQ(bytes.substr(record1 + 9, 8), std::string("\x3F\xA1\x23\x33\x33\x33\x33\x32", 8));
    auto back = store::openDbfTable(fs, "/d/l7.dbf", readOnly());
    EXPECT_EQ(back->integer("ID"), 1);
    EXPECT_EQ(back->integer("CANTIDAD"), -5);
    EXPECT_DOUBLE_EQ(back->number("PRECIO"), -123.45);
    EXPECT_EQ(back->text("ALTA"), "31/12/1999 23:59:58");
    EXPECT_EQ(back->text("NOMBRE LARGO"), "Señal");
    back->next();
    EXPECT_EQ(back->integer("ID"), 2);
    EXPECT_EQ(back->integer("CANTIDAD"), 2147483647);
    EXPECT_EQ(back->text("ALTA"), "01/01/1970 00:00:00");
    // 1970-01-01 is 62135683200000 ms after day 0 of the level-7 calendar.
    std::size_t record2 = record1 + 1 + 4 + 4 + 8 + 8 + 12;
    EXPECT_EQ(bytes.substr(record2 + 17, 8), std::string("\x42\xCC\x41\x8B\xA9\x9A\x00\x00", 8));
}

// ---- field value codecs ----------------------------------------------------------------------

TEST(DbfValues, NumbersAreRightJustifiedWithExactDecimals)
{
    // text is the exact field content expected; nullptr means formatNumeric must return false and
    // leave the buffer untouched.
    struct Case
    {
        double value;
        int width;
        int decimals;
        const char* text; // nullptr: does not fit
    };
    // 1.005 and 2.675 sit slightly below their decimal text as doubles, yet must round up to 1.01
    // and 2.68. -0.004 loses its sign. 0.5 in width 3 drops the leading zero. -10000 and 9.995,
    // which rounds to 10.00, need one column more than the width. The 18-digit value prints as its
    // nearest double.
    const Case cases[] = {
        {12.5, 8, 2, "   12.50"}, {-3.456, 8, 2, "   -3.46"}, {1.005, 6, 2, "  1.01"},
        {2.675, 6, 2, "  2.68"},  {-0.004, 6, 2, "  0.00"},   {0.5, 3, 2, ".50"},
        {99999, 5, 0, "99999"},   {100000, 5, 0, nullptr},    {-9999, 5, 0, "-9999"},
        {-10000, 5, 0, nullptr},  {9.995, 4, 2, nullptr},     {123456789012345678.0, 20, 0, "  123456789012345680"},
        {1e21, 20, 0, nullptr},   {NAN, 10, 2, nullptr},      {0, 1, 0, "0"},
    };
    for (const Case& c : cases) {
        // The buffer is prefilled with '#' so that any write on a refused value shows up.
        std::string out(static_cast<std::size_t>(c.width), '#');
        bool fits = store::dbf::formatNumeric(c.value, c.width, c.decimals, out.data());
        SCOPED_TRACE(c.value);
        if (c.text) {
            ASSERT_TRUE(fits);
            EXPECT_EQ(out, c.text);
        } else {
            EXPECT_FALSE(fits);
            EXPECT_EQ(out, std::string(static_cast<std::size_t>(c.width), '#'));
        }
    }
    std::string out(20, ' ');
    // The smallest 64-bit value needs all 20 columns, sign included. It is written as -...807 - 1
    // because 9223372036854775808 does not fit a long long literal.
    ASSERT_TRUE(store::dbf::formatNumericInteger(-9223372036854775807LL - 1, 20, 0, out.data()));
    EXPECT_EQ(out, "-9223372036854775808");
    EXPECT_EQ(store::dbf::parseNumericInteger(out), -9223372036854775807LL - 1);
}

// 1000.0 in N(5,2) would need "1000.00", 7 columns. The error must be InvalidOperation and name
// the field; setInteger must fail the same way, and the earlier 1.25 must stay.
TEST(DbfValues, TooWideNumberRaisesAndLeavesTheFieldAlone)
{
    base::MemoryFileSystem fs;
    auto t = store::createDbfTable(fs, "/d/f.dbf", handBuiltDefinition(), kClock);
    t->append();
    t->setNumber("IMPORTE", 1.25);
    try {
        t->setNumber("IMPORTE", 1000.0);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::InvalidOperation);
        EXPECT_NE(std::string(e.what()).find("IMPORTE"), std::string::npos);
    }
    EXPECT_THROW(t->setInteger("IMPORTE", 100), Error);
    EXPECT_EQ(t->text("IMPORTE"), "1.25");
}

// A blank number parses to nullopt, but text that is not a number parses to NaN. Blank and
// all-zero dates give an empty Date, while impossible or malformed ones give nullopt. Memo
// pointers accept leading zeros and surrounding spaces; a blank pointer is 0 and letters give
// nullopt.
TEST(DbfValues, ParsingStoredText)
{
    EXPECT_EQ(store::dbf::parseNumeric("     "), std::nullopt);
    EXPECT_EQ(*store::dbf::parseNumeric("  -12.50"), -12.5);
    EXPECT_EQ(*store::dbf::parseNumeric("+3"), 3.0);
    EXPECT_TRUE(std::isnan(*store::dbf::parseNumeric("*****")));
    EXPECT_TRUE(std::isnan(*store::dbf::parseNumeric("1-2")));
    EXPECT_EQ(store::dbf::parseDate("        "), base::Date{});
    EXPECT_EQ(store::dbf::parseDate("00000000"), base::Date{});
    EXPECT_EQ(store::dbf::parseDate("20240229"), (base::Date{2024, 2, 29}));
    EXPECT_EQ(store::dbf::parseDate("20230229"), std::nullopt);
    EXPECT_EQ(store::dbf::parseDate("2024-1-1"), std::nullopt);
    EXPECT_EQ(store::dbf::parseMemoPointer("          "), 0u);
    EXPECT_EQ(store::dbf::parseMemoPointer("0000000587"), 587u);
    EXPECT_EQ(store::dbf::parseMemoPointer("     12   "), 12u);
    EXPECT_EQ(store::dbf::parseMemoPointer("12ab"), std::nullopt);
}

// codePageNumber takes either a driver byte or an 8-character driver name, and names match without
// regard to case. Driver bytes 0x00 and 0x03 also map to Cp1252 here.
TEST(DbfValues, CodePageFollowsLanguageDriver)
{
    using base::CodePage;
    using store::dbf::codePageFor;
    using store::dbf::codePageNumber;
    EXPECT_EQ(codePageFor(codePageNumber(0x57)), CodePage::Cp1252);
    EXPECT_EQ(codePageFor(codePageNumber(0x59)), CodePage::Cp1252);
    EXPECT_EQ(codePageFor(codePageNumber(0x03)), CodePage::Cp1252);
    EXPECT_EQ(codePageFor(codePageNumber(0x00)), CodePage::Cp1252);
    EXPECT_EQ(codePageFor(codePageNumber(0x14)), CodePage::Cp850);
    EXPECT_EQ(codePageFor(codePageNumber(0x37)), CodePage::Cp850);
    EXPECT_EQ(codePageFor(codePageNumber(0x18)), CodePage::Cp437);
    EXPECT_EQ(codePageFor(codePageNumber(0x1B)), CodePage::Cp437);
    EXPECT_EQ(codePageFor(codePageNumber(std::string_view("DBWINES0"))), CodePage::Cp1252);
    EXPECT_EQ(codePageFor(codePageNumber(std::string_view("DB850ES0"))), CodePage::Cp850);
    EXPECT_EQ(codePageFor(codePageNumber(std::string_view("db437us0"))), CodePage::Cp437);
}

// The width of 5 counts characters in the table's code page, not UTF-8 bytes, so the sixth letter
// is dropped before post. The bytes are read at offset 66: a 65-byte header plus the deletion
// flag.
TEST(DbfValues, TextIsCutAtTheWidthInCodePageCharacters)
{
    base::MemoryFileSystem fs;
    for (int driver : {0x57, 0x14}) {
        store::TableDef def;
        def.fields = {{"NOMBRE", FieldType::Character, 5, 0}};
        def.languageDriver = driver;
        auto t = store::createDbfTable(fs, "/d/c.dbf", def, kClock);
        t->append();
        t->setText("NOMBRE", "ÑÁÉÍÓÚ"); // 12 bytes of UTF-8, 6 characters
        EXPECT_EQ(t->text("NOMBRE"), "ÑÁÉÍÓ");
        t->post();
        t->close();
        std::string bytes = fs.readAll("/d/c.dbf");
        EXPECT_EQ(bytes.substr(32 + 32 + 1 + 1, 5),
                  driver == 0x57 ? std::string("\xD1\xC1\xC9\xCD\xD3") : std::string("\xA5\xB5\x90\xD6\xE0"));
    }
}

// ---- damaged files ---------------------------------------------------------------------------

TEST(DbfDamaged, MalformedHeadersGiveAClearError)
{
    // good is a valid one-record table, and each case damages its own copy. Every result must be
    // refused as Damaged, with the file name in the message.
    std::string good = handBuiltTable(1, rec(' ', "X", "1.00", "", 'F'));
    struct Case
    {
        const char* what;
        std::function<std::string(std::string)> damage;
    };
    const Case cases[] = {
        {"truncated header", [](std::string b) { return b.substr(0, 20); }},
        {"header cut inside the descriptors", [](std::string b) { return b.substr(0, 100); }},
        {"header length beyond the file",
         [](std::string b) {
             base::putU16(b.data() + 8, 0xFFFF);
             return b;
         }},
        {"field count overflow: no terminator, descriptors run into the records",
         [](std::string b) {
             // Index 160 is the 0x0D terminator of the 161-byte header. It is overwritten, the
             // header length is set to 192 = 32+5*32, and 64 zero bytes are appended, so the
             // descriptor scan runs into record data.
             b[160] = 'X';
             base::putU16(b.data() + 8, 32 + 5 * 32);
             return b + std::string(64, '\0');
         }},
        {"header length too short for one field",
         [](std::string b) {
             // 40 bytes cannot hold the 32-byte header, one descriptor and the terminator.
             base::putU16(b.data() + 8, 40);
             return b;
         }},
        {"record length mismatch",
         [](std::string b) {
             // The descriptors add up to 18 bytes, not 20.
             base::putU16(b.data() + 10, 20);
             return b;
         }},
        {"unknown field type",
         [](std::string b) {
             // Offset 11 of the first descriptor is COD's type byte.
             b[32 + 11] = 'Q';
             return b;
         }},
        {"date field of width 6",
         [](std::string b) {
             // Offset 32+64+16 is the width byte of the third descriptor, FECHA.
             b[32 + 64 + 16] = 6;
             return b;
         }},
        {"Visual FoxPro version byte",
         [](std::string b) {
             b[0] = 0x30;
             return b;
         }},
        {"encrypted",
         [](std::string b) {
             b[15] = 1;
             return b;
         }},
        {"empty field name",
         [](std::string b) {
             // An empty name is made by zeroing the first name byte of COD.
             b[32] = 0;
             return b;
         }},
    };
    for (const Case& c : cases) {
        base::MemoryFileSystem fs;
        fs.writeAll("/d/bad.dbf", c.damage(good));
        try {
            store::openDbfTable(fs, "/d/bad.dbf", readOnly());
            ADD_FAILURE() << c.what << ": opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Damaged) << c.what;
            EXPECT_NE(std::string(e.what()).find("bad.dbf"), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(DbfDamaged, EveryDbaseVersionByteOpensOthersAreRefused)
{
    std::string good = handBuiltTable(1, rec(' ', "X", "1.00", "", 'F'));
    // These version bytes must all open. A 512-byte zeroed .dbt is written so that versions with
    // the memo bit find a memo file.
    for (int version : {0x03, 0x43, 0x63, 0x7B, 0x83, 0x8B, 0x8E, 0xCB}) {
        base::MemoryFileSystem fs;
        std::string bytes = good;
        bytes[0] = static_cast<char>(version);
        fs.writeAll("/d/v.dbf", bytes);
        fs.writeAll("/d/v.dbt", std::string(512, '\0'));
        auto t = store::openDbfTable(fs, "/d/v.dbf", readOnly());
        EXPECT_EQ(t->text("COD"), "X") << version;
    }
    for (int version : {0x02, 0x30, 0x31, 0x32, 0xF5}) {
        base::MemoryFileSystem fs;
        std::string bytes = good;
        bytes[0] = static_cast<char>(version);
        fs.writeAll("/d/v.dbf", bytes);
        EXPECT_THROW(store::openDbfTable(fs, "/d/v.dbf", readOnly()), Error) << version;
    }
}

// Only whole records within the file size are counted, so recordCount is 2 and the five trailing
// bytes are ignored. The append writes its 18 bytes over them at offset 197, sets the count to 3
// and restores the 0x1A end mark.
TEST(DbfDamaged, RecordCountIsCheckedAgainstTheFileSize)
{
    base::MemoryFileSystem fs;
    // The header claims 1000 records; the file holds two and half of a third.
    std::string bytes = handBuiltTable(1000, rec(' ', "X", "1.00", "", 'F') + rec(' ', "Y", "2.00", "", 'T') + " Z   ");
    bytes.pop_back(); // no end-of-file byte either
    fs.writeAll("/d/f.dbf", bytes);
    auto t = store::openDbfTable(fs, "/d/f.dbf", {}, kClock);
    EXPECT_EQ(t->recordCount(), 2);
    t->last();
    EXPECT_EQ(t->text("COD"), "Y");
    // Appending goes after the whole records and repairs the count.
    t->append();
    t->setText("COD", "W");
    t->post();
    t->close();
    EXPECT_EQ(fs.readAll("/d/f.dbf"),
              handBuiltTable(3, rec(' ', "X", "1.00", "", 'F') + rec(' ', "Y", "2.00", "", 'T') +
                                    rec(' ', "W", "", "", ' ')));
}

// "****" is right-justified into IMPORTE's 5 columns. text returns the stored bytes unchecked;
// only number and date parse them and throw.
TEST(DbfDamaged, GarbageValuesFailOnlyWhenReadAsValues)
{
    base::MemoryFileSystem fs;
    fs.writeAll("/d/f.dbf", handBuiltTable(1, rec(' ', "X", "****", "2024133?", 'F')));
    auto t = store::openDbfTable(fs, "/d/f.dbf", readOnly());
    EXPECT_EQ(t->text("IMPORTE"), "****");
    EXPECT_EQ(t->text("FECHA"), "2024133?");
    // The inner try checks that the error kind is Damaged, then rethrows so that EXPECT_THROW
    // still sees the error.
    EXPECT_THROW(
        try { t->number("IMPORTE"); } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Damaged);
            throw;
        },
        Error);
    EXPECT_THROW(t->date("FECHA"), Error);
}

} // namespace
