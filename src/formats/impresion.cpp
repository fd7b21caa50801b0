/*
 * Runs one print command from start to end. The notes file is removed first. When a preview is
 * asked for, the preview run comes next and the viewer is shown. Then the person picks a print
 * target and the printer run draws on it. The notes are removed again after that run. step wraps
 * each run so that the window's tables are restored and any failure is shown. openPrinter only
 * opens a device, for callers that print several documents on it.
 */
#include "formats/impresion.h"

#include "base/fs.h"
#include "base/path.h"
#include "formats/edicion.h"
#include "formats/previewfile.h"
#include "shell/canvas.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"

namespace formats {

namespace {

void removeNotes(shell::Session& session)
{
    try {
        // The notes file is looked up without regard to case under the program folder, so it is
        // found whatever case it was saved with.
        std::string path = base::resolveCaseInsensitive(session.fs, session.programFolder(), kNotesFile);
        if (session.fs.exists(path))
            session.fs.remove(path);
    } catch (const std::exception&) {
        // A notes file that cannot be removed is emptied when the viewer next asks to print.
    }
}

// Runs one step, putting the tables back afterwards; a failure is shown and gives false.
bool step(shell::Session& session, const PrintRun& run, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        // The tables are restored before the message is shown, so the window is back on its
        // records even when the run threw.
        if (run.restore)
            run.restore();
        session.message(e.what());
        return false;
    }
    if (run.restore)
        run.restore();
    return true;
}

} // namespace

PrintResult printDocument(shell::Session& session, const PrintRun& run, bool previewFirst)
{
    removeNotes(session);
    if (previewFirst) {
        if (!step(session, run, run.preview))
            return PrintResult::Failed;
        // viewPreview gives false when the viewer closes without asking to print, and the printer
        // run is then skipped.
        auto& viewer = session.registry().as<TFormaEdicion>();
        if (!viewer.viewPreview(base::resolveCaseInsensitive(session.fs, session.programFolder(), kPreviewFile)))
            return PrintResult::NotPrinted;
    }
    shell::PrintTarget target = session.ui.choosePrintTarget(run.document);
    if (target.kind == shell::PrintTarget::Kind::Cancelled) {
        // Notes placed in the viewer are dropped on cancel as well, so they never reach a later
        // command.
        removeNotes(session);
        return PrintResult::NotPrinted;
    }
    bool ok = step(session, run, [&] {
        auto printer = session.ui.printCanvas(target);
        run.print(*printer);
    });
    removeNotes(session);
    return ok ? PrintResult::Printed : PrintResult::Failed;
}

std::unique_ptr<shell::Canvas> openPrinter(shell::Session& session, const std::string& document)
{
    shell::PrintTarget target = session.ui.choosePrintTarget(document);
    if (target.kind == shell::PrintTarget::Kind::Cancelled)
        return nullptr;
    try {
        return session.ui.printCanvas(target);
    } catch (const std::exception& e) {
        session.message(e.what());
        return nullptr;
    }
}

} // namespace formats
