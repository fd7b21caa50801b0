/*
 * Verifies each table of the folder in edit1 in three passes. First, each file is opened read-only
 * to find the ones that fail. Next, each failing header is patched to clear an index flag under an
 * exclusive handle inside a transaction. Last, every field of every record is read. The results go
 * to fallidas, noLeidas and registrosLeidos, and tag tells the caller whether a run took place (1)
 * or was cancelled (0).
 */
#include "maintenance/verifica.h"

#include "base/fs.h"
#include "base/path.h"
#include "maintenance/common.h"
#include "maintenance/headerpatch.h"
#include "maintenance/rebuild.h"
#include "shell/session.h"
#include "store/dbftable.h"
#include "store/transaction.h"

namespace maintenance {

TFormaVerificaRegistros::TFormaVerificaRegistros(shell::Session& session) : shell::Window(session, kClassName, kCaption)
{}

void TFormaVerificaRegistros::FormActivate()
{
    archivos = listTables(session().fs, edit1);
}

void TFormaVerificaRegistros::BitBtn4Click()
{
    // tag is set before any work, so the caller sees 1 even when tables fail to read.
    tag = 1;
    base::FileSystem& fs = session().fs;
    archivos = listTables(fs, edit1);
    fallidas.clear();
    noLeidas.clear();
    registrosLeidos = 0;
    store::OpenOptions readOnly;
    readOnly.readOnly = true;
    for (const std::string& name : archivos) {
        try {
            store::openDbfTable(fs, base::joinPath(edit1, name), readOnly)->close();
        } catch (const std::exception&) {
            fallidas.push_back(name);
        }
    }
    for (const std::string& name : fallidas) {
        try {
            // Held exclusively and written all or nothing, as every repair of the company is.
            store::Transaction change(fs, edit1);
            auto held = fs.openExclusive(base::joinPath(edit1, name), base::OpenMode::ReadWrite);
            // A table held by someone else is skipped with no patch and no message.
            if (!held)
                continue;
            clearIndexFlags(*held, HeaderFlag::KeepOnLevel7);
            held.reset();
            change.commit();
        } catch (const std::exception&) {
            // The next table is patched; this one is read below as far as it goes.
        }
    }
    for (const std::string& name : archivos) {
        label1 = "Tabla  " + name;
        Progress bar(session(), progreso, label1);
        std::int64_t number = 0;
        try {
            auto t = store::openDbfTable(fs, base::joinPath(edit1, name), readOnly);
            // total is the record count taken at open, and the bar's fraction is measured against
            // it.
            const std::int64_t total = t->recordCount();
            const int fields = static_cast<int>(t->fields().size());
            for (t->first(); !t->eof(); t->next()) {
                ++number;
                for (int f = 0; f < fields; ++f)
                    (void)t->getText(f);
                ++registrosLeidos;
                label2 = "Registro " + std::to_string(number);
                bar.setFraction(number, total);
            }
            bar.set(100);
        } catch (const std::exception& e) {
            // number + 1 is the record that failed: a table that fails to open records 1, and one
            // that fails after 40 records records 41.
            noLeidas.push_back({name, number + 1, e.what()});
        }
    }
    close();
}

void TFormaVerificaRegistros::BitBtn5Click()
{
    tag = 0;
    close();
}

} // namespace maintenance
