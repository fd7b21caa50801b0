/*
 * Shows the administrator key prompt: a password editor with accept and cancel buttons. Clicks on
 * either button, like Enter in the editor, are forwarded to TFormaAdministrador, while typing
 * copies the text into the controller's clave.
 */
#include "administradorview.h"

#include "shell/keys.h"

#include "program/administrador.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

AdministradorView::AdministradorView(program::TFormaAdministrador& controller, QtUi& ui)
    : DialogView(controller, ui), m_key(controller), m_clave(new QLineEdit(this))
{
    auto* prompt = new QLabel(QString::fromUtf8(program::TFormaAdministrador::kPrompt), this);
    prompt->setObjectName("Label1");
    auto* notice = new QLabel(QString::fromUtf8(program::TFormaAdministrador::kNotice), this);
    notice->setObjectName("Label2");
    notice->setWordWrap(true);
    m_clave->setObjectName("Clave");
    m_clave->setEchoMode(QLineEdit::Password);
    auto* accept = makeButton("&Aceptar", "BitBtn1", this);
    auto* cancel = makeButton("&Cancelar", "BitBtn2", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_clave);
    layout->addWidget(notice);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // textEdited fires only on user typing, so setText in refresh does not write back into the
    // controller.
    connect(m_clave, &QLineEdit::textEdited, this, [this](const QString& text) { m_key.clave = ss(text); });
    onKeyDown(m_clave, [this](int key) {
        // Only Enter is consumed and forwarded; other keys reach the editor as usual.
        if (key != vk::kEnter)
            return false;
        forward([this, key] { m_key.ClaveKeyDown(key); });
        return true;
    });
    connect(accept, &QPushButton::clicked, this, [this] { forward([this] { m_key.BitBtn1Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { forward([this] { m_key.BitBtn2Click(); }); });
}

void AdministradorView::refresh()
{
    DialogView::refresh();
    // The text is replaced only when it differs, which keeps the cursor in place during ordinary
    // refreshes.
    if (m_clave->text() != qs(m_key.clave))
        m_clave->setText(qs(m_key.clave));
    if (m_key.focusKey)
        m_clave->setFocus();
}

void AdministradorView::reject()
{
    // While the form is visible, cancelling runs its cancel handler; otherwise the dialog closes
    // the usual way.
    if (form().visible)
        forward([this] { m_key.BitBtn2Click(); });
    else
        DialogView::reject();
}

} // namespace gui
