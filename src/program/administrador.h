#pragma once
// "Clave de Acceso": the administrator's key guards backups, reindexing and general settings.
// The answer is left in Tag: 1 = key correct, 0 = wrong, 2 = cancelled.
#include "shell/window.h"
#include "shell/windownames.h"

namespace program {

class TFormaAdministrador : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kAdministrador;
    explicit TFormaAdministrador(shell::Session& session);
    void FormActivate() override;
    void ClaveKeyDown(int key);
    void BitBtn1Click(); // "&Aceptar"
    void BitBtn2Click(); // cancel

    std::string clave;
    bool focusKey = false;
    static constexpr const char* kPrompt = "Introduce la Clave del Administrador";
    static constexpr const char* kNotice = "Este modulo sólo Puede ser Utilizado por el Administrador del Sistema";
};

// Shows the key screen; the outcome 0/1/2, with the screen's Tag reset to 0 afterwards.
int askAdministratorKey(shell::Session& session);

} // namespace program
