/*
 * Holds three windows of the query module. TFormaDisenoVista builds a field selection from a
 * table's catalogue entries, saves it and registers it in that table's report list. TFormaConsulta
 * picks a saved selection, collects up to kConditions conditions and runs them. TFormaGraficas
 * shows, pages, marks, prints and exports the result. EjecutarClick reads the selection file,
 * builds a Select statement with numbered parameters, runs it into the TFormaGraficas taken from
 * the registry and then shows that window modally.
 */
#include "sql/consulta.h"

#include "base/date.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/sqlite.h"
#include "store/table.h"

#include <cstdio>

namespace sql {

const std::vector<DesignTable>& designTables()
{
    // Built once, on first use. ListaChange picks entries by their position in this order and uses
    // each entry's table file and its ".for" report list.
    static const std::vector<DesignTable> tables = {
        {"Clientes", "cliente.dbf", "clientes.for"},
        {"Compras", "comprase.dbf", "comprasE.for"},
        {"Cuentas por Cobrar", "cucobrar.dbf", "cxc.for"},
        {"Cuentas por Pagar", "cuepagar.dbf", "cxp.for"},
        {"Facturación", "facturae.dbf", "facturaE.for"},
        {"Inventario", "inventar.dbf", "Inventar.for"},
        {"Movimientos al Inventario", "movinven.dbf", "MovInven.for"},
        {"Vendedores", "vendedor.dbf", "vendedor.for"},
        {"Proveedores", "proveedo.dbf", "proveedo.for"},
    };
    return tables;
}

// ---- design ---------------------------------------------------------------------------------------

TFormaDisenoVista::TFormaDisenoVista(shell::Session& session)
    : Window(session, shell::win::kDisenoVista, "Vista de Diseño")
{}

std::string TFormaDisenoVista::reportFolder()
{
    // The report folder is the program folder joined with config::kReportFolder;
    // BotonGuardar2Click compares saved paths against it.
    return base::joinPath(session().programFolder(), config::kReportFolder);
}

void TFormaDisenoVista::FormActivate()
{
    // Each activation throws away the selection being designed, but `lista`, `listaReporte` and
    // `rutaLista` survive, so a save after reactivating still registers in the previous table's
    // list.
    listaCampos.clear();
    entries.clear();
    areaClaves.clear();
    describe.clear();
    areaCreacion.clear();
}

void TFormaDisenoVista::ListaChange(int item)
{
    // An index out of range is ignored and leaves the current table as it was.
    if (item < 0 || item >= static_cast<int>(designTables().size()))
        return;
    lista = item;
    const DesignTable& t = designTables()[static_cast<std::size_t>(item)];
    // Only the offered entries are replaced. Fields already dropped into areaClaves and
    // areaCreacion stay when the table changes.
    entries = catalogueEntries(session(), t.table);
    listaCampos.clear();
    for (const auto& e : entries)
        listaCampos.push_back(e.description);
    listaReporte = t.list;
    rutaLista = config::reportListPath(session().programFolder(), listaReporte);
}

void TFormaDisenoVista::AreaCreacionDragDrop(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(entries.size()))
        return;
    const FieldEntry& e = entries[static_cast<std::size_t>(entry)];
    // areaCreacion shows the newest field first, while areaClaves appends four items per field,
    // oldest first: name, description, type and item4. EjecutarClick reads this four-item layout
    // back.
    areaCreacion.insert(areaCreacion.begin(), e.description);
    areaClaves.push_back(e.name);
    areaClaves.push_back(e.description);
    areaClaves.push_back(e.type);
    areaClaves.push_back(e.item4);
}

void TFormaDisenoVista::BotonGuardar2Click(const std::string& path)
{
    // An empty path is a cancelled save dialog; nothing is written.
    if (path.empty())
        return;
    if (listaReporte.empty()) {
        session().message("Elija primero la tabla de la vista");
        return;
    }
    std::string description;
    // Up to the first three describe lines are joined with single spaces, e.g. {"Ventas", "por",
    // "mes", "total"} gives "Ventas por mes".
    for (std::size_t i = 0; i < describe.size() && i < 3; ++i)
        description += (i ? " " : "") + describe[i];
    base::FileSystem& fs = session().fs;
    try {
        std::string folder = base::parentFolder(path);
        // Missing parent folders are created first, so a path in a new folder can still be saved.
        if (!folder.empty() && !fs.isDirectory(folder))
            fs.makeDirectories(folder);
        // areaClaves is written one item per line. If this throws, the catch shows the message and
        // appendReport is not reached, so nothing is registered.
        config::writeTextLines(fs, path, areaClaves);
        // A selection saved in the report folder is registered by its name, elsewhere by its path.
        std::string name = base::parentFolder(path) == reportFolder() ? base::fileName(path) : path;
        config::appendReport(fs, session().programFolder(), listaReporte, {name, description});
    } catch (const std::exception& e) {
        session().message(e.what());
    }
}

void TFormaDisenoVista::Abrir1Click()
{
    // The chooser opens in the report folder and offers "*.cmp" files; a cancel leaves everything
    // unchanged.
    auto chosen = session().ui.chooseFile("Abrir Campos", reportFolder(), "*.cmp");
    if (!chosen)
        return;
    std::string name = base::fileName(*chosen);
    // A name shorter than three characters is ignored.
    if (name.size() < 3)
        return;
    // The last three characters are replaced without checking the extension: "ventas.cmp" becomes
    // "ventas.for".
    listaReporte = name.substr(0, name.size() - 3) + "for";
    rutaLista = config::reportListPath(session().programFolder(), listaReporte);
}

// ---- query ----------------------------------------------------------------------------------------

TFormaConsulta::TFormaConsulta(shell::Session& session) : Window(session, shell::win::kConsulta, "Consultas")
{}

void TFormaConsulta::openFor(QueryTarget t)
{
    // Only stored here; FormActivate opens target.table on the next activation.
    target = std::move(t);
}

void TFormaConsulta::FormActivate()
{
    // Every activation resets all kConditions rows. `fields` keeps its earlier contents when no
    // table is set or the table fails to open.
    condiciones.assign(kConditions, {});
    listaOpcion.clear();
    seleccion.clear();
    descripcion.clear();
    m_tableOpen = false;
    if (target.table.empty())
        return;
    try {
        store::OpenOptions options;
        // The table is opened read-only with the target's tag. Only the success of the open is
        // remembered, in m_tableOpen; whatever the call returns is not kept here.
        options.readOnly = true;
        options.tag = target.tag;
        store::openTable(session().fs, session().dataFolder(), target.table, options);
        m_tableOpen = true;
    } catch (const std::exception&) {
        session().message("Ha Ocurrido un Error al Abrir una de las Bases de Datos.");
        return;
    }
    fields = catalogueEntries(session(), target.table);
}

void TFormaConsulta::closeTables()
{
    // Only the flag is cleared; the next FormActivate opens the table again.
    m_tableOpen = false;
}

void TFormaConsulta::ArchivoChange(int index)
{
    if (index < 0 || index >= static_cast<int>(target.offered.size()))
        return;
    const auto& entry = target.offered[static_cast<std::size_t>(index)];
    // The entry's file is resolved against the program folder. A missing file shows kMsgNoFile and
    // keeps the previous `seleccion` and `descripcion`.
    std::string path = config::reportEntryPath(session().fs, session().programFolder(), entry.file);
    if (!session().fs.exists(path)) {
        session().message(kMsgNoFile);
        return;
    }
    seleccion = path;
    descripcion = entry.description;
}

void TFormaConsulta::CondicionesClick(int r, int c)
{
    // Rows and columns are 1-based: rows 1..kConditions, columns 1..3. Column 2 offers the
    // operators; columns 1 and 3 offer the field descriptions, in the order of `fields`.
    if (r < 1 || r > kConditions || c < 1 || c > 3)
        return;
    row = r;
    column = c;
    listaOpcion.clear();
    if (c == 2) {
        for (const char* op : kOperators)
            listaOpcion.push_back(op);
        return;
    }
    for (const auto& f : fields)
        listaOpcion.push_back(f.description);
}

void TFormaConsulta::ListaOpcionDblClick(int option)
{
    // Rejects a row below 1 and an option outside the list CondicionesClick last filled.
    if (row < 1 || option < 0 || option >= static_cast<int>(listaOpcion.size()))
        return;
    Condition& cond = condiciones[static_cast<std::size_t>(row - 1)];
    if (column == 2) {
        cond.op = listaOpcion[static_cast<std::size_t>(option)];
        return;
    }
    // In columns 1 and 3 the option indexes `fields` directly, which holds only while listaOpcion
    // was filled from `fields` in the same order; this guard covers a `fields` list that has since
    // become shorter.
    if (option >= static_cast<int>(fields.size()))
        return;
    const FieldEntry& f = fields[static_cast<std::size_t>(option)];
    // Choosing the field leaves any earlier value in place, even one typed for another type.
    if (column == 1) {
        cond.description = f.description;
        cond.field = f.name;
        cond.type = f.type;
        return;
    }
    if (column == 3) {
        // The types must be equal as strings. On a match, valueField is set, so EjecutarClick
        // compares the two columns instead of binding a value.
        if (f.type != cond.type) {
            session().message(kMsgTypes);
            return;
        }
        cond.value = f.description;
        cond.valueField = f.name;
    }
}

void TFormaConsulta::CondicionesKeyUp(int r, const std::string& text)
{
    if (r < 1 || r > kConditions)
        return;
    Condition& cond = condiciones[static_cast<std::size_t>(r - 1)];
    // Empty text is stored without a type check. Text that does not suit the field's type shows
    // kMsgBadValue and leaves the row unchanged.
    if (!text.empty() && !valueSuitsType(cond.type, text)) {
        session().message(kMsgBadValue);
        return;
    }
    cond.value = text;
    // Typed text replaces any field chosen in column 3 for this row.
    cond.valueField.clear();
}

namespace {

// A typed value as the parameter its field compares with; nothing when it is no such value.
std::optional<Param> typedValue(const std::string& type, const std::string& text)
{
    // Text that does not suit the type gives nullopt, and EjecutarClick then stops with
    // kMsgBadValue.
    if (!valueSuitsType(type, text))
        return std::nullopt;
    if (isDateType(type)) {
        auto d = base::parseDateText(text);
        if (!d)
            return std::nullopt;
        char buf[16];
        // Dates are bound as zero-padded "%04d-%02d-%02d" text, i.e. year-month-day, so they
        // compare as text in date order.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->year, d->month, d->day);
        return Param(std::string(buf));
    }
    if (isNumberType(type)) {
        // Text without a '.' is bound as a 64-bit integer, otherwise as a double: "12" gives 12 as
        // an integer and "12.5" gives 12.5.
        if (text.find('.') == std::string::npos)
            return Param(static_cast<std::int64_t>(std::stoll(text)));
        return Param(std::stod(text));
    }
    // Every other type is bound as the text itself.
    return Param(text);
}

bool knownOperator(const std::string& op)
{
    // The operator must equal one of kOperators exactly; an empty operator, from a row whose
    // column 2 was never chosen, is unknown.
    for (const char* o : TFormaConsulta::kOperators)
        if (op == o)
            return true;
    return false;
}

} // namespace

void TFormaConsulta::EjecutarClick()
{
    // A maximum of 0 hides any progress display left over from earlier work.
    session().ui.progress(0, 0, "");
    // Read before the check below. If the company file cannot be read, its message has already
    // been shown and `data` is "".
    std::string data = session().dataFolder();
    if (seleccion.empty() || !session().fs.exists(seleccion)) {
        session().message(kMsgNoQueryFile);
        return;
    }
    std::vector<std::string> items;
    try {
        // A selection file that cannot be read gives an empty list, so `names` stays empty and the
        // run is marked as failed.
        items = config::readTextLines(session().fs, seleccion).value_or(std::vector<std::string>{});
    } catch (const std::exception& e) {
        session().message(e.what());
        return;
    }
    // Fields are every fourth item from the first, their titles every fourth from the second.
    std::vector<std::string> names, titles;
    for (std::size_t i = 0; i < items.size(); i += 4) {
        // An empty name skips its whole group of four items.
        if (items[i].empty())
            continue;
        names.push_back(items[i]);
        // When the file ends inside a group, the title falls back to the name: {"NOMBRE",
        // "Nombre", "C", "x", "SALDO"} gives the names NOMBRE and SALDO with the titles Nombre and
        // SALDO.
        titles.push_back(i + 1 < items.size() ? items[i + 1] : items[i]);
    }
    std::string text = "Select ";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + store::sqlite::quoteIdentifier(names[i]);
    // The table is named by its path in double quotes: data folder "D:\emp" and table
    // "cliente.dbf" give From "D:\emp\cliente.dbf".
    text += " From \"" + data + "\\" + target.table + "\"";
    std::vector<Param> values;
    std::string where;
    // The conditions are still built when this starts true, so a bad value is reported before the
    // general failure.
    bool failed = names.empty();
    for (const Condition& c : condiciones) {
        if (c.field.empty())
            continue; // a row without a field is skipped
        std::string right;
        if (!c.valueField.empty()) {
            right = store::sqlite::quoteIdentifier(c.valueField);
        } else {
            auto v = typedValue(c.type, c.value);
            if (!v) {
                // Returns before the previous result is closed and before the conditions are
                // reset, so the rows stay as entered for correction.
                session().message(kMsgBadValue);
                return;
            }
            values.push_back(*v);
            // Parameters are numbered by the values actually bound: if rows 1 and 3 bind values
            // and row 2 has no field, they become ?1 and ?2.
            right = "?" + std::to_string(values.size());
        }
        // An unknown operator still goes into the text, but it marks the run as failed, so that
        // text is never executed.
        if (!knownOperator(c.op))
            failed = true;
        where += (where.empty() ? "" : " and ") + store::sqlite::quoteIdentifier(c.field) + " " + c.op + " " + right;
    }
    if (!where.empty())
        text += " Where " + where;
    // The statement and its parameters are kept even when the run then fails.
    sqlText = text;
    params = values;
    auto& graficas = session().registry().as<TFormaGraficas>();
    // The previous result is closed before the new run, so a failed run never leaves stale rows on
    // show.
    graficas.resultado.close();
    try {
        // A failure found while building goes through the same Error handler as a failed run, so
        // both show kMsgFailed and clean up the same way.
        if (failed)
            throw Error(Error::Kind::Query, kMsgFailed);
        graficas.resultado.run(std::make_unique<Engine>(session().fs, data), text, values);
        // Titles are set only after run succeeds. Only Error is caught here; other exceptions pass
        // to the caller.
        graficas.resultado.titles = titles;
    } catch (const Error&) {
        session().message(kMsgFailed);
        graficas.resultado.close();
        condiciones.assign(kConditions, {});
        return;
    }
    // Blocks until the result window closes; the conditions are then reset for the next query.
    session().showModal(graficas);
    condiciones.assign(kConditions, {});
}

void TFormaConsulta::SpeedButton2Click()
{
    close();
}

// ---- result ---------------------------------------------------------------------------------------

TFormaGraficas::TFormaGraficas(shell::Session& session) : Window(session, shell::win::kGraficas, "Consultas")
{}

void TFormaGraficas::BotonSiguienteClick()
{
    resultado.next();
}

void TFormaGraficas::SpeedButton1Click()
{
    resultado.prior();
}

void TFormaGraficas::BotonImprimirClick()
{
    // Prints the current result under the document name "consulta", with cells styled by their
    // marks.
    resultado.print(session(), "consulta", CellStyle::ByMark);
}

void TFormaGraficas::Exc1Click(const std::string& path)
{
    // With no open result, or an empty path (a cancelled save dialog), nothing is exported; an
    // export error is shown as a message.
    if (!resultado.isOpen() || path.empty())
        return;
    try {
        resultado.exportTo(path);
    } catch (const std::exception& e) {
        session().message(e.what());
    }
}

void TFormaGraficas::BotonReporteClick()
{
    // The report window is fetched from the registry by name and shown without blocking, so the
    // result window stays open behind it.
    session().show(session().registry().get(shell::win::kReporte));
}

void TFormaGraficas::DetalleTitleClick(int column)
{
    // Passes the clicked column to markColumn with the session.
    resultado.markColumn(session(), column);
}

std::string TFormaGraficas::pagina() const
{
    if (!resultado.isOpen())
        return "";
    // The page number is the first row's index divided by kPageRows, plus one: with pageStart at 2
    // × kPageRows the text is "Página 3". With no result open it is "".
    return "Página " + std::to_string(resultado.pages.pageStart() / ResultPages::kPageRows + 1);
}

} // namespace sql
