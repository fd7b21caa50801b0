#pragma once
// The local SQL facility: read-only SQL over the company's dBase tables. SQLite runs the text;
// every company table named in it (by its base name, `cliente`, by its file name in double quotes,
// "cliente.dbf", or by its path in the data folder, "C:\datos\cliente.dbf") is attached as a
// virtual table that reads the dBase file through the store. Only tables of the company's table
// catalogue can be named, and only in the company's data folder.
//
// Reads use the production index: an equality or range condition on a field that is the whole key
// of a tag walks that tag's range instead of the file (SQLite still checks every row it is given,
// so the index only narrows what is read). Values reach SQL as TEXT (character, memo, logical "T"
// or "F", dates as "AAAA-MM-DD"), INTEGER (numbers without decimals) or REAL; a blank number or
// date is NULL, a blank character field is ''.
//
// Nothing can be written: one statement per text, and the authorizer refuses every action but
// reading (INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, ATTACH, PRAGMA, transactions); the virtual
// tables have no update method and the database is a private in-memory one. Values typed by the
// person reach SQL only as bound parameters.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace base {
class FileSystem;
}
namespace store::sqlite {
class Database;
}

namespace sql {

// Every failure of the facility, with the Spanish message the person reads.
class Error : public std::runtime_error
{
public:
    enum class Kind
    {
        Refused, // the statement would change data or is more than one statement
        Table,   // a table that is not the company's or cannot be opened
        Query,   // SQLite rejected or failed the statement
    };
    Error(Kind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A bound parameter (numbered ?1, ?2, ... in the text, or plain ? in order).
using Param = std::variant<std::monostate, std::int64_t, double, std::string>;

enum class ColumnKind
{
    Text,
    Integer,
    Real,
    Date,  // TEXT "AAAA-MM-DD"
    Other, // an expression: whatever SQLite gives
};

struct ColumnInfo
{
    std::string name;
    ColumnKind kind = ColumnKind::Other;
    int decimals = 0; // numbers of a table column: the field's decimals
};

class Engine;

// One running statement; rows are read forward.
class Result
{
public:
    ~Result();
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    const std::vector<ColumnInfo>& columns() const { return m_columns; }
    // Moves to the next row; false after the last. Failures raise sql::Error.
    bool next();
    bool isNull(int column) const;
    // The value as text: a field's number with its decimals, other numbers in their shortest
    // form, NULL as "".
    std::string text(int column) const;
    double real(int column) const;
    std::int64_t integer(int column) const;
    // The row's values as SQLite typed them.
    bool isNumber(int column) const;

private:
    friend class Engine;
    Result(Engine& engine, sqlite3_stmt* stmt);
    Engine& m_engine;
    sqlite3_stmt* m_stmt;
    std::vector<ColumnInfo> m_columns;
};

class Engine
{
public:
    // `dataFolder` is the company's data folder (line 8 of the company file).
    Engine(base::FileSystem& fs, std::string dataFolder);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Prepares one read-only statement with its parameters bound. sql::Error (Refused) for a
    // statement that would write or for several statements, (Table) for a table that is not the
    // company's, (Query) for SQLite's own refusals, translated.
    std::unique_ptr<Result> query(const std::string& text, const std::vector<Param>& params = {});

    // Rows read from the dBase files since the engine was made (counts records the virtual
    // tables handed to SQLite; lets tests and benchmarks see that an index was used).
    std::uint64_t rowsRead() const { return m_rowsRead; }
    void resetRowsRead() { m_rowsRead = 0; }

    // Internal: the virtual tables report to their engine.
    base::FileSystem& fs() { return m_fs; }
    const std::string& dataFolder() const { return m_dataFolder; }
    void countRow() { ++m_rowsRead; }
    [[noreturn]] void fail(int rc, const std::string& context) const;

private:
    void attachTables(const std::string& text);
    void attach(const std::string& name, int catalogueIndex);

    base::FileSystem& m_fs;
    std::string m_dataFolder;
    std::unique_ptr<store::sqlite::Database> m_db;
    std::vector<std::string> m_attached; // lower case
    std::uint64_t m_rowsRead = 0;
    int m_deniedAction = 0;
    std::string m_deniedDetail;
    friend int authorize(void*, int, const char*, const char*, const char*, const char*);
};

// The names a text gives to tables (double-quoted, bracketed or back-quoted identifiers and bare
// words), outside string literals and comments; exposed for tests.
std::vector<std::string> candidateTableNames(const std::string& text);

} // namespace sql
