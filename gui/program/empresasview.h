/*
 * Declares the view of a TFormaEmpresas controller, keeping the widgets that refresh fills from
 * the controller's fields.
 */
#pragma once
// The company and login screen "Empresa".
#include "shell/view.h"

class QLabel;
class QLineEdit;
class QSpinBox;

namespace program {
class TFormaEmpresas;
}

namespace gui {

class EmpresasView : public DialogView
{
    Q_OBJECT
public:
    EmpresasView(program::TFormaEmpresas& controller, QtUi& ui);
    void refresh() override;

private:
    void salir();

    program::TFormaEmpresas& m_companies;
    QLineEdit* m_clave;
    QSpinBox* m_empresa;
    QLabel* m_rutainicio;
    QLabel* m_nombreEmpresa;
};

} // namespace gui
