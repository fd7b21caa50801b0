#pragma once
// The currency windows: the "Divisas" grid, the daily values and the totals by currency.
#include "shell/view.h"

#include "currencies/divisa.h"

#include <array>

class QLabel;
class QTableWidget;

namespace gui {

class GridModel;
class GridView;

// "Divisas": seven rows of seven cells typed in place; Guardar writes them.
class DivisaView : public DialogView
{
    Q_OBJECT
public:
    DivisaView(currencies::TFormaDivisa& window, QtUi& ui);
    void refresh() override;
    QTableWidget* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    currencies::TFormaDivisa& m_window;
    QTableWidget* m_grid = nullptr;
    bool m_filling = false;
};

// "Valor Diario de Divisas": the grid over DIVISA.dbf, its four commands and the averages.
class DivisaDiariaView : public DialogView
{
    Q_OBJECT
public:
    DivisaDiariaView(currencies::TFormaDivisaDiaria& window, QtUi& ui);
    void refresh() override;
    GridView* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    currencies::TFormaDivisaDiaria& m_window;
    GridModel* m_model = nullptr;
    GridView* m_grid = nullptr;
    std::array<QLabel*, 4> m_averages{};
};

// "Totales por Divisas": four captions and four totals; Escape closes.
class TotalesView : public DialogView
{
    Q_OBJECT
public:
    TotalesView(currencies::TFormaTotales& window, QtUi& ui);
    void refresh() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    currencies::TFormaTotales& m_window;
    std::array<QLabel*, 4> m_captions{};
    std::array<QLabel*, 4> m_totals{};
};

void registerCurrencyViews(QtUi& ui);

} // namespace gui
