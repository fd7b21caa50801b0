#pragma once
// Dialogs over a grid: the lookups (typing moves to the nearest key, Enter picks), the customer
// lookup's in-place editing, and the contacts of a customer.
#include "shell/view.h"

#include "catalogues/contactos.h"
#include "catalogues/lookup.h"

class QLineEdit;
class QPushButton;

namespace gui {

class GridModel;
class GridView;

class LookupView : public DialogView
{
    Q_OBJECT
public:
    LookupView(catalogues::LookupWindow& window, QtUi& ui);
    void refresh() override;
    GridView* grid() const { return m_grid; }
    QLineEdit* search() const { return m_search; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    catalogues::LookupWindow& m_window;
    catalogues::TFormaConClientes* m_customers; // in-place editing, when the lookup has it
    GridModel* m_model = nullptr;
    GridView* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    std::vector<QPushButton*> m_editButtons;
};

class ContactsView : public DialogView
{
    Q_OBJECT
public:
    ContactsView(catalogues::ContactsWindow& window, QtUi& ui);
    void refresh() override;
    GridView* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    catalogues::ContactsWindow& m_window;
    GridModel* m_model = nullptr;
    GridView* m_grid = nullptr;
};

} // namespace gui
