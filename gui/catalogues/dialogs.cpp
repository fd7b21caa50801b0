/*
 * Qt views of the small catalogue dialogs, each bound to its controller object. Each constructor
 * builds the widgets and wires their signals either straight to controller fields (typed text,
 * radio choice, list row) or through forward to controller handlers (Enter, Aceptar, Cancelar).
 * refresh copies the controller's state back into the widgets, writing a widget only when it
 * differs. Each reject override hands Escape and Cancelar to the controller instead of closing the
 * dialog itself. DescribeView is a top-level popup frame that places itself when shown and reports
 * its own hiding back to the controller.
 */
#include "dialogs.h"

#include "shell/keys.h"
#include "shell/qtui.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace gui {

namespace {
// "&Aceptar" and "&Cancelar" at the foot of a dialog; Cancelar rejects it. Returns Aceptar.
QPushButton* addAcceptCancel(QVBoxLayout* layout, QDialog* dialog)
{
    auto* buttons = new QHBoxLayout;
    QPushButton* aceptar = makeButton(QStringLiteral("&Aceptar"), QStringLiteral("BotonAceptar"), dialog);
    QPushButton* cancelar = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("BotonCancelar"), dialog);
    buttons->addStretch();
    buttons->addWidget(aceptar);
    buttons->addWidget(cancelar);
    layout->addLayout(buttons);
    // Cancelar calls the dialog's reject, which the views below override, so Cancelar and Escape
    // reach the controller by the same path.
    QObject::connect(cancelar, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
    // Aceptar is returned unconnected because each dialog calls a different controller handler for
    // it.
    return aceptar;
}
} // namespace

QuickSearchView::QuickSearchView(catalogues::TFormaBusqueda& window, QtUi& ui)
    : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Texto a buscar:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Texto"));
    label->setBuddy(m_text);
    layout->addWidget(label);
    layout->addWidget(m_text);
    auto* choice = new QGroupBox(QStringLiteral("Buscar"), this);
    auto* choiceLayout = new QHBoxLayout(choice);
    m_byKey = new QRadioButton(QStringLiteral("Por &Clave"), choice);
    m_byKey->setObjectName(QStringLiteral("Clave"));
    m_byName = new QRadioButton(QStringLiteral("Por &Nombre"), choice);
    m_byName->setObjectName(QStringLiteral("Nombre"));
    choiceLayout->addWidget(m_byKey);
    choiceLayout->addWidget(m_byName);
    layout->addWidget(choice);
    // The radio buttons only set porClave and run no handler; the choice takes effect when Enter
    // is pressed in the text.
    connect(m_byKey, &QRadioButton::clicked, this, [this] { m_window.porClave = true; });
    connect(m_byName, &QRadioButton::clicked, this, [this] { m_window.porClave = false; });
    // textEdited fires only on the person's typing, not on setText, so refresh writing the text
    // back does not feed it to the controller again.
    connect(m_text, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.texto = ss(t); });
    onKeyDown(m_text, [this](int key) {
        if (key != vk::kEnter)
            return false;
        forward([this] { m_window.TextoKeyDown(vk::kEnter); });
        return true;
    });
    setMinimumWidth(360);
}

void QuickSearchView::refresh()
{
    DialogView::refresh();
    // Comparing first avoids setText while typing, since setText moves the cursor to the end and
    // clears undo.
    if (m_text->text() != qs(m_window.texto))
        m_text->setText(qs(m_window.texto));
    // Both buttons are set from the one flag, so exactly one shows checked.
    m_byKey->setChecked(m_window.porClave);
    m_byName->setChecked(!m_window.porClave);
    m_text->setFocus();
}

void QuickSearchView::reject()
{
    // The base reject is not called, so whether the dialog closes is left to the controller's
    // cancel.
    forward([this] { m_window.cancel(); });
}

NonIndexedSearchView::NonIndexedSearchView(catalogues::TFormaBusquedaNoIndexada& window, QtUi& ui)
    : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    auto* fieldsLabel = new QLabel(QStringLiteral("&Campo:"), this);
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("Campo1"));
    fieldsLabel->setBuddy(m_fields);
    auto* valueLabel = new QLabel(QStringLiteral("&Valor:"), this);
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("Valor"));
    valueLabel->setBuddy(m_value);
    layout->addWidget(fieldsLabel);
    layout->addWidget(m_fields, 1);
    layout->addWidget(valueLabel);
    layout->addWidget(m_value);
    QPushButton* aceptar = addAcceptCancel(layout, this);
    // Rows are added in campo1 order, so the row number Campo1Click receives indexes campo1.
    for (const auto& d : window.campo1)
        m_fields->addItem(qs(d));
    // This also fires when refresh moves the row, handing the controller the row it already holds
    // as selected.
    connect(m_fields, &QListWidget::currentRowChanged, this, [this](int row) { m_window.Campo1Click(row); });
    // Activating a field (Enter or double click) moves focus to the value instead of accepting.
    connect(m_fields, &QListWidget::itemActivated, this, [this] { m_value->setFocus(); });
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.valor = ss(t); });
    onKeyDown(m_value, [this](int key) {
        if (key != vk::kEnter)
            return false;
        forward([this] { m_window.ValorKeyDown(vk::kEnter); });
        return true;
    });
    connect(aceptar, &QPushButton::clicked, this, [this] { forward([this] { m_window.AceptarClick(); }); });
    resize(400, 440);
    m_fields->setFocus();
}

void NonIndexedSearchView::refresh()
{
    DialogView::refresh();
    if (m_fields->currentRow() != m_window.selected)
        m_fields->setCurrentRow(m_window.selected);
    if (m_value->text() != qs(m_window.valor))
        m_value->setText(qs(m_window.valor));
}

void NonIndexedSearchView::reject()
{
    forward([this] { m_window.CancelarClick(); });
}

ChoiceView::ChoiceView(catalogues::TFormaEleccion& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Lista"));
    // Same order as choices, so ListaClick's row indexes choices.
    for (const auto& c : window.choices)
        m_list->addItem(qs(c));
    layout->addWidget(m_list, 1);
    QPushButton* aceptar = addAcceptCancel(layout, this);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_window.ListaClick(row); });
    // A double click accepts exactly as Aceptar does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { forward([this] { m_window.AceptarClick(); }); });
    // Enter goes to ListaKeyDown rather than AceptarClick; the controller decides what it does.
    onKeyDown(m_list, [this](int key) {
        if (key != vk::kEnter)
            return false;
        forward([this] { m_window.ListaKeyDown(vk::kEnter); });
        return true;
    });
    connect(aceptar, &QPushButton::clicked, this, [this] { forward([this] { m_window.AceptarClick(); }); });
    resize(240, 200);
    m_list->setFocus();
}

void ChoiceView::refresh()
{
    DialogView::refresh();
    if (m_list->currentRow() != m_window.itemIndex)
        m_list->setCurrentRow(m_window.itemIndex);
}

void ChoiceView::reject()
{
    forward([this] { m_window.CancelarClick(); });
}

DescribeView::DescribeView(catalogues::TFormaDescribe& window, QtUi& ui)
    : QFrame(ui.mainWidget(), Qt::Popup), View(window, ui), m_window(window)
{
    setObjectName(qs(window.className()));
    setWindowTitle(qs(window.caption));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    // Strong focus lets the popup receive the keys that keyPressEvent forwards.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(qs(window.caption), this);
    m_title->setObjectName(QStringLiteral("Titulo"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("Texto"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(280);
    m_text->setMaximumWidth(420);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
}

void DescribeView::refresh()
{
    m_text->setText(qs(m_window.texto));
    // adjustSize refits the popup to the new wrapped text, whose width is kept between 280 and
    // 420.
    adjustSize();
}

void DescribeView::showEvent(QShowEvent* event)
{
    // Beside the toolbar button the mouse pressed, or below the field F1 was pressed in.
    QPoint at = QCursor::pos() + QPoint(8, 16);
    QWidget* focus = QApplication::focusWidget();
    // When the cursor is not over a tool button and a line edit has focus, the popup goes under
    // the field's bottom-left corner: a 24-pixel-high field at global (100, 200) gives (100, 224).
    if (!qobject_cast<QToolButton*>(QApplication::widgetAt(QCursor::pos())) && qobject_cast<QLineEdit*>(focus))
        at = focus->mapToGlobal(QPoint(0, focus->height()));
    move(at);
    QFrame::showEvent(event);
}

void DescribeView::hideEvent(QHideEvent* event)
{
    // A popup also closes by itself on a click elsewhere.
    m_window.visible = false;
    QFrame::hideEvent(event);
}

void DescribeView::keyPressEvent(QKeyEvent*)
{
    // Every key reaches FormKeyDown as 0; which key it was is not passed on.
    forward([this] { m_window.FormKeyDown(0); });
}

void DescribeView::mousePressEvent(QMouseEvent*)
{
    forward([this] { m_window.FormClick(); });
}

} // namespace gui
