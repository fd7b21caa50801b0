/*
 * Declares the four dialog views of the account windows and the shared fillTable helper. Each view
 * holds a reference to its controller and raw pointers to the widgets its constructor builds.
 * refresh copies the controller's state into those widgets, and the views with grids carry an
 * m_filling flag that refresh sets, so the signals caused by its own changes are not passed back.
 */
#pragma once
// The views of the account windows of both ledgers: the account of a document, the entry form of
// a movement, the concepts and the accounts of a customer or supplier. They show the controller's
// state and hand every event to it.
#include "shell/view.h"

#include "receivables/cobranza.h"
#include "receivables/conceptos.h"
#include "receivables/detalle.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableWidget;

namespace gui {

class AccountView : public DialogView
{
    Q_OBJECT
public:
    AccountView(receivables::AccountWindow& window, QtUi& ui);
    void refresh() override;
    QTableWidget* grid() const { return m_grid; }

protected:
    void reject() override;

private:
    receivables::AccountWindow& m_window;
    QLineEdit* m_factura = nullptr;
    QLabel* m_clave = nullptr;
    QLabel* m_aplicacion = nullptr;
    QLabel* m_vencimiento = nullptr;
    QLabel* m_saldo = nullptr;
    QLabel* m_estado = nullptr;
    QLabel* m_tiempo = nullptr;
    QTableWidget* m_grid = nullptr;
    // True only inside refresh; while it is set, the grid's signal handlers ignore what happens.
    bool m_filling = false;
};

class MovementView : public DialogView
{
    Q_OBJECT
public:
    MovementView(receivables::MovementWindow& window, QtUi& ui);
    void refresh() override;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void commit(int field);
    receivables::MovementWindow& m_window;
    // One editor per field; field f is at index f - 1.
    std::vector<QLineEdit*> m_edits;
    QLabel* m_concept = nullptr;
};

class ConceptosView : public DialogView
{
    Q_OBJECT
public:
    ConceptosView(receivables::TFormaConceptos& window, QtUi& ui);
    void refresh() override;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    receivables::TFormaConceptos& m_window;
    QTableWidget* m_grid = nullptr;
    bool m_filling = false;
};

class PartyAccountsView : public DialogView
{
    Q_OBJECT
public:
    PartyAccountsView(receivables::PartyAccountsWindow& window, QtUi& ui);
    void refresh() override;
    QTableWidget* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    QMenuBar* menus() const { return m_menus; }

private:
    // Always created, but menus are added to it only for the collections window.
    QMenuBar* m_menus = nullptr;
    void addCollectionsMenus(QMenuBar* bar, receivables::TFormaConsultaCobranza& w);
    receivables::PartyAccountsWindow& m_window;
    QLineEdit* m_clave = nullptr;
    QLabel* m_nombre = nullptr;
    QLabel* m_cargos = nullptr;
    QLabel* m_abonos = nullptr;
    QLabel* m_saldo = nullptr;
    QTableWidget* m_grid = nullptr;
    bool m_filling = false;
};

void fillTable(QTableWidget* grid, const std::vector<std::string>& titles,
               const std::vector<std::vector<std::string>>& rows, int current);

void registerReceivableViews(QtUi& ui);

} // namespace gui
