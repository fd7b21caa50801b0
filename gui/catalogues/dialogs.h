#pragma once
// The small windows the catalogues share: "Busquedas Rápidas", the non-indexed search and the
// "Ayuda en Linea" popup of the toolbar buttons.
#include "catalogues/busqueda.h"
#include "catalogues/catalogue.h"

#include <QDialog>
#include <QFrame>

class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace views {

class QuickSearchView : public QDialog
{
    Q_OBJECT
public:
    explicit QuickSearchView(catalogues::TFormaBusqueda& window, QWidget* parent = nullptr);
    void refresh();
    QLineEdit* text() const { return m_text; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    catalogues::TFormaBusqueda& m_window;
    QLineEdit* m_text;
    QRadioButton* m_byKey;
    QRadioButton* m_byName;
};

class NonIndexedSearchView : public QDialog
{
    Q_OBJECT
public:
    explicit NonIndexedSearchView(catalogues::TFormaBusquedaNoIndexada& window, QWidget* parent = nullptr);
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    catalogues::TFormaBusquedaNoIndexada& m_window;
    QListWidget* m_fields;
    QLineEdit* m_value;
};

// Shown below and beside the button that was pressed (the mouse is on it); any key or click
// closes it.
class DescribeView : public QFrame
{
    Q_OBJECT
public:
    explicit DescribeView(catalogues::TFormaDescribe& window, QWidget* parent = nullptr);
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    catalogues::TFormaDescribe& m_window;
    QLabel* m_text;
};

} // namespace views
