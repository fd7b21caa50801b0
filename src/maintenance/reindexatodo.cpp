/*
 * Runs the maintenance screen for one data folder, whose handlers share the folder path, the
 * working definition lines and the missing-tags list. FormCreate fills the folder, the definitions
 * and the start-up options. The first activation of a showing runs the check, rebuilds the
 * incomplete tables if the company tables close, and reloads the definitions. Every rebuild goes
 * through rebuild, which groups the lines by table, and each handler first needs
 * closeCompanyTables to succeed; reconstruidas and temporalesBorradas keep what was done.
 */
#include "maintenance/reindexatodo.h"

#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "maintenance/common.h"
#include "maintenance/rebuild.h"
#include "maintenance/verifica.h"
#include "shell/keycodes.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"

#include <algorithm>
#include <memory>
#include <set>

namespace maintenance {

TFormaReindexaTodo::TFormaReindexaTodo(shell::Session& session) : shell::Window(session, kClassName, kCaption)
{}

void TFormaReindexaTodo::FormCreate()
{
    editRuta = session().dataFolder();
    loadDefinitions();
    tablas = listTables(session().fs, editRuta);
    auto lines =
        config::readTextLines(session().fs, base::resolveCaseInsensitive(session().fs, editRuta, kOptionFileName));
    // An option is on only when its line is exactly "S". A missing or short file leaves the later
    // options off, so a two-line file leaves respaldarAlFinal false.
    auto line = [&](std::size_t n) { return lines && lines->size() > n && (*lines)[n] == "S"; };
    reindexarAlInicio = line(0);
    respaldarAlInicio = line(1);
    respaldarAlFinal = line(2);
}

void TFormaReindexaTodo::FormActivate()
{
    // m_showing stays set until BitBtn3Click clears it, so later activations of the same showing
    // do not repeat the check and the rebuild.
    if (m_showing)
        return;
    m_showing = true;
    FormShow();
}

void TFormaReindexaTodo::loadDefinitions()
{
    base::FileSystem& fs = session().fs;
    if (auto lines = readIndexList(fs, editRuta)) {
        definiciones = *lines;
        return;
    }
    // A folder without its list is rebuilt from the program's own tags for the tables it has.
    definiciones.clear();
    for (const IndexLine& l : catalogueIndexLines())
        if (fs.exists(base::resolveCaseInsensitive(fs, editRuta, l.table)))
            definiciones.push_back(l);
}

void TFormaReindexaTodo::FormShow()
{
    BitBtn6Click();
    // The check runs first because it fills faltantes from the current definitions. When nothing
    // is missing, the company tables are never closed.
    if (!faltantes.empty() && closeCompanyTables(session()))
        rebuildIncomplete();
    loadDefinitions();
}

bool TFormaReindexaTodo::rebuild(const std::vector<IndexLine>& lines)
{
    base::FileSystem& fs = session().fs;
    Progress bar(session(), avance, kCaption);
    std::size_t done = 0;
    for (const TableLines& group : groupByTable(lines)) {
        estado = group.table;
        RebuildResult r = rebuildTable(fs, editRuta, group.table, tagsOf(group.lines));
        done += group.lines.size();
        // Progress counts lines, not tables: after a 3-line table out of 10 lines the bar stands
        // at 3/10, even when that table failed.
        bar.setFraction(static_cast<long long>(done), static_cast<long long>(lines.size()));
        if (r.outcome == RebuildResult::Outcome::BadTag) {
            // The table keeps the index it had; the next table goes on.
            const auto& line = std::find_if(group.lines.begin(), group.lines.end(),
                                            [&](const IndexLine& l) { return base::equalsIgnoreCase(l.tag, r.tag); });
            // The message uses the matching definition line's tag and expression. When no line
            // matches the tag the result reports, the result's own tag and key are shown.
            session().message(std::string(kMsgTagFailed) + (line != group.lines.end() ? line->tag : r.tag) + " " +
                              (line != group.lines.end() ? line->expression() : r.key));
            continue;
        }
        // Any failure other than a bad tag ends the whole run; the tables rebuilt before it stay
        // listed in reconstruidas.
        if (!r.ok()) {
            bar.finish();
            session().message(kMsgIndexError + group.table);
            estado.clear();
            return false;
        }
        reconstruidas.push_back(group.table);
    }
    estado.clear();
    return true;
}

bool TFormaReindexaTodo::rebuildIncomplete()
{
    // Table names are compared in lower case, so a missing tag on "CLIENTE.DBF" selects every line
    // of "cliente.dbf".
    std::set<std::string> incomplete;
    for (const IndexLine& l : faltantes)
        incomplete.insert(base::toLowerAscii(l.table));
    std::vector<IndexLine> lines;
    for (const IndexLine& l : definiciones)
        if (incomplete.count(base::toLowerAscii(l.table)))
            lines.push_back(l);
    return rebuild(lines);
}

void TFormaReindexaTodo::BitBtn2Click()
{
    loadDefinitions();
    if (!closeCompanyTables(session()))
        return;
    rebuild(definiciones);
}

void TFormaReindexaTodo::BitBtn6Click()
{
    faltantes.clear();
    // checkTags gives one flag per definition line, in the same order, and the loop pairs them by
    // index.
    std::vector<bool> present = checkTags(session().fs, editRuta, definiciones);
    for (std::size_t i = 0; i < definiciones.size(); ++i)
        if (!present[i])
            faltantes.push_back(definiciones[i]);
}

void TFormaReindexaTodo::BitBtn7Click()
{
    if (faltantes.empty() || !closeCompanyTables(session()))
        return;
    rebuildIncomplete();
}

void TFormaReindexaTodo::BitBtn5Click()
{
    base::FileSystem& fs = session().fs;
    for (const std::string& name : listTables(fs, editRuta)) {
        // Only names that start with an underscore count as temporary. A failed delete is shown,
        // and the loop goes on to the next name.
        if (name.empty() || name[0] != '_')
            continue;
        estado = name;
        try {
            fs.remove(base::joinPath(editRuta, name));
            temporalesBorradas.push_back(name);
        } catch (const std::exception& e) {
            session().message(e.what());
        }
    }
    estado.clear();
    tablas = listTables(fs, editRuta);
}

void TFormaReindexaTodo::BitBtn10Click()
{
    // A screen created here is owned by created and destroyed when the handler returns; a screen
    // already registered is reused.
    std::unique_ptr<shell::Window> created;
    shell::Window* screen = session().registry().find(shell::win::kVerificaRegistros);
    if (!screen) {
        created = session().registry().create(shell::win::kVerificaRegistros);
        screen = created.get();
    }
    auto* verification = dynamic_cast<TFormaVerificaRegistros*>(screen);
    if (!verification)
        return;
    if (!closeCompanyTables(session()))
        return;
    verification->edit1 = editRuta;
    // tag is reset so that only a run of the verification, which sets it to 1, leads to the full
    // rebuild below; cancelling leaves it 0.
    verification->tag = 0;
    session().showModal(*verification);
    if (verification->tag == 1) {
        loadDefinitions();
        rebuild(definiciones);
    }
}

void TFormaReindexaTodo::EditRutaExit()
{
    tablas = listTables(session().fs, editRuta);
}

void TFormaReindexaTodo::FormKeyDown(int key)
{
    if (key == shell::key::kF12)
        listasVisibles = true;
    else if (key == shell::key::kF11)
        listasVisibles = false;
}

void TFormaReindexaTodo::BitBtn1Click()
{
    std::vector<std::string> unreadable;
    definiciones = readDefinitions(session().fs, editRuta, unreadable);
    for (const std::string& name : unreadable)
        session().message(kMsgCannotRead + name);
}

void TFormaReindexaTodo::BitBtn4Click()
{
    writeIndexList(session().fs, editRuta, definiciones);
}

void TFormaReindexaTodo::BitBtn3Click()
{
    m_showing = false;
    close();
}

} // namespace maintenance
