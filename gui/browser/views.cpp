/*
 * Builds the Qt views for the catalogue browser and for its sort-order and filter dialogs, and
 * registers them under the shell's window names. Each view holds a reference to its controller.
 * Button clicks and other user actions call controller methods through forward, and refresh reads
 * the controller's fields back into the widgets. CatalogoView shows the records through a
 * BrowserModel in a GridView, with a button bar, a picture panel and a record-count label.
 * OrdenarPorView lists the indices. FiltrosView edits a fixed table of conditions, which commit
 * copies into the controller before AceptarClick runs.
 */
#include "browser/views.h"

#include "catalogues/gridmodel.h"
#include "shell/colors.h"
#include "shell/qtui.h"
#include "shell/windownames.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gui {

// The grid model with the browser's own titles (marks, "+" of accumulable columns) and colours.
class BrowserModel : public GridModel
{
public:
    // Keeps its own reference to the controller so that headerData can read titles and colours
    // from columnas.
    BrowserModel(browser::TFormaCatalogo& window, QObject* parent) : GridModel(window, parent), m_window(window) {}
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Vertical headers, and sections outside columnas, fall back to the base model's headers.
        if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_window.columnas.size()))
            return GridModel::headerData(section, orientation, role);
        const auto& c = m_window.columnas[static_cast<std::size_t>(section)];
        if (role == Qt::DisplayRole)
            return qs(c.title);
        // A negative colour leaves the foreground unset. Otherwise the number is turned into text
        // for colorFromName; for example, colour 12 is looked up as "12".
        if (role == Qt::ForegroundRole && c.colour >= 0)
            return colorFromName(std::to_string(c.colour));
        // For a known column, every other role gets an empty QVariant rather than the base model's
        // value.
        return {};
    }
    // An empty reset pair: attached views drop all cached rows, columns and headers and query the
    // model afresh.
    void restart()
    {
        beginResetModel();
        endResetModel();
    }

private:
    browser::TFormaCatalogo& m_window;
};

namespace {
// A panel that tells when it is clicked.
class ClickPanel : public QWidget
{
public:
    using QWidget::QWidget;
    // Called after the base handler on every mouse press, whatever the button. If it is left
    // empty, a press does nothing more.
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QWidget::mousePressEvent(event);
        if (clicked)
            clicked();
    }
};
} // namespace

// Stacks the button bar with the navigator, the grid, the picture panel and the record-count
// label. The grid and the panel share extra height equally, with stretch 1 each.
CatalogoView::CatalogoView(browser::TFormaCatalogo& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    setObjectName(QStringLiteral("TFormaCatalogo"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // The bar's buttons as data: a caption with its & accelerator, an object name, and the
    // controller method that a click calls through a member pointer.
    struct Button
    {
        const char* caption;
        const char* name;
        void (browser::TFormaCatalogo::*handler)();
    } buttons[] = {
        {"&Buscar", "BotonBuscar", &browser::TFormaCatalogo::BotonBuscarClick},
        {"&Indices", "BotonIndices", &browser::TFormaCatalogo::BotonIndicesClick},
        {"&Filtrar", "BotonOrden", &browser::TFormaCatalogo::BotonOrdenClick},
        {"&Todos los Campos", "TodosCampos", &browser::TFormaCatalogo::TodosCamposClick},
        {"S&umar", "Sumar1", &browser::TFormaCatalogo::Sumar1Click},
        {"Im&primir", "BotonImprimir", &browser::TFormaCatalogo::BotonImprimirClick},
        {"&Ver Reporte", "BotonReporte", &browser::TFormaCatalogo::BotonReporteClick},
        {"&Modificar", "BotonCambios", &browser::TFormaCatalogo::BotonCambiosClick},
    };
    for (const auto& b : buttons) {
        auto* button = makeButton(QString::fromUtf8(b.caption), QString::fromUtf8(b.name), this);
        // The member pointer is copied so the lambda holds it by value; the buttons array is local
        // and is gone once the constructor returns.
        auto handler = b.handler;
        connect(button, &QPushButton::clicked, this,
                [this, handler] { forward([this, handler] { (m_window.*handler)(); }); });
        bar->addWidget(button);
        // The Modificar button is kept so that refresh can switch its caption with the read-only
        // mode.
        if (std::string(b.name) == "BotonCambios")
            m_modificar = button;
    }
    auto* anterior = makeButton(QStringLiteral("<"), QStringLiteral("NavegadorAnterior"), this);
    auto* siguiente = makeButton(QStringLiteral(">"), QStringLiteral("NavegadorSiguiente"), this);
    connect(anterior, &QPushButton::clicked, this, [this] { forward([this] { m_window.NavegadorClick(false); }); });
    connect(siguiente, &QPushButton::clicked, this, [this] { forward([this] { m_window.NavegadorClick(true); }); });
    // The stretch pushes the two navigator buttons to the right end of the bar.
    bar->addStretch();
    bar->addWidget(anterior);
    bar->addWidget(siguiente);
    layout->addLayout(bar);

    m_model = new BrowserModel(window, this);
    // Every cell is editable exactly while the controller is not read-only; row and column are
    // ignored.
    m_model->editable = [this](int, int) { return !m_window.soloLectura; };
    // The edit goes to editCell through forward. If forward does not run the lambda, ok stays
    // false and the edit counts as refused.
    m_model->edit = [this](int row, int column, const std::string& text) {
        bool ok = false;
        forward([&] { ok = m_window.editCell(row, column, text); });
        return ok;
    };
    m_grid = new GridView(window, *m_model, this);
    m_grid->setObjectName(QStringLiteral("DetalleCatalogo"));
    layout->addWidget(m_grid, 1);
    // A chosen row is passed to the controller as a double click on the detail grid.
    connect(m_grid, &GridView::rowChosen, this, [this] { forward([this] { m_window.DetalleCatalogoDblClick(); }); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { forward([this, c] { m_window.DetalleCatalogoTitleClick(c); }); });
    // Entering a column calls the controller directly, not through forward.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex& current) { m_window.DetalleCatalogoColEnter(current.column()); });

    auto* panel = new ClickPanel(this);
    panel->setObjectName(QStringLiteral("PanelImagenes"));
    panel->clicked = [this] { forward([this] { m_window.PanelClick(); }); };
    m_panel = panel;
    auto* pictures = new QHBoxLayout(panel);
    // The number of slots is fixed by kPictures, whatever the number of images the controller
    // holds; each slot is a 200×200 picture over a caption.
    for (int i = 0; i < browser::TFormaCatalogo::kPictures; ++i) {
        auto* column = new QVBoxLayout;
        m_imagenes[i] = new QLabel(panel);
        m_imagenes[i]->setFixedSize(200, 200);
        m_imagenes[i]->setAlignment(Qt::AlignCenter);
        m_textos[i] = new QLabel(panel);
        column->addWidget(m_imagenes[i]);
        column->addWidget(m_textos[i]);
        pictures->addLayout(column);
    }
    layout->addWidget(panel, 1);
    m_registros = new QLabel(this);
    m_registros->setObjectName(QStringLiteral("Registros"));
    layout->addWidget(m_registros);
    resize(1000, 600);
    // Fills every widget from the controller, so a new view shows current data before its first
    // update.
    refresh();
}

void CatalogoView::refresh()
{
    DialogView::refresh();
    // The model is reset only when the table name or the column count changes, because a reset
    // drops the grid's current index and selection. Otherwise only sync runs.
    if (m_table != m_window.table || m_columns != m_window.columnas.size()) {
        m_table = m_window.table;
        m_columns = m_window.columnas.size();
        m_model->restart();
    }
    m_model->sync();
    // Titles and colours can change without a reset, so the whole horizontal range is announced.
    // With 5 columns that is 0 to 4; with none, it is 0 to 0.
    emit m_model->headerDataChanged(Qt::Horizontal, 0, std::max(0, static_cast<int>(m_columns) - 1));
    // Visibility is reapplied on every refresh from each column's visible flag, since columnas can
    // change between refreshes.
    for (int c = 0; c < static_cast<int>(m_window.columnas.size()); ++c)
        m_grid->setColumnHidden(c, !m_window.columnas[static_cast<std::size_t>(c)].visible);
    m_grid->refresh();
    // Read-only mode turns off every edit trigger. Otherwise a double click or the platform's edit
    // key starts editing.
    m_grid->setEditTriggers(m_window.soloLectura
                                ? QAbstractItemView::NoEditTriggers
                                : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The caption names the mode the button switches to: a read-only grid offers Modificar, an
    // editable one offers Solo Lectura.
    m_modificar->setText(m_window.soloLectura ? QStringLiteral("&Modificar") : QStringLiteral("&Solo Lectura"));
    m_grid->setVisible(m_window.gridVisible);
    m_panel->setVisible(m_window.panelVisible);
    // Slots beyond the controller's imagenes list get no picture and empty text.
    for (int i = 0; i < browser::TFormaCatalogo::kPictures; ++i) {
        const auto* p =
            i < static_cast<int>(m_window.imagenes.size()) ? &m_window.imagenes[static_cast<std::size_t>(i)] : nullptr;
        QPixmap picture;
        // An empty path, or a file that fails to load, leaves the pixmap null, and the label is
        // then cleared.
        if (p && !p->image.empty())
            picture.load(qs(p->image));
        m_imagenes[i]->setPixmap(
            picture.isNull() ? QPixmap() : picture.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // The caption joins the first three rows, one per line, so each existing picture entry
        // needs at least three rows.
        m_textos[i]->setText(p ? qs(p->rows[0] + "\n" + p->rows[1] + "\n" + p->rows[2]) : QString());
    }
    m_registros->setText(qs(m_window.registros));
}

void CatalogoView::reject()
{
    // The controller hears of the close through FormClose before the base reject runs.
    forward([this] { m_window.FormClose(); });
    DialogView::reject();
}

// ---- sort order -----------------------------------------------------------------------------------

OrdenarPorView::OrdenarPorView(browser::TFormaOrdenarPor& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    setObjectName(QStringLiteral("TFormaOrdenarPor"));
    auto* layout = new QVBoxLayout(this);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("Indices"));
    layout->addWidget(m_lista);
    auto* buttons = new QHBoxLayout;
    auto* aceptar = makeButton(QStringLiteral("&Aceptar"), QStringLiteral("Aceptar"), this);
    auto* cancelar = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("Cancelar"), this);
    buttons->addStretch();
    buttons->addWidget(aceptar);
    buttons->addWidget(cancelar);
    layout->addLayout(buttons);
    // The chosen row is written to elegido on every change, without forward, so AceptarClick finds
    // it already set.
    connect(m_lista, &QListWidget::currentRowChanged, this, [this](int r) { m_window.elegido = r; });
    // A double click accepts the same way the Aceptar button does.
    connect(m_lista, &QListWidget::itemDoubleClicked, this, [this] { forward([this] { m_window.AceptarClick(); }); });
    connect(aceptar, &QPushButton::clicked, this, [this] { forward([this] { m_window.AceptarClick(); }); });
    connect(cancelar, &QPushButton::clicked, this, [this] { forward([this] { m_window.CancelarClick(); }); });
    resize(360, 300);
    refresh();
}

void OrdenarPorView::refresh()
{
    DialogView::refresh();
    // Blocks the signals from clear and from the refill. Without it, currentRowChanged would
    // overwrite elegido (with -1 on clear) before setCurrentRow restores it.
    QSignalBlocker block(m_lista);
    m_lista->clear();
    for (std::size_t i = 0; i < m_window.tags.size(); ++i) {
        // Descriptions may be fewer than tags, and a missing one counts as empty. Tag "CLAVE" with
        // description "Por clave" shows "CLAVE  —  Por clave"; with no description it shows
        // "CLAVE".
        std::string d = i < m_window.descriptions.size() ? m_window.descriptions[i] : "";
        m_lista->addItem(qs(m_window.tags[i] + (d.empty() ? "" : "  —  " + d)));
    }
    // A value of -1 in elegido leaves the list with no current row.
    m_lista->setCurrentRow(m_window.elegido);
}

// ---- filter ---------------------------------------------------------------------------------------

FiltrosView::FiltrosView(browser::TFormaFiltros& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    setObjectName(QStringLiteral("TFormaFiltros"));
    auto* layout = new QVBoxLayout(this);
    // Holds kMaxConditions rows of field, operator and value. refresh puts combo boxes in the
    // first two columns and plain text items in the third.
    m_condiciones = new QTableWidget(browser::kMaxConditions, 3, this);
    m_condiciones->setObjectName(QStringLiteral("Condiciones"));
    m_condiciones->setHorizontalHeaderLabels(
        {QStringLiteral("Campo"), QStringLiteral("Operador"), QStringLiteral("Valor")});
    m_condiciones->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_condiciones);
    auto* buttons = new QHBoxLayout;
    auto* aceptar = makeButton(QStringLiteral("&Aceptar"), QStringLiteral("Aceptar"), this);
    auto* cancelar = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("Cancelar"), this);
    buttons->addStretch();
    buttons->addWidget(aceptar);
    buttons->addWidget(cancelar);
    layout->addLayout(buttons);
    // commit copies the table into condiciones before AceptarClick, so the controller sees the
    // edits. Cancelar skips it and leaves condiciones as they were.
    connect(aceptar, &QPushButton::clicked, this, [this] {
        commit();
        forward([this] { m_window.AceptarClick(); });
    });
    connect(cancelar, &QPushButton::clicked, this, [this] { forward([this] { m_window.CancelarClick(); }); });
    resize(560, 520);
    refresh();
}

void FiltrosView::commit()
{
    // A cell with no combo box or no item gives an empty string, which is how an unset condition
    // reads.
    for (int r = 0; r < browser::kMaxConditions; ++r) {
        auto& c = m_window.condiciones[static_cast<std::size_t>(r)];
        auto* field = qobject_cast<QComboBox*>(m_condiciones->cellWidget(r, 0));
        auto* op = qobject_cast<QComboBox*>(m_condiciones->cellWidget(r, 1));
        c.field = field ? ss(field->currentText()) : "";
        c.op = op ? ss(op->currentText()) : "";
        auto* value = m_condiciones->item(r, 2);
        c.value = value ? ss(value->text()) : "";
    }
}

// Rebuilds every row from condiciones. setCellWidget and setItem delete whatever widget or item an
// earlier refresh had placed there.
void FiltrosView::refresh()
{
    DialogView::refresh();
    // Both lists begin with an empty entry, so a row can hold no field and no operator.
    QStringList fields{QString()};
    for (const auto& f : m_window.campos)
        fields << qs(f);
    const QStringList ops{QString(),           QStringLiteral("="),  QStringLiteral("<"),
                          QStringLiteral(">"), QStringLiteral("<>"), QStringLiteral("<="),
                          QStringLiteral(">=")};
    for (int r = 0; r < browser::kMaxConditions; ++r) {
        const auto& c = m_window.condiciones[static_cast<std::size_t>(r)];
        auto* field = new QComboBox(m_condiciones);
        field->addItems(fields);
        // A name that is not in the list leaves the combo box on its empty first entry. A stored
        // field missing from campos therefore shows as unset.
        field->setCurrentText(qs(c.field));
        auto* op = new QComboBox(m_condiciones);
        op->addItems(ops);
        op->setCurrentText(qs(c.op));
        m_condiciones->setCellWidget(r, 0, field);
        m_condiciones->setCellWidget(r, 1, op);
        m_condiciones->setItem(r, 2, new QTableWidgetItem(qs(c.value)));
    }
}

void registerBrowserViews(QtUi& ui)
{
    // Keys come from the shell::win window names rather than literal class names.
    ui.registerView(shell::win::kCatalogo, viewOf<browser::TFormaCatalogo, CatalogoView>());
    ui.registerView(shell::win::kOrdenarPor, viewOf<browser::TFormaOrdenarPor, OrdenarPorView>());
    ui.registerView(shell::win::kFiltros, viewOf<browser::TFormaFiltros, FiltrosView>());
}

} // namespace gui
