#pragma once
// "Ventas": the document window with the sales commands of its own (cancel, delete, generate,
// totals, receivable, observations).
#include "documents/documentview.h"

#include "sales/factura.h"

namespace gui {

class SalesView : public DocumentView
{
    Q_OBJECT
public:
    SalesView(sales::TFormaFactura& window, QtUi& ui);

protected:
    void addCommands(QMenuBar* bar, QToolBar* toolbar) override;
    void refreshOwn() override;

private:
    void showTotals();
    void editObservations();
    sales::TFormaFactura& m_sales;
};

void registerSalesViews(QtUi& ui);

} // namespace gui
