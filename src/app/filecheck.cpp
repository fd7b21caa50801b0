/*
 * Checks after a login that the scratch tables exist in the program folder, and that the company
 * tables and their indexes exist in the data folder. checkFiles only gathers what is missing and
 * shows nothing. runFileCheck turns the result into messages through the session.
 */
#include "app/filecheck.h"

#include "app/session.h"
#include "base/fs.h"
#include "base/path.h"

namespace app {

namespace {
bool existsIn(Session& s, const std::string& folder, const std::string& name)
{
    return s.fs.exists(base::resolveCaseInsensitive(s.fs, folder, name));
}
} // namespace

const std::vector<std::string>& fileCheckTables()
{
    static const std::vector<std::string> tables = {
        "Cliente",  "Comovinv", "Comprasd", "Comprase", "Concepto", "Cotizacd", "Cotizaci", "Credito", "CreditoD",
        "Cucobrar", "Cuepagar", "Devoluc",  "DevolucD", "Facturad", "Facturae", "Inventar", "Movinven", "Multialm",
        "Numserie", "Pedido",   "Pedidod",  "Poventas", "Proveedo", "Remisiod", "Remision", "Vendedor"};
    return tables;
}

const std::vector<std::string>& indexedFileCheckTables()
{
    // These three tables are checked for their .dbf only and never for a .mdx index. The filtered
    // list keeps the order of fileCheckTables and is built once, on first call.
    static const std::vector<std::string> tables = [] {
        std::vector<std::string> out;
        for (const std::string& t : fileCheckTables())
            if (t != "Multialm" && t != "Numserie" && t != "Poventas")
                out.push_back(t);
        return out;
    }();
    return tables;
}

FileCheckResult checkFiles(Session& session)
{
    FileCheckResult result;
    std::string program = session.programFolder();
    for (const char* scratch : {"Deta", "Detacomp", "Detaminv"})
        if (!existsIn(session, program, std::string(scratch) + ".db"))
            result.missingScratch.push_back(scratch);

    std::string data = session.dataFolder();
    for (const std::string& table : fileCheckTables())
        if (!existsIn(session, data, table + ".dbf"))
            result.collected += "El Archivo " + table + ".dbf No Existe Revise su Configuración\r";
    // The message names ".dbf" also for a missing index file, as users know it.
    for (const std::string& table : indexedFileCheckTables())
        if (!existsIn(session, data, table + ".mdx"))
            result.collected += "El Archivo " + table + ".dbf No Existe Revise su Configuración\r";
    return result;
}

void runFileCheck(Session& session)
{
    FileCheckResult result = checkFiles(session);
    for (const std::string& name : result.missingScratch)
        session.message("El Archivo \"" + name + "\" No Existe Revise su Configuración");
    // Each missing scratch table gets its own message. The company files share one message, which
    // is followed by a general advice message.
    if (!result.collected.empty()) {
        session.message(result.collected);
        session.message("Uno o Más Archivos no se Encuentran Revise su Carpeta o Directorio de Trabajo");
    }
}

} // namespace app
