#pragma once
// "Datos Fiscales": customer or product, its key, and the fields the CFDI needs.
#include "shell/view.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace cfdi {
class TFormaDatosFiscales;
}

namespace gui {

class DatosFiscalesView : public DialogView
{
    Q_OBJECT
public:
    DatosFiscalesView(cfdi::TFormaDatosFiscales& controller, QtUi& ui);
    void refresh() override;

private:
    // Hands what was typed to the controller before a command runs.
    void commit();

    cfdi::TFormaDatosFiscales& m_form;
    QComboBox* m_tipo;
    QLineEdit* m_clave;
    QLabel* m_descripcion;
    QStackedWidget* m_paginas;
    QLineEdit* m_nombre;
    QLineEdit* m_regimen;
    QLineEdit* m_cp;
    QLineEdit* m_uso;
    QLineEdit* m_forma;
    QLineEdit* m_prodServ;
    QLineEdit* m_unidad;
    QLineEdit* m_objeto;
    QPushButton* m_guardar;
};

} // namespace gui
