// The dBase table cursor: a current record buffer over the file's open state (dbfshared.h, shared
// with the process's other cursors on the same file), an order (physical or one index tag), an
// optional key range and filter, and the edit state.
//
// Deleted records stay in the file (and their keys in the tags, as dBase keeps them) until pack;
// every order skips them. Descending tags are walked backwards: TagIndex always holds keys in
// ascending byte order, so equal keys of a descending tag come in descending record order.
//
// The tags are those of the production index (.mdx, see dbftags.h), kept current on every post.
// Every post and delete has reached the .dbf, its .dbt and its .mdx when it returns, so that a
// saved record survives the program being killed and other programs see it. Only a bulk scope
// (Table::beginBulk) buffers appended records and holds the index's changes until it ends: a
// bulk load then writes each index block once instead of once per record; the node cache writes
// out in one sweep when it fills.
#include "store/dbftable.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/money.h"
#include "base/path.h"
#include "store/dbffile.h"
#include "store/dbfrecords.h"
#include "store/dbfshared.h"
#include "store/dbftags.h"
#include "store/keyexpr.h"
#include "store/mdx.h"
#include "store/memo.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace store {

namespace {

using dbf::Field;
using dbf::Header;

std::string quoted(const std::string& s)
{
    return "«" + s + "»";
}

bool isAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string decodeText(std::string_view raw, base::CodePage cp)
{
    return isAscii(raw) ? std::string(raw) : base::toUtf8(raw, cp);
}

std::string formatShortest(double v)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

// A timestamp typed as "dd/MM/yyyy[ HH:mm[:ss]]".
std::optional<dbf::Timestamp> parseTimestampText(std::string_view text)
{
    std::string s(dbf::trimRight(dbf::trimLeft(text)));
    std::size_t space = s.find(' ');
    auto date = parseDateText(s.substr(0, space));
    if (!date || date->empty())
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    if (space != std::string::npos) {
        int count = 0;
        for (std::size_t i = space + 1; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == ':') {
                ++count;
                continue;
            }
            if (s[i] < '0' || s[i] > '9' || count > 2 || parts[count] > 99)
                return std::nullopt;
            parts[count] = parts[count] * 10 + (s[i] - '0');
        }
        if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
            return std::nullopt;
    }
    return dbf::Timestamp{*date, ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000};
}

// The successor of every string starting with `prefix`: the first string greater than all of
// them; empty when there is none (all bytes 0xFF). Only for character keys: a number or date key
// has a fixed length and is no prefix (see DbfTable::pastKey).
std::string prefixEnd(std::string prefix)
{
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF)
        prefix.pop_back();
    if (!prefix.empty())
        prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

struct Position
{
    std::string key; // in the active tag; empty in physical order
    std::uint32_t recNo = 0;
};

using dbf::Tag;

// A tag name dBase accepts, not used yet, without a FOR condition (not supported yet).
void checkTagDefinition(const IndexDef& def, const std::vector<IndexDef>& existing, const std::string& table)
{
    bool nameOk = !def.tag.empty() && def.tag.size() <= 10 && !(def.tag[0] >= '0' && def.tag[0] <= '9');
    for (char c : def.tag)
        nameOk = nameOk && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    if (!nameOk)
        throw Error(Error::Kind::InvalidOperation, "El nombre de índice " + quoted(def.tag) + " no es válido.");
    for (const IndexDef& other : existing)
        if (base::equalsIgnoreCase(other.tag, def.tag))
            throw Error(Error::Kind::InvalidOperation,
                        "La tabla " + quoted(table) + " ya tiene un índice " + quoted(def.tag) + ".");
    if (!def.forExpression.empty())
        throw Error(Error::Kind::InvalidOperation,
                    "El índice " + quoted(def.tag) + " tiene una condición FOR; todavía no se pueden crear así.");
}

// The values of one record buffer as key expressions read them. Values a key cannot use
// (a damaged number or date) read as zero and the empty date rather than stopping the index.
class RecordValues : public KeySource
{
public:
    RecordValues(const Header& header, const char* record) : m_header(header), m_record(record) {}
    std::string rawText(int field) const override
    {
        const Field& f = m_header.fields()[static_cast<std::size_t>(field)];
        return std::string(m_record + f.offset, static_cast<std::size_t>(f.def.width));
    }
    double number(int field) const override
    {
        const Field& f = m_header.fields()[static_cast<std::size_t>(field)];
        const char* p = m_record + f.offset;
        switch (f.def.type) {
        case FieldType::Long:
        case FieldType::AutoInc:
            return std::all_of(p, p + 4, [](char c) { return c == 0; }) ? 0.0 : dbf::decodeLong(p);
        case FieldType::Double:
            return std::all_of(p, p + 8, [](char c) { return c == 0; }) ? 0.0 : dbf::decodeDouble(p);
        default: {
            auto v = dbf::parseNumeric(std::string_view(p, static_cast<std::size_t>(f.def.width)));
            return v && !std::isnan(*v) ? *v : 0.0;
        }
        }
    }
    base::Date date(int field) const override
    {
        const Field& f = m_header.fields()[static_cast<std::size_t>(field)];
        const char* p = m_record + f.offset;
        if (f.def.type == FieldType::Timestamp) {
            auto t = dbf::decodeTimestamp(p);
            return t ? t->date : base::Date{};
        }
        auto d = dbf::parseDate(std::string_view(p, static_cast<std::size_t>(f.def.width)));
        return d ? *d : base::Date{};
    }
    bool logical(int field) const override
    {
        const Field& f = m_header.fields()[static_cast<std::size_t>(field)];
        return dbf::parseLogical(m_record[f.offset]).value_or(false);
    }

private:
    const Header& m_header;
    const char* m_record;
};

class DbfTable final : public Table
{
public:
    DbfTable(base::FileSystem& fs, std::string path, const base::Clock& clock)
        : m_fs(fs), m_path(std::move(path)), m_name(base::fileName(m_path)), m_clock(clock)
    {}
    ~DbfTable() override
    {
        try {
            close();
        } catch (...) {
            // A destructor cannot report; close() explicitly to see the error.
        }
    }

    void open(const OpenOptions& options);

    void close() override;
    bool isOpen() const override { return m_open; }
    std::string path() const override { return m_path; }

    void setTag(const std::string& tag) override;
    std::string tag() const override;
    std::vector<std::string> indexNames() const override;
    std::vector<IndexDef> indexes() const override;
    bool findKey(const Value& key) override;
    void findNearest(const Value& key) override;
    void setRange(const Value& from, const Value& to) override;
    void cancelRange() override;
    void setFilter(std::function<bool(const Table&)> predicate) override;
    void setFiltered(bool on) override;
    bool locate(const std::vector<std::string>& fields, const std::vector<Value>& values,
                LocateOptions options) override;

    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    bool eof() const override { return m_eof; }
    bool bof() const override { return m_bof; }
    std::int64_t recordCount() override;
    std::int64_t recNo() const override { return m_recNo; }
    bool goTo(std::int64_t recNo) override;

    void append() override;
    void insert() override { append(); }
    void edit() override;
    void post() override;
    void cancel() override;
    void remove() override;
    EditState state() const override { return m_state; }
    void beginBulk() override;
    void endBulk() override;

    const std::vector<FieldDef>& fields() const override { return m_fieldDefs; }
    int fieldIndex(const std::string& name) const override;
    std::string getText(int field) const override;
    double getNumber(int field) const override;
    std::int64_t getInteger(int field) const override;
    base::Date getDate(int field) const override;
    bool getLogical(int field) const override;
    bool isBlank(int field) const override;
    void setText(int field, const std::string& value) override;
    void setNumber(int field, double value) override;
    void setInteger(int field, std::int64_t value) override;
    void setDate(int field, base::Date value) override;
    void setLogical(int field, bool value) override;
    void clear(int field) override;

    void addIndex(const IndexDef& index) override;
    void pack() override;
    TableDef definition() const override;

private:
    // ---- checks and messages ----
    void requireOpen() const;
    void requireWritable() const;
    void requireEditing() const;
    const Field& field(int index) const;
    [[noreturn]] void wrongType(const Field& f, const char* as) const;
    [[noreturn]] void damagedValue(const Field& f, std::string_view raw) const;
    [[noreturn]] void recordGone(const char* action) const;
    std::string_view raw(const Field& f) const
    {
        return std::string_view(m_record.data() + f.offset, static_cast<std::size_t>(f.def.width));
    }
    char* rawMut(const Field& f) { return m_record.data() + f.offset; }

    // ---- order ----
    bool tagOrder() const { return m_activeTag >= 0; }
    Tag& activeTag() { return m_shared->tags[static_cast<std::size_t>(m_activeTag)]; }
    bool descending() const
    {
        return tagOrder() && m_shared->tags[static_cast<std::size_t>(m_activeTag)].index->definition().descending;
    }
    bool inRange(const std::string& key) const;
    // The first entry after every key equal to `key` or, for character keys, starting with it.
    std::optional<IndexEntry> pastKey(Tag& tag, const std::string& key);
    std::optional<Position> rawFirst();
    std::optional<Position> rawLast();
    std::optional<Position> rawStep(const Position& from, bool forward);
    std::optional<Position> orderFirst() { return descending() ? rawLast() : rawFirst(); }
    std::optional<Position> orderLast() { return descending() ? rawFirst() : rawLast(); }
    std::optional<Position> orderStep(const Position& from, bool forward)
    {
        return rawStep(from, descending() ? !forward : forward);
    }
    static std::optional<Position> fromEntry(const std::optional<IndexEntry>& e)
    {
        if (!e)
            return std::nullopt;
        return Position{e->key, e->recNo};
    }
    Position current() const { return Position{m_key, m_recNo}; }
    // Makes the record at `p` current when it is visible (live, passing the filter).
    bool tryPosition(const Position& p);
    // Moves to the first visible record from `p` on in the given direction; false (position
    // unchanged) when there is none.
    bool settle(std::optional<Position> p, bool forward);
    void clearPosition();
    void checkBrowseMode();
    std::string keyOf(const Tag& tag, const char* record) const;

    struct Saved
    {
        std::string record;
        std::uint32_t recNo;
        std::string key;
        bool eof, bof;
    };
    Saved save() const { return Saved{m_record, m_recNo, m_key, m_eof, m_bof}; }
    void restore(Saved s)
    {
        m_record = std::move(s.record);
        m_recNo = s.recNo;
        m_key = std::move(s.key);
        m_eof = s.eof;
        m_bof = s.bof;
    }

    // ---- data ----
    std::string blankRecord() const;
    std::string memoText(const Field& f, int index) const;
    std::vector<std::string> keysOf(const char* record) const;
    void checkUnique(const std::vector<std::string>& keys, std::uint32_t self, const std::string* oldKeys) const;
    std::vector<std::vector<IndexEntry>> scanKeys(const std::vector<const Tag*>& tags, std::vector<char>* deleted);
    void rebuildTags();
    // Brings the current record and its key up to changes made through other cursors.
    void catchUp();
    [[noreturn]] void tooWide(const Field& f, const std::string& value) const;
    std::string keyForDisplay(const Tag& tag, const std::string& key) const;

    base::FileSystem& m_fs;
    std::string m_path;
    std::string m_name;
    const base::Clock& m_clock;
    bool m_open = false;
    bool m_readOnly = false;
    // Kept after close (with its files closed when this was the last cursor) for definition().
    std::shared_ptr<dbf::SharedFile> m_shared;
    std::vector<FieldDef> m_fieldDefs;
    std::unordered_map<std::string, int> m_fieldByName;
    int m_activeTag = -1;
    std::uint64_t m_seenVersion = 0; // the shared version the record buffer and key were read at
    std::uint64_t m_seenPacks = 0;
    int m_bulkDepth = 0; // bulk scopes this cursor opened

    std::string m_record;
    std::string m_scratch;
    std::uint32_t m_recNo = 0;
    std::string m_key;
    bool m_eof = true;
    bool m_bof = true;
    EditState m_state = EditState::Browse;
    Saved m_beforeEdit{};
    std::map<int, std::string> m_pendingMemos;

    bool m_hasLow = false;
    bool m_hasHigh = false;
    std::string m_low;
    std::string m_high;
    std::function<bool(const Table&)> m_filter;
    bool m_filtered = false;
};

// ---- opening and closing ---------------------------------------------------------------------

void DbfTable::open(const OpenOptions& options)
{
    m_readOnly = options.readOnly;
    m_shared = dbf::SharedFile::acquire(m_fs, m_path, options.readOnly, options.exclusive);
    m_fieldDefs = m_shared->fieldDefs;
    m_fieldByName = m_shared->fieldByName;
    m_seenVersion = m_shared->version;
    m_seenPacks = m_shared->packs;
    m_record = blankRecord();
    m_scratch = m_record;
    m_open = true;
    try {
        if (!options.tag.empty())
            setTag(options.tag);
        first();
    } catch (...) {
        m_open = false;
        m_shared->release(m_clock);
        throw;
    }
}

void DbfTable::close()
{
    if (!m_open)
        return;
    if (m_state != EditState::Browse)
        cancel();
    m_open = false;
    // Its bulk scopes end here; release() writes what they held.
    m_shared->bulkScopes = std::max(0, m_shared->bulkScopes - std::exchange(m_bulkDepth, 0));
    m_shared->release(m_clock);
}

void DbfTable::beginBulk()
{
    requireWritable();
    m_shared->beginBulk();
    ++m_bulkDepth;
}

void DbfTable::endBulk()
{
    requireOpen();
    if (m_bulkDepth == 0)
        throw Error(Error::Kind::InvalidOperation,
                    "La tabla " + quoted(m_name) + " no tiene abierta una carga masiva que terminar.");
    --m_bulkDepth;
    m_shared->endBulk(m_clock);
}

// Another cursor may have changed, deleted or (by a pack) moved the current record since this
// one read it. Steps go on from where the record now stands in the order; after a pack the old
// record number means nothing and the cursor has no current record.
void DbfTable::catchUp()
{
    if (m_seenVersion == m_shared->version || m_state != EditState::Browse)
        return;
    if (m_seenPacks != m_shared->packs) {
        m_seenPacks = m_shared->packs;
        m_seenVersion = m_shared->version;
        clearPosition();
        return;
    }
    m_seenVersion = m_shared->version;
    if (m_recNo == 0)
        return;
    if (m_recNo > m_shared->records->count()) {
        clearPosition();
        return;
    }
    m_shared->records->read(m_recNo, m_record.data());
    m_key = tagOrder() ? keyOf(activeTag(), m_record.data()) : std::string();
}

// ---- checks ----------------------------------------------------------------------------------

void DbfTable::requireOpen() const
{
    if (!m_open)
        throw Error(Error::Kind::InvalidOperation, "La tabla " + quoted(m_name) + " está cerrada.");
}

void DbfTable::requireWritable() const
{
    requireOpen();
    if (m_readOnly)
        throw Error(Error::Kind::InvalidOperation, "La tabla " + quoted(m_name) + " está abierta sólo para lectura.");
}

void DbfTable::requireEditing() const
{
    requireOpen();
    if (m_state == EditState::Browse)
        throw Error(Error::Kind::InvalidOperation,
                    "La tabla " + quoted(m_name) + " no está en modo de edición o inserción.");
}

const Field& DbfTable::field(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_shared->header.fields().size())
        throw Error(Error::Kind::UnknownField,
                    "El campo número " + std::to_string(index + 1) + " no existe en la tabla " + quoted(m_name) + ".");
    return m_shared->header.fields()[static_cast<std::size_t>(index)];
}

void DbfTable::wrongType(const Field& f, const char* as) const
{
    throw Error(Error::Kind::InvalidOperation, "El campo " + quoted(f.def.name) + " (tipo " +
                                                   std::string(1, static_cast<char>(f.def.type)) + ") de la tabla " +
                                                   quoted(m_name) + " no se puede usar como " + as + ".");
}

void DbfTable::damagedValue(const Field& f, std::string_view raw) const
{
    std::string shown;
    for (char c : raw)
        shown += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) ? '?' : c;
    throw Error(Error::Kind::Damaged, "El campo " + quoted(f.def.name) + " del registro " + std::to_string(m_recNo) +
                                          " de la tabla " + quoted(m_name) + " no tiene un valor válido (" +
                                          quoted(shown) + ").");
}

void DbfTable::recordGone(const char* action) const
{
    throw Error(Error::Kind::InvalidOperation, "No se puede " + std::string(action) + " el registro " +
                                                   std::to_string(m_recNo) + " de " + quoted(m_name) +
                                                   ": otro usuario lo borró.");
}

int DbfTable::fieldIndex(const std::string& name) const
{
    auto it = m_fieldByName.find(base::toUpperAscii(name));
    return it == m_fieldByName.end() ? -1 : it->second;
}

// ---- order -----------------------------------------------------------------------------------

std::optional<IndexEntry> DbfTable::pastKey(Tag& tag, const std::string& key)
{
    if (tag.expression.type() != 'C') // whole keys: past the last record holding this one
        return tag.index->seek(key, UINT32_MAX);
    std::string end = prefixEnd(key);
    return end.empty() ? std::nullopt : tag.index->seek(end, 0);
}

bool DbfTable::inRange(const std::string& key) const
{
    if (m_hasLow && key < m_low)
        return false;
    if (m_hasHigh && key.compare(0, m_high.size(), m_high) > 0)
        return false;
    return true;
}

std::optional<Position> DbfTable::rawFirst()
{
    if (!tagOrder()) {
        if (m_shared->records->count() == 0)
            return std::nullopt;
        return Position{{}, 1};
    }
    TagIndex& index = *activeTag().index;
    auto p = fromEntry(m_hasLow ? index.seek(m_low, 0) : index.first());
    if (p && !inRange(p->key))
        return std::nullopt;
    return p;
}

std::optional<Position> DbfTable::rawLast()
{
    if (!tagOrder()) {
        if (m_shared->records->count() == 0)
            return std::nullopt;
        return Position{{}, m_shared->records->count()};
    }
    TagIndex& index = *activeTag().index;
    std::optional<Position> p;
    if (m_hasHigh) {
        auto after = pastKey(activeTag(), m_high);
        p = fromEntry(after ? index.prior(*after) : index.last());
    } else {
        p = fromEntry(index.last());
    }
    if (p && !inRange(p->key))
        return std::nullopt;
    return p;
}

std::optional<Position> DbfTable::rawStep(const Position& from, bool forward)
{
    if (!tagOrder()) {
        if (forward ? from.recNo >= m_shared->records->count() : from.recNo <= 1)
            return std::nullopt;
        return Position{{}, forward ? from.recNo + 1 : from.recNo - 1};
    }
    TagIndex& index = *activeTag().index;
    IndexEntry e{from.key, from.recNo};
    auto p = fromEntry(forward ? index.next(e) : index.prior(e));
    if (p && !inRange(p->key))
        return std::nullopt;
    return p;
}

bool DbfTable::tryPosition(const Position& p)
{
    if (p.recNo == 0 || p.recNo > m_shared->records->count())
        return false;
    m_shared->records->read(p.recNo, m_scratch.data());
    if (m_scratch[0] == dbf::kDeleted)
        return false;
    std::swap(m_record, m_scratch);
    std::uint32_t oldRecNo = m_recNo;
    m_recNo = p.recNo;
    m_seenVersion = m_shared->version;
    m_seenPacks = m_shared->packs;
    if (!(m_filtered && m_filter)) {
        m_key = p.key;
        return true;
    }
    std::string oldKey = std::move(m_key);
    m_key = p.key;
    bool visible = false;
    try {
        visible = m_filter(*this);
    } catch (...) {
        std::swap(m_record, m_scratch);
        m_recNo = oldRecNo;
        m_key = std::move(oldKey);
        throw;
    }
    if (!visible) {
        std::swap(m_record, m_scratch);
        m_recNo = oldRecNo;
        m_key = std::move(oldKey);
    }
    return visible;
}

bool DbfTable::settle(std::optional<Position> p, bool forward)
{
    while (p) {
        if (tryPosition(*p))
            return true;
        p = orderStep(*p, forward);
    }
    return false;
}

void DbfTable::clearPosition()
{
    m_record = blankRecord();
    m_recNo = 0;
    m_key.clear();
    m_eof = m_bof = true;
}

void DbfTable::checkBrowseMode()
{
    if (m_state != EditState::Browse)
        post();
}

std::string DbfTable::keyOf(const Tag& tag, const char* record) const
{
    return tag.expression.evaluate(RecordValues(m_shared->header, record));
}

void DbfTable::setTag(const std::string& name)
{
    requireOpen();
    checkBrowseMode();
    catchUp();
    int found = -1;
    if (!name.empty()) {
        for (std::size_t i = 0; i < m_shared->tags.size(); ++i)
            if (base::equalsIgnoreCase(m_shared->tags[i].index->definition().tag, name))
                found = static_cast<int>(i);
        if (found < 0)
            throw Error(Error::Kind::MissingIndex,
                        "La tabla " + quoted(m_name) + " no tiene el índice " + quoted(name) + ".");
    }
    m_activeTag = found;
    m_hasLow = m_hasHigh = false;
    m_key = (m_recNo != 0 && tagOrder()) ? keyOf(activeTag(), m_record.data()) : std::string();
}

std::string DbfTable::tag() const
{
    return tagOrder() ? m_shared->tags[static_cast<std::size_t>(m_activeTag)].index->definition().tag : std::string();
}

std::vector<std::string> DbfTable::indexNames() const
{
    std::vector<std::string> names;
    for (const Tag& t : m_shared->tags)
        names.push_back(t.index->definition().tag);
    return names;
}

std::vector<IndexDef> DbfTable::indexes() const
{
    std::vector<IndexDef> defs;
    for (const Tag& t : m_shared->tags)
        defs.push_back(t.index->definition());
    return defs;
}

bool DbfTable::findKey(const Value& value)
{
    requireOpen();
    checkBrowseMode();
    if (!tagOrder())
        throw Error(Error::Kind::MissingIndex,
                    "La tabla " + quoted(m_name) + " no tiene un índice activo para buscar.");
    Tag& tag = activeTag();
    std::string key = tag.expression.searchKey(value, true);
    std::optional<Position> p;
    if (descending()) {
        // The last entry with this key is the first one in this order.
        auto after = tag.index->seek(key, UINT32_MAX);
        p = fromEntry(after ? tag.index->prior(*after) : tag.index->last());
    } else {
        p = fromEntry(tag.index->seek(key, 0));
    }
    while (p && p->key == key && inRange(p->key)) {
        if (tryPosition(*p)) {
            m_eof = m_bof = false;
            return true;
        }
        p = orderStep(*p, true);
    }
    return false;
}

void DbfTable::findNearest(const Value& value)
{
    requireOpen();
    checkBrowseMode();
    if (!tagOrder())
        throw Error(Error::Kind::MissingIndex,
                    "La tabla " + quoted(m_name) + " no tiene un índice activo para buscar.");
    Tag& tag = activeTag();
    std::string key = tag.expression.searchKey(value, false);
    std::optional<Position> p;
    if (descending()) {
        // The first record, in descending order, whose key is at or below the searched one.
        std::optional<IndexEntry> after = pastKey(tag, key);
        p = fromEntry(after ? tag.index->prior(*after) : tag.index->last());
        if (m_hasHigh && p && !inRange(p->key))
            p = orderFirst();
    } else {
        if (m_hasLow && key < m_low)
            key = m_low;
        p = fromEntry(tag.index->seek(key, 0));
    }
    if (p && !inRange(p->key))
        p.reset();
    if (settle(p, true)) {
        m_eof = m_bof = false;
        return;
    }
    last();
}

void DbfTable::setRange(const Value& from, const Value& to)
{
    requireOpen();
    checkBrowseMode();
    if (!tagOrder())
        throw Error(Error::Kind::MissingIndex,
                    "La tabla " + quoted(m_name) + " no tiene un índice activo para fijar un rango.");
    Tag& tag = activeTag();
    m_hasLow = !std::holds_alternative<std::monostate>(from);
    m_hasHigh = !std::holds_alternative<std::monostate>(to);
    m_low = m_hasLow ? tag.expression.searchKey(from, false) : std::string();
    m_high = m_hasHigh ? tag.expression.searchKey(to, false) : std::string();
    if (m_hasLow && m_hasHigh && m_low.compare(0, m_high.size(), m_high) > 0) {
        // A descending tag's range is often given from its first key to its last.
        std::swap(m_low, m_high);
    }
    first();
}

void DbfTable::cancelRange()
{
    requireOpen();
    checkBrowseMode();
    m_hasLow = m_hasHigh = false;
    catchUp();
    if (m_recNo == 0)
        first();
}

void DbfTable::setFilter(std::function<bool(const Table&)> predicate)
{
    requireOpen();
    checkBrowseMode();
    m_filter = std::move(predicate);
    if (m_filtered)
        first();
}

void DbfTable::setFiltered(bool on)
{
    requireOpen();
    checkBrowseMode();
    m_filtered = on;
    first();
}

bool DbfTable::locate(const std::vector<std::string>& names, const std::vector<Value>& values, LocateOptions options)
{
    requireOpen();
    checkBrowseMode();
    if (names.size() != values.size())
        throw Error(Error::Kind::InvalidOperation, "La búsqueda necesita un valor por cada campo.");
    std::vector<int> indexes;
    for (const std::string& n : names)
        indexes.push_back(fieldIndexOrThrow(n));
    catchUp();
    Saved saved = save();
    for (std::optional<Position> p = orderFirst(); settle(p, true); p = orderStep(current(), true)) {
        bool all = true;
        for (std::size_t i = 0; i < indexes.size() && all; ++i)
            all = fieldMatches(*this, indexes[i], values[i], options);
        if (all) {
            m_eof = m_bof = false;
            return true;
        }
    }
    restore(std::move(saved));
    return false;
}

// ---- navigation ------------------------------------------------------------------------------

void DbfTable::first()
{
    requireOpen();
    checkBrowseMode();
    if (settle(orderFirst(), true)) {
        m_bof = true;
        m_eof = false;
    } else {
        clearPosition();
    }
}

void DbfTable::last()
{
    requireOpen();
    checkBrowseMode();
    if (settle(orderLast(), false)) {
        m_eof = true;
        m_bof = false;
    } else {
        clearPosition();
    }
}

void DbfTable::next()
{
    requireOpen();
    checkBrowseMode();
    catchUp();
    if (m_recNo == 0) {
        m_eof = true;
        return;
    }
    if (settle(orderStep(current(), true), true))
        m_eof = m_bof = false;
    else
        m_eof = true;
}

void DbfTable::prior()
{
    requireOpen();
    checkBrowseMode();
    catchUp();
    if (m_recNo == 0) {
        m_bof = true;
        return;
    }
    if (settle(orderStep(current(), false), false))
        m_eof = m_bof = false;
    else
        m_bof = true;
}

std::int64_t DbfTable::recordCount()
{
    requireOpen();
    if (!m_hasLow && !m_hasHigh && !(m_filtered && m_filter))
        return static_cast<std::int64_t>(m_shared->records->count()) - m_shared->deletedCount();
    catchUp();
    Saved saved = save();
    std::int64_t n = 0;
    try {
        for (std::optional<Position> p = orderFirst(); settle(p, true); p = orderStep(current(), true))
            ++n;
    } catch (...) {
        restore(std::move(saved));
        throw;
    }
    restore(std::move(saved));
    return n;
}

bool DbfTable::goTo(std::int64_t recNo)
{
    requireOpen();
    checkBrowseMode();
    if (recNo < 1 || recNo > m_shared->records->count())
        return false;
    Position p{{}, static_cast<std::uint32_t>(recNo)};
    if (tagOrder()) {
        m_shared->records->read(p.recNo, m_scratch.data());
        p.key = keyOf(activeTag(), m_scratch.data());
        if (!inRange(p.key))
            return false;
    }
    if (!tryPosition(p))
        return false;
    m_eof = m_bof = false;
    return true;
}

// ---- changes ---------------------------------------------------------------------------------

std::string DbfTable::blankRecord() const
{
    std::string record(m_shared->header.recordLength(), ' ');
    for (const Field& f : m_shared->header.fields())
        if (dbf::isBinaryType(f.def.type))
            std::memset(record.data() + f.offset, 0, static_cast<std::size_t>(f.def.width));
    return record;
}

void DbfTable::append()
{
    requireWritable();
    m_shared->requireMaintainableTags();
    checkBrowseMode();
    m_beforeEdit = save();
    m_record = blankRecord();
    m_recNo = 0;
    m_key.clear();
    m_pendingMemos.clear();
    m_state = EditState::Insert;
}

void DbfTable::edit()
{
    requireWritable();
    m_shared->requireMaintainableTags();
    if (m_state != EditState::Browse)
        return;
    catchUp();
    if (m_recNo == 0)
        throw Error(Error::Kind::InvalidOperation,
                    "No hay un registro actual para modificar en " + quoted(m_name) + ".");
    // catchUp() has read the record again if anyone changed the table: the edit starts from what
    // the file holds now.
    if (m_record[0] == dbf::kDeleted)
        recordGone("modificar");
    m_beforeEdit = save();
    m_pendingMemos.clear();
    m_state = EditState::Edit;
}

void DbfTable::cancel()
{
    requireOpen();
    if (m_state == EditState::Browse)
        return;
    restore(std::move(m_beforeEdit));
    m_pendingMemos.clear();
    m_state = EditState::Browse;
}

std::vector<std::string> DbfTable::keysOf(const char* record) const
{
    std::vector<std::string> keys;
    keys.reserve(m_shared->tags.size());
    for (const Tag& t : m_shared->tags)
        keys.push_back(keyOf(t, record));
    return keys;
}

std::string DbfTable::keyForDisplay(const Tag& tag, const std::string& key) const
{
    switch (tag.expression.type()) {
    case 'N':
        return formatShortest(decodeNumberKey(key));
    case 'D': {
        base::Date d = fromJulianDay(static_cast<long>(decodeNumberKey(key)));
        return d.empty() ? std::string() : dateText(d);
    }
    default:
        return std::string(dbf::trimRight(base::toUtf8(key, m_shared->header.codePage())));
    }
}

void DbfTable::checkUnique(const std::vector<std::string>& keys, std::uint32_t self, const std::string* oldKeys) const
{
    for (std::size_t i = 0; i < m_shared->tags.size(); ++i) {
        const Tag& t = m_shared->tags[i];
        if (!t.index->definition().unique || (oldKeys && oldKeys[i] == keys[i]))
            continue;
        for (auto e = t.index->seek(keys[i], 0); e && e->key == keys[i]; e = t.index->next(*e)) {
            // An entry past the records (a file written elsewhere) names no record.
            if (e->recNo == self || e->recNo > m_shared->records->count() ||
                m_shared->records->deletionFlag(e->recNo) == dbf::kDeleted)
                continue;
            throw Error(Error::Kind::KeyViolation,
                        "Ya existe un registro con la clave " + quoted(keyForDisplay(t, keys[i])) + " en el índice " +
                            quoted(t.index->definition().tag) + " de la tabla " + quoted(m_name) + ".");
        }
    }
}

void DbfTable::post()
{
    requireOpen();
    if (m_state == EditState::Browse)
        return;
    // Autoincrement fields take the table's next value unless one was given.
    std::vector<std::pair<int, std::uint32_t>> nextValues;
    for (std::size_t i = 0; i < m_shared->header.fields().size(); ++i) {
        const Field& f = m_shared->header.fields()[i];
        if (f.def.type != FieldType::AutoInc)
            continue;
        std::uint32_t next = m_shared->header.nextAutoIncrement(static_cast<int>(i));
        char* p = rawMut(f);
        if (m_state == EditState::Insert && std::all_of(p, p + 4, [](char c) { return c == 0; })) {
            dbf::encodeLong(static_cast<std::int32_t>(std::min<std::uint32_t>(next, INT_MAX)), p);
            nextValues.emplace_back(static_cast<int>(i), next + 1);
        } else if (!std::all_of(p, p + 4, [](char c) { return c == 0; })) {
            std::int32_t given = dbf::decodeLong(p);
            if (given >= 0 && static_cast<std::uint32_t>(given) >= next)
                nextValues.emplace_back(static_cast<int>(i), static_cast<std::uint32_t>(given) + 1);
        }
    }
    std::vector<std::string> keys = keysOf(m_record.data());
    std::vector<std::string> oldKeys;
    if (m_state == EditState::Edit) {
        // The tags hold the keys of the record as it is on file, which another cursor may have
        // changed since this edit began.
        const char* onFile = m_beforeEdit.record.data();
        if (m_seenVersion != m_shared->version) {
            if (m_seenPacks != m_shared->packs || m_recNo > m_shared->records->count())
                recordGone("guardar");
            m_shared->records->read(m_recNo, m_scratch.data());
            if (m_scratch[0] == dbf::kDeleted)
                recordGone("guardar");
            onFile = m_scratch.data();
        }
        oldKeys = keysOf(onFile);
    }
    checkUnique(keys, m_state == EditState::Edit ? m_recNo : 0, oldKeys.empty() ? nullptr : oldKeys.data());

    for (auto& [index, bytes] : m_pendingMemos) {
        const Field& f = field(index);
        std::uint32_t block = 0;
        if (!bytes.empty()) {
            if (!m_shared->memo)
                throw Error(Error::Kind::MissingFile,
                            "No se encuentra el archivo de memos " + quoted(m_shared->memoPath) + ".");
            block = m_shared->memo->write(bytes);
        }
        dbf::formatMemoPointer(block, rawMut(f));
    }
    m_pendingMemos.clear();

    // One write of the index for all the tags' changes (inside a bulk scope, the scope's).
    std::optional<MdxFile::Batch> indexWrites;
    if (m_shared->mdx)
        indexWrites.emplace(*m_shared->mdx);
    if (m_state == EditState::Insert) {
        m_shared->holdIndexWrites();
        m_shared->records->append(m_record.data());
        m_recNo = m_shared->records->count();
        for (std::size_t i = 0; i < m_shared->tags.size(); ++i)
            m_shared->tags[i].index->insert(keys[i], m_recNo);
    } else {
        m_shared->records->write(m_recNo, m_record.data());
        for (std::size_t i = 0; i < m_shared->tags.size(); ++i)
            if (oldKeys[i] != keys[i]) {
                m_shared->tags[i].index->erase(oldKeys[i], m_recNo);
                m_shared->tags[i].index->insert(keys[i], m_recNo);
            }
    }
    for (auto [index, next] : nextValues)
        m_shared->header.setNextAutoIncrement(index, next);
    if (!nextValues.empty())
        m_shared->headerChanged = true;
    m_key = tagOrder() ? keys[static_cast<std::size_t>(m_activeTag)] : std::string();
    m_shared->changed();
    m_seenVersion = m_shared->version;
    m_state = EditState::Browse;
    m_beforeEdit = Saved{};
    m_eof = m_bof = false;
    if (m_bulkDepth == 0)
        m_shared->persist(m_clock, true);
}

void DbfTable::remove()
{
    requireWritable();
    if (m_state == EditState::Insert) {
        cancel();
        return;
    }
    if (m_state == EditState::Edit)
        cancel();
    catchUp();
    if (m_recNo == 0)
        throw Error(Error::Kind::InvalidOperation, "No hay un registro actual para borrar en " + quoted(m_name) + ".");
    // catchUp() has read the record again if another cursor changed it (its fields are kept) or
    // deleted it already.
    if (m_record[0] != dbf::kDeleted) {
        m_record[0] = dbf::kDeleted;
        m_shared->records->write(m_recNo, m_record.data());
        if (m_shared->deleted)
            ++*m_shared->deleted;
        m_shared->changed();
        if (m_bulkDepth == 0)
            m_shared->persist(m_clock, false);
    }
    m_seenVersion = m_shared->version;
    Position here = current();
    if (settle(orderStep(here, true), true)) {
        m_eof = m_bof = false;
    } else if (settle(orderStep(here, false), false)) {
        m_eof = true;
        m_bof = false;
    } else {
        clearPosition();
    }
}

// ---- fields ----------------------------------------------------------------------------------

std::string DbfTable::memoText(const Field& f, int index) const
{
    if (auto it = m_pendingMemos.find(index); it != m_pendingMemos.end())
        return decodeText(it->second, m_shared->header.codePage());
    auto block = dbf::parseMemoPointer(raw(f));
    if (!block)
        damagedValue(f, raw(f));
    if (*block == 0)
        return {};
    if (!m_shared->memo)
        throw Error(Error::Kind::MissingFile,
                    "No se encuentra el archivo de memos " + quoted(m_shared->memoPath) + ".");
    return decodeText(m_shared->memo->read(*block), m_shared->header.codePage());
}

std::string DbfTable::getText(int index) const
{
    requireOpen();
    const Field& f = field(index);
    std::string_view r = raw(f);
    switch (f.def.type) {
    case FieldType::Character:
        return decodeText(dbf::trimRight(r), m_shared->header.codePage());
    case FieldType::Numeric:
    case FieldType::Float:
        return std::string(dbf::trimRight(dbf::trimLeft(r)));
    case FieldType::Date: {
        auto d = dbf::parseDate(r);
        if (!d)
            return std::string(dbf::trimRight(r));
        return d->empty() ? std::string() : dateText(*d);
    }
    case FieldType::Logical: {
        auto b = dbf::parseLogical(r[0]);
        return b ? (*b ? "T" : "F") : "";
    }
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::General:
        return memoText(f, index);
    case FieldType::Long:
    case FieldType::AutoInc:
        return isBlank(index) ? std::string() : std::to_string(dbf::decodeLong(r.data()));
    case FieldType::Double:
        return isBlank(index) ? std::string() : formatShortest(dbf::decodeDouble(r.data()));
    case FieldType::Timestamp: {
        auto t = dbf::decodeTimestamp(r.data());
        if (!t)
            return {};
        int s = t->milliseconds / 1000;
        char buf[16];
        std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        return dateText(t->date) + buf;
    }
    case FieldType::Money:
        break;
    }
    return std::string(r);
}

double DbfTable::getNumber(int index) const
{
    requireOpen();
    const Field& f = field(index);
    std::string_view r = raw(f);
    switch (f.def.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        auto v = dbf::parseNumeric(r);
        if (!v)
            return 0.0;
        if (std::isnan(*v))
            damagedValue(f, r);
        return *v;
    }
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Double:
        return RecordValues(m_shared->header, m_record.data()).number(index);
    case FieldType::Logical:
        return dbf::parseLogical(r[0]).value_or(false) ? 1.0 : 0.0;
    case FieldType::Character: {
        auto v = dbf::parseNumeric(r);
        if (v && std::isnan(*v))
            wrongType(f, "número");
        return v.value_or(0.0);
    }
    default:
        wrongType(f, "número");
    }
}

std::int64_t DbfTable::getInteger(int index) const
{
    requireOpen();
    const Field& f = field(index);
    if ((f.def.type == FieldType::Numeric || f.def.type == FieldType::Float) && f.def.decimals == 0)
        if (auto v = dbf::parseNumericInteger(raw(f)))
            return *v;
    if (f.def.type == FieldType::Long || f.def.type == FieldType::AutoInc)
        return isBlank(index) ? 0 : dbf::decodeLong(raw(f).data());
    double v = getNumber(index);
    if (!(std::fabs(v) < 9.2e18))
        damagedValue(f, raw(f));
    return std::llround(v);
}

base::Date DbfTable::getDate(int index) const
{
    requireOpen();
    const Field& f = field(index);
    switch (f.def.type) {
    case FieldType::Date: {
        auto d = dbf::parseDate(raw(f));
        if (!d)
            damagedValue(f, raw(f));
        return *d;
    }
    case FieldType::Timestamp: {
        auto t = dbf::decodeTimestamp(raw(f).data());
        return t ? t->date : base::Date{};
    }
    case FieldType::Character: {
        std::string_view s = dbf::trimRight(raw(f));
        if (s.empty())
            return {};
        if (auto d = parseDateText(std::string(s)))
            return *d;
        wrongType(f, "fecha");
    }
    default:
        wrongType(f, "fecha");
    }
}

bool DbfTable::getLogical(int index) const
{
    requireOpen();
    const Field& f = field(index);
    switch (f.def.type) {
    case FieldType::Logical:
        return dbf::parseLogical(raw(f)[0]).value_or(false);
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Double:
        return getNumber(index) != 0.0;
    default:
        wrongType(f, "lógico");
    }
}

bool DbfTable::isBlank(int index) const
{
    requireOpen();
    const Field& f = field(index);
    std::string_view r = raw(f);
    if (dbf::isBinaryType(f.def.type))
        return std::all_of(r.begin(), r.end(), [](char c) { return c == 0; });
    switch (f.def.type) {
    case FieldType::Logical:
        return !dbf::parseLogical(r[0]);
    case FieldType::Date:
        return dbf::parseDate(r).value_or(base::Date{1, 1, 1}).empty();
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::General:
        if (auto it = m_pendingMemos.find(index); it != m_pendingMemos.end())
            return it->second.empty();
        return dbf::parseMemoPointer(r).value_or(1) == 0;
    default:
        return dbf::trimRight(r).empty();
    }
}

void DbfTable::tooWide(const Field& f, const std::string& value) const
{
    throw Error(Error::Kind::InvalidOperation, "El valor " + value + " no cabe en el campo " + quoted(f.def.name) +
                                                   " (N " + std::to_string(f.def.width) + "," +
                                                   std::to_string(f.def.decimals) + ") de la tabla " + quoted(m_name) +
                                                   ".");
}

void DbfTable::setText(int index, const std::string& value)
{
    requireEditing();
    const Field& f = field(index);
    std::string_view trimmed = dbf::trimRight(dbf::trimLeft(value));
    auto invalid = [&](const char* what) {
        throw Error(Error::Kind::InvalidOperation, quoted(value) + " no es " + what + " válido para el campo " +
                                                       quoted(f.def.name) + " de la tabla " + quoted(m_name) + ".");
    };
    switch (f.def.type) {
    case FieldType::Character: {
        std::string bytes = base::fromUtf8(value, m_shared->header.codePage());
        bytes.resize(static_cast<std::size_t>(f.def.width), ' ');
        std::memcpy(rawMut(f), bytes.data(), bytes.size());
        return;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        if (trimmed.empty()) {
            clear(index);
            return;
        }
        // Typed text goes to the field as decimal digits, never through a double.
        auto d = base::Decimal::parse(trimmed);
        if (!d)
            invalid("un número");
        if (!dbf::formatDecimal(*d, f.def.width, f.def.decimals, rawMut(f)))
            tooWide(f, d->toString());
        return;
    }
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Double: {
        if (trimmed.empty()) {
            clear(index);
            return;
        }
        if (auto whole = dbf::parseNumericInteger(trimmed)) {
            setInteger(index, *whole);
            return;
        }
        auto v = dbf::parseNumeric(trimmed);
        if (!v || std::isnan(*v))
            invalid("un número");
        setNumber(index, *v);
        return;
    }
    case FieldType::Date: {
        auto d = parseDateText(std::string(trimmed));
        if (!d)
            invalid("una fecha");
        setDate(index, *d);
        return;
    }
    case FieldType::Timestamp: {
        if (trimmed.empty()) {
            clear(index);
            return;
        }
        auto t = parseTimestampText(trimmed);
        if (!t)
            invalid("una fecha");
        dbf::encodeTimestamp(*t, rawMut(f));
        return;
    }
    case FieldType::Logical: {
        // The letters dBase reads; blank and '?' are the unknown value.
        if (trimmed.empty() || trimmed == "?") {
            clear(index);
            return;
        }
        auto flag = trimmed.size() == 1 ? dbf::parseLogical(trimmed[0]) : std::nullopt;
        if (!flag)
            invalid("un valor lógico");
        rawMut(f)[0] = *flag ? 'T' : 'F';
        return;
    }
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::General:
        m_pendingMemos[index] = base::fromUtf8(value, m_shared->header.codePage());
        return;
    case FieldType::Money:
        break;
    }
    wrongType(f, "texto");
}

void DbfTable::setNumber(int index, double value)
{
    requireEditing();
    const Field& f = field(index);
    switch (f.def.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        if (!dbf::formatNumeric(value, f.def.width, f.def.decimals, rawMut(f)))
            tooWide(f, formatShortest(value));
        return;
    case FieldType::Long:
    case FieldType::AutoInc: {
        if (!(std::fabs(value) < 2147483648.0))
            setInteger(index, value < 0 ? INT64_MIN : INT64_MAX);
        else
            setInteger(index, std::llround(value));
        return;
    }
    case FieldType::Double:
        if (!std::isfinite(value))
            throw Error(Error::Kind::InvalidOperation,
                        "El campo " + quoted(f.def.name) + " no admite el valor " + formatShortest(value) + ".");
        dbf::encodeDouble(value, rawMut(f));
        return;
    case FieldType::Character:
        setText(index, formatShortest(value));
        return;
    case FieldType::Logical:
        rawMut(f)[0] = value != 0.0 ? 'T' : 'F';
        return;
    default:
        wrongType(f, "número");
    }
}

void DbfTable::setInteger(int index, std::int64_t value)
{
    requireEditing();
    const Field& f = field(index);
    switch (f.def.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        if (!dbf::formatNumericInteger(value, f.def.width, f.def.decimals, rawMut(f)))
            throw Error(Error::Kind::InvalidOperation, "El valor " + std::to_string(value) + " no cabe en el campo " +
                                                           quoted(f.def.name) + " (N " + std::to_string(f.def.width) +
                                                           "," + std::to_string(f.def.decimals) + ") de la tabla " +
                                                           quoted(m_name) + ".");
        return;
    case FieldType::Long:
    case FieldType::AutoInc:
        // INT32_MIN is stored as all zeros, which means blank.
        if (value <= INT32_MIN || value > INT32_MAX)
            throw Error(Error::Kind::InvalidOperation, "El valor " + std::to_string(value) + " no cabe en el campo " +
                                                           quoted(f.def.name) + " de la tabla " + quoted(m_name) + ".");
        dbf::encodeLong(static_cast<std::int32_t>(value), rawMut(f));
        return;
    case FieldType::Double:
        dbf::encodeDouble(static_cast<double>(value), rawMut(f));
        return;
    case FieldType::Character:
        setText(index, std::to_string(value));
        return;
    case FieldType::Logical:
        rawMut(f)[0] = value != 0 ? 'T' : 'F';
        return;
    default:
        wrongType(f, "número");
    }
}

void DbfTable::setDate(int index, base::Date value)
{
    requireEditing();
    const Field& f = field(index);
    if (!value.empty() && !dbf::validDate(value))
        throw Error(Error::Kind::InvalidOperation,
                    "La fecha " + dateText(value) + " no es válida para el campo " + quoted(f.def.name) + ".");
    switch (f.def.type) {
    case FieldType::Date:
        dbf::formatDate(value, rawMut(f));
        return;
    case FieldType::Timestamp:
        dbf::encodeTimestamp(dbf::Timestamp{value, 0}, rawMut(f));
        return;
    case FieldType::Character:
        setText(index, value.empty() ? std::string() : dateText(value));
        return;
    default:
        wrongType(f, "fecha");
    }
}

void DbfTable::setLogical(int index, bool value)
{
    requireEditing();
    const Field& f = field(index);
    if (f.def.type != FieldType::Logical)
        wrongType(f, "lógico");
    rawMut(f)[0] = value ? 'T' : 'F';
}

void DbfTable::clear(int index)
{
    requireEditing();
    const Field& f = field(index);
    if (dbf::isMemoType(f.def.type)) {
        m_pendingMemos[index].clear();
        return;
    }
    std::memset(rawMut(f), dbf::isBinaryType(f.def.type) ? 0 : ' ', static_cast<std::size_t>(f.def.width));
}

// ---- structure -------------------------------------------------------------------------------

std::vector<std::vector<IndexEntry>> DbfTable::scanKeys(const std::vector<const Tag*>& tags, std::vector<char>* deleted)
{
    std::vector<std::vector<IndexEntry>> entries(tags.size());
    std::uint32_t count = m_shared->records->count();
    for (auto& e : entries)
        e.reserve(count);
    if (deleted)
        deleted->assign(std::size_t(count) + 1, 0);
    std::string record(m_shared->header.recordLength(), '\0');
    for (std::uint32_t n = 1; n <= count; ++n) {
        m_shared->records->read(n, record.data());
        if (deleted)
            (*deleted)[n] = record[0] == dbf::kDeleted;
        for (std::size_t k = 0; k < tags.size(); ++k)
            entries[k].push_back(IndexEntry{keyOf(*tags[k], record.data()), n});
    }
    for (auto& list : entries)
        std::sort(list.begin(), list.end(), [](const IndexEntry& a, const IndexEntry& b) {
            int c = a.key.compare(b.key);
            return c < 0 || (c == 0 && a.recNo < b.recNo);
        });
    return entries;
}

void DbfTable::rebuildTags()
{
    if (m_shared->tags.empty())
        return;
    std::vector<const Tag*> tags;
    for (const Tag& t : m_shared->tags)
        tags.push_back(&t);
    auto entries = scanKeys(tags, nullptr);
    MdxFile::Batch batch(*m_shared->mdx);
    for (std::size_t k = 0; k < m_shared->tags.size(); ++k)
        m_shared->tags[k].index->rebuild(entries[k]);
    m_shared->mdx->flush();
}

void DbfTable::addIndex(const IndexDef& def)
{
    requireWritable();
    checkBrowseMode();
    std::vector<IndexDef> all = indexes();
    checkTagDefinition(def, all, m_name);
    all.push_back(def);
    Tag tag;
    tag.expression = KeyExpression::parse(def.expression, m_fieldDefs, m_shared->header.codePage());
    std::vector<char> deleted;
    std::vector<IndexEntry> entries = std::move(scanKeys({&tag}, &deleted)[0]);
    if (def.unique) {
        const IndexEntry* seen = nullptr; // the live record holding the current key
        for (const IndexEntry& e : entries) {
            if (deleted[e.recNo])
                continue;
            if (seen && seen->key == e.key)
                throw Error(Error::Kind::KeyViolation, "No se puede crear el índice único " + quoted(def.tag) +
                                                           ": la clave " + quoted(keyForDisplay(tag, e.key)) +
                                                           " se repite en la tabla " + quoted(m_name) + ".");
            seen = &e;
        }
    }
    // The header written below counts the records: buffered appends go to the file first.
    m_shared->records->flush();
    MdxTagDef stored = dbf::mdxTagDef(def, tag.expression);
    if (m_shared->mdx) {
        tag.index = &m_shared->mdx->addTag(stored);
    } else {
        // A table without a production index (or detached from a lost one) gets a new file.
        m_shared->mdx = dbf::createProductionIndex(m_fs, m_path, m_shared->header, {stored});
        tag.index = &m_shared->mdx->tag(0);
    }
    {
        MdxFile::Batch batch(*m_shared->mdx);
        tag.index->rebuild(entries);
        m_shared->mdx->flush();
    }
    m_shared->tags.push_back(std::move(tag));
    dbf::markProductionIndex(m_shared->header, {def});
    m_shared->writeHeader(m_clock);
    m_shared->holdIndexWrites(); // a bulk scope goes on over the new index too
}

void DbfTable::pack()
{
    requireWritable();
    m_shared->requireMaintainableTags();
    checkBrowseMode();
    m_shared->records->compact();
    m_shared->deleted = 0;
    m_shared->changed();
    ++m_shared->packs;
    rebuildTags();
    m_shared->writeHeader(m_clock);
    first();
}

TableDef DbfTable::definition() const
{
    TableDef def;
    def.fields = m_fieldDefs;
    def.indexes = indexes();
    def.version = m_shared->header.version();
    def.languageDriver = m_shared->header.languageDriver();
    return def;
}

} // namespace

std::unique_ptr<Table> openDbfTable(base::FileSystem& fs, const std::string& path, const OpenOptions& options,
                                    const base::Clock& clock)
{
    auto table = std::make_unique<DbfTable>(fs, path, clock);
    table->open(options);
    return table;
}

std::unique_ptr<Table> createDbfTable(base::FileSystem& fs, const std::string& path, const TableDef& definition,
                                      const base::Clock& clock)
{
    std::string name = base::fileName(path);
    if (dbf::SharedFile::isOpen(fs, path))
        throw Error(Error::Kind::Locked,
                    "La tabla " + quoted(name) + " está abierta; no se puede crear de nuevo mientras se usa.");
    dbf::Header header = dbf::Header::build(definition, clock.today(), name);
    std::vector<FieldDef> fields = header.fieldDefs();
    std::vector<IndexDef> checked;
    std::vector<MdxTagDef> stored;
    for (const IndexDef& index : definition.indexes) {
        checkTagDefinition(index, checked, name);
        stored.push_back(dbf::mdxTagDef(index, KeyExpression::parse(index.expression, fields, header.codePage())));
        checked.push_back(index);
    }
    // The index first: a definition it cannot hold fails before the old table is replaced.
    if (stored.empty()) {
        dbf::removeProductionIndex(fs, path);
    } else {
        dbf::markProductionIndex(header, checked);
        dbf::createProductionIndex(fs, path, header, stored);
    }
    std::string bytes = header.bytes();
    bytes += dbf::kEndOfFile;
    try {
        fs.writeAll(path, bytes);
    } catch (const base::IoError& e) {
        throw Error(Error::Kind::Io, "No se pudo crear la tabla " + quoted(name) + ": " + e.what());
    }
    if (header.memoLayout() != dbf::MemoLayout::None) {
        // An old memo file of another letter case is replaced, not left beside the new one.
        MemoFile::create(fs, dbf::companionPath(fs, path, "dbt"), header.memoLayout(), name.substr(0, name.rfind('.')));
    }
    return openDbfTable(fs, path, OpenOptions{}, clock);
}

} // namespace store
