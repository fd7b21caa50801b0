/*
 * Declares two dialogs. SistemaView shows memory, load and disk figures from an app::TFormaSistema
 * and handles key presses itself. AcercaView, the about box, overrides its show and hide events
 * around a title label, an animation timer and a hue counter.
 */
#pragma once
// "Sistema" (memory and disk figures) and the about box "Acerca de Kaldex".
#include "view.h"

class QLabel;
class QTimer;

namespace app {
class TFormaSistema;
}

namespace gui {

class SistemaView : public DialogView
{
    Q_OBJECT
public:
    SistemaView(app::TFormaSistema& controller, QtUi& ui);
    void refresh() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    app::TFormaSistema& m_system;
    QLabel* m_memoria;
    QLabel* m_carga;
    QLabel* m_disco;
};

class AcercaView : public DialogView
{
    Q_OBJECT
public:
    // Built from a plain app::Window rather than a typed controller, so its registration uses its
    // own lambda.
    AcercaView(app::Window& window, QtUi& ui);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_title;
    QTimer* m_animation;
    int m_hue = 0;
};

} // namespace gui
