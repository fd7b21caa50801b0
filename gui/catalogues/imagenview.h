#pragma once
// The picture viewer of a product: the bitmap scaled into the window (or "No Tiene Imágen"),
// "Imprimir" and "Salir".
#include "shell/view.h"

#include "catalogues/imagen.h"

class QLabel;
class QPushButton;

namespace gui {

class ImagenView : public DialogView
{
    Q_OBJECT
public:
    ImagenView(catalogues::TFormaImagen& window, QtUi& ui);
    void refresh() override;

protected:
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPicture();
    catalogues::TFormaImagen& m_window;
    QLabel* m_texto;
    QLabel* m_imagen;
    QPushButton* m_imprimir;
};

} // namespace gui
