/*
 * Backs up, restores and clones the company's table files. A backup reads the folder's .dbf, .mdx
 * and .dbt files while holding the company lock, and writes them either one by one or into one
 * archive. A restore first closes the company tables, holds each destination file it touches
 * through HeldFiles and writes inside one store transaction, releasing the handles only after the
 * commit; repairIndexes then rebuilds restored tables with incomplete tags. Each command clears
 * copiados and terminado first, then records in them what it did.
 */
#include "maintenance/respaldo.h"

#include "base/fs.h"
#include "base/path.h"
#include "maintenance/archive.h"
#include "maintenance/common.h"
#include "maintenance/indexlist.h"
#include "maintenance/rebuild.h"
#include "maintenance/reindexa.h"
#include "maintenance/reindexatodo.h"
#include "shell/session.h"
#include "store/table.h"
#include "store/transaction.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace maintenance {

const std::vector<std::string>& restoreTableFiles()
{
    static const std::vector<std::string> list = {
        "cliente.dbf",  "comovinv.dbf", "comprasd.dbf", "comprase.dbf", "concepto.dbf", "conclie.dbf",  "cucobrar.dbf",
        "cuepagar.dbf", "facturad.dbf", "facturae.dbf", "inventar.dbf", "movinven.dbf", "multialm.dbf", "numserie.dbf",
        "poventas.dbf", "proveedo.dbf", "vendedor.dbf", "deta.db",      "detaminv.db",  "detacomp.db"};
    return list;
}

const std::vector<std::string>& restoreIndexFiles()
{
    static const std::vector<std::string> list = {
        "cliente.mdx",  "comovinv.mdx", "comprasd.mdx", "comprase.mdx", "concepto.mdx", "conclie.mdx",
        "cuepagar.mdx", "cucobrar.mdx", "facturad.mdx", "facturae.mdx", "inventar.mdx", "movinven.mdx",
        "multialm.mdx", "numserie.mdx", "poventas.mdx", "proveedo.mdx", "vendedor.mdx"};
    return list;
}

namespace {

// A case-insensitive suffix test that needs at least one character before the extension: ".dbf"
// alone gives false, "CLIENTE.DBF" gives true.
bool hasExtension(const std::string& name, const char* ext)
{
    std::string lower = base::toLowerAscii(name);
    std::string e = ext;
    return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
}

// The table files of a folder a backup takes: tables, then their indexes, then their memos.
std::vector<std::string> backupFiles(base::FileSystem& fs, const std::string& folder)
{
    std::vector<std::string> out;
    // Files are grouped by extension in this order and sorted within each group, for example
    // a.dbf, b.dbf, a.mdx, a.dbt. Directories that carry these suffixes are skipped.
    for (const char* ext : {".dbf", ".mdx", ".dbt"}) {
        std::vector<std::string> names;
        for (const std::string& name : fs.list(folder))
            if (hasExtension(name, ext) && !fs.isDirectory(base::joinPath(folder, name)))
                names.push_back(name);
        std::sort(names.begin(), names.end());
        out.insert(out.end(), names.begin(), names.end());
    }
    return out;
}

// A table file the restore cannot hold because another window or workstation has it open.
struct InUse
{
    std::string name;
};

// The destination files a restore writes, each held exclusively (and once) until the commit.
class HeldFiles
{
public:
    HeldFiles(base::FileSystem& fs, std::string folder) : m_fs(fs), m_folder(std::move(folder)) {}
    // Null when the file does not exist and `create` is off.
    base::File* get(const std::string& name, bool create)
    {
        const std::string path = base::resolveCaseInsensitive(m_fs, m_folder, name);
        if (auto it = m_files.find(path); it != m_files.end())
            return it->second.get();
        const bool exists = m_fs.exists(path);
        if (!exists && !create)
            return nullptr;
        // An existing file is opened read-write rather than recreated. When the exclusive handle
        // cannot be had, InUse carries the name as requested, and the restore shows it as a table
        // in use.
        auto file = m_fs.openExclusive(path, exists ? base::OpenMode::ReadWrite : base::OpenMode::Create);
        if (!file)
            throw InUse{name};
        return m_files.emplace(path, std::move(file)).first->second.get();
    }
    std::string pathOf(const std::string& name) { return base::resolveCaseInsensitive(m_fs, m_folder, name); }
    // Clearing the map closes every held file; the restores call this only after the commit.
    void release() { m_files.clear(); }

private:
    base::FileSystem& m_fs;
    std::string m_folder;
    std::map<std::string, std::unique_ptr<base::File>> m_files;
};

void replaceContents(base::File& file, const std::string& bytes)
{
    // Truncating first ensures no old bytes remain past the end when the new content is shorter.
    file.truncate(0);
    file.writeAt(0, bytes.data(), bytes.size());
}

} // namespace

TFormaRespaldo::TFormaRespaldo(shell::Session& session) : shell::Window(session, kClassName, kCaption)
{}

void TFormaRespaldo::FormCreate()
{
    directorioFuente = session().dataFolder();
    directorioDes = directorioFuente;
}

bool TFormaRespaldo::isArchive(const std::string& path)
{
    return hasExtension(path, ".zip");
}

std::string TFormaRespaldo::archivePath() const
{
    // A destination ending in ".ZIP" is the archive itself; any other destination is taken as a
    // folder and gets kArchiveDefaultName joined to it.
    return isArchive(directorioDestino) ? base::nativePath(directorioDestino)
                                        : base::joinPath(directorioDestino, kArchiveDefaultName);
}

void TFormaRespaldo::EjecutarClick()
{
    terminado = false;
    copiados.clear();
    // normal wins when both options are on. With neither option on, nothing runs and terminado
    // stays false.
    if (normal)
        backupToFolder();
    else if (comprimido)
        backupToArchive();
}

void TFormaRespaldo::backupToFolder()
{
    base::FileSystem& fs = session().fs;
    const std::string source = directorioFuente, destination = base::nativePath(directorioDestino);
    // Copying a folder onto itself is refused before any directory is created or the lock is
    // taken.
    if (sameFolder(fs, source, destination)) {
        session().message(kMsgSameFolder);
        return;
    }
    if (!fs.isDirectory(destination)) {
        fs.makeDirectories(destination); // a failure ends the command with the system's words
        session().message(destination);
    }
    // The lock is held for all the reads and released before the bar finishes.
    auto lock = holdCompanyLock(fs, source);
    if (!lock) {
        session().message(kMsgCompanyBusy);
        return;
    }
    Progress bar(session(), avance2, kCaption);
    std::vector<std::string> failed;
    for (const std::string& name : backupFiles(fs, source)) {
        // A file that fails to read or write is recorded and the rest go on; finishCopy then names
        // the failures and terminado ends false.
        try {
            std::string bytes = fs.readAll(base::joinPath(source, name));
            auto out = fs.open(base::joinPath(destination, name), base::OpenMode::Create);
            out->writeAt(0, bytes.data(), bytes.size());
            out->sync();
            copiados.push_back(name);
        } catch (const std::exception&) {
            failed.push_back(name);
        }
        // Each file moves the bar by 2, and the later set(100) fills it whatever the file count.
        bar.add(2);
    }
    lock.reset();
    bar.set(100);
    bar.finish();
    finishCopy(failed, kMsgBackupDone);
}

void TFormaRespaldo::backupToArchive()
{
    base::FileSystem& fs = session().fs;
    const std::string source = directorioFuente;
    const std::string path = archivePath();
    const std::string folder = base::parentFolder(path);
    if (!folder.empty() && !fs.isDirectory(folder)) {
        fs.makeDirectories(folder);
        session().message(folder);
    }
    auto lock = holdCompanyLock(fs, source);
    if (!lock) {
        session().message(kMsgCompanyBusy);
        return;
    }
    Progress bar(session(), avance2, kCaption);
    std::vector<ArchiveFile> files;
    std::vector<std::string> names = backupFiles(fs, source);
    for (std::size_t i = 0; i < names.size(); ++i) {
        files.push_back({names[i], fs.readAll(base::joinPath(source, names[i]))});
        // Reading fills only half the bar: with 10 files the last read reaches 10/20, and writing
        // the archive does not move it until set(100).
        bar.setFraction(static_cast<long long>(i + 1), static_cast<long long>(names.size()) * 2);
    }
    // Every file is already in memory, so the lock is released before the archive is written.
    lock.reset();
    try {
        // A write failure is shown and leaves copiados empty and terminado false.
        writeArchive(fs, path, files);
    } catch (const std::exception& e) {
        bar.finish();
        session().message(e.what());
        return;
    }
    for (const ArchiveFile& f : files)
        copiados.push_back(f.name);
    bar.set(100);
    bar.finish();
    session().message(kMsgBackupDone);
    terminado = true;
    close();
}

void TFormaRespaldo::AceptarClick()
{
    terminado = false;
    copiados.clear();
    reindexadas.clear();
    // A ".zip" path is read as an archive only when no directory has that name; otherwise it is
    // restored as a folder.
    if (isArchive(directorioFue) && !session().fs.isDirectory(directorioFue))
        restoreFromArchive();
    else
        restoreFromFolder();
}

void TFormaRespaldo::restoreFromFolder()
{
    base::FileSystem& fs = session().fs;
    const std::string source = base::nativePath(directorioFue), destination = base::nativePath(directorioDes);
    if (!fs.isDirectory(source) || !fs.isDirectory(destination)) {
        session().message(kMsgNoFolders);
        return;
    }
    if (sameFolder(fs, source, destination)) {
        session().message(kMsgSameFolder);
        return;
    }
    // The company tables must close before any destination file is opened exclusively; if they do
    // not, the restore stops before touching the destination.
    if (!closeCompanyTables(session()))
        return;
    Progress bar(session(), avance, kCaption);
    std::set<std::string> emptied; // deleted by the restore and not brought back
    std::vector<std::string> restoredTables;
    HeldFiles held(fs, destination);
    try {
        // Every write up to commit runs inside the transaction. An exception leaves before commit
        // is reached, and the held handles close when held goes out of scope.
        store::Transaction change(fs, destination);
        for (const std::string& name : restoreTableFiles())
            if (base::File* f = held.get(name, false)) {
                f->truncate(0);
                emptied.insert(held.pathOf(name));
            }
        auto copy = [&](const std::string& name) {
            const std::string from = base::resolveCaseInsensitive(fs, source, name);
            if (!fs.exists(from))
                return false;
            replaceContents(*held.get(name, true), fs.readAll(from));
            // A file that was copied is no longer removed. The keys in emptied are resolved paths,
            // so case differences in the names do not matter.
            emptied.erase(held.pathOf(name));
            copiados.push_back(name);
            return true;
        };
        for (const std::string& name : restoreIndexFiles()) {
            // An index the source does not bring is not kept either: it belongs to other data.
            if (!copy(name))
                if (base::File* f = held.get(name, false)) {
                    f->truncate(0);
                    emptied.insert(held.pathOf(name));
                }
            // Each of the 17 index files moves the bar by 5, so the indexes alone reach 85. The
            // tables do not move it, and set(100) follows.
            bar.add(5);
        }
        // Only the .dbf tables go on to the index repair; the .db detail files are copied but not
        // rebuilt.
        for (const std::string& name : restoreTableFiles())
            if (copy(name) && hasExtension(name, ".dbf"))
                restoredTables.push_back(name);
        change.commit();
        held.release();
    } catch (const InUse& busy) {
        bar.finish();
        session().message(kMsgTableInUse1 + busy.name + kMsgTableInUse2);
        return;
    } catch (const std::exception& e) {
        bar.finish();
        session().message(e.what());
        return;
    }
    // Files that were emptied and not brought back are deleted only after a successful commit, for
    // example a destination vendedor.dbf that the source lacks.
    for (const std::string& path : emptied)
        if (fs.exists(path))
            fs.remove(path);
    bar.set(100);
    bar.finish();
    // terminado reports the index repair, not the copy: a failed rebuild leaves it false even
    // though the files were restored, and the done message shows either way.
    terminado = repairIndexes(restoredTables);
    session().message(kMsgRestoreDone);
}

void TFormaRespaldo::restoreFromArchive()
{
    base::FileSystem& fs = session().fs;
    const std::string destination = base::nativePath(directorioDes);
    std::vector<ArchiveFile> files;
    try {
        // The archive is read and verified before the destination is checked or any table is
        // closed; a bad archive ends the command with its error.
        files = readVerifiedArchive(fs, base::nativePath(directorioFue));
    } catch (const std::exception& e) {
        session().message(e.what());
        return;
    }
    if (!fs.isDirectory(destination)) {
        session().message(kMsgNoFolders);
        return;
    }
    if (!closeCompanyTables(session()))
        return;
    Progress bar(session(), avance, kCaption);
    std::vector<std::string> restoredTables;
    HeldFiles held(fs, destination);
    try {
        store::Transaction change(fs, destination);
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Unlike the folder restore, nothing is truncated beforehand: only the files the
            // archive holds are replaced, and other destination files stay as they were.
            replaceContents(*held.get(files[i].name, true), files[i].bytes);
            copiados.push_back(files[i].name);
            if (hasExtension(files[i].name, ".dbf"))
                restoredTables.push_back(files[i].name);
            bar.setFraction(static_cast<long long>(i + 1), static_cast<long long>(files.size()));
        }
        change.commit();
        held.release();
    } catch (const InUse& busy) {
        bar.finish();
        session().message(kMsgTableInUse1 + busy.name + kMsgTableInUse2);
        return;
    } catch (const std::exception& e) {
        bar.finish();
        session().message(e.what());
        return;
    }
    bar.finish();
    terminado = repairIndexes(restoredTables);
    session().message(kMsgRestoreDone);
}

bool TFormaRespaldo::repairIndexes(const std::vector<std::string>& tables)
{
    base::FileSystem& fs = session().fs;
    const std::string folder = base::nativePath(directorioDes);
    std::set<std::string> restored;
    for (const std::string& t : tables)
        restored.insert(base::toLowerAscii(t));
    std::vector<IndexLine> lines;
    // The folder's own list is used when it has one, and the program's catalogue otherwise. Either
    // way, only lines of restored tables are kept.
    for (const IndexLine& l : readIndexList(fs, folder).value_or(catalogueIndexLines()))
        if (restored.count(base::toLowerAscii(l.table)))
            lines.push_back(l);
    std::vector<bool> present = checkTags(fs, folder, lines);
    std::set<std::string> incomplete;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!present[i])
            incomplete.insert(base::toLowerAscii(lines[i].table));
    // A table with any tag missing is rebuilt whole with every one of its lines, and tables whose
    // tags are all present are skipped. The first failure ends the repair.
    for (const TableLines& group : groupByTable(lines)) {
        if (!incomplete.count(base::toLowerAscii(group.table)))
            continue;
        RebuildResult r = rebuildTable(fs, folder, group.table, tagsOf(group.lines));
        if (!r.ok()) {
            session().message(kMsgIndexError + group.table);
            return false;
        }
        reindexadas.push_back(group.table);
    }
    return true;
}

void TFormaRespaldo::BitBtn5Click()
{
    base::FileSystem& fs = session().fs;
    terminado = false;
    copiados.clear();
    const std::string data = session().dataFolder();
    const std::string target = base::nativePath(directorio2);
    if (sameFolder(fs, data, target)) {
        session().message(kMsgSameFolder);
        return;
    }
    Progress bar(session(), avance4, kCaption);
    std::vector<std::string> failed;
    for (const std::string& name : listTables(fs, data)) {
        // The target folder is created only when there is at least one table to copy, so an empty
        // data folder creates nothing.
        if (!fs.isDirectory(target))
            fs.makeDirectories(target);
        try {
            store::OpenOptions readOnly;
            readOnly.readOnly = true;
            auto source = store::openTable(fs, data, name, readOnly);
            store::TableDef def = source->definition();
            def.indexes.clear(); // the reindexing builds the new company's index
            auto copy = store::createTable(fs, target, name, def);
            source->first();
            if (!source->eof()) {
                copy->append();
                // Fields that are blank in the source are not written, so the copy keeps its own
                // blank value for them.
                for (int i = 0; i < static_cast<int>(source->fields().size()); ++i)
                    if (!source->isBlank(i))
                        store::copyFieldValue(*source, i, *copy, i);
                copy->post();
            }
            copy->close();
            copiados.push_back(name);
        } catch (const std::exception&) {
            failed.push_back(name);
        }
        bar.add(4);
    }
    bar.finish();
    finishCopy(failed, kMsgCreateDone);
}

void TFormaRespaldo::finishCopy(const std::vector<std::string>& failed, const std::string& done)
{
    // A copy that misses a file must say so: it would be found out only when it is needed.
    if (!failed.empty()) {
        std::string list;
        // Failures "a.dbf" and "b.mdx" give "a.dbf, b.mdx" after kMsgNotCopied.
        for (const std::string& n : failed)
            list += (list.empty() ? "" : ", ") + n;
        session().message(kMsgNotCopied + list);
    }
    session().message(done);
    // terminado is true only when nothing failed. The done message is shown either way, and the
    // window closes.
    terminado = failed.empty();
    close();
}

void TFormaRespaldo::BitBtn1Click()
{
    close();
}
void TFormaRespaldo::BitBtn2Click()
{
    close();
}
void TFormaRespaldo::BitBtn6Click()
{
    close();
}

} // namespace maintenance
