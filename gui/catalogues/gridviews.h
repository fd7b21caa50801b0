#pragma once
// Dialogs over a grid: the lookups (typing moves to the nearest key, Enter picks), the customer
// lookup's in-place editing, and the contacts of a customer.
#include "catalogues/contactos.h"
#include "catalogues/lookup.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace views {

class GridModel;
class GridView;

class LookupView : public QDialog
{
    Q_OBJECT
public:
    explicit LookupView(catalogues::LookupWindow& window, QWidget* parent = nullptr);
    void refresh();
    GridView* grid() const { return m_grid; }
    QLineEdit* search() const { return m_search; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(const std::function<void()>& command);

    catalogues::LookupWindow& m_window;
    catalogues::TFormaConClientes* m_customers; // in-place editing when the lookup has it
    GridModel* m_model = nullptr;
    GridView* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    std::vector<QPushButton*> m_editButtons;
};

class ContactsView : public QDialog
{
    Q_OBJECT
public:
    explicit ContactsView(catalogues::ContactsWindow& window, QWidget* parent = nullptr);
    void refresh();
    GridView* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void run(const std::function<void()>& command);

    catalogues::ContactsWindow& m_window;
    GridModel* m_model = nullptr;
    GridView* m_grid = nullptr;
};

} // namespace views
