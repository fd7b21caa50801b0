#pragma once
// Scripts the preview viewer (TFormaEdicion shown by a print command): what the person does in it
// before it closes. The file it showed is recorded.
#include "formats/edicion.h"
#include "shell/scriptedui.h"
#include "shell/windownames.h"

#include <functional>
#include <string>
#include <vector>

namespace editortest {

// Answers the next viewer: `print` presses "Imprimir", otherwise "Salir". `before` runs first
// (place a note, turn a page).
inline void answerViewer(shell::ScriptedUi& ui, bool print, std::vector<std::string>* shown = nullptr,
                         std::function<void(formats::TFormaEdicion&)> before = {})
{
    ui.onModal(shell::win::kEdicion, [=](shell::Window& w) {
        auto& viewer = dynamic_cast<formats::TFormaEdicion&>(w);
        if (shown)
            shown->push_back(viewer.previewFile);
        if (before)
            before(viewer);
        if (print)
            viewer.BotonImprimeClick();
        else
            viewer.BotonSalirClick();
    });
}

} // namespace editortest
