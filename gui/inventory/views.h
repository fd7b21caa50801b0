/*
 * Declares the dialog views for three inventory controllers. Each view keeps a reference to its
 * controller and pointers to the Qt widgets that present it, and overrides refresh() to bring
 * those widgets up to date. MovimientosView also exposes its two tables and header edits, and
 * hooks the show, reject and event-filter events. ComovinvView presents its controller through a
 * GridModel and GridView pair.
 */
#pragma once
// The inventory windows' views: movements, costing and the movement-type catalogue.
#include "shell/view.h"

#include "inventory/comovinv.h"
#include "inventory/costeo.h"
#include "inventory/movimientos.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace gui {

class QtUi;
class GridModel;
class GridView;

void registerInventoryViews(QtUi& ui);

class MovimientosView : public DialogView
{
    Q_OBJECT
public:
    MovimientosView(inventory::TFormaMovimientosInventario& window, QtUi& ui);
    void refresh() override;
    QTableWidget* lines() const { return m_lines; }
    QTableWidget* stored() const { return m_stored; }
    // No bounds check is made: input must lie in 0..kHeaderCount-1. The returned pointer is null
    // until the constructor has created that edit.
    QLineEdit* header(int input) const { return m_header[input]; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typedHeader(int input);
    void focusController();

    // The controller is held by reference, so it must outlive the view.
    inventory::TFormaMovimientosInventario& m_window;
    // Holds one edit per header input, sized by the controller's kHeaderCount. The array is
    // zero-initialised, so every slot starts out null.
    QLineEdit* m_header[inventory::TFormaMovimientosInventario::kHeaderCount] = {};
    QSpinBox* m_almacen = nullptr;
    QLabel* m_tipmov = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTableWidget* m_lines = nullptr;
    QTableWidget* m_stored = nullptr;
    QLabel* m_totals[3] = {};
    QLabel* m_help[2] = {};
    QPushButton* m_nuevo = nullptr;
    QPushButton* m_guardar = nullptr;
    std::vector<QPushButton*> m_browse;
    QAction* m_calcula = nullptr;
    QAction* m_inicial = nullptr;
    bool m_filling = false;
};

class CosteoView : public DialogView
{
    Q_OBJECT
public:
    CosteoView(inventory::TFormaCosteo& window, QtUi& ui);
    void refresh() override;

private:
    inventory::TFormaCosteo& m_window;
    QRadioButton* m_articulo = nullptr;
    QRadioButton* m_fecha = nullptr;
    QLineEdit* m_de = nullptr;
    QLineEdit* m_hasta = nullptr;
    QTableWidget* m_grid = nullptr;
    QLabel* m_totals[5] = {};
};

class ComovinvView : public DialogView
{
    Q_OBJECT
public:
    ComovinvView(inventory::TFormacomovinv& window, QtUi& ui);
    void refresh() override;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    inventory::TFormacomovinv& m_window;
    GridModel* m_model = nullptr;
    GridView* m_grid = nullptr;
};

} // namespace gui
