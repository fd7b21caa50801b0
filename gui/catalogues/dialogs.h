#pragma once
// The small windows the catalogues share: "Busquedas Rápidas", the non-indexed search, the
// "Ayuda en Linea" popup of the toolbar buttons and the choice list of a field's F2.
#include "shell/view.h"

#include "catalogues/busqueda.h"
#include "catalogues/eleccion.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace gui {

class QuickSearchView : public DialogView
{
    Q_OBJECT
public:
    QuickSearchView(catalogues::TFormaBusqueda& window, QtUi& ui);
    void refresh() override;

protected:
    void reject() override;

private:
    catalogues::TFormaBusqueda& m_window;
    QLineEdit* m_text;
    QRadioButton* m_byKey;
    QRadioButton* m_byName;
};

class NonIndexedSearchView : public DialogView
{
    Q_OBJECT
public:
    NonIndexedSearchView(catalogues::TFormaBusquedaNoIndexada& window, QtUi& ui);
    void refresh() override;

protected:
    void reject() override;

private:
    catalogues::TFormaBusquedaNoIndexada& m_window;
    QListWidget* m_fields;
    QLineEdit* m_value;
};

// A list to pick one choice from: Enter or a double click takes the marked one, Escape none.
class ChoiceView : public DialogView
{
    Q_OBJECT
public:
    ChoiceView(catalogues::TFormaEleccion& window, QtUi& ui);
    void refresh() override;

protected:
    void reject() override;

private:
    catalogues::TFormaEleccion& m_window;
    QListWidget* m_list;
};

// Shown below and beside the button that was pressed (the mouse is on it); any key or click
// closes it.
class DescribeView : public QFrame, public View
{
    Q_OBJECT
public:
    DescribeView(catalogues::TFormaDescribe& window, QtUi& ui);
    QWidget* widget() override { return this; }
    void refresh() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    catalogues::TFormaDescribe& m_window;
    QLabel* m_title;
    QLabel* m_text;
};

} // namespace gui
