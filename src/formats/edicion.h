#pragma once
// TFormaEdicion ("Edición de Formatos"): one window, two uses.
//
// As the format editor (Hoja's tag 1) it holds the lines of a format file (`Codigo`), opens and
// saves them as "*.fmt" in Windows-1252, inserts field references from a field list at the line
// the counter shows, colours the lines by kind ("Verifica Sintaxis") and, beside the text, runs
// the format against a stored document as the person types (the live preview), marking the lines
// that failed.
//
// As the preview viewer (any other tag) it shows the pages a preview run left in the preview
// file, lets the person place notes on them and answers whether to print: BotonImprime's tag is
// 1 after "Imprimir" (the notes are then in "\tempo\comentar.tmp" for the printer run), 0 after
// "Salir".
//
// Entry points for other windows, through the registry (shell::win::kEdicion):
//   registry().as<formats::TFormaEdicion>().editFormat(path)    the editor over a format file
//                                                                ("" for a new format), modal
//   registry().as<formats::TFormaEdicion>().viewPreview(file)   the viewer over a preview file,
//                                                                modal; true when printing was
//                                                                asked for
// Print commands do not call viewPreview themselves: formats::printDocument (impresion.h) runs
// the whole preview, viewer and printer road.
#include "formats/previewfile.h"
#include "formats/sintaxis.h"
#include "shell/window.h"
#include "shell/windownames.h"

#include <set>
#include <span>
#include <string>
#include <vector>

namespace shell {
class WindowCatalog;
}

namespace formats {

extern const char* const kEditorCaption; // "Edición de Formatos"
extern const char* const kPagesLabel;    // "Paginas  "
// A new format cannot be saved by the save prompt: it has no file yet.
extern const char* const kMsgChooseFile;
constexpr const char* kLiveFormatFile = "\\tempo\\vivo.fmt";
constexpr const char* kPageImagePrefix = "\\tempo\\pag";

// Zoom of the viewer's sheet: each step multiplies or divides by kZoomStep, within the limits.
constexpr double kZoomStep = 1.25;
constexpr double kZoomMin = 0.25;
constexpr double kZoomMax = 4.0;

// The documents the live preview can run a format against: a header table and its line table
// (the same table for one-record documents), and the field that names a document.
struct LiveDocumentKind
{
    const char* choice; // "Facturas"
    const char* header; // "Facturae.dbf"
    const char* detail; // "Facturad.dbf"
    const char* keyField;
    // The lines are the records of the same table that carry the document's key (movements).
    bool grouped = false;
};
std::span<const LiveDocumentKind> liveDocumentKinds();

// Saves format lines to `path` in Windows-1252 with CR LF: written to a temporary file beside it
// and renamed over it, so a failure never leaves half a format. Throws base::IoError with a
// Spanish message when a character has no place in Windows-1252 (nothing is written then) or the
// file cannot be written.
void saveFormatLines(base::FileSystem& fs, const std::string& path, const std::vector<std::string>& lines);
// The lines of a format file. Throws base::IoError when it is missing, no text or unreadable.
std::vector<std::string> loadFormatLines(base::FileSystem& fs, const std::string& path);

// Where a note placed with the mouse lands: the point (x, y) of a sheet drawn `width` × `height`
// (the whole sheet, margins included) as a column and row of the printable area, as the printer
// run places notes.
struct NotePlace
{
    int column = 0;
    int row = 0;
};
NotePlace notePlace(double x, double y, double width, double height);

class TFormaEdicion : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kEdicion;
    explicit TFormaEdicion(shell::Session& session);

    // ---- entry points ----
    void editFormat(const std::string& path);
    bool viewPreview(const std::string& previewFile);
    // The same without showing the window (the views and tests show it themselves).
    void prepareEditor(const std::string& path);
    void prepareViewer(const std::string& previewFile);
    bool isEditor() const { return hojaTag == 1; }

    bool FormCloseQuery() override;

    // ---- editor ----
    void Nuevo1Click();
    void Abrir1Click();
    // Loads a format; an unreadable file is reported and the editor stays as it was.
    bool openFormat(const std::string& path);
    // Saves to the file being edited; without one, false (the view then asks for a name and
    // calls GuardarComo).
    bool Guardar1Click();
    // Saves to `path` (".fmt" added when it has no extension) and makes it the file edited.
    bool GuardarComo(const std::string& path);
    // The person edited the text (the whole text, lines split at line feeds).
    void CodigoChange(const std::string& text);
    // The caret moved to `line` (1-based): the line counter follows it.
    void PosicionChange(int line);
    void BotonCamposClick();
    // A line of the field list chosen (double click, or Enter in the list): its reference is
    // appended to the line the counter shows, and the list is hidden.
    void CamposDblClick(int index);
    void CamposKeyDown(int index, int key);
    void Compilar1Click();
    void AumentarEditor1Click();
    // The whole text as the editor shows it.
    std::string text() const;

    // ---- live preview ----
    void VistaTablaChange(int index);
    void VistaDocumentoChange(const std::string& key);
    // Runs the text being edited against the chosen document into vivoRegistros; the lines that
    // failed are in vivoFallidas, a reason the run could not start in vivoMensaje.
    void refreshLivePreview();
    void VistaPaginaChange(int page);

    // ---- viewer ----
    void NumerodePaginaChange(int page);
    void BotonAumentoClick();
    void BotonDisminuyeClick();
    // Starts placing a note: the text of `Comentario` goes where the person clicks next.
    void BotonNotasClick();
    // The click on the sheet (drawn width × height) that places the note being placed.
    void SheetClick(double x, double y, double width, double height);
    void SpeedButton2Click();
    // "Guarda Imagen": the file the page is saved to (program folder + "\tempo\pag<n>.bmp"),
    // its folder made; the view draws the page into it and reports a failure with imageFailed.
    std::string SpeedButton1Click();
    void imageFailed(const std::string& path, const std::string& why);
    void BotonImprimeClick();
    void BotonSalirClick();
    // What the sheet of page n shows: the records of that page but texts at column 80 or more,
    // and the notes of the page while they are shown.
    std::vector<PreviewRecord> pageRecords(int page) const;
    std::vector<PreviewRecord> livePageRecords() const;

    // ---- state ----
    int hojaTag = 1;         // Hoja.Tag: 1 editor, else viewer
    int botonImprimeTag = 0; // BotonImprime.Tag: 1 printing was asked for

    std::vector<std::string> Codigo{std::string()};
    int lineas = 1; // the line counter (1-based)
    std::string archivo;
    bool modificado = false;
    std::vector<std::string> Campos;
    bool camposVisible = false;
    std::vector<LineSyntax> sintaxis; // by line, after "Verifica Sintaxis"
    bool editorAumentado = false;

    int vistaTabla = -1; // index in liveDocumentKinds()
    std::string vistaDocumento;
    std::vector<PreviewRecord> vivoRegistros;
    int vivoPaginas = 0;
    int vivoPagina = 1;
    std::set<int> vivoFallidas; // 0-based lines of Codigo
    std::string vivoMensaje;

    std::string previewFile;
    std::vector<PreviewRecord> registros;
    int paginas = 0;
    std::string Pagina; // "Paginas  " + count
    int NumerodePagina = 1;
    double zoom = 1.0;
    std::string Comentario;
    bool colocandoNota = false;
    bool mostrarComentarios = false;
    std::vector<PreviewRecord> notas;

private:
    bool saveTo(const std::string& path);
    // Asks the "Cerrar" prompt over unsaved changes; false when the person cancelled (or the save
    // failed).
    bool mayDiscard();
    std::string liveDataFolder() const;

    std::int64_t m_liveRecord = 0; // the chosen document's record, 0 none
};

// TFormaEdicion and TFormaCampos.
void registerEditorWindows(shell::WindowCatalog& catalog);

} // namespace formats
