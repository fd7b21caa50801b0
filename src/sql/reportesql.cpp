/*
 * Runs the SQL report window. The person picks a listed table, whose catalogue fields fill the
 * field list, and "Nuevo" lays out a Select ... From text in codigo. Double-clicking fields adds
 * them to that text and their descriptions as column titles. Running translates the Spanish
 * keywords and hands the text to a new Engine, whose rows resultado pages, marks, prints and
 * exports. Query texts are saved to and loaded from .sql files in the report folder, whose name
 * list FormActivate rebuilds.
 */
#include "sql/reportesql.h"

#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "shell/session.h"
#include "sql/keywords.h"

#include <algorithm>

namespace sql {

const std::vector<SqlTable>& sqlTables()
{
    static const std::vector<SqlTable> tables = {
        {"Clientes", "cliente.dbf"},
        {"Proveedores", "proveedo.dbf"},
        {"Vendedores", "vendedor.dbf"},
        {"Facturación", "facturae.dbf"},
        {"Facturación Detallada", "facturad.DBF"},
        {"Compras", "comprase.dbf"},
        {"Cuentas x Cobrar", "CuCobrar.dbf"},
        {"Cuentas x Pagar", "CuePagar.dbf"},
        {"Inventario", "inventar.dbf"},
        {"Movimientos al Inventario", "Movinven.DBF"},
    };
    return tables;
}

namespace {
bool endsWithIgnoreCase(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && base::equalsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}
} // namespace

TFormaSQL::TFormaSQL(shell::Session& session) : Window(session, shell::win::kSQL, "Reporteador SQL")
{}

void TFormaSQL::FormCreate()
{
    resultado.titles.clear();
}

std::string TFormaSQL::reportFolder()
{
    return base::joinPath(session().programFolder(), "report");
}

void TFormaSQL::FormActivate()
{
    archivo.clear();
    base::FileSystem& fs = session().fs;
    std::string folder = base::resolveCaseInsensitive(fs, session().programFolder(), "report");
    if (!fs.isDirectory(folder))
        return;
    // Only names ending in .sql, in any letter case, are listed, sorted by byte order so upper
    // case sorts before lower; a missing folder leaves the list empty.
    for (const auto& name : fs.list(folder))
        if (endsWithIgnoreCase(name, ".sql"))
            archivo.push_back(name);
    std::sort(archivo.begin(), archivo.end());
}

std::string TFormaSQL::chosenFile() const
{
    // An item out of range, such as -1 for no choice, gives no file.
    if (nombreTabla < 0 || nombreTabla >= static_cast<int>(sqlTables().size()))
        return "";
    return sqlTables()[static_cast<std::size_t>(nombreTabla)].file;
}

void TFormaSQL::ArchivoSQL(int item)
{
    nombreTabla = item;
    tablaFiltros.clear();
    std::string file = chosenFile();
    if (file.empty())
        return;
    // Each catalogue entry becomes a row holding the entry and two empty strings.
    for (auto& entry : catalogueEntries(session(), file))
        tablaFiltros.push_back({std::move(entry), "", ""});
}

void TFormaSQL::BitBtn2Click()
{
    resultado.marks.assign(kMaxColumns, ' ');
    resultado.titles.clear();
    // The three empty lines between Select and From are the room that field picking fills; the
    // From line names the file by its path in the data folder, in double quotes.
    codigo = {"Select", "", "", ""};
    std::string file = chosenFile();
    codigo.push_back("From \"" + session().dataFolder() + "\\" + file + "\"");
}

void TFormaSQL::TablaFiltrosDblClick(int row)
{
    if (row < 1 || row > static_cast<int>(tablaFiltros.size()))
        return;
    // Only a query laid out by "Nuevo" has room for fields above its From line.
    int n = static_cast<int>(codigo.size());
    if (n < 3)
        return;
    if (static_cast<int>(resultado.titles.size()) >= kMaxColumns) {
        session().message("No se pueden agregar más de " + std::to_string(kMaxColumns) + " campos");
        return;
    }
    const FieldRow& r = tablaFiltros[static_cast<std::size_t>(row - 1)];
    std::string& before = codigo[static_cast<std::size_t>(n - 3)];
    if (!before.empty())
        before += ",";
    codigo.insert(codigo.begin() + (n - 2), r.field.name);
    resultado.titles.push_back(r.field.description);
}

void TFormaSQL::BitBtn1Click()
{
    resultado.close();
    // The untranslated lines stay in codigo, so a saved query keeps its Spanish words; each
    // translated line is ended with a newline.
    traduccion = translateLines(codigo);
    std::string text;
    for (const auto& l : traduccion)
        text += l + "\n";
    try {
        // A new engine is made for each run.
        resultado.run(std::make_unique<Engine>(session().fs, session().dataFolder()), text);
    } catch (const Error& e) {
        // The result stays closed.
        session().message(e.what());
    }
}

void TFormaSQL::BotonSiguienteClick()
{
    resultado.next();
}

void TFormaSQL::BotonAnteriorClick()
{
    resultado.prior();
}

void TFormaSQL::DBGrid1TitleClick(int column)
{
    resultado.markColumn(session(), column);
}

void TFormaSQL::BitBtn3Click()
{
    resultado.print(session(), "reporte SQL", CellStyle::ByMark);
}

void TFormaSQL::BitBtn4Click(const std::string& path)
{
    if (!resultado.isOpen() || path.empty())
        return;
    try {
        resultado.exportTo(path);
    } catch (const std::exception& e) {
        session().message(e.what());
    }
}

void TFormaSQL::BitBtn5Click(const std::string& path)
{
    if (path.empty())
        return;
    try {
        // A missing parent folder is created before the lines are written; on success the list of
        // saved names is rebuilt.
        std::string folder = base::parentFolder(path);
        if (!folder.empty() && !session().fs.isDirectory(folder))
            session().fs.makeDirectories(folder);
        config::writeTextLines(session().fs, path, codigo);
    } catch (const std::exception& e) {
        session().message(e.what());
        return;
    }
    FormActivate();
}

void TFormaSQL::BotonSalirClick()
{
    resultado.close();
    close();
}

void TFormaSQL::ArchivoChange(const std::string& name)
{
    // Only a name of the report folder: a chosen name never leads elsewhere.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return;
    base::FileSystem& fs = session().fs;
    std::string folder = base::resolveCaseInsensitive(fs, session().programFolder(), "report");
    std::string path = base::resolveCaseInsensitive(fs, folder, name);
    if (!fs.exists(path))
        return; // a saved query that no longer exists loads nothing
    try {
        // When readTextLines gives no lines, codigo is left empty.
        auto lines = config::readTextLines(fs, path);
        codigo.clear();
        if (lines)
            codigo = *lines;
    } catch (const std::exception& e) {
        session().message(e.what());
    }
}

} // namespace sql
