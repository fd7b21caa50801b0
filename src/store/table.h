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

// The contract both kinds keep (tests/store/table_contract_test.cpp runs it over both):
// - Navigation follows the Delphi dataset rules: first() sets bof, last() sets eof, next() past
//   the end sets eof and stays on the last record, prior() before the first sets bof and stays.
//   Moving, searching, or changing the tag, range or filter while editing posts first.
// - Tags order equal keys by record; a descending tag is the exact reverse of its ascending
//   order, so equal keys come in descending record order. Tag names compare case-insensitively.
// - A change that fails (a repeated unique key, a value the field cannot hold) leaves the edit
//   as it was, in edit or insert state, for the caller to correct or cancel.
class Table
{
public:
    virtual ~Table() = default;

    // Drops an edit still pending (it is not posted), ends the cursor's bulk scopes and closes.
    // The destructor closes the same way.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual std::string path() const = 0;

    // ---- order and searches ----
    // Empty tag: physical order. Unknown tag: Error(MissingIndex).
    virtual void setTag(const std::string& tag) = 0;
    virtual std::string tag() const = 0;
    virtual std::vector<std::string> indexNames() const = 0;
    virtual std::vector<IndexDef> indexes() const = 0;
    // Exact key: true and on the first record holding it, or false with the position unchanged.
    virtual bool findKey(const Value& key) = 0;
    // The first record whose key is not below the value (a character value is a prefix); on a
    // descending tag the first one, in its order, at or below it. None: on the last record, eof.
    virtual void findNearest(const Value& key) = 0;
    // Only keys between the ends (inclusive; the high end is a prefix; an empty Value leaves that
    // end open; the ends may come in either order) are visible; on the first of them.
    virtual void setRange(const Value& from, const Value& to) = 0;
    // Everything visible again; the current record stays (the first one when there was none).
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
    // A new blank record becomes current, in insert state. Where an inserted record goes in
    // physical order is the kind's: a dBase table appends it, a scratch table puts it before the
    // current record.
    virtual void append() = 0;
    virtual void insert() = 0;
    // Error(InvalidOperation) when there is no current record.
    virtual void edit() = 0;
    // Writes the record and its keys (see bulk loads below); Error(KeyViolation) when a unique
    // tag already holds the key, the record staying in edit or insert state.
    virtual void post() = 0;
    // Drops the edit; after an append, back on the record that was current.
    virtual void cancel() = 0;
    // Deletes the current record (while inserting: cancels) and moves to the next visible one,
    // or to the prior one with eof set, or to no record (eof and bof) when none is left.
    virtual void remove() = 0;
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
    // Values read back as a dBase field gives them, whatever the kind:
    // - getText: character text without trailing blanks; numbers with the field's decimals;
    //   dates "dd/MM/yyyy"; logicals "T" or "F"; a blank field of any type "" (isBlank true), so
    //   that a logical stored blank or '?' (unknown) is told from false.
    // - Numbers are rounded to the field's decimals (half away from zero on the decimal value);
    //   one too wide for the field is refused. Logical fields take as text the dBase letters
    //   T t Y y (true), F f N n (false), and blank or '?' (unknown); anything else is refused.
    // - getNumber/getInteger read numeric and logical fields and character fields holding a
    //   number; getDate date fields and character fields holding a date; getLogical logical and
    //   numeric fields. setNumber/setInteger write numeric, logical and character fields; setDate
    //   date and character fields; setLogical logical fields only.
    // Anything refused raises Error(InvalidOperation) and leaves the field as it was.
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
