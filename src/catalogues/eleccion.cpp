/*
 * Runs a modal list to pick one text from. A click marks itemIndex, Enter accepts and Escape
 * cancels. Tag is left at 1 when accepted, 2 when cancelled, and 0 when the window closed any
 * other way.
 */
#include "catalogues/eleccion.h"

#include "catalogues/catalogue.h"

namespace catalogues {

TFormaEleccion::TFormaEleccion(shell::Session& session, const std::string& caption)
    : Window(session, kClassName, caption)
{}

void TFormaEleccion::FormActivate()
{
    tag = 0;
}

void TFormaEleccion::ListaClick(int index)
{
    // An index outside the list leaves the current mark as it was.
    if (index >= 0 && index < static_cast<int>(choices.size()))
        itemIndex = index;
}

void TFormaEleccion::ListaKeyDown(int key)
{
    if (key == keys::kEnter)
        AceptarClick();
    else if (key == keys::kEscape)
        CancelarClick();
}

void TFormaEleccion::AceptarClick()
{
    // Nothing marked is nothing chosen.
    if (itemIndex < 0 || itemIndex >= static_cast<int>(choices.size()))
        return;
    tag = 1;
    close();
}

void TFormaEleccion::CancelarClick()
{
    tag = 2;
    close();
}

} // namespace catalogues
