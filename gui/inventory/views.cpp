/*
 * Views for three inventory windows: entering and browsing stock movements, costing, and the list
 * of movement types. Each constructor builds the widgets and hands every user action to its
 * controller through forward or call, each bound to the controller's handler on m_window. refresh
 * copies the controller's state back into the widgets. In MovimientosView that copy runs with
 * m_filling set, so the signals raised by writing widgets are not sent back to the controller.
 * Which widgets are editable, and which table is visible, depends on the controller's entering()
 * state.
 */
#include "views.h"

#include "catalogues/gridmodel.h"
#include "shell/keycodes.h"
#include "shell/qtui.h"
#include "shell/windownames.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace gui {

namespace {

using M = inventory::TFormaMovimientosInventario;
namespace key = shell::key;

// Puts `text` in a cell, creating its item when missing, without touching a cell that holds it.
void putCell(QTableWidget* table, int row, int column, const QString& text, bool editable)
{
    // The item is created and given to the table only when the cell is still empty; later calls
    // reuse it, so refresh can run over every cell each time.
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    // Comparing first skips redundant writes, because refresh passes through every cell of the
    // table on each call.
    if (item->text() != text)
        item->setText(text);
    // Every cell is enabled and selectable; only an editable column adds ItemIsEditable, so the
    // other cells never open an editor.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    if (item->flags() != flags)
        item->setFlags(flags);
}

// Tables start with zero rows, and refresh sets the count. Rows are the font height plus 8 pixels:
// a 16-pixel font gives 24-pixel rows.
QTableWidget* makeTable(int columns, const QStringList& titles, QWidget* parent)
{
    auto* table = new QTableWidget(0, columns, parent);
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
}

// A null edit is skipped. The text is replaced only when it differs, so writing back the value a
// field already shows leaves its cursor alone.
void setText(QLineEdit* edit, const std::string& text)
{
    if (edit && edit->text() != qs(text))
        edit->setText(qs(text));
}

} // namespace

// Binds each of the three window names to the view class built for its controller type.
void registerInventoryViews(QtUi& ui)
{
    ui.registerView(shell::win::kMovimientosInventario,
                    viewOf<inventory::TFormaMovimientosInventario, MovimientosView>());
    ui.registerView(shell::win::kCosteo, viewOf<inventory::TFormaCosteo, CosteoView>());
    ui.registerView(shell::win::kComovinv, viewOf<inventory::TFormacomovinv, ComovinvView>());
}

// ---- movements ----------------------------------------------------------------------------------

MovimientosView::MovimientosView(inventory::TFormaMovimientosInventario& window, QtUi& ui)
    : DialogView(window, ui), m_window(window)
{
    // The menu bar goes through setMenuBar, so the layout keeps it above the form and the tables.
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    // Adds a named menu item whose trigger forwards the given controller handler on m_window. It
    // returns the action so checkable items can be kept.
    auto action = [this](QMenu* menu, const char* name, const char* caption, void (M::*handler)()) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        connect(a, &QAction::triggered, this, [this, handler] { forward(std::bind(handler, &m_window)); });
        return a;
    };
    QMenu* orden = menus->addMenu(QStringLiteral("&Orden"));
    action(orden, "PorProducto1", "Por Producto", &M::PorProducto1Click);
    action(orden, "PorNmerodeMovimiento1", "Por Número de Movimiento", &M::PorNmerodeMovimiento1Click);
    action(orden, "PorFecha1", "Por Fecha", &M::PorFecha1Click);
    QMenu* opciones = menus->addMenu(QStringLiteral("O&pciones"));
    // These two are kept so refresh can show the controller's calculaCantidad and
    // verInventarioInicial flags as check marks.
    m_calcula = action(opciones, "CalculaCantidad1", "Calcula Cantidad", &M::CalculaCantidad1Click);
    m_inicial = action(opciones, "VerInventarioInicial1", "Ver Inventario Inicial", &M::VerInventarioInicial1Click);
    m_calcula->setCheckable(true);
    m_inicial->setCheckable(true);
    QMenu* reportes = menus->addMenu(QStringLiteral("&Reportes"));
    action(reportes, "Entradas1", "Entradas", &M::Entradas1Click);
    action(reportes, "Salidas1", "Salidas", &M::Salidas1Click);
    action(reportes, "Consultas1", "Consultas", &M::Consultas1Click);
    QMenu* costeo = menus->addMenu(QStringLiteral("&Costeo"));
    action(costeo, "Utilidad1", "Utilidad", &M::Utilidad1Click);
    QMenu* ayuda = menus->addMenu(QStringLiteral("A&yuda"));
    action(ayuda, "Temas1", "Temas", &M::Temas1Click);

    auto* buttons = new QHBoxLayout;
    struct Button
    {
        const char* name;
        const char* caption;
        void (M::*handler)();
        // Buttons marked browse are collected in m_browse and are enabled or disabled together
        // from browseEnabled().
        bool browse;
    } list[] = {
        {"BotonNuevo", "&Nuevo", &M::BotonNuevoClick, false},
        {"BotonGuardar", "&Guardar", &M::BotonGuardarClick, false},
        {"BotonBuscar", "&Buscar", &M::BotonBuscarClick, true},
        {"BotonImprimir", "&Imprimir", &M::BotonImprimirClick, true},
        {"BotonPreliminar", "Presentación Pre&liminar", &M::BotonPreliminarClick, true},
        {"BotonMail", "C&alcula", &M::BotonMailClick, true},
        {"Botonprimero", "|<", &M::BotonprimeroClick, true},
        {"Botonanterior", "<", &M::BotonanteriorClick, true},
        {"Botonsiguiente", ">", &M::BotonsiguienteClick, true},
        {"Botonultimo", ">|", &M::BotonultimoClick, true},
        {"BotonSalir", "&Salir", &M::BotonSalirClick, false},
    };
    for (const auto& b : list) {
        QPushButton* button = makeButton(QString::fromUtf8(b.caption), QString::fromUtf8(b.name), this);
        auto handler = b.handler;
        // After the handler, focus goes to the field the controller chose; focusController does
        // nothing outside entry mode.
        connect(button, &QPushButton::clicked, this, [this, handler] {
            forward(std::bind(handler, &m_window));
            focusController();
        });
        buttons->addWidget(button);
        if (b.browse)
            m_browse.push_back(button);
        // New and Save are kept apart because refresh enables each from its own controller test.
        if (b.handler == &M::BotonNuevoClick)
            m_nuevo = button;
        if (b.handler == &M::BotonGuardarClick)
            m_guardar = button;
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    // The keys of every data window: Ctrl+N new, Ctrl+G save, Ctrl+B quick search.
    struct Key
    {
        const char* name;
        QKeySequence keys;
        void (M::*handler)();
    } shortcuts[] = {{"Nuevo1", QKeySequence(Qt::CTRL | Qt::Key_N), &M::BotonNuevoClick},
                     {"Guardar1", QKeySequence(Qt::CTRL | Qt::Key_G), &M::BotonGuardarClick},
                     {"Buscar1", QKeySequence(Qt::CTRL | Qt::Key_B), &M::BotonBuscarClick}};
    // WindowShortcut context lets these keys fire from any widget of this window, running the same
    // handlers as the matching buttons.
    for (const auto& k : shortcuts) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromUtf8(k.name));
        a->setShortcut(k.keys);
        a->setShortcutContext(Qt::WindowShortcut);
        auto handler = k.handler;
        connect(a, &QAction::triggered, this, [this, handler] {
            forward(std::bind(handler, &m_window));
            focusController();
        });
        addAction(a);
    }

    // Labels sit in columns 0 and 2 and editors in 1 and 3. Only the editor columns stretch.
    auto* form = new QGridLayout;
    struct Field
    {
        int input;
        const char* name;
        const char* caption;
        int row, column;
    } fields[] = {
        {M::kFecha, "EditFEDOC_MI", "&Fecha:", 0, 0},
        {M::kNumero, "EditCLDOC_MI", "Número:", 0, 2},
        {M::kContraparte, "EditCLPRO_MI", "Cliente/&Proveedor:", 1, 0},
        {M::kAlmacen, "EditAlmacen", "&Almacén:", 1, 2},
        {M::kReferencia, "EditREFMO_MI", "&Referencia:", 2, 0},
        {M::kTipo, "EditTIMOV_MI", "&Tipo de Movimiento:", 2, 2},
    };
    for (const auto& f : fields) {
        auto* label = new QLabel(QString::fromUtf8(f.caption), this);
        form->addWidget(label, f.row, f.column);
        QWidget* editor = nullptr;
        // Warehouse is a spin box limited to 1..kMaxWarehouse. Changes made while refresh is
        // writing it (m_filling) are not sent back as setHeader.
        if (f.input == M::kAlmacen) {
            m_almacen = new QSpinBox(this);
            m_almacen->setRange(1, inventory::kMaxWarehouse);
            connect(m_almacen, &QSpinBox::valueChanged, this, [this](int value) {
                if (!m_filling)
                    call([this, value] { m_window.setHeader(M::kAlmacen, std::to_string(value)); });
            });
            editor = m_almacen;
        } else {
            auto* edit = new QLineEdit(this);
            // m_header is indexed by the input constant. The warehouse gets no entry here, which
            // is why later code picks m_almacen for that index.
            m_header[f.input] = edit;
            int input = f.input;
            connect(edit, &QLineEdit::textEdited, this, [this, input] { typedHeader(input); });
            editor = edit;
        }
        editor->setObjectName(QString::fromUtf8(f.name));
        label->setBuddy(editor);
        int input = f.input;
        // Enter, Up, Down and F2 set the controller's focusIndex to this field, go to
        // HeaderKeyDown, and are consumed, with focus then following the controller. Any other key
        // returns false and reaches the editor.
        onKeyDown(editor, [this, input](int k) {
            if (k != key::kEnter && k != key::kUp && k != key::kDown && k != key::kF2)
                return false;
            forward([this, input, k] {
                m_window.focusIndex = input;
                m_window.HeaderKeyDown(k);
            });
            focusController();
            return true;
        });
        // The filter sees FocusIn, so reaching a field by mouse or Tab is reported through
        // eventFilter.
        editor->installEventFilter(this);
        // The movement type shares its cell with the TIPMOV label that shows the type's
        // description. The label takes the stretch and is at least 260 pixels wide.
        if (f.input == M::kTipo) {
            auto* row = new QHBoxLayout;
            row->addWidget(editor);
            m_tipmov = new QLabel(this);
            m_tipmov->setObjectName(QStringLiteral("TIPMOV"));
            m_tipmov->setMinimumWidth(260);
            row->addWidget(m_tipmov, 1);
            form->addLayout(row, f.row, f.column + 1);
        } else {
            form->addWidget(editor, f.row, f.column + 1);
        }
    }
    // The number is always read-only; refresh toggles read-only only on the four other text
    // fields.
    m_header[M::kNumero]->setReadOnly(true);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    layout->addLayout(form);

    // Both tables share the column titles. m_stored shows consulta read-only outside entry mode,
    // and m_lines is the editable line grid; refresh picks one in the stack.
    QStringList titles;
    for (const char* t : M::kColumnTitles)
        titles << QString::fromUtf8(t);
    m_stack = new QStackedWidget(this);
    m_stored = makeTable(M::kColumnCount, titles, m_stack);
    m_stored->setObjectName(QStringLiteral("DetalleConsulta"));
    m_stored->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines = makeTable(M::kColumnCount, titles, m_stack);
    m_lines->setObjectName(QStringLiteral("Detalle"));
    // Enter and Down are the movement's own in its grid (next column, next line): not Tab.
    m_lines->setProperty("kaldexDataGrid", true);
    m_lines->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed);
    // Both tables get the same widths so switching between them keeps the columns in place; the
    // last column takes the rest.
    for (QTableWidget* t : {m_stored, m_lines}) {
        t->setColumnWidth(M::kCantidad, 90);
        t->setColumnWidth(M::kClave, 150);
        t->setColumnWidth(M::kDescripcion, 330);
        t->setColumnWidth(M::kCosto, 110);
        t->setColumnWidth(M::kPrecio, 110);
        t->horizontalHeader()->setStretchLastSection(true);
    }
    m_stack->addWidget(m_stored);
    m_stack->addWidget(m_lines);
    layout->addWidget(m_stack, 1);

    // Moving to another cell in entry mode moves the controller's grid there. Nothing is forwarded
    // when the table already matches the controller's cell, or while refresh sets it, so the two
    // never echo each other. The row is negative when the table has no current cell.
    connect(m_lines, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (m_filling || row < 0 || column < 0 || !m_window.entering())
            return;
        if (row != m_window.grid().row() || column != m_window.grid().column())
            forward([this, row, column] { m_window.moveToCell(row, column); });
    });
    // A committed cell is written to the controller at its own position. The controller is moved
    // there first when its current cell differs, so the text never lands in another cell.
    connect(m_lines, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        int row = item->row(), column = item->column();
        std::string text = ss(item->text());
        call([this, row, column, text] {
            if (row != m_window.grid().row() || column != m_window.grid().column())
                m_window.moveToCell(row, column);
            m_window.setCell(text);
        });
        // The item is still being committed: the grid is redrawn once the editor has closed.
        QTimer::singleShot(0, this, [this] { refresh(); });
    });
    // Enter in an editor closes it with SubmitModelCache. The move is deferred a turn so
    // itemChanged has already stored the text; the controller then receives Enter as if pressed on
    // the grid.
    connect(m_lines->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // Enter in a cell being typed: the text is in, the controller moves on.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QTimer::singleShot(0, this, [this] {
                        forward([this] { m_window.DetalleKeyDown(key::kEnter); });
                        focusController();
                    });
            });
    // Keys pressed on the grid itself, not in a cell editor, reach DetalleKeyDown; other keys and
    // other widgets fall through.
    onKeyDown(m_lines, [this](int k) {
        // A key a cell editor left unused comes here too: that Enter is the editor's (its text is
        // handed over first, then closeEditor moves on).
        if (QApplication::focusWidget() != m_lines)
            return false;
        if (k != key::kEnter && k != key::kUp && k != key::kDown && k != key::kF2)
            return false;
        forward([this, k] { m_window.DetalleKeyDown(k); });
        focusController();
        return true;
    });

    // Entries, exits and stock totals. refresh shows them only while calculaCantidad is set.
    auto* totals = new QHBoxLayout;
    const char* totalNames[] = {"Entradas", "Salidas", "Existencias"};
    for (int i = 0; i < 3; ++i) {
        m_totals[i] = new QLabel(this);
        m_totals[i]->setObjectName(QString::fromUtf8(totalNames[i]));
        totals->addWidget(m_totals[i]);
    }
    totals->addStretch();
    layout->addLayout(totals);
    // The help labels below the totals show the controller's uno and dos texts.
    for (auto*& help : m_help) {
        help = new QLabel(this);
        layout->addWidget(help);
    }
    m_help[0]->setObjectName(QStringLiteral("Uno"));
    m_help[1]->setObjectName(QStringLiteral("Dos"));
    resize(1000, 600);
}

void MovimientosView::typedHeader(int input)
{
    // The field's text is read at the moment of the edit and captured by value for the controller
    // call.
    std::string text = ss(m_header[input]->text());
    // The type's description follows each keystroke; the other fields are only held.
    if (input == M::kTipo)
        forward([this, input, text] { m_window.setHeader(input, text); });
    else
        call([this, input, text] { m_window.setHeader(input, text); });
}

// A FocusIn on a header editor in entry mode tells the controller, through EnterHeader, which
// field was entered. It is skipped while m_filling is set, which focusController does around its
// own setFocus. The event always goes on to the base filter.
bool MovimientosView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < M::kHeaderCount; ++i) {
            QWidget* editor = i == M::kAlmacen ? static_cast<QWidget*>(m_almacen) : m_header[i];
            if (watched == editor && m_window.entering() && !m_filling) {
                forward([this, i] { m_window.EnterHeader(i); });
                break;
            }
        }
    }
    return DialogView::eventFilter(watched, event);
}

// Moves Qt focus to the controller's focusIndex. Any index from kHeaderCount upward means the line
// grid, and lower indexes mean a header field, with the warehouse index mapped to the spin box.
void MovimientosView::focusController()
{
    if (!m_window.entering())
        return;
    int f = m_window.focusIndex;
    if (f >= M::kHeaderCount) {
        m_lines->setFocus();
        return;
    }
    QWidget* editor = f == M::kAlmacen ? static_cast<QWidget*>(m_almacen) : m_header[f];
    if (editor && !editor->hasFocus()) {
        // m_filling keeps the resulting FocusIn from going back to the controller as EnterHeader.
        m_filling = true;
        editor->setFocus();
        m_filling = false;
    }
}

// m_filling stays set through the whole copy, so the valueChanged, itemChanged, currentCellChanged
// and FocusIn signals caused by writing widgets are ignored.
void MovimientosView::refresh()
{
    DialogView::refresh();
    m_filling = true;
    bool entering = m_window.entering();
    setText(m_header[M::kFecha], m_window.EditFEDOC_MI);
    setText(m_header[M::kNumero], m_window.EditCLDOC_MI);
    setText(m_header[M::kContraparte], m_window.EditCLPRO_MI);
    setText(m_header[M::kReferencia], m_window.EditREFMO_MI);
    setText(m_header[M::kTipo], m_window.EditTIMOV_MI);
    if (m_almacen->value() != m_window.EditAlmacen)
        m_almacen->setValue(m_window.EditAlmacen);
    // Header fields are editable only while entering; the warehouse spin box follows the same rule
    // through setEnabled.
    for (int i : {M::kFecha, M::kContraparte, M::kReferencia, M::kTipo})
        m_header[i]->setReadOnly(!entering);
    m_almacen->setEnabled(entering);
    m_tipmov->setText(qs(m_window.TIPMOV));
    m_nuevo->setEnabled(m_window.nuevoEnabled());
    m_guardar->setEnabled(m_window.guardarEnabled());
    for (QPushButton* b : m_browse)
        b->setEnabled(m_window.browseEnabled());
    m_calcula->setChecked(m_window.calculaCantidad);
    m_inicial->setChecked(m_window.verInventarioInicial);

    // Entry mode shows the editable grid, and otherwise the stored lines of consulta.
    m_stack->setCurrentWidget(entering ? m_lines : m_stored);
    if (entering) {
        documents::LineGrid& grid = m_window.grid();
        int rows = grid.rowCount();
        // Rows are resized only when the count differs, and putCell then updates each existing
        // cell in place.
        if (m_lines->rowCount() != rows)
            m_lines->setRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < M::kColumnCount; ++c)
                putCell(m_lines, r, c, qs(grid.cell(r, c)), m_window.cellEditable(c));
        // The table's current cell follows the controller. For example, a grid at row 2, column 1
        // with the table on row 0, column 0 calls setCurrentCell(2, 1), and the currentCellChanged
        // it raises is dropped by m_filling.
        if (rows > 0 && (m_lines->currentRow() != grid.row() || m_lines->currentColumn() != grid.column()))
            m_lines->setCurrentCell(grid.row(), grid.column());
    } else {
        // Outside entry mode every line is removed; the grid is rebuilt from the controller when
        // entry mode returns.
        m_lines->setRowCount(0);
    }
    // consulta is copied in either mode, even while its table is hidden behind the grid.
    int shown = static_cast<int>(m_window.consulta.size());
    if (m_stored->rowCount() != shown)
        m_stored->setRowCount(shown);
    for (int r = 0; r < shown; ++r)
        for (int c = 0; c < M::kColumnCount; ++c)
            putCell(m_stored, r, c, qs(m_window.consulta[static_cast<std::size_t>(r)].cells[c]), false);

    // The order matches m_totals: entries, exits, stock.
    const std::string* totals[] = {&m_window.Entradas, &m_window.Salidas, &m_window.Existencias};
    for (int i = 0; i < 3; ++i) {
        m_totals[i]->setText(qs(*totals[i]));
        m_totals[i]->setVisible(m_window.calculaCantidad);
    }
    m_help[0]->setText(qs(m_window.uno));
    m_help[1]->setText(qs(m_window.dos));
    m_filling = false;
}

// refresh runs before choosing focus, so focusController sees current fields. Outside entry mode,
// New takes the focus.
void MovimientosView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    refresh();
    if (m_window.entering())
        focusController();
    else
        m_nuevo->setFocus();
}

// Escape and closing go to the controller's exit handler rather than closing the dialog here.
void MovimientosView::reject()
{
    forward([this] { m_window.BotonSalirClick(); });
}

// ---- costing ------------------------------------------------------------------------------------

CosteoView::CosteoView(inventory::TFormaCosteo& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_articulo = new QRadioButton(QStringLiteral("&Artículo"), this);
    m_articulo->setObjectName(QStringLiteral("RadioButton1"));
    m_fecha = new QRadioButton(QStringLiteral("&Fecha"), this);
    m_fecha->setObjectName(QStringLiteral("RadioButton2"));
    // The button group makes the two radio buttons exclusive; refresh checks one from
    // porArticulo().
    auto* group = new QButtonGroup(this);
    group->addButton(m_articulo);
    group->addButton(m_fecha);
    connect(m_articulo, &QRadioButton::clicked, this, [this] { forward([this] { m_window.RadioButton1Click(); }); });
    connect(m_fecha, &QRadioButton::clicked, this, [this] { forward([this] { m_window.RadioButton2Click(); }); });
    top->addWidget(m_articulo);
    top->addWidget(m_fecha);
    auto* deLabel = new QLabel(QStringLiteral("&De:"), this);
    m_de = new QLineEdit(this);
    m_de->setObjectName(QStringLiteral("De"));
    deLabel->setBuddy(m_de);
    auto* hastaLabel = new QLabel(QStringLiteral("&Hasta:"), this);
    m_hasta = new QLineEdit(this);
    m_hasta->setObjectName(QStringLiteral("Hasta"));
    hastaLabel->setBuddy(m_hasta);
    // From and To are written straight into the controller on each keystroke, without forward or
    // call.
    connect(m_de, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.De = ss(t); });
    connect(m_hasta, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.Hasta = ss(t); });
    top->addWidget(deLabel);
    top->addWidget(m_de, 1);
    top->addWidget(hastaLabel);
    top->addWidget(m_hasta, 1);
    QPushButton* calcular = makeButton(QStringLiteral("&Calcular"), QStringLiteral("BitBtn1"), this);
    connect(calcular, &QPushButton::clicked, this, [this] { forward([this] { m_window.BitBtn1Click(); }); });
    top->addWidget(calcular);
    // The navigator passes its index to DBNavigator1Click: 0 for first, 1 for previous, 2 for next
    // and 3 for last, as the captions show.
    const char* navigator[] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = makeButton(QString::fromUtf8(navigator[i]), QStringLiteral("DBNavigator1_%1").arg(i), this);
        connect(b, &QPushButton::clicked, this, [this, i] { forward([this, i] { m_window.DBNavigator1Click(i); }); });
        top->addWidget(b);
    }
    layout->addLayout(top);
    // Eight columns with no titles yet. refresh takes the titles from the first row of Detalle,
    // and column 0 is kept 20 pixels wide.
    m_grid = makeTable(8, {}, this);
    m_grid->setObjectName(QStringLiteral("Detalle"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnWidth(0, 20);
    layout->addWidget(m_grid, 1);
    auto* totals = new QHBoxLayout;
    const char* names[] = {"CostoVentas", "VentasNetas", "Utilidad", "Entradas", "Salidas"};
    for (int i = 0; i < 5; ++i) {
        m_totals[i] = new QLabel(this);
        m_totals[i]->setObjectName(QString::fromUtf8(names[i]));
        totals->addWidget(m_totals[i]);
    }
    totals->addStretch();
    layout->addLayout(totals);
    resize(900, 520);
}

void CosteoView::refresh()
{
    DialogView::refresh();
    m_articulo->setChecked(m_window.porArticulo());
    m_fecha->setChecked(!m_window.porArticulo());
    if (m_de->text() != qs(m_window.De))
        m_de->setText(qs(m_window.De));
    if (m_hasta->text() != qs(m_window.Hasta))
        m_hasta->setText(qs(m_window.Hasta));
    QStringList titles;
    // The first row of Detalle is the header row, so Detalle must hold at least that row.
    for (const auto& t : m_window.Detalle.front())
        titles << qs(t);
    m_grid->setHorizontalHeaderLabels(titles);
    // Data rows follow the header row. A Detalle of one header and three data rows gives three
    // table rows, with table row r read from Detalle[r + 1], and each row needs eight cells.
    int rows = static_cast<int>(m_window.Detalle.size()) - 1;
    m_grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 8; ++c)
            putCell(m_grid, r, c, qs(m_window.Detalle[static_cast<std::size_t>(r + 1)][static_cast<std::size_t>(c)]),
                    false);
    // The order matches the label names set in the constructor: cost of sales, net sales, profit,
    // entries, exits.
    const std::string* totals[] = {&m_window.CostoVentas, &m_window.VentasNetas, &m_window.Utilidad, &m_window.Entradas,
                                   &m_window.Salidas};
    for (int i = 0; i < 5; ++i)
        m_totals[i]->setText(qs(*totals[i]));
}

// ---- movement types -----------------------------------------------------------------------------

ComovinvView::ComovinvView(inventory::TFormacomovinv& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    // The movement types are edited in a grid built by makeEntryGrid on m_model, with buttons
    // below it.
    auto* layout = new QVBoxLayout(this);
    // Types are typed in: Enter goes on to the next column.
    m_grid = makeEntryGrid(window, *this, this, m_model);
    layout->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    struct Button
    {
        const char* name;
        const char* caption;
        void (inventory::TFormacomovinv::*handler)();
    } list[] = {{"BotonNuevo", "&Nuevo", &inventory::TFormacomovinv::BotonNuevoClick},
                {"BotonGuardar", "&Guardar", &inventory::TFormacomovinv::BotonGuardarClick},
                {"BotonEliminar", "&Eliminar", &inventory::TFormacomovinv::BotonEliminarClick},
                {"BotonSalir", "&Salir", &inventory::TFormacomovinv::BotonSalirClick}};
    for (const auto& b : list) {
        QPushButton* button = makeButton(QString::fromUtf8(b.caption), QString::fromUtf8(b.name), this);
        auto handler = b.handler;
        // After each button's handler, focus returns to the grid.
        connect(button, &QPushButton::clicked, this, [this, handler] {
            forward(std::bind(handler, &m_window));
            m_grid->setFocus();
        });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    // The width is the grid's full width plus 40, but never under 560. A 700-pixel grid gives a
    // 740-pixel window.
    resize(std::max(560, m_grid->fullWidth() + 40), 420);
}

// The grid redraws itself from its model, with no further copying in this view.
void ComovinvView::refresh()
{
    DialogView::refresh();
    m_grid->refresh();
}

// Focus starts in the grid each time the window is shown.
void ComovinvView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    m_grid->setFocus();
}

// Escape and closing run the controller's exit handler, like the Salir button.
void ComovinvView::reject()
{
    forward([this] { m_window.BotonSalirClick(); });
}

} // namespace gui
