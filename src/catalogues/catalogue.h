#pragma once
// The behaviour every master-file window shares (customers, suppliers, salespeople, products):
// browsing, entering a new record and changing one; the seven command switches; the one-record
// edit copy of the program folder; save with its key checks and the copy-back of the catalogue's
// own field list; cancel entry, the "Cerrar" prompt on close, delete with its confirmation and the
// catalogue's guard; quick and non-indexed search; field help lines and focus cycling; the
// toolbar's help popup. A catalogue describes itself with a CatalogueSpec and adds only what is
// its own (labels, guards, lookups, reports).
#include "shell/window.h"
#include "shell/windownames.h"
#include "store/table.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace formats {
class Interpreter;
} // namespace formats
namespace shell {
class Canvas;
} // namespace shell

namespace catalogues {

// Key codes as the windows receive them (the platform's virtual-key numbers).
namespace keys {
constexpr int kEnter = 13, kEscape = 27, kPageUp = 33, kPageDown = 34, kUp = 38, kDown = 40, kF1 = 112, kF2 = 113;
}

extern const char* const kMsgOpenError;      // "Ha Ocurrido un Error al Abrir una de las Bases de Datos."
extern const char* const kMsgEditError;      // "No se Pueden Editar los Datos ha Ocurrido un Error"
extern const char* const kMsgPostError;      // "No se Pueden Guardar los Datos ha Ocurrido un Error"
extern const char* const kMsgDuplicateKey;   // "La Clave ya Existe Es Necesario Cambiarla"
extern const char* const kMsgConfirmDelete;  // "Esta Seguro de Eliminar este Registro ?"
extern const char* const kMsgNotFound;       // "No se Encuentra"
extern const char* const kMsgInvalidValue;   // "Valor no Valido Revise Por Favor"
extern const char* const kMsgNoFormatEditor; // the format editor is not built yet
extern const char* const kMsgNoReports;      // the report engine is not wired yet
// Colour of the field that has the focus (red 0, green 255, blue 255; stored as $00BBGGRR).
constexpr int kFocusColour = 16776960;

// One data field of the window, in focus order.
struct CatalogueField
{
    const char* editor;      // "EditCLCLI_C"
    const char* field;       // "CLCLI_C"
    const char* caption;     // "Clave:"
    int helpLine = 0;        // first of its two lines in the description file; 0 = none
    const char* lookup = ""; // window that F2 opens on this field (shell::win::kConVendedores)
    const char* suffix = ""; // text shown after the editor ("%")
    bool amount = false;     // shown and typed as an amount ("$1,500.00")
};

// Record numbers of "\ayuda\describe.des" shown by a right-button press on the toolbar.
struct ToolbarHelp
{
    int cambios, nuevo, guardar, buscar, imprimir;
};

enum class ToolButton
{
    Cambios,
    Nuevo,
    Guardar,
    Buscar,
    Imprimir,
};

// The seven switches of the commands, in their fixed order.
struct Switches
{
    bool change = false;      // Cambios button and Modificar1
    bool nuevo = false;       // Nuevo button and Nuevo1
    bool save = false;        // Guardar button and Guardar1
    bool cancelEntry = false; // CancelaMovimiento1
    bool navigator = false;
    bool print = false;
    bool search = false;
    bool operator==(const Switches&) const = default;
};

enum class Mode
{
    Browsing,
    New,
    Changing,
};

enum class NavButton
{
    First,
    Prior,
    Next,
    Last,
};

struct CatalogueSpec
{
    const char* className;
    const char* caption;
    const char* mainFile; // "Cliente.DBF"
    const char* keyTag;   // "ICLACLI"
    const char* nameTag;  // "NOMBR_C": the quick search "Por Nombre"
    const char* keyField; // "CLCLI_C"
    const char* editCopy; // "ClieAuxi.dbf"; "" = the main record is edited directly
    std::vector<CatalogueField> fields;
    // Fields the copy-back assigns, in this order.
    std::vector<const char*> copyBack;
    // Balance fields that sales and collections move: the copy-back leaves them alone when they
    // changed in the main table while the edit copy was open.
    std::vector<const char*> keepIfChangedMeanwhile;
    int rightsModule;      // module of the rights table: add/delete/change positions follow
    const char* helpLines; // "clientes.des" in the program folder
    const char* helpText;  // "\ayuda\clientes.rtf" below the program folder
    ToolbarHelp toolbarHelp;
    int formatLine;                // company-file line naming the default format
    bool emptyKeyFirst;            // Save checks the empty key before the duplicate key
    bool guardBeforeConfirm;       // Delete tests the catalogue's guard before asking
    const char* msgEmptyKey;       // Save with an empty key
    const char* msgChangedKeyUsed; // changed key held by another record; "" = not checked
    const char* msgLeaveEmptyKey;  // leaving the key field empty; "" = only the focus returns
    const char* msgEditError;
    const char* msgFormatMissing; // what follows the file name when the format is missing
};

class CatalogueWindow : public shell::Window
{
public:
    CatalogueWindow(shell::Session& session, const CatalogueSpec& spec);
    ~CatalogueWindow() override;

    const CatalogueSpec& spec() const { return m_spec; }

    // ---- window events ----
    void FormActivate() override;
    bool FormCloseQuery() override;
    void closeTables() override;
    // Page Down / Page Up move through the records while the navigator is on.
    void FormKeyDown(int key);

    // ---- commands ----
    void BotonNuevoClick();
    void BotonCambiosClick();
    void BotonGuardarClick();
    void CancelaMovimiento1Click();
    void Eliminar1Click();
    void BotonBuscarClick();
    void BusquedaNoIndexada1Click();
    void BotonSalirClick();
    void NavegadorClick(NavButton button);
    // Printing runs the chosen format over the record on screen, on the printer or PDF file
    // chosen in the print dialog. The preview writes the preview file first and prints when the
    // viewer's print button is pressed.
    void BotonImprimirClick();
    void BotonPreliminarClick();
    // Chooses the format file the window prints with.
    void ElegirFormato1Click();
    void DisearFormato1Click();
    // Prints every record whose key lies between the range dialog's "De" and "Hasta".
    void ImprimeRango1Click();
    void Temas1Click();
    // Right-button press on a toolbar button: the help popup with the button's topic.
    void toolbarHelp(ToolButton button);

    // ---- data fields (index 1..fieldCount(), the focus order) ----
    int fieldCount() const { return static_cast<int>(m_spec.fields.size()); }
    const CatalogueField& field(int index) const;
    // Index of a field by name; 0 when the window has no editor for it.
    int fieldNumber(const std::string& name) const;
    int keyIndex() const;
    // The text the editor shows: the edit copy while changing, the main record otherwise.
    std::string fieldText(int index) const;
    // The person typed `text` into the editor; a value the field cannot hold is refused with
    // "Valor no Valido Revise Por Favor". Only while a mode is active.
    bool setFieldText(int index, const std::string& text);
    // Assigns a field of the record being entered or changed by name (fields without an editor
    // too); false after the message when the text is no value of the field.
    bool setSourceText(const std::string& name, const std::string& text);
    // Characters the editor accepts: the width the open table declares for the field.
    int fieldWidth(int index) const;
    // A field gets the focus: it becomes the focused one and its help lines are shown.
    void EnterField(int index);
    // The person or a key moves the focus to another field; leaving the key field empty sends it
    // back there.
    void focusField(int index);
    // A mouse press on an editor: its help lines, without moving the focus.
    void MouseDownField(int index);
    // Enter/Down, Up, F2 (lookup) and F1 (field description) in the focused editor.
    void FieldKeyDown(int key);

    // ---- state the view shows ----
    Mode mode() const;
    Switches switches;
    bool panelEnabled = false;
    int focusIndex = 1;
    std::string uno, dos; // the two help labels
    int botonNuevoTag = 0;
    int botonCambiosTag = 0;
    int botonSalirTag = 0;
    // The format the print commands run: program folder + "\consulta\" + the company-file line
    // of the catalogue, until the person chooses another.
    std::string chosenFormat;
    // Labels of the record summary the catalogue shows beside the fields ("Cargos $ ...").
    virtual std::vector<std::string> summary() const { return {}; }
    // Captions of the Reportes menu; ReportClick(i) runs the i-th.
    virtual std::vector<std::string> reports() const { return {}; }
    void ReportClick(int index);
    // Commands of the catalogue's own ("Contactos"), offered on its toolbar.
    struct Command
    {
        std::string caption;
        std::string button; // component name ("SpeedButton1")
        std::function<void()> run;
    };
    virtual std::vector<Command> commands() { return {}; }

    bool tablesOpen() const;
    bool hasRecord() const;
    store::Table* mainTable() { return m_main.get(); }
    const store::Table* mainTable() const { return m_main.get(); }
    // The table the editors show (edit copy while changing).
    const store::Table* source() const;

    // Switch settings of the three situations.
    static Switches idleSwitches();
    static Switches newSwitches();
    static Switches changeSwitches();

protected:
    // Extra tables of the catalogue opened with the main ones (invoice headers for commissions).
    virtual void openExtraTables() {}
    virtual void closeExtraTables() {}
    // Refusal message of a deletion, or nullopt when the record may go.
    virtual std::optional<std::string> deleteRefusal() { return std::nullopt; }
    // Refreshes the record summary after the current record changed.
    virtual void recordChanged() {}
    // The lookup of field `index` returned a pick; the catalogue copies what it needs.
    virtual void lookupPicked(int /*index*/, shell::Window& /*lookup*/) {}
    // How Change puts the record into edit state (salespeople have no edit copy).
    virtual void setChangeSwitches() { switches = m_spec.editCopy[0] ? changeSwitches() : newSwitches(); }

    shell::Session& session() const { return Window::session(); }
    void message(const std::string& text);
    // Opens the window's tables if it has not been activated yet; false after the open error.
    bool ensureOpen();
    // Positions the main table on the record with this key (exact); false when there is none.
    bool findKey(const std::string& key);
    void setIdle();
    // Shows a command that is not wired yet.
    void notWired(const char* what);

private:
    bool openTables();
    std::string currentKey() const;
    std::unique_ptr<store::Table> openMain(const std::string& dataFolder, const std::string& order);
    // Reads the main table afresh from its file, on the same record and in the same order.
    bool refreshMain();
    bool keyHeldByAnother(const std::string& key);
    bool refuseKey(const std::string& text);
    bool writeNewRecord(const std::string& key);
    bool copyBack();
    bool postMain();
    void emptyCopy();
    void discard();
    bool save();
    void reopenMain(const std::string& key);
    void moveAfterDelete();
    void showHelp(int index);
    void focusKeyField();
    // ---- printing (printing.cpp) ----
    bool canPrint() const;
    // The chosen format's file on disk, or "" after "El Formato " + file + `missing`.
    std::string formatFile(const std::string& missing);
    // What a printout is called ("clientes C001"): the format's name and the keys printed.
    std::string documentName(const std::string& keys) const;
    // The print dialog, then the device of the chosen target; null when the person cancelled or
    // the device failed (after its message).
    std::unique_ptr<shell::Canvas> openPrinter(const std::string& document);
    // One printer run of the format over the current record; false after the message when the run
    // failed.
    bool printRecord(formats::Interpreter& interpreter, const std::string& format, shell::Canvas& printer);
    // Prints the current record (the print dialog first).
    void printCurrent(const std::string& format);
    // The first and the last key of the main table, for the range dialog.
    std::pair<std::string, std::string> keyBounds();

    const CatalogueSpec& m_spec;
    std::unique_ptr<store::Table> m_main;
    std::unique_ptr<store::Table> m_copy;   // TablaAuxiliar: the edit copy while changing
    std::string m_rememberedKey;            // key when the change began (20 characters)
    std::vector<std::string> m_startValues; // keepIfChangedMeanwhile values when it began
};

// True when a record other than `self` (the current one) holds `key` in `keyField`. The table
// is searched through its key tag; its order and current record come back afterwards.
bool keyHeldByAnother(store::Table& table, const std::string& keyTag, const std::string& keyField,
                      const std::string& key);
enum class NewKey
{
    Written, // posted, and no other record holds the key
    Held,    // another record holds the key: the record is back in edit state
    Failed,  // the post failed (the message was shown)
};
// Posts the record being entered and checks its key through the table's own index, which knows
// every key this cursor wrote (another handle of the file may not have seen them yet).
NewKey postNewRecord(shell::Session& session, store::Table& table, const std::string& keyTag,
                     const std::string& keyField, const std::string& key, const std::string& editError);
// Appends a blank record, writes it at once and puts it in edit state, so the new record holds its
// place while it is filled in. False, after the message of the step that failed, with no blank
// record left behind.
// `written` runs between the two steps (a grid shows the new row), while the cursor may still move.
bool startBlankRecord(shell::Session& session, store::Table& table, const std::string& editError,
                      const std::function<void()>& written = {});
// Drops the record being entered: its edit is cancelled and the blank record deleted.
void dropNewRecord(store::Table& table);
// The company-file line that says whether windows reopen their main table after saving.
bool reopenAfterSave(shell::Session& session);
// "Cargos $      1,234.50": a label text followed by the amount in the picture "###,###,##0.00",
// left-padded to the picture's width.
std::string amountLabel(const std::string& label, double amount);

} // namespace catalogues
