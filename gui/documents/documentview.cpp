/*
 * The main window shared by document controllers, built once from the controller's field table and
 * grid columns. Keys meant as commands in a header editor or in the cell editor are caught by
 * eventFilter and sent to the controller; menu and toolbar commands go through run(), which first
 * hands over the focused editor's text with commitTyping and then forwards the handler. refresh()
 * writes the controller's state into every widget, enables commands from its switches and places
 * the focus where the controller wants it. While refresh() runs, m_refreshing makes eventFilter
 * pass events on, so the focus changes it causes are not taken as moves by the user.
 */
#include "documentview.h"

#include "shell/keys.h"
#include "shell/qtui.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace gui {

using documents::DocumentWindow;
using documents::HeaderKind;
using documents::NavButton;

namespace {

// The keys a header field or the grid hands to the controller; the others are typing.
bool isCommandKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F7:
        return true;
    default:
        return false;
    }
}

int controllerKey(int qtKey)
{
    // F7 is given the code 118 directly instead of going through virtualKey; keypad Enter is sent
    // as Return, so both Enter keys give the controller the same code.
    if (qtKey == Qt::Key_F7)
        return 118;
    return virtualKey(qtKey == Qt::Key_Enter ? Qt::Key_Return : qtKey);
}

} // namespace

DocumentView::DocumentView(DocumentWindow& window, QtUi& ui)
    : QMainWindow(ui.mainWidget(), Qt::Window), View(window, ui), m_window(window)
{
    // Named after the controller's class name.
    setObjectName(qs(window.className()));
    setWindowTitle(qs(window.caption));
    build();
    refresh();
}

QAction* DocumentView::addCommand(QMenu* menu, const QString& name, const QString& caption,
                                  const QKeySequence& shortcut, std::function<void()> handler)
{
    std::function<void()> trigger;
    // An empty handler leaves trigger empty; any other is wrapped in run() so typed text reaches
    // the controller before the command.
    if (handler)
        trigger = [this, handler] { run(handler); };
    return addMenuCommand(menu, name, caption, shortcut, std::move(trigger));
}

QAction* DocumentView::action(const QString& name) const
{
    // Searches child objects by object name; refresh() calls setEnabled on the result directly, so
    // each name it uses must be one given in build().
    return findChild<QAction*>(name);
}

QLabel* DocumentView::label(const QString& name) const
{
    auto it = m_labels.find(name);
    // Names that were never given a label yield nullptr, and refresh() skips them.
    return it == m_labels.end() ? nullptr : it->second;
}

QWidget* DocumentView::headerWidget(int index) const
{
    // Fields are counted from 1; 0 or any index past the last field yields nullptr.
    return index >= 1 && index <= static_cast<int>(m_header.size()) ? m_header[static_cast<std::size_t>(index - 1)]
                                                                    : nullptr;
}

void DocumentView::build()
{
    // The command lambdas capture the controller pointer, not the view.
    DocumentWindow* w = &m_window;
    QMenu* registro = menuBar()->addMenu(QStringLiteral("&Registro"));
    addCommand(registro, "Nuevo1", "&Nuevo", QKeySequence(Qt::CTRL | Qt::Key_N), [w] { w->BotonNuevoClick(); });
    addCommand(registro, "Modificar1", "&Modificar", QKeySequence(Qt::CTRL | Qt::Key_M),
               [w] { w->BotonCambiosClick(); });
    addCommand(registro, "Guardar1", "&Guardar", QKeySequence(Qt::CTRL | Qt::Key_G), [w] { w->BotonGuardarClick(); });
    // Abandoning throws the typing away: it is not handed over first.
    QAction* cancela = registro->addAction(QStringLiteral("Cancela Movimiento"));
    cancela->setObjectName("CancelaMovimiento1");
    connect(cancela, &QAction::triggered, this, [this] { forward([this] { m_window.CancelaMovimiento1Click(); }); });
    addCommand(registro, "Buscar1", "&Buscar", QKeySequence(Qt::CTRL | Qt::Key_B), [w] { w->BotonBuscarClick(); });
    addCommand(registro, "Imprimir1", "&Imprimir", QKeySequence(Qt::CTRL | Qt::Key_I),
               [w] { w->BotonImprimirClick(); });
    addCommand(registro, "Preliminar1", "Presentación Preliminar", {}, [w] { w->BotonPreliminarClick(); });
    addCommand(registro, "ImprimirRangodeDocumentos1", "Imprimir Rango de Documentos", {},
               [w] { w->ImprimirRangodeDocumentos1Click(); });
    addCommand(registro, "ElegirFormato1", "Elige Formato", {}, [w] { w->ElegirFormato1Click(); });
    addCommand(registro, "DisearFormato1", "Diseña Formato", {}, [w] { w->DisearFormato1Click(); });

    m_toolbar = addToolBar(QStringLiteral("Comandos"));
    m_toolbar->setObjectName("Barra");
    m_toolbar->setMovable(false);
    // The toolbar reuses the menu's actions, so enabling one in refresh() affects both places.
    for (const char* name : {"Nuevo1", "Modificar1", "Guardar1", "Buscar1", "Imprimir1"})
        m_toolbar->addAction(action(name));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Tipo de Documento:"), central));
    m_selector = new QComboBox(central);
    m_selector->setObjectName("Base");
    const auto& kinds = m_window.spec().kinds;
    // Only kinds with inSelector get an entry, so entry and kind indices can differ;
    // m_selectorKinds maps one to the other. Example: if only kinds 0 and 2 are listed, entry 1
    // sends BaseChange(2).
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].inSelector) {
            m_selector->addItem(qs(kinds[i].name));
            m_selectorKinds.push_back(static_cast<int>(i));
        }
    // activated fires only on a user's choice, not on setCurrentIndex in refresh(), so refreshing
    // never calls BaseChange.
    connect(m_selector, qOverload<int>(&QComboBox::activated), this, [this](int entry) {
        if (entry >= 0 && entry < static_cast<int>(m_selectorKinds.size()))
            forward([this, entry] { m_window.BaseChange(m_selectorKinds[static_cast<std::size_t>(entry)]); });
    });
    top->addWidget(m_selector);
    top->addStretch(1);
    layout->addLayout(top);

    // The header: fields in rows of three, labels of the customer beside them.
    auto* form = new QGridLayout;
    int cell = 0;
    for (int i = 1; i <= m_window.headerCount(); ++i) {
        const documents::HeaderField& f = m_window.headerField(i);
        QWidget* editor = nullptr;
        // Label fields become plain labels, list fields editable combo boxes, and all others line
        // editors, with dates capped at 10 characters.
        if (f.kind == HeaderKind::Label) {
            auto* l = new QLabel(central);
            l->setMinimumWidth(160);
            editor = l;
        } else if (f.kind == HeaderKind::List) {
            auto* c = new QComboBox(central);
            c->setEditable(true);
            // A combo box's keys and focus arrive at its inner line editor, so that editor carries
            // the filter and the field index too.
            c->lineEdit()->installEventFilter(this);
            c->lineEdit()->setProperty("kaldexHeader", i);
            connect(c, qOverload<int>(&QComboBox::activated), this,
                    [this, i](int entry) { forward([this, i, entry] { m_window.ListChange(i, entry); }); });
            editor = c;
        } else {
            auto* e = new QLineEdit(central);
            if (f.kind == HeaderKind::Date)
                e->setMaxLength(10);
            editor = e;
        }
        editor->setObjectName(f.editor);
        editor->installEventFilter(this);
        // headerOf reads this 1-based index back; widgets without it give 0.
        editor->setProperty("kaldexHeader", i);
        m_header.push_back(editor);
        auto* caption = new QLabel(QString::fromUtf8(f.caption), central);
        caption->setBuddy(editor);
        // Three fields per row, each a caption column and an editor column. Example: the fifth
        // field has cell 4, so row 1, caption in column 2 and editor in column 3.
        form->addWidget(caption, cell / 3, (cell % 3) * 2);
        form->addWidget(editor, cell / 3, (cell % 3) * 2 + 1);
        ++cell;
    }
    layout->addLayout(form);

    m_lines = new QTableWidget(0, m_window.grid().columnCount(), central);
    m_lines->setObjectName("Detalle");
    // Enter and Down belong to the controller's line rules, not to the grid's own moves.
    m_lines->setProperty("kaldexDataGrid", true);
    // Cells are never edited by the table itself; typing goes through m_cellEditor alone.
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionMode(QAbstractItemView::NoSelection);
    QStringList titles;
    for (const auto& c : m_window.grid().columns())
        titles << QString::fromUtf8(c.title);
    m_lines->setHorizontalHeaderLabels(titles);
    // Column 2 takes the spare width, so the grid is expected to have at least three columns.
    m_lines->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_lines->setMinimumHeight(220);
    connect(m_lines, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Through run(), text being typed is handed over first, then the grid is entered before
        // the cursor moves to the clicked cell.
        run([this, row, column] {
            m_window.EnterGrid();
            m_window.grid().moveTo(row, column);
        });
    });
    layout->addWidget(m_lines, 1);

    m_labelRow = new QWidget(central);
    auto* labels = new QHBoxLayout(m_labelRow);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->addStretch(1);
    for (const auto& [name, text] : m_window.labels()) {
        // Each total gets its caption by name; any other name gets an empty caption.
        auto* caption = new QLabel(qs(name == "SumarTotal"      ? "Subtotal:"
                                      : name == "ImpuestoValor" ? "I.V.A.:"
                                      : name == "TotalFact"     ? "Total:"
                                                                : ""),
                                   m_labelRow);
        auto* value = new QLabel(m_labelRow);
        value->setObjectName(qs(name));
        value->setMinimumWidth(110);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels->addWidget(caption);
        labels->addWidget(value);
        // Keyed by the controller's label name; label() and refresh() look values up here.
        m_labels[qs(name)] = value;
    }
    layout->addWidget(m_labelRow);
    setCentralWidget(central);
    // The document's own commands follow the shared ones, and access keys are then given over the
    // whole menu bar.
    addCommands(menuBar(), m_toolbar);
    assignAccessKeys(menuBar());
    resize(1000, 640);
}

int DocumentView::headerOf(QObject* object) const
{
    QVariant v = object->property("kaldexHeader");
    return v.isValid() ? v.toInt() : 0;
}

void DocumentView::commitTyping()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (focus == m_cellEditor) {
        documents::LineGrid& g = m_window.grid();
        // With no rows there is no current cell; unchanged text is not sent, so the controller
        // sees setCell only for real edits.
        if (g.rowCount() > 0 && m_cellEditor->text() != qs(g.cell(g.row(), g.column())))
            g.setCell(ss(m_cellEditor->text()));
        return;
    }
    int index = headerOf(focus);
    if (index == 0)
        return;
    QString text;
    // Only line editors hold typed text, including a list field's inner editor; labels and other
    // widgets send nothing.
    if (auto* e = qobject_cast<QLineEdit*>(focus))
        text = e->text();
    else
        return;
    // Text equal to the controller's is not sent back.
    if (text != qs(m_window.headerText(index)))
        m_window.setHeaderText(index, ss(text));
}

void DocumentView::run(const std::function<void()>& handler)
{
    // Committing comes first so the handler works on what was typed, not on the text from the last
    // refresh.
    call([this] { commitTyping(); });
    forward(handler);
}

bool DocumentView::eventFilter(QObject* watched, QEvent* event)
{
    // refresh() sets text and focus, which raise FocusIn here; passing events on during refresh
    // keeps placeFocus from calling EnterHeader.
    if (m_refreshing)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys combined with Ctrl or Alt pass on, so menu shortcuts and access keys still work
        // inside editors.
        if (!isCommandKey(key->key()) || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return QMainWindow::eventFilter(watched, event);
        int vk = controllerKey(key->key());
        // Cell editor keys go to the grid's keyDown, header keys to HeaderKeyDown; both are
        // consumed so the editor does not also act on them.
        if (watched == m_cellEditor) {
            run([this, vk] { m_window.grid().keyDown(vk); });
            return true;
        }
        if (headerOf(watched) != 0) {
            run([this, vk] { m_window.HeaderKeyDown(vk); });
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        int index = headerOf(watched);
        // The header is entered only when the panel is enabled and the focus arrives on a field
        // other than the current one or comes back from the grid; refocusing the current field
        // does nothing.
        if (index != 0 && m_window.panelEnabled && (index != m_window.focusIndex || m_window.gridFocused))
            run([this, index] { m_window.EnterHeader(index); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void DocumentView::keyPressEvent(QKeyEvent* event)
{
    // Page keys that reach the window itself go to the controller's form handler.
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        int vk = virtualKey(event->key());
        forward([this, vk] { m_window.FormKeyDown(vk); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void DocumentView::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Each show redraws the controller's current state.
    refresh();
}

void DocumentView::closeEvent(QCloseEvent* event)
{
    // A window the controller has already hidden closes without being asked.
    if (!m_window.visible) {
        event->accept();
        return;
    }
    bool mayClose = true;
    call([this] { commitTyping(); });
    // FormCloseQuery sees the committed text; a false answer keeps the window open.
    forward([&] { mayClose = m_window.FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // Marked hidden, so a later close event is accepted at once.
    m_window.visible = false;
    event->accept();
}

void DocumentView::refreshGrid()
{
    documents::LineGrid& g = m_window.grid();
    // A grid not attached shows no rows.
    int rows = g.attached() ? g.rowCount() : 0;
    m_lines->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < g.columnCount(); ++c) {
            auto* item = m_lines->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_lines->setItem(r, c, item);
            }
            item->setText(qs(g.cell(r, c)));
            // Columns with decimals of 0 or more are right-aligned; text alignment is not reset
            // for the others.
            if (g.columns()[static_cast<std::size_t>(c)].decimals >= 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    // One editor lies over the current cell while lines are entered; it is never an index widget
    // of the table, so it is not created and destroyed with every key.
    if (!m_cellEditor) {
        // Its parent is the viewport, so the geometry from visualItemRect, given in viewport
        // coordinates, places it over the cell.
        m_cellEditor = new QLineEdit(m_lines->viewport());
        m_cellEditor->setObjectName("EditorCelda");
        m_cellEditor->installEventFilter(this);
        m_cellEditor->hide();
    }
    // The editor is shown only while there are rows, the grid is editable and the controller has
    // the focus in the grid.
    if (rows > 0 && g.editable && m_window.gridFocused) {
        m_lines->setCurrentCell(g.row(), g.column());
        m_lines->scrollToItem(m_lines->item(g.row(), g.column()));
        m_cellEditor->setGeometry(m_lines->visualItemRect(m_lines->item(g.row(), g.column())));
        m_cellEditor->setText(qs(g.cell(g.row(), g.column())));
        m_cellEditor->selectAll();
        m_cellEditor->show();
    } else {
        m_cellEditor->hide();
    }
}

void DocumentView::placeFocus()
{
    // With the panel disabled the focus is left where it is.
    if (!m_window.panelEnabled)
        return;
    if (m_window.gridFocused && m_cellEditor && m_cellEditor->isVisible()) {
        m_cellEditor->setFocus();
        return;
    }
    QWidget* w = headerWidget(m_window.focusIndex);
    // A list field's focus goes to its inner line editor, which carries the event filter.
    if (auto* c = qobject_cast<QComboBox*>(w))
        w = c->lineEdit();
    // Widgets that take no focus, such as labels, are skipped.
    if (w && w->focusPolicy() != Qt::NoFocus)
        w->setFocus();
}

void DocumentView::refresh()
{
    m_refreshing = true;
    setWindowTitle(qs(m_window.caption));
    for (std::size_t i = 0; i < m_selectorKinds.size(); ++i)
        if (m_selectorKinds[i] == m_window.kind())
            m_selector->setCurrentIndex(static_cast<int>(i));
    // The document type can be changed only while browsing.
    m_selector->setEnabled(m_window.mode() == documents::Mode::Browsing);
    for (int i = 1; i <= m_window.headerCount(); ++i) {
        QWidget* w = headerWidget(i);
        QString text = qs(m_window.headerText(i));
        if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(text);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(text);
            e->setReadOnly(!m_window.panelEnabled);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // The list is rebuilt on every refresh; setting the edit text afterwards restores what
            // clear() removed.
            c->clear();
            for (const std::string& entry : m_window.listEntries(i))
                c->addItem(qs(entry));
            c->setEditText(text);
            c->setEnabled(m_window.panelEnabled);
        }
    }
    for (const auto& [name, text] : m_window.labels())
        if (QLabel* l = label(qs(name)))
            l->setText(qs(text));
    refreshGrid();
    const documents::Switches& s = m_window.switches;
    // Cancela Movimiento follows the save switch, and the three printing commands all follow the
    // print switch.
    action("Nuevo1")->setEnabled(s.nuevo);
    action("Modificar1")->setEnabled(s.modify);
    action("Guardar1")->setEnabled(s.save);
    action("CancelaMovimiento1")->setEnabled(s.save);
    action("Buscar1")->setEnabled(s.search);
    action("Imprimir1")->setEnabled(s.print);
    action("Preliminar1")->setEnabled(s.print);
    action("ImprimirRangodeDocumentos1")->setEnabled(s.print);
    // The document's own state is shown before the focus is placed, and m_refreshing stays set
    // through both.
    refreshOwn();
    placeFocus();
    m_refreshing = false;
}

} // namespace gui
