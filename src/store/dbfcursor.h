#pragma once
// The dBase table cursor: a current record buffer over the file's open state (dbfshared.h, shared
// with the process's other cursors on the same file), an order (physical or one index tag), an
// optional key range and filter, and the edit state. Only the dbf cursor's own files include
// this; everyone else reaches it through Table (openDbfTable, dbftable.h).
//
// Its work is split by responsibility:
//   dbftable.cpp       opening, closing, catching up with other cursors, checks, structure
//                      (addIndex, pack) and the entry points
//   dbfnavigation.cpp  orders, searches, ranges, filters and moves
//   dbfposting.cpp     append, edit, post, cancel, delete, bulk scopes, and the index upkeep
//                      that goes with them
//   dbffields.cpp      field values: raw bytes <-> text, numbers, dates, logicals, memos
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
#include "base/clock.h"
#include "store/dbffile.h"
#include "store/dbfshared.h"
#include "store/keyexpr.h"
#include "store/table.h"
#include "store/tagindex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace store::dbf {

inline std::string quoted(const std::string& s)
{
    return "«" + s + "»";
}

// The shortest text that reads back as the same double.
std::string formatShortest(double v);

struct Position
{
    std::string key; // in the active tag; empty in physical order
    std::uint32_t recNo = 0;
};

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
    void recoverInterruptedRewrite(const OpenOptions& options);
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
    int m_bulkDepth = 0;              // bulk scopes this cursor opened
    std::uint32_t m_lockedRecord = 0; // the record this cursor's edit holds locked (0: none)
    void releaseRecordLock();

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

} // namespace store::dbf
