/*
 * Loads and saves format files, and drives the two uses of TFormaEdicion. In the editor, Codigo
 * holds the lines and modificado tracks edits. Saves go through a temporary file and a rename, and
 * mayDiscard guards every action that would drop the text. The live preview first finds a
 * document's record number (VistaTablaChange, VistaDocumentoChange). refreshLivePreview then
 * writes the unsaved text to a scratch format, runs the interpreter over that record and its
 * lines, collects the records in memory and maps the failure messages back to line numbers. The
 * viewer reads a preview file, places notes with the mouse and hands them to the printer run
 * through the notes file.
 */
#include "formats/edicion.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "formats/amountwords.h"
#include "formats/campos.h"
#include "formats/document.h"
#include "formats/interpreter.h"
#include "formats/language.h"
#include "formats/sheet.h"
#include "shell/keycodes.h"
#include "shell/registry.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/table.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace formats {

// Captions and messages the window shows, in Spanish like the rest of the program.
const char* const kEditorCaption = "Edición de Formatos";
const char* const kPagesLabel = "Paginas  ";
const char* const kMsgChooseFile = "Elija con Guardar Como el archivo del formato";

namespace {

// The order is the index that VistaTablaChange takes and vistaTabla keeps. Rows whose header and
// detail are one file print a single record, except "Mov. Inventario", whose grouped flag gathers
// every movement that carries the same CLDOC_MI.
constexpr std::array<LiveDocumentKind, 14> kLiveKinds = {{
    {"Facturas", "Facturae.dbf", "Facturad.dbf", "CLDOC_F"},
    {"Remisiones", "Remision.dbf", "Remisiod.dbf", "CLDOC_F"},
    {"Pedidos", "Pedido.dbf", "Pedidod.dbf", "CLDOC_F"},
    {"Cotizaciones", "Cotizaci.dbf", "Cotizacd.dbf", "CLDOC_F"},
    {"Notas de Crédito", "Credito.dbf", "CreditoD.dbf", "CLDOC_F"},
    {"Devoluciones", "Devoluc.dbf", "DevolucD.dbf", "CLDOC_F"},
    {"Compras", "Comprase.dbf", "Comprasd.dbf", "CLDOC_O"},
    {"Órdenes de Compra", "Ordencom.dbf", "Ordendet.dbf", "CLDOC_O"},
    {"Devoluciones de Compra", "DevolCom.dbf", "Devoldet.dbf", "CLDOC_O"},
    {"Mov. Inventario", "Movinven.dbf", "Movinven.dbf", "CLDOC_MI", true},
    {"Clientes", "Cliente.dbf", "Cliente.dbf", "CLCLI_C"},
    {"Proveedores", "Proveedo.dbf", "Proveedo.dbf", "CLAVE_P"},
    {"Vendedores", "Vendedor.dbf", "Vendedor.dbf", "CLVEN_V"},
    {"Inventarios", "Inventar.dbf", "Inventar.dbf", "CLPRO_I"},
}};

// Splits at LF and drops every CR. For example, "a\r\nb\n" gives {"a", "b", ""}: a trailing line
// feed yields a final empty line, and an empty text yields one empty line, never none.
std::vector<std::string> splitText(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// Only spaces are trimmed, not tabs. For "  12 ", b is 2 and the last non-space is 3, giving "12";
// an all-space text gives "".
std::string trimmed(const std::string& s)
{
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// What a live run says: its messages are kept, not shown, and a data entry is answered empty,
// so typing never opens a box.
class LiveUi : public shell::ScriptedUi
{
public:
    std::string enterData(const std::string&, bool) override { return {}; }
};

// Keeps every record the interpreter hands over, in order, so the live preview shows its pages
// without a preview file.
class CollectRecords : public PreviewSink
{
public:
    void add(const PreviewRecord& record) override { records.push_back(record); }
    std::vector<PreviewRecord> records;
};

} // namespace

std::span<const LiveDocumentKind> liveDocumentKinds()
{
    return kLiveKinds;
}

// Every line, the last included, ends in CR LF. The round trip back to UTF-8 finds characters that
// Windows-1252 lacks before any file is touched.
void saveFormatLines(base::FileSystem& fs, const std::string& path, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string encoded = base::fromUtf8(lines[i], base::CodePage::Cp1252);
        // A character Windows-1252 has no place for would be saved as '?', and the format would
        // print something else than what the person wrote.
        if (base::toUtf8(encoded, base::CodePage::Cp1252) != lines[i])
            throw base::IoError("La línea " + std::to_string(i + 1) +
                                " tiene un carácter que no se puede guardar en un formato; no se guardó " + path);
        bytes += encoded;
        bytes += "\r\n";
    }
    // The bytes go to path + ".guardando" first, flushed and synced, and only the rename replaces
    // the format, so a failed write keeps the previous file.
    std::string temporary = path + ".guardando";
    try {
        auto file = fs.open(temporary, base::OpenMode::Create);
        file->writeAt(0, bytes.data(), bytes.size());
        file->flush();
        file->sync();
        file.reset();
        fs.rename(temporary, path);
    } catch (const std::exception& e) {
        try {
            if (fs.exists(temporary))
                fs.remove(temporary);
        } catch (const std::exception&) {
            // The temporary file is only in the way of the next save, which replaces it.
        }
        // Any failure, the rename's included, is reported as one IoError that names the format.
        throw base::IoError("No se pudo guardar el formato " + path + ": " + e.what());
    }
}

std::vector<std::string> loadFormatLines(base::FileSystem& fs, const std::string& path)
{
    std::string located = base::resolveCaseInsensitive(fs, path);
    if (!fs.exists(located) || fs.isDirectory(located))
        throw base::IoError(missingFormatMessage(path));
    if (fs.readAll(located).find('\0') != std::string::npos)
        throw base::IoError(notAFormatMessage(path));
    auto lines = config::readTextLines(fs, located);
    if (!lines)
        throw base::IoError(missingFormatMessage(path));
    if (lines->empty())
        lines->emplace_back();
    return *lines;
}

// A zero or negative drawn size gives column 0, row 0. A click inside the left or top margin gives
// a negative column or row, which the clamp turns into 0. A click past the far margin becomes the
// last column or row.
NotePlace notePlace(double x, double y, double width, double height)
{
    if (width <= 0 || height <= 0)
        return {};
    // The sheet in hundredths of an inch, then the printable area's columns and rows.
    double inchX = x / width * sheet::kWidth - sheet::kMargin;
    double inchY = y / height * sheet::kHeight - sheet::kMargin;
    double column = inchX / (sheet::kWidth - 2 * sheet::kMargin) * sheet::kColumns;
    double row = inchY / (sheet::kHeight - 2 * sheet::kMargin) * sheet::kRows;
    NotePlace place;
    place.column = std::clamp(static_cast<int>(std::floor(column)), 0, sheet::kColumns - 1);
    place.row = std::clamp(static_cast<int>(std::floor(row)), 0, sheet::kRows - 1);
    return place;
}

// ---- window ---------------------------------------------------------------------------------------

TFormaEdicion::TFormaEdicion(shell::Session& session) : Window(session, shell::win::kEdicion, kEditorCaption)
{}

// Resets every editor field, including the live preview's results but not its chosen table and
// document, before the optional load. If the load fails, the new empty format stays.
void TFormaEdicion::prepareEditor(const std::string& path)
{
    hojaTag = 1;
    botonImprimeTag = 0;
    Codigo = {std::string()};
    archivo.clear();
    modificado = false;
    sintaxis.clear();
    camposVisible = false;
    lineas = 1;
    vivoRegistros.clear();
    vivoFallidas.clear();
    vivoPaginas = 0;
    vivoMensaje.clear();
    if (!path.empty())
        openFormat(path);
}

void TFormaEdicion::editFormat(const std::string& path)
{
    prepareEditor(path);
    session().showModal(*this);
}

// An unreadable preview file is reported and leaves an empty viewer with zero pages. Page, zoom
// and notes start over for each file.
void TFormaEdicion::prepareViewer(const std::string& file)
{
    hojaTag = 0;
    botonImprimeTag = 0;
    previewFile = file;
    try {
        registros = readPreviewFile(session().fs, file);
    } catch (const std::exception& e) {
        registros.clear();
        session().message(e.what());
    }
    paginas = previewPageCount(registros);
    Pagina = kPagesLabel + std::to_string(paginas);
    NumerodePagina = 1;
    zoom = 1.0;
    notas.clear();
    Comentario.clear();
    colocandoNota = false;
    mostrarComentarios = false;
}

// True only when the window was closed by BotonImprimeClick, since prepareViewer resets the tag to
// 0.
bool TFormaEdicion::viewPreview(const std::string& file)
{
    prepareViewer(file);
    session().showModal(*this);
    return botonImprimeTag == 1;
}

// The viewer always closes; the editor closes only once unsaved changes are saved or given up.
bool TFormaEdicion::FormCloseQuery()
{
    return !isEditor() || mayDiscard();
}

// The answer 1 saves, 2 discards, and anything else cancels. With 1, a new format has no file to
// save to, so closing is stopped with kMsgChooseFile; a failed save also stops it.
bool TFormaEdicion::mayDiscard()
{
    if (!modificado)
        return true;
    switch (session().ui.askSaveChanges()) {
    case 1:
        if (archivo.empty()) {
            session().message(kMsgChooseFile);
            return false;
        }
        return Guardar1Click();
    case 2:
        return true;
    default:
        return false;
    }
}

// ---- editor -------------------------------------------------------------------------------------

void TFormaEdicion::Nuevo1Click()
{
    if (!mayDiscard())
        return;
    prepareEditor("");
}

void TFormaEdicion::Abrir1Click()
{
    if (!mayDiscard())
        return;
    // The dialog starts in the program folder's "consulta" for a new format, otherwise in the
    // folder of the file being edited.
    std::string folder =
        archivo.empty() ? base::joinPath(session().programFolder(), "consulta") : base::parentFolder(archivo);
    auto chosen = session().ui.chooseFile("Abrir Formato", folder, "*.fmt");
    if (chosen)
        openFormat(*chosen);
}

bool TFormaEdicion::openFormat(const std::string& path)
{
    try {
        std::vector<std::string> lines = loadFormatLines(session().fs, path);
        Codigo = std::move(lines);
    } catch (const std::exception& e) {
        session().message(e.what());
        return false;
    }
    // archivo keeps the name as found on disk, so later saves write to that file whatever case the
    // person typed.
    archivo = base::resolveCaseInsensitive(session().fs, path);
    modificado = false;
    sintaxis.clear();
    lineas = 1;
    // Failed-line numbers belong to the previous text, so they are dropped before any new run.
    vivoFallidas.clear();
    // The document chosen for the live preview stays chosen: it shows the format just opened.
    if (m_liveRecord != 0)
        refreshLivePreview();
    return true;
}

// archivo and modificado change only after a successful write, so a failed "Guardar Como" keeps
// the old file as the target.
bool TFormaEdicion::saveTo(const std::string& path)
{
    try {
        saveFormatLines(session().fs, path, Codigo);
    } catch (const std::exception& e) {
        session().message(e.what());
        return false;
    }
    archivo = path;
    modificado = false;
    return true;
}

bool TFormaEdicion::Guardar1Click()
{
    if (archivo.empty())
        return false;
    return saveTo(archivo);
}

bool TFormaEdicion::GuardarComo(const std::string& path)
{
    if (path.empty())
        return false;
    // Only the name after the folder is checked for a dot: "ventas" becomes "ventas.fmt", while
    // "ventas.txt" keeps its extension.
    std::string target = path;
    std::string name = base::fileName(target);
    if (name.find('.') == std::string::npos)
        target += ".fmt";
    if (base::FileSystem& fs = session().fs; fs.isDirectory(target)) {
        session().message("No se pudo guardar el formato " + target + ": es una carpeta");
        return false;
    }
    return saveTo(target);
}

// Joins with LF only, the inverse of splitText, so CodigoChange(text()) finds the same lines and
// leaves modificado false.
std::string TFormaEdicion::text() const
{
    std::string out;
    for (std::size_t i = 0; i < Codigo.size(); ++i) {
        if (i)
            out += '\n';
        out += Codigo[i];
    }
    return out;
}

void TFormaEdicion::CodigoChange(const std::string& newText)
{
    std::vector<std::string> lines = splitText(newText);
    // An edit that leaves the same lines, such as a CR typed, neither marks the format modified
    // nor recolours it.
    if (lines == Codigo)
        return;
    Codigo = std::move(lines);
    modificado = true;
    // The colours belong to the text that was checked.
    if (!sintaxis.empty())
        sintaxis = formatSyntax(Codigo);
}

void TFormaEdicion::PosicionChange(int line)
{
    lineas = std::max(1, line);
}

void TFormaEdicion::BotonCamposClick()
{
    // The catalogue window is the registry's shared one. Only "Aceptar" (tag 1) with a table
    // chosen loads its list and shows it.
    auto& campos = session().registry().as<TFormaCampos>();
    session().showModal(campos);
    if (campos.tag != 1 || !campos.chosen())
        return;
    // A missing list leaves the one shown as it was.
    campos.loadList(*campos.chosen(), Campos);
    camposVisible = true;
}

void TFormaEdicion::CamposDblClick(int index)
{
    if (index < 0 || index >= static_cast<int>(Campos.size()))
        return;
    std::string reference = fieldListReference(Campos[static_cast<std::size_t>(index)]);
    std::size_t line = static_cast<std::size_t>(std::max(1, lineas));
    // The counter may show a line past the end of a short format: the lines up to it are added.
    if (Codigo.size() < line)
        Codigo.resize(line);
    Codigo[line - 1] += reference;
    modificado = true;
    camposVisible = false;
    if (!sintaxis.empty())
        sintaxis = formatSyntax(Codigo);
}

void TFormaEdicion::CamposKeyDown(int index, int key)
{
    // Enter acts as a double click on the same row; Escape hides the list without inserting
    // anything.
    if (key == shell::key::kEnter)
        CamposDblClick(index);
    else if (key == shell::key::kEscape)
        camposVisible = false;
}

void TFormaEdicion::Compilar1Click()
{
    sintaxis = formatSyntax(Codigo);
}

void TFormaEdicion::AumentarEditor1Click()
{
    editorAumentado = !editorAumentado;
}

// ---- live preview -------------------------------------------------------------------------------

void TFormaEdicion::VistaTablaChange(int index)
{
    // -1 clears the choice, and any other index out of range is ignored. A document already typed
    // is looked up again in the new table, because a record number from the old table would point
    // at another record.
    if (index < -1 || index >= static_cast<int>(kLiveKinds.size()))
        return;
    vistaTabla = index;
    m_liveRecord = 0;
    if (!vistaDocumento.empty())
        VistaDocumentoChange(vistaDocumento);
}

std::string TFormaEdicion::liveDataFolder() const
{
    return session().dataFolder();
}

void TFormaEdicion::VistaDocumentoChange(const std::string& key)
{
    // Every call drops the previous record and results first, so a failed lookup never leaves an
    // older document's preview showing.
    vistaDocumento = key;
    m_liveRecord = 0;
    vivoRegistros.clear();
    vivoPaginas = 0;
    vivoFallidas.clear();
    if (vistaTabla < 0) {
        vivoMensaje = "Elija la tabla del documento";
        return;
    }
    const LiveDocumentKind& kind = kLiveKinds[static_cast<std::size_t>(vistaTabla)];
    std::string folder = liveDataFolder();
    if (folder.empty()) {
        vivoMensaje = "No hay una empresa abierta";
        return;
    }
    std::string wanted = trimmed(key);
    try {
        store::OpenOptions options;
        options.readOnly = true;
        auto header = store::openTable(session().fs, folder, kind.header, options);
        int field = header->fieldIndexOrThrow(kind.keyField);
        // Takes the first record, in table order, whose key field reads as the trimmed key; a
        // record number of 0 means none was found.
        for (header->first(); !header->eof(); header->next())
            if (fieldText(*header, field) == wanted) {
                m_liveRecord = header->recNo();
                break;
            }
    } catch (const std::exception& e) {
        vivoMensaje = e.what();
        return;
    }
    if (m_liveRecord == 0) {
        vivoMensaje = std::string("No se encontró ") + kind.choice + " " + wanted;
        return;
    }
    refreshLivePreview();
}

void TFormaEdicion::refreshLivePreview()
{
    vivoRegistros.clear();
    vivoFallidas.clear();
    vivoMensaje.clear();
    if (vistaTabla < 0 || m_liveRecord == 0) {
        vivoPaginas = 0;
        vivoMensaje = vistaTabla < 0 ? "Elija la tabla del documento" : "Elija el documento";
        return;
    }
    const LiveDocumentKind& kind = kLiveKinds[static_cast<std::size_t>(vistaTabla)];
    base::FileSystem& fs = session().fs;
    std::string folder = liveDataFolder();
    LiveUi ui;
    try {
        // The text being edited is run, not the saved file. It is written to program folder +
        // "\tempo\vivo.fmt" at each refresh, and that folder is made if it is missing.
        std::string formatFile = base::joinPath(session().programFolder(), kLiveFormatFile);
        fs.makeDirectories(base::parentFolder(formatFile));
        // Characters a format file cannot hold become '?' here: the saved format refuses them.
        std::vector<std::string> text;
        for (const std::string& line : Codigo)
            text.push_back(base::toUtf8(base::fromUtf8(line, base::CodePage::Cp1252), base::CodePage::Cp1252));
        config::writeTextLines(fs, formatFile, text);

        store::OpenOptions options;
        options.readOnly = true;
        auto header = store::openTable(fs, folder, kind.header, options);
        // The kept record number may no longer reach a record; the run then stops with a message
        // and no pages.
        if (!header->goTo(m_liveRecord)) {
            vivoMensaje = "El documento ya no existe";
            vivoPaginas = 0;
            return;
        }
        std::unique_ptr<store::Table> lines;
        // With two tables, the detail is narrowed by restrictToDocument. With one ungrouped table,
        // lines stays null and the header is passed as its own detail.
        if (std::string(kind.header) != kind.detail) {
            lines = store::openTable(fs, folder, kind.detail, options);
            restrictToDocument(*header, *lines);
        } else if (kind.grouped) {
            // A movement document is the movements that carry its number, in the same table.
            lines = store::openTable(fs, folder, kind.detail, options);
            // Header and lines are the same file, so the key's index found in one serves for the
            // other.
            int field = lines->fieldIndexOrThrow(kind.keyField);
            std::string number = fieldText(*header, field);
            lines->setFilter([field, number](const store::Table& t) { return fieldText(t, field) == number; });
            lines->setFiltered(true);
            lines->first();
        }
        // The LiveUi keeps the run's messages for the scan below, and answers any data entry with
        // an empty text.
        Interpreter interpreter(fs, session().programFolder(), ui, session().clock);
        interpreter.setCurrencyWords(pesoWords());
        interpreter.setSpelling(companySpelling(fs, session().login.companyFile));
        CollectRecords sink;
        interpreter.preview(*header, lines ? *lines : *header, formatFile, sink);
        vivoRegistros = std::move(sink.records);
    } catch (const std::exception& e) {
        vivoMensaje = e.what();
    }
    // "Linea Afectada " + the line: every line of the text that reads so failed.
    const std::string affected = kMsgAffectedLine;
    // A message "Linea Afectada " + X marks every Codigo line whose cutLine form equals X, so two
    // identical lines are both marked. Messages from a run that threw are still scanned.
    for (const std::string& m : ui.messages) {
        if (m.rfind(affected, 0) != 0)
            continue;
        std::string failed = m.substr(affected.size());
        for (std::size_t i = 0; i < Codigo.size(); ++i)
            if (cutLine(Codigo[i]) == failed)
                vivoFallidas.insert(static_cast<int>(i));
    }
    vivoPaginas = previewPageCount(vivoRegistros);
    // The page shown stays if the new count still holds it; otherwise it is clamped, and with no
    // pages it becomes 1.
    vivoPagina = std::clamp(vivoPagina, 1, std::max(1, vivoPaginas));
}

void TFormaEdicion::VistaPaginaChange(int page)
{
    vivoPagina = std::clamp(page, 1, std::max(1, vivoPaginas));
}

std::vector<PreviewRecord> TFormaEdicion::livePageRecords() const
{
    std::vector<PreviewRecord> out;
    for (const PreviewRecord& r : vivoRegistros)
        if (r.page == vivoPagina && !(r.isText() && r.x >= sheet::kColumns))
            out.push_back(r);
    return out;
}

// ---- viewer -------------------------------------------------------------------------------------

void TFormaEdicion::NumerodePaginaChange(int page)
{
    // While no page count is known, only the lower limit of 1 applies.
    NumerodePagina = std::max(1, page);
    if (paginas > 0)
        NumerodePagina = std::min(NumerodePagina, paginas);
}

void TFormaEdicion::BotonAumentoClick()
{
    // From 1.0 a step gives 1.25; from 3.5 it would give 4.375, which is held at kZoomMax, 4.0.
    zoom = std::min(kZoomMax, zoom * kZoomStep);
}

void TFormaEdicion::BotonDisminuyeClick()
{
    zoom = std::max(kZoomMin, zoom / kZoomStep);
}

void TFormaEdicion::BotonNotasClick()
{
    // A comment of spaces only does not start placing a note.
    colocandoNota = !trimmed(Comentario).empty();
    if (!colocandoNota)
        session().message("Escriba la nota en el cuadro de comentarios");
}

void TFormaEdicion::SheetClick(double x, double y, double width, double height)
{
    if (!colocandoNota)
        return;
    NotePlace place = notePlace(x, y, width, height);
    PreviewRecord note;
    note.x = place.column;
    note.y = place.row;
    // The note keeps the first 150 characters base::utf8Left gives, lands on the page being shown,
    // and turns comments on so it is seen at once.
    note.text = base::utf8Left(Comentario, 150);
    note.size = 9;
    note.fontName = "Arial";
    note.colourName = "azul";
    note.page = NumerodePagina;
    notas.push_back(note);
    colocandoNota = false;
    mostrarComentarios = true;
    Comentario.clear();
}

void TFormaEdicion::SpeedButton2Click()
{
    mostrarComentarios = !mostrarComentarios;
}

std::string TFormaEdicion::SpeedButton1Click()
{
    // Page 3 gives program folder + "\tempo\pag3.bmp". When the folder cannot be made, the failure
    // is reported and an empty path tells the view to draw nothing.
    std::string path = base::joinPath(session().programFolder(),
                                      std::string(kPageImagePrefix) + std::to_string(NumerodePagina) + ".bmp");
    try {
        session().fs.makeDirectories(base::parentFolder(path));
    } catch (const std::exception& e) {
        imageFailed(path, e.what());
        return {};
    }
    return path;
}

void TFormaEdicion::imageFailed(const std::string& path, const std::string& why)
{
    session().message("No se pudo guardar la imagen " + path + ": " + why);
}

void TFormaEdicion::BotonImprimeClick()
{
    // The notes go to the printer run through the notes file; without notes the file holds none,
    // so notes of an earlier document never print on this one.
    base::FileSystem& fs = session().fs;
    std::string path = base::resolveCaseInsensitive(fs, session().programFolder(), kNotesFile);
    try {
        fs.makeDirectories(base::parentFolder(path));
        std::string temporary = path + ".guardando";
        {
            // The inner block ends the canvas before the rename, so the rename moves a finished
            // file.
            PreviewFileCanvas file(fs, temporary);
            for (const PreviewRecord& note : notas)
                file.add(note);
        }
        fs.rename(temporary, path);
    } catch (const std::exception& e) {
        session().message("No se pudieron guardar las notas: " + std::string(e.what()));
        return;
    }
    // The tag is set only once the notes file is in place; if writing fails, the viewer stays
    // open.
    botonImprimeTag = 1;
    close();
}

void TFormaEdicion::BotonSalirClick()
{
    botonImprimeTag = 0;
    close();
}

std::vector<PreviewRecord> TFormaEdicion::pageRecords(int page) const
{
    std::vector<PreviewRecord> out;
    for (const PreviewRecord& r : registros)
        if (r.page == page && !(r.isText() && r.x >= sheet::kColumns))
            out.push_back(r);
    // Notes are added after the page's own records, and only while comments are shown.
    if (mostrarComentarios)
        for (const PreviewRecord& n : notas)
            if (n.page == page)
                out.push_back(n);
    return out;
}

void registerEditorWindows(shell::WindowCatalog& catalog)
{
    // Both windows go into the catalogue, so registry().as<> finds the editor and the field
    // catalogue it opens.
    catalog.add<TFormaEdicion>();
    catalog.add<TFormaCampos>();
}

} // namespace formats
