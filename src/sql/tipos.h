#pragma once
// The data-type window "Tipo de Dato" (TFormaTipos): how a grid column is to be shown. Applying it
// leaves 1 in its Tag and the choice in its boxes; closing it otherwise leaves 0.
#include "shell/window.h"

#include "shell/windownames.h"
#include <optional>

namespace sql {

class TFormaTipos : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kTipos;
    explicit TFormaTipos(shell::Session& session);
    void FormActivate() override;
    void AplicarClick();
    void CancelarClick();

    // The mark chosen, by precedence: 'i' No Visible, then 'c' Cadena, 'm' Moneda, 'n' Numérico;
    // ' ' when none is ticked.
    char mark() const;

    bool numerico = false;
    bool moneda = false;
    bool cadena = false;
    bool noVisible = false;
    bool acumulable = false; // the first "Acumulable" box
};

// Shows the window modally; the mark chosen, or nothing when it was not applied. `acumulable`
// tells whether its box was ticked.
std::optional<char> askColumnMark(shell::Session& session, bool* acumulable = nullptr);

} // namespace sql
