/*
 * Shows a product's picture dialog: a wrapped text label, the picture scaled into a label, and
 * Imprimir and Salir buttons forwarded to the window. refresh copies the text and the print flag
 * and redraws the picture, and every resize scales it again.
 */
#include "imagenview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

ImagenView::ImagenView(catalogues::TFormaImagen& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    m_texto = new QLabel(this);
    m_texto->setObjectName(QStringLiteral("Texto"));
    m_texto->setWordWrap(true);
    m_imagen = new QLabel(this);
    m_imagen->setObjectName(QStringLiteral("Imagen"));
    m_imagen->setAlignment(Qt::AlignCenter);
    // The minimum size keeps the picture label from collapsing, which would shrink the scaled
    // picture with it.
    m_imagen->setMinimumSize(320, 240);
    layout->addWidget(m_texto);
    layout->addWidget(m_imagen, 1);
    auto* buttons = new QHBoxLayout;
    m_imprimir = makeButton(QStringLiteral("&Imprimir"), QStringLiteral("Imprimir1"), this);
    QPushButton* salir = makeButton(QStringLiteral("&Salir"), QStringLiteral("BotonSalir"), this);
    buttons->addStretch();
    buttons->addWidget(m_imprimir);
    buttons->addWidget(salir);
    layout->addLayout(buttons);
    connect(m_imprimir, &QPushButton::clicked, this, [this] { forward([this] { m_window.Imprimir1Click(); }); });
    connect(salir, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonSalirClick(); }); });
    resize(480, 400);
    // The first refresh fills the dialog before it is shown.
    refresh();
}

void ImagenView::showPicture()
{
    QPixmap picture;
    // An empty path or a failed load both leave the pixmap null, which clears the label.
    if (!m_window.path.empty())
        picture.load(qs(m_window.path));
    if (picture.isNull()) {
        m_imagen->setPixmap(QPixmap());
        return;
    }
    // Each call scales from the file just loaded, not from the last scaled copy. A 640x480 picture
    // in a 320x320 label becomes 320x240.
    m_imagen->setPixmap(picture.scaled(m_imagen->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ImagenView::refresh()
{
    DialogView::refresh();
    m_texto->setText(qs(m_window.texto));
    m_imprimir->setEnabled(m_window.printEnabled);
    showPicture();
}

void ImagenView::resizeEvent(QResizeEvent* event)
{
    DialogView::resizeEvent(event);
    showPicture();
}

void ImagenView::reject()
{
    // Escape and the close button act as Salir.
    forward([this] { m_window.BotonSalirClick(); });
}

} // namespace gui
