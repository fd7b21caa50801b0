#pragma once
// "Precios Inventario": the five amounts, the amount/percentage switch, the condition grid and
// the progress bar.
#include "shell/view.h"

#include "prices/precios.h"

#include <array>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace gui {

class PreciosView : public DialogView
{
    Q_OBJECT
public:
    PreciosView(prices::TFormaPreciosInventario& window, QtUi& ui);
    void refresh() override;
    QTableWidget* grid() const { return m_grid; }
    QLineEdit* monto(int i) const { return m_montos.at(static_cast<std::size_t>(i)); }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    // Hands every amount to the controller; false when one was refused (it stays selected).
    bool commitAmounts();
    void fillGrid();

    prices::TFormaPreciosInventario& m_window;
    std::array<QLineEdit*, prices::kPriceCount> m_montos{};
    QPushButton* m_label3 = nullptr;
    QTableWidget* m_grid = nullptr;
    QProgressBar* m_barra = nullptr;
    bool m_filling = false;
    std::size_t m_rowsShown = static_cast<std::size_t>(-1);
};

void registerPriceViews(QtUi& ui);

} // namespace gui
