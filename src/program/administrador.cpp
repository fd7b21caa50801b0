/*
 * Asks for the administrator's key in a modal window and reports the answer through tag. Enter or
 * the accept button stores 1 when shell::isAdministratorKey accepts the typed key and 0 when it
 * does not. The cancel button stores 2. askAdministratorKey presets 2, shows the window, returns
 * tag and then sets it back to 0.
 */
#include "program/administrador.h"
#include "shell/keycodes.h"

#include "shell/access.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"

namespace program {

TFormaAdministrador::TFormaAdministrador(shell::Session& session)
    : shell::Window(session, shell::win::kAdministrador, "Clave de Acceso")
{}

void TFormaAdministrador::FormActivate()
{
    // The typed key is cleared on each activation and after each answer, so it never outlives one
    // prompt.
    clave.clear();
    focusKey = true;
}

void TFormaAdministrador::ClaveKeyDown(int key)
{
    if (key == shell::key::kEnter)
        BitBtn1Click();
}

void TFormaAdministrador::BitBtn1Click()
{
    tag = shell::isAdministratorKey(session(), clave) ? 1 : 0;
    clave.clear();
    close();
}

void TFormaAdministrador::BitBtn2Click()
{
    tag = 2;
    clave.clear();
    close();
}

int askAdministratorKey(shell::Session& session)
{
    auto& key = session.registry().as<TFormaAdministrador>();
    key.tag = 2; // closing the window any other way counts as cancelled
    session.showModal(key);
    int outcome = key.tag;
    key.tag = 0;
    return outcome;
}

} // namespace program
