#pragma once
// A fixed list to pick one text from, opened by F2 in a catalogue field that has one (the
// costing type "PEPS", "UEPS", "PROM" of a product, captioned "Control"). Created for the
// question and gone after it; its Tag returns 1 when a choice was accepted, 2 when cancelled.
#include "shell/window.h"

#include "shell/windownames.h"
#include <string>
#include <vector>

namespace catalogues {

class TFormaEleccion : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kEleccion;
    TFormaEleccion(shell::Session& session, const std::string& caption);

    void FormActivate() override;
    // Marks a choice (a click or the arrow keys in the list).
    void ListaClick(int index);
    // Enter or a double click accepts the marked choice; Escape cancels.
    void ListaKeyDown(int key);
    void AceptarClick();
    void CancelarClick();

    std::vector<std::string> choices;
    int itemIndex = -1; // the marked choice; -1 = none
};

} // namespace catalogues
