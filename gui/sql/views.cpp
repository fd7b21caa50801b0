/*
 * Builds the Qt screens for five SQL-module controller windows and registers each one under its
 * window name. Every screen follows the same loop. Its constructor lays out named widgets and
 * connects each signal to a forward call on a controller handler. refresh then copies the
 * controller's fields back into the widgets. Typed text is copied into the controller before the
 * handlers that read it, and an m_filling flag or a signal blocker keeps refresh's own widget
 * changes from being sent back as the person's actions.
 */
#include "sql/views.h"

#include "shell/colors.h"
#include "shell/qtui.h"
#include "shell/session.h"
#include "shell/windownames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gui {

namespace {

// The text is split on line feeds only. For example, "a\nb\n" gives {"a","b"}, "\n" gives {""},
// and "" also gives {""}, because split returns one empty part and that text has no trailing
// break.
std::vector<std::string> linesOf(const QString& text)
{
    std::vector<std::string> out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        out.push_back(ss(l));
    // A text ending in a line break has no further line.
    if (!out.empty() && out.back().empty() && text.endsWith(QLatin1Char('\n')))
        out.pop_back();
    return out;
}

// Lines are joined with line feeds and no final break is added. So textOf(linesOf("a\nb\n")) is
// "a\nb", and an empty vector or {""} both give "".
QString textOf(const std::vector<std::string>& lines)
{
    QStringList l;
    for (const auto& s : lines)
        l << qs(s);
    return l.join(QLatin1Char('\n'));
}

} // namespace

// Rebuilds the whole grid from the result's current page. Header titles are coloured by their
// column mark, Integer and Real cells are right-aligned, and row headers are numbered from the
// page's start.
void showResultPage(QTableWidget* grid, sql::ResultGrid& result)
{
    // QTableWidget::clear deletes items and header items but keeps the row and column counts, so a
    // closed result must also set both counts to zero.
    grid->clear();
    if (!result.isOpen()) {
        grid->setRowCount(0);
        grid->setColumnCount(0);
        return;
    }
    auto titles = result.columnTitles();
    auto rows = result.page();
    grid->setColumnCount(static_cast<int>(titles.size()));
    grid->setRowCount(static_cast<int>(rows.size()));
    const auto& columns = result.pages.columns();
    for (int c = 0; c < static_cast<int>(titles.size()); ++c) {
        auto* item = new QTableWidgetItem(qs(titles[static_cast<std::size_t>(c)]));
        // Only the first sql::kMaxColumns columns carry a mark; any later column is treated as the
        // unmarked ' '.
        char mark = c < sql::kMaxColumns ? result.marks[static_cast<std::size_t>(c)] : ' ';
        // A negative colour leaves the header at its default colour. Any other number is turned
        // into a colour through its decimal text.
        int colour = sql::markColour(mark);
        if (colour >= 0)
            item->setForeground(colorFromName(std::to_string(colour)));
        grid->setHorizontalHeaderItem(c, item);
        grid->setColumnHidden(c, result.columnHidden(c));
    }
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(titles.size()); ++c) {
            auto* item = new QTableWidgetItem(qs(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            // The kind is read from pages.columns() by the same index, so that list needs an entry
            // for every title.
            auto kind = columns[static_cast<std::size_t>(c)].kind;
            if (kind == sql::ColumnKind::Integer || kind == sql::ColumnKind::Real)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
    grid->resizeColumnsToContents();
    grid->setVerticalHeaderLabels([&] {
        QStringList l;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            l << QString::number(result.pages.pageStart() + r + 1);
        return l;
    }());
}

// Shows Qt's own non-native save dialog and returns the chosen path. It returns an empty string
// when the person cancels or picks nothing.
std::string askSavePath(QWidget* parent, const QString& caption, const std::string& folder, const QString& filters)
{
    QFileDialog dialog(parent, caption, qs(folder), filters);
    dialog.setObjectName(QStringLiteral("GuardarArchivo"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return "";
    QString path = dialog.selectedFiles().front();
    // The filter chosen gives the extension a bare name lacks.
    if (QFileInfo(path).suffix().isEmpty()) {
        QString f = dialog.selectedNameFilter();
        int star = f.indexOf(QLatin1String("*."));
        if (star >= 0)
            path += f.mid(star + 1, f.indexOf(QLatin1Char(')'), star) - star - 1).section(QLatin1Char(' '), 0, 0);
    }
    return ss(path);
}

// Used by both export buttons. askSavePath appends .txt or .xlsx to a bare file name, taken from
// whichever of these two filters the person picked.
static const QString kExportFilters = QStringLiteral("Texto separado por tabuladores (*.txt);;Libro de Excel (*.xlsx)");

// ---- TFormaSQL ------------------------------------------------------------------------------------

SqlView::SqlView(sql::TFormaSQL& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    // Replaces the object name that DialogView took from the controller's class name.
    setObjectName(QStringLiteral("TFormaSQL"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_tabla = new QComboBox(this);
    m_tabla->setObjectName(QStringLiteral("NombreTabla"));
    for (const auto& t : sql::sqlTables())
        m_tabla->addItem(qs(t.item));
    // No table is chosen at first; refresh later moves the combo to the controller's nombreTabla.
    m_tabla->setCurrentIndex(-1);
    m_archivo = new QComboBox(this);
    m_archivo->setObjectName(QStringLiteral("Archivo"));
    m_archivo->setMinimumWidth(160);
    top->addWidget(new QLabel(QStringLiteral("Tabla:"), this));
    top->addWidget(m_tabla);
    top->addWidget(new QLabel(QStringLiteral("Consultas guardadas:"), this));
    top->addWidget(m_archivo);
    top->addStretch();
    auto* nuevo = makeButton(QStringLiteral("&Nuevo"), QStringLiteral("BitBtn2"), this);
    auto* ejecutar = makeButton(QStringLiteral("&Ejecutar"), QStringLiteral("BitBtn1"), this);
    auto* imprimir = makeButton(QStringLiteral("&Imprimir"), QStringLiteral("BitBtn3"), this);
    auto* exportar = makeButton(QStringLiteral("E&xportar"), QStringLiteral("BitBtn4"), this);
    auto* guardar = makeButton(QStringLiteral("&Guardar"), QStringLiteral("BitBtn5"), this);
    auto* salir = makeButton(QStringLiteral("&Salir"), QStringLiteral("BotonCerrar"), this);
    for (auto* b : {nuevo, ejecutar, imprimir, exportar, guardar, salir})
        top->addWidget(b);
    connect(salir, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonSalirClick(); }); });
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    // The five columns match the five cells refresh writes for each row: name, description,
    // condition, value and type. The type column is kept hidden.
    m_campos = new QTableWidget(0, 5, this);
    m_campos->setObjectName(QStringLiteral("TablaFiltros"));
    QStringList titles;
    for (const char* t : sql::TFormaSQL::kColumnTitles)
        titles << qs(t);
    m_campos->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < 5; ++c)
        m_campos->setColumnWidth(c, sql::TFormaSQL::kColumnWidths[c]);
    m_campos->setColumnHidden(4, true);
    m_campos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_campos->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_campos->setMinimumWidth(300);
    m_campos->verticalHeader()->setDefaultSectionSize(m_campos->fontMetrics().height() + 6);
    middle->addWidget(m_campos);
    auto* memos = new QVBoxLayout;
    memos->addWidget(new QLabel(QStringLiteral("Código SQL"), this));
    m_codigo = new QPlainTextEdit(this);
    m_codigo->setObjectName(QStringLiteral("Codigo"));
    memos->addWidget(m_codigo);
    memos->addWidget(new QLabel(QStringLiteral("Resultado del Código"), this));
    m_traduccion = new QPlainTextEdit(this);
    m_traduccion->setObjectName(QStringLiteral("Traduccion"));
    m_traduccion->setReadOnly(true);
    memos->addWidget(m_traduccion);
    middle->addLayout(memos, 1);
    layout->addLayout(middle, 2);

    m_resultado = new QTableWidget(this);
    m_resultado->setObjectName(QStringLiteral("DBGrid1"));
    m_resultado->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_resultado, 3);
    auto* paging = new QHBoxLayout;
    m_anterior = makeButton(QStringLiteral("&Anterior"), QStringLiteral("BotonAnterior"), this);
    m_siguiente = makeButton(QStringLiteral("&Siguiente"), QStringLiteral("BotonSiguiente"), this);
    paging->addStretch();
    paging->addWidget(m_anterior);
    paging->addWidget(m_siguiente);
    layout->addLayout(paging);

    // m_filling is set while refresh moves this combo, so only a change the person makes reaches
    // ArchivoSQL.
    connect(m_tabla, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            forward([this, i] { m_window.ArchivoSQL(i); });
    });
    // textActivated fires only on the person's choice, so refresh's clearing and refilling of this
    // combo never reaches ArchivoChange.
    connect(m_archivo, &QComboBox::textActivated, this,
            [this](const QString& name) { forward([this, name] { m_window.ArchivoChange(ss(name)); }); });
    connect(nuevo, &QPushButton::clicked, this, [this] { forward([this] { m_window.BitBtn2Click(); }); });
    // commitCode runs first so the handler sees the SQL as currently typed. The row is passed
    // 1-based, so the first row is sent as 1.
    connect(m_campos, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        commitCode();
        forward([this, row] { m_window.TablaFiltrosDblClick(row + 1); });
    });
    // Same order as the double click: the typed code reaches the controller before BitBtn1Click
    // runs.
    connect(ejecutar, &QPushButton::clicked, this, [this] {
        commitCode();
        forward([this] { m_window.BitBtn1Click(); });
    });
    connect(m_siguiente, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonSiguienteClick(); }); });
    connect(m_anterior, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonAnteriorClick(); }); });
    connect(m_resultado->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { forward([this, c] { m_window.DBGrid1TitleClick(c); }); });
    connect(imprimir, &QPushButton::clicked, this, [this] { forward([this] { m_window.BitBtn3Click(); }); });
    // With no open result the button does nothing. A cancelled dialog still calls BitBtn4Click,
    // with an empty path.
    connect(exportar, &QPushButton::clicked, this, [this] {
        if (!m_window.resultado.isOpen())
            return;
        std::string path = askSavePath(this, QStringLiteral("Exportar"), m_window.reportFolder(), kExportFilters);
        forward([this, path] { m_window.BitBtn4Click(path); });
    });
    connect(guardar, &QPushButton::clicked, this, [this] {
        // The typed code is committed before the dialog opens, and a cancelled dialog passes an
        // empty path to BitBtn5Click.
        commitCode();
        std::string path = askSavePath(this, QStringLiteral("Guardar Consulta"), m_window.reportFolder(),
                                       QStringLiteral("Consultas SQL (*.sql)"));
        forward([this, path] { m_window.BitBtn5Click(path); });
    });
    resize(1100, 700);
    // Runs last so that the widgets start from the controller's state.
    refresh();
}

void SqlView::commitCode()
{
    // No signal copies typing into codigo, so every handler that reads the code must be preceded
    // by this call.
    m_window.codigo = linesOf(m_codigo->toPlainText());
}

void SqlView::refresh()
{
    DialogView::refresh();
    // The flag covers only the table combo, whose currentIndexChanged would otherwise forward this
    // programmatic move to ArchivoSQL.
    m_filling = true;
    if (m_tabla->currentIndex() != m_window.nombreTabla)
        m_tabla->setCurrentIndex(m_window.nombreTabla);
    // The saved-query list is rebuilt each time and the previous choice is found again by its
    // text. If that name is gone, findText gives -1 and the combo is left blank.
    QString chosen = m_archivo->currentText();
    m_archivo->clear();
    for (const auto& a : m_window.archivo)
        m_archivo->addItem(qs(a));
    m_archivo->setCurrentIndex(m_archivo->findText(chosen));
    m_filling = false;
    // The grid's rows are rewritten from tablaFiltros on every refresh, so anything shown there
    // comes only from the controller.
    m_campos->setRowCount(static_cast<int>(m_window.tablaFiltros.size()));
    for (int r = 0; r < static_cast<int>(m_window.tablaFiltros.size()); ++r) {
        const auto& row = m_window.tablaFiltros[static_cast<std::size_t>(r)];
        const std::string cells[5] = {row.field.name, row.field.description, row.condicion, row.valor, row.field.type};
        for (int c = 0; c < 5; ++c)
            m_campos->setItem(r, c, new QTableWidgetItem(qs(cells[c])));
    }
    QString code = textOf(m_window.codigo);
    // Rewriting only on a difference keeps the cursor and undo history when nothing changed. A
    // typed text ending in a line break never equals textOf(codigo) after commitCode, so it is
    // replaced without that break.
    if (m_codigo->toPlainText() != code)
        m_codigo->setPlainText(code);
    m_traduccion->setPlainText(textOf(m_window.traduccion));
    // The result grid is rebuilt in full on each refresh, and the paging buttons follow the flags
    // the result keeps.
    showResultPage(m_resultado, m_window.resultado);
    m_siguiente->setEnabled(m_window.resultado.siguienteEnabled);
    m_anterior->setEnabled(m_window.resultado.anteriorEnabled);
}

// ---- TFormaTipos ----------------------------------------------------------------------------------

TiposView::TiposView(sql::TFormaTipos& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    setObjectName(QStringLiteral("TFormaTipos"));
    auto* layout = new QVBoxLayout(this);
    m_numerico = new QCheckBox(QStringLiteral("Numérico"), this);
    m_moneda = new QCheckBox(QStringLiteral("Moneda"), this);
    m_cadena = new QCheckBox(QStringLiteral("Cadena"), this);
    m_noVisible = new QCheckBox(QStringLiteral("No Visible"), this);
    m_acumulable = new QCheckBox(QStringLiteral("Acumulable"), this);
    m_numerico->setObjectName(QStringLiteral("Numerico"));
    m_moneda->setObjectName(QStringLiteral("Moneda"));
    m_cadena->setObjectName(QStringLiteral("Cadena"));
    m_noVisible->setObjectName(QStringLiteral("NoVisible"));
    m_acumulable->setObjectName(QStringLiteral("Acumulable"));
    for (auto* b : {m_numerico, m_moneda, m_cadena, m_noVisible, m_acumulable})
        layout->addWidget(b);
    auto* buttons = new QHBoxLayout;
    auto* aplicar = makeButton(QStringLiteral("&Aplicar"), QStringLiteral("Aplicar"), this);
    auto* cancelar = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("Cancelar"), this);
    buttons->addWidget(aplicar);
    buttons->addWidget(cancelar);
    layout->addLayout(buttons);
    // The five boxes are copied into the controller inside the forwarded handler. All of them are
    // in place before AplicarClick reads them, and the refresh that follows shows what the
    // controller kept.
    connect(aplicar, &QPushButton::clicked, this, [this] {
        forward([this] {
            m_window.numerico = m_numerico->isChecked();
            m_window.moneda = m_moneda->isChecked();
            m_window.cadena = m_cadena->isChecked();
            m_window.noVisible = m_noVisible->isChecked();
            m_window.acumulable = m_acumulable->isChecked();
            m_window.AplicarClick();
        });
    });
    connect(cancelar, &QPushButton::clicked, this, [this] { forward([this] { m_window.CancelarClick(); }); });
    refresh();
}

void TiposView::refresh()
{
    // No toggled signal is connected, so setting the boxes here sends nothing back to the
    // controller.
    DialogView::refresh();
    m_numerico->setChecked(m_window.numerico);
    m_moneda->setChecked(m_window.moneda);
    m_cadena->setChecked(m_window.cadena);
    m_noVisible->setChecked(m_window.noVisible);
    m_acumulable->setChecked(m_window.acumulable);
}

// ---- TFormaDisenoVista ----------------------------------------------------------------------------

DisenoVistaView::DisenoVistaView(sql::TFormaDisenoVista& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    // Replaces the object name that DialogView took from the controller's class name.
    setObjectName(QStringLiteral("TFormaDisenoVista"));
    auto* layout = new QGridLayout(this);
    m_lista = new QComboBox(this);
    m_lista->setObjectName(QStringLiteral("Lista"));
    for (const auto& t : sql::designTables())
        m_lista->addItem(qs(t.item));
    // No table is chosen at first; refresh moves the combo to the controller's lista.
    m_lista->setCurrentIndex(-1);
    m_campos = new QListWidget(this);
    m_campos->setObjectName(QStringLiteral("ListaCampos"));
    m_area = new QListWidget(this);
    m_area->setObjectName(QStringLiteral("AreaCreacion"));
    m_claves = new QPlainTextEdit(this);
    m_claves->setObjectName(QStringLiteral("AreaClaves"));
    m_claves->setReadOnly(true);
    m_describe = new QPlainTextEdit(this);
    m_describe->setObjectName(QStringLiteral("Describe"));
    m_ruta = new QLabel(this);
    m_ruta->setObjectName(QStringLiteral("RutaLista"));
    auto* agregar = makeButton(QStringLiteral("Agregar >>"), QStringLiteral("Agregar"), this);
    auto* guardar = makeButton(QStringLiteral("&Guardar Vista"), QStringLiteral("BotonGuardar2"), this);
    auto* abrir = makeButton(QStringLiteral("&Abrir Campos"), QStringLiteral("Abrir1"), this);
    layout->addWidget(new QLabel(QStringLiteral("Tabla:"), this), 0, 0);
    layout->addWidget(m_lista, 0, 1);
    layout->addWidget(m_ruta, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Campos"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Área de Diseño"), this), 1, 2);
    layout->addWidget(m_campos, 2, 0, 1, 2);
    layout->addWidget(m_area, 2, 2);
    layout->addWidget(agregar, 3, 0);
    layout->addWidget(new QLabel(QStringLiteral("Campos de la vista"), this), 4, 0);
    layout->addWidget(new QLabel(QStringLiteral("Descripción"), this), 4, 2);
    layout->addWidget(m_claves, 5, 0, 1, 2);
    layout->addWidget(m_describe, 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(abrir);
    buttons->addWidget(guardar);
    layout->addLayout(buttons, 6, 0, 1, 3);
    // A double click stands for dragging the description onto the design area.
    auto drop = [this] {
        // The row is read when the double click or button press happens. With no current row it is
        // -1, and that value is passed on as it is.
        int i = m_campos->currentRow();
        forward([this, i] { m_window.AreaCreacionDragDrop(i); });
    };
    connect(m_campos, &QListWidget::itemDoubleClicked, this, drop);
    connect(agregar, &QPushButton::clicked, this, drop);
    // m_filling is set while refresh moves this combo, so only the person's choice reaches
    // ListaChange.
    connect(m_lista, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            forward([this, i] { m_window.ListaChange(i); });
    });
    // Each edit goes straight into the controller's describe without forward, so typing triggers
    // no refresh and the text stays as typed.
    connect(m_describe, &QPlainTextEdit::textChanged, this,
            [this] { m_window.describe = linesOf(m_describe->toPlainText()); });
    connect(abrir, &QPushButton::clicked, this, [this] { forward([this] { m_window.Abrir1Click(); }); });
    connect(guardar, &QPushButton::clicked, this, [this] {
        // A cancelled dialog passes an empty path to BotonGuardar2Click.
        std::string path = askSavePath(this, QStringLiteral("Guardar Vista"), m_window.reportFolder(),
                                       QStringLiteral("Vistas (*.txt);;Todos los archivos (*)"));
        forward([this, path] { m_window.BotonGuardar2Click(path); });
    });
    resize(800, 560);
    refresh();
}

void DisenoVistaView::refresh()
{
    DialogView::refresh();
    m_filling = true;
    if (m_lista->currentIndex() != m_window.lista)
        m_lista->setCurrentIndex(m_window.lista);
    m_filling = false;
    // Both lists are cleared and refilled from the controller, which also drops any selection the
    // person had in them.
    m_campos->clear();
    for (const auto& d : m_window.listaCampos)
        m_campos->addItem(qs(d));
    m_area->clear();
    for (const auto& d : m_window.areaCreacion)
        m_area->addItem(qs(d));
    m_claves->setPlainText(textOf(m_window.areaClaves));
    QString describe = textOf(m_window.describe);
    // Comparing first keeps the cursor when nothing changed. The blocker stops textChanged from
    // writing the same lines straight back into describe.
    if (m_describe->toPlainText() != describe) {
        QSignalBlocker block(m_describe);
        m_describe->setPlainText(describe);
    }
    m_ruta->setText(qs(m_window.rutaLista));
}

// ---- TFormaConsulta -------------------------------------------------------------------------------

ConsultaView::ConsultaView(sql::TFormaConsulta& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    // Replaces the object name that DialogView took from the controller's class name.
    setObjectName(QStringLiteral("TFormaConsulta"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_archivo = new QComboBox(this);
    m_archivo->setObjectName(QStringLiteral("Archivo"));
    m_descripcion = new QLabel(this);
    top->addWidget(new QLabel(QStringLiteral("Consulta:"), this));
    top->addWidget(m_archivo, 1);
    layout->addLayout(top);
    layout->addWidget(m_descripcion);
    auto* middle = new QHBoxLayout;
    // There is one row per controller condition, and the number of rows is fixed at kConditions.
    // Column 0 has an empty header, and refresh fills it with empty cells.
    m_condiciones = new QTableWidget(sql::TFormaConsulta::kConditions, 4, this);
    m_condiciones->setObjectName(QStringLiteral("Condiciones"));
    m_condiciones->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Campos"), QStringLiteral("Operador"), QStringLiteral("Valor")});
    const int widths[4] = {10, 80, 80, 80};
    // Widths are doubled; for example, 80 becomes 160 pixels.
    for (int c = 0; c < 4; ++c)
        m_condiciones->setColumnWidth(c, widths[c] * 2);
    middle->addWidget(m_condiciones, 2);
    m_opciones = new QListWidget(this);
    m_opciones->setObjectName(QStringLiteral("ListaOpcion"));
    middle->addWidget(m_opciones, 1);
    layout->addLayout(middle);
    auto* buttons = new QHBoxLayout;
    auto* ejecutar = makeButton(QStringLiteral("&Ejecutar"), QStringLiteral("Ejecutar"), this);
    auto* cancelar = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("SpeedButton2"), this);
    buttons->addStretch();
    buttons->addWidget(ejecutar);
    buttons->addWidget(cancelar);
    layout->addLayout(buttons);
    // Skips the -1 of an emptied combo as well as every index change that refresh makes while
    // refilling it.
    connect(m_archivo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling && i >= 0)
            forward([this, i] { m_window.ArchivoChange(i); });
    });
    connect(m_condiciones, &QTableWidget::cellClicked, this,
            [this](int r, int c) { forward([this, r, c] { m_window.CondicionesClick(r + 1, c); }); });
    connect(m_condiciones, &QTableWidget::cellChanged, this, [this](int r, int c) {
        // Only Valor, column 3, is left editable by refresh, and refresh's own writes happen under
        // m_filling. So only the person's edits of a value reach CondicionesKeyUp, with the cell's
        // new text.
        if (m_filling || c != 3)
            return;
        std::string text = ss(m_condiciones->item(r, c)->text());
        forward([this, r, text] { m_window.CondicionesKeyUp(r + 1, text); });
    });
    connect(m_opciones, &QListWidget::itemDoubleClicked, this, [this] {
        int i = m_opciones->currentRow();
        forward([this, i] { m_window.ListaOpcionDblClick(i); });
    });
    connect(ejecutar, &QPushButton::clicked, this, [this] { forward([this] { m_window.EjecutarClick(); }); });
    connect(cancelar, &QPushButton::clicked, this, [this] { forward([this] { m_window.SpeedButton2Click(); }); });
    resize(760, 420);
    refresh();
}

void ConsultaView::refresh()
{
    DialogView::refresh();
    m_filling = true;
    // The old index position is restored, not the old text. For example, index 2 stays 2 after the
    // list is refilled, and the combo is cleared to -1 when seleccion is empty.
    int chosen = m_archivo->currentIndex();
    m_archivo->clear();
    for (const auto& e : m_window.target.offered)
        m_archivo->addItem(qs(e.file));
    m_archivo->setCurrentIndex(m_window.seleccion.empty() ? -1 : chosen);
    m_descripcion->setText(qs(m_window.descripcion));
    // All kConditions rows are written from the controller's condiciones, which needs at least
    // that many entries. m_filling stays set until the last cell, so none of these writes is
    // forwarded.
    for (int r = 0; r < sql::TFormaConsulta::kConditions; ++r) {
        const auto& c = m_window.condiciones[static_cast<std::size_t>(r)];
        const std::string cells[4] = {"", c.description, c.op, c.value};
        for (int k = 0; k < 4; ++k) {
            auto* item = new QTableWidgetItem(qs(cells[k]));
            // Every cell except Valor is made read-only, so the person can type only values.
            if (k != 3)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_condiciones->setItem(r, k, item);
        }
    }
    m_opciones->clear();
    for (const auto& o : m_window.listaOpcion)
        m_opciones->addItem(qs(o));
    // The flag drops only after the options list is refilled, at the end of every widget change in
    // this refresh.
    m_filling = false;
}

// ---- TFormaGraficas -------------------------------------------------------------------------------

GraficasView::GraficasView(sql::TFormaGraficas& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    // Replaces the object name that DialogView took from the controller's class name.
    setObjectName(QStringLiteral("TFormaGraficas"));
    auto* layout = new QVBoxLayout(this);
    m_detalle = new QTableWidget(this);
    m_detalle->setObjectName(QStringLiteral("Detalle"));
    m_detalle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_detalle, 1);
    auto* buttons = new QHBoxLayout;
    m_pagina = new QLabel(this);
    m_pagina->setObjectName(QStringLiteral("Pagina"));
    m_anterior = makeButton(QStringLiteral("&Anterior"), QStringLiteral("SpeedButton1"), this);
    m_siguiente = makeButton(QStringLiteral("&Siguiente"), QStringLiteral("BotonSiguiente"), this);
    auto* imprimir = makeButton(QStringLiteral("&Imprime Pagina Actual"), QStringLiteral("BotonImprimir"), this);
    auto* exportar = makeButton(QStringLiteral("E&xportar"), QStringLiteral("Exc1"), this);
    auto* reporte = makeButton(QStringLiteral("&Ver Reporte"), QStringLiteral("BotonReporte"), this);
    auto* suma = makeButton(QStringLiteral("S&uma"), QStringLiteral("Suma"), this);
    buttons->addWidget(m_pagina);
    buttons->addStretch();
    for (auto* b : {m_anterior, m_siguiente, imprimir, exportar, reporte, suma})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(m_siguiente, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonSiguienteClick(); }); });
    connect(m_anterior, &QPushButton::clicked, this, [this] { forward([this] { m_window.SpeedButton1Click(); }); });
    connect(imprimir, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonImprimirClick(); }); });
    connect(reporte, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonReporteClick(); }); });
    connect(exportar, &QPushButton::clicked, this, [this] {
        // Here the dialog opens in the program folder rather than a report folder, and a cancelled
        // dialog passes an empty path to Exc1Click.
        std::string path = askSavePath(this, QStringLiteral("Exportar"), session().programFolder(), kExportFilters);
        forward([this, path] { m_window.Exc1Click(path); });
    });
    // The clicked column is passed 0-based to DetalleTitleClick.
    connect(m_detalle->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { forward([this, c] { m_window.DetalleTitleClick(c); }); });
    resize(900, 600);
    refresh();
}

void GraficasView::refresh()
{
    DialogView::refresh();
    // Renders the result exactly as the SQL screen's grid does, then shows the controller's page
    // text and paging flags.
    showResultPage(m_detalle, m_window.resultado);
    m_pagina->setText(qs(m_window.pagina()));
    m_siguiente->setEnabled(m_window.resultado.siguienteEnabled);
    m_anterior->setEnabled(m_window.resultado.anteriorEnabled);
}

void registerSqlViews(QtUi& ui)
{
    // Registers each controller type with its Qt screen under the window's name.
    ui.registerView(shell::win::kSQL, viewOf<sql::TFormaSQL, SqlView>());
    ui.registerView(shell::win::kTipos, viewOf<sql::TFormaTipos, TiposView>());
    ui.registerView(shell::win::kDisenoVista, viewOf<sql::TFormaDisenoVista, DisenoVistaView>());
    ui.registerView(shell::win::kConsulta, viewOf<sql::TFormaConsulta, ConsultaView>());
    ui.registerView(shell::win::kGraficas, viewOf<sql::TFormaGraficas, GraficasView>());
}

} // namespace gui
