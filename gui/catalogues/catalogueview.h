#pragma once
// The window of every catalogue controller (customers, salespeople, and later suppliers and
// products): menus, toolbar and shortcuts of the shared commands, the data panel built from the
// catalogue's field table by the form builder, the two help lines and the record summary. It
// forwards every event to the controller and then shows the controller's state.
#include "shell/formbuilder.h"
#include "shell/view.h"

#include "catalogues/catalogue.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolBar;

namespace gui {

class CatalogueView : public QMainWindow, public View
{
    Q_OBJECT
public:
    CatalogueView(catalogues::CatalogueWindow& window, QtUi& ui);

    QWidget* widget() override { return this; }
    void refresh() override;
    catalogues::CatalogueWindow& controller() { return m_window; }
    QLineEdit* editor(int index) const; // 1-based, in focus order; null for a check box or picture
    QWidget* fieldWidget(int index) const;
    QAction* action(const QString& name) const;
    QToolBar* toolbar() const { return m_toolbar; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                        std::function<void()> handler);
    void buildPanel(QWidget* parent);
    // What was typed reaches the record, then the handler runs and the state is shown.
    void run(const std::function<void()>& handler);
    int editorIndex(QObject* object) const;
    // The widget of a field of each kind, in its row of the form.
    QWidget* addLineField(int index, QWidget* page);
    QWidget* addCheckField(int index, QWidget* page);
    QWidget* addPictureField(int index, QWidget* page);
    void refreshField(int index);

    catalogues::CatalogueWindow& m_window;
    std::unique_ptr<FormBuilder> m_form;
    std::vector<QWidget*> m_editors; // one per field, in focus order
    QScrollArea* m_panel = nullptr;
    QLabel* m_uno = nullptr;
    QLabel* m_dos = nullptr;
    std::vector<QLabel*> m_summary;
    QToolBar* m_toolbar = nullptr;
    bool m_refreshing = false;
};

} // namespace gui
