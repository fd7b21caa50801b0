/*
 * Implements the Table interface on a SQLite file through ScratchTable. openScratchTable opens a
 * file; createScratchTable validates a definition, writes the schema and field rows, reopens the
 * file and adds each tag through addIndex. The cursor keeps m_entries, the (key, rowid) list of
 * the active order. It is read from every row on open, on a change of tag or tag set and when
 * another connection wrote, and is patched in place by the cursor's own post and remove. Moves
 * walk that list inside the range, skip rows the filter rejects and load the landing row into
 * m_row, while edits go to m_buffer and reach the file on post, which any move, search or
 * structural change calls first.
 */
#include "store/scratch.h"

#include "base/date.h"

#include "base/codepage.h"
#include "base/fs.h"
#include "base/money.h"
#include "base/path.h"
#include "store/dbffile.h"
#include "store/keyexpr.h"
#include "store/sqlite.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// A scratch table is a SQLite database file holding one table named after the file's stem:
//
//   <stem>            the fields as columns, plus kaldex_pos (physical order) and SQLite's rowid
//                     (the record number). Character/Memo TEXT, Numeric/Float/Double REAL,
//                     Long/AutoInc/Logical INTEGER, Money INTEGER ten-thousandths, Date TEXT
//                     "YYYY-MM-DD". A blank field is NULL.
//   kaldex_definition one row per field (kind 'F') and per tag (kind 'T') in order, so that types,
//                     widths and key expressions survive a reopen.
//   idx_<tag>         a SQLite index for each tag whose key is a field or a concatenation of fields.
//
// Physical order is kaldex_pos, not the rowid, because an insert goes in front of the current
// record. The cursor keeps the table's (key, rowid) pairs of the current order in memory, sorted
// with the same key expressions the dBase tables use, and keeps them up to date on its own
// writes; a write from another connection is noticed through PRAGMA data_version.

namespace store {

namespace {

using sqlite::Database;
using sqlite::quoteIdentifier;
using sqlite::Statement;
using sqlite::Transaction;

constexpr const char* kPosColumn = "kaldex_pos";
constexpr const char* kMetaTable = "kaldex_definition";
// The gap between physical positions. Inserting before the same record halves it each time, so ten
// such inserts fit before renumber must spread the rows again.
constexpr std::int64_t kPosStep = 1024;
using base::kDayZeroJdn; // 30/12/1899, day 0 of the stored date arithmetic

// The file name without its last extension: "data/clientes.db" gives "clientes". A name whose only
// dot leads it is kept whole.
std::string stemOf(const std::string& path)
{
    std::string name = base::fileName(path);
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// How a field's value is kept, both in a Cell and in its SQLite column.
enum class Storage
{
    Text,
    Real,
    Integer,
    Date,
};

// Types not listed have no storage; validate refuses them in a new definition.
std::optional<Storage> storageOf(FieldType t)
{
    switch (t) {
    case FieldType::Character:
    case FieldType::Memo:
        return Storage::Text;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
        return Storage::Real;
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Logical:
    case FieldType::Money:
        return Storage::Integer;
    case FieldType::Date:
        return Storage::Date;
    default:
        return std::nullopt;
    }
}

// The declared column type. Money, Date and Logical get names that fieldFromDeclared maps back to
// the same type (BOOLEAN through its BOOL); the rest declare their storage, which would read back
// as Character, Numeric or Long.
const char* sqlTypeOf(FieldType t)
{
    switch (t) {
    case FieldType::Money:
        return "MONEY";
    case FieldType::Date:
        return "DATE";
    case FieldType::Logical:
        return "BOOLEAN";
    default:
        break;
    }
    switch (*storageOf(t)) {
    case Storage::Text:
        return "TEXT";
    case Storage::Real:
        return "REAL";
    default:
        return "INTEGER";
    }
}

// The field type of a column declared by some other program (no definition rows).
FieldDef fieldFromDeclared(const std::string& name, const std::string& declared)
{
    // Matched by substring in this order, so DATETIME is a Date, BIGINT a Long and DECIMAL(10,2) a
    // Numeric 20,4. VARCHAR(40) matches nothing and becomes Character 40 from the number after its
    // parenthesis, and TEXT becomes Character with width 0.
    std::string d = base::toUpperAscii(declared);
    auto has = [&](const char* s) { return d.find(s) != std::string::npos; };
    if (has("MONEY") || has("CURRENCY"))
        return {name, FieldType::Money, 0, 4};
    if (has("DATE"))
        return {name, FieldType::Date, 8, 0};
    if (has("BOOL"))
        return {name, FieldType::Logical, 1, 0};
    if (has("INT"))
        return {name, FieldType::Long, 11, 0};
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUM") || has("DEC"))
        return {name, FieldType::Numeric, 20, 4};
    int width = 0;
    if (auto open = d.find('('); open != std::string::npos)
        std::from_chars(d.data() + open + 1, d.data() + d.size(), width);
    return {name, FieldType::Character, width, 0};
}

// Zero-padded year-month-day text, the form readColumns reads back with sscanf.
std::string isoDate(base::Date d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// The columns of a key made of fields joined by '+' ("CLAVE", "A->CLAVE+NOMBRE"); nothing for
// any other expression.
std::optional<std::vector<std::string>> plainColumns(const std::string& expression, const std::vector<FieldDef>& fields)
{
    // Each '+' part is stripped of an alias "X->" and of blanks and must name a field, matched
    // case-insensitively; the field's own spelling is returned. "a->clave + nombre" gives CLAVE
    // and NOMBRE, while "UPPER(NOMBRE)" or a trailing '+' gives nothing.
    std::vector<std::string> columns;
    std::size_t start = 0;
    while (start <= expression.size()) {
        auto plus = expression.find('+', start);
        std::string part = expression.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (auto arrow = part.find("->"); arrow != std::string::npos)
            part = part.substr(arrow + 2);
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        auto it = std::find_if(fields.begin(), fields.end(),
                               [&](const FieldDef& f) { return base::equalsIgnoreCase(f.name, part); });
        if (it == fields.end())
            return std::nullopt;
        columns.push_back(it->name);
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    return columns;
}

// One field's value. Only the member chosen by the field's storage is used, and only when null is
// false; a blank field is a default Cell.
struct Cell
{
    bool null = true;
    std::string text;         // Character, Memo (UTF-8)
    double real = 0;          // Numeric, Float, Double
    std::int64_t integer = 0; // Long, AutoInc, Logical, Money units, Date as Julian day
};
using Row = std::vector<Cell>;

// Gives a KeyExpression the values of one Row, so scratch keys are computed with the same
// expressions as the dBase tags. It keeps references, so the row and the fields must outlive it.
class RowKeys : public KeySource
{
public:
    RowKeys(const Row& row, const std::vector<FieldDef>& fields) : m_row(row), m_fields(fields) {}
    std::string rawText(int field) const override
    {
        // Text goes back to CP1252, the code page the tag expressions here are parsed with.
        return base::fromUtf8(m_row[static_cast<std::size_t>(field)].text, base::CodePage::Cp1252);
    }
    double number(int field) const override
    {
        const Cell& c = m_row[static_cast<std::size_t>(field)];
        switch (m_fields[static_cast<std::size_t>(field)].type) {
        case FieldType::Money:
            // Units divided by kScale give the amount the key is built from.
            return static_cast<double>(c.integer) / base::Money::kScale;
        case FieldType::Long:
        case FieldType::AutoInc:
            return static_cast<double>(c.integer);
        default:
            return c.real;
        }
    }
    base::Date date(int field) const override
    {
        const Cell& c = m_row[static_cast<std::size_t>(field)];
        // A blank date gives an empty Date.
        return c.null ? base::Date{} : fromJulianDay(static_cast<long>(c.integer));
    }
    // A blank logical has integer 0 and reads as false.
    bool logical(int field) const override { return m_row[static_cast<std::size_t>(field)].integer != 0; }

private:
    const Row& m_row;
    const std::vector<FieldDef>& m_fields;
};

// An 8-byte big-endian key with the sign bit flipped, so that byte order matches signed order: -1
// gives 7F FF FF FF FF FF FF FF, 0 gives 80 00 00 00 00 00 00 00 and 1024 gives 80 00 00 00 00 00
// 04 00. With no tag active it sorts the entries by physical position.
std::string positionKey(std::int64_t pos)
{
    std::string key(8, '\0');
    auto bits = static_cast<std::uint64_t>(pos) ^ 0x8000000000000000ULL;
    for (int i = 0; i < 8; ++i)
        key[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (56 - 8 * i)) & 0xFF);
    return key;
}

// Writes the schema of a new file: the data table with one column per field plus the position
// column, an index on positions, the definition table and one 'F' row per field in order. Tag rows
// come later, from addIndex.
void writeDefinition(Database& db, const std::string& table, const TableDef& def)
{
    std::string columns;
    for (const FieldDef& f : def.fields)
        columns += quoteIdentifier(f.name) + " " + sqlTypeOf(f.type) + ", ";
    // Every field's part ends in ", ", so the position column follows directly.
    db.exec("CREATE TABLE " + quoteIdentifier(table) + " (" + columns + kPosColumn + " INTEGER NOT NULL)");
    db.exec(std::string("CREATE INDEX ") + quoteIdentifier("kaldex_order_" + table) + " ON " + quoteIdentifier(table) +
            " (" + kPosColumn + ")");
    db.exec(std::string("CREATE TABLE ") + kMetaTable +
            " (seq INTEGER PRIMARY KEY, kind TEXT NOT NULL, name TEXT NOT NULL, type TEXT, width INTEGER,"
            " decimals INTEGER, expression TEXT, is_unique INTEGER, descending INTEGER, for_expression TEXT)");
    Statement s(db, std::string("INSERT INTO ") + kMetaTable +
                        " (kind, name, type, width, decimals) VALUES ('F', ?, ?, ?, ?)");
    for (const FieldDef& f : def.fields) {
        // One prepared insert serves every field; seq numbers the rows so loadDefinition reads
        // them back in field order.
        s.reset();
        s.bind(1, f.name).bind(2, std::string(1, static_cast<char>(f.type))).bind(3, f.width).bind(4, f.decimals);
        s.step();
    }
}

// A cursor over one table of a SQLite file, with browse, edit and insert states. m_cur is the
// current record's index in the entries, m_rowid its record number (0 for none), m_row its fields
// and m_buffer the fields being edited or inserted.
class ScratchTable final : public Table
{
public:
    ScratchTable(base::FileSystem& fs, const std::string& path, const OpenOptions& options)
        : m_db(std::make_unique<Database>(fs, path, false, options.readOnly)), m_readOnly(options.readOnly)
    {
        // The definition is read before any row, since rebuild needs the fields and tags.
        loadDefinition();
        if (options.exclusive) {
            // In exclusive locking mode SQLite keeps each lock it takes, so the statement that
            // follows takes one at once: a read for a read-only table, a write transaction
            // otherwise.
            m_db->exec("PRAGMA locking_mode=EXCLUSIVE");
            m_db->exec(m_readOnly ? "SELECT count(*) FROM sqlite_master" : "BEGIN EXCLUSIVE; COMMIT");
        }
        // The answer is ignored: the rows are read just below by rebuild or setTag.
        m_db->changedElsewhere();
        if (options.tag.empty())
            rebuild();
        else
            setTag(options.tag);
        // first leaves bof set, or both flags for an empty table.
        first();
    }

    // A destructor must not throw: if close fails, the connection is still dropped.
    ~ScratchTable() override
    {
        try {
            close();
        } catch (...) {
            closeConnection();
        }
    }

    // An edit still pending is dropped, as the dBase tables drop it.
    void close() override
    {
        // Closing twice does nothing.
        if (!m_db)
            return;
        cancel();
        closeConnection();
    }
    bool isOpen() const override { return m_db != nullptr; }
    std::string path() const override { return m_path; }

    // ---- order and searches ----

    void setTag(const std::string& tag) override
    {
        requireOpen();
        checkBrowseMode();
        // Tag names are matched case-insensitively; an empty name selects physical order (index
        // -1).
        int index = -1;
        for (std::size_t i = 0; i < m_tags.size(); ++i)
            if (base::equalsIgnoreCase(m_tags[i].def.tag, tag))
                index = static_cast<int>(i);
        // An unknown tag throws before the current order changes.
        if (!tag.empty() && index < 0)
            throw Error(Error::Kind::MissingIndex,
                        "No existe el índice " + tag + " en la tabla " + base::fileName(m_path));
        m_tag = index;
        // A range holds keys of the old tag, so it is dropped.
        m_ranged = false;
        // rebuild stays on the current record when it is still in the table.
        rebuild();
    }
    std::string tag() const override { return m_tag < 0 ? std::string() : currentTag().def.tag; }
    std::vector<std::string> indexNames() const override
    {
        std::vector<std::string> names;
        for (const Tag& t : m_tags)
            names.push_back(t.def.tag);
        return names;
    }
    std::vector<IndexDef> indexes() const override
    {
        std::vector<IndexDef> defs;
        for (const Tag& t : m_tags)
            defs.push_back(t.def);
        return defs;
    }

    bool findKey(const Value& key) override
    {
        prepareSearch();
        std::string k = currentTag().key.searchKey(key, true);
        auto [lo, hi] = bounds();
        // Entries are in the cursor's order: the run of this key starts after the keys that come
        // before it in that order.
        std::size_t i = firstIndex([&](const Entry& e) { return comesBefore(e.key, k); });
        // The run is scanned within the range for its first visible record. When none is found,
        // false is returned and the cursor stays where it was. partition_point needs the entries
        // sorted by entryLess, as rebuild and placeEntry keep them.
        for (i = std::max(i, lo); i < hi && m_entries[i].key == k; ++i)
            if (visible(i)) {
                moveTo(i);
                m_bof = m_eof = false;
                return true;
            }
        return false;
    }

    // The first record whose key is not below the value (a prefix of character keys); on a
    // descending tag, the first one, in its order, at or below it.
    void findNearest(const Value& key) override
    {
        prepareSearch();
        std::string k = currentTag().key.searchKey(key, false);
        auto [lo, hi] = bounds();
        std::size_t i;
        // Ascending: the first key at or above the searched one.
        if (!descending()) {
            i = firstIndex([&](const Entry& e) { return e.key < k; });
        } else if (currentTag().key.type() != 'C') {
            i = firstIndex([&](const Entry& e) { return e.key > k; });
        } else {
            // Above every key at or below the searched one: keys past all those it starts.
            i = firstIndex([&](const Entry& e) { return e.key.compare(0, k.size(), k) > 0; });
        }
        // With nothing visible from there to the range end, the cursor goes to the last visible
        // record, with eof set.
        if (i < hi && seekForward(std::max(i, lo))) {
            m_bof = m_eof = false;
        } else {
            last();
        }
    }

    void setRange(const Value& from, const Value& to) override
    {
        prepareSearch();
        // An empty Value (monostate) leaves that end of the range open.
        m_hasLow = !std::holds_alternative<std::monostate>(from);
        m_hasHigh = !std::holds_alternative<std::monostate>(to);
        m_low = m_hasLow ? currentTag().key.searchKey(from, false) : std::string();
        m_high = m_hasHigh ? currentTag().key.searchKey(to, false) : std::string();
        // A descending tag's range is often given from its first key to its last.
        if (m_hasLow && m_hasHigh && m_low.compare(0, m_high.size(), m_high) > 0)
            std::swap(m_low, m_high);
        m_ranged = true;
        // The cursor moves to the first visible record of the range.
        first();
    }

    void cancelRange() override
    {
        requireOpen();
        checkBrowseMode();
        syncWithOthers();
        m_ranged = false;
        // With a current record the cursor stays on it, and m_cur stays valid because the entries
        // do not change. Without one it goes to the first record.
        if (m_rowid == 0)
            first();
    }

    void setFilter(std::function<bool(const Table&)> predicate) override
    {
        requireOpen();
        checkBrowseMode();
        m_filter = std::move(predicate);
        // While filtering is off, the new predicate does not move the cursor.
        if (m_filtered)
            first();
    }
    void setFiltered(bool on) override
    {
        requireOpen();
        m_filtered = on;
        // Any change of the flag moves to the first visible record.
        first();
    }

    bool locate(const std::vector<std::string>& fields, const std::vector<Value>& values,
                LocateOptions options) override
    {
        requireOpen();
        checkBrowseMode();
        syncWithOthers();
        if (fields.size() != values.size())
            throw Error(Error::Kind::InvalidOperation, "Búsqueda con distinto número de campos y valores");
        // Every field name is resolved before any row is read.
        std::vector<int> indexes;
        for (const std::string& f : fields)
            indexes.push_back(fieldIndexOrThrow(f));
        auto [lo, hi] = bounds();
        // A linear scan in the current order within the range, with one row read per entry. The
        // Probe makes the table's getters read that row for the filter and the field tests. A
        // match keeps the row already read instead of reading it again through moveTo; with no
        // match the cursor does not move.
        for (std::size_t i = lo; i < hi; ++i) {
            Row row = readRow(m_entries[i].rowid);
            Probe probe(*this, row);
            if (!passesFilter())
                continue;
            bool all = true;
            for (std::size_t f = 0; f < indexes.size() && all; ++f)
                all = fieldMatches(*this, indexes[f], values[f], options);
            if (all) {
                m_cur = static_cast<std::ptrdiff_t>(i);
                m_rowid = m_entries[i].rowid;
                m_row = std::move(row);
                m_bof = m_eof = false;
                return true;
            }
        }
        return false;
    }

    // ---- navigation ----

    void first() override
    {
        prepareMove();
        auto [lo, hi] = bounds();
        // bof is set on the first record even though one was found, and an empty result sets both
        // flags.
        if (seekForward(lo)) {
            m_bof = true;
            m_eof = false;
        } else {
            setEmpty();
        }
    }

    void last() override
    {
        prepareMove();
        auto [lo, hi] = bounds();
        // eof is set on the last record, and an empty result sets both flags.
        if (hi > lo && seekBackward(hi - 1)) {
            m_eof = true;
            m_bof = false;
        } else {
            setEmpty();
        }
    }

    void next() override
    {
        prepareMove();
        auto [lo, hi] = bounds();
        // The search starts at the entry after the current one and never below the range start.
        // With no current record, or nothing visible after it, eof is set and the cursor stays
        // put.
        if (m_cur >= 0 && seekForward(std::max(static_cast<std::size_t>(m_cur) + 1, lo)))
            m_bof = m_eof = false;
        else
            m_eof = true;
    }

    void prior() override
    {
        prepareMove();
        auto [lo, hi] = bounds();
        // The start is clamped to the range end, so a current record past the range steps back
        // into it. With no current record, bof is set.
        std::size_t from = m_cur < 0 ? 0 : std::min(static_cast<std::size_t>(m_cur), hi);
        if (from > lo && seekBackward(from - 1))
            m_bof = m_eof = false;
        else
            m_bof = true;
    }

    bool eof() const override { return m_eof; }
    bool bof() const override { return m_bof; }

    std::int64_t recordCount() override
    {
        requireOpen();
        syncWithOthers();
        auto [lo, hi] = bounds();
        // Without a filter this is the number of entries in the range; with one, every row in the
        // range is read and tested.
        if (!filtering())
            return static_cast<std::int64_t>(hi - lo);
        std::int64_t n = 0;
        for (std::size_t i = lo; i < hi; ++i)
            n += visible(i) ? 1 : 0;
        return n;
    }

    std::int64_t recNo() const override { return m_rowid; }

    bool goTo(std::int64_t recNo) override
    {
        prepareMove();
        auto [lo, hi] = bounds();
        // A linear search by record number within the range. A record outside it, or hidden by the
        // filter, gives false without moving the cursor.
        for (std::size_t i = lo; i < hi; ++i)
            if (m_entries[i].rowid == recNo) {
                if (!visible(i))
                    return false;
                moveTo(i);
                m_bof = m_eof = false;
                return true;
            }
        return false;
    }

    // ---- changes ----

    void append() override { startInsert(false); }
    // In physical order a new record goes in front of the current one; with a tag active it is
    // placed by its key, as append does.
    void insert() override { startInsert(true); }

    void edit() override
    {
        requireOpen();
        // Already editing or inserting: nothing changes and the buffer is kept.
        if (m_state != EditState::Browse)
            return;
        requireWritable();
        if (m_rowid == 0)
            throw Error(Error::Kind::InvalidOperation,
                        "No hay un registro actual para modificar en la tabla " + base::fileName(m_path));
        // The buffer starts as a copy of the current record, so fields not set keep their values.
        m_buffer = m_row;
        m_state = EditState::Edit;
    }

    void post() override
    {
        requireOpen();
        if (m_state == EditState::Browse)
            return;
        // The state changes only after the database write, so a post that throws leaves the edit
        // pending.
        std::int64_t rowid = m_state == EditState::Insert ? insertRow() : updateRow();
        m_state = EditState::Browse;
        m_row = std::move(m_buffer);
        m_buffer.clear();
        m_rowid = rowid;
        // placeEntry moves the entry to the place its new key takes, and m_cur follows it.
        placeEntry(rowid);
        m_bof = m_eof = false;
    }

    void cancel() override
    {
        // There is no open check, so close can call this at any time.
        m_state = EditState::Browse;
        m_buffer.clear();
    }

    void remove() override
    {
        requireOpen();
        // A record being inserted is not in the file yet, so removing it only drops the buffer.
        if (m_state == EditState::Insert) {
            cancel();
            return;
        }
        // An edit in progress is discarded, then the current record is deleted.
        cancel();
        requireWritable();
        if (m_rowid == 0)
            throw Error(Error::Kind::InvalidOperation,
                        "No hay registro que borrar en la tabla " + base::fileName(m_path));
        Statement s(*m_db, "DELETE FROM " + m_table + " WHERE rowid=?");
        s.bind(1, m_rowid);
        s.step();
        // After the erase, `at` indexes the entry that followed the deleted one. The cursor moves
        // there, else to the nearest visible record before it with eof set, else to no record.
        std::size_t at = static_cast<std::size_t>(m_cur);
        m_entries.erase(m_entries.begin() + m_cur);
        auto [lo, hi] = bounds();
        if (seekForward(std::max(at, lo))) {
            m_bof = m_eof = false;
        } else if (at > lo && seekBackward(std::min(at, hi) - 1)) {
            m_eof = true;
            m_bof = false;
        } else {
            setEmpty();
        }
    }

    EditState state() const override { return m_state; }

    // Every post is its own SQLite transaction: a bulk scope changes nothing but is kept count
    // of, so that the same calls are right on either kind of table.
    void beginBulk() override
    {
        requireOpen();
        requireWritable();
        ++m_bulkDepth;
    }
    void endBulk() override
    {
        requireOpen();
        // An endBulk without a matching beginBulk throws.
        if (m_bulkDepth == 0)
            throw Error(Error::Kind::InvalidOperation,
                        "La tabla " + base::fileName(m_path) + " no tiene abierta una carga masiva que terminar");
        --m_bulkDepth;
    }

    // ---- fields ----

    const std::vector<FieldDef>& fields() const override { return m_fields; }
    // -1 when no field has the name, compared case-insensitively.
    int fieldIndex(const std::string& name) const override
    {
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (base::equalsIgnoreCase(m_fields[i].name, name))
                return static_cast<int>(i);
        return -1;
    }

    // The accessors follow the dBase cursor's rules field type by field type, so that a caller
    // gets the same answer from either kind of table: numbers keep the field's decimals, a value
    // of a type the field cannot hold is refused (Error(InvalidOperation)), and logical fields
    // take the dBase letters as text.
    std::string getText(int field) const override
    {
        // A blank field reads as empty text whatever its type.
        const Cell& c = cell(field);
        if (c.null)
            return {};
        switch (typeOf(field)) {
        case FieldType::Character:
        case FieldType::Memo:
            return c.text;
        case FieldType::Money: {
            // Money is shown with at most 4 decimals and no trailing zeros: 12.5000 gives "12.5"
            // and 3.0000 gives "3".
            std::string s = base::Money::fromUnits(c.integer).toString(4);
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.')
                s.pop_back();
            return s;
        }
        case FieldType::Long:
        case FieldType::AutoInc:
            return std::to_string(c.integer);
        case FieldType::Logical:
            return c.integer ? "T" : "F";
        case FieldType::Date:
            return dateText(fromJulianDay(static_cast<long>(c.integer)));
        case FieldType::Numeric:
        case FieldType::Float: {
            const FieldDef& f = m_fields[static_cast<std::size_t>(field)];
            std::string digits(static_cast<std::size_t>(std::max(f.width, 0)), ' ');
            // The number is laid out by dbf::formatNumeric in the field's width and decimals, then
            // left-trimmed. With no width, or when the value does not fit, the full decimal text
            // is returned instead.
            if (f.width > 0 && dbf::formatNumeric(c.real, f.width, f.decimals, digits.data()))
                return std::string(dbf::trimLeft(digits));
            return base::Decimal::fromDouble(c.real).toString();
        }
        default:
            return base::Decimal::fromDouble(c.real).toString();
        }
    }

    double getNumber(int field) const override
    {
        const Cell& c = cell(field);
        switch (typeOf(field)) {
        case FieldType::Character:
            // Character text must read as a number; blank text or a blank field gives 0.
            return c.null ? 0 : parseNumber(field, c.text, "número");
        case FieldType::Money:
            return c.null ? 0 : base::Money::fromUnits(c.integer).toDouble();
        case FieldType::Long:
        case FieldType::AutoInc:
        case FieldType::Logical:
            return c.null ? 0 : static_cast<double>(c.integer);
        case FieldType::Numeric:
        case FieldType::Float:
        case FieldType::Double:
            return c.null ? 0 : c.real;
        default:
            // Memo, Date and any other type cannot be read as a number.
            throw wrongType(field, "número");
        }
    }

    std::int64_t getInteger(int field) const override
    {
        const Cell& c = cell(field);
        if (typeOf(field) == FieldType::Money)
            return c.null ? 0 : base::Money::fromUnits(c.integer).rounded(0).units() / base::Money::kScale;
        return static_cast<std::int64_t>(std::llround(getNumber(field)));
    }

    base::Date getDate(int field) const override
    {
        const Cell& c = cell(field);
        switch (typeOf(field)) {
        case FieldType::Date:
            return c.null ? base::Date{} : fromJulianDay(static_cast<long>(c.integer));
        case FieldType::Character: {
            if (c.null)
                return {};
            // Character text must parse as a date; a blank field gives an empty date.
            if (auto d = parseDateText(c.text))
                return *d;
            throw wrongType(field, "fecha");
        }
        default:
            throw wrongType(field, "fecha");
        }
    }

    bool getLogical(int field) const override
    {
        // Numeric types and logical fields are accepted; any nonzero value is true.
        if (!isNumericType(typeOf(field)) && typeOf(field) != FieldType::Logical)
            throw wrongType(field, "lógico");
        return getNumber(field) != 0;
    }

    bool isBlank(int field) const override { return cell(field).null; }

    void setText(int field, const std::string& value) override
    {
        Cell& c = writable(field);
        const FieldDef& f = m_fields[static_cast<std::size_t>(field)];
        // The trimmed copy serves the typed fields; Character and Memo fields take the text as
        // given.
        std::string trimmed = value;
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        switch (f.type) {
        case FieldType::Character:
            setTextCell(field, c, value);
            return;
        case FieldType::Memo: // a memo has no width
            c.text = value;
            c.null = c.text.empty();
            return;
        case FieldType::Date: {
            auto d = parseDateText(value);
            if (!d)
                throw badValue(field, value);
            setDateCell(c, *d);
            return;
        }
        case FieldType::Logical: {
            // The letters dBase reads; blank and '?' are the unknown value.
            if (trimmed.empty() || trimmed == "?") {
                c = Cell{};
                return;
            }
            // Only a single letter is taken, judged by dbf::parseLogical.
            auto flag = trimmed.size() == 1 ? dbf::parseLogical(trimmed[0]) : std::nullopt;
            if (!flag)
                throw badValue(field, value);
            c.integer = *flag ? 1 : 0;
            c.null = false;
            return;
        }
        case FieldType::Money: {
            if (trimmed.empty()) {
                c = Cell{};
                return;
            }
            auto m = base::Money::parse(trimmed);
            if (!m)
                throw badValue(field, value);
            c.integer = m->units();
            c.null = false;
            return;
        }
        case FieldType::Numeric:
        case FieldType::Float: {
            if (trimmed.empty()) {
                c = Cell{};
                return;
            }
            // Typed text goes to the field as decimal digits, never through a double.
            auto d = base::Decimal::parse(trimmed);
            if (!d)
                throw badValue(field, value);
            // With no width the text is only parsed. Otherwise it is laid out in the field's width
            // and decimals and read back, so the cell holds what the field's digits hold, and a
            // value too wide for the field is refused.
            if (f.width <= 0) {
                setNumberCell(field, c, parseNumber(field, trimmed, "número"));
                return;
            }
            std::string digits(static_cast<std::size_t>(f.width), ' ');
            if (!dbf::formatDecimal(*d, f.width, f.decimals, digits.data()))
                throw tooWide(field, d->toString());
            c.real = *dbf::parseNumeric(digits);
            c.null = false;
            return;
        }
        default:
            // Long, AutoInc and Double: parsed, then checked by setNumberCell.
            if (trimmed.empty()) {
                c = Cell{};
                return;
            }
            setNumberCell(field, c, parseNumber(field, trimmed, "número"));
        }
    }

    void setNumber(int field, double value) override
    {
        Cell& c = writable(field);
        switch (typeOf(field)) {
        case FieldType::Character:
            // A Character field takes the number as decimal text, cut to its width.
            setTextCell(field, c, base::Decimal::fromDouble(value).toString());
            return;
        case FieldType::Memo:
        case FieldType::Date:
            throw wrongType(field, "número");
        default:
            setNumberCell(field, c, value);
        }
    }

    void setInteger(int field, std::int64_t value) override
    {
        Cell& c = writable(field);
        switch (typeOf(field)) {
        case FieldType::Character:
            setTextCell(field, c, std::to_string(value));
            return;
        case FieldType::Memo:
        case FieldType::Date:
            throw wrongType(field, "número");
        case FieldType::Money:
            // Whole amounts times kScale give Money units.
            c.integer = value * base::Money::kScale;
            c.null = false;
            return;
        case FieldType::Long:
        case FieldType::AutoInc:
        case FieldType::Logical:
            // A logical keeps only 0 or 1.
            c.integer = typeOf(field) == FieldType::Logical ? (value != 0) : value;
            c.null = false;
            return;
        default:
            // Numeric, Float and Double go through setNumberCell with its width and range rules.
            setNumberCell(field, c, static_cast<double>(value));
        }
    }

    void setDate(int field, base::Date value) override
    {
        Cell& c = writable(field);
        // An empty date is allowed and blanks the field; any other date must be valid.
        if (!value.empty() && !dbf::validDate(value))
            throw badValue(field, dateText(value));
        switch (typeOf(field)) {
        case FieldType::Date:
            setDateCell(c, value);
            return;
        case FieldType::Character:
            setTextCell(field, c, dateText(value));
            return;
        default:
            throw wrongType(field, "fecha");
        }
    }

    void setLogical(int field, bool value) override
    {
        Cell& c = writable(field);
        // Only a logical field takes a logical value.
        if (typeOf(field) != FieldType::Logical)
            throw wrongType(field, "lógico");
        c.integer = value ? 1 : 0;
        c.null = false;
    }

    // Blanks the field in the buffer; while browsing it throws, as every setter does.
    void clear(int field) override { writable(field) = Cell{}; }

    // ---- structure ----

    void addIndex(const IndexDef& index) override
    {
        requireOpen();
        checkBrowseMode();
        requireWritable();
        if (index.tag.empty())
            throw Error(Error::Kind::InvalidOperation, "Falta el nombre del índice");
        // The expression is parsed before anything is written.
        KeyExpression key = KeyExpression::parse(index.expression, m_fields, base::CodePage::Cp1252);
        auto columns = plainColumns(index.expression, m_fields);
        // Uniqueness is left to a SQLite UNIQUE index, which only a key made of fields can have.
        if (index.unique && !columns)
            throw Error(Error::Kind::InvalidOperation,
                        "Un índice único de una tabla local se forma sólo con campos: " + index.expression);
        if (!index.forExpression.empty())
            throw Error(Error::Kind::InvalidOperation, "Las tablas locales no admiten índices con condición");
        std::string current = tag();
        // An old tag of the same name, with its SQL index and its row, goes in the same
        // transaction as the new one. If existing rows break a unique key, CREATE UNIQUE INDEX
        // throws and m_tags is left as it was.
        Transaction t(*m_db);
        for (const Tag& existing : m_tags)
            if (base::equalsIgnoreCase(existing.def.tag, index.tag))
                dropTag(existing.def.tag);
        Statement s(*m_db, std::string("INSERT INTO ") + kMetaTable +
                               " (kind, name, expression, is_unique, descending) VALUES ('T', ?, ?, ?, ?)");
        s.bind(1, index.tag).bind(2, index.expression).bind(3, index.unique).bind(4, index.descending);
        s.step();
        if (columns)
            createSqlIndex(index, *columns);
        t.commit();
        // m_tags changes only after the commit.
        m_tags.erase(std::remove_if(m_tags.begin(), m_tags.end(),
                                    [&](const Tag& x) { return base::equalsIgnoreCase(x.def.tag, index.tag); }),
                     m_tags.end());
        m_tags.push_back({index, std::move(key)});
        // Positions in m_tags moved: find the current tag again by name.
        m_tag = -1;
        for (std::size_t i = 0; i < m_tags.size(); ++i)
            if (!current.empty() && base::equalsIgnoreCase(m_tags[i].def.tag, current))
                m_tag = static_cast<int>(i);
        // Rebuilt for the current tag, which is the new one if it replaced a tag of that name.
        rebuild();
    }

    void pack() override
    {
        requireOpen();
        checkBrowseMode();
        requireWritable();
        // Deleted rows are already gone from the table; VACUUM only compacts the file, and the
        // entries stay as they are.
        m_db->exec("VACUUM");
    }

    TableDef definition() const override
    {
        TableDef def;
        def.fields = m_fields;
        def.indexes = indexes();
        return def;
    }

private:
    // A tag's stored definition and its parsed key expression, kept in the order of the definition
    // rows and of later addIndex calls.
    struct Tag
    {
        IndexDef def;
        KeyExpression key;
    };
    // One row of the active order: the key keyOf gives it and its record number.
    struct Entry
    {
        std::string key;
        std::int64_t rowid = 0;
    };

    // Makes the table's getters read another row for a moment (filters, locate).
    class Probe
    {
    public:
        // Saves the previous probe, so that nested probes each restore the row the one before them
        // set.
        Probe(ScratchTable& t, const Row& row) : m_table(t), m_saved(t.m_probe) { t.m_probe = &row; }
        ~Probe() { m_table.m_probe = m_saved; }

    private:
        ScratchTable& m_table;
        const Row* m_saved;
    };

    // ---- definition ----

    void loadDefinition()
    {
        m_path = m_db->path();
        std::string stem = stemOf(m_path);
        // The definition table marks a file this code wrote; any other file is read as foreign.
        if (m_db->hasTable(kMetaTable)) {
            // The data table is found case-insensitively by the file's stem and used with its
            // stored spelling.
            Statement name(*m_db, "SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
            name.bind(1, stem);
            if (!name.step())
                throw Error(Error::Kind::Damaged, "La tabla " + base::fileName(m_path) + " está dañada: falta " + stem);
            m_table = quoteIdentifier(name.text(0));
            m_hasPos = true;
            Statement s(*m_db, std::string("SELECT kind, name, type, width, decimals, expression, is_unique, "
                                           "descending FROM ") +
                                   kMetaTable + " ORDER BY seq");
            std::vector<IndexDef> tags;
            while (s.step()) {
                if (s.text(0) == "F") {
                    std::string type = s.text(2);
                    // An empty type is read as Character.
                    m_fields.push_back({s.text(1), static_cast<FieldType>(type.empty() ? 'C' : type[0]),
                                        static_cast<int>(s.integer(3)), static_cast<int>(s.integer(4))});
                } else {
                    tags.push_back({s.text(1), s.text(5), s.integer(6) != 0, s.integer(7) != 0, {}});
                }
            }
            // Tag keys are parsed only once every field is known.
            for (const IndexDef& t : tags)
                m_tags.push_back({t, KeyExpression::parse(t.expression, m_fields, base::CodePage::Cp1252)});
        } else {
            loadForeignDefinition(stem);
        }
        // m_columns puts ", " before each name, so it can follow any leading column in a SELECT.
        std::string columns;
        for (const FieldDef& f : m_fields)
            columns += ", " + quoteIdentifier(f.name);
        m_columns = columns;
    }

    // A SQLite file made by another program: the table named after the file, or its only one;
    // the types come from the declared column types, physical order is the rowid.
    void loadForeignDefinition(const std::string& stem)
    {
        // The ORDER BY term is 0 only for the table named like the stem, so that one comes first;
        // otherwise the first table SQLite returns is used. SQLite's own tables are skipped.
        Statement s(*m_db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                           "ORDER BY name COLLATE NOCASE <> ?");
        s.bind(1, stem);
        if (!s.step())
            throw Error(Error::Kind::Damaged, "El archivo " + base::fileName(m_path) + " no contiene ninguna tabla");
        std::string name = s.text(0);
        m_table = quoteIdentifier(name);
        Statement info(*m_db, "PRAGMA table_info(" + m_table + ")");
        while (info.step()) {
            std::string column = info.text(1);
            // A position column is not a field; its presence switches physical order from the
            // rowid to positions.
            if (base::equalsIgnoreCase(column, kPosColumn))
                m_hasPos = true;
            else
                m_fields.push_back(fieldFromDeclared(column, info.text(2)));
        }
    }

    void createSqlIndex(const IndexDef& index, const std::vector<std::string>& columns)
    {
        std::string list;
        for (const std::string& c : columns)
            list += (list.empty() ? "" : ", ") + quoteIdentifier(c) + (index.descending ? " DESC" : "");
        m_db->exec(std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " +
                   quoteIdentifier("idx_" + index.tag) + " ON " + m_table + " (" + list + ")");
    }

    void dropTag(const std::string& tag)
    {
        // IF EXISTS because a tag with an expression key has no SQL index.
        m_db->exec("DROP INDEX IF EXISTS " + quoteIdentifier("idx_" + tag));
        Statement s(*m_db, std::string("DELETE FROM ") + kMetaTable + " WHERE kind='T' AND name=? COLLATE NOCASE");
        s.bind(1, tag);
        s.step();
    }

    // ---- rows ----

    Row readColumns(const Statement& s, int first) const
    {
        // Fields start at column `first`, and a NULL leaves the cell blank. A date whose text does
        // not read as year-month-day is blank too.
        Row row(m_fields.size());
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            int col = first + static_cast<int>(i);
            Cell& c = row[i];
            if (s.isNull(col))
                continue;
            c.null = false;
            switch (*storageOf(m_fields[i].type)) {
            case Storage::Text:
                c.text = s.text(col);
                break;
            case Storage::Real:
                c.real = s.real(col);
                break;
            case Storage::Integer:
                c.integer = s.integer(col);
                break;
            case Storage::Date: {
                std::string iso = s.text(col);
                base::Date d;
                if (std::sscanf(iso.c_str(), "%d-%d-%d", &d.year, &d.month, &d.day) == 3 && !d.empty())
                    c.integer = julianDay(d);
                else
                    c.null = true;
                break;
            }
            }
        }
        return row;
    }

    void bindColumns(Statement& s, const Row& row) const
    {
        // Fields bind to parameters 1 to n in order; the caller binds whatever follows.
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            int at = static_cast<int>(i) + 1;
            const Cell& c = row[i];
            if (c.null) {
                s.bindNull(at);
                continue;
            }
            switch (*storageOf(m_fields[i].type)) {
            case Storage::Text:
                s.bind(at, c.text);
                break;
            case Storage::Real:
                s.bindReal(at, c.real);
                break;
            case Storage::Integer:
                s.bind(at, c.integer);
                break;
            case Storage::Date:
                s.bind(at, isoDate(fromJulianDay(static_cast<long>(c.integer))));
                break;
            }
        }
    }

    Row readRow(std::int64_t rowid)
    {
        if (!m_selectRow)
            m_selectRow =
                std::make_unique<Statement>(*m_db, "SELECT 0" + m_columns + " FROM " + m_table + " WHERE rowid=?");
        m_selectRow->bind(1, rowid);
        // A record no longer in the table reads as all blank.
        Row row = m_selectRow->step() ? readColumns(*m_selectRow, 1) : Row(m_fields.size());
        m_selectRow->reset(); // a statement left on a row would keep the file locked
        return row;
    }

    std::string keyOf(const Row& row, std::int64_t pos) const
    {
        // With no tag the key is the physical position, so the entries sort by it.
        if (m_tag < 0)
            return positionKey(pos);
        return currentTag().key.evaluate(RowKeys(row, m_fields));
    }

    // A foreign table without a position column keeps its rowid order.
    std::string positionOrder() const { return m_hasPos ? std::string(kPosColumn) : "rowid"; }

    // Reads the keys of every row for the current order.
    void rebuild()
    {
        // Every row is read and keyed, so this costs a full table read. The current record is
        // found again by record number; if it is gone, the cursor has none and a blank row. bof
        // and eof are left as they were.
        m_entries.clear();
        Statement s(*m_db, "SELECT rowid, " + positionOrder() + m_columns + " FROM " + m_table);
        while (s.step()) {
            Row row = readColumns(s, 2);
            m_entries.push_back({keyOf(row, s.integer(1)), s.integer(0)});
        }
        std::sort(m_entries.begin(), m_entries.end(),
                  [this](const Entry& a, const Entry& b) { return entryLess(a, b); });
        m_cur = -1;
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].rowid == m_rowid)
                m_cur = static_cast<std::ptrdiff_t>(i);
        if (m_cur < 0 && m_rowid != 0) {
            m_rowid = 0;
            m_row.assign(m_fields.size(), Cell{});
        }
    }

    bool descending() const { return m_tag >= 0 && currentTag().def.descending; }

    // A descending tag orders its keys from the largest down and equal keys by descending row:
    // the exact reverse of the ascending order, as the dBase cursor walks its tags backwards.
    bool entryLess(const Entry& a, const Entry& b) const
    {
        int c = a.key.compare(b.key);
        // Ties broken by record number make the order total, so sort, upper_bound and
        // partition_point agree on every position.
        if (descending())
            return c != 0 ? c > 0 : a.rowid > b.rowid;
        return c != 0 ? c < 0 : a.rowid < b.rowid;
    }

    // Whether a key comes before `key` in the cursor's order.
    bool comesBefore(const std::string& a, const std::string& key) const { return descending() ? a > key : a < key; }

    // The first entry for which `before` is false (entries are partitioned by it).
    template <class Pred> std::size_t firstIndex(Pred before) const
    {
        return static_cast<std::size_t>(std::partition_point(m_entries.begin(), m_entries.end(), before) -
                                        m_entries.begin());
    }

    // The entries inside the range: [lo, hi). A key is inside when it is not below the low end
    // and does not pass the high end (a prefix).
    std::pair<std::size_t, std::size_t> bounds() const
    {
        if (!m_ranged)
            return {0, m_entries.size()};
        // The low end compares whole keys, but the high end compares only its own length of each
        // key: with high "SM", the key "SMITH" is inside and "SO" is not.
        auto belowLow = [&](const Entry& e) { return m_hasLow && e.key < m_low; };
        auto aboveHigh = [&](const Entry& e) { return m_hasHigh && e.key.compare(0, m_high.size(), m_high) > 0; };
        std::size_t lo, hi;
        // Descending entries run from high to low, so the range starts after the keys above the
        // high end and stops at the first key below the low end.
        if (descending()) {
            lo = firstIndex(aboveHigh);
            hi = firstIndex([&](const Entry& e) { return !belowLow(e); });
        } else {
            lo = firstIndex(belowLow);
            hi = firstIndex([&](const Entry& e) { return !aboveHigh(e); });
        }
        // An inverted range becomes an empty one; hi never falls below lo.
        return {lo, std::max(lo, hi)};
    }

    // Puts the row just written at its place in the current order.
    void placeEntry(std::int64_t rowid)
    {
        // The current entry is usually the row just written. Otherwise the row is searched for by
        // record number, and a new insert finds none.
        if (m_cur >= 0 && static_cast<std::size_t>(m_cur) < m_entries.size() && m_entries[m_cur].rowid == rowid)
            m_entries.erase(m_entries.begin() + m_cur);
        else
            std::erase_if(m_entries, [&](const Entry& e) { return e.rowid == rowid; });
        // m_lastPos is the position insertRow or updateRow found for this row.
        Entry e{keyOf(m_row, m_lastPos), rowid};
        auto it = std::upper_bound(m_entries.begin(), m_entries.end(), e,
                                   [this](const Entry& a, const Entry& b) { return entryLess(a, b); });
        m_cur = it - m_entries.begin();
        m_entries.insert(it, std::move(e));
    }

    // Filtering needs both the flag and a predicate.
    bool filtering() const { return m_filtered && m_filter; }

    bool passesFilter() { return !filtering() || m_filter(*this); }

    bool visible(std::size_t i)
    {
        if (!filtering())
            return true;
        // Each test reads the row from the file, so a filtered move costs one read per entry it
        // passes.
        Row row = readRow(m_entries[i].rowid);
        Probe probe(*this, row);
        return m_filter(*this);
    }

    void moveTo(std::size_t i)
    {
        m_cur = static_cast<std::ptrdiff_t>(i);
        m_rowid = m_entries[i].rowid;
        m_row = readRow(m_rowid);
    }

    bool seekForward(std::size_t from)
    {
        auto [lo, hi] = bounds();
        // Starts at `from` and never below the range start.
        for (std::size_t i = std::max(from, lo); i < hi; ++i)
            if (visible(i)) {
                moveTo(i);
                return true;
            }
        return false;
    }

    bool seekBackward(std::size_t from)
    {
        auto [lo, hi] = bounds();
        if (hi == 0)
            return false;
        // Walks down from `from`, clamped to the range end, to the range start inclusive: lo 2, hi
        // 5 and from 9 try 4, 3 and 2.
        for (std::size_t i = std::min(from, hi - 1) + 1; i-- > lo;)
            if (visible(i)) {
                moveTo(i);
                return true;
            }
        return false;
    }

    void setEmpty()
    {
        m_cur = -1;
        m_rowid = 0;
        m_row.assign(m_fields.size(), Cell{});
        m_bof = m_eof = true;
    }

    // ---- writes ----

    void startInsert(bool beforeCurrent)
    {
        requireOpen();
        checkBrowseMode();
        requireWritable();
        m_buffer.assign(m_fields.size(), Cell{});
        // Only physical order in a file with positions can place a record before another; 0 means
        // append.
        m_insertBefore = beforeCurrent && m_tag < 0 && m_hasPos ? m_rowid : 0;
        m_state = EditState::Insert;
    }

    std::int64_t newPosition()
    {
        auto maxPos = [&](const std::string& where, std::int64_t bound) {
            Statement s(*m_db, "SELECT max(" + std::string(kPosColumn) + ") FROM " + m_table + where);
            if (!where.empty())
                s.bind(1, bound);
            s.step();
            return s.isNull(0) ? std::optional<std::int64_t>() : s.integer(0);
        };
        // Before a record: the midpoint between its position and the largest one below it, or its
        // position less kPosStep when nothing is below. Positions 2048 and 3072 give 2560.
        if (m_insertBefore != 0) {
            Statement s(*m_db, "SELECT " + std::string(kPosColumn) + " FROM " + m_table + " WHERE rowid=?");
            s.bind(1, m_insertBefore);
            if (s.step()) {
                std::int64_t at = s.integer(0);
                std::int64_t before =
                    maxPos(" WHERE " + std::string(kPosColumn) + " < ?", at).value_or(at - 2 * kPosStep);
                // No whole number fits between them, so positions are spread out again, after
                // which the gap is kPosStep.
                if (at - before < 2) {
                    renumber();
                    return newPosition();
                }
                return before + (at - before) / 2;
            }
        }
        // An append takes the largest position plus kPosStep, so the first row of an empty table
        // gets 1024. When the record to insert before is gone, the new record is appended too.
        return maxPos("", 0).value_or(0) + kPosStep;
    }

    // Spreads the physical positions out again once an insert finds no room between two rows.
    void renumber()
    {
        // The rowids are all read, and the statement finished, before the updates start.
        std::vector<std::int64_t> rowids;
        {
            Statement s(*m_db, "SELECT rowid FROM " + m_table + " ORDER BY " + kPosColumn + ", rowid");
            while (s.step())
                rowids.push_back(s.integer(0));
        }
        Transaction t(*m_db);
        Statement u(*m_db, "UPDATE " + m_table + " SET " + kPosColumn + "=? WHERE rowid=?");
        for (std::size_t i = 0; i < rowids.size(); ++i) {
            u.reset();
            // Positions become 1024, 2048, ... in the present order, with ties kept in rowid
            // order.
            u.bind(1, static_cast<std::int64_t>(i + 1) * kPosStep).bind(2, rowids[i]);
            u.step();
        }
        t.commit();
        // Position keys changed; a tag's keys do not depend on position.
        if (m_tag < 0)
            rebuild();
    }

    void fillAutoIncrements()
    {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            // Only blank AutoInc fields are filled, with the column's largest value plus 1 (1 on
            // an empty table); a value the caller set is kept.
            if (m_fields[i].type != FieldType::AutoInc || !m_buffer[i].null)
                continue;
            Statement s(*m_db,
                        "SELECT coalesce(max(" + quoteIdentifier(m_fields[i].name) + "), 0) + 1 FROM " + m_table);
            s.step();
            m_buffer[i].integer = s.integer(0);
            m_buffer[i].null = false;
        }
    }

    std::int64_t insertRow()
    {
        fillAutoIncrements();
        std::string names, marks;
        for (const FieldDef& f : m_fields) {
            names += quoteIdentifier(f.name) + ", ";
            marks += "?, ";
        }
        if (m_hasPos) {
            m_lastPos = newPosition();
            names += kPosColumn;
            marks += "?";
        } else {
            // Without a position column, the trailing ", " of both lists is removed.
            names.resize(names.size() - 2);
            marks.resize(marks.size() - 2);
        }
        Statement s(*m_db, "INSERT INTO " + m_table + " (" + names + ") VALUES (" + marks + ")");
        bindColumns(s, m_buffer);
        if (m_hasPos)
            s.bind(static_cast<int>(m_fields.size()) + 1, m_lastPos);
        s.step();
        std::int64_t rowid = m_db->lastInsertRowid();
        // Then the rowid serves as the position.
        if (!m_hasPos)
            m_lastPos = rowid;
        return rowid;
    }

    std::int64_t updateRow()
    {
        std::string sets;
        for (const FieldDef& f : m_fields)
            sets += (sets.empty() ? "" : ", ") + quoteIdentifier(f.name) + "=?";
        Statement s(*m_db, "UPDATE " + m_table + " SET " + sets + " WHERE rowid=?");
        bindColumns(s, m_buffer);
        s.bind(static_cast<int>(m_fields.size()) + 1, m_rowid);
        s.step();
        // The row's position is read back for its key in placeEntry; a missing row falls back to
        // its rowid.
        Statement p(*m_db, "SELECT " + positionOrder() + " FROM " + m_table + " WHERE rowid=?");
        p.bind(1, m_rowid);
        m_lastPos = p.step() ? p.integer(0) : m_rowid;
        return m_rowid;
    }

    // ---- fields ----

    FieldType typeOf(int field) const { return m_fields[static_cast<std::size_t>(field)].type; }

    void checkField(int field) const
    {
        if (field < 0 || static_cast<std::size_t>(field) >= m_fields.size())
            throw Error(Error::Kind::UnknownField, "El campo número " + std::to_string(field) +
                                                       " no existe en la tabla " + base::fileName(m_path));
    }

    const Cell& cell(int field) const
    {
        checkField(field);
        // The probed row comes first, then the edit buffer while editing or inserting, else the
        // current record. An index past a shorter row gives a blank cell.
        const Row& row = m_probe ? *m_probe : (m_state == EditState::Browse ? m_row : m_buffer);
        static const Cell blank;
        return static_cast<std::size_t>(field) < row.size() ? row[static_cast<std::size_t>(field)] : blank;
    }

    Cell& writable(int field)
    {
        checkField(field);
        // Setters only write the buffer, so they need an edit or insert in progress.
        if (m_state == EditState::Browse)
            throw Error(Error::Kind::InvalidOperation,
                        "La tabla " + base::fileName(m_path) + " no está en modo de edición");
        return m_buffer[static_cast<std::size_t>(field)];
    }

    Error badValue(int field, const std::string& value) const
    {
        return Error(Error::Kind::InvalidOperation, "\"" + value + "\" no es un valor válido para el campo " +
                                                        m_fields[static_cast<std::size_t>(field)].name);
    }

    Error wrongType(int field, const char* as) const
    {
        const FieldDef& f = m_fields[static_cast<std::size_t>(field)];
        return Error(Error::Kind::InvalidOperation, "El campo " + f.name + " (tipo " +
                                                        std::string(1, static_cast<char>(f.type)) + ") de la tabla " +
                                                        base::fileName(m_path) + " no se puede usar como " + as);
    }

    Error tooWide(int field, const std::string& value) const
    {
        const FieldDef& f = m_fields[static_cast<std::size_t>(field)];
        return Error(Error::Kind::InvalidOperation, "El valor " + value + " no cabe en el campo " + f.name + " (N " +
                                                        std::to_string(f.width) + "," + std::to_string(f.decimals) +
                                                        ") de la tabla " + base::fileName(m_path));
    }

    // Text read as a number: blank is 0, anything else that is no number is refused.
    double parseNumber(int field, const std::string& text, const char* as) const
    {
        std::string t = text;
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        if (t.empty())
            return 0;
        auto d = base::Decimal::parse(t);
        // A Character field holding no number is the wrong type; a typed field given bad text gets
        // a bad value.
        if (!d)
            throw typeOf(field) == FieldType::Character ? wrongType(field, as) : badValue(field, text);
        // from_chars reads the Decimal's own text, so the syntax accepted is Decimal's.
        std::string normal = d->toString();
        double v = 0;
        std::from_chars(normal.data(), normal.data() + normal.size(), v);
        return v;
    }

    // Character fields are cut at their width and keep no trailing blanks, as a dBase field
    // gives its text back.
    void setTextCell(int field, Cell& c, const std::string& text) const
    {
        int width = m_fields[static_cast<std::size_t>(field)].width;
        c.text = width > 0 ? base::utf8Left(text, static_cast<std::size_t>(width)) : text;
        c.text.erase(c.text.find_last_not_of(' ') + 1);
        // Text that ends up empty is a blank field.
        c.null = c.text.empty();
    }

    static void setDateCell(Cell& c, base::Date d)
    {
        // An empty date leaves the cell blank.
        c = Cell{};
        if (!d.empty()) {
            c.integer = julianDay(d);
            c.null = false;
        }
    }

    void setNumberCell(int field, Cell& c, double value) const
    {
        const FieldDef& f = m_fields[static_cast<std::size_t>(field)];
        switch (f.type) {
        case FieldType::Money:
            // A value Money cannot hold is refused.
            try {
                c.integer = base::Money::fromDouble(value).units();
            } catch (const std::range_error&) {
                throw badValue(field, base::Decimal::fromDouble(value).toString());
            }
            break;
        case FieldType::Long:
        case FieldType::AutoInc:
            // The test fails for NaN as well as for magnitudes of 9.2e18 and more, which keeps
            // llround within std::int64_t.
            if (!(std::fabs(value) < 9.2e18))
                throw tooWide(field, base::Decimal::fromDouble(value).toString());
            c.integer = std::llround(value);
            break;
        case FieldType::Logical:
            c.integer = value != 0;
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            if (f.width > 0) {
                // Rounded to the field's decimals and refused when too wide, as a dBase field.
                std::string digits(static_cast<std::size_t>(f.width), ' ');
                if (!dbf::formatNumeric(value, f.width, f.decimals, digits.data()))
                    throw tooWide(field, base::Decimal::fromDouble(value).toString());
                value = *dbf::parseNumeric(digits);
            }
            c.real = value;
            break;
        default:
            // Double: NaN and infinities are refused.
            if (!std::isfinite(value))
                throw badValue(field, base::Decimal::fromDouble(value).toString());
            c.real = value;
        }
        c.null = false;
    }

    // ---- state ----

    const Tag& currentTag() const { return m_tags[static_cast<std::size_t>(m_tag)]; }

    void requireOpen() const
    {
        if (!m_db)
            throw Error(Error::Kind::InvalidOperation, "La tabla " + base::fileName(m_path) + " está cerrada");
    }

    void requireWritable() const
    {
        if (m_readOnly)
            throw Error(Error::Kind::InvalidOperation,
                        "La tabla " + base::fileName(m_path) + " está abierta sólo para lectura");
    }

    // Moving away from a record in edit writes it, as the dBase tables do.
    void checkBrowseMode()
    {
        if (m_state != EditState::Browse)
            post();
    }

    void syncWithOthers()
    {
        // Another connection wrote, so the entries are read again.
        if (m_db->changedElsewhere())
            rebuild();
    }

    void prepareMove()
    {
        // Order: a closed table throws, a pending edit is posted, then outside writes are picked
        // up, so the move sees current data.
        requireOpen();
        checkBrowseMode();
        syncWithOthers();
    }

    void prepareSearch()
    {
        prepareMove();
        // Searches need an active tag.
        if (m_tag < 0)
            throw Error(Error::Kind::MissingIndex,
                        "La tabla " + base::fileName(m_path) + " no tiene un índice activo para buscar");
    }

    void closeConnection()
    {
        // Statements go before the database they belong to.
        m_bulkDepth = 0;
        m_selectRow.reset();
        if (m_db)
            m_db->releaseStatements();
        m_db.reset();
    }

    std::unique_ptr<Database> m_db;
    std::unique_ptr<Statement> m_selectRow;
    std::string m_path;
    std::string m_table;   // quoted
    std::string m_columns; // ", "A", "B"... in field order
    bool m_readOnly = false;
    // Whether the table has a position column; without one, physical order is the rowid.
    bool m_hasPos = false;
    std::vector<FieldDef> m_fields;
    std::vector<Tag> m_tags;
    // Index into m_tags; -1 is physical order.
    int m_tag = -1;

    // Sorted by entryLess for the active order.
    std::vector<Entry> m_entries;
    bool m_ranged = false;
    bool m_hasLow = false, m_hasHigh = false;
    std::string m_low, m_high;
    std::function<bool(const Table&)> m_filter;
    bool m_filtered = false;

    // Index of the current record in m_entries, -1 for none.
    std::ptrdiff_t m_cur = -1;
    // Record number of the current record, 0 for none.
    std::int64_t m_rowid = 0;
    Row m_row;
    // Set by a Probe while it lives.
    const Row* m_probe = nullptr;
    bool m_bof = true, m_eof = true;

    EditState m_state = EditState::Browse;
    Row m_buffer;
    // Record number to insert before, or 0 to append.
    std::int64_t m_insertBefore = 0;
    // Position of the row last written, used for its key.
    std::int64_t m_lastPos = 0;
    // Depth of beginBulk scopes; nothing else depends on it.
    int m_bulkDepth = 0;
};

// Refuses an empty field list, empty names or the position column's name, types without storage,
// and names repeated case-insensitively.
void validate(const TableDef& def, const std::string& path)
{
    std::string name = base::fileName(path);
    if (def.fields.empty())
        throw Error(Error::Kind::InvalidOperation, "La tabla " + name + " no tiene campos");
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        if (f.name.empty() || base::equalsIgnoreCase(f.name, kPosColumn))
            throw Error(Error::Kind::InvalidOperation, "Nombre de campo no válido en la tabla " + name);
        if (!storageOf(f.type))
            throw Error(Error::Kind::InvalidOperation,
                        "El campo " + f.name + " es de un tipo que las tablas locales no admiten");
        for (std::size_t j = 0; j < i; ++j)
            if (base::equalsIgnoreCase(def.fields[j].name, f.name))
                throw Error(Error::Kind::InvalidOperation, "El campo " + f.name + " está repetido en la tabla " + name);
    }
}

} // namespace

std::unique_ptr<Table> openScratchTable(base::FileSystem& fs, const std::string& path, const OpenOptions& options)
{
    // A missing path is reported as MissingFile before the database is opened.
    if (!fs.exists(path))
        throw Error(Error::Kind::MissingFile, "No se encuentra el archivo " + path);
    return std::make_unique<ScratchTable>(fs, path, options);
}

std::unique_ptr<Table> createScratchTable(base::FileSystem& fs, const std::string& path, const TableDef& definition)
{
    validate(definition, path);
    // Every key expression is parsed before the old file is removed.
    for (const IndexDef& index : definition.indexes)
        KeyExpression::parse(index.expression, definition.fields);
    // SQLite would otherwise apply a leftover rollback journal of the same name to the new file.
    fs.remove(path + "-journal");
    fs.remove(path);
    {
        // The connection closes at the end of this scope, before the file is opened as a table.
        Database db(fs, path, true, false);
        Transaction t(db);
        writeDefinition(db, stemOf(path), definition);
        t.commit();
    }
    auto table = std::make_unique<ScratchTable>(fs, path, OpenOptions{});
    // Tags go through addIndex, which writes their rows and SQL indexes and may still refuse one.
    for (const IndexDef& index : definition.indexes)
        table->addIndex(index);
    return table;
}

} // namespace store
