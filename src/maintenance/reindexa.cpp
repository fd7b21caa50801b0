/*
 * A maintenance window with one check box per group of company tables and two commands. Reindexing
 * rebuilds each ticked group's tables with the catalogue's tags. Purging, after the administrator
 * key, deletes masters with a zero balance and settled account entries with their documents, all
 * inside one company transaction. Both commands first make every window close its company tables,
 * and both report through `estado`, the progress field `avance` and session messages. `marcados`
 * holds one flag per entry of groups(), in its order.
 */
#include "maintenance/reindexa.h"

#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "maintenance/common.h"
#include "maintenance/rebuild.h"
#include "shell/session.h"
#include "store/catalog.h"
#include "store/keyexpr.h"
#include "store/transaction.h"

#include <cmath>
#include <optional>

namespace maintenance {

const std::vector<TFormaReindexa::Group>& TFormaReindexa::groups()
{
    static const std::vector<Group> list = {
        {"CheckBox1", "Clientes", {"CLIENTE"}},
        {"CheckBox2", "Proveedores", {"PROVEEDO"}},
        {"CheckBox3", "Vendedores", {"VENDEDOR"}},
        {"CheckBox4", "Recepción de Compras", {"COMPRASD", "COMPRASE", "COMPOBS"}},
        {"CheckBox15", "Ordenes de Compras", {"ORDENDET", "ORDENCOM"}},
        {"CheckBox16", "Devoluciones", {"DEVOLDET", "DevolCom"}},
        {"CheckBox5", "Facturas", {"FACTURAD", "FACTURAE", "FACTUOBS"}},
        {"CheckBox10", "Remisiones", {"REMISIOD", "REMISION"}},
        {"CheckBox11", "Pedidos", {"PEDIDOD", "PEDIDO"}},
        {"CheckBox12", "Cotizaciones", {"COTIZACD", "COTIZACI"}},
        {"CheckBox13", "Notas de Crédito", {"CREDITOD", "CREDITO"}},
        {"CheckBox14", "Devoluciones", {"DEVOLUCD", "DEVOLUC"}},
        {"CheckBox6", "Inventario", {"INVENTAR"}},
        {"CheckBox7", "Cuentas por Cobrar", {"CUCOBRAR"}},
        {"CheckBox8", "Cuentas por Pagar", {"CUEPAGAR"}},
        {"CheckBox9", "Catálogos", {"COMOVINV", "CONCEPTO"}},
        {"CheckBox17", "Movimientos al Inventario", {"Movinven"}},
    };
    return list;
}

TFormaReindexa::TFormaReindexa(shell::Session& session)
    : shell::Window(session, kClassName, kCaption), marcados(groups().size(), false)
{}

void TFormaReindexa::BotonReindexaClick()
{
    int ticked = 0;
    for (bool b : marcados)
        ticked += b ? 1 : 0;
    // Nothing ticked, or a window that keeps its tables, ends the command before anything is
    // touched.
    if (ticked == 0 || !closeCompanyTables(session()))
        return;
    const std::string folder = session().dataFolder();
    Progress bar(session(), avance, kCaption);
    for (std::size_t g = 0; g < groups().size(); ++g) {
        if (!marcados[g])
            continue;
        for (const char* name : groups()[g].tables) {
            // The tags are the program's own for the table: every tag its windows rely on, so
            // that a rebuilt table never lacks one.
            const store::TableSpec* spec = store::findTable(name);
            // A name the catalogue lacks is tried as the name plus ".dbf", with no tags.
            std::string file = spec ? spec->fileName : std::string(name) + ".dbf";
            estado = name;
            RebuildResult r =
                rebuildTable(session().fs, folder, file, spec ? spec->tags : std::vector<store::IndexDef>{});
            if (r.outcome == RebuildResult::Outcome::BadTag)
                session().message(std::string("Fallo en") + r.tag + " " + r.key);
            else if (!r.ok())
                session().message(kMsgTableInUse1 + std::string(name) + kMsgTableInUse2);
        }
        // Each ticked group adds an equal share in integer steps: with 3 ticked, each adds 33,
        // reaching 99 before the bar is hidden.
        bar.add(100 / ticked);
    }
    estado.clear();
    bar.finish();
    session().message(kMsgFinished);
}

namespace {

// The key of the table's current tag for a number read as text: a number for numeric keys, the
// text itself otherwise.
store::Value keyFor(const store::Table& t, const std::string& tag, const std::string& text)
{
    // Only the named tag decides; when it is absent, or its key is not numeric, the text itself is
    // the key. For a numeric key std::stod throws on text that is not a number, which ends the
    // purge before its commit.
    for (const store::IndexDef& d : t.indexes()) {
        if (!base::equalsIgnoreCase(d.tag, tag))
            continue;
        if (store::KeyExpression::parse(d.expression, t.fields()).type() == 'N')
            return std::stod(text);
    }
    return text;
}

bool isZero(double amount)
{
    // Half a cent is the tolerance: 0.004 counts as zero, 0.005 does not.
    return std::fabs(amount) < 0.005;
}

// One kind of settled account. Its entries are those of `table` whose kind field holds one of
// `kinds`, whose balance is zero and whose applied date is set and not after the process date
// (strictly before it when onProcessDate is false). Their numbers are then deleted from each table
// of `deleteFrom` under its tag.
struct Settled
{
    const char* group; // the box caption
    const char* table; // where the settled entries are
    const char* tag;   // its tag
    const char* kindField;
    std::vector<const char*> kinds;
    const char* balance;
    const char* applied;
    bool onProcessDate; // an entry applied on the process date itself counts
    const char* number;
    std::vector<std::pair<const char*, const char*>> deleteFrom; // table, tag
};

const std::vector<Settled>& settledAccounts()
{
    static const std::vector<Settled> list = {
        {"Cuentas por Cobrar",
         "CuCobrar.dbf",
         "ICUECOB",
         "TIMOV_CC",
         {"1", "2"},
         "SALDO_CC",
         "FEAPL_CC",
         true,
         "NUFAC_CC",
         {{"CuCobrar.dbf", "ICUECOB"}, {"FacturaE.dbf", "INUMENC"}, {"FacturaD.dbf", "CLDOC_FD"}}},
        {"Cuentas por Pagar",
         "CuePagar.dbf",
         "NUCOM",
         "TIMOV_CP",
         {"51"},
         "SALDO_CP",
         "FEAPL_CP",
         false,
         "NUCOM_CP",
         {{"Cuepagar.dbf", "NUCOM"}, {"ComprasE.dbf", "ICOMENC"}, {"ComprasD.dbf", "ICOMDET"}}},
    };
    return list;
}

} // namespace

void TFormaReindexa::BotonCompactaClick()
{
    int outcome = askAdministratorKey(session());
    // A wrong key is told to the user; a cancelled one returns quietly.
    if (outcome == 0)
        session().message(kMsgNoAccess);
    if (outcome != 1)
        return;
    purge();
}

void TFormaReindexa::purge()
{
    if (!closeCompanyTables(session()))
        return;
    base::FileSystem& fs = session().fs;
    const std::string folder = session().dataFolder();
    const std::string programFolder = session().programFolder();
    std::optional<base::Date> processDate;
    // Without a process date no settled entry qualifies, so the number lists stay empty.
    if (!fechaProceso.empty())
        processDate = base::parseDateText(fechaProceso);
    deleted.clear();
    Progress bar(session(), avance, kCaption);
    // Groups are matched by caption, so any ticked box with that caption counts.
    auto ticked = [&](const char* caption) {
        for (std::size_t g = 0; g < groups().size(); ++g)
            if (marcados[g] && std::string(groups()[g].caption) == caption)
                return true;
        return false;
    };
    auto open = [&](const std::string& name, const std::string& tag) {
        store::OpenOptions options;
        options.tag = tag;
        return store::openTable(fs, folder, name, options);
    };
    try {
        // Every deletion of the purge reaches the files together, or none does.
        store::Transaction change(fs, folder);
        const std::pair<const char*, std::pair<const char*, const char*>> masters[] = {
            {"Clientes", {"Cliente.dbf", "SALDO_C"}}, {"Proveedores", {"Proveedo.dbf", "SALDO_P"}}};
        for (const auto& [caption, file] : masters) {
            if (!ticked(caption))
                continue;
            auto t = open(file.first, "");
            t->first();
            // The cursor moves on only for records that are kept; each removed record is logged as
            // the file name and record number.
            while (!t->eof()) {
                if (isZero(t->number(file.second))) {
                    deleted.push_back(std::string(file.first) + " " + std::to_string(t->recNo()));
                    t->remove();
                } else {
                    t->next();
                }
            }
        }
        for (const Settled& s : settledAccounts()) {
            if (!ticked(s.group))
                continue;
            std::vector<std::string> numbers;
            {
                auto t = open(s.table, s.tag);
                for (t->first(); !t->eof(); t->next()) {
                    bool kind = false;
                    for (const char* k : s.kinds)
                        kind = kind || t->text(s.kindField) == k;
                    if (!kind || !processDate || !isZero(t->number(s.balance)) ||
                        t->isBlank(t->fieldIndexOrThrow(s.applied)))
                        continue;
                    long applied = base::julianDay(t->date(s.applied));
                    long limit = base::julianDay(*processDate);
                    // Cuentas por Cobrar counts an entry applied on the process date itself;
                    // Cuentas por Pagar needs it to be earlier.
                    if (s.onProcessDate ? applied <= limit : applied < limit) {
                        numbers.push_back(t->text(s.number));
                        estado = "cuenta " + numbers.back();
                    }
                }
            }
            // The chosen numbers are written to the program folder before any document is deleted.
            config::writeTextLines(fs, base::joinPath(programFolder, kPurgeFileName), numbers);
            estado = "termino";
            for (const auto& [name, tag] : s.deleteFrom) {
                auto t = open(name, tag);
                for (const std::string& number : numbers) {
                    estado = "borrando cuenta " + number;
                    store::Value key = keyFor(*t, tag, number);
                    // The search repeats until no record with the key is found, so an account with
                    // three entries logs three lines.
                    while (t->findKey(key)) {
                        deleted.push_back(std::string(name) + " " + number);
                        t->remove();
                    }
                }
            }
        }
        // Only here do the deletions reach the files; any exception above skips this line, and the
        // purge shows its message instead.
        change.commit();
    } catch (const std::exception& e) {
        estado.clear();
        bar.finish();
        session().message(e.what());
        return;
    }
    estado.clear();
    bar.set(100);
    bar.finish();
    session().message(kMsgFinished);
}

void TFormaReindexa::BitBtn3Click()
{
    close();
}

} // namespace maintenance
