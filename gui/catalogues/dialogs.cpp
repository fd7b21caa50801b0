#include "dialogs.h"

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
#include <QScreen>
#include <QVBoxLayout>

namespace views {

namespace keys = catalogues::keys;

namespace {
QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}
} // namespace

QuickSearchView::QuickSearchView(catalogues::TFormaBusqueda& window, QWidget* parent)
    : QDialog(parent), m_window(window)
{
    setObjectName(qs(window.className()));
    setWindowTitle(qs(window.caption));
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
    connect(m_byKey, &QRadioButton::toggled, this, [this](bool on) { m_window.porClave = on; });
    connect(m_text, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.texto = t.toStdString(); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { m_window.TextoKeyDown(keys::kEnter); });
    resize(360, sizeHint().height());
}

void QuickSearchView::refresh()
{
    m_text->setText(qs(m_window.texto));
    m_byKey->setChecked(m_window.porClave);
    m_byName->setChecked(!m_window.porClave);
}

void QuickSearchView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refresh();
    m_text->setFocus();
}

void QuickSearchView::reject()
{
    if (m_window.visible)
        m_window.cancel();
    QDialog::reject();
}

NonIndexedSearchView::NonIndexedSearchView(catalogues::TFormaBusquedaNoIndexada& window, QWidget* parent)
    : QDialog(parent), m_window(window)
{
    setObjectName(qs(window.className()));
    setWindowTitle(qs(window.caption));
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
    auto* buttons = new QDialogButtonBox(this);
    auto* aceptar = buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    auto* cancelar = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    aceptar->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(m_fields, &QListWidget::currentRowChanged, this, [this](int row) { m_window.Campo1Click(row); });
    connect(m_fields, &QListWidget::itemActivated, this, [this] { m_value->setFocus(); });
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.valor = t.toStdString(); });
    connect(m_value, &QLineEdit::returnPressed, this, [this] { m_window.ValorKeyDown(keys::kEnter); });
    connect(aceptar, &QPushButton::clicked, this, [this] { m_window.AceptarClick(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    resize(380, 420);
}

void NonIndexedSearchView::refresh()
{
    m_fields->clear();
    for (const auto& d : m_window.campo1)
        m_fields->addItem(qs(d));
    m_fields->setCurrentRow(m_window.selected);
    m_value->setText(qs(m_window.valor));
}

void NonIndexedSearchView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refresh();
    m_fields->setFocus();
}

void NonIndexedSearchView::reject()
{
    if (m_window.visible)
        m_window.CancelarClick();
    QDialog::reject();
}

DescribeView::DescribeView(catalogues::TFormaDescribe& window, QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), m_window(window)
{
    setObjectName(qs(window.className()));
    setWindowTitle(qs(window.caption));
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(qs(window.caption), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("Texto"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(280);
    m_text->setMaximumWidth(420);
    layout->addWidget(title);
    layout->addWidget(m_text);
}

void DescribeView::refresh()
{
    m_text->setText(qs(m_window.texto));
    adjustSize();
}

void DescribeView::showEvent(QShowEvent* event)
{
    refresh();
    move(QCursor::pos() + QPoint(8, 16));
    QFrame::showEvent(event);
    setFocus();
    grabKeyboard();
    grabMouse();
}

void DescribeView::keyPressEvent(QKeyEvent*)
{
    releaseKeyboard();
    releaseMouse();
    m_window.FormKeyDown(0);
}

void DescribeView::mousePressEvent(QMouseEvent*)
{
    releaseKeyboard();
    releaseMouse();
    m_window.FormClick();
}

} // namespace views
