#pragma once
// The one road every print and preview command of the windows takes:
//   1. a preview run into the preview file ("\tempo\format.tmp"),
//   2. the preview viewer (TFormaEdicion) over it, where the person may place notes,
//   3. when the viewer asks for it, the print dialog and a printer run of the same document,
//      which prints the notes placed.
// Commands that print without preview take steps 3 only. Notes belong to the preview they were
// placed on: the notes file is removed before every command and after its printer run, so they
// never print on another document.
#include <functional>
#include <memory>
#include <string>

namespace shell {
class Canvas;
class Session;
} // namespace shell

namespace formats {

struct PrintRun
{
    // What the print dialog names ("Factura 12"), the suggested PDF file name.
    std::string document;
    // The preview run (Interpreter::preview into its preview file).
    std::function<void()> preview;
    // The printer run on the device the person chose.
    std::function<void(shell::Canvas& printer)> print;
    // Puts the window's tables back where they were (a run moves through the detail records);
    // called after each run, also after one that failed. Optional.
    std::function<void()> restore;
};

enum class PrintResult
{
    Printed,
    NotPrinted, // the viewer closed without printing, or the print dialog was cancelled
    Failed,     // a run or the device failed; the message was shown
};

// Preview, viewer, printer (previewFirst) or the printer alone. Failures of a run or of the device
// are shown to the person with their message.
PrintResult printDocument(shell::Session& session, const PrintRun& run, bool previewFirst);

// The print dialog and the device for a printout of several documents (a range); null when the
// person cancelled or the device failed (its message shown).
std::unique_ptr<shell::Canvas> openPrinter(shell::Session& session, const std::string& document);

} // namespace formats
