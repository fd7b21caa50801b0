/*
 * Edits the fiscal data of a customer or a product. The combo chooses which, and a stacked widget
 * shows that kind's fields, and the key is looked up with Buscar. Typing is not passed on as it
 * happens: commit copies the trimmed text into the controller just before Buscar or Guardar runs.
 * refresh overwrites every widget from the controller, so text not yet committed is replaced.
 * Cerrar does not commit. registerCfdiViews ties the window name to this view.
 */
#include "datosfiscalesview.h"

#include "cfdi/views.h"
#include "shell/qtui.h"

#include "cfdi/datosfiscales.h"
#include "shell/windownames.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace gui {

namespace {

QLineEdit* field(const char* name, int width, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // The limit stops typing beyond width characters.
    e->setMaxLength(width);
    return e;
}

} // namespace

DatosFiscalesView::DatosFiscalesView(cfdi::TFormaDatosFiscales& controller, QtUi& ui)
    : DialogView(controller, ui), m_form(controller), m_tipo(new QComboBox(this)),
      m_clave(field("EditClave", 35, this)), m_descripcion(new QLabel(this)), m_paginas(new QStackedWidget(this)),
      m_nombre(field("EditNombre", 254, this)), m_regimen(field("EditRegimen", 3, this)),
      m_cp(field("EditCodigoPostal", 5, this)), m_uso(field("EditUso", 4, this)),
      m_forma(field("EditFormaPago", 2, this)), m_prodServ(field("EditClaveProdServ", 8, this)),
      m_unidad(field("EditClaveUnidad", 3, this)), m_objeto(field("EditObjetoImp", 2, this)),
      m_guardar(makeButton("&Guardar", "BotonGuardar", this))
{
    m_tipo->setObjectName("Tipo");
    // Item 0 is Cliente and item 1 is Producto, the same order as the pages added below. Both are
    // indexed by the controller's tipo.
    m_tipo->addItems({"Cliente", "Producto"});
    m_descripcion->setObjectName("Descripcion");

    auto* top = new QFormLayout;
    top->addRow("Datos de:", m_tipo);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(m_clave);
    auto* buscar = makeButton("&Buscar", "BotonBuscar", this);
    keyRow->addWidget(buscar);
    top->addRow("Clave:", keyRow);
    top->addRow("", m_descripcion);

    auto* cliente = new QWidget(m_paginas);
    auto* fc = new QFormLayout(cliente);
    fc->addRow("Nombre fiscal:", m_nombre);
    fc->addRow(QString::fromUtf8("Régimen fiscal:"), m_regimen);
    fc->addRow(QString::fromUtf8("Código postal fiscal:"), m_cp);
    fc->addRow("Uso del CFDI:", m_uso);
    fc->addRow("Forma de pago:", m_forma);
    auto* producto = new QWidget(m_paginas);
    auto* fp = new QFormLayout(producto);
    fp->addRow("Clave producto/servicio SAT:", m_prodServ);
    fp->addRow("Clave de unidad SAT:", m_unidad);
    fp->addRow("Objeto de impuesto:", m_objeto);
    m_paginas->addWidget(cliente);
    m_paginas->addWidget(producto);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_guardar);
    auto* cerrar = makeButton("&Cerrar", "BotonCerrar", this);
    buttons->addWidget(cerrar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_paginas);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // activated is raised only by the user, so the setCurrentIndex in refresh does not call
    // TipoChange again.
    connect(m_tipo, &QComboBox::activated, this, [this](int i) { forward([this, i] { m_form.TipoChange(i); }); });
    connect(buscar, &QPushButton::clicked, this, [this] {
        commit();
        forward([this] { m_form.BotonBuscarClick(); });
    });
    // Enter in the key field clicks Buscar, so it also commits before searching.
    connect(m_clave, &QLineEdit::returnPressed, buscar, &QPushButton::click);
    connect(m_guardar, &QPushButton::clicked, this, [this] {
        commit();
        forward([this] { m_form.BotonGuardarClick(); });
    });
    connect(cerrar, &QPushButton::clicked, this, [this] { forward([this] { m_form.BotonCerrarClick(); }); });
}

void DatosFiscalesView::commit()
{
    // Spaces typed around a value are dropped, and the text is stored as UTF-8.
    auto text = [](QLineEdit* e) { return e->text().trimmed().toStdString(); };
    m_form.clave = text(m_clave);
    m_form.nombre = text(m_nombre);
    m_form.regimen = text(m_regimen);
    m_form.codigoPostal = text(m_cp);
    m_form.uso = text(m_uso);
    m_form.formaPago = text(m_forma);
    m_form.claveProdServ = text(m_prodServ);
    m_form.claveUnidad = text(m_unidad);
    m_form.objetoImp = text(m_objeto);
}

void DatosFiscalesView::refresh()
{
    DialogView::refresh();
    m_tipo->setCurrentIndex(m_form.tipo);
    // The page index follows tipo, so the page matches the combo.
    m_paginas->setCurrentIndex(m_form.tipo);
    m_clave->setText(qs(m_form.clave));
    m_descripcion->setText(qs(m_form.descripcion));
    m_nombre->setText(qs(m_form.nombre));
    m_regimen->setText(qs(m_form.regimen));
    m_cp->setText(qs(m_form.codigoPostal));
    m_uso->setText(qs(m_form.uso));
    m_forma->setText(qs(m_form.formaPago));
    m_prodServ->setText(qs(m_form.claveProdServ));
    m_unidad->setText(qs(m_form.claveUnidad));
    m_objeto->setText(qs(m_form.objetoImp));
    m_guardar->setEnabled(m_form.guardarHabilitado);
    // Without guardarHabilitado, both Guardar and every field on the pages are disabled, while the
    // key and Buscar stay usable.
    m_paginas->setEnabled(m_form.guardarHabilitado);
}

void registerCfdiViews(QtUi& ui)
{
    ui.registerView(shell::win::kDatosFiscales, viewOf<cfdi::TFormaDatosFiscales, DatosFiscalesView>());
}

} // namespace gui
