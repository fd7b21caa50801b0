/*
 * Reads a table's field names and descriptions from the field catalogue and feeds them to three
 * small windows. TFormaBusqueda collects a quick-search text: Enter closes with tag 1, Escape with
 * tag 2. TFormaBusquedaNoIndexada offers the fields to search without an index,
 * catalogue-described fields first. TFormaDescribe shows either a button's help topic or a field's
 * catalogue description, and any key or click closes it.
 */
#include "catalogues/busqueda.h"

#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "catalogues/catalogue.h"
#include "config/fieldcatalog.h"
#include "config/recordfile.h"
#include "shell/buttonhelp.h"
#include "shell/session.h"
#include "shell/windownames.h"
#include "store/table.h"

namespace catalogues {

namespace {
// A table's block in the field catalogue: its entry's record 50t, then its fields.
constexpr int kCatalogueBlock = 50;
// Field records run from t*50+1 to t*50+49; for table 2 that is records 101 to 149.
constexpr int kCatalogueFields = 49;

std::string catalogueFile(shell::Session& session)
{
    return base::resolveCaseInsensitive(session.fs, session.programFolder(), config::kFieldCatalogFile);
}
} // namespace

std::vector<std::pair<std::string, std::string>> catalogueFields(shell::Session& session, const std::string& fileName)
{
    std::vector<std::pair<std::string, std::string>> fields;
    base::FileSystem& fs = session.fs;
    std::string catalogue = catalogueFile(session);
    int t = -1;
    // A missing catalogue gives an empty list silently; a read error is reported and also leaves t
    // at -1, so no fields are read.
    try {
        if (fs.exists(catalogue))
            t = config::fieldCatalogTableNumber(fs, catalogue, base::toLowerAscii(fileName));
    } catch (const base::IoError& e) {
        session.message(e.what());
    }
    try {
        int first = t * kCatalogueBlock + 1;
        // Each record yields (item 1, item 2), which the callers use as (field name, description).
        for (int r = first; t >= 0 && r < first + kCatalogueFields; ++r)
            fields.emplace_back(config::fieldCatalogItem(fs, catalogue, r, 1),
                                config::fieldCatalogItem(fs, catalogue, r, 2));
    } catch (const base::IoError&) {
        // A catalogue that ends inside the table's block ends the list there.
    }
    return fields;
}

TFormaBusqueda::TFormaBusqueda(shell::Session& session) : Window(session, shell::win::kBusqueda, "Busquedas Rápidas")
{}

void TFormaBusqueda::FormActivate()
{
    texto.clear();
    tag = 0;
}

void TFormaBusqueda::TextoKeyDown(int key)
{
    if (key == keys::kEnter) {
        tag = 1;
        close();
    } else if (key == keys::kEscape) {
        cancel();
    }
}

void TFormaBusqueda::cancel()
{
    tag = 2;
    close();
}

TFormaBusquedaNoIndexada::TFormaBusquedaNoIndexada(shell::Session& session)
    : Window(session, shell::win::kBusquedaNoIndexada, "Busqueda No Indexada")
{}

void TFormaBusquedaNoIndexada::FormActivate()
{
    tag = 0;
}

void TFormaBusquedaNoIndexada::setFields(const std::vector<std::string>& descriptions,
                                         const std::vector<std::string>& names)
{
    campo1 = descriptions;
    campo2 = names;
    selected = 0;
    valor.clear();
}

void TFormaBusquedaNoIndexada::listFields(const store::Table& table, const std::string& fileName)
{
    std::vector<std::string> descriptions, names;
    // Skips empty names, names the open table does not have, and names already listed (ignoring
    // case). A blank description shows the name instead.
    auto add = [&](const std::string& name, const std::string& description) {
        if (name.empty() || table.fieldIndex(name) < 0)
            return;
        for (const auto& n : names)
            if (base::equalsIgnoreCase(n, name))
                return;
        names.push_back(name);
        descriptions.push_back(description.empty() ? name : description);
    };
    for (const auto& [name, description] : catalogueFields(session(), fileName))
        add(name, description);
    // Table fields without a catalogue entry follow, labelled by their own names.
    for (const auto& def : table.fields())
        add(def.name, def.name);
    setFields(descriptions, names);
}

void TFormaBusquedaNoIndexada::Campo1Click(int index)
{
    // Out-of-range clicks keep the previous choice.
    if (index >= 0 && index < static_cast<int>(campo2.size()))
        selected = index;
}

void TFormaBusquedaNoIndexada::ValorKeyDown(int key)
{
    if (key == keys::kEnter)
        AceptarClick();
    else if (key == keys::kEscape)
        CancelarClick();
}

void TFormaBusquedaNoIndexada::AceptarClick()
{
    tag = 1;
    close();
}

void TFormaBusquedaNoIndexada::CancelarClick()
{
    tag = 2;
    close();
}

std::string TFormaBusquedaNoIndexada::chosenField() const
{
    if (selected < 0 || selected >= static_cast<int>(campo2.size()))
        return {};
    return campo2[static_cast<std::size_t>(selected)];
}

TFormaDescribe::TFormaDescribe(shell::Session& session) : Window(session, shell::win::kDescribe, "Ayuda en Linea")
{}

void TFormaDescribe::showTopic(int record)
{
    auto topic = shell::readButtonHelp(session(), record);
    // Without a topic nothing is shown.
    if (!topic)
        return;
    texto = topic->description.empty() ? topic->title : topic->title + "\n" + topic->description;
    session().show(*this);
}

void TFormaDescribe::describeField(const std::string& fileName, const std::string& fieldName,
                                   const std::string& caption)
{
    // Without a catalogue the window is not shown; only the message appears.
    if (!session().fs.exists(catalogueFile(session()))) {
        session().message(std::string("El Archivo ") + config::kFieldCatalogFile + " No Existe");
        return;
    }
    std::string description = "Sin descripción en el catálogo de campos";
    for (const auto& [name, text] : catalogueFields(session(), fileName))
        if (base::equalsIgnoreCase(name, fieldName)) {
            description = text;
            break;
        }
    std::string title = caption;
    // Trailing colons and blanks come off the label, so "Clave: " becomes "Clave"; a caption of
    // only those characters falls back to the field name.
    while (!title.empty() && (title.back() == ':' || title.back() == ' '))
        title.pop_back();
    texto = (title.empty() ? fieldName : title) + "\n" + description;
    session().show(*this);
}

void TFormaDescribe::FormKeyDown(int)
{
    close();
}

void TFormaDescribe::FormClick()
{
    close();
}

} // namespace catalogues
