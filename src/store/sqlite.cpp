/*
 * Wraps SQLite's C interface for the store. Database opens a connection, through its own
 * ScratchVfs when the file system is not the real one, and turns result codes into store::Error.
 * Statement owns one prepared statement and raises through its Database's fail. Transaction
 * brackets work between BEGIN IMMEDIATE and ROLLBACK unless committed.
 */
#include "store/sqlite.h"

#include "base/fs.h"
#include "base/path.h"
#include "store/scratch_vfs.h"

#include <sqlite3.h>

namespace store::sqlite {

std::string quoteIdentifier(const std::string& identifier)
{
    // Example: a"b becomes "a""b".
    std::string out = "\"";
    for (char c : identifier) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// ---- statements -------------------------------------------------------------------------------

Statement::Statement(Database& db, const std::string& sql) : m_db(db)
{
    int rc = sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        db.fail(rc);
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int i, std::int64_t v)
{
    sqlite3_bind_int64(m_stmt, i, v);
    return *this;
}

Statement& Statement::bind(int i, const std::string& v)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so v need not outlive the call; the explicit
    // size keeps embedded NULs.
    sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindReal(int i, double v)
{
    sqlite3_bind_double(m_stmt, i, v);
    return *this;
}

Statement& Statement::bindNull(int i)
{
    sqlite3_bind_null(m_stmt, i);
    return *this;
}

bool Statement::step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset before raising, so the statement starts over on its next step after the caller handles
    // the error.
    sqlite3_reset(m_stmt);
    m_db.fail(rc);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::string Statement::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The length comes from sqlite3_column_bytes, so embedded NULs survive; a NULL column reads as
    // empty.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// ---- connection -------------------------------------------------------------------------------

Database::Database(base::FileSystem& fs, const std::string& path, bool create, bool readOnly) : m_path(path)
{
    const char* vfsName = nullptr;
    // Only the real disk uses SQLite's default VFS (null name).
    if (&fs != &base::FileSystem::real()) {
        m_vfs = std::make_unique<ScratchVfs>(fs);
        vfsName = m_vfs->name();
    }
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    // NOMUTEX drops SQLite's per-connection mutex, so a connection must not be used by two threads
    // at once.
    int rc = sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, vfsName);
    if (rc != SQLITE_OK) {
        // A handle may come back even on failure; its message is taken before it is closed.
        std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Error(rc == SQLITE_CANTOPEN ? Error::Kind::MissingFile : Error::Kind::Io,
                    "No se puede abrir la tabla " + path + ": " + message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Another process may hold the file for a moment; this process's own connections never
    // wait for one another.
    sqlite3_busy_timeout(m_db, m_vfs ? 0 : 1000);
    try {
        // Scratch data: a power cut may lose the last change, the program never waits on the disk.
        exec("PRAGMA synchronous=OFF");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the connection and VFS are
        // released here.
        close();
        throw;
    }
}

Database::~Database()
{
    close();
}

void Database::close()
{
    // The kept statement is finalized before the connection closes, and the VFS is unregistered
    // only after that. A second call closes nothing, since m_db is then null.
    m_dataVersion.reset();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_vfs.reset();
}

void Database::exec(const std::string& sql)
{
    int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Database::fail(int rc) const
{
    std::string name = base::fileName(m_path);
    std::string detail = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    // Extended codes are on, and the primary code is the low byte: SQLITE_CONSTRAINT_UNIQUE, 2067,
    // masks to 19, SQLITE_CONSTRAINT, giving KeyViolation.
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
        throw Error(Error::Kind::KeyViolation, "Llave duplicada en la tabla " + name + ": " + detail);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Error(Error::Kind::Locked, "La tabla " + name + " está en uso por otro proceso");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw Error(Error::Kind::Damaged, "La tabla " + name + " está dañada: " + detail);
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
        throw Error(Error::Kind::Io, "Error al leer o escribir la tabla " + name + ": " + detail);
    default:
        throw Error(Error::Kind::InvalidOperation, "Error en la tabla " + name + ": " + detail);
    }
}

bool Database::hasTable(const std::string& name)
{
    Statement s(*this, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
    s.bind(1, name);
    return s.step();
}

std::int64_t Database::lastInsertRowid() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// data_version changes when another connection commits. The first call only records it and returns
// false; a later read of 3 after 1 returns true.
bool Database::changedElsewhere()
{
    if (!m_dataVersion)
        m_dataVersion = std::make_unique<Statement>(*this, "PRAGMA data_version");
    m_dataVersion->step();
    std::int64_t v = m_dataVersion->integer(0);
    m_dataVersion->reset(); // a statement left on a row would keep the file locked
    bool changed = m_lastVersion != 0 && v != m_lastVersion;
    m_lastVersion = v;
    return changed;
}

void Database::releaseStatements()
{
    m_dataVersion.reset();
}

// ---- transactions -----------------------------------------------------------------------------

Transaction::Transaction(Database& db) : m_db(db)
{
    // IMMEDIATE takes RESERVED at once, so a second writer is refused at BEGIN rather than midway.
    m_db.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    // A failed COMMIT throws before m_done is set, so the destructor rolls back.
    m_db.exec("COMMIT");
    m_done = true;
}

} // namespace store::sqlite
