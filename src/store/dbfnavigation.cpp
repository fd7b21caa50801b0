// The dBase cursor's orders, searches, ranges, filters and moves (see dbfcursor.h).
#include "base/codepage.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/money.h"
#include "base/path.h"
#include "store/dbfcursor.h"
#include "store/dbfrecords.h"
#include "store/dbftags.h"
#include "store/mdx.h"
#include "store/memo.h"

#include <climits>

namespace store::dbf {

namespace {

// The successor of every string starting with `prefix`: the first string greater than all of
// them; empty when there is none (all bytes 0xFF). Only for character keys: a number or date key
// has a fixed length and is no prefix (see DbfTable::pastKey).
std::string prefixEnd(std::string prefix)
{
    // Trailing 0xFF bytes cannot be raised, so they are dropped and the byte before them is raised
    // instead: "AB\xFF" becomes "AC", which sorts above every string starting with "AB\xFF". When
    // only 0xFF bytes remain, the result is empty and means no successor exists.
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF)
        prefix.pop_back();
    // Raising the last byte gives the first string above every extension of the prefix: "SM"
    // becomes "SN", and "SMITH" < "SN".
    if (!prefix.empty())
        prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

} // namespace

// ---- order -----------------------------------------------------------------------------------

std::optional<IndexEntry> DbfTable::pastKey(Tag& tag, const std::string& key)
{
    // The largest record number makes the seek land after every entry whose key equals this one,
    // because entries with the same key come before it.
    if (tag.expression.type() != 'C') // whole keys: past the last record holding this one
        return tag.index->seek(key, UINT32_MAX);
    // A character bound is treated as a prefix, so the seek goes to the successor with record 0.
    // An empty successor means no key lies past the prefix, and callers then use the index's last
    // entry.
    std::string end = prefixEnd(key);
    return end.empty() ? std::nullopt : tag.index->seek(end, 0);
}

// The low bound is compared over the whole key. The high bound is compared only over its own
// length, so every key starting with it is in range: with a high bound of "SM", "SMITH" passes and
// "SN" fails.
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
    // Physical order: record 1 is returned even when it is deleted, because settle() and
    // tryPosition() skip records that cannot be shown.
    if (!tagOrder()) {
        if (m_shared->records->count() == 0)
            return std::nullopt;
        return Position{{}, 1};
    }
    TagIndex& index = *activeTag().index;
    // With a low bound, the seek lands on the first entry at or above it. If that entry is already
    // past the high bound, the range is empty.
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
    // The entry just before the first key past the high bound is the last one in range. When
    // nothing lies past it, the index's last entry is used.
    if (m_hasHigh) {
        auto after = pastKey(activeTag(), m_high);
        p = fromEntry(after ? index.prior(*after) : index.last());
    } else {
        p = fromEntry(index.last());
    }
    // The candidate can still fall below the low bound when the range is empty.
    if (p && !inRange(p->key))
        return std::nullopt;
    return p;
}

std::optional<Position> DbfTable::rawStep(const Position& from, bool forward)
{
    if (!tagOrder()) {
        // Physical order stops at record 1 going back and at the record count going forward.
        if (forward ? from.recNo >= m_shared->records->count() : from.recNo <= 1)
            return std::nullopt;
        return Position{{}, forward ? from.recNo + 1 : from.recNo - 1};
    }
    TagIndex& index = *activeTag().index;
    // Stepping in an index starts from the key and record number pair, so entries with equal keys
    // are still told apart.
    IndexEntry e{from.key, from.recNo};
    auto p = fromEntry(forward ? index.next(e) : index.prior(e));
    if (p && !inRange(p->key))
        return std::nullopt;
    return p;
}

// The record is read into m_scratch, so the current record stays intact until the candidate proves
// live and visible. It returns false for record 0, for a number past the count and for a deleted
// record, and the cursor is not moved in those cases.
bool DbfTable::tryPosition(const Position& p)
{
    if (p.recNo == 0 || p.recNo > m_shared->records->count())
        return false;
    m_shared->records->read(p.recNo, m_scratch.data());
    if (m_scratch[0] == dbf::kDeleted)
        return false;
    // The old record now sits in m_scratch, which lets a rejected candidate be swapped back.
    std::swap(m_record, m_scratch);
    std::uint32_t oldRecNo = m_recNo;
    m_recNo = p.recNo;
    // Stamps the shared version and pack count this record was read at; post() compares them to
    // notice changes made by other cursors.
    m_seenVersion = m_shared->version;
    m_seenPacks = m_shared->packs;
    // The filter takes the cursor itself, so the candidate must become the current record before
    // the filter can be asked.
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
        // A filter that throws leaves the cursor on its previous record before the exception
        // propagates.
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

// Walks from p in the given direction until tryPosition() accepts a record. On false, the cursor
// keeps the record it had.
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
    // A blank record makes field reads return blanks, and bof and eof set together mark that the
    // cursor has no record.
    m_record = blankRecord();
    m_recNo = 0;
    m_key.clear();
    m_eof = m_bof = true;
}

void DbfTable::checkBrowseMode()
{
    // Moving away from a pending append or edit posts it first, so its changes are written rather
    // than lost.
    if (m_state != EditState::Browse)
        post();
}

std::string DbfTable::keyOf(const Tag& tag, const char* record) const
{
    // The tag's expression is evaluated over the raw record bytes, and the header supplies the
    // field layout and code page.
    return tag.expression.evaluate(RecordValues(m_shared->header, record));
}

void DbfTable::setTag(const std::string& name)
{
    // The catchUp() call runs before the key is recomputed, so the key comes from the record as
    // the file holds it now.
    requireOpen();
    checkBrowseMode();
    catchUp();
    int found = -1;
    // An empty name selects physical order (-1). Names are matched without regard to letter case
    // and the loop does not stop early, so when two tags match, the later one wins.
    if (!name.empty()) {
        for (std::size_t i = 0; i < m_shared->tags.size(); ++i)
            if (base::equalsIgnoreCase(m_shared->tags[i].index->definition().tag, name))
                found = static_cast<int>(i);
        // This throws before anything changes, so the cursor keeps its old order.
        if (found < 0)
            throw Error(Error::Kind::MissingIndex,
                        "La tabla " + quoted(m_name) + " no tiene el índice " + quoted(name) + ".");
    }
    m_activeTag = found;
    // The bounds are keys of the old tag and mean nothing to the new one, so the range is dropped.
    m_hasLow = m_hasHigh = false;
    // The current record's key under the new tag lets next() and prior() continue from it in the
    // new order.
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
    // In a descending order the first record with the key is its last index entry: seek past all
    // equal keys, then step back one.
    if (descending()) {
        // The last entry with this key is the first one in this order.
        auto after = tag.index->seek(key, UINT32_MAX);
        p = fromEntry(after ? tag.index->prior(*after) : tag.index->last());
    } else {
        p = fromEntry(tag.index->seek(key, 0));
    }
    // Only entries whose key equals the searched one are tried, so deleted or filtered duplicates
    // are skipped. On false the cursor stays where it was, because tryPosition() only moves on
    // success.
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
    // For character keys pastKey() treats the key as a prefix, so keys that start with it count as
    // being at or below it.
    if (descending()) {
        // The first record, in descending order, whose key is at or below the searched one.
        std::optional<IndexEntry> after = pastKey(tag, key);
        p = fromEntry(after ? tag.index->prior(*after) : tag.index->last());
        // A search above the high bound restarts at the first record of the range.
        if (m_hasHigh && p && !inRange(p->key))
            p = orderFirst();
    } else {
        // A search below the low bound is raised to it: with a low bound of "M", searching for "C"
        // seeks "M".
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
    // When no record lies at or after the key within the range, the cursor ends on the last
    // record, with eof set.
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
    // An empty Value (monostate) leaves that side of the range open.
    m_hasLow = !std::holds_alternative<std::monostate>(from);
    m_hasHigh = !std::holds_alternative<std::monostate>(to);
    m_low = m_hasLow ? tag.expression.searchKey(from, false) : std::string();
    m_high = m_hasHigh ? tag.expression.searchKey(to, false) : std::string();
    // The comparison runs over the high bound's length, as in inRange(). Example: from "Z" to "A"
    // gives a low of "Z" above "A", so the two are swapped, giving "A" to "Z".
    if (m_hasLow && m_hasHigh && m_low.compare(0, m_high.size(), m_high) > 0) {
        // A descending tag's range is often given from its first key to its last.
        std::swap(m_low, m_high);
    }
    // The cursor moves to the first record of the new range.
    first();
}

void DbfTable::cancelRange()
{
    requireOpen();
    checkBrowseMode();
    m_hasLow = m_hasHigh = false;
    // A cursor left on a record keeps it. Only when the range was empty, and so no record is
    // current, does the cursor move to the first one.
    catchUp();
    if (m_recNo == 0)
        first();
}

void DbfTable::setFilter(std::function<bool(const Table&)> predicate)
{
    requireOpen();
    checkBrowseMode();
    m_filter = std::move(predicate);
    // A new predicate only moves the cursor when filtering is switched on. The predicate is later
    // called with the cursor on each candidate record.
    if (m_filtered)
        first();
}

void DbfTable::setFiltered(bool on)
{
    requireOpen();
    checkBrowseMode();
    // The cursor moves to the first record even when filtering is turned off.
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
    // Field names are resolved before the cursor moves, so an unknown name throws with the
    // position untouched.
    for (const std::string& n : names)
        indexes.push_back(fieldIndexOrThrow(n));
    catchUp();
    Saved saved = save();
    // The scan runs in the current order. settle() applies the range, skips deleted records and
    // applies any filter, and each step starts from the record just reached.
    for (std::optional<Position> p = orderFirst(); settle(p, true); p = orderStep(current(), true)) {
        bool all = true;
        for (std::size_t i = 0; i < indexes.size() && all; ++i)
            all = fieldMatches(*this, indexes[i], values[i], options);
        if (all) {
            m_eof = m_bof = false;
            return true;
        }
    }
    // When nothing matches, the cursor returns to where it was before the search.
    restore(std::move(saved));
    return false;
}

// ---- navigation ------------------------------------------------------------------------------

void DbfTable::first()
{
    requireOpen();
    checkBrowseMode();
    if (settle(orderFirst(), true)) {
        // A record found by first() reports bof, not eof. An empty order clears the position and
        // sets both.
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
    // With no current record there is nothing to step from, so only eof is set.
    if (m_recNo == 0) {
        m_eof = true;
        return;
    }
    // When there is no next record, the cursor keeps its record and only eof is set.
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
    // Without a range or an active filter, the count is the physical count minus deleted records.
    // Otherwise every visible record is walked and counted.
    if (!m_hasLow && !m_hasHigh && !(m_filtered && m_filter))
        return static_cast<std::int64_t>(m_shared->records->count()) - m_shared->deletedCount();
    catchUp();
    Saved saved = save();
    std::int64_t n = 0;
    try {
        for (std::optional<Position> p = orderFirst(); settle(p, true); p = orderStep(current(), true))
            ++n;
    } catch (...) {
        // The saved position comes back even when a filter throws during the count.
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
        // In tag order the key is needed first, both to check the range and for later steps. It is
        // computed from a read into m_scratch, and tryPosition() reads the record again.
        m_shared->records->read(p.recNo, m_scratch.data());
        p.key = keyOf(activeTag(), m_scratch.data());
        if (!inRange(p.key))
            return false;
    }
    // This returns false, with the cursor unmoved, for a deleted record, one outside the range or
    // one the filter rejects.
    if (!tryPosition(p))
        return false;
    m_eof = m_bof = false;
    return true;
}

} // namespace store::dbf
