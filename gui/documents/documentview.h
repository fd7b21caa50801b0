#pragma once
// The window of every document controller (sales, and later purchases and movements): the
// type selector, the header fields drawn from the document's field table, the line grid with an
// editor on its current cell, the totals, and the shared commands. It forwards every key and
// command to the controller and then shows the controller's state; a document adds its own
// commands by overriding addCommands().
#include "shell/view.h"

#include "documents/document.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class QToolBar;

namespace gui {

class DocumentView : public QMainWindow, public View
{
    Q_OBJECT
public:
    DocumentView(documents::DocumentWindow& window, QtUi& ui);

    QWidget* widget() override { return this; }
    void refresh() override;
    documents::DocumentWindow& controller() { return m_window; }

    // The editor of header field `index` (1-based; a line editor or the list's editor).
    QWidget* headerWidget(int index) const;
    QComboBox* selector() const { return m_selector; }
    QTableWidget* lines() const { return m_lines; }
    // The editor over the grid's current cell (shown while lines are entered).
    QLineEdit* cellEditor() const { return m_cellEditor; }
    QLabel* label(const QString& name) const;
    QAction* action(const QString& name) const;

protected:
    // The document's own menus and buttons (after the shared ones).
    virtual void addCommands(QMenuBar* /*bar*/, QToolBar* /*toolbar*/) {}
    // The document's own state on screen (its commands enabled or not).
    virtual void refreshOwn() {}
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                        std::function<void()> handler);
    // What was typed reaches the controller, then the handler runs and the state is shown.
    void run(const std::function<void()>& handler);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // Hands the text of the editor that has the focus to the controller.
    void commitTyping();
    void refreshGrid();
    void placeFocus();
    int headerOf(QObject* object) const;

    documents::DocumentWindow& m_window;
    QComboBox* m_selector = nullptr;
    std::vector<int> m_selectorKinds; // kind index of each selector entry
    std::vector<QWidget*> m_header;   // one per header field, in focus order
    QTableWidget* m_lines = nullptr;
    QLineEdit* m_cellEditor = nullptr;
    std::map<QString, QLabel*> m_labels;
    QWidget* m_labelRow = nullptr;
    QToolBar* m_toolbar = nullptr;
    bool m_refreshing = false;
};

} // namespace gui
