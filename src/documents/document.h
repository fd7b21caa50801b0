#pragma once
// The behaviour every document window shares (sales, purchases, inventory movements): a header
// of fields over a header table, lines entered in a grid over a scratch table, totals, the
// document number, and the three states browsing / new document / modifying with their commands
// Nuevo, Modificar, Guardar, Cancela Movimiento, navigation, search and printing. A document
// window describes itself with a DocumentSpec (its kinds as a table, its header fields, its grid
// columns) and adds only what is its own through the hooks below: line rules, totals, the
// posting that a save runs, the display of a stored line.
//
// What the pattern decides for every document window:
// - Nothing reaches the company's tables before Guardar. Nuevo shows the tentative number (the
//   last one plus 1) without writing a record; Modificar writes nothing either. The save hands
//   the whole document to the window's posting (saveDocument), which writes it inside one company
//   transaction and takes the number again there, under the company lock. An abandoned document
//   or modification therefore leaves the company exactly as it was.
// - Header fields are held as texts by the window while editing (they are not data-aware): the
//   posting writes them to the header record; browsing shows the stored record.
// - The line grid's scratch table is the window's own; the lines of a stored document are copied
//   into it to be shown.
//
//     class TFormaCompras : public documents::DocumentWindow
//     {
//     public:
//         static constexpr const char* kClassName = shell::win::kCompras;
//         explicit TFormaCompras(shell::Session& s) : DocumentWindow(s, purchaseSpec()) {}
//     protected:
//         void showStoredLine(const documents::StoredRecord& stored, store::Table& line) override;
//         void recomputeTotals() override;
//         bool saveDocument() override;
//     };
#include "base/money.h"
#include "documents/linegrid.h"
#include "formats/amountwords.h"
#include "shell/keycodes.h"
#include "shell/window.h"
#include "store/table.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {
class Canvas;
}

namespace documents {

namespace keys = shell::key;

extern const char* const kMsgOpenError; // "Ha Ocurrido un Error al Abrir una de las Bases de Datos."
extern const char* const kMsgPostError; // "No Pueden Guardarse los Datos ha Ocurrido un Error"
extern const char* const kMsgNoNumber;  // "Falta el Numero de Documento"
extern const char* const kMsgNoChanges; // "No se Pueden Realizar Cambios"

// One kind of document the window handles (a row of its type table).
struct DocumentKind
{
    const char* name = "";                   // the selector's text: "Factura"
    const char* headerFile = "";             // "Facturae.dbf"
    const char* lineFile = "";               // "FacturaD.dbf"
    int formatLine = 0;                      // company-file line naming its print format in "\consulta\"
    char code = ' ';                         // the posting's letter ('F')
    std::vector<const char*> generates = {}; // kinds the Generar menu produces from it
    bool payment = false;                    // the payment and observation commands
    bool inSelector = true;                  // offered by the selector (a kind reached only by Generar: false)
};

enum class HeaderKind
{
    Text,   // a line editor
    Number, // a number (numbers with the field's decimals)
    Date,   // "dd/MM/yyyy", F3 puts today's date, an invalid text becomes today's date
    List,   // a drop-down list whose entries the window fills
    Label,  // shown, not typed
};

// One header field: its editor, the stored field it shows and its caption.
struct HeaderField
{
    const char* editor = ""; // "EditCLCLI_F"
    const char* field = "";  // "CLCLI_F"; "" for a field the window holds without storing it
    const char* caption = "";
    HeaderKind kind = HeaderKind::Text;
    bool inWalk = true; // Enter / Down / Up walk over it
    int width = 0;      // characters the editor takes; 0 = the field's width
};

struct DocumentSpec
{
    const char* className = "";
    const char* caption = "";
    std::vector<DocumentKind> kinds;
    const char* numberField = "";     // "CLDOC_F"
    const char* numberTag = "";       // "INUMENC"
    const char* lineNumberField = ""; // "CLDOC_FD"
    const char* lineTag = "";         // "CLDOC_FD"
    std::vector<HeaderField> header;  // in focus order
    const char* scratchFile = "";     // "Deta.db" in the program folder
    std::vector<GridColumn> columns;
    int rightNew = 0;    // access right of Nuevo
    int rightChange = 0; // of Modificar (and of cancelling and deleting)
    // What Guardar says without a document number; nullptr = kMsgNoNumber.
    const char* msgNoNumber = nullptr;
};

enum class Mode
{
    Browsing,
    New,
    Changing,
};

// The six command switches, set together.
struct Switches
{
    bool modify = false; // BotonCambios, "Modificar"
    bool nuevo = false;  // BotonNuevo, "Nuevo", "Eliminar", "Cancelar"
    bool save = false;   // BotonGuardar, "Guardar", "Cancela Movimiento"
    bool search = false; // BotonBuscar
    bool print = false;  // BotonImprimir
    bool navigator = false;
    bool operator==(const Switches&) const = default;
    static Switches browsing() { return {true, true, false, true, true, true}; }
    static Switches editing() { return {false, false, true, false, false, false}; }
};

// A stored record read under the company lock: its fields as texts (the table's getText).
struct StoredRecord
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::string text(const std::string& field) const;
    // The field's number; 0 when it is blank or holds none.
    double number(const std::string& field) const;
    base::Money money(const std::string& field) const;
    static StoredRecord of(const store::Table& table);
};

// What a print run hands the interpreter besides the tables.
struct PrintJob
{
    std::string format;           // the format file
    formats::CurrencyWords words; // the amount in words of the document's currency
    // A stamped electronic invoice's data for the "fiscal" and "codigoqr" lines; empty otherwise.
    std::map<std::string, std::string> fiscal;
};

enum class NavButton
{
    First,
    Prior,
    Next,
    Last,
};

class DocumentWindow : public shell::Window, protected LineRules
{
public:
    DocumentWindow(shell::Session& session, const DocumentSpec& spec);
    ~DocumentWindow() override;

    const DocumentSpec& spec() const { return m_spec; }

    // ---- window events ----
    void FormCreate() override;
    void FormActivate() override;
    bool FormCloseQuery() override;
    bool mayCloseTables() override;
    void closeTables() override;
    // Page Down / Page Up: next / previous document while the navigator is on.
    void FormKeyDown(int key);

    // ---- commands ----
    // The type selector: the window switches to the kind's tables and shows its current document.
    void BaseChange(int kind);
    void BotonNuevoClick();
    void BotonCambiosClick();
    void BotonGuardarClick();
    void CancelaMovimiento1Click();
    // Asks for a number and shows the nearest document in number order.
    void BotonBuscarClick();
    void NavegadorClick(NavButton button);
    void BotonImprimirClick();
    void BotonPreliminarClick();
    // "Elige Formato" / "Diseña Formato": the format the print commands use for the type on
    // screen (its company-file line until one is chosen), and the editor on it.
    void ElegirFormato1Click();
    void DisearFormato1Click();
    // "Imprimir Rango de Documentos": every stored document of a number range in one printout.
    void ImprimirRangodeDocumentos1Click();
    // The format the print commands use for the type on screen; empty when none is set.
    std::string formatInUse() const;

    // ---- header (index 1..headerCount(), the focus order) ----
    int headerCount() const { return static_cast<int>(m_spec.header.size()); }
    const HeaderField& headerField(int index) const { return m_spec.header.at(static_cast<std::size_t>(index - 1)); }
    int headerIndex(const std::string& editorOrField) const; // 0 when none
    const std::string& headerText(int index) const { return m_values.at(static_cast<std::size_t>(index - 1)); }
    std::string headerText(const std::string& editorOrField) const;
    // The person typed into a header editor (only while editing); false when refused.
    bool setHeaderText(int index, const std::string& text);
    // Sets a header value from the window's own rules (a lookup, a computed date).
    void putHeaderText(const std::string& editorOrField, const std::string& text);
    // Entries of a list field, and the person choosing one of them.
    std::vector<std::string> listEntries(int index) const;
    void ListChange(int index, int entry);
    // A header editor gets the focus / is left / gets a key (Enter, Down, Up walk; F2, F3 ...).
    void EnterHeader(int index);
    // False when the field's rule keeps the focus there.
    bool ExitHeader(int index);
    void HeaderKeyDown(int key);
    int focusIndex = 1;
    // The grid has the focus (Enter in the last header field moves there).
    bool gridFocused = false;

    // ---- lines ----
    LineGrid& grid() { return m_grid; }
    // The grid gets the focus (a click, Enter from the header): the current cell is entered.
    void EnterGrid();

    // ---- state the view shows ----
    Mode mode() const { return m_mode; }
    int kind() const { return m_kind; }
    const DocumentKind& currentKind() const { return m_spec.kinds.at(static_cast<std::size_t>(m_kind)); }
    Switches switches;
    bool panelEnabled = false;
    bool tablesOpen() const { return m_header != nullptr; }
    bool hasDocument() const;
    // Labels the window shows beside the header and below the lines (totals, status).
    virtual std::vector<std::pair<std::string, std::string>> labels() const { return {}; }

    // Where the grid's scratch table lives; empty = the program folder. A process that is not the
    // desktop program (kaldex-cli, several of which may run at once on one program folder) gives
    // each run a folder of its own, so that two of them never share their lines.
    std::string scratchFolder;

    store::Table* headerTable() { return m_header.get(); }
    store::Table* lineTable() { return m_lines.get(); }

    // The number of the document being entered or shown.
    std::int64_t number() const;
    // Shows the stored document with this number (exact); false when there is none or while
    // a document is being edited.
    bool showNumber(std::int64_t number);

protected:
    // ---- hooks of the document ----
    // Whether the document on screen may be modified (Modificar); the window tells why not.
    virtual bool mayChange() { return true; }
    // A new document was started: the header values are empty but for the number; the window
    // puts its defaults (today's date, the company's tax).
    virtual void documentStarted() {}
    // A stored document is being shown or modified: header values were loaded from the record.
    virtual void documentShown() {}
    // Copies one stored line into a grid line (the grid's table is in insert state).
    virtual void showStoredLine(const StoredRecord& stored, store::Table& line) = 0;
    // Computes the totals from the grid's lines (called on display and when the lines change).
    virtual void recomputeTotals() {}
    // Writes the document being entered or modified (Guardar). True when it was written; false
    // keeps the window editing (the window showed why).
    virtual bool saveDocument() = 0;
    // Entering and leaving a header field (the focus index is the field's).
    virtual void headerEntered(int /*index*/) {}
    // False keeps the focus in the field (a customer that does not exist).
    virtual bool headerExited(int /*index*/) { return true; }
    // A key in a header field that the walk does not use (F2 lookups); true when used.
    virtual bool headerKey(int /*index*/, int /*key*/) { return false; }
    // Entries of a list field (currencies), and what choosing one does (by default its text is
    // the field's).
    virtual std::vector<std::string> listOf(int /*index*/) const { return {}; }
    virtual void listChosen(int index, int entry);
    // What the print commands hand the interpreter besides the tables (currency words).
    virtual void preparePrint(PrintJob& /*job*/) {}
    // The kind changed (tables switched).
    virtual void kindChanged() {}

    // ---- services for the document ----
    shell::Session& session() const { return Window::session(); }
    void message(const std::string& text);
    std::string dataFolder() const { return m_dataFolder; }
    // The last number in the header table + 1 (1 on an empty table).
    std::int64_t nextNumber();
    // Opens the window's tables if it was never activated; false after the open error.
    bool ensureOpen();
    // Moves the header table (`move` may be empty: it stays) and shows the document it is on, or
    // empties the window when the table is empty. The move and the reading happen under the
    // company lock, after the tables were read again: another workstation's document is seen
    // whole or not at all. Answers what `move` answered (true without one).
    bool showAt(const std::function<bool(store::Table&)>& move);
    void display() { showAt({}); }
    // Runs `read` (reads only) under the company lock, the open tables read again first; when the
    // company stays busy it reads as things are.
    void underLock(const std::function<void()>& read);
    void setBrowsing();
    bool rightOf(int position);
    // Opens a table of the data folder through the window's file system.
    std::unique_ptr<store::Table> openData(const std::string& file, const std::string& tag);
    // Back to the stored document after a save or an abandon (by number; the last one when
    // it is gone).
    void returnTo(std::int64_t number);
    Mode m_mode = Mode::Browsing;

private:
    bool openTables();
    bool openKindTables();
    void loadHeader();
    std::vector<StoredRecord> readLines();
    void clearHeader();
    void walk(int direction);
    void printDocument(bool preview);
    // The job of the document on screen: the format (checked), the currency words, the fiscal data.
    std::optional<PrintJob> printJob();
    std::map<int, std::string> m_chosenFormats; // by kind

    const DocumentSpec& m_spec;
    int m_kind = 0;
    std::string m_dataFolder;
    std::unique_ptr<store::Table> m_header;
    std::unique_ptr<store::Table> m_lines;
    std::vector<std::string> m_values;
    LineGrid m_grid;
};

} // namespace documents
