/*
 * Qt views for three currency windows: a grid of currency fields typed in place, a grid of daily
 * values with the month's averages under it, and a panel of totals by currency. Each view reads
 * its controller's public state in refresh() and hands clicks, keys and typed cells to the
 * controller through forward(). DivisaView raises m_filling while refresh() writes cells, so only
 * real typing reaches setCell. registerCurrencyViews maps each window name to the factory of its
 * view.
 */
#include "divisaviews.h"

#include "catalogues/gridmodel.h"
#include "shell/keycodes.h"
#include "shell/qtui.h"
#include "shell/windownames.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gui {

namespace {

// Cell editors take what their field of the currency file holds.
class CurrencyCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Line editors are capped at currencies::fieldWidth of their column; any other kind of editor
    // is returned untouched.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(currencies::fieldWidth(index.column()));
        return editor;
    }
};

} // namespace

// ---- Divisas ------------------------------------------------------------------------------------

DivisaView::DivisaView(currencies::TFormaDivisa& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    // The grid's size is fixed at creation; refresh() indexes titles, widths and rows by these
    // same two counts.
    m_grid = new QTableWidget(currencies::kCurrencyRows, currencies::kCurrencyFieldCount, this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setItemDelegate(new CurrencyCellDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* guardar = makeButton(QStringLiteral("&Guardar"), QStringLiteral("SpeedButton1"), this);
    QPushButton* salir = makeButton(QStringLiteral("&Salir"), QStringLiteral("BotonSalir"), this);
    buttons->addWidget(guardar);
    buttons->addWidget(salir);
    buttons->addStretch();
    layout->addLayout(buttons);

    // refresh() fills cells with setItem and setText, which emit itemChanged as well; without the
    // m_filling guard, every refresh would send each cell back to the controller as if it had been
    // typed.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        int row = item->row(), column = item->column();
        std::string text = ss(item->text());
        forward([&] { m_window.setCell(row, column, text); });
    });
    connect(guardar, &QPushButton::clicked, this, [this] {
        // A cell still being typed is handed over first.
        m_grid->setFocus();
        forward([this] { m_window.SpeedButton1Click(); });
    });
    connect(salir, &QPushButton::clicked, this, [this] { reject(); });
    // Escape in a cell's editor abandons the cell; in the grid itself it closes the window.
    onKeyDown(m_grid, [this](int key) {
        // Returning false lets every other key reach the grid; returning true consumes Escape.
        if (key != shell::key::kEscape)
            return false;
        reject();
        return true;
    });
    refresh();
    // The window width comes from the column widths that refresh() has just set, so refresh() must
    // run first. Example: a 30-pixel row header, a 1-pixel frame and seven columns of 60 give 30 +
    // 2 + 40 + 420 = 492.
    int width = m_grid->verticalHeader()->width() + 2 * m_grid->frameWidth() + 40;
    for (int c = 0; c < m_grid->columnCount(); ++c)
        width += m_grid->columnWidth(c);
    resize(width, 330);
}

void DivisaView::refresh()
{
    DialogView::refresh();
    // Cleared again at the end, after the last cell is written.
    m_filling = true;
    for (int c = 0; c < currencies::kCurrencyFieldCount; ++c) {
        auto column = static_cast<std::size_t>(c);
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(qs(m_window.titles[column])));
        // The widths were laid out for a smaller font: a little more room keeps them readable.
        m_grid->setColumnWidth(c, m_window.widths[column] * 3 / 2);
    }
    for (int r = 0; r < currencies::kCurrencyRows; ++r)
        for (int c = 0; c < currencies::kCurrencyFieldCount; ++c) {
            QString text = qs(m_window.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
            QTableWidgetItem* item = m_grid->item(r, c);
            // Items are created on the first fill only; later fills change text only where it
            // differs, so unchanged cells emit no itemChanged.
            if (!item)
                m_grid->setItem(r, c, new QTableWidgetItem(text));
            else if (item->text() != text)
                item->setText(text);
        }
    m_filling = false;
}

void DivisaView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    // Each time the window is shown, typing starts in the first cell.
    m_grid->setFocus();
    m_grid->setCurrentCell(0, 0);
}

void DivisaView::reject()
{
    // Closing goes through SalirClick; the dialog is not closed here.
    forward([this] { m_window.SalirClick(); });
}

// ---- Valor Diario de Divisas --------------------------------------------------------------------

DivisaDiariaView::DivisaDiariaView(currencies::TFormaDivisaDiaria& window, QtUi& ui)
    : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    // Values are typed in: Enter goes on to the next cell.
    m_grid = makeEntryGrid(window, *this, this, m_model);
    layout->addWidget(m_grid, 1);

    auto* averages = new QHBoxLayout;
    averages->addWidget(new QLabel(QStringLiteral("Promedio del Mes:"), this));
    // The labels are named Promedio1 to Promedio4, since k counts from 0.
    for (std::size_t k = 0; k < m_averages.size(); ++k) {
        m_averages[k] = new QLabel(this);
        m_averages[k]->setObjectName(QStringLiteral("Promedio%1").arg(k + 1));
        m_averages[k]->setMinimumWidth(110);
        averages->addWidget(m_averages[k]);
    }
    averages->addStretch();
    layout->addLayout(averages);

    auto* buttons = new QHBoxLayout;
    QPushButton* nuevo = makeButton(QStringLiteral("&Nuevo"), QStringLiteral("Nuevo"), this);
    QPushButton* actualiza = makeButton(QStringLiteral("&Actualiza"), QStringLiteral("BitBtn2"), this);
    QPushButton* historico = makeButton(QStringLiteral("&Ver Histórico"), QStringLiteral("BitBtn1"), this);
    QPushButton* mes = makeButton(QStringLiteral("&Promedio Mes"), QStringLiteral("Mes"), this);
    for (auto* b : {nuevo, actualiza, historico, mes})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(nuevo, &QPushButton::clicked, this, [this] {
        forward([this] { m_window.NuevoClick(); });
        // Typing starts in the first currency's pesos value.
        m_grid->setFocus();
        // makeEntryGrid filled m_model, which supplies this index.
        m_grid->setCurrentIndex(m_model->index(0, 2));
    });
    connect(actualiza, &QPushButton::clicked, this, [this] {
        // As in Divisas, focus moves to the grid before the command, so a cell still being typed
        // is handed over.
        m_grid->setFocus();
        forward([this] { m_window.BitBtn2Click(); });
    });
    connect(historico, &QPushButton::clicked, this, [this] { forward([this] { m_window.BitBtn1Click(); }); });
    connect(mes, &QPushButton::clicked, this, [this] { forward([this] { m_window.MesClick(); }); });
    connect(m_grid, &GridView::escapePressed, this, [this] { reject(); });
    // The window is never narrower than 560 pixels.
    resize(std::max(560, m_grid->fullWidth() + 40), 420);
}

void DivisaDiariaView::refresh()
{
    DialogView::refresh();
    m_grid->refresh();
    for (std::size_t k = 0; k < m_averages.size(); ++k) {
        const std::string& name = m_window.averageNames[k];
        const std::string& value = m_window.averages[k];
        // An empty value blanks the label; otherwise the name goes before the value when there is
        // one. Example: name "USD" and value "17.20" show "USD 17.20"; an empty name shows
        // "17.20".
        m_averages[k]->setText(value.empty() ? QString() : qs(name.empty() ? value : name + " " + value));
    }
}

void DivisaDiariaView::showEvent(QShowEvent* event)
{
    DialogView::showEvent(event);
    m_grid->setFocus();
}

void DivisaDiariaView::reject()
{
    // Escape from the grid and the dialog's own reject both end here.
    forward([this] { m_window.close(); });
}

// ---- Totales por Divisas ------------------------------------------------------------------------

TotalesView::TotalesView(currencies::TFormaTotales& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QGridLayout(this);
    for (std::size_t k = 0; k < m_captions.size(); ++k) {
        m_captions[k] = new QLabel(this);
        m_totals[k] = new QLabel(this);
        m_totals[k]->setObjectName(QStringLiteral("Total%1").arg(k + 1));
        m_totals[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_totals[k]->setMinimumWidth(140);
        layout->addWidget(m_captions[k], static_cast<int>(k), 0);
        layout->addWidget(m_totals[k], static_cast<int>(k), 1);
    }
    // Fills the captions and totals before the first show.
    refresh();
}

void TotalesView::refresh()
{
    DialogView::refresh();
    for (std::size_t k = 0; k < m_captions.size(); ++k) {
        // The controller's monedas and totales are read by the same index k, one caption and one
        // total per row.
        m_captions[k]->setText(qs(m_window.monedas[k]));
        m_totals[k]->setText(qs(m_window.totales[k]));
    }
}

void TotalesView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is sent to the controller as a key instead of going through the dialog's own
        // Escape handling.
        forward([this] { m_window.KeyDown(shell::key::kEscape); });
        return;
    }
    DialogView::keyPressEvent(event);
}

void TotalesView::reject()
{
    // Other ways of rejecting the dialog send the same Escape key, so every close path reaches
    // KeyDown.
    forward([this] { m_window.KeyDown(shell::key::kEscape); });
}

void registerCurrencyViews(QtUi& ui)
{
    ui.registerView(shell::win::kDivisa, viewOf<currencies::TFormaDivisa, DivisaView>());
    ui.registerView(shell::win::kDivisaDiaria, viewOf<currencies::TFormaDivisaDiaria, DivisaDiariaView>());
    ui.registerView(shell::win::kTotales, viewOf<currencies::TFormaTotales, TotalesView>());
}

} // namespace gui
