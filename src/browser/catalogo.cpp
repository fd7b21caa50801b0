/*
 * A grid window that browses any table by file name: abrir records the table, the column list and
 * whether to show pictures, and the next FormActivate reopens the table without an index tag and
 * resets filter, read-only and column state. tableOpened makes a column of every field, titled
 * from the field catalogue file and shown when the list names it, and applyColumns turns the
 * columns into the shared grid spec. The buttons search by the current tag, pick a tag, set filter
 * conditions, total a numeric column, print the visible columns in strips, allow cell edits after
 * the administrator key and open a record's own module window; a picture panel can replace the
 * grid.
 */
#include "browser/catalogo.h"

#include "base/error.h"
#include "base/formatfloat.h"
#include "base/fs.h"
#include "base/money.h"
#include "base/path.h"
#include "catalogues/busqueda.h"
#include "catalogues/catalogue.h"
#include "catalogues/fieldtext.h"
#include "config/fieldcatalog.h"
#include "documents/document.h"
#include "maintenance/common.h"
#include "shell/canvas.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "sql/resultgrid.h"
#include "sql/strips.h"
#include "sql/tipos.h"
#include "store/transaction.h"

namespace browser {

namespace {
// The field catalogue keeps a block of 50 records per table number, of which the first 49 describe
// fields: field k of table 3 is record 151 + k, and fields past the 49th keep their own names.
constexpr int kBlock = 50;
constexpr int kCatalogueFields = 49;

// Blanks are dropped wherever they stand and empty items are skipped: "CLCLI_C, NOMBR_C,,X" gives
// three names.
std::vector<std::string> splitList(const std::string& list)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : list + ",") {
        if (c == ',') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else if (c != ' ') {
            cur += c;
        }
    }
    return out;
}

// Where a browsed table's record opens: the module window and the field that finds it there.
struct RecordWindow
{
    // Compared case-insensitively with the opened file's name and with the name given to abrir.
    const char* file;
    const char* window;
    // Field read from the current record; an empty name passes an empty key.
    const char* key;
    bool document;    // found by number in a document window
    const char* then; // a second window shown after the first ("" none)
};
// Searched in order, and only the first matching entry is used.
const RecordWindow kRecordWindows[] = {
    {"cliente.dbf", shell::win::kClientes, "CLCLI_C", false, ""},
    {"proveedo.dbf", shell::win::kProveedo, "CLAVE_P", false, ""},
    {"vendedor.dbf", shell::win::kVendedor, "CLVEN_V", false, ""},
    {"facturae.dbf", shell::win::kFactura, "CLDOC_F", true, ""},
    {"cucobrar.dbf", shell::win::kConsultaCobranza, "", false, shell::win::kCxCDetalle},
    {"comprase.dbf", shell::win::kCompras, "CLDOC_O", true, ""},
    {"inventar.dbf", shell::win::kInventario, "CLPRO_I", false, ""},
    {"movinven.dbf", shell::win::kMovimientosInventario, "", false, ""},
    {"cuepagar.dbf", shell::win::kCxPDetalle, "", false, ""},
};
} // namespace

TFormaCatalogo::TFormaCatalogo(shell::Session& session) : GridWindow(session, BrowserSpec::spec)
{}

// The type names the filter dialog receives: numbers with decimals or wider than 4 become ftFloat,
// so N(4,0) is ftSmallint and N(5,0) ftFloat, and types that are neither date, text, logical nor
// numeric pass as ftString.
std::string TFormaCatalogo::typeName(const store::FieldDef& f)
{
    switch (f.type) {
    case store::FieldType::Date:
        return "ftDate";
    case store::FieldType::Character:
    case store::FieldType::Memo:
        return "ftString";
    case store::FieldType::Logical:
        return "ftBoolean";
    default:
        if (!store::isNumericType(f.type))
            return "ftString";
        return f.decimals > 0 || f.width > 4 ? "ftFloat" : "ftSmallint";
    }
}

// Only stores the request; the table is reopened in FormActivate, which m_pending tells to start
// afresh instead of merely reactivating.
void TFormaCatalogo::abrir(const std::string& t, const std::string& list, const std::string& preview, bool pics)
{
    table = t;
    columns = list;
    previewField = preview;
    pictures = pics;
    m_pending = true;
    session().show(*this);
}

void TFormaCatalogo::FormActivate()
{
    if (!m_pending) {
        GridWindow::FormActivate();
        return;
    }
    // Cleared first so that later activations take the plain path above.
    m_pending = false;
    gridVisible = !pictures;
    panelVisible = false;
    imagenes.clear();
    // Close the table if open and open it afresh, without an index tag.
    GridWindow::closeTables();
    filtrado = false;
    condiciones.clear();
    columnaSeleccionada = -1;
    soloLectura = true;
    file = table;
    // The shared spec points into this window's `file` string, so the pointer stays valid only
    // while `file` is unchanged.
    BrowserSpec::spec.file = file.c_str();
    BrowserSpec::spec.tag = "";
    GridWindow::FormActivate();
    // The pictures need the open table, so they come after the base activation.
    if (pictures && GridWindow::table())
        showPictures();
}

void TFormaCatalogo::closeTables()
{
    GridWindow::closeTables();
}

// -1 when the catalogue file is missing or cannot be read, and a read error is also shown to the
// person; the table name is looked up in lower case.
int TFormaCatalogo::tableNumber()
{
    base::FileSystem& fs = session().fs;
    std::string catalogue = base::resolveCaseInsensitive(fs, session().programFolder(), config::kFieldCatalogFile);
    try {
        if (fs.exists(catalogue))
            return config::fieldCatalogTableNumber(fs, catalogue, base::toLowerAscii(table));
    } catch (const base::IoError& e) {
        session().message(e.what());
    }
    return -1;
}

void TFormaCatalogo::tableOpened()
{
    store::Table& t = *GridWindow::table();
    registros = "Registros  " + std::to_string(t.recordCount());
    // Every field is a column; the command's list says which are shown. Column k takes its
    // title from the field catalogue's record 50t+1+k.
    auto listed = splitList(columns);
    int number = tableNumber();
    std::string catalogue =
        base::resolveCaseInsensitive(session().fs, session().programFolder(), config::kFieldCatalogFile);
    columnas.clear();
    for (std::size_t k = 0; k < t.fields().size(); ++k) {
        Column c;
        c.field = t.fields()[k].name;
        c.title = c.field;
        if (number >= 0 && k < static_cast<std::size_t>(kCatalogueFields)) {
            try {
                std::string d =
                    config::fieldCatalogItem(session().fs, catalogue, number * kBlock + 1 + static_cast<int>(k), 2);
                if (!d.empty())
                    c.title = d;
            } catch (const base::IoError&) {
                // A catalogue that ends early leaves the field's own name.
            }
        }
        // An empty list shows every field; otherwise a field shows when any listed name matches it
        // case-insensitively.
        c.visible = listed.empty();
        for (const auto& l : listed)
            c.visible = c.visible || base::equalsIgnoreCase(l, c.field);
        columnas.push_back(c);
    }
    applyColumns();
}

// m_gridColumns holds c_str() pointers into m_names and m_titles, so both are filled completely
// before any pointer is taken, and a later change to either must re-point its grid column.
void TFormaCatalogo::applyColumns()
{
    m_names.clear();
    m_titles.clear();
    for (const auto& c : columnas) {
        m_names.push_back(c.field);
        m_titles.push_back(c.title);
    }
    m_gridColumns.clear();
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        // Width is 10 when the field is not found, else its edit width but at least 4, and never
        // over 40.
        int width = 10;
        if (GridWindow::table()) {
            int f = GridWindow::table()->fieldIndex(m_names[i]);
            if (f >= 0)
                width = std::max(4, catalogues::editWidth(GridWindow::table()->fields()[static_cast<std::size_t>(f)]));
        }
        m_gridColumns.push_back({m_names[i].c_str(), m_titles[i].c_str(), std::min(width, 40)});
    }
    BrowserSpec::spec.columns = m_gridColumns;
    rows() = catalogues::GridRows(m_gridColumns);
}

void TFormaCatalogo::BotonBuscarClick()
{
    store::Table* t = GridWindow::table();
    if (!t || !browsing())
        return;
    // Searching goes through the current tag, so a table opened without one refuses it.
    if (t->tag().empty()) {
        session().message(kMsgNoIndex);
        return;
    }
    auto& search = session().registry().as<catalogues::TFormaBusqueda>();
    session().showModal(search);
    if (search.tag != 1)
        return;
    // The text is a key of the tag's type: a number or a date when the key is one.
    std::string keyField;
    // The key field is the expression of the index whose tag is current; an expression that is no
    // single field name finds no field, and then the typed text is searched as a plain string.
    for (const auto& ix : t->indexes())
        if (base::equalsIgnoreCase(ix.tag, t->tag()))
            keyField = ix.expression;
    int f = t->fieldIndex(keyField);
    std::optional<store::Value> key = store::Value(search.texto);
    if (f >= 0)
        key = catalogues::searchValue(t->fields()[static_cast<std::size_t>(f)], search.texto);
    // searchValue gives nothing for text that is no value of the field's type, and then the
    // position is kept.
    if (!key)
        return;
    catalogues::tableStep(session(), "", [&] { t->findNearest(*key); });
    reloadRows();
}

void TFormaCatalogo::BotonIndicesClick()
{
    store::Table* t = GridWindow::table();
    if (!t || !browsing())
        return;
    auto& order = session().registry().as<TFormaOrdenarPor>();
    order.tags = t->indexNames();
    order.descriptions.clear();
    int number = tableNumber();
    std::string catalogue =
        base::resolveCaseInsensitive(session().fs, session().programFolder(), config::kFieldCatalogFile);
    for (const auto& tag : order.tags) {
        std::string description;
        // Each tag's description is item 2 of the block record whose item 1 names the tag; with no
        // table number no record is read, and a read error ends the scan, leaving an empty
        // description.
        for (int r = number * kBlock + 1; number >= 0 && r <= number * kBlock + kCatalogueFields; ++r) {
            try {
                if (base::equalsIgnoreCase(config::fieldCatalogItem(session().fs, catalogue, r, 1), tag)) {
                    description = config::fieldCatalogItem(session().fs, catalogue, r, 2);
                    break;
                }
            } catch (const base::IoError&) {
                break;
            }
        }
        // Kept parallel to order.tags, one entry per tag even when empty.
        order.descriptions.push_back(description);
    }
    session().showModal(order);
    std::string chosen = order.chosenTag();
    if (order.tag != 1 || chosen.empty())
        return;
    catalogues::tableStep(session(), "", [&] { t->setTag(chosen); });
    reloadRows();
}

void TFormaCatalogo::BotonOrdenClick()
{
    store::Table* t = GridWindow::table();
    if (!t || !browsing())
        return;
    // Conditions are cleared first, so a dialog closed with any tag other than 1 leaves the table
    // unfiltered through the else branch.
    condiciones.clear();
    auto& filtros = session().registry().as<TFormaFiltros>();
    std::vector<std::string> names, types;
    for (const auto& f : t->fields()) {
        names.push_back(f.name);
        types.push_back(typeName(f));
    }
    filtros.prepare(table, names, types);
    session().showModal(filtros);
    if (filtros.tag == 1) {
        condiciones = filtros.condiciones;
        std::string fileName = base::fileName(t->path());
        // The filter keeps its own copies of the file name and conditions, so later changes to
        // condiciones do not alter it.
        auto conditions = condiciones;
        t->setFilter([fileName, conditions](const store::Table& r) { return filterMatches(r, fileName, conditions); });
        catalogues::tableStep(session(), "", [&] {
            t->setFiltered(true);
            t->first();
        });
        filtrado = true;
    } else {
        catalogues::tableStep(session(), "", [&] { t->setFiltered(false); });
        filtrado = false;
    }
    reloadRows();
}

void TFormaCatalogo::TodosCamposClick()
{
    // Columns marked 'i' stay hidden.
    for (auto& c : columnas)
        if (c.mark != 'i')
            c.visible = true;
}

void TFormaCatalogo::DetalleCatalogoTitleClick(int column)
{
    if (column < 0 || column >= static_cast<int>(columnas.size()) || !GridWindow::table())
        return;
    columnaSeleccionada = column;
    bool acumulable = false;
    auto mark = sql::askColumnMark(session(), &acumulable);
    // No mark or a blank mark leaves the column as it was.
    if (!mark || *mark == ' ')
        return;
    Column& c = columnas[static_cast<std::size_t>(column)];
    int f = GridWindow::table()->fieldIndex(c.field);
    if (*mark == 'm' || *mark == 'n') {
        if (f < 0 || !store::isNumericType(GridWindow::table()->fields()[static_cast<std::size_t>(f)].type)) {
            session().message(kMsgNotNumeric);
            return;
        }
        // The '+' of an accumulating column is added once, never doubled by a second marking.
        if (acumulable && c.title.rfind("+", 0) != 0)
            c.title = "+" + c.title;
    }
    c.mark = *mark;
    if (*mark == 'i')
        c.visible = false;
    c.colour = sql::markColour(*mark);
    // Assigning the title may move its characters, so the grid column is pointed at them again.
    m_titles[static_cast<std::size_t>(column)] = c.title;
    m_gridColumns[static_cast<std::size_t>(column)].title = m_titles[static_cast<std::size_t>(column)].c_str();
}

void TFormaCatalogo::DetalleCatalogoColEnter(int column)
{
    if (column >= 0 && column < static_cast<int>(columnas.size()))
        columnaSeleccionada = column;
}

void TFormaCatalogo::Sumar1Click()
{
    store::Table* t = GridWindow::table();
    if (!t || !browsing())
        return;
    // The selected column must be a numeric field of the table; otherwise nothing is added.
    int f = columnaSeleccionada >= 0 && columnaSeleccionada < static_cast<int>(columnas.size())
                ? t->fieldIndex(columnas[static_cast<std::size_t>(columnaSeleccionada)].field)
                : -1;
    if (f < 0 || !store::isNumericType(t->fields()[static_cast<std::size_t>(f)].type)) {
        session().message(kMsgCannotSum);
        return;
    }
    // Each value is rounded to four decimals before it is added, as a fixed-point amount.
    base::Money sum;
    std::int64_t at = t->recNo();
    bool read = catalogues::tableStep(session(), "", [&] {
        // The pass runs from the first record to the end, skipping blank cells, and the earlier
        // position is restored when there was one.
        for (t->first(); !t->eof() && t->recNo() != 0; t->next()) {
            if (!t->isBlank(f))
                sum += base::Money::fromDouble(t->getNumber(f));
            if (t->eof())
                break;
        }
    });
    if (at > 0)
        t->goTo(at);
    reloadRows();
    // The total is shown only when tableStep returns true, with two decimals and thousands
    // separators.
    if (read)
        session().message("La suma es = " + base::formatFloat(sum, "##,###,##0.00"));
}

namespace {
// The browsed records, visible columns only, from the first with the filter in force.
class TableRows : public sql::RowSource
{
public:
    TableRows(store::Table& t, std::vector<int> fields) : m_table(t), m_fields(std::move(fields)) {}
    // Moves to the first record and makes the next call read it rather than step past it.
    void rewind() override
    {
        m_table.first();
        m_started = false;
    }
    // Each call after the first advances before reading; the end of file or record number 0 ends
    // the rows, and a field index below 0 gives an empty cell.
    bool next(std::vector<std::string>& cells) override
    {
        if (m_started)
            m_table.next();
        m_started = true;
        if (m_table.eof() || m_table.recNo() == 0)
            return false;
        cells.clear();
        for (int f : m_fields)
            cells.push_back(f < 0 ? "" : catalogues::displayText(m_table, f));
        return true;
    }

private:
    store::Table& m_table;
    std::vector<int> m_fields;
    bool m_started = false;
};
} // namespace

void TFormaCatalogo::BotonImprimirClick()
{
    store::Table* t = GridWindow::table();
    if (!t || !browsing())
        return;
    std::vector<sql::StripColumn> strip;
    std::vector<int> fields;
    // Only visible columns print, in grid order, each as wide as its edit width or its title,
    // whichever is more, plus 2, kept within 4 to 60: width 8 with title "CLAVE" prints 10 wide.
    for (const auto& c : columnas) {
        if (!c.visible)
            continue;
        int f = t->fieldIndex(c.field);
        sql::StripColumn s;
        s.title = c.title;
        s.mark = c.mark;
        s.numeric = f >= 0 && store::isNumericType(t->fields()[static_cast<std::size_t>(f)].type);
        int width = f >= 0 ? catalogues::editWidth(t->fields()[static_cast<std::size_t>(f)]) : 10;
        s.width = std::clamp(std::max(width, static_cast<int>(c.title.size())) + 2, 4, 60);
        strip.push_back(s);
        fields.push_back(f);
    }
    shell::PrintTarget target = session().ui.choosePrintTarget("catálogo " + table);
    if (target.kind == shell::PrintTarget::Kind::Cancelled)
        return;
    // Printing moves the table, so the position is saved and restored after success or failure
    // alike.
    std::int64_t at = t->recNo();
    try {
        auto canvas = session().ui.printCanvas(target);
        TableRows rows(*t, fields);
        bool landscape = canvas->pageWidth() > canvas->pageHeight();
        // The page count comes from the record count, with at least one page.
        auto pages = sql::stripPageCount(t->recordCount(), landscape);
        sql::printStrips(*canvas, strip, rows, 1, static_cast<int>(std::max<std::int64_t>(pages, 1)),
                         sql::CellStyle::Amounts);
    } catch (const std::exception& e) {
        session().message(e.what());
    }
    if (at > 0)
        t->goTo(at);
    reloadRows();
}

void TFormaCatalogo::BotonReporteClick()
{
    session().show(session().registry().get(shell::win::kReporte));
}

void TFormaCatalogo::BotonCambiosClick()
{
    // A second press returns to read-only without asking; leaving read-only needs the
    // administrator key answered with 1.
    if (!soloLectura) {
        soloLectura = true;
        return;
    }
    if (maintenance::askAdministratorKey(session()) == 1)
        soloLectura = false;
}

bool TFormaCatalogo::editCell(int row, int column, const std::string& text)
{
    store::Table* t = GridWindow::table();
    // Edits are refused while read-only, with no open table, or outside the grid's rows and
    // columns.
    if (soloLectura || !t || !browsing() || row < 0 || row >= rows().size() || column < 0 ||
        column >= static_cast<int>(columnas.size()))
        return false;
    int f = t->fieldIndex(columnas[static_cast<std::size_t>(column)].field);
    if (f < 0)
        return false;
    // The record is the one the row was read from, not the table's current position.
    std::int64_t recNo = rows().row(row).recNo;
    std::string data = session().dataFolder();
    bool written = false;
    try {
        // One company transaction: the record is written whole or not at all, under the lock.
        store::Transaction tx(session().fs, data);
        if (!t->goTo(recNo))
            throw store::Error(store::Error::Kind::InvalidOperation, kMsgSaveError);
        t->edit();
        // Text that does not fit the field cancels the edit and returns before the transaction
        // commits or the row is reread.
        if (!catalogues::assignText(*t, f, text)) {
            t->cancel();
            session().message("Valor Erroneo");
            return false;
        }
        t->post();
        tx.commit();
        written = true;
    } catch (const std::exception&) {
        // Any failure cancels a pending edit so the table is back in browse state.
        if (t->state() != store::EditState::Browse)
            t->cancel();
        session().message(kMsgSaveError);
    }
    // The row is read again so the grid shows what is stored, whether the write succeeded or not.
    rows().reread(*t, row);
    return written;
}

void TFormaCatalogo::DetalleCatalogoDblClick()
{
    store::Table* t = GridWindow::table();
    if (!t || !browsing() || t->recNo() == 0)
        return;
    for (const RecordWindow& r : kRecordWindows) {
        // A table matches by the file name of its path or by the name given to abrir.
        if (!base::equalsIgnoreCase(r.file, base::fileName(t->path())) && !base::equalsIgnoreCase(r.file, table))
            continue;
        std::string key = *r.key ? catalogues::trimRight(t->text(r.key)) : "";
        shell::Window& w = session().registry().get(r.window);
        // A window still to be built is shown as it is.
        auto* doc = r.document ? dynamic_cast<documents::DocumentWindow*>(&w) : nullptr;
        // Document windows find the record by the integer in the key field, catalogue windows by
        // the trimmed key text, and any other window is only shown.
        if (doc) {
            session().show(*doc);
            doc->showNumber(t->integer(r.key));
        } else if (auto* cat = dynamic_cast<catalogues::CatalogueWindow*>(&w)) {
            session().show(*cat);
            cat->showKey(key);
        } else {
            session().show(w);
        }
        if (*r.then)
            session().show(session().registry().get(r.then));
        return;
    }
}

void TFormaCatalogo::FormClose()
{
    gridVisible = false;
    panelVisible = false;
    // Filtering is switched off and read-only restored, so nothing carries over to the next
    // browse.
    if (store::Table* t = GridWindow::table())
        catalogues::tableStep(session(), "", [&] { t->setFiltered(false); });
    filtrado = false;
    soloLectura = true;
}

void TFormaCatalogo::showPictures()
{
    store::Table* t = GridWindow::table();
    if (!t)
        return;
    panelVisible = true;
    gridVisible = false;
    // The panel holds kPictures products from the current record, or from the first when there is
    // none, and the table is left past the last one shown.
    imagenes.assign(kPictures, {});
    base::FileSystem& fs = session().fs;
    std::string blank = base::joinPath(session().programFolder(), "blanco.bmp");
    catalogues::tableStep(session(), "", [&] {
        if (t->recNo() == 0)
            t->first();
        for (int i = 0; i < kPictures && !t->eof() && t->recNo() != 0; ++i) {
            Picture& p = imagenes[static_cast<std::size_t>(i)];
            std::string image = catalogues::trimRight(t->text("IMAGE_I"));
            // An empty image field or a missing file shows blanco.bmp from the program folder.
            p.image = !image.empty() && fs.exists(base::nativePath(image)) ? base::nativePath(image) : blank;
            p.rows[0] = catalogues::trimRight(t->text("CLPRO_I"));
            p.rows[1] = catalogues::trimRight(t->text("DSCPR_I"));
            p.rows[2] = catalogues::displayText(*t, t->fieldIndexOrThrow("EXIST_I"));
            t->next();
        }
    });
}

void TFormaCatalogo::NavegadorClick(bool forward)
{
    store::Table* t = GridWindow::table();
    if (!t || !browsing())
        return;
    catalogues::tableStep(session(), "", [&] { forward ? t->next() : t->prior(); });
    // The panel shows the four products from the record the navigator moved to.
    if (panelVisible)
        showPictures();
    else
        reloadRows();
}

void TFormaCatalogo::PanelClick()
{
    // Clicking the panel closes the window with the same reset as FormClose.
    FormClose();
    close();
}

} // namespace browser
