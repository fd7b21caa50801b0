/*
 * Builds the Qt dialogs for the account windows of both ledgers and keeps each in step with its
 * controller. Each constructor lays out the widgets, gives them object names, and connects their
 * signals to lambdas that hand the event to the controller through forward or call. refresh then
 * copies the controller's fields back into the widgets. While refresh fills a grid, m_filling is
 * set, so the selection and item signals that fillTable causes are not sent back as user actions.
 * fillTable is shared by the grids, and registerReceivableViews ties window class names to the
 * views that show them.
 */
#include "accountviews.h"

#include "shell/keys.h"
#include "shell/qtui.h"
#include "shell/windownames.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gui {

namespace {

// Makes a read-only grid that selects one whole row at a time and hides the row numbers; the last
// column stretches to fill the width. A view that needs editing changes the edit triggers
// afterwards, as ConceptosView does.
QTableWidget* makeGrid(const QString& name, QWidget* parent)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Enter in these grids is the window's command, not a move to the next cell.
    grid->setProperty("kaldexDataGrid", true);
    return grid;
}

// A value label with a minimum width of 90 pixels, so short or empty values still hold their place
// in the layout.
QLabel* label(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(90);
    return l;
}

} // namespace

// Shows rows under titles, reusing the grid's existing items and setting a text only when it
// changed. The column count follows titles, so a short row leaves its last cells empty and extra
// strings are dropped: three titles and the row {"A","B"} give A, B and an empty cell. current
// selects that row's first cell only when it is in range and not already current; -1 leaves the
// selection as it is.
void fillTable(QTableWidget* grid, const std::vector<std::string>& titles,
               const std::vector<std::vector<std::string>>& rows, int current)
{
    grid->setColumnCount(static_cast<int>(titles.size()));
    QStringList headers;
    for (const auto& t : titles)
        headers << qs(t);
    grid->setHorizontalHeaderLabels(headers);
    // Shrinking the row count drops the items of the removed rows; growing it leaves the new rows
    // without items until the loop below makes them.
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(titles.size()); ++c) {
            const auto& row = rows[static_cast<std::size_t>(r)];
            QString text = c < static_cast<int>(row.size()) ? qs(row[static_cast<std::size_t>(c)]) : QString();
            QTableWidgetItem* item = grid->item(r, c);
            if (!item)
                grid->setItem(r, c, item = new QTableWidgetItem(text));
            else if (item->text() != text)
                item->setText(text);
        }
    if (current >= 0 && current < grid->rowCount() && grid->currentRow() != current)
        grid->setCurrentCell(current, 0);
}

// ---- the account of a document ------------------------------------------------------------------

AccountView::AccountView(receivables::AccountWindow& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    // The same view serves receivables and payables; the window's class name picks the payables
    // captions for the head and the button row.
    const bool payables = window.className() == shell::win::kCxPDetalle;
    auto* layout = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(payables ? QStringLiteral("Compra:") : QStringLiteral("Factura:"), this), 0, 0);
    auto* number = new QHBoxLayout;
    // The two arrows step to the prior and next document through SpeedButton1Click and
    // SpeedButton2Click, connected further down.
    QPushButton* prior = makeButton(QStringLiteral("<"), QStringLiteral("SpeedButton1"), this);
    m_factura = new QLineEdit(this);
    m_factura->setObjectName(QStringLiteral("Factura"));
    // The document number takes at most nine characters.
    m_factura->setMaxLength(9);
    QPushButton* next = makeButton(QStringLiteral(">"), QStringLiteral("SpeedButton2"), this);
    number->addWidget(prior);
    number->addWidget(m_factura);
    number->addWidget(next);
    head->addLayout(number, 0, 1);
    head->addWidget(new QLabel(payables ? QStringLiteral("Proveedor:") : QStringLiteral("Cliente:"), this), 0, 2);
    head->addWidget(m_clave = label(QStringLiteral("ClaveCliente"), this), 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Fecha de Aplicación:"), this), 1, 0);
    head->addWidget(m_aplicacion = label(QStringLiteral("FechaAplicacion"), this), 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Fecha de Vencimiento:"), this), 1, 2);
    head->addWidget(m_vencimiento = label(QStringLiteral("FechaVencimiento"), this), 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Saldo:"), this), 2, 0);
    head->addWidget(m_saldo = label(QStringLiteral("Saldo"), this), 2, 1);
    // The state and the time share the balance's row; refresh colours the state red or navy from
    // estadoRojo.
    head->addWidget(m_estado = label(QStringLiteral("Estado"), this), 2, 2);
    head->addWidget(m_tiempo = label(QStringLiteral("tiempo"), this), 2, 3);
    QFont bold = m_saldo->font();
    bold.setBold(true);
    m_saldo->setFont(bold);
    m_estado->setFont(bold);
    layout->addLayout(head);

    m_grid = makeGrid(QStringLiteral("Detalle"), this);
    layout->addWidget(m_grid, 1);

    // One entry per command button: object name, caption with its access key, tooltip, and the
    // controller method the click calls.
    struct Button
    {
        const char* name;
        const char* caption;
        const char* hint;
        void (receivables::AccountWindow::*handler)();
    };
    const Button receivableButtons[] = {
        {"BotonCxC", "&Nuevo", "Agrega Cuenta Por Cobrar", &receivables::AccountWindow::BotonNuevoClick},
        {"BotonCambios", "&Cambio", "Cambia los Datos de la Cuenta", &receivables::AccountWindow::BotonCambiosClick},
        {"BotonElimina", "&Borrar", "Elimina Cuenta por Cobrar", &receivables::AccountWindow::BotonEliminaClick},
        {"BotonImprime", "&Imprime", "", &receivables::AccountWindow::BotonImprimeClick},
        {"BotonSalir", "&Salir", "", &receivables::AccountWindow::BotonSalirClick},
    };
    // Payables uses the same five handlers under other captions, with no tooltips and the object
    // name BotonNuevo in place of BotonCxC.
    const Button payableButtons[] = {
        {"BotonNuevo", "&Nuevo", "", &receivables::AccountWindow::BotonNuevoClick},
        {"BotonCambios", "&Guardar", "", &receivables::AccountWindow::BotonCambiosClick},
        {"BotonElimina", "&Eliminar", "", &receivables::AccountWindow::BotonEliminaClick},
        {"BotonImprime", "&Imprimir", "", &receivables::AccountWindow::BotonImprimeClick},
        {"BotonSalir", "&Salir", "", &receivables::AccountWindow::BotonSalirClick},
    };
    auto* buttons = new QHBoxLayout;
    // The ternary picks one of the two arrays, both of five buttons, so the loop is the same for
    // either ledger.
    for (const Button& b : payables ? payableButtons : receivableButtons) {
        QPushButton* button = makeButton(QString::fromUtf8(b.caption), QString::fromLatin1(b.name), this);
        button->setToolTip(QString::fromUtf8(b.hint));
        // The member pointer is copied into the lambda because b refers to a local array that ends
        // with the constructor.
        auto handler = b.handler;
        connect(button, &QPushButton::clicked, this,
                [this, handler] { forward([this, handler] { (m_window.*handler)(); }); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    // textEdited fires only for the user's typing, not for the setText in refresh, so the
    // controller does not get its own number back.
    connect(m_factura, &QLineEdit::textEdited, this,
            [this](const QString& text) { forward([this, t = ss(text)] { m_window.FacturaChange(t); }); });
    connect(m_factura, &QLineEdit::editingFinished, this, [this] { forward([this] { m_window.FacturaExit(); }); });
    // Only Enter is taken here; any other key returns false. After the controller has handled the
    // key, gridFocused tells whether focus moves on to the detail grid.
    onKeyDown(m_factura, [this](int key) {
        if (key != vk::kEnter)
            return false;
        forward([this, key] { m_window.FacturaKeyDown(key); });
        if (m_window.gridFocused)
            m_grid->setFocus();
        return true;
    });
    connect(prior, &QPushButton::clicked, this, [this] { forward([this] { m_window.SpeedButton1Click(); }); });
    connect(next, &QPushButton::clicked, this, [this] { forward([this] { m_window.SpeedButton2Click(); }); });
    // Moving the current cell tells the controller which row is selected; the check drops the
    // moves that fillTable causes while refresh runs.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!m_filling)
            call([this, row] { m_window.selectRow(row); });
    });
    // Enter and F2 in the detail grid go to DetalleKeyDown; other keys are left unhandled.
    onKeyDown(m_grid, [this](int key) {
        if (key != vk::kEnter && key != vk::kF2)
            return false;
        forward([this, key] { m_window.DetalleKeyDown(key); });
        return true;
    });
    // The first refresh fills the widgets before the dialog is shown.
    refresh();
    resize(760, 420);
}

// Copies the controller's state into the head labels and the grid. m_filling stays set for the
// whole fill, so the signals it raises are not taken as the user's.
void AccountView::refresh()
{
    DialogView::refresh();
    m_filling = true;
    // The editor is set only when its text differs, so a refresh during typing does not replace
    // what is being typed.
    if (m_factura->text() != qs(m_window.factura))
        m_factura->setText(qs(m_window.factura));
    m_clave->setText(qs(m_window.claveCliente));
    m_aplicacion->setText(qs(m_window.fechaAplicacion));
    m_vencimiento->setText(qs(m_window.fechaVencimiento));
    m_saldo->setText(qs(m_window.saldo));
    m_estado->setText(qs(m_window.estado));
    m_estado->setStyleSheet(m_window.estadoRojo ? QStringLiteral("color: red") : QStringLiteral("color: navy"));
    m_tiempo->setText(qs(m_window.tiempo));
    fillTable(m_grid, m_window.titles(), m_window.rows, m_window.currentRow);
    m_grid->setEnabled(m_window.gridEnabled);
    m_filling = false;
}

// Escape and the close box reach reject. They are handed to the Salir command instead of closing
// the dialog directly, so the controller decides whether it closes.
void AccountView::reject()
{
    forward([this] { m_window.BotonSalirClick(); });
}

// ---- the entry form -------------------------------------------------------------------------------

MovementView::MovementView(receivables::MovementWindow& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    // The window's spec gives a caption and an editor name for each field; fields is read by index
    // from 0 to kFieldCount - 1, and at() throws if it holds fewer.
    const auto& fields = window.spec().fields;
    for (int i = 0; i < receivables::MovementWindow::kFieldCount; ++i) {
        const auto& f = fields.at(static_cast<std::size_t>(i));
        form->addWidget(new QLabel(QString::fromUtf8(f.caption), this), i, 0);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(f.editor));
        // The editor at index i is field i + 1. Field kApplied and every later field take at most
        // 10 characters, the earlier fields 20; if kApplied were 5, the editors at index 4 and up
        // would take 10.
        edit->setMaxLength(i + 1 >= receivables::MovementWindow::kApplied ? 10 : 20);
        form->addWidget(edit, i, 1);
        m_edits.push_back(edit);
        const int field = i + 1;
        // Enter, Down, Up, F2 and F3 end the edit. The text is committed first so the controller
        // holds it, then the controller is told which field is current before it handles the key.
        // Other keys stay with the editor.
        onKeyDown(edit, [this, field](int key) {
            if (key != vk::kEnter && key != vk::kDown && key != vk::kUp && key != vk::kF2 && key != vk::kF3)
                return false;
            commit(field);
            // The key belongs to the editor it was pressed in.
            forward([this, field, key] {
                m_window.EnterField(field);
                m_window.FieldKeyDown(key);
            });
            return true;
        });
        // Each edit is committed as it is typed, so the controller's text stays in step with the
        // editor.
        connect(edit, &QLineEdit::textEdited, this, [this, field] { commit(field); });
    }
    m_concept = new QLabel(this);
    m_concept->setObjectName(QStringLiteral("Concepto"));
    // The concept label sits in the third column beside the editor of field kKind, whose row is
    // kKind - 1.
    form->addWidget(m_concept, receivables::MovementWindow::kKind - 1, 2);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    QPushButton* si = makeButton(QStringLiteral("&Acepta Movimiento"), QStringLiteral("BotonSi"), this);
    QPushButton* no = makeButton(QStringLiteral("&Cancela Movimiento "), QStringLiteral("BotonNo"), this);
    buttons->addWidget(si);
    buttons->addWidget(no);
    layout->addLayout(buttons);
    // Accepting commits every field first, so any text still in an editor reaches the controller
    // before BotonSiClick runs.
    connect(si, &QPushButton::clicked, this, [this] {
        for (int f = 1; f <= receivables::MovementWindow::kFieldCount; ++f)
            commit(f);
        forward([this] { m_window.BotonSiClick(); });
    });
    connect(no, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonNoClick(); }); });
    refresh();
    resize(520, 320);
}

// Passes one field's text to the controller by its 1-based number. Read-only fields are skipped,
// and an unchanged text makes no call, so committing all fields on accept sends only the edited
// ones.
void MovementView::commit(int field)
{
    QLineEdit* edit = m_edits.at(static_cast<std::size_t>(field - 1));
    if (edit->isReadOnly())
        return;
    std::string text = ss(edit->text());
    if (text != m_window.text(field))
        call([this, field, text] { m_window.setText(field, text); });
}

void MovementView::refresh()
{
    DialogView::refresh();
    // Each editor follows the controller's text and lock; field f is at m_edits[f - 1].
    for (int f = 1; f <= receivables::MovementWindow::kFieldCount; ++f) {
        QLineEdit* edit = m_edits.at(static_cast<std::size_t>(f - 1));
        QString text = qs(m_window.text(f));
        if (edit->text() != text)
            edit->setText(text);
        edit->setReadOnly(m_window.locked(f));
    }
    m_concept->setText(qs(m_window.conceptText));
    // focusIndex is 1-based like the field numbers. Focus moves only while the dialog is visible;
    // before the dialog is shown, showEvent sets it.
    QLineEdit* focus = m_edits.at(static_cast<std::size_t>(m_window.focusIndex - 1));
    if (isVisible() && !focus->hasFocus())
        focus->setFocus();
}

void MovementView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    // Before the dialog was shown, refresh left focus alone, so the first focus is set here, after
    // the refresh.
    refresh();
    m_edits.at(static_cast<std::size_t>(m_window.focusIndex - 1))->setFocus();
}

// Escape goes to the cancel command, the same as the BotonNo button.
void MovementView::reject()
{
    forward([this] { m_window.BotonNoClick(); });
}

// ---- concepts ---------------------------------------------------------------------------------------

ConceptosView::ConceptosView(receivables::TFormaConceptos& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    m_grid = makeGrid(QStringLiteral("Rejilla"), this);
    // Unlike the other grids, concepts are edited in place: a double click, the edit key or any
    // typed key opens a cell. refresh turns editing off while the window is picking.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    layout->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* nuevo = makeButton(QStringLiteral("&Nuevo"), QStringLiteral("BotonNuevo"), this);
    QPushButton* guardar = makeButton(QStringLiteral("&Guardar"), QStringLiteral("BotonGuardar"), this);
    QPushButton* eliminar = makeButton(QStringLiteral("&Eliminar"), QStringLiteral("BotonEliminar"), this);
    QPushButton* salir = makeButton(QStringLiteral("&Salir"), QStringLiteral("BotonSalir"), this);
    for (QPushButton* b : {nuevo, guardar, eliminar, salir})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    // After a new row is added, the grid takes focus so typing goes into it.
    connect(nuevo, &QPushButton::clicked, this, [this] {
        forward([this] { m_window.BotonNuevoClick(); });
        m_grid->setFocus();
    });
    connect(guardar, &QPushButton::clicked, this, [this] {
        m_grid->setFocus();
        forward([this] { m_window.BotonGuardarClick(); });
    });
    connect(eliminar, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonEliminarClick(); }); });
    connect(salir, &QPushButton::clicked, this, [this] { reject(); });
    // Each changed cell is sent to the controller with its row, column and text; changes made by
    // refresh are ignored.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        int row = item->row(), column = item->column();
        forward([this, row, column, t = ss(item->text())] { m_window.setCell(row, column, t); });
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!m_filling)
            call([this, row] { m_window.selectRow(row); });
    });
    // A double click chooses a concept only while the window is picking; otherwise the edit
    // triggers make it open the cell.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_window.picking())
            forward([this] { m_window.GridDblClick(); });
    });
    // Enter picks the current concept only while picking; otherwise it returns false and the grid
    // keeps its own use of the key.
    onKeyDown(m_grid, [this](int key) {
        if (key == vk::kEnter && m_window.picking()) {
            forward([this] { m_window.GridKeyDown(vk::kEnter); });
            return true;
        }
        return false;
    });
    refresh();
    resize(460, 360);
}

void ConceptosView::refresh()
{
    DialogView::refresh();
    m_filling = true;
    // Each concept becomes a row of number, text and type, in that order.
    std::vector<std::vector<std::string>> rows;
    for (const auto& r : m_window.rows)
        rows.push_back({r.number, r.text, r.type});
    fillTable(m_grid, receivables::TFormaConceptos::titles(), rows, m_window.currentRow);
    // The triggers are set on every refresh, so a switch between picking and editing takes effect
    // at once.
    m_grid->setEditTriggers(m_window.picking() ? QAbstractItemView::NoEditTriggers
                                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                     QAbstractItemView::AnyKeyPressed);
    m_filling = false;
}

void ConceptosView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    // The grid gets focus each time the dialog is shown.
    m_grid->setFocus();
}

void ConceptosView::reject()
{
    // Escape is first given to the grid's key handler. The window is closed only if it is still
    // visible afterwards and no cell is being edited.
    forward([this] { m_window.GridKeyDown(vk::kEscape); });
    if (m_window.visible && !m_window.editing())
        forward([this] { m_window.close(); });
}

// ---- the accounts of a customer or supplier -------------------------------------------------------

PartyAccountsView::PartyAccountsView(receivables::PartyAccountsWindow& window, QtUi& ui)
    : DialogView(window, ui), m_window(window)
{
    // One view serves customer and supplier accounts; the collections class name picks the object
    // names of the key editor and the payments button.
    const bool collections = window.className() == shell::win::kConsultaCobranza;
    auto* layout = new QVBoxLayout(this);
    m_menus = new QMenuBar(this);
    layout->setMenuBar(m_menus);
    // Menus are added only when the window really is a TFormaConsultaCobranza; other windows keep
    // an empty menu bar.
    if (auto* c = dynamic_cast<receivables::TFormaConsultaCobranza*>(&window))
        addCollectionsMenus(m_menus, *c);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Clave:"), this), 0, 0);
    m_clave = new QLineEdit(this);
    m_clave->setObjectName(collections ? QStringLiteral("EditCliente") : QStringLiteral("ClaveProveedor"));
    // The key takes at most five characters.
    m_clave->setMaxLength(5);
    head->addWidget(m_clave, 0, 1);
    QPushButton* buscar = makeButton(QStringLiteral("Buscar"), QStringLiteral("BotonBuscar"), this);
    head->addWidget(buscar, 0, 2);
    auto* navigator = new QHBoxLayout;
    // Four navigator buttons, all with the object name DBNavigator, each passing its own NavButton
    // to NavigatorClick.
    const std::pair<const char*, receivables::NavButton> nav[] = {{"|<", receivables::NavButton::First},
                                                                  {"<", receivables::NavButton::Prior},
                                                                  {">", receivables::NavButton::Next},
                                                                  {">|", receivables::NavButton::Last}};
    for (const auto& [caption, button] : nav) {
        QPushButton* b = makeButton(QString::fromLatin1(caption), QStringLiteral("DBNavigator"), this);
        b->setMaximumWidth(36);
        auto which = button;
        connect(b, &QPushButton::clicked, this,
                [this, which] { forward([this, which] { m_window.NavigatorClick(which); }); });
        navigator->addWidget(b);
    }
    head->addLayout(navigator, 0, 3);
    head->addWidget(m_nombre = label(QStringLiteral("Nombre"), this), 1, 0, 1, 4);
    head->addWidget(m_cargos = label(QStringLiteral("Cargos"), this), 2, 0, 1, 2);
    head->addWidget(m_abonos = label(QStringLiteral("Abonos"), this), 2, 2, 1, 2);
    head->addWidget(m_saldo = label(QStringLiteral("SaldoTotal"), this), 3, 0, 1, 2);
    layout->addLayout(head);

    m_grid = makeGrid(QStringLiteral("Detalle"), this);
    layout->addWidget(m_grid, 1);
    auto* bottom = new QHBoxLayout;
    // The payments button runs the same command as a double click on the detail, acting on the
    // current row.
    QPushButton* pagos = makeButton(QStringLiteral("&Pagos y Movimientos"),
                                    collections ? QStringLiteral("BotonSaldo") : QStringLiteral("BitBtn1"), this);
    QPushButton* salir = makeButton(QStringLiteral("&Salir"), QStringLiteral("BotonSalir"), this);
    bottom->addWidget(pagos);
    bottom->addStretch();
    bottom->addWidget(salir);
    layout->addLayout(bottom);
    // The status text is read once here; refresh does not update it.
    auto* status = new QLabel(qs(window.statusBar()), this);
    status->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(status);

    // Each edit updates the controller's key; the search itself runs only on Enter or on Buscar.
    connect(m_clave, &QLineEdit::textEdited, this,
            [this](const QString& text) { call([this, t = ss(text)] { m_window.setClave(t); }); });
    onKeyDown(m_clave, [this](int key) {
        if (key != vk::kEnter)
            return false;
        forward([this, key] { m_window.EditClaveKeyDown(key); });
        return true;
    });
    connect(buscar, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonBuscarClick(); }); });
    connect(pagos, &QPushButton::clicked, this, [this] { forward([this] { m_window.DetalleDblClick(); }); });
    connect(salir, &QPushButton::clicked, this, [this] { forward([this] { m_window.close(); }); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!m_filling)
            call([this, row] { m_window.selectRow(row); });
    });
    // A double click first makes the clicked row current in the controller, in the same forwarded
    // call, so DetalleDblClick acts on that row rather than on the one selected before.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        forward([this, row] {
            m_window.selectRow(row);
            m_window.DetalleDblClick();
        });
    });
    onKeyDown(m_grid, [this](int key) {
        if (key != vk::kEnter)
            return false;
        forward([this, key] { m_window.DetalleKeyDown(key); });
        return true;
    });
    assignAccessKeys(m_menus);
    refresh();
    resize(720, 460);
}

// Builds the Saldos, Reportes and Graficas menus of the collections window. Each action gets an
// object name and forwards its handler when triggered; the handlers reach the window w by
// reference.
void PartyAccountsView::addCollectionsMenus(QMenuBar* bar, receivables::TFormaConsultaCobranza& w)
{
    using C = receivables::TFormaConsultaCobranza;
    auto item = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> handler) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { forward(handler); });
    };
    QMenu* saldos = bar->addMenu(QStringLiteral("&Saldos"));
    item(saldos, "Saldos1", "Actuali&za los Saldos", [&w] { w.Saldos1Click(); });
    item(saldos, "ActualizaSaldos21", "Actuali&za Saldos 2", [&w] { w.ActualizaSaldos21Click(); });
    item(saldos, "Compacta1", "E&limina Cuentas Saldadas", [&w] { w.Compacta1Click(); });
    item(saldos, "ImprimeDocumentosDetallados1", "Im&prime Documentos Detallados",
         [&w] { w.ImprimeDocumentosDetallados1Click(); });
    item(saldos, "Consulta1", "&Consulta", [&w] { w.Consulta1Click(); });
    QMenu* reportes = bar->addMenu(QStringLiteral("&Reportes"));
    // The seven reports share one handler, reportClick, and the object name Reporte; only the
    // Report value differs.
    const std::pair<const char*, C::Report> reports[] = {
        {"Todos los Clien&tes", C::kTodosLosClientes},
        {"Cli&entes con Saldo", C::kClientesConSaldo},
        {"Cl&iente Detallado", C::kClienteDetallado},
        {"Consecuti&vo de Facturas Por Documento", C::kConsecutivoPorDocumento},
        {"Consecutivo de &Facturas Por Cliente", C::kConsecutivoPorCliente},
        {"Cobran&za por Periodo Detallado", C::kCobranzaDetallado},
        {"C&obranza por Periodo Concentrado", C::kCobranzaConcentrado},
    };
    for (const auto& [caption, report] : reports) {
        // The value is copied so that each action keeps its own report.
        auto r = report;
        item(reportes, "Reporte", caption, [&w, r] { w.reportClick(r); });
    }
    QMenu* graficas = bar->addMenu(QStringLiteral("&Graficas"));
    item(graficas, "ImporteySaldo1", "Importe y Sal&do", [&w] { w.ImporteySaldo1Click(); });
}

// Follows the same pattern as AccountView::refresh: m_filling covers the grid fill, and the key
// editor is set only when its text differs.
void PartyAccountsView::refresh()
{
    DialogView::refresh();
    m_filling = true;
    if (m_clave->text() != qs(m_window.clave))
        m_clave->setText(qs(m_window.clave));
    m_nombre->setText(qs(m_window.nombre));
    m_cargos->setText(qs(m_window.cargos));
    m_abonos->setText(qs(m_window.abonos));
    m_saldo->setText(qs(m_window.saldoTexto));
    fillTable(m_grid, m_window.titles(), m_window.rows, m_window.currentRow);
    m_filling = false;
}

void PartyAccountsView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    // The key editor gets focus each time the dialog is shown.
    m_clave->setFocus();
}

// Registers a view for each of four window class names, pairing the controller type with the view
// class through viewOf.
void registerReceivableViews(QtUi& ui)
{
    ui.registerView(shell::win::kCxCDetalle, viewOf<receivables::AccountWindow, AccountView>());
    ui.registerView(shell::win::kCuCobra, viewOf<receivables::MovementWindow, MovementView>());
    ui.registerView(shell::win::kConceptos, viewOf<receivables::TFormaConceptos, ConceptosView>());
    ui.registerView(shell::win::kConsultaCobranza, viewOf<receivables::PartyAccountsWindow, PartyAccountsView>());
}

} // namespace gui
