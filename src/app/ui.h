#pragma once
// How controllers talk to the person. The desktop program implements it with dialogs; tests and
// kaldex-cli implement it with a scripted fake (ScriptedUi) that records every message.
#include <optional>
#include <string>

namespace app {

class Window;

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
    // A yes/no confirmation ("Esta Seguro de Eliminar este Registro ?" and the like).
    virtual bool confirm(const std::string& text) = 0;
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
    // Opens a help text (rich text or plain) in the help viewer.
    virtual void showHelpText(const std::string& path) = 0;
    // The data-entry dialog "Inserta un Dato" of the formats: shows `prompt` and returns the text
    // typed when "Aceptar" is pressed. A numeric entry accepts digits and '.' only.
    virtual std::string enterData(const std::string& prompt, bool numeric) = 0;
    // Progress of long work; maximum 0 hides it.
    virtual void progress(int /*position*/, int /*maximum*/, const std::string& /*caption*/) {}
};

} // namespace app
