#pragma once
// The table cursor every window works through. Two kinds of table stand behind it: dBase
// tables of the company's data folder (with their production index) and the scratch tables of
// the program folder. Callers see only this interface.
#include "base/clock.h"
#include "store/error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace base {
class FileSystem;
}

namespace store {

enum class FieldType : char
{
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Date = 'D',
    Logical = 'L',
    Memo = 'M',
    Binary = 'B',    // binary memo (block pointer like M)
    General = 'G',   // OLE memo (block pointer like M)
    Long = 'I',      // level 7: 4-byte integer
    AutoInc = '+',   // level 7: 4-byte integer kept by the table
    Double = 'O',    // level 7: 8-byte double
    Timestamp = '@', // level 7: 8-byte date and time
    Money = 'Y',     // scratch tables only: integer ten-thousandths
};

struct FieldDef
{
    std::string name;
    FieldType type = FieldType::Character;
    int width = 0;
    int decimals = 0;
};

struct IndexDef
{
    std::string tag;
    std::string expression; // a field name or a dBase key expression
    bool unique = false;
    bool descending = false;
    std::string forExpression; // empty: every record
};

struct TableDef
{
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
    // dBase only: 0x03 (no memo) / 0x8B (memo) for level 3-5, 0x04 / 0x8C for level 7. 0 = chosen
    // from the fields (0x8B when a memo field exists, else 0x03).
    int version = 0;
    int languageDriver = 0x57; // Windows-1252 (DBWINUS0)
};

// A key or field value handed to searches. Character keys are UTF-8 text.
using Value = std::variant<std::monostate, std::string, double, base::Date, bool>;

struct OpenOptions
{
    std::string tag; // empty: physical order
    bool readOnly = false;
    bool exclusive = false;
};

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partial = false; // the field value starts with the searched value
};

enum class EditState
{
    Browse,
    Edit,
    Insert,
};

class Table
{
public:
    virtual ~Table() = default;

    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual std::string path() const = 0;

    // ---- order and searches ----
    // Empty tag: physical order. Unknown tag: Error(MissingIndex).
    virtual void setTag(const std::string& tag) = 0;
    virtual std::string tag() const = 0;
    virtual std::vector<std::string> indexNames() const = 0;
    virtual std::vector<IndexDef> indexes() const = 0;
    virtual bool findKey(const Value& key) = 0;
    virtual void findNearest(const Value& key) = 0;
    virtual void setRange(const Value& from, const Value& to) = 0;
    virtual void cancelRange() = 0;
    virtual void setFilter(std::function<bool(const Table&)> predicate) = 0;
    virtual void setFiltered(bool on) = 0;
    virtual bool locate(const std::vector<std::string>& fields, const std::vector<Value>& values,
                        LocateOptions options = {}) = 0;

    // ---- navigation ----
    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual void last() = 0;
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    // Visible records (range and filter applied).
    virtual std::int64_t recordCount() = 0;
    // 1-based physical record number of the current record (dBase), row id (scratch); 0 when none.
    virtual std::int64_t recNo() const = 0;
    virtual bool goTo(std::int64_t recNo) = 0;

    // ---- changes ----
    virtual void append() = 0;
    virtual void insert() = 0;
    virtual void edit() = 0;
    virtual void post() = 0;
    virtual void cancel() = 0;
    virtual void remove() = 0; // delete the current record
    virtual EditState state() const = 0;

    // ---- bulk loads ----
    // Every post() and remove() has reached the files when it returns: the record, the header's
    // record count, the memo and the index keys (written through the FileSystem, not synced).
    // A load of many records within one operation may open a bulk scope instead (see BulkLoad):
    // until the scope closes, the dBase cursor buffers appended records (they reach the .dbf a
    // 64 KiB block at a time, the header's count following each block) and holds the production
    // index's writes, so that each index block is written once for the whole load. Scopes nest;
    // the outermost endBulk() writes everything held, and so does close(). A scope belongs to the
    // cursor that opened it: a post through another cursor of the file still reaches the disk
    // when it returns, taking what the scope held with it. After a crash inside a scope the tags
    // must be rebuilt. Scratch tables write every post at once in or out of a scope.
    // Both need an open, writable table (Error(InvalidOperation)); so does an endBulk() without
    // its beginBulk().
    virtual void beginBulk() = 0;
    virtual void endBulk() = 0;

    // ---- fields ----
    virtual const std::vector<FieldDef>& fields() const = 0;
    // -1 when the table has no such field (names compare case-insensitively).
    virtual int fieldIndex(const std::string& name) const = 0;
    virtual std::string getText(int field) const = 0;
    virtual double getNumber(int field) const = 0;
    virtual std::int64_t getInteger(int field) const = 0;
    virtual base::Date getDate(int field) const = 0;
    virtual bool getLogical(int field) const = 0;
    virtual bool isBlank(int field) const = 0;
    // Setters need the edit state (Error(InvalidOperation) otherwise). Text longer than the field
    // is cut at a character boundary.
    virtual void setText(int field, const std::string& value) = 0;
    virtual void setNumber(int field, double value) = 0;
    virtual void setInteger(int field, std::int64_t value) = 0;
    virtual void setDate(int field, base::Date value) = 0;
    virtual void setLogical(int field, bool value) = 0;
    virtual void clear(int field) = 0;

    // By name: an unknown name fails with Error(UnknownField).
    int fieldIndexOrThrow(const std::string& name) const;
    std::string text(const std::string& name) const { return getText(fieldIndexOrThrow(name)); }
    double number(const std::string& name) const { return getNumber(fieldIndexOrThrow(name)); }
    std::int64_t integer(const std::string& name) const { return getInteger(fieldIndexOrThrow(name)); }
    base::Date date(const std::string& name) const { return getDate(fieldIndexOrThrow(name)); }
    bool logical(const std::string& name) const { return getLogical(fieldIndexOrThrow(name)); }
    void setText(const std::string& name, const std::string& v) { setText(fieldIndexOrThrow(name), v); }
    void setNumber(const std::string& name, double v) { setNumber(fieldIndexOrThrow(name), v); }
    void setInteger(const std::string& name, std::int64_t v) { setInteger(fieldIndexOrThrow(name), v); }
    void setDate(const std::string& name, base::Date v) { setDate(fieldIndexOrThrow(name), v); }
    void setLogical(const std::string& name, bool v) { setLogical(fieldIndexOrThrow(name), v); }

    // ---- structure ----
    virtual void addIndex(const IndexDef& index) = 0;
    virtual void pack() = 0;
    virtual TableDef definition() const = 0;
};

// A bulk scope over a table (see Table::beginBulk): appends inside it are buffered and the index
// writes held until it ends. The destructor cannot report a failed write: call finish() to end
// the scope and see it.
class BulkLoad
{
public:
    explicit BulkLoad(Table& table) : m_table(&table) { table.beginBulk(); }
    ~BulkLoad()
    {
        try {
            finish();
        } catch (...) {
            // The table's next write or close meets the same failure and reports it.
        }
    }
    BulkLoad(const BulkLoad&) = delete;
    BulkLoad& operator=(const BulkLoad&) = delete;

    void finish()
    {
        if (Table* t = std::exchange(m_table, nullptr); t && t->isOpen())
            t->endBulk();
    }

private:
    Table* m_table;
};

// Whether a field of the current record matches a value the way locate compares: text without
// trailing blanks, case-insensitively and as a prefix when the options say so; numbers, dates and
// logicals by value; an empty value matches a blank field. Every table kind's locate uses it.
bool fieldMatches(const Table& table, int field, const Value& value, const LocateOptions& options);

// True for the types read and written as numbers (N, F, I, +, O and scratch money).
bool isNumericType(FieldType type);
// Copies one field's value to a field of another table by its type; a blank value blanks the
// target. The target record must be in edit state.
void copyFieldValue(const Table& from, int fromField, Table& to, int toField);

// Opens a table: names ending in ".db" (any case) are scratch tables, the rest dBase tables.
// The file name is matched case-insensitively inside the folder; "\" in either is accepted.
std::unique_ptr<Table> openTable(base::FileSystem& fs, const std::string& folder, const std::string& name,
                                 const OpenOptions& options = {});
// Creates (or replaces) a table with the given structure and tags, and opens it.
std::unique_ptr<Table> createTable(base::FileSystem& fs, const std::string& folder, const std::string& name,
                                   const TableDef& definition);
// Creates (or replaces) `destName` in `destFolder` with the source's structure and copies its
// visible records in its current order; with a limit, at most that many from the current record on.
void copyTable(Table& source, base::FileSystem& fs, const std::string& destFolder, const std::string& destName,
               std::optional<std::int64_t> limit = std::nullopt);

} // namespace store
