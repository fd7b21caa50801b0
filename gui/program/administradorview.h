#pragma once
// "Clave de Acceso": the administrator's key.
#include "shell/view.h"

class QLineEdit;

namespace program {
class TFormaAdministrador;
}

namespace gui {

class AdministradorView : public DialogView
{
    Q_OBJECT
public:
    AdministradorView(program::TFormaAdministrador& controller, QtUi& ui);
    void refresh() override;
    // Escape and the close button cancel, as the cancel button does.
    void reject() override;

private:
    program::TFormaAdministrador& m_key;
    QLineEdit* m_clave;
};

} // namespace gui
