/*
 * Checks, after a login, the files that the program and the open company need. The program folder
 * must hold three scratch tables, and the data folder must hold each company table and each
 * production index. checkFiles collects what is missing into a FileCheckResult without showing
 * anything. runFileCheck turns that result into messages.
 */
#include "program/filecheck.h"

#include "base/fs.h"
#include "base/path.h"
#include "shell/session.h"
#include "store/catalog.h"

namespace program {

namespace {
bool existsIn(shell::Session& s, const std::string& folder, const std::string& name)
{
    // The name is resolved ignoring letter case, so a file named "DETA.DB" satisfies "Deta.db".
    return s.fs.exists(base::resolveCaseInsensitive(s.fs, folder, name));
}
} // namespace

FileCheckResult checkFiles(shell::Session& session)
{
    FileCheckResult result;
    std::string program = session.programFolder();
    for (const char* scratch : {"Deta", "Detacomp", "Detaminv"})
        if (!existsIn(session, program, std::string(scratch) + ".db"))
            result.missingScratch.push_back(scratch);

    std::string data = session.dataFolder();
    for (const store::TableSpec* table : store::fileCheckTables())
        if (!existsIn(session, data, table->baseName() + ".dbf"))
            result.collected += "El Archivo " + table->baseName() + ".dbf No Existe Revise su Configuración\r";
    // The message names ".dbf" also for a missing index file, as users know it.
    for (const store::TableSpec* table : store::indexedFileCheckTables())
        if (!existsIn(session, data, table->baseName() + ".mdx"))
            result.collected += "El Archivo " + table->baseName() + ".dbf No Existe Revise su Configuración\r";
    return result;
}

void runFileCheck(shell::Session& session)
{
    FileCheckResult result = checkFiles(session);
    // Each missing scratch table gets its own message. The company files get one combined message
    // and a summary, shown only when at least one is missing.
    for (const std::string& name : result.missingScratch)
        session.message("El Archivo \"" + name + "\" No Existe Revise su Configuración");
    if (!result.collected.empty()) {
        session.message(result.collected);
        session.message("Uno o Más Archivos no se Encuentran Revise su Carpeta o Directorio de Trabajo");
    }
}

} // namespace program
