// The dBase cursor's changes: append, edit, post, cancel and delete with the index upkeep they
// need, and the bulk scopes that hold their writes (see dbfcursor.h).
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
#include <cstring>

namespace store::dbf {

void DbfTable::beginBulk()
{
    // Each beginBulk() must be matched by an endBulk() on the same cursor. m_bulkDepth counts this
    // cursor's open scopes.
    requireWritable();
    m_shared->beginBulk();
    ++m_bulkDepth;
}

void DbfTable::endBulk()
{
    requireOpen();
    // Ending a scope this cursor never opened throws, and the shared file is left untouched.
    if (m_bulkDepth == 0)
        throw Error(Error::Kind::InvalidOperation,
                    "La tabla " + quoted(m_name) + " no tiene abierta una carga masiva que terminar.");
    --m_bulkDepth;
    m_shared->endBulk(m_clock);
}

// ---- changes ---------------------------------------------------------------------------------

std::string DbfTable::blankRecord() const
{
    // Spaces fill the deletion byte (live) and text fields. Binary fields get zero bytes, which is
    // their blank.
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
    // The position is saved so that cancel() can return to it. m_recNo stays 0 until post() gives
    // the new record its number.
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
    // A cursor already appending or editing keeps its pending changes, and the call does nothing.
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
    // The record lock is held until post() or cancel(), and m_lockedRecord remembers what
    // releaseRecordLock() must free.
    m_shared->lockRecord(m_recNo);
    m_lockedRecord = m_recNo;
    // The saved record is the record as read, so post() can find the keys the tags hold for it.
    m_beforeEdit = save();
    m_pendingMemos.clear();
    m_state = EditState::Edit;
}

void DbfTable::cancel()
{
    requireOpen();
    if (m_state == EditState::Browse)
        return;
    // This restores the record and position saved by append() or edit(), so the cursor's record
    // reverts to its state before the edit.
    restore(std::move(m_beforeEdit));
    m_pendingMemos.clear();
    m_state = EditState::Browse;
    releaseRecordLock();
}

void DbfTable::releaseRecordLock()
{
    // When no record is locked, the shared file is not called. m_lockedRecord is always reset to
    // 0.
    if (m_lockedRecord != 0 && m_shared)
        m_shared->unlockRecord(m_lockedRecord);
    m_lockedRecord = 0;
}

std::vector<std::string> DbfTable::keysOf(const char* record) const
{
    // The keys come in the order of m_shared->tags, so key i belongs to tag i in checkUnique() and
    // post().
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
        // Number and date keys are stored encoded, so they are decoded back to a number, or to a
        // Julian day that becomes a date. Character keys go from the table's code page to UTF-8
        // without their trailing padding.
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
        // Tags whose key did not change are skipped, because the record's existing entry was
        // already accepted.
        if (!t.index->definition().unique || (oldKeys && oldKeys[i] == keys[i]))
            continue;
        // Every entry with the same key is checked. The record itself is skipped (self is 0 on
        // insert, and no record has number 0), and so are deleted records.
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
        // An insert whose autoincrement field is blank (four zero bytes) takes the table's next
        // value, capped at INT_MAX because the field holds a signed 32-bit number.
        if (m_state == EditState::Insert && std::all_of(p, p + 4, [](char c) { return c == 0; })) {
            dbf::encodeLong(static_cast<std::int32_t>(std::min<std::uint32_t>(next, INT_MAX)), p);
            nextValues.emplace_back(static_cast<int>(i), next + 1);
        } else if (!std::all_of(p, p + 4, [](char c) { return c == 0; })) {
            std::int32_t given = dbf::decodeLong(p);
            if (given >= 0 && static_cast<std::uint32_t>(given) >= next)
                nextValues.emplace_back(static_cast<int>(i), static_cast<std::uint32_t>(given) + 1);
        }
    }
    // Keys are taken after the autoincrement values are filled in, so key expressions see them.
    std::vector<std::string> keys = keysOf(m_record.data());
    std::vector<std::string> oldKeys;
    if (m_state == EditState::Edit) {
        // The tags hold the keys of the record as it is on file, which another cursor may have
        // changed since this edit began.
        const char* onFile = m_beforeEdit.record.data();
        // A changed shared version means another cursor wrote since this record was read. A pack,
        // or a record number past the count, means the number no longer names the same record.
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
    // An insert has no old keys, so every unique tag is checked.
    checkUnique(keys, m_state == EditState::Edit ? m_recNo : 0, oldKeys.empty() ? nullptr : oldKeys.data());

    for (auto& [index, bytes] : m_pendingMemos) {
        const Field& f = field(index);
        std::uint32_t block = 0;
        // Memos are written before the record so the record can store their block numbers. An
        // empty memo gets block 0, which means no memo.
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
    // The batch lives until post() returns, so all the tags' changes below fall inside it.
    if (m_shared->mdx)
        indexWrites.emplace(*m_shared->mdx);
    // Releases the append lock on every way out of post(), exceptions included, and only when the
    // lock was taken.
    struct AppendLock
    {
        SharedFile* file = nullptr;
        ~AppendLock()
        {
            if (file)
                file->unlockAppend();
        }
    } appendLock;
    if (m_state == EditState::Insert) {
        // A bulk scope marks the whole table instead of taking the lock for every record.
        if (!m_shared->inBulk()) {
            m_shared->lockAppend();
            appendLock.file = m_shared.get();
        }
        m_shared->holdIndexWrites();
        m_shared->records->append(m_record.data());
        // The appended record is the last one, so its number is the new count.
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
    // The next autoincrement values are stored only after the record and index writes, so a
    // failure above leaves the counters as they were.
    for (auto [index, next] : nextValues)
        m_shared->header.setNextAutoIncrement(index, next);
    if (!nextValues.empty())
        m_shared->headerChanged = true;
    // The active tag's key is kept so that next() and prior() step from the posted record in index
    // order.
    m_key = tagOrder() ? keys[static_cast<std::size_t>(m_activeTag)] : std::string();
    m_shared->changed();
    m_seenVersion = m_shared->version;
    m_state = EditState::Browse;
    m_beforeEdit = Saved{};
    m_eof = m_bof = false;
    // Outside a bulk scope every post is written through at once. The record lock is freed only
    // after that.
    if (m_bulkDepth == 0)
        m_shared->persist(m_clock, true);
    releaseRecordLock();
}

void DbfTable::remove()
{
    requireWritable();
    // A pending append is simply discarded, since no record exists yet.
    if (m_state == EditState::Insert) {
        cancel();
        return;
    }
    // A pending edit is cancelled, not posted, before the record is deleted.
    if (m_state == EditState::Edit)
        cancel();
    catchUp();
    if (m_recNo == 0)
        throw Error(Error::Kind::InvalidOperation, "No hay un registro actual para borrar en " + quoted(m_name) + ".");
    // catchUp() has read the record again if another cursor changed it (its fields are kept) or
    // deleted it already.
    if (m_record[0] != dbf::kDeleted) {
        m_shared->lockRecord(m_recNo);
        // Frees the record lock on every way out of this block, including a failed write.
        struct Unlock
        {
            SharedFile& file;
            std::uint32_t recNo;
            ~Unlock() { file.unlockRecord(recNo); }
        } unlock{*m_shared, static_cast<std::uint32_t>(m_recNo)};
        m_record[0] = dbf::kDeleted;
        m_shared->records->write(m_recNo, m_record.data());
        // The cached deleted count is raised only when it is kept.
        if (m_shared->deleted)
            ++*m_shared->deleted;
        m_shared->changed();
        if (m_bulkDepth == 0)
            m_shared->persist(m_clock, false);
    }
    m_seenVersion = m_shared->version;
    Position here = current();
    // After a delete the cursor moves to the next visible record. If there is none, it moves to
    // the previous one with eof set, and with neither it clears its position.
    if (settle(orderStep(here, true), true)) {
        m_eof = m_bof = false;
    } else if (settle(orderStep(here, false), false)) {
        m_eof = true;
        m_bof = false;
    } else {
        clearPosition();
    }
}

} // namespace store::dbf
