#pragma once
// The range dialog "Impresión de Documentos por Rango" of the print commands.
#include "shell/view.h"

#include "catalogues/printing.h"

class QLineEdit;

namespace gui {

class PrintRangeView : public DialogView
{
    Q_OBJECT
public:
    PrintRangeView(catalogues::TDialogoImprimir& window, QtUi& ui);
    void refresh() override;

protected:
    // Escape and the window's close button.
    void reject() override;

private:
    catalogues::TDialogoImprimir& m_window;
    QLineEdit* m_from;
    QLineEdit* m_to;
};

} // namespace gui
