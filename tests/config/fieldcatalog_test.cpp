/*
 * Checks the field catalog, whose records are fixed-size and hold six length-prefixed texts,
 * encoded and decoded byte for byte. A written catalog holds every table's field records in order,
 * then one record per table, then one record holding the table count. Lookups go by table name in
 * any letter case, or by record number and item kind, all through a FileSystem, so most tests run
 * in memory. A damaged or missing file must raise IoError.
 */
#include "config/fieldcatalog.h"

#include "base/error.h"
#include "base/fs.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace config;

namespace {

// Builds a record with only a field name and a description; the other texts stay empty.
FieldCatalogRecord field(const std::string& name, const std::string& description)
{
    FieldCatalogRecord r;
    r.fieldName = name;
    r.description = description;
    return r;
}

// Three tables with five fields in all, named in mixed letter case. Only the first field fills
// every text.
std::vector<FieldCatalogTable> sampleTables()
{
    FieldCatalogRecord full;
    full.code = "C1";
    full.fieldName = "CLCLI_C";
    full.description = "Clave del cliente";
    full.text52 = "C";
    full.text63 = "10";
    full.text67 = "Clientes";
    return {
        {"cliente.dbf", {full, field("NOMBR_C", "")}},
        {"FACTURAS.DBF", {field("CLDOC_F", "Número de factura")}},
        {"comprasd.dbf", {field("CLPRO_CD", "Producto"), field("CANTI_CD", "Cantidad")}},
    };
}

} // namespace

TEST(FieldCatalogRecord, LayoutMatchesHandBuiltBytes)
{
    FieldCatalogRecord r;
    r.code = "12";
    r.fieldName = "RAZON_C";
    r.description = "Razón social";
    r.text52 = "C";
    r.text63 = "10";
    r.text67 = "Clientes";
    std::string expected;
    // Each text is a length byte followed by the text, padded with zeros to its width. The widths
    // are code 4, field name 10, description 35, text52 10, text63 3 and text67 15, so a record is
    // 5 + 11 + 36 + 11 + 4 + 16 = 83 bytes. The accented letter takes one byte, so the 12
    // characters of the description give length 12.
    expected += std::string("\x02"
                            "12\0\0",
                            5);
    expected += std::string("\x07RAZON_C\0\0\0", 11);
    expected += std::string("\x0CRaz\xF3n social", 13) + std::string(23, '\0');
    expected += std::string("\x01"
                            "C",
                            2) +
                std::string(9, '\0');
    expected += std::string("\x02"
                            "10\0",
                            4);
    expected += std::string("\x08"
                            "Clientes",
                            9) +
                std::string(7, '\0');
    ASSERT_EQ(expected.size(), kFieldCatalogRecordSize);
    EXPECT_EQ(r.encode(), expected);

    FieldCatalogRecord back = FieldCatalogRecord::decode(expected);
    EXPECT_EQ(back.code, "12");
    EXPECT_EQ(back.fieldName, "RAZON_C");
    EXPECT_EQ(back.description, "Razón social");
    EXPECT_EQ(back.text52, "C");
    EXPECT_EQ(back.text63, "10");
    EXPECT_EQ(back.text67, "Clientes");
}

TEST(FieldCatalogRecord, TextsAreCutToTheirWidths)
{
    FieldCatalogRecord r;
    // Every value is longer than its width, and decoding returns it cut: "12345" becomes 4
    // characters and the 36-character description becomes 35, dropping the é. The 20 z become 15,
    // and a string one byte short of a record makes decode throw invalid_argument.
    r.code = "12345";
    r.fieldName = "ABCDEFGHIJKL";
    r.description = std::string(34, 'x') + "ñé";
    r.text52 = "0123456789A";
    r.text63 = "abcd";
    r.text67 = std::string(20, 'z');
    FieldCatalogRecord back = FieldCatalogRecord::decode(r.encode());
    EXPECT_EQ(back.code, "1234");
    EXPECT_EQ(back.fieldName, "ABCDEFGHIJ");
    EXPECT_EQ(back.description, std::string(34, 'x') + "ñ");
    EXPECT_EQ(back.text52, "0123456789");
    EXPECT_EQ(back.text63, "abc");
    EXPECT_EQ(back.text67, std::string(15, 'z'));
    EXPECT_THROW(FieldCatalogRecord::decode(std::string(82, '\0')), std::invalid_argument);
}

TEST(FieldCatalog, TableNumbersAndItems)
{
    base::MemoryFileSystem fs;
    const std::string path = "/kaldex/confcamp.cmp";
    writeFieldCatalog(fs, path, sampleTables());
    std::string bytes = fs.readAll(path);
    // Five field records, three table records and one count record. Record 8 stores the count "3"
    // as a length byte and its text.
    ASSERT_EQ(bytes.size(), (5 + 3 + 1) * kFieldCatalogRecordSize);
    EXPECT_EQ(bytes.substr(8 * kFieldCatalogRecordSize, 2), "\x01"
                                                            "3");
    // Table records start right after the field records, at record 5, and keep the table name in
    // the description.
    EXPECT_EQ(FieldCatalogRecord::decode(bytes.substr(5 * kFieldCatalogRecordSize)).description, "cliente.dbf");

    // Names match in any letter case but only whole, so "cliente" without its extension gives -1,
    // like an absent table. ordendet.dbf is expected to give the same number as comprasd.dbf.
    struct Case
    {
        const char* table;
        int number;
    } tables[] = {
        {"cliente.dbf", 0},  {"CLIENTE.DBF", 0},  {"facturas.dbf", 1},  {"comprasd.dbf", 2},
        {"ORDENDET.DBF", 2}, {"ordendet.dbf", 2}, {"vendedor.dbf", -1}, {"cliente", -1},
    };
    for (const auto& c : tables)
        EXPECT_EQ(fieldCatalogTableNumber(fs, path, c.table), c.number) << c.table;

    // Kinds 0 to 5 read code, field name, description, text52, text63 and text67. Record numbers
    // run over the whole file, so record 8 with kind 0 reads the count.
    struct Item
    {
        int record;
        int kind;
        const char* text;
    } items[] = {
        {0, 0, "C1"},
        {0, 1, "CLCLI_C"},
        {0, 2, "Clave del cliente"},
        {0, 3, "C"},
        {0, 4, "10"},
        {0, 5, "Clientes"},
        {1, 2, "NOMBR_C"}, // no description: the field name stands in
        {2, 2, "Número de factura"},
        {8, 0, "3"},
    };
    for (const auto& c : items)
        EXPECT_EQ(fieldCatalogItem(fs, path, c.record, c.kind), c.text) << c.record << "/" << c.kind;
    // Record 9 equals the record count, so like -1 it is out of range and raises IoError. A kind
    // past 5 raises invalid_argument instead.
    EXPECT_THROW(fieldCatalogItem(fs, path, 9, 0), base::IoError);
    EXPECT_THROW(fieldCatalogItem(fs, path, -1, 0), base::IoError);
    EXPECT_THROW(fieldCatalogItem(fs, path, 0, 6), std::invalid_argument);
}

TEST(FieldCatalog, ShippedFileInUpperCaseOnRealDisk)
{
    fixtures::TempDir dir;
    base::FileSystem& fs = base::FileSystem::real();
    // Written under an upper-case name on the real disk and read back under kFieldCatalogFile.
    // Record 4 is the second field of the third table.
    writeFieldCatalog(fs, dir.file("CONFCAMP.CMP"), sampleTables());
    EXPECT_EQ(fieldCatalogTableNumber(fs, dir.file(kFieldCatalogFile), "ordendet.dbf"), 2);
    EXPECT_EQ(fieldCatalogItem(fs, dir.file(kFieldCatalogFile), 4, 2), "Cantidad");
}

TEST(FieldCatalog, DamagedFileFailsWithAClearMessage)
{
    base::MemoryFileSystem good;
    writeFieldCatalog(good, "/c", sampleTables());
    const std::string whole = good.readAll("/c");
    // Rebuilds the whole file with its last record replaced by one whose code is the given count
    // text; every other byte is kept.
    auto withCount = [&](const std::string& count) {
        FieldCatalogRecord last;
        last.code = count;
        return whole.substr(0, whole.size() - kFieldCatalogRecordSize) + last.encode();
    };
    // Every case must raise IoError whose message holds the path and the damaged-catalog text.
    // Count "9" is beyond the records because only eight come before the count record.
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", whole.substr(0, whole.size() - 10)},
        {"shorter than a record", whole.substr(0, 40)},
        {"count not a number", withCount("3a")},
        {"count empty", withCount("")},
        {"count negative", withCount("-1")},
        {"count beyond the records", withCount("9")},
        {"garbage", std::string(2 * kFieldCatalogRecordSize, '\xFF')},
    };
    for (const auto& c : cases) {
        base::MemoryFileSystem fs;
        fs.writeAll("/kaldex/confcamp.cmp", c.bytes);
        try {
            fieldCatalogTableNumber(fs, "/kaldex/confcamp.cmp", "cliente.dbf");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const base::IoError& e) {
            EXPECT_NE(std::string(e.what()).find("/kaldex/confcamp.cmp: el catálogo de campos está dañado"),
                      std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    // A file that does not exist also raises IoError, from both lookups.
    base::MemoryFileSystem empty;
    EXPECT_THROW(fieldCatalogTableNumber(empty, "/kaldex/confcamp.cmp", "cliente.dbf"), base::IoError);
    EXPECT_THROW(fieldCatalogItem(empty, "/kaldex/confcamp.cmp", 0, 0), base::IoError);
}
