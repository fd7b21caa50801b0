#pragma once
// The window of every catalogue controller (customers, salespeople, and later suppliers and
// products): menus, toolbar and shortcuts of the shared commands, the data panel built from the
// catalogue's field table, the two help lines and the record summary. It forwards every event to
// the controller and then shows the controller's state; it decides nothing itself.
#include "catalogues/catalogue.h"

#include <QMainWindow>

#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace views {

class CatalogueView : public QMainWindow
{
    Q_OBJECT
public:
    explicit CatalogueView(catalogues::CatalogueWindow& window, QWidget* parent = nullptr);

    catalogues::CatalogueWindow& controller() { return m_window; }
    // Shows the controller's state: texts, switches, panel, focus, help lines, summary.
    void refresh();
    QLineEdit* editor(int index) const; // 1-based, the focus order
    QAction* action(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                        std::function<void()> run);
    void addToolButton(QAction* action, catalogues::ToolButton help);
    void run(const std::function<void()>& command);
    void commitEditor();
    int editorIndex(QObject* object) const;

    catalogues::CatalogueWindow& m_window;
    std::vector<QLineEdit*> m_editors;
    QScrollArea* m_panel = nullptr;
    QLabel* m_uno = nullptr;
    QLabel* m_dos = nullptr;
    std::vector<QLabel*> m_summary;
    QToolBar* m_toolbar = nullptr;
    bool m_refreshing = false;
    int m_shownFocus = 0;
};

} // namespace views
