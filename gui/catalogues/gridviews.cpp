#include "gridviews.h"

#include "gridmodel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace views {

namespace {
QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}
} // namespace

LookupView::LookupView(catalogues::LookupWindow& window, QWidget* parent)
    : QDialog(parent), m_window(window), m_customers(dynamic_cast<catalogues::TFormaConClientes*>(&window))
{
    setObjectName(qs(window.className()));
    setWindowTitle(qs(window.caption));
    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Buscar:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Busca"));
    label->setBuddy(m_search);
    searchRow->addWidget(label);
    searchRow->addWidget(m_search, 1);
    layout->addLayout(searchRow);

    m_model = new GridModel(window, this);
    m_grid = new GridView(window, *m_model, this);
    m_grid->setObjectName(QStringLiteral("Rejilla"));
    layout->addWidget(m_grid, 1);
    if (m_customers) {
        m_model->editable = [this](int row, int column) { return m_customers->cellEditable(row, column); };
        m_model->edit = [this](int, int column, const std::string& text) { return m_customers->setCell(column, text); };
        auto* buttons = new QHBoxLayout;
        struct Button
        {
            const char* name;
            const char* caption;
            void (catalogues::TFormaConClientes::*handler)();
        } list[] = {{"BotonNuevo", "&Nuevo", &catalogues::TFormaConClientes::BotonNuevoClick},
                    {"BotonCambios", "&Cambios", &catalogues::TFormaConClientes::BotonCambiosClick},
                    {"BotonGuardar", "&Guardar", &catalogues::TFormaConClientes::BotonGuardarClick}};
        for (const auto& b : list) {
            auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
            button->setObjectName(QString::fromUtf8(b.name));
            button->setAutoDefault(false);
            auto handler = b.handler;
            connect(button, &QPushButton::clicked, this, [this, handler] {
                run([this, handler] { (m_customers->*handler)(); });
                if (m_customers->editing())
                    m_grid->setFocus();
            });
            buttons->addWidget(button);
            m_editButtons.push_back(button);
        }
        buttons->addStretch();
        layout->addLayout(buttons);
    }

    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { run([this, text] { m_window.BuscaChange(text.toStdString()); }); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { run([this] { m_window.pick(); }); });
    m_search->installEventFilter(this);
    connect(m_grid, &GridView::rowChosen, this, [this] {
        if (m_customers && m_customers->editing())
            run([this] { m_customers->BotonGuardarClick(); });
        else
            run([this] { m_window.pick(); });
    });
    connect(m_grid, &GridView::escapePressed, this, [this] { reject(); });
    resize(760, 420);
}

bool LookupView::eventFilter(QObject* watched, QEvent* event)
{
    // Down or Page Down in the search box goes on into the grid.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_PageDown) {
            m_grid->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LookupView::run(const std::function<void()>& command)
{
    command();
    refresh();
}

void LookupView::refresh()
{
    m_grid->refresh();
    if (m_customers) {
        bool editing = m_customers->editing();
        m_editButtons[0]->setEnabled(!editing);
        m_editButtons[1]->setEnabled(!editing);
        m_editButtons[2]->setEnabled(editing);
        m_search->setEnabled(!editing);
    }
}

void LookupView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_search->clear();
    refresh();
    m_search->setFocus();
}

void LookupView::reject()
{
    if (m_customers && m_customers->editing()) {
        run([this] { m_customers->cancelEdit(); });
        return;
    }
    if (m_window.visible)
        m_window.cancel();
    QDialog::reject();
}

ContactsView::ContactsView(catalogues::ContactsWindow& window, QWidget* parent) : QDialog(parent), m_window(window)
{
    setObjectName(qs(window.className()));
    setWindowTitle(qs(window.caption));
    auto* layout = new QVBoxLayout(this);
    m_model = new GridModel(window, this);
    m_model->editable = [&window](int, int column) { return window.cellEditable(column); };
    m_model->edit = [this](int row, int column, const std::string& text) {
        return m_window.setCell(row, column, text);
    };
    m_grid = new GridView(window, *m_model, this);
    m_grid->setObjectName(QStringLiteral("Rejilla"));
    layout->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    auto* nuevo = new QPushButton(QStringLiteral("&Nuevo"), this);
    nuevo->setObjectName(QStringLiteral("BotonNuevo"));
    auto* eliminar = new QPushButton(QStringLiteral("&Eliminar"), this);
    eliminar->setObjectName(QStringLiteral("BotonEliminar"));
    auto* cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BotonCerrar"));
    for (auto* b : {nuevo, eliminar, cerrar}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(nuevo, &QPushButton::clicked, this, [this] {
        run([this] { m_window.NuevoClick(); });
        m_grid->setFocus();
        m_grid->setCurrentIndex(m_model->index(m_window.currentRow(), 1));
        m_grid->edit(m_grid->currentIndex());
    });
    connect(eliminar, &QPushButton::clicked, this, [this] { run([this] { m_window.EliminarClick(); }); });
    connect(cerrar, &QPushButton::clicked, this, [this] { m_window.close(); });
    connect(m_grid, &GridView::escapePressed, this, [this] { m_window.close(); });
    resize(760, 360);
}

void ContactsView::run(const std::function<void()>& command)
{
    command();
    refresh();
}

void ContactsView::refresh()
{
    setWindowTitle(qs(m_window.caption) + QStringLiteral(" - ") + qs(m_window.key));
    m_grid->refresh();
}

void ContactsView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refresh();
    m_grid->setFocus();
}

} // namespace views
