#pragma once
// "Compras": the document window with the purchase commands of its own (delete, the payables
// charge, payments, observations, totals, order to receipt, the reports).
#include "documents/documentview.h"

#include "purchases/compras.h"

namespace gui {

class ComprasView : public DocumentView
{
    Q_OBJECT
public:
    ComprasView(purchases::TFormaCompras& window, QtUi& ui);

protected:
    void addCommands(QMenuBar* bar, QToolBar* toolbar) override;
    void refreshOwn() override;

private:
    void showTotals();
    void editObservations();
    purchases::TFormaCompras& m_compras;
};

void registerPurchaseViews(QtUi& ui);

} // namespace gui
