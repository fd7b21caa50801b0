/*
 * Asks for the administrator key in a modal window and leaves the outcome in tag: 1 for a matching
 * key, 0 for a wrong one, 2 for a cancel. Each way out of the window clears the typed key.
 */
#include "app/administrador.h"

#include "app/access.h"
#include "app/registry.h"
#include "app/session.h"
#include "app/ui.h"

namespace app {

TFormaAdministrador::TFormaAdministrador(Session& session) : Window(session, "TFormaAdministrador", "Clave de Acceso")
{}

void TFormaAdministrador::FormActivate()
{
    clave.clear();
    focusKey = true;
}

void TFormaAdministrador::ClaveKeyDown(int key)
{
    // Key code 13 (Enter) submits the key just as the first button does.
    if (key == 13)
        BitBtn1Click();
}

void TFormaAdministrador::BitBtn1Click()
{
    tag = isAdministratorKey(session(), clave) ? 1 : 0;
    clave.clear();
    close();
}

void TFormaAdministrador::BitBtn2Click()
{
    tag = 2;
    clave.clear();
    close();
}

int askAdministratorKey(Session& session)
{
    auto& key = session.registry().as<TFormaAdministrador>("TFormaAdministrador");
    key.tag = 2; // closing the window any other way counts as cancelled
    session.showModal(key);
    int outcome = key.tag;
    key.tag = 0;
    return outcome;
}

} // namespace app
