#pragma once
// The behaviour every master-file window shares (customers, suppliers, salespeople, products):
// browsing, entering a new record and changing one; the seven command switches; the one-record
// edit copy of the program folder; save with its key checks and the copy-back of the catalogue's
// own field list; cancel entry, the "Cerrar" prompt on close, delete with its confirmation and the
// catalogue's guard; quick and non-indexed search; field help lines and focus cycling; the
// toolbar's help popup. A catalogue describes itself with a CatalogueSpec and adds only what is
// its own (labels, guards, lookups, reports).
#include "shell/keycodes.h"
#include "shell/window.h"
#include "shell/windownames.h"
#include "store/table.h"
#include "store/transaction.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace base {
class FileSystem;
} // namespace base
namespace formats {
class Interpreter;
} // namespace formats
namespace shell {
class Canvas;
} // namespace shell

namespace catalogues {

namespace keys = shell::key;

extern const char* const kMsgOpenError;      // "Ha Ocurrido un Error al Abrir una de las Bases de Datos."
extern const char* const kMsgEditError;      // "No se Pueden Editar los Datos ha Ocurrido un Error"
extern const char* const kMsgPostError;      // "No se Pueden Guardar los Datos ha Ocurrido un Error"
extern const char* const kMsgDuplicateKey;   // "La Clave ya Existe Es Necesario Cambiarla"
extern const char* const kMsgConfirmDelete;  // "Esta Seguro de Eliminar este Registro ?"
extern const char* const kMsgNotFound;       // "No se Encuentra"
extern const char* const kMsgInvalidValue;   // "Valor no Valido Revise Por Favor"
extern const char* const kMsgNoPicture;      // "No Tiene Imágen"
extern const char* const kMsgNoFormatEditor; // the format editor is not built yet
extern const char* const kMsgNoReports;      // the report engine is not wired yet
extern const char* const kPictureCaption;    // "Imagen": the picture panel without a picture
// Colour of the field that has the focus (red 0, green 255, blue 255; stored as $00BBGGRR).
constexpr int kFocusColour = 16776960;

// What a field of the window is drawn as and what the person may do with it.
enum class FieldKind
{
    Edit,     // a line editor
    ReadOnly, // a line editor that shows the field and takes no typing (stock kept by postings)
    Check,    // a check box storing `checked` or `unchecked` ("S" / "N")
    Picture,  // a picture panel: the field holds the path of a bitmap, the caption shows it
};

// One data field of the window. The fields come in focus order; those in the Enter walk first.
struct CatalogueField
{
    const char* editor = "";  // "EditCLCLI_C"
    const char* field = "";   // "CLCLI_C"
    const char* caption = ""; // "Clave:"
    int helpLine = 0;         // first of its two lines in the description file; 0 = none
    FieldKind kind = FieldKind::Edit;
    // Enter, Down and Up move over the fields of the walk only; the others are reached by the
    // mouse (check boxes, the picture, a sales factor typed now and then).
    bool inWalk = true;
    // F2 opens this lookup window positioned at the nearest key to the field's text, and writes
    // the key picked (shell::win::kConVendedores).
    const char* lookup = "";
    // F2 opens the choice dialog with this caption over `choices`, `preselected` marked, and
    // writes the choice ("Control": "PEPS", "UEPS", "PROM").
    const char* choiceCaption = "";
    std::vector<const char*> choices = {};
    const char* preselected = "";
    // The catalogue hears every keystroke in this field, not only the finished text (fieldTyped);
    // the text then reaches the record with each keystroke, so it suits character fields (a key).
    bool eachKey = false;
    const char* suffix = "";     // text shown after the editor ("%")
    const char* checked = "S";   // Check: the stored text when ticked
    const char* unchecked = "N"; // Check: and when not
    bool amount = false;         // shown and typed as an amount ("$1,500.00")
};

// Where a print command finds its format file.
struct FormatSource
{
    int companyLine = 0;   // the company-file line naming a file of "\consulta\"; 0 = use `file`
    const char* file = ""; // a fixed file below the program folder ("\consulta\inventa.fmt")
    bool given() const { return companyLine != 0 || file[0] != '\0'; }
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

// Everything a catalogue window is, as data. Written with designated initialisers; what a
// catalogue leaves out takes the default of the shared behaviour:
//
//     static const CatalogueSpec spec{
//         .className = shell::win::kProveedo,
//         .caption = "Proveedores",
//         .mainFile = "Proveedo.DBF",
//         ...
//     };
struct CatalogueSpec
{
    // ---- the window and its tables ----
    const char* className = "";
    const char* caption = "";
    const char* mainFile = ""; // "Cliente.DBF", in the data folder
    const char* keyTag = "";   // "ICLACLI"
    const char* nameTag = "";  // "NOMBR_C": the quick search "Por Nombre"
    const char* keyField = ""; // "CLCLI_C"
    const char* editCopy = ""; // "ClieAuxi.dbf" in the program folder; "" = the record is edited in place

    // ---- fields ----
    std::vector<CatalogueField> fields;
    // Fields a Save of a change assigns from the edit copy, in this order.
    std::vector<const char*> copyBack = {};
    // Fields that postings own (sales, collections, purchases, movements): a Save never rolls them
    // back. When one changed in the file while the record was being changed, the file's value is
    // kept; one the person typed is saved only when the file still holds what it held when the
    // change began.
    std::vector<const char*> postedFields = {};

    // ---- rights and help ----
    int rightsModule = 0;       // module of the rights table: add/delete/change positions follow
    const char* helpLines = ""; // "clientes.des" in the program folder
    const char* helpText = "";  // "\ayuda\clientes.rtf" below the program folder
    ToolbarHelp toolbarHelp = {};

    // ---- printing ----
    FormatSource printFormat = {};               // what Imprimir and Imprime Rango run
    FormatSource previewFormat = {};             // what the preview runs; not given = the print format
    const char* msgFormatMissing = " No Existe"; // follows "El Formato " + file

    // ---- checks and their messages ----
    bool emptyKeyFirst = false;      // Save checks the empty key before the duplicate key
    bool guardBeforeConfirm = false; // Delete tests the catalogue's guard before asking
    const char* msgEmptyKey = "Falta la Clave...";
    const char* msgDuplicateKey = kMsgDuplicateKey;   // a new key held by another record
    const char* msgChangedKeyUsed = kMsgDuplicateKey; // a changed key held by another record
    const char* msgLeaveEmptyKey = "";                // leaving the key empty; "" = only the focus returns
    const char* msgEditError = kMsgEditError;
    // The longest key the catalogue takes (0: as long as its field). A longer key is refused
    // with `msgKeyTooLong` when it is typed, never cut: a cut key could name another record
    // where the key is copied into narrower fields (document lines, movements).
    int keyLength = 0;
    const char* msgKeyTooLong = "";
};

// Where the duplicate-key check of a catalogue looks: its main file, by the key tag.
struct KeyLookup
{
    base::FileSystem& fs;
    std::string folder;
    std::string file;
    std::string keyTag;
    std::string keyField;
    // True when a record other than `self` (0: none, a record not written yet) holds the key.
    // Throws store::Error when the file cannot be read.
    bool held(const std::string& key, std::int64_t self) const;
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
    bool mayCloseTables() override;
    void closeTables() override;
    // Page Down / Page Up move through the records while the navigator is on; Escape abandons a
    // pending entry or change, or closes the window when there is none.
    void FormKeyDown(int key);
    // Another window asks to show the record with this key: the tables are opened if the window
    // was never activated, and the key is found exactly. False when there is no such key, or
    // while a record is being entered or changed (it stays on screen: moving would write it).
    bool showKey(const std::string& key);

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
    // Printing runs the print format over the record on screen, on the printer or PDF file
    // chosen in the print dialog. The preview runs the preview format into the preview file
    // first and prints it when the viewer's print button is pressed.
    void BotonImprimirClick();
    void BotonPreliminarClick();
    // Chooses the format file the window prints with (and previews with, when the catalogue has
    // one format for both).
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
    // "Valor no Valido Revise Por Favor". Only while a mode is active, and only in line editors
    // that take typing.
    bool setFieldText(int index, const std::string& text);
    // Every keystroke in a field that asks for them (`eachKey`), before the text is finished.
    void FieldChange(int index, const std::string& text);
    // Check boxes: ticked when the field holds the box's `checked` text.
    bool isChecked(int index) const;
    bool setChecked(int index, bool on);
    // The picture panel: the bitmap to show ("" when the field names no file that exists) and
    // the caption (the stored path, or "Imagen").
    std::string picturePath(int index) const;
    std::string pictureCaption(int index) const;
    // A double click on the picture: while entering or changing, the file dialog for "*.bmp"
    // chooses the picture; otherwise the picture is shown (showPicture).
    void PictureDblClick(int index);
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
    // Enter/Down and Up walk the fields of the Enter walk; F2 opens the field's lookup at the
    // nearest key to its text, or its choice dialog, and writes what was picked.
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
    // The formats the print commands run (CatalogueSpec::printFormat and previewFormat), until
    // the person chooses another.
    std::string chosenFormat;
    std::string previewFormat;
    // Labels of the record summary the catalogue shows beside the fields ("Cargos $ ...").
    virtual std::vector<std::string> summary() const { return {}; }
    // Captions of the Reportes menu; ReportClick(i) runs the i-th through runReport.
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
    // The lookup of field `index` returned a pick and its key was written; the catalogue copies
    // what else it needs (the salesperson's name beside the key).
    virtual void lookupPicked(int /*index*/, shell::Window& /*lookup*/) {}
    // The focus left field `index` while entering or changing (and Save runs from it): a value
    // computed from it is computed here (the stock in sales units from the sales factor).
    virtual void fieldExited(int /*index*/) {}
    // A keystroke in a field with `eachKey` (the key's length shown while it is typed).
    virtual void fieldTyped(int /*index*/, const std::string& /*text*/) {}
    // The i-th report of reports(), with the tables open and no record pending. Each catalogue
    // runs its own through the report engine; until a catalogue does, the person is told.
    virtual void runReport(int index);
    // The window was opened by showKey before any activation (the salespeople turn Print off).
    virtual void openedForKey() {}
    // A double click on the picture while browsing; without a picture, "No Tiene Imágen".
    virtual void showPicture(int index);

    shell::Session& session() const { return Window::session(); }
    void message(const std::string& text);
    // Runs a step on the tables; an engine error becomes the message `text` (the engine's own
    // words when `text` is empty). False after the message.
    bool step(const std::string& text, const std::function<void()>& body);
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
    std::unique_ptr<store::Table> openMain(const std::string& order);
    // Starts the company change a save writes in; asks to try again while another workstation
    // holds the company. False when the person gives up or the change cannot start.
    bool beginChange(std::optional<store::Transaction>& change);
    KeyLookup keyLookup() const;
    // Reads the main table afresh from its file, on the same record and in the same order.
    bool refreshMain();
    bool keyHeldByAnother(const std::string& key);
    bool refuseKey(const std::string& text);
    // Position of a field in postedFields; -1 when postings do not own it.
    int postedIndex(const std::string& name) const;
    // A posted field whose value in `fresh` (the file now) is not what it was when the change began.
    bool changedMeanwhile(const store::Table& fresh, const std::string& name) const;
    // A record changed in place takes back the posted values written meanwhile.
    bool keepPostedValues();
    bool writeNewRecord(const std::string& key);
    bool copyBack();
    bool postMain();
    void emptyCopy();
    void discard();
    bool save();
    // The "Cerrar" prompt over a pending edit: saved ("Si"), dropped ("No"); false when the
    // person chose to stay ("Cancelar") or the save was refused.
    bool settlePendingEdit();
    void reopenMain(const std::string& key);
    void moveAfterDelete();
    void showHelp(int index);
    void focusKeyField();
    // The next field of the Enter walk from `index` in `direction` (+1 / -1).
    int walkFrom(int index, int direction) const;
    void openLookup(int index);
    void openChoices(int index);
    // The file a format source names below the program folder.
    std::string formatOf(const FormatSource& source);
    // ---- printing (printing.cpp) ----
    bool canPrint() const;
    // The file of a format on disk, or "" after "El Formato " + file + msgFormatMissing.
    std::string formatFile(const std::string& format);
    // What a printout is called ("clientes C001"): the format's name and the keys printed.
    std::string documentName(const std::string& format, const std::string& keys) const;
    // The print dialog, then the device of the chosen target; null when the person cancelled or
    // the device failed (after its message).
    std::unique_ptr<shell::Canvas> openPrinter(const std::string& document);
    // One printer run of the format over the current record; false after the message when the run
    // failed.
    bool printRecord(formats::Interpreter& interpreter, const std::string& format, shell::Canvas& printer);
    // Prints the current record through the format: the preview and its viewer first when asked,
    // then the print dialog and the printer run (formats::printDocument).
    void printCurrent(const std::string& format, bool previewFirst);
    // The first and the last key of the main table, for the range dialog.
    std::pair<std::string, std::string> keyBounds();

    const CatalogueSpec& m_spec;
    std::string m_dataFolder; // where the main table was opened
    std::unique_ptr<store::Table> m_main;
    std::unique_ptr<store::Table> m_copy;   // TablaAuxiliar: the edit copy while changing
    std::string m_rememberedKey;            // key when the change began (20 characters)
    std::vector<std::string> m_startValues; // postedFields values when it began
};

// Runs a step on the tables of a window; an engine error becomes the message `text` (the
// engine's own words when `text` is empty). False after the message.
bool tableStep(shell::Session& session, const std::string& text, const std::function<void()>& step);

// True when a live record other than record `self` holds `key` in `keyField`, searched from the
// lookup's current order (its key tag). The lookup cursor is left anywhere.
bool keyHeldByAnother(store::Table& lookup, const std::string& keyField, const std::string& key, std::int64_t self);

enum class NewKey
{
    Written, // the key is free and the record was posted
    Held,    // another record holds the key: nothing was written, the record stays in insert state
    Failed,  // the post failed (the message was shown)
};
// Posts a record being entered (appended, not written yet) once its key is known to be free, so
// no record with a repeated key reaches the file, even for a moment.
NewKey postNewRecord(shell::Session& session, store::Table& table, const KeyLookup& keys, const std::string& key);
// The company-file line that says whether windows reopen their main table after saving.
bool reopenAfterSave(shell::Session& session);
// "Cargos $      1,234.50": a label text followed by the amount in the picture "###,###,##0.00",
// left-padded to the picture's width.
std::string amountLabel(const std::string& label, double amount);

} // namespace catalogues
