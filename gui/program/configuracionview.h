#pragma once
// "Configuracion General": the company file's forty lines on the pages "General", "Formatos" and
// "Ventanas", the users file on "Usuarios", the fixed limits on "Modulos".
#include "shell/formbuilder.h"
#include "shell/view.h"

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QSpinBox;
class QTabWidget;

namespace program {
class TFormaConfiguracionGeneral;
}

namespace gui {

class ConfiguracionView : public DialogView
{
    Q_OBJECT
public:
    ConfiguracionView(program::TFormaConfiguracionGeneral& controller, QtUi& ui);
    void refresh() override;
    QTabWidget* pages() const { return m_pages; }

private:
    QWidget* buildGeneral();
    QWidget* buildFormatos();
    QWidget* buildUsuarios();
    QWidget* buildVentanas();
    QWidget* buildModulos();
    void showColour(int box);

    program::TFormaConfiguracionGeneral& m_settings;
    QTabWidget* m_pages;
    std::unique_ptr<FormBuilder> m_general;
    std::unique_ptr<FormBuilder> m_formats;
    std::unique_ptr<FormBuilder> m_user;
    QCheckBox* m_facturarSinExistencias = nullptr;
    QCheckBox* m_letraEstandar = nullptr;
    QCheckBox* m_ventanasEstandar = nullptr;
    std::array<QCheckBox*, 9> m_colours{};
    QSpinBox* m_nume = nullptr;
    QLabel* m_usuario = nullptr;
    std::array<QCheckBox*, 40> m_rights{};
    bool m_usersShown = false;
};

} // namespace gui
