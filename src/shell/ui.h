#pragma once
// How controllers talk to the person. The desktop program implements it with dialogs; tests and
// kaldex-cli implement it with a scripted fake (ScriptedUi) that records every message.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {

class Canvas;
struct HelpDocument;

class Window;

// The answer of the print dialog: where a printout goes.
struct PrintTarget
{
    enum class Kind
    {
        Cancelled,
        Printer,
        Pdf,
    };
    Kind kind = Kind::Cancelled;
    std::string printer; // the printer's name; "" = the system's default
    std::string pdfPath; // the file a PDF is written to
};

// The button a question's Enter presses. Questions that destroy something (deleting a record)
// default to No, so a stray Enter never loses data.
enum class DefaultAnswer
{
    Yes,
    No,
};

class Ui
{
public:
    virtual ~Ui() = default;
    // The "Mensaje" box with one "&Aceptar" button; the text arrives as it must be shown.
    virtual void message(const std::string& text) = 0;
    // `count` plain system beeps (the GUI may merge them into one sound).
    virtual void beep(int count) = 0;
    // The "Cerrar" prompt "¿ Desea guardar los datos introducidos al sistema ?":
    // 1 = "&Si", 2 = "&No", 3 = "&Cancelar".
    virtual int askSaveChanges() = 0;
    // A yes/no confirmation ("Esta Seguro de Eliminar este Registro ?" and the like); true for
    // "Sí". `byDefault` is the answer Enter gives; Escape always answers "No".
    virtual bool confirm(const std::string& text, DefaultAnswer byDefault) = 0;
    // Shows a window modally and returns once it has closed (its answer is in its Tag).
    virtual void showModal(Window& window) = 0;
    // Shows a window without blocking; it stays created.
    virtual void show(Window& window) = 0;
    // The window closed itself (a modal window returning, a module window's Exit).
    virtual void windowClosed(Window& window) = 0;
    // The controller changed state outside a view event; views refresh.
    virtual void refresh(Window& /*window*/) {}
    // The colour dialog; the colour as a name ("clRed", "$00FF8000"); nullopt when cancelled.
    virtual std::optional<std::string> chooseColor(const std::string& current) = 0;
    // The printer-selection dialog.
    virtual void choosePrinter() = 0;
    // Starts an external program (the calculator); false when it could not be started.
    virtual bool startProgram(const std::string& program) = 0;
    // Starts one of the programs that ship with Kaldex ("kaldex-etiquetas"): the file of that name
    // beside the running program, never one found on the search path, with these arguments
    // handed over as they are (no shell reads them). False when it is not there or did not start.
    virtual bool startCompanion(const std::string& name, const std::vector<std::string>& arguments) = 0;
    // Shows a help text in the help viewer (shell::showHelpFile reads it).
    virtual void showHelp(const HelpDocument& document) = 0;
    // The data-entry dialog "Inserta un Dato" of the formats: shows `prompt` and returns the text
    // typed when "Aceptar" is pressed. A numeric entry accepts digits and '.' only.
    virtual std::string enterData(const std::string& prompt, bool numeric) = 0;
    // The print dialog: a printer or a PDF file. `document` names what is printed ("clientes C001")
    // and suggests the PDF file's name.
    virtual PrintTarget choosePrintTarget(const std::string& document) = 0;
    // The device of a chosen target. The format interpreter begins and ends one job per document
    // on it; a later job goes on on a new sheet of the same output, so a printed range is one
    // printout. The output is complete when the canvas is destroyed. Throws std::runtime_error
    // when the device cannot be opened.
    virtual std::unique_ptr<shell::Canvas> printCanvas(const PrintTarget& target) = 0;
    // The preview viewer over the pages a preview run wrote (bitmaps named by the format are
    // found below the program folder). True when the person asks to print.
    virtual bool showPreview(const std::string& previewFile, const std::string& programFolder) = 0;
    // The file chooser, opening in `folder` and offering the files that match `pattern`
    // ("*.fmt"); nullopt when cancelled.
    virtual std::optional<std::string> chooseFile(const std::string& caption, const std::string& folder,
                                                  const std::string& pattern) = 0;
    // Progress of long work; maximum 0 hides it.
    virtual void progress(int /*position*/, int /*maximum*/, const std::string& /*caption*/) {}
};

} // namespace shell
