/*
 * Works an electronic invoice or credit note. The user finds it by number, then generates it,
 * stamps pending ones, cancels it or adds a payment complement. Each of those commands and Buscar
 * first runs commit, which copies the fields into the controller, and then forwards the
 * controller's handler. Cerrar forwards without committing. refresh rebuilds every widget and the
 * pending list from the controller. The status and UUID are shown read-only. The password goes one
 * way: it is handed over and cleared, and never written back.
 */
#include "facturaelectronicaview.h"

#include "cfdi/facturaelectronica.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

FacturaElectronicaView::FacturaElectronicaView(cfdi::TFormaFacturaElectronica& controller, QtUi& ui)
    : DialogView(controller, ui), m_form(controller), m_tipo(new QComboBox(this)), m_numero(new QLineEdit(this)),
      m_generico(new QCheckBox(QString::fromUtf8("Público en general si faltan datos fiscales"), this)),
      m_estado(new QLabel(this)), m_uuid(new QLabel(this)), m_contrasena(new QLineEdit(this)),
      m_motivo(new QLineEdit(this)), m_sustituto(new QLineEdit(this)), m_monto(new QLineEdit(this)),
      m_fecha(new QLineEdit(this)), m_forma(new QLineEdit(this)), m_pendientes(new QListWidget(this))
{
    m_tipo->setObjectName("Tipo");
    m_tipo->addItems({"Factura", QString::fromUtf8("Nota de Crédito")});
    m_numero->setObjectName("EditNumero");
    m_numero->setMaxLength(10);
    m_generico->setObjectName("Generico");
    m_estado->setObjectName("Estado");
    m_uuid->setObjectName("UUID");
    // The UUID can be selected with the mouse to copy it, but not edited.
    m_uuid->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The password is typed here and never shown.
    m_contrasena->setObjectName("EditContrasena");
    m_contrasena->setEchoMode(QLineEdit::Password);
    m_motivo->setObjectName("EditMotivo");
    m_motivo->setMaxLength(2);
    m_sustituto->setObjectName("EditSustituto");
    m_sustituto->setMaxLength(36);
    m_monto->setObjectName("EditMontoPago");
    m_fecha->setObjectName("EditFechaPago");
    m_fecha->setMaxLength(10);
    m_forma->setObjectName("EditFormaPago");
    m_forma->setMaxLength(2);
    m_pendientes->setObjectName("Pendientes");

    auto* form = new QFormLayout;
    form->addRow("Documento:", m_tipo);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_numero);
    auto* buscar = makeButton("&Buscar", "BotonBuscar", this);
    numberRow->addWidget(buscar);
    form->addRow(QString::fromUtf8("Número:"), numberRow);
    form->addRow("", m_generico);
    form->addRow("Estado:", m_estado);
    form->addRow("Folio fiscal (UUID):", m_uuid);
    form->addRow(QString::fromUtf8("Contraseña del CSD:"), m_contrasena);
    form->addRow(QString::fromUtf8("Motivo de cancelación:"), m_motivo);
    form->addRow("UUID que lo sustituye:", m_sustituto);
    form->addRow("Pago recibido, importe:", m_monto);
    form->addRow("Fecha del pago:", m_fecha);
    form->addRow("Forma de pago:", m_forma);

    auto* buttons = new QHBoxLayout;
    auto* generar = makeButton("&Generar", "BotonGenerar", this);
    auto* timbrar = makeButton("&Timbrar pendientes", "BotonTimbrar", this);
    auto* cancelar = makeButton("Ca&ncelar CFDI", "BotonCancelar", this);
    auto* pago = makeButton("Complemento de &Pago", "BotonPago", this);
    auto* cerrar = makeButton("&Cerrar", "BotonCerrar", this);
    for (auto* b : {generar, timbrar, cancelar, pago, cerrar})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QString::fromUtf8("Por timbrar, rechazados y cancelaciones pendientes:"), this));
    layout->addWidget(m_pendientes);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    connect(m_tipo, &QComboBox::activated, this, [this](int i) { forward([this, i] { m_form.TipoChange(i); }); });
    // command turns a member-function pointer into a slot that commits and then forwards that
    // handler. The pointer is copied into each slot.
    auto command = [this](void (cfdi::TFormaFacturaElectronica::*handler)()) {
        return [this, handler] {
            commit();
            forward([this, handler] { (m_form.*handler)(); });
        };
    };
    connect(buscar, &QPushButton::clicked, this, command(&cfdi::TFormaFacturaElectronica::BotonBuscarClick));
    // Enter in the number field clicks Buscar and so takes the same commit path.
    connect(m_numero, &QLineEdit::returnPressed, buscar, &QPushButton::click);
    connect(generar, &QPushButton::clicked, this, command(&cfdi::TFormaFacturaElectronica::BotonGenerarClick));
    connect(timbrar, &QPushButton::clicked, this, command(&cfdi::TFormaFacturaElectronica::BotonTimbrarClick));
    connect(cancelar, &QPushButton::clicked, this, command(&cfdi::TFormaFacturaElectronica::BotonCancelarClick));
    connect(pago, &QPushButton::clicked, this, command(&cfdi::TFormaFacturaElectronica::BotonPagoClick));
    // Closing does not commit, so unsaved edits are not handed over.
    connect(cerrar, &QPushButton::clicked, this, [this] { forward([this] { m_form.BotonCerrarClick(); }); });
}

void FacturaElectronicaView::commit()
{
    m_form.numero = m_numero->text().trimmed().toStdString();
    m_form.generico = m_generico->isChecked();
    m_form.motivo = m_motivo->text().trimmed().toStdString();
    m_form.sustituto = m_sustituto->text().trimmed().toStdString();
    m_form.montoPago = m_monto->text().trimmed().toStdString();
    m_form.fechaPago = m_fecha->text().trimmed().toStdString();
    m_form.formaPago = m_forma->text().trimmed().toStdString();
    // An empty field leaves the controller's earlier password as it is.
    if (!m_contrasena->text().isEmpty()) {
        // The password is not trimmed, unlike the other fields, and the field is emptied as soon
        // as the value is handed over.
        m_form.contrasena = m_contrasena->text().toStdString();
        m_contrasena->clear();
    }
}

void FacturaElectronicaView::refresh()
{
    DialogView::refresh();
    m_tipo->setCurrentIndex(m_form.tipo);
    m_numero->setText(qs(m_form.numero));
    m_generico->setChecked(m_form.generico);
    m_estado->setText(qs(m_form.estado));
    m_uuid->setText(qs(m_form.uuid));
    m_motivo->setText(qs(m_form.motivo));
    m_sustituto->setText(qs(m_form.sustituto));
    m_monto->setText(qs(m_form.montoPago));
    m_fecha->setText(qs(m_form.fechaPago));
    m_forma->setText(qs(m_form.formaPago));
    // refresh never fills the password field itself. It only shows the placeholder when the
    // controller asks for a password.
    m_contrasena->setPlaceholderText(m_form.pideContrasena ? QString::fromUtf8("Escriba la contraseña") : QString());
    // The list is cleared and filled again on each refresh, so it always matches pendientes.
    m_pendientes->clear();
    for (const auto& line : m_form.pendientes)
        m_pendientes->addItem(qs(line));
}

} // namespace gui
