/*
 * Holds two dialog views. SistemaView shows the three text figures of its TFormaSistema controller
 * and forwards every key press to the controller's FormKeyDown. AcercaView is an about box built
 * from a plain shell::Window whose title colour cycles while it is on screen.
 */
#include "sistemaview.h"

#include "shell/keys.h"

#include "program/sistema.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace gui {

SistemaView::SistemaView(program::TFormaSistema& controller, QtUi& ui)
    : DialogView(controller, ui), m_system(controller), m_memoria(new QLabel(this)), m_carga(new QLabel(this)),
      m_disco(new QLabel(this))
{
    m_memoria->setObjectName("Memoria");
    m_carga->setObjectName("Carga");
    m_disco->setObjectName("Disco");
    auto* form = new QFormLayout(this);
    // The memory row takes its caption from the controller's constant, read as UTF-8.
    form->addRow(QString::fromUtf8(program::TFormaSistema::kMemoryCaption), m_memoria);
    form->addRow("Carga de Memoria:", m_carga);
    form->addRow("Espacio Libre en Disco:", m_disco);
    setMinimumWidth(360);
}

void SistemaView::refresh()
{
    DialogView::refresh();
    m_memoria->setText(qs(m_system.memoria));
    m_carga->setText(qs(m_system.carga));
    m_disco->setText(qs(m_system.disco));
}

void SistemaView::keyPressEvent(QKeyEvent* event)
{
    // The Qt key is converted to a virtual-key code, the form FormKeyDown receives.
    int key = virtualKey(event->key());
    forward([this, key] { m_system.FormKeyDown(key); });
    // If the form is no longer visible once the controller has handled the key, the event is
    // accepted and ends here; otherwise DialogView's own key handling still runs.
    if (!form().visible)
        event->accept();
    else
        DialogView::keyPressEvent(event);
}

AcercaView::AcercaView(shell::Window& window, QtUi& ui)
    : DialogView(window, ui), m_title(new QLabel("Kaldex", this)), m_animation(new QTimer(this))
{
    m_title->setObjectName("Titulo");
    QFont big = m_title->font();
    big.setPointSizeF(big.pointSizeF() * 2.5);
    big.setBold(true);
    m_title->setFont(big);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title, 0, Qt::AlignCenter);
    layout->addWidget(new QLabel(QString("Versión %1").arg(KALDEX_VERSION), this), 0, Qt::AlignCenter);
    layout->addWidget(new QLabel(QString::fromUtf8("Administración y facturación para empresas comerciales"), this), 0,
                      Qt::AlignCenter);
    auto* ok = makeButton("&Aceptar", "BotonAceptar", this);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    // Aceptar closes through the window's form rather than the QDialog directly.
    connect(ok, &QPushButton::clicked, this, [this] { forward([this] { form().close(); }); });
    m_animation->setInterval(60);
    connect(m_animation, &QTimer::timeout, this, [this] {
        // Each 60 ms tick moves the hue 3 degrees and wraps at 360, so a full cycle is 120 ticks,
        // about 7.2 seconds; saturation 200 and value 180 stay fixed.
        m_hue = (m_hue + 3) % 360;
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::WindowText, QColor::fromHsv(m_hue, 200, 180));
        m_title->setPalette(palette);
    });
    setMinimumWidth(380);
}

void AcercaView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    // The timer runs only while the box is shown.
    m_animation->start();
}

void AcercaView::hideEvent(QHideEvent* event)
{
    // Stopped before the base hides the box, so no tick repaints a hidden title.
    m_animation->stop();
    DialogView::hideEvent(event);
}

} // namespace gui
