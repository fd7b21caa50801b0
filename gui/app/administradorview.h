#pragma once
// "Clave de Acceso": the administrator's key.
#include "view.h"

class QLineEdit;

namespace app {
class TFormaAdministrador;
}

namespace gui {

class AdministradorView : public DialogView
{
    Q_OBJECT
public:
    AdministradorView(app::TFormaAdministrador& controller, QtUi& ui);
    void refresh() override;
    // Escape and the close button cancel, as the cancel button does.
    void reject() override;

private:
    app::TFormaAdministrador& m_key;
    QLineEdit* m_clave;
};

} // namespace gui
