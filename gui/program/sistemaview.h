/*
 * Declares SistemaView, bound to a TFormaSistema controller, and AcercaView, which takes only a
 * shell::Window.
 */
#pragma once
// "Sistema" (memory and disk figures) and the about box "Acerca de Kaldex".
#include "shell/view.h"

class QLabel;
class QTimer;

namespace program {
class TFormaSistema;
}

namespace gui {

class SistemaView : public DialogView
{
    Q_OBJECT
public:
    SistemaView(program::TFormaSistema& controller, QtUi& ui);
    void refresh() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    program::TFormaSistema& m_system;
    QLabel* m_memoria;
    QLabel* m_carga;
    QLabel* m_disco;
};

class AcercaView : public DialogView
{
    Q_OBJECT
public:
    AcercaView(shell::Window& window, QtUi& ui);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_title;
    QTimer* m_animation;
    // Hue in degrees, kept in 0..359 by the animation timer.
    int m_hue = 0;
};

} // namespace gui
