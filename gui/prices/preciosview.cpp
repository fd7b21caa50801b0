/*
 * Shows the inventory price window, bound to a TFormaPreciosInventario: one editor per price
 * amount, a flat button that switches amounts between money and percentage, a grid of filter
 * conditions and a progress bar. Edits go to the controller as they finish. refresh() copies the
 * controller back into the widgets, and while it does so m_filling keeps the widgets' own change
 * signals from echoing those writes back. The grid is rebuilt only when the controller's rows
 * differ from what is shown.
 */
#include "preciosview.h"

#include "shell/keycodes.h"
#include "shell/qtui.h"
#include "shell/windownames.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gui {

namespace {
// Only the condition and value columns are compared when refresh decides whether to rebuild the
// grid.
constexpr int kOperatorColumn = 2;
constexpr int kValueColumn = 3;
} // namespace

PreciosView::PreciosView(prices::TFormaPreciosInventario& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    auto* amounts = new QHBoxLayout;
    m_label3 = makeButton(QString(), QStringLiteral("Label3"), this);
    m_label3->setFlat(true);
    m_label3->setToolTip(QStringLiteral("Cambia entre monto y porcentaje"));
    amounts->addWidget(m_label3);
    for (int i = 0; i < prices::kPriceCount; ++i) {
        auto* label = new QLabel(QString::number(i + 1), this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Monto%1").arg(i + 1));
        edit->setMaximumWidth(90);
        edit->setToolTip(QString::fromLatin1(prices::kPriceFields[static_cast<std::size_t>(i)]));
        label->setBuddy(edit);
        amounts->addWidget(label);
        amounts->addWidget(edit);
        m_montos[static_cast<std::size_t>(i)] = edit;
        // Runs when an amount editor loses focus or Enter is pressed. Nothing is sent while
        // refresh is filling, or when the text already equals the controller's amount.
        connect(edit, &QLineEdit::editingFinished, this, [this, i, edit] {
            if (m_filling || ss(edit->text()) == m_window.montos[static_cast<std::size_t>(i)])
                return;
            bool ok = false;
            // The controller decides whether the amount is accepted; a refusal leaves the text
            // selected and focused so it can be corrected.
            forward([&] { ok = m_window.setMonto(i, ss(edit->text())); });
            if (!ok) {
                edit->setText(edit->text()); // kept as typed, to correct
                edit->selectAll();
                edit->setFocus();
            }
        });
    }
    amounts->addStretch();
    layout->addLayout(amounts);

    // The five columns mirror a ConditionRow: key, description, operator, value and type; the key
    // and type columns stay hidden.
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("TablaFiltros"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Clave"), QStringLiteral("Campo"), QStringLiteral("Condición"), QStringLiteral("Valor"), {}});
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnHidden(4, true);
    m_grid->setColumnWidth(1, 260);
    m_grid->setColumnWidth(kOperatorColumn, 90);
    m_grid->setColumnWidth(kValueColumn, 160);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid, 1);
    // setItem in fillGrid emits itemChanged, so changes made during refresh are ignored rather
    // than sent back as edits.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        int row = item->row(), column = item->column();
        std::string text = ss(item->text());
        forward([&] { m_window.setCell(row, column, text); });
    });

    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("BarraProgreso"));
    m_barra->setRange(0, 100);
    layout->addWidget(m_barra);

    auto* buttons = new QHBoxLayout;
    QPushButton* actualizar = makeButton(QStringLiteral("&Actualizar"), QStringLiteral("BitBtn1"), this);
    QPushButton* cancelar = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("BitBtn2"), this);
    buttons->addStretch();
    buttons->addWidget(actualizar);
    buttons->addWidget(cancelar);
    layout->addLayout(buttons);

    connect(m_label3, &QPushButton::clicked, this, [this] { forward([this] { m_window.Label3Click(); }); });
    connect(actualizar, &QPushButton::clicked, this, [this] {
        // What is still being typed (a cell, an amount) is handed over before the change runs.
        m_grid->setFocus();
        // A refused amount stops the update before BitBtn1Click runs.
        if (commitAmounts())
            forward([this] { m_window.BitBtn1Click(); });
    });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    // Escape in a cell's editor abandons the cell; in the grid itself it closes the window.
    onKeyDown(m_grid, [this](int key) {
        if (key != shell::key::kEscape)
            return false;
        reject();
        return true;
    });
    resize(640, 560);
}

// Sends each amount whose text differs from the controller's and stops at the first one refused,
// leaving any later amounts unsent.
bool PreciosView::commitAmounts()
{
    for (int i = 0; i < prices::kPriceCount; ++i) {
        QLineEdit* edit = m_montos[static_cast<std::size_t>(i)];
        if (ss(edit->text()) == m_window.montos[static_cast<std::size_t>(i)])
            continue;
        bool ok = false;
        forward([&] { ok = m_window.setMonto(i, ss(edit->text())); });
        if (!ok) {
            edit->selectAll();
            edit->setFocus();
            return false;
        }
    }
    return true;
}

void PreciosView::fillGrid()
{
    // Every item is recreated, which discards any cell editor in progress; refresh calls this only
    // when the rows changed.
    m_grid->setRowCount(static_cast<int>(m_window.filas.size()));
    for (std::size_t r = 0; r < m_window.filas.size(); ++r) {
        const prices::ConditionRow& f = m_window.filas[r];
        const QString cells[] = {qs(f.field), qs(f.description), qs(f.op), qs(f.value), qs(f.type)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Read-only columns lose the editable flag, so AllEditTriggers applies only to the
            // cells the controller allows.
            if (!prices::TFormaPreciosInventario::cellEditable(c))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(static_cast<int>(r), c, item);
        }
    }
}

void PreciosView::refresh()
{
    DialogView::refresh();
    m_filling = true;
    m_label3->setText(qs(m_window.label3()));
    // An amount editor that has focus keeps its text unless that text is empty, so a refresh in
    // mid-edit does not overwrite what is being typed.
    for (std::size_t i = 0; i < m_montos.size(); ++i)
        if (!m_montos[i]->hasFocus() || m_montos[i]->text().isEmpty())
            m_montos[i]->setText(qs(m_window.montos[i]));
    // The rows are built when the window was filled; typing only changes the controller's cells.
    bool refilled = m_rowsShown != m_window.filas.size();
    for (std::size_t r = 0; !refilled && r < m_window.filas.size(); ++r) {
        const QTableWidgetItem* op = m_grid->item(static_cast<int>(r), kOperatorColumn);
        const QTableWidgetItem* value = m_grid->item(static_cast<int>(r), kValueColumn);
        refilled =
            !op || !value || ss(op->text()) != m_window.filas[r].op || ss(value->text()) != m_window.filas[r].value;
    }
    if (refilled) {
        fillGrid();
        m_rowsShown = m_window.filas.size();
    }
    m_barra->setValue(m_window.barraProgreso);
    m_filling = false;
}

void PreciosView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    // The first amount takes focus with its text selected, so typing replaces it.
    m_montos[0]->setFocus();
    m_montos[0]->selectAll();
}

void PreciosView::reject()
{
    // Cancelling goes through the controller's cancel handler rather than closing the dialog
    // directly.
    forward([this] { m_window.BitBtn2Click(); });
}

void registerPriceViews(QtUi& ui)
{
    ui.registerView(shell::win::kPreciosInventario, viewOf<prices::TFormaPreciosInventario, PreciosView>());
}

} // namespace gui
