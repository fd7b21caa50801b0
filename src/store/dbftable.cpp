// The dBase cursor's life: opening, closing, catching up with changes made through the file's
// other cursors, the checks every operation starts with, changes of structure (addIndex, pack)
// and the entry points. See dbfcursor.h for how the cursor is split.
#include "store/dbftable.h"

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

#include <algorithm>
#include <utility>

namespace store {

namespace dbf {

namespace {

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

} // namespace

// ---- opening and closing ---------------------------------------------------------------------

void DbfTable::open(const OpenOptions& options)
{
    m_readOnly = options.readOnly;
    m_shared = dbf::SharedFile::acquire(m_fs, m_path, options.readOnly, options.exclusive);
    if (m_shared->interruptedAtLoad && !m_shared->inBulk())
        recoverInterruptedRewrite(options);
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

// A bulk rewrite (a load, a pack, a rebuild) stopped halfway: the records are the ones the header
// counts, but the tags may miss some or point past them. Answering from them would be silently
// wrong, so they are rebuilt from the records, with the file held exclusively meanwhile.
void DbfTable::recoverInterruptedRewrite(const OpenOptions& options)
{
    if (!options.readOnly && options.exclusive) {
        m_fieldDefs = m_shared->fieldDefs;
        m_fieldByName = m_shared->fieldByName;
        try {
            rebuildTags();
            m_shared->interruptedAtLoad = false;
            m_shared->markRewriting(false);
        } catch (...) {
            m_shared->release(m_clock);
            throw;
        }
        return;
    }
    m_shared->release(m_clock);
    m_shared.reset();
    {
        DbfTable repair(m_fs, m_path, m_clock);
        OpenOptions exclusive;
        exclusive.exclusive = true;
        try {
            repair.open(exclusive);
        } catch (const Error& e) {
            if (e.kind() != Error::Kind::Locked)
                throw;
            throw Error(Error::Kind::Locked, "La tabla " + quoted(m_name) +
                                                 " quedó a medio reescribir y está abierta en otra sesión; "
                                                 "se reparará cuando nadie la tenga abierta.");
        }
        repair.close();
    }
    m_shared = dbf::SharedFile::acquire(m_fs, m_path, options.readOnly, options.exclusive);
}

void DbfTable::close()
{
    if (!m_open)
        return;
    if (m_state != EditState::Browse)
        cancel();
    releaseRecordLock();
    m_open = false;
    // Its bulk scopes end here; release() writes what they held.
    m_shared->bulkScopes = std::max(0, m_shared->bulkScopes - std::exchange(m_bulkDepth, 0));
    m_shared->release(m_clock);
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
    // Records move and every tag is rebuilt: an interruption must be noticed at the next open.
    const bool mark = !m_shared->inBulk();
    if (mark)
        m_shared->markRewriting(true);
    m_shared->records->compact();
    m_shared->deleted = 0;
    m_shared->changed();
    ++m_shared->packs;
    rebuildTags();
    m_shared->writeHeader(m_clock);
    if (mark)
        m_shared->markRewriting(false);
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

} // namespace dbf

std::unique_ptr<Table> openDbfTable(base::FileSystem& fs, const std::string& path, const OpenOptions& options,
                                    const base::Clock& clock)
{
    auto table = std::make_unique<dbf::DbfTable>(fs, path, clock);
    table->open(options);
    return table;
}

std::unique_ptr<Table> createDbfTable(base::FileSystem& fs, const std::string& path, const TableDef& definition,
                                      const base::Clock& clock)
{
    std::string name = base::fileName(path);
    if (dbf::SharedFile::isOpen(fs, path))
        throw Error(Error::Kind::Locked,
                    "La tabla " + dbf::quoted(name) + " está abierta; no se puede crear de nuevo mientras se usa.");
    dbf::Header header = dbf::Header::build(definition, clock.today(), name);
    std::vector<FieldDef> fields = header.fieldDefs();
    std::vector<IndexDef> checked;
    std::vector<MdxTagDef> stored;
    for (const IndexDef& index : definition.indexes) {
        dbf::checkTagDefinition(index, checked, name);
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
        throw Error(Error::Kind::Io, "No se pudo crear la tabla " + dbf::quoted(name) + ": " + e.what());
    }
    if (header.memoLayout() != dbf::MemoLayout::None) {
        // An old memo file of another letter case is replaced, not left beside the new one.
        MemoFile::create(fs, dbf::companionPath(fs, path, "dbt"), header.memoLayout(), name.substr(0, name.rfind('.')));
    }
    return openDbfTable(fs, path, OpenOptions{}, clock);
}

} // namespace store
