// The SQL facility over real dBase tables: reading, the index walk, the table names it accepts
// and everything it refuses.
#include "base/fs.h"
#include "fixtures/fixtures.h"
#include "sql/engine.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One customer record written into Cliente.dbf before each test.
struct Customer
{
    const char* key;
    const char* name;
    double balance;
};

class SqlEngineTest : public ::testing::Test
{
protected:
    // Creates the company tables in a fresh datos folder and fills them. Invoice i has number i,
    // customer C0001 when i is odd and C0002 otherwise, date 2026-(1+i%12)-(1+i%28), and amount
    // i*10.25. For i = 13 that is month 2, day 14, the "2026-02-14" checked below.
    void SetUp() override
    {
        std::filesystem::create_directories(data);
        store::createCompanyTables(fs, data);
        auto c = store::openTable(fs, data, "Cliente.dbf");
        const Customer customers[] = {{"C0001", "ABARROTES LUNA", 100.5},
                                      {"C0002", "BODEGA DEL NORTE", 0},
                                      {"C0003", "CASA ÑANDÚ", 2500.25},
                                      {"C0010", "DULCERÍA O'HARA", 10}};
        for (const auto& r : customers) {
            c->append();
            c->setText("CLCLI_C", r.key);
            c->setText("NOMBR_C", r.name);
            c->setNumber("SALDO_C", r.balance);
            c->post();
        }
        auto f = store::openTable(fs, data, "Facturae.dbf");
        for (int i = 1; i <= 200; ++i) {
            f->append();
            f->setNumber("CLDOC_F", i);
            f->setText("CLCLI_F", i % 2 ? "C0001" : "C0002");
            f->setDate("FEDOC_F", base::Date{2026, 1 + (i % 12), 1 + (i % 28)});
            f->setNumber("IMTOD_F", i * 10.25);
            f->post();
        }
    }

    // Runs the query and turns every row into the text of each of its columns, one vector per row,
    // in the order the engine returns them.
    std::vector<std::vector<std::string>> rows(const std::string& text, const std::vector<sql::Param>& params = {})
    {
        auto r = engine.query(text, params);
        std::vector<std::vector<std::string>> out;
        while (r->next()) {
            std::vector<std::string> row;
            for (std::size_t i = 0; i < r->columns().size(); ++i)
                row.push_back(r->text(static_cast<int>(i)));
            out.push_back(row);
        }
        return out;
    }

    // Members initialise in declaration order, so the folder path and file system exist before
    // engine is built on them.
    fixtures::TempDir dir;
    std::string data = dir.path() + "/datos";
    base::FileSystem& fs = base::FileSystem::real();
    sql::Engine engine{fs, data};
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(SqlEngineTest, ReadsFieldsWithTheirTypes)
{
    // Amounts print with two decimals, so 0 reads "0.00" and 100.5 reads "100.50".
    EXPECT_EQ(rows("SELECT CLCLI_C, NOMBR_C, SALDO_C FROM cliente ORDER BY CLCLI_C"),
              (Rows{{"C0001", "ABARROTES LUNA", "100.50"},
                    {"C0002", "BODEGA DEL NORTE", "0.00"},
                    {"C0003", "CASA ÑANDÚ", "2500.25"},
                    {"C0010", "DULCERÍA O'HARA", "10.00"}}));
    EXPECT_EQ(rows("SELECT CLDOC_F, FEDOC_F FROM facturae WHERE CLDOC_F = 13"), (Rows{{"13", "2026-02-14"}}));
    // Only 100.5 and 2500.25 exceed 50: that gives a count of 2 and a sum of 2600.75.
    EXPECT_EQ(rows("SELECT COUNT(*), SUM(SALDO_C) FROM cliente WHERE SALDO_C > 50"), (Rows{{"2", "2600.75"}}));
    auto r = engine.query("SELECT CLDOC_F, IMTOD_F, FEDOC_F, NOMBR_F FROM facturae");
    ASSERT_EQ(r->columns().size(), 4u);
    // Column kinds follow the dBase field types: the invoice number is Integer, the amount Real,
    // the date Date and the name Text.
    EXPECT_EQ(r->columns()[0].kind, sql::ColumnKind::Integer);
    EXPECT_EQ(r->columns()[1].kind, sql::ColumnKind::Real);
    EXPECT_EQ(r->columns()[2].kind, sql::ColumnKind::Date);
    EXPECT_EQ(r->columns()[3].kind, sql::ColumnKind::Text);
}

TEST_F(SqlEngineTest, TablesAreNamedByBaseNameFileNameOrDataFolderPath)
{
    // The SQL window writes the data folder with a backslash before the file name.
    const std::string names[] = {"cliente",
                                 "CLIENTE",
                                 "\"cliente.dbf\"",
                                 "\"CLIENTE.DBF\"",
                                 "\"" + data + "\\cliente.dbf\"",
                                 "\"" + data + "/Cliente.dbf\""};
    // Each spelling counts the same four customers: the bare base name in any case, the quoted
    // file name, or the full data-folder path with either separator.
    for (const auto& name : names)
        EXPECT_EQ(rows("select count(*) from " + name), (Rows{{"4"}})) << name;
}

TEST_F(SqlEngineTest, OnlyTheCompanysTablesCanBeNamed)
{
    struct Case
    {
        std::string text;
        const char* fragment;
    };
    // The cases are an absolute path outside the data folder, a file inside it that is not a
    // company table, a relative path that climbs out, and an unknown bare name. Each refusal
    // carries its own fragment.
    const Case cases[] = {
        {"SELECT * FROM \"/etc/passwd.dbf\"", "no está en la carpeta de datos"},
        {"SELECT * FROM \"" + data + "/otra.dbf\"", "no es una tabla de la empresa"},
        {"SELECT * FROM \"../datos/cliente.dbf\"", "no está en la carpeta de datos"},
        {"SELECT * FROM ventas", "No existe la tabla ventas"},
    };
    for (const auto& c : cases) {
        try {
            engine.query(c.text);
            ADD_FAILURE() << c.text;
        } catch (const sql::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << c.text << ": " << e.what();
        }
    }
}

TEST_F(SqlEngineTest, EveryWriteIsRefusedAndNothingChanges)
{
    const char* statements[] = {
        "INSERT INTO cliente (CLCLI_C) VALUES ('X')",
        "UPDATE cliente SET SALDO_C = 0",
        "DELETE FROM cliente",
        "DROP TABLE cliente",
        "CREATE TABLE t(a)",
        "ALTER TABLE cliente RENAME TO c2",
        "ATTACH DATABASE '/tmp/x.db' AS x",
        "PRAGMA writable_schema = 1",
        "PRAGMA user_version = 3",
        "BEGIN",
        "SELECT * FROM cliente; DELETE FROM cliente",
        "SELECT 1; SELECT 2",
        "WITH x AS (SELECT 1) INSERT INTO cliente (CLCLI_C) SELECT * FROM x",
        "REPLACE INTO cliente (CLCLI_C) VALUES ('X')",
    };
    for (const char* s : statements) {
        try {
            engine.query(s);
            ADD_FAILURE() << "accepted: " << s;
        } catch (const sql::Error& e) {
            EXPECT_EQ(e.kind(), sql::Error::Kind::Refused) << s << ": " << e.what();
        }
    }
    // 100.5 + 0 + 2500.25 + 10 = 2610.75 across 4 customers, the same totals as before the refused
    // statements.
    EXPECT_EQ(rows("SELECT COUNT(*), SUM(SALDO_C) FROM cliente"), (Rows{{"4", "2610.75"}}));
    // The ATTACH target file was never created.
    EXPECT_FALSE(std::filesystem::exists("/tmp/x.db"));
    // A statement followed only by a semicolon or a comment is still one statement.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM cliente; -- cuántos"), (Rows{{"4"}}));
}

TEST_F(SqlEngineTest, RefusalsNameTheInstruction)
{
    try {
        engine.query("DELETE FROM cliente");
        FAIL();
    } catch (const sql::Error& e) {
        // The refusal names the instruction in upper case, from the statement's first word.
        EXPECT_STREQ(e.what(), "Los Reportes SQL sólo consultan datos: la instrucción DELETE no está permitida");
    }
    try {
        engine.query("SELECT 1; SELECT 2");
        FAIL();
    } catch (const sql::Error& e) {
        EXPECT_STREQ(e.what(), "Sólo se puede ejecutar una instrucción SQL a la vez");
    }
}

TEST_F(SqlEngineTest, SqliteErrorsReadInSpanish)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // SQLite's messages come back in Spanish after the "Error en la consulta SQL:" prefix, with
    // kind Query, which is kept apart from Refused.
    const Case cases[] = {
        {"SELECT NOEXISTE FROM cliente", "Error en la consulta SQL: No existe el campo NOEXISTE"},
        {"SELECT CLCLI_C FROM cliente WHERE", "Error en la consulta SQL: La instrucción SQL está incompleta"},
        {"SELEC CLCLI_C FROM cliente", "Error en la consulta SQL: Error de sintaxis cerca de \"SELEC\""},
        {"SELECT NADA(1)", "Error en la consulta SQL: No existe la función NADA"},
        // A double-quoted name is a field, never a text.
        {"SELECT \"NOEXISTE\" FROM cliente", "Error en la consulta SQL: No existe el campo NOEXISTE"},
    };
    for (const auto& c : cases) {
        try {
            engine.query(c.text);
            ADD_FAILURE() << c.text;
        } catch (const sql::Error& e) {
            EXPECT_EQ(e.kind(), sql::Error::Kind::Query);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(SqlEngineTest, ParametersAreValuesNeverText)
{
    // A value holding quotes and SQL is compared as it is.
    EXPECT_EQ(rows("SELECT CLCLI_C FROM cliente WHERE NOMBR_C = ?", {std::string("DULCERÍA O'HARA")}),
              (Rows{{"C0010"}}));
    // A value shaped like an injection is compared as plain text and matches no name.
    EXPECT_TRUE(rows("SELECT CLCLI_C FROM cliente WHERE NOMBR_C = ?", {std::string("x' OR '1'='1")}).empty());
    // Numbered parameters: i*10.25 > 1000 first holds at i = 98 (1004.5), and the even invoices
    // from 98 to 200 belong to C0002, which gives 52.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM facturae WHERE IMTOD_F > ?1 AND CLCLI_F = ?2", {1000.0, std::string("C0002")}),
              (Rows{{"52"}}));
}

// rowsRead counts the table records the engine read. maxRead is the bound each key condition must
// stay within.
TEST_F(SqlEngineTest, KeyConditionsWalkTheIndex)
{
    struct Case
    {
        const char* text;
        const char* count;
        std::uint64_t maxRead;
    };
    // The text '150' still seeks the number key. For open-ended ranges the bound allows one read
    // past the matches: > 195 matches 196 to 200 (5) within 6 reads.
    const Case cases[] = {
        {"SELECT COUNT(*) FROM facturae WHERE CLDOC_F = 150", "1", 1},
        {"SELECT COUNT(*) FROM facturae WHERE CLDOC_F = '150'", "1", 1},
        {"SELECT COUNT(*) FROM facturae WHERE CLDOC_F BETWEEN 10 AND 19", "10", 10},
        {"SELECT COUNT(*) FROM facturae WHERE CLDOC_F > 195", "5", 6},
        {"SELECT COUNT(*) FROM facturae WHERE CLDOC_F < 3", "2", 3},
        {"SELECT COUNT(*) FROM cliente WHERE CLCLI_C = 'C0001'", "1", 1},
        // A key is a prefix of longer ones: the index narrows, SQLite decides.
        {"SELECT COUNT(*) FROM cliente WHERE CLCLI_C = 'C000'", "0", 4},
        {"SELECT COUNT(*) FROM cliente WHERE CLCLI_C >= 'C0003'", "2", 2},
        {"SELECT COUNT(*) FROM cliente WHERE NOMBR_C = 'CASA ÑANDÚ'", "1", 1},
    };
    for (const auto& c : cases) {
        engine.resetRowsRead();
        EXPECT_EQ(rows(c.text), (Rows{{c.count}})) << c.text;
        EXPECT_LE(engine.rowsRead(), c.maxRead) << c.text;
    }
    // Without a key condition the file is read.
    engine.resetRowsRead();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM facturae WHERE IMTOD_F = 102.5"), (Rows{{"1"}}));
    // 102.5 is invoice 10 alone, but with no key condition all 200 records are read.
    EXPECT_EQ(engine.rowsRead(), 200u);
    // Another collation compares otherwise than the key: the file is read, the answer is right.
    engine.resetRowsRead();
    EXPECT_EQ(rows("SELECT CLCLI_C FROM cliente WHERE CLCLI_C = 'c0002' COLLATE NOCASE"), (Rows{{"C0002"}}));
    // Under NOCASE all four customers are read, and only C0002 matches.
    EXPECT_EQ(engine.rowsRead(), 4u);
}

TEST_F(SqlEngineTest, JoinsSeekTheInnerTable)
{
    engine.resetRowsRead();
    // Invoices 1 to 10 split into five odd ones for ABARROTES LUNA and five even ones for BODEGA
    // DEL NORTE. The bound of 30 reads allows the ten invoices and the customer lookups, far below
    // 200.
    EXPECT_EQ(rows("SELECT c.NOMBR_C, COUNT(*) FROM facturae f JOIN cliente c ON c.CLCLI_C = f.CLCLI_F "
                   "WHERE f.CLDOC_F <= 10 GROUP BY c.NOMBR_C ORDER BY 1"),
              (Rows{{"ABARROTES LUNA", "5"}, {"BODEGA DEL NORTE", "5"}}));
    EXPECT_LE(engine.rowsRead(), 30u);
}

TEST_F(SqlEngineTest, DeletedRecordsAreNotSeen)
{
    // The table is opened on the ICLACLI tag, so findKey seeks by customer key. After remove, SQL
    // no longer counts or returns that record.
    auto c = store::openTable(fs, data, "Cliente.dbf", {.tag = "ICLACLI"});
    ASSERT_TRUE(c->findKey(std::string("C0002")));
    c->remove();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM cliente"), (Rows{{"3"}}));
    EXPECT_TRUE(rows("SELECT * FROM cliente WHERE CLCLI_C = 'C0002'").empty());
}

TEST(SqlTableNames, LiteralsAndCommentsNameNoTable)
{
    // Quoted and bracketed names are returned without their delimiters. The single-quoted literal,
    // the line comment and the block comment give no names, and "=" is not a word.
    EXPECT_EQ(sql::candidateTableNames("select a from \"x.dbf\" where b = 'cliente' -- proveedo\n/* inventar */ [y]"),
              (std::vector<std::string>{"select", "a", "from", "x.dbf", "where", "b", "y"}));
}

} // namespace
