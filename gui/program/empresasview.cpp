/*
 * Binds the company screen's widgets to the fields of its TFormaEmpresas controller. Edits copy
 * the password and company number straight into the controller, while Enter in the password field,
 * a changed company number and the open button run controller handlers through forward. refresh
 * copies the controller's fields back, writing the password and number only when they differ. The
 * exit button closes this screen before the main window's exit handler is forwarded.
 */
#include "empresasview.h"
#include "program/windows.h"

#include "shell/keys.h"
#include "shell/qtui.h"

#include "program/empresas.h"
#include "program/principal.h"
#include "shell/registry.h"
#include "shell/session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gui {

EmpresasView::EmpresasView(program::TFormaEmpresas& controller, QtUi& ui)
    : DialogView(controller, ui), m_companies(controller), m_clave(new QLineEdit(this)), m_empresa(new QSpinBox(this)),
      m_rutainicio(new QLabel(this)), m_nombreEmpresa(new QLabel(this))
{
    m_clave->setObjectName("Clave");
    m_clave->setEchoMode(QLineEdit::Password);
    m_empresa->setObjectName("Empresa");
    // QSpinBox clamps any value set outside 1..999, including one written from the controller in
    // refresh.
    m_empresa->setRange(1, 999);
    // The company is read when the number is settled, not at every digit typed.
    m_empresa->setKeyboardTracking(false);
    m_rutainicio->setObjectName("Rutainicio");
    m_nombreEmpresa->setObjectName("NombreEmpresa");
    QFont bold = m_nombreEmpresa->font();
    bold.setBold(true);
    m_nombreEmpresa->setFont(bold);

    auto* form = new QFormLayout;
    form->addRow("&Empresa:", m_empresa);
    form->addRow("Nombre:", m_nombreEmpresa);
    form->addRow("Datos en:", m_rutainicio);
    form->addRow("&Clave:", m_clave);

    auto* abre = makeButton("&Abre Empresa", "Aceptar", this);
    auto* salir = makeButton("&Salir", "Salir", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(abre);
    buttons->addWidget(salir);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // textEdited fires only on user edits, not on the setText in refresh, so writing the
    // controller's password back does not echo into the controller again.
    connect(m_clave, &QLineEdit::textEdited, this, [this](const QString& text) { m_companies.clave = ss(text); });
    // Only Enter is passed to ClaveKeyDown; every other key returns false and is not forwarded.
    onKeyDown(m_clave, [this](int key) {
        if (key != vk::kEnter)
            return false;
        forward([this, key] { m_companies.ClaveKeyDown(key); });
        return true;
    });
    connect(m_empresa, &QSpinBox::valueChanged, this, [this](int value) {
        // A value the controller already holds does not rerun EmpresaChange.
        if (value == m_companies.empresa)
            return;
        m_companies.empresa = value;
        forward([this] { m_companies.EmpresaChange(); });
    });
    connect(abre, &QPushButton::clicked, this, [this] { forward([this] { m_companies.AceptarClick(); }); });
    connect(salir, &QPushButton::clicked, this, &EmpresasView::salir);
    m_clave->setFocus();
}

void EmpresasView::refresh()
{
    DialogView::refresh();
    // Comparing first avoids a setText that would reset the cursor on every refresh.
    if (m_clave->text() != qs(m_companies.clave))
        m_clave->setText(qs(m_companies.clave));
    if (m_empresa->value() != m_companies.empresa) {
        // Blocking valueChanged while the controller's number is written in keeps refresh from
        // calling EmpresaChange.
        QSignalBlocker quiet(m_empresa);
        m_empresa->setValue(m_companies.empresa);
    }
    m_rutainicio->setText(qs(m_companies.rutainicio));
    m_nombreEmpresa->setText(qs(m_companies.nombreEmpresa));
    // While selectKey is set, each refresh puts focus in the password field with its text
    // selected, so the next typing replaces it.
    if (m_companies.selectKey) {
        m_clave->setFocus();
        m_clave->selectAll();
    }
}

void EmpresasView::salir()
{
    // Ending the program from here is the main window's Exit command; the screen closes first
    // so that the program does not wait for it.
    reject();
    // main refers to the session's main window controller and stays valid after this dialog is
    // rejected.
    program::TFormaPrincipal& main = program::mainWindow(session());
    forward([&main] { main.Salir1Click(); });
}

} // namespace gui
