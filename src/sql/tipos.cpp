/*
 * A modal data-type window: Tag records whether Aplicar closed it. askColumnMark reads the ticked
 * boxes only after showModal returns.
 */
#include "sql/tipos.h"

#include "shell/registry.h"
#include "shell/session.h"

namespace sql {

TFormaTipos::TFormaTipos(shell::Session& session) : Window(session, shell::win::kTipos, "Tipo de Dato")
{}

void TFormaTipos::FormActivate()
{
    // Tag is cleared on each activation, so closing the window any other way reads as not applied.
    tag = 0;
}

void TFormaTipos::AplicarClick()
{
    tag = 1;
    close();
}

void TFormaTipos::CancelarClick()
{
    tag = 0;
    close();
}

char TFormaTipos::mark() const
{
    if (noVisible)
        return 'i';
    if (cadena)
        return 'c';
    if (moneda)
        return 'm';
    if (numerico)
        return 'n';
    return ' ';
}

std::optional<char> askColumnMark(shell::Session& session, bool* acumulable)
{
    // FormActivate resets only the Tag, so the boxes keep their previous ticks between calls.
    auto& tipos = session.registry().as<TFormaTipos>();
    session.showModal(tipos);
    if (acumulable)
        *acumulable = tipos.acumulable;
    if (tipos.tag != 1)
        return std::nullopt;
    return tipos.mark();
}

} // namespace sql
