/*
 * Declares the catalogue browser's dialog and its sort-order and filter dialogs. Each holds a
 * reference to its browser controller and rebuilds its widgets from it in refresh. CatalogoView
 * remembers the last table name and column count, so refresh can tell when the grid model must be
 * reset. FiltrosView copies its table into the controller through commit before accepting.
 */
#pragma once
// Views of the catalogue browser and its sort-order and filter windows.
#include "shell/view.h"

#include "browser/catalogo.h"
#include "browser/filtros.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;

namespace gui {

class BrowserModel;
class GridView;

class CatalogoView : public DialogView
{
    Q_OBJECT
public:
    CatalogoView(browser::TFormaCatalogo& window, QtUi& ui);
    void refresh() override;
    // Gives access to the records grid.
    GridView* grid() const { return m_grid; }

protected:
    void reject() override;

private:
    browser::TFormaCatalogo& m_window;
    BrowserModel* m_model = nullptr;
    GridView* m_grid = nullptr;
    QLabel* m_registros = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_imagenes[browser::TFormaCatalogo::kPictures] = {};
    QLabel* m_textos[browser::TFormaCatalogo::kPictures] = {};
    QPushButton* m_modificar = nullptr;
    // The table name and column count seen at the last refresh; a change in either resets the
    // model.
    std::string m_table;
    std::size_t m_columns = 0;
};

class OrdenarPorView : public DialogView
{
    Q_OBJECT
public:
    OrdenarPorView(browser::TFormaOrdenarPor& window, QtUi& ui);
    void refresh() override;

private:
    browser::TFormaOrdenarPor& m_window;
    QListWidget* m_lista;
};

class FiltrosView : public DialogView
{
    Q_OBJECT
public:
    FiltrosView(browser::TFormaFiltros& window, QtUi& ui);
    void refresh() override;

private:
    void commit();
    browser::TFormaFiltros& m_window;
    QTableWidget* m_condiciones;
};

void registerBrowserViews(QtUi& ui);

} // namespace gui
