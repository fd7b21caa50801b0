/*
 * Builds, reads and installs field lists: one text file per table choice, with each line a
 * bracketed three-digit field index followed by the padded field name and its description. kTables
 * ties a choice to its file and to the catalog tables whose fields it lists, and detail fields are
 * marked "(partida)". installFieldLists copies the shipped lists from the real disk into the
 * program folder through the session's file system. The TFormaCampos window lets a person pick a
 * table, shows its list as read from that folder, and reports through tag whether a choice was
 * accepted.
 */
#include "formats/campos.h"

#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "formats/language.h"
#include "formats/shipped.h"
#include "shell/keycodes.h"
#include "shell/session.h"
#include "store/catalog.h"

#include <array>
#include <cstdio>

namespace formats {

namespace {

// The position in this array is the index that TablaChange receives and Tabla keeps.
constexpr std::array<FieldListTable, 9> kTables = {{
    {"Clientes", "Clientes.cam", "Cliente.dbf", nullptr},
    {"Compras", "Compras.cam", "Comprase.dbf", "Comprasd.dbf"},
    {"Ctas. Cobrar", "CtasXC.cam", "Cucobrar.dbf", nullptr},
    {"Ctas. Pagar", "CtasXP.cam", "Cuepagar.dbf", nullptr},
    {"Facturas", "Factu.cam", "Facturae.dbf", "Facturad.dbf"},
    {"Inventarios", "Inventa.cam", "Inventar.dbf", nullptr},
    {"Mov. Inventario", "MovInv.cam", "Movinven.dbf", nullptr},
    {"Vendedores", "Vende.cam", "Vendedor.dbf", nullptr},
    {"Proveedores", "Provee.cam", "Proveedo.dbf", nullptr},
}};

void appendLines(std::vector<std::string>& out, const char* tableName, const char* mark)
{
    const store::TableSpec* spec = store::findTable(tableName);
    if (!spec)
        throw std::logic_error(std::string("tabla desconocida en las listas de campos: ") + tableName);
    for (std::size_t i = 0; i < spec->fields.size(); ++i) {
        const store::FieldSpec& field = spec->fields[i];
        char reference[24];
        // The reference is the field's zero-based position as three digits in brackets (the eighth
        // field gives "[007]"), and it fills the five characters that fieldListReference later
        // cuts.
        std::snprintf(reference, sizeof reference, "[%03zu]", i);
        std::string name = field.name;
        // Names shorter than 10 characters are padded to 10 so that the descriptions line up;
        // longer names are kept whole.
        name.resize(std::max<std::size_t>(name.size(), 10), ' ');
        std::string line = std::string(reference) + " " + name + " " + field.description;
        if (mark)
            line += std::string(" ") + mark;
        out.push_back(line);
    }
}

} // namespace

std::span<const FieldListTable> fieldListTables()
{
    return kTables;
}

const FieldListTable* findFieldListTable(const std::string& choice)
{
    for (const FieldListTable& t : kTables)
        if (base::equalsIgnoreCase(choice, t.choice))
            return &t;
    return nullptr;
}

std::string fieldListPath(const std::string& programFolder, const FieldListTable& table)
{
    return base::joinPath(programFolder, std::string(kFieldListFolder) + table.fileName);
}

std::vector<std::string> fieldListLines(const FieldListTable& table)
{
    std::vector<std::string> lines;
    appendLines(lines, table.header, nullptr);
    if (table.detail)
        appendLines(lines, table.detail, "(partida)");
    return lines;
}

std::string fieldListReference(const std::string& line)
{
    // The first five characters: the bracketed reference that appendLines writes.
    return line.substr(0, 5);
}

std::optional<std::vector<std::string>> readFieldList(base::FileSystem& fs, const std::string& path)
{
    std::string located = base::resolveCaseInsensitive(fs, path);
    // A missing path, a directory or an unreadable file gives nullopt. An existing file yields
    // only the lines whose first five characters pass fieldReference, so any other text is
    // dropped.
    if (!fs.exists(located) || fs.isDirectory(located))
        return std::nullopt;
    auto lines = config::readTextLines(fs, located);
    if (!lines)
        return std::nullopt;
    std::vector<std::string> out;
    for (std::string& line : *lines)
        if (line.size() >= 5 && fieldReference(line.substr(0, 5)))
            out.push_back(std::move(line));
    return out;
}

std::string shippedFieldListsFolder()
{
    return base::joinPath(shippedDataFolder(), "define");
}

void installFieldLists(base::FileSystem& fs, const std::string& programFolder)
{
    // Shipped lists are read from the real disk and the copies are written through fs. A missing
    // shipped list throws IoError, and the lists copied before it stay in place.
    base::FileSystem& disk = base::FileSystem::real();
    std::string source = shippedFieldListsFolder();
    std::string target = base::joinPath(programFolder, kFieldListFolder);
    fs.makeDirectories(target);
    for (const FieldListTable& table : kTables) {
        auto lines = config::readTextLines(disk, base::joinPath(source, table.fileName));
        if (!lines)
            throw base::IoError("No se encuentra la lista de campos " + base::joinPath(source, table.fileName));
        config::writeTextLines(fs, base::resolveCaseInsensitive(fs, target, table.fileName), *lines);
    }
}

// ---- TFormaCampos -------------------------------------------------------------------------------

TFormaCampos::TFormaCampos(shell::Session& session) : Window(session, shell::win::kCampos, "Campos")
{}

void TFormaCampos::FormActivate()
{
    // tag stays 0, meaning nothing accepted, until Aceptar sets it.
    tag = 0;
    // The list of the table chosen last time is read again: it may have been edited meanwhile.
    if (const FieldListTable* table = chosen())
        loadList(*table, lista);
}

const FieldListTable* TFormaCampos::chosen() const
{
    // A Tabla outside kTables means no table is chosen.
    if (Tabla < 0 || Tabla >= static_cast<int>(kTables.size()))
        return nullptr;
    return &kTables[static_cast<std::size_t>(Tabla)];
}

bool TFormaCampos::loadList(const FieldListTable& table, std::vector<std::string>& lines)
{
    // When no list is found, `lines` is left as it was and the result is false. An exception is
    // shown to the person as a message and also gives false.
    try {
        auto read = readFieldList(session().fs, fieldListPath(session().programFolder(), table));
        if (!read)
            return false;
        lines = std::move(*read);
        return true;
    } catch (const std::exception& e) {
        session().message(e.what());
        return false;
    }
}

void TFormaCampos::TablaChange(int index)
{
    // An index outside kTables changes neither the choice nor the list.
    if (index < 0 || index >= static_cast<int>(kTables.size()))
        return;
    Tabla = index;
    loadList(kTables[static_cast<std::size_t>(index)], lista);
}

void TFormaCampos::AceptarClick()
{
    // Accepting with no table chosen reports 0, the same as cancelling.
    tag = chosen() ? 1 : 0;
    close();
}

void TFormaCampos::CancelarClick()
{
    tag = 0;
    close();
}

void TFormaCampos::FormKeyDown(int key)
{
    if (key == shell::key::kEscape)
        CancelarClick();
}

} // namespace formats
