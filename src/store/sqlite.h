#pragma once
// A small wrapper over SQLite for the store: one connection to a database file (through the
// FileSystem when it is not the real disk, see scratch_vfs.h), prepared statements with typed
// binding and column access, transactions, and SQLite's failures turned into store::Error with a
// message the person can read. The scratch tables are built on it; an SQL facility can use it as
// it is. SQLite's own header stays out of the callers.
#include "store/error.h"

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace base {
class FileSystem;
}

namespace store {

class ScratchVfs;

namespace sqlite {

// An identifier (table, column, index name) quoted for SQL text: "name", inner quotes doubled.
std::string quoteIdentifier(const std::string& identifier);

class Database;

// One prepared statement. Parameters are numbered from 1, columns from 0.
class Statement
{
public:
    Statement(Database& db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, std::int64_t v);
    Statement& bind(int i, const std::string& v);
    Statement& bindReal(int i, double v);
    Statement& bindNull(int i);
    // True while there is a row; false when done. A failure raises store::Error.
    bool step();
    // Back to the start with no parameters bound. A statement left on a row would keep the file
    // locked, so callers reset what they keep.
    void reset();
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// One connection to a database file.
class Database
{
public:
    // Error(MissingFile) when the file cannot be opened, Error(Io) for other failures.
    Database(base::FileSystem& fs, const std::string& path, bool create, bool readOnly);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void close();
    sqlite3* handle() const { return m_db; }
    const std::string& path() const { return m_path; }

    void exec(const std::string& sql);
    // Raises the store::Error for a SQLite result code: KeyViolation for a constraint, Locked
    // when busy, Damaged for a corrupt file, Io for input/output, InvalidOperation otherwise.
    [[noreturn]] void fail(int rc) const;
    bool hasTable(const std::string& name);
    std::int64_t lastInsertRowid() const;
    // Whether other connections changed the file since the last look.
    bool changedElsewhere();
    // Finalizes the statements the connection keeps for itself.
    void releaseStatements();

private:
    std::string m_path;
    std::unique_ptr<ScratchVfs> m_vfs;
    sqlite3* m_db = nullptr;
    std::unique_ptr<Statement> m_dataVersion;
    std::int64_t m_lastVersion = 0;
};

// BEGIN IMMEDIATE at construction; rolled back unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace sqlite
} // namespace store
