/*
 * Declares the company and login dialog. It mirrors an app::TFormaEmpresas controller: a key
 * editor, a company number spinner and two labels, which refresh redraws from that controller.
 */
#pragma once
// The company and login screen "Empresa".
#include "view.h"

class QLabel;
class QLineEdit;
class QSpinBox;

namespace app {
class TFormaEmpresas;
}

namespace gui {

class EmpresasView : public DialogView
{
    Q_OBJECT
public:
    EmpresasView(app::TFormaEmpresas& controller, QtUi& ui);
    void refresh() override;

private:
    void salir();

    app::TFormaEmpresas& m_companies;
    QLineEdit* m_clave;
    QSpinBox* m_empresa;
    QLabel* m_rutainicio;
    QLabel* m_nombreEmpresa;
};

} // namespace gui
