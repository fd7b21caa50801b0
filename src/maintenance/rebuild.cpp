/*
 * Rebuilds, checks and lists the production indexes of a data folder's tables. rebuildTable
 * refuses a table open in this process, takes a company transaction, probes for an exclusive open
 * and patches the header loose from its .mdx. It then validates every key, builds the tags and
 * commits, and any error becomes a RebuildResult rather than an exception. checkTags opens each
 * table read-only and walks each named tag; readDefinitions turns the tags a table holds back into
 * definition lines.
 */
#include "maintenance/rebuild.h"

#include "base/fs.h"
#include "base/path.h"
#include "maintenance/headerpatch.h"
#include "store/dbfshared.h"
#include "store/dbftable.h"
#include "store/error.h"
#include "store/keyexpr.h"
#include "store/transaction.h"

#include <algorithm>
#include <optional>

namespace maintenance {

namespace {

using Outcome = RebuildResult::Outcome;

// Builds a result other than Rebuilt that carries the engine's message; for BadTag the caller
// fills in tag and key.
RebuildResult failed(Outcome outcome, std::string error)
{
    RebuildResult r;
    r.outcome = outcome;
    r.error = std::move(error);
    return r;
}

bool endsWithIgnoreCase(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && base::equalsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

// Drops blanks and asterisks and upper-cases the rest, so the file's "*vendedor + cliente" matches
// the engine's "VENDEDOR+CLIENTE".
std::string normalisedKey(std::string key)
{
    key.erase(std::remove_if(key.begin(), key.end(), [](char c) { return c == ' ' || c == '*'; }), key.end());
    return base::toUpperAscii(key);
}

} // namespace

RebuildResult rebuildTable(base::FileSystem& fs, const std::string& folder, const std::string& table,
                           const std::vector<store::IndexDef>& tags)
{
    const std::string path = base::resolveCaseInsensitive(fs, folder, table);
    if (!fs.exists(path))
        return failed(Outcome::Failed, "No existe la tabla " + path);
    // Checked before the transaction, so a table this process holds is refused without taking the
    // company lock.
    if (store::dbf::SharedFile::isOpen(fs, path))
        return failed(Outcome::Busy, "La tabla está abierta");
    std::optional<store::Transaction> change;
    try {
        // The transaction's constructor takes the company lock; a Locked error there is reported
        // as Busy.
        change.emplace(fs, folder);
    } catch (const store::Error& e) {
        return failed(e.kind() == store::Error::Kind::Locked ? Outcome::Busy : Outcome::Failed, e.what());
    }
    try {
        // Nobody else may have the table open. The probe's lock goes before the header patch:
        // the transaction keeps the handle a change is written through until it commits, and
        // that handle must not hold a lock against the exclusive open below. Whoever opens the
        // table in between makes that open fail, and the patch is dropped with the rest.
        if (!fs.openExclusive(path, base::OpenMode::Read))
            return failed(Outcome::Busy, "La tabla está abierta en otra estación");
        // With the flags cleared, the open below does not depend on the old .mdx, and the patch
        // goes through the transaction's file system with the rest of the change.
        clearIndexFlags(*fs.open(path, base::OpenMode::ReadWrite), HeaderFlag::Clear);
        store::OpenOptions exclusive;
        exclusive.exclusive = true;
        auto t = store::openDbfTable(fs, path, exclusive);
        // Every key is checked against the table's fields before the first tag is written.
        for (const store::IndexDef& tag : tags) {
            try {
                store::KeyExpression::parse(tag.expression, t->fields());
            } catch (const store::Error& e) {
                // A bad key returns before addIndex has run, so no tag has been built.
                RebuildResult r = failed(Outcome::BadTag, e.what());
                r.tag = tag.tag;
                r.key = tag.expression;
                return r;
            }
        }
        for (const store::IndexDef& tag : tags) {
            try {
                t->addIndex(tag);
            } catch (const store::Error& e) {
                // Duplicate keys and refused operations name the tag; any other engine error goes
                // to the outer handler as Busy or Failed.
                if (e.kind() != store::Error::Kind::KeyViolation && e.kind() != store::Error::Kind::InvalidOperation)
                    throw;
                RebuildResult r = failed(Outcome::BadTag, e.what());
                r.tag = tag.tag;
                r.key = tag.expression;
                return r;
            }
        }
        // The table is closed before the commit so that everything it wrote belongs to the change
        // being committed.
        t->close();
        change->commit();
    } catch (const store::Error& e) {
        return failed(e.kind() == store::Error::Kind::Locked ? Outcome::Busy : Outcome::Failed, e.what());
    } catch (const std::exception& e) {
        return failed(Outcome::Failed, e.what());
    }
    return {};
}

std::vector<bool> checkTags(base::FileSystem& fs, const std::string& folder, const std::vector<IndexLine>& lines)
{
    std::vector<bool> present;
    present.reserve(lines.size());
    for (const TableLines& group : groupByTable(lines)) {
        // Answers start false, so a table that does not open, or throws midway, leaves its
        // remaining lines false.
        std::vector<bool> answers(group.lines.size(), false);
        try {
            const std::string path = base::resolveCaseInsensitive(fs, folder, group.table);
            store::OpenOptions readOnly;
            readOnly.readOnly = true;
            auto t = store::openDbfTable(fs, path, readOnly);
            const std::int64_t records = t->recordCount();
            const std::vector<store::IndexDef> held = t->indexes();
            for (std::size_t i = 0; i < group.lines.size(); ++i) {
                const IndexLine& line = group.lines[i];
                auto tag = std::find_if(held.begin(), held.end(), [&](const store::IndexDef& d) {
                    return base::equalsIgnoreCase(d.tag, line.tag);
                });
                // A tag missing from the .mdx, or one with a different key, stays false without
                // being walked.
                if (tag == held.end() || normalisedKey(tag->expression) != normalisedKey(line.key))
                    continue;
                try {
                    t->setTag(tag->tag);
                    std::int64_t walked = 0;
                    for (t->first(); !t->eof(); t->next())
                        ++walked;
                    // Whole only when the walk meets every record: for a table of 120 records, a
                    // walk that ends at 118 gives false.
                    answers[i] = walked == records;
                } catch (const store::Error&) {
                    // A damaged node: the tag must be built again.
                }
            }
        } catch (const std::exception&) {
            // A table that does not open has none of its tags.
        }
        // Groups keep the order of the lines, so appending group by group gives one answer per
        // line in input order.
        present.insert(present.end(), answers.begin(), answers.end());
    }
    return present;
}

std::vector<std::string> listTables(base::FileSystem& fs, const std::string& folder)
{
    std::vector<std::string> out;
    for (const std::string& name : fs.list(folder))
        if (endsWithIgnoreCase(name, ".dbf") && !fs.isDirectory(base::joinPath(folder, name)))
            out.push_back(name);
    return out;
}

std::vector<IndexLine> readDefinitions(base::FileSystem& fs, const std::string& folder,
                                       std::vector<std::string>& unreadable)
{
    std::vector<IndexLine> out;
    for (const std::string& name : listTables(fs, folder)) {
        try {
            store::OpenOptions readOnly;
            readOnly.readOnly = true;
            auto t = store::openDbfTable(fs, base::joinPath(folder, name), readOnly);
            for (const store::IndexDef& tag : t->indexes())
                out.push_back(lineFor(name, tag, t->fields()));
        } catch (const std::exception&) {
            // The table is named and the scan goes on with the next one.
            unreadable.push_back(name);
        }
    }
    return out;
}

} // namespace maintenance
