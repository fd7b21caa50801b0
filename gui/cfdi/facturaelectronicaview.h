#pragma once
// "Factura Electrónica": document type and number, its CFDI state and UUID, the password field,
// the queue, and the commands.
#include "shell/view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace cfdi {
class TFormaFacturaElectronica;
}

namespace gui {

class FacturaElectronicaView : public DialogView
{
    Q_OBJECT
public:
    FacturaElectronicaView(cfdi::TFormaFacturaElectronica& controller, QtUi& ui);
    void refresh() override;

private:
    // Hands what was typed to the controller before a command runs.
    void commit();

    cfdi::TFormaFacturaElectronica& m_form;
    QComboBox* m_tipo;
    QLineEdit* m_numero;
    QCheckBox* m_generico;
    QLabel* m_estado;
    QLabel* m_uuid;
    QLineEdit* m_contrasena;
    QLineEdit* m_motivo;
    QLineEdit* m_sustituto;
    QLineEdit* m_monto;
    QLineEdit* m_fecha;
    QLineEdit* m_forma;
    QListWidget* m_pendientes;
};

} // namespace gui
