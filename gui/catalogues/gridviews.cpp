/*
 * Builds the Qt dialogs for the grid windows: a lookup with a search box over a grid, and a
 * contacts list typed into an entry grid. Commands go to the window through forward, and refresh
 * reads the window's state back into the widgets. A LookupView whose window is a TFormaConClientes
 * also gets in-place cell editing and the Nuevo, Cambios and Guardar buttons. The enabled state of
 * those buttons follows the window's editing(). Both dialogs size their width with fittingWidth.
 */
#include "gridviews.h"

#include "gridmodel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace gui {

namespace {
// Wide enough to show every column of the grid whole, within the screen.
int fittingWidth(const QWidget& dialog, const GridView& grid)
{
    // The margins count because the grid sits inside the dialog's layout.
    QMargins margins = dialog.layout()->contentsMargins();
    int wanted = grid.fullWidth() + margins.left() + margins.right();
    int screen = dialog.screen()->availableGeometry().width();
    // The upper bound is kept at 480 or more, since std::clamp needs low <= high. For example, a
    // 900-wide grid with 9+9 margins on a 1920 screen gives 918, but on a 500 screen the bound is
    // 480 and so is the result.
    return std::clamp(wanted, 480, std::max(480, screen - 40));
}
} // namespace

LookupView::LookupView(catalogues::LookupWindow& window, QtUi& ui)
    : DialogView(window, ui), m_window(window), m_customers(dynamic_cast<catalogues::TFormaConClientes*>(&window))
{
    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Buscar:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Busca"));
    // The filter sends the search box's keys through eventFilter first, so Enter and Down can be
    // handled there.
    m_search->installEventFilter(this);
    // The buddy lets the label's accelerator move focus into the search box.
    label->setBuddy(m_search);
    searchRow->addWidget(label);
    searchRow->addWidget(m_search, 1);
    layout->addLayout(searchRow);

    m_model = new GridModel(window, this);
    m_grid = new GridView(window, *m_model, this);
    m_grid->setObjectName(QStringLiteral("Rejilla"));
    layout->addWidget(m_grid, 1);
    if (m_customers) {
        // The model gets these callbacks only for the customer lookup. The row argument is
        // dropped, because setCell takes just the column and text.
        m_model->editable = [this](int row, int column) { return m_customers->cellEditable(row, column); };
        m_model->edit = [this](int, int column, const std::string& text) {
            bool ok = false;
            // ok stays false unless the forwarded call runs and setCell reports success.
            forward([&] { ok = m_customers->setCell(column, text); });
            return ok;
        };
        auto* buttons = new QHBoxLayout;
        // The order of this table gives m_editButtons its indices: 0 Nuevo, 1 Cambios, 2 Guardar,
        // which refresh relies on.
        struct Button
        {
            const char* name;
            const char* caption;
            void (catalogues::TFormaConClientes::*handler)();
        } list[] = {{"BotonNuevo", "&Nuevo", &catalogues::TFormaConClientes::BotonNuevoClick},
                    {"BotonCambios", "&Cambios", &catalogues::TFormaConClientes::BotonCambiosClick},
                    {"BotonGuardar", "&Guardar", &catalogues::TFormaConClientes::BotonGuardarClick}};
        for (const auto& b : list) {
            QPushButton* button = makeButton(QString::fromUtf8(b.caption), QString::fromUtf8(b.name), this);
            // The member pointer is copied out because list is a local array that ends with the
            // constructor, while the slot outlives it.
            auto handler = b.handler;
            connect(button, &QPushButton::clicked, this, [this, handler] {
                // Bound, not a lambda within this lambda: GCC 12's UBSan misreads that nesting.
                forward(std::bind(handler, m_customers));
                // After each command the focus returns to the grid.
                m_grid->setFocus();
            });
            buttons->addWidget(button);
            m_editButtons.push_back(button);
        }
        buttons->addStretch();
        layout->addLayout(buttons);
    }

    // textEdited fires only on typing, not on the setText in showEvent, so restoring busca does
    // not echo back into BuscaChange.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { forward([this, text] { m_window.BuscaChange(ss(text)); }); });
    connect(m_grid, &GridView::rowChosen, this, [this] {
        // While a customer is being edited, choosing a row saves it instead of picking it.
        if (m_customers && m_customers->editing())
            forward([this] { m_customers->BotonGuardarClick(); });
        else
            forward([this] { m_window.pick(); });
    });
    connect(m_grid, &GridView::escapePressed, this, [this] { reject(); });
    resize(fittingWidth(*this, *m_grid), 440);
}

void LookupView::refresh()
{
    DialogView::refresh();
    m_grid->refresh();
    if (m_customers) {
        bool editing = m_customers->editing();
        // While editing, only Guardar is enabled and the search box is locked. Otherwise Nuevo and
        // Cambios are enabled and Guardar is not.
        m_editButtons[0]->setEnabled(!editing);
        m_editButtons[1]->setEnabled(!editing);
        m_editButtons[2]->setEnabled(editing);
        m_search->setEnabled(!editing);
    }
}

void LookupView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    // The search text comes from the window each time the dialog is shown, and setText does not
    // emit textEdited.
    m_search->setText(qs(m_window.busca));
    m_search->setFocus();
}

bool LookupView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        // Enter picks straight from the search box, and returning true stops the key from reaching
        // the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            forward([this] { m_window.pick(); });
            return true;
        }
        // Down or Page Down in the search box goes on into the grid.
        if (key == Qt::Key_Down || key == Qt::Key_PageDown) {
            m_grid->setFocus();
            return true;
        }
    }
    return DialogView::eventFilter(watched, event);
}

void LookupView::reject()
{
    // Escape during an edit only cancels the edit and leaves the dialog open. QDialog::reject is
    // not called on either path.
    if (m_customers && m_customers->editing()) {
        forward([this] { m_customers->cancelEdit(); });
        return;
    }
    forward([this] { m_window.cancel(); });
}

ContactsView::ContactsView(catalogues::ContactsWindow& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    // Contacts are typed in: Enter goes on to the next column, as in every data-entry grid.
    m_grid = makeEntryGrid(window, *this, this, m_model);
    layout->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* nuevo = makeButton(QStringLiteral("&Nuevo"), QStringLiteral("BotonNuevo"), this);
    QPushButton* eliminar = makeButton(QStringLiteral("&Eliminar"), QStringLiteral("BotonEliminar"), this);
    QPushButton* cerrar = makeButton(QStringLiteral("&Cerrar"), QStringLiteral("BotonCerrar"), this);
    for (auto* b : {nuevo, eliminar, cerrar})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(nuevo, &QPushButton::clicked, this, [this] {
        forward([this] { m_window.NuevoClick(); });
        // Typing starts in the contact's name.
        m_grid->setFocus();
        // The row is read after NuevoClick, so the editor opens on whatever row the window makes
        // current after adding.
        QModelIndex name = m_model->index(m_window.currentRow(), 1);
        m_grid->setCurrentIndex(name);
        m_grid->edit(name);
    });
    connect(eliminar, &QPushButton::clicked, this, [this] { forward([this] { m_window.EliminarClick(); }); });
    connect(cerrar, &QPushButton::clicked, this, [this] { forward([this] { m_window.close(); }); });
    connect(m_grid, &GridView::escapePressed, this, [this] { reject(); });
    resize(fittingWidth(*this, *m_grid), 380);
}

void ContactsView::refresh()
{
    DialogView::refresh();
    // The title becomes the window's caption, then " - ", then its key.
    setWindowTitle(qs(m_window.caption) + QStringLiteral(" - ") + qs(m_window.key));
    m_grid->refresh();
}

void ContactsView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    m_grid->setFocus();
}

void ContactsView::reject()
{
    // Escape closes the contacts list the same way as Cerrar does.
    forward([this] { m_window.close(); });
}

} // namespace gui
