/*
 * Builds the general settings dialog for TFormaConfiguracionGeneral as five tabs: general company
 * lines with two flags and a save button, report formats, users with their rights grid and
 * buttons, window colours, and fixed line limits. FormBuilder binds the line editors to entries of
 * the controller's lines array by one-based line number. Check boxes write their flag straight
 * into the controller on click, and buttons and F4 are forwarded to handlers. refresh() copies
 * every controller value back into the widgets, silencing the user number box while it does so.
 */
#include "configuracionview.h"

#include "shell/colors.h"
#include "shell/helppopup.h"
#include "shell/keys.h"

#include "program/configuracion.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gui {

namespace {
// A company-file line on a page: its editor and caption.
struct LineField
{
    const char* editor;
    const char* caption;
    // One-based line number; lineFields subtracts one to index the controller's lines.
    int line;
};

constexpr LineField kGeneralLines[] = {
    {"Edit1", "Trabajar Bases de Datos Abiertas ", 1},
    {"Edit2", "Integracion de Ctas. por Cobrar ", 2},
    {"Edit3", "Integracion de  Ctas por  Pagar", 3},
    {"Edit5", "I.V.A:", 5},
    {"Edit6", "Descuento Comercial ", 6},
    {"Edit7", "Tipo de cambio ", 7},
    {"Edit8", "Ruta de Base de Datos ", 8},
    {"Edit9", "Nombre de la Empresa", 9},
};

constexpr LineField kFormatLines[] = {
    {"Edit12", "Clientes", 12},        {"Edit13", "Vendedores", 13},
    {"Edit14", "Facturación", 14},     {"Edit15", "Remisión", 15},
    {"Edit16", "Pedido", 16},          {"Edit17", "Cotización", 17},
    {"Edit18", "Movimientos", 18},     {"Edit19", "CxCobrar", 19},
    {"Edit20", "CxPagar", 20},         {"Edit21", "Devolución", 22},
    {"Edit22", "Nota de Crédito", 23}, {"Edit23", "Inventarios", 24},
    {"Edit24", "Proveedores", 25},     {"Edit27", "Compras Recepción", 28},
    {"Edit28", "Compras Orden", 29},   {"Edit29", "Compras Devolución", 30},
};

// Lines 32..40 in order.
constexpr struct
{
    const char* box;
    const char* caption;
} kColourBoxes[9] = {
    {"VentanasFacturacion", "Facturación"},     {"VentanasCompras", "Compras"},
    {"VentanasInventarios", "Inventarios"},     {"Ventanasdialogos", "Diálogos"},
    {"VentanasConfiguracion", "Configuración"}, {"VentanasEmpresas", "Empresas"},
    {"VentanasCatalogos", "Catálogos"},         {"VentanasReportes", "Reportes"},
    {"VentanasConsultas", "Consultas"},
};

// Rows of the rights grid, in the order of the rights string.
constexpr const char* kModules[10] = {
    "Clientes",           "Vendedores",        "Proveedores", "Facturación",        "Compras",
    "Cuentas por Cobrar", "Cuentas por Pagar", "Inventarios", "Mov. al Inventario", "Configuración"};

// Binds each table entry to the controller line it names; for example, Edit5 points at lines[4].
std::vector<Field> lineFields(const LineField* begin, const LineField* end, program::TFormaConfiguracionGeneral& c)
{
    std::vector<Field> fields;
    for (const LineField* f = begin; f != end; ++f)
        fields.push_back({f->editor, QString::fromUtf8(f->caption), &c.lines[f->line - 1]});
    return fields;
}
} // namespace

ConfiguracionView::ConfiguracionView(program::TFormaConfiguracionGeneral& controller, QtUi& ui)
    : DialogView(controller, ui), m_settings(controller), m_pages(new QTabWidget(this))
{
    m_pages->setObjectName("Paginas");
    m_pages->addTab(buildGeneral(), "General");
    m_pages->addTab(buildFormatos(), "Formatos");
    m_pages->addTab(buildUsuarios(), "Usuarios");
    m_pages->addTab(buildVentanas(), "Ventanas");
    m_pages->addTab(buildModulos(), "Modulos");
    // NumeChange is forwarded only the first time the users tab becomes current; later switches to
    // that tab do not call it again.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        // The users page shows the user of its number once it is first opened.
        if (m_pages->widget(page)->objectName() == "Usuarios" && !m_usersShown) {
            m_usersShown = true;
            forward([this] { m_settings.NumeChange(); });
        }
    });

    auto* close = makeButton("&Cerrar", "BotonCerrar", this);
    // Closing goes through the form rather than through the dialog itself.
    connect(close, &QPushButton::clicked, this, [this] { forward([this] { form().close(); }); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(close, 0, Qt::AlignRight);
    setMinimumWidth(560);
}

QWidget* ConfiguracionView::buildGeneral()
{
    auto* page = new QWidget;
    page->setObjectName("General");
    // Each page keeps its own FormBuilder so that refresh can update the general, format and user
    // editors separately.
    m_general = std::make_unique<FormBuilder>(page);
    m_general->add({"Edit0", QString::fromUtf8("Número de Empresa"), &m_settings.edit0});
    m_general->add(lineFields(std::begin(kGeneralLines), std::end(kGeneralLines), m_settings));
    // Of the general editors, only Edit0 has an edit handler forwarded to the controller.
    m_general->onEdited([this](const Field& f) {
        if (f.editor == "Edit0")
            forward([this] { m_settings.Edit0Change(); });
    });
    m_facturarSinExistencias = new QCheckBox("Facturar sin Existencias", page);
    m_facturarSinExistencias->setObjectName("EditFacExis");
    connect(m_facturarSinExistencias, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.facturarSinExistencias = on; });
    m_general->layout()->addRow(m_facturarSinExistencias);
    m_letraEstandar = new QCheckBox(QString::fromUtf8("Importe con Letra en Ortografía Estándar (MIL, MILLÓN DE, "
                                                      "VEINTITRÉS)"),
                                    page);
    m_letraEstandar->setObjectName("EditLetraEstandar");
    connect(m_letraEstandar, &QCheckBox::clicked, this, [this](bool on) { m_settings.letraEstandar = on; });
    m_general->layout()->addRow(m_letraEstandar);
    auto* save = makeButton("&Guardar", "BotonGuardar", page);
    // This saves the general page and is a separate handler from the users page's BotonGuarda.
    connect(save, &QPushButton::clicked, this, [this] { forward([this] { m_settings.BotonGuardarClick(); }); });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    m_general->layout()->addRow(row);
    return page;
}

QWidget* ConfiguracionView::buildFormatos()
{
    auto* page = new QWidget;
    page->setObjectName("Formatos");
    m_formats = std::make_unique<FormBuilder>(page);
    m_formats->add(lineFields(std::begin(kFormatLines), std::end(kFormatLines), m_settings));
    return page;
}

QWidget* ConfiguracionView::buildUsuarios()
{
    auto* page = new QWidget;
    page->setObjectName("Usuarios");
    auto* layout = new QVBoxLayout(page);

    auto* top = new QHBoxLayout;
    m_nume = new QSpinBox(page);
    m_nume->setObjectName("Nume");
    // The box allows only 0 until refresh raises the maximum from the controller.
    m_nume->setRange(0, 0);
    m_usuario = new QLabel(page);
    m_usuario->setObjectName("Usuario");
    QFont bold = m_usuario->font();
    bold.setBold(true);
    m_usuario->setFont(bold);
    top->addWidget(new QLabel(QString::fromUtf8("Usuario número:"), page));
    top->addWidget(m_nume);
    top->addWidget(m_usuario, 1);
    layout->addLayout(top);
    // Each change stores the number and forwards NumeChange; refresh blocks this signal while it
    // sets the value.
    connect(m_nume, &QSpinBox::valueChanged, this, [this](int value) {
        m_settings.nume = value;
        forward([this] { m_settings.NumeChange(); });
    });

    auto* fields = new QWidget(page);
    m_user = std::make_unique<FormBuilder>(fields);
    // The editors take no more than the users file keeps; the controller refuses longer keys too.
    m_user->add({"Edit26", "Nombre", &m_settings.edit26})
        ->setMaxLength(static_cast<int>(program::TFormaConfiguracionGeneral::kMaxNameLength));
    m_user->add({"Edit25", "Clave", &m_settings.edit25, true})
        ->setMaxLength(static_cast<int>(program::TFormaConfiguracionGeneral::kMaxKeyLength));
    layout->addWidget(fields);

    auto* rights = new QGroupBox("Derechos", page);
    auto* grid = new QGridLayout(rights);
    const char* const headings[] = {"Acceso", "Altas", "Bajas", "Cambios"};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(headings[c], rights), 0, c + 1, Qt::AlignCenter);
    // Access boxes CheckBox1..10 down the first column; add, delete and change boxes
    // CheckBox11..40 three to a row, in the order of the rights string.
    for (int m = 0; m < 10; ++m) {
        grid->addWidget(new QLabel(QString::fromUtf8(kModules[m]), rights), m + 1, 0);
        for (int c = 0; c < 4; ++c) {
            // Access boxes take positions 1 to 10, and the others take 11 + 3m + (c - 1). So
            // module 0 gets 11, 12 and 13 and module 9 gets 38, 39 and 40, covering 1 to 40
            // without overlap.
            int position = c == 0 ? m + 1 : 11 + 3 * m + (c - 1);
            auto* box = new QCheckBox(rights);
            box->setObjectName(QString("CheckBox%1").arg(position));
            grid->addWidget(box, m + 1, c + 1, Qt::AlignCenter);
            // Position p is stored at index p - 1 in both m_rights and the controller's rights.
            m_rights[position - 1] = box;
            connect(box, &QCheckBox::clicked, this,
                    [this, position](bool on) { m_settings.rights[position - 1] = on; });
        }
    }
    layout->addWidget(rights);

    struct ButtonSpec
    {
        const char* text;
        const char* name;
        void (program::TFormaConfiguracionGeneral::*handler)();
    };
    const ButtonSpec buttons[] = {
        {"&Nuevo", "BotonNuevo", &program::TFormaConfiguracionGeneral::BotonNuevoClick},
        {"&Cambios", "BotonCambios", &program::TFormaConfiguracionGeneral::BotonCambiosClick},
        {"&Guardar", "BotonGuarda", &program::TFormaConfiguracionGeneral::BotonGuardaClick},
        {"&Eliminar", "BotonElimina", &program::TFormaConfiguracionGeneral::BotonEliminaClick},
    };
    auto* row = new QHBoxLayout;
    for (const ButtonSpec& b : buttons) {
        QPushButton* button = makeButton(b.text, b.name, page);
        auto handler = b.handler;
        // std::bind turns the member pointer into a call on m_settings.
        connect(button, &QPushButton::clicked, this, [this, handler] { forward(std::bind(handler, &m_settings)); });
        // A right click shows the help topic the controller gives for the button's name.
        int topic = program::TFormaConfiguracionGeneral::helpTopicOf(b.name);
        onRightButton(button, [this, topic, button] { showButtonHelp(session(), topic, button); });
        row->addWidget(button);
    }
    layout->addLayout(row);
    return page;
}

QWidget* ConfiguracionView::buildVentanas()
{
    auto* page = new QWidget;
    page->setObjectName("Ventanas");
    auto* layout = new QVBoxLayout(page);
    m_ventanasEstandar = new QCheckBox("Estandar", page);
    m_ventanasEstandar->setObjectName("VentanasEstandar");
    connect(m_ventanasEstandar, &QCheckBox::clicked, this, [this](bool on) { m_settings.ventanasEstandar = on; });
    layout->addWidget(m_ventanasEstandar);
    auto* group = new QGroupBox(QString::fromUtf8("Colores de las ventanas (F4 elige el color)"), page);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 9; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kColourBoxes[i].caption), group);
        box->setObjectName(kColourBoxes[i].box);
        box->setAutoFillBackground(true);
        // The nine boxes fill a three by three grid; for example, box 4 lands at row 1, column 1.
        grid->addWidget(box, i / 3, i % 3);
        m_colours[i] = box;
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) { m_settings.colours[i].checked = on; });
        // F4 on a box is forwarded with the box index so the controller can change that box's
        // colour; other keys pass through.
        onKeyDown(box, [this, i](int key) {
            if (key != vk::kF4)
                return false;
            forward([this, i, key] { m_settings.ColourKeyDown(i, key); });
            return true;
        });
    }
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* ConfiguracionView::buildModulos()
{
    auto* page = new QWidget;
    page->setObjectName("Modulos");
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QString::fromUtf8("Máximo de Partidas"), page);
    auto* form = new QFormLayout(group);
    auto addLimit = [&](const char* name, const char* caption, int value) {
        auto* spin = new QSpinBox(group);
        spin->setObjectName(name);
        // A range of a single value with no buttons makes the box a fixed display of the limit.
        spin->setRange(value, value);
        spin->setValue(value);
        spin->setReadOnly(true);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        form->addRow(caption, spin);
    };
    addLimit("PartidasFacturas", "Facturas", program::TFormaConfiguracionGeneral::kMaximoPartidasFacturas);
    addLimit("PartidasCompras", "Compras", program::TFormaConfiguracionGeneral::kMaximoPartidasCompras);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

void ConfiguracionView::showColour(int box)
{
    QCheckBox* check = m_colours[box];
    QColor colour = colorFromName(m_settings.colours[box].colour);
    QPalette palette = check->palette();
    // The check box paints this background because autoFillBackground was set in buildVentanas. An
    // invalid colour falls back to the default palette's window colour and leaves the text colour
    // unchanged. A lightness below 128 counts as dark: 100 gets white text and 200 gets black.
    palette.setColor(QPalette::Window, colour.isValid() ? colour : QPalette().color(QPalette::Window));
    // Dark colours need light text to stay readable.
    if (colour.isValid())
        palette.setColor(QPalette::WindowText, colour.lightness() < 128 ? Qt::white : Qt::black);
    check->setPalette(palette);
}

void ConfiguracionView::refresh()
{
    DialogView::refresh();
    m_general->refresh();
    m_formats->refresh();
    m_user->refresh();
    // setChecked emits no clicked signal, so these updates are not written back to the controller.
    m_facturarSinExistencias->setChecked(m_settings.facturarSinExistencias);
    m_letraEstandar->setChecked(m_settings.letraEstandar);
    m_ventanasEstandar->setChecked(m_settings.ventanasEstandar);
    for (int i = 0; i < 9; ++i) {
        m_colours[i]->setChecked(m_settings.colours[i].checked);
        showColour(i);
    }
    {
        // Without the blocker, setValue would emit valueChanged, store the number again and
        // forward NumeChange from inside refresh.
        QSignalBlocker quiet(m_nume);
        // The maximum is never below the current number, so setValue is not clamped; with
        // numeMaximum 3 and nume 5, the box allows up to 5.
        m_nume->setMaximum(std::max(m_settings.numeMaximum, m_settings.nume));
        m_nume->setValue(m_settings.nume);
    }
    m_usuario->setText(qs(m_settings.usuarioPagina));
    // All 40 boxes are refreshed: access plus the three rights for each of the ten modules.
    for (int i = 0; i < 40; ++i)
        m_rights[i]->setChecked(m_settings.rights[i]);
}

} // namespace gui
