/*
 * Edits a page range for printing. Each keystroke in the two fields is written straight into the
 * window's primeraPagina and ultimaPagina. Aceptar is forwarded to AceptarClick, and Cancelar or
 * Escape reach the window as an Escape key. refresh writes the window's values back only where
 * they differ.
 */
#include "printviews.h"

#include "shell/keys.h"
#include "shell/qtui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

PrintRangeView::PrintRangeView(catalogues::TDialogoImprimir& window, QtUi& ui)
    : DialogView(window, ui), m_window(window)
{
    auto* form = new QFormLayout;
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("PrimeraPagina"));
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("UltimaPagina"));
    form->addRow(QStringLiteral("&De:"), m_from);
    form->addRow(QStringLiteral("&Hasta:"), m_to);

    auto* accept = new QPushButton(QStringLiteral("&Aceptar"), this);
    accept->setObjectName(QStringLiteral("BotonAceptar"));
    // As the default button, Aceptar is clicked by Enter in either field.
    accept->setDefault(true);
    QPushButton* cancel = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("BotonCancelar"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // textEdited, unlike textChanged, is not raised by refresh's setText, so the window's values
    // are not written back over themselves.
    connect(m_from, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.primeraPagina = ss(t); });
    connect(m_to, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.ultimaPagina = ss(t); });
    connect(accept, &QPushButton::clicked, this, [this] { forward([this] { m_window.AceptarClick(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    setMinimumWidth(320);
}

void PrintRangeView::refresh()
{
    DialogView::refresh();
    // Setting only on a difference keeps the cursor and selection of a field the user is typing
    // in.
    if (m_from->text() != qs(m_window.primeraPagina))
        m_from->setText(qs(m_window.primeraPagina));
    if (m_to->text() != qs(m_window.ultimaPagina))
        m_to->setText(qs(m_window.ultimaPagina));
    // The focus and select-all happen only when neither field has focus, so a refresh does not
    // jump away from the field being typed in.
    if (!m_from->hasFocus() && !m_to->hasFocus()) {
        m_from->setFocus();
        m_from->selectAll();
    }
}

void PrintRangeView::reject()
{
    // Sending Escape to the window's key handler makes cancel and the close button follow the
    // window's own Escape handling.
    forward([this] { m_window.FormKeyDown(vk::kEscape); });
}

} // namespace gui
