/*
 * Presents a GridWindow's partly read rows to Qt's model/view classes and keeps the window and
 * view in step. GridModel reads rows and columns straight from window.rows(), and through
 * RowsAdded callbacks lets the window bracket each chunk it reads with beginInsertRows and
 * endInsertRows. A generation number tells sync whether the rows were only changed (repaint) or
 * replaced (reset). GridView follows the window's current row on refresh and reports the person's
 * moves back with selectRow; m_syncing keeps its own moves from echoing back.
 */
#include "gridmodel.h"

#include "shell/view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace gui {

GridModel::GridModel(catalogues::GridWindow& window, QObject* parent) : QAbstractTableModel(parent), m_window(window)
{
    // Taken now so a first sync with unreplaced rows only repaints.
    m_generation = m_window.rows().generation();
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : m_window.rows().size();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_window.rows().columns().size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_window.rows().size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return qs(m_window.rows().row(index.row()).cells.at(static_cast<std::size_t>(index.column())));
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    const auto& columns = m_window.rows().columns();
    if (section < 0 || section >= static_cast<int>(columns.size()))
        return {};
    return QString::fromUtf8(columns[static_cast<std::size_t>(section)].title);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // With no editable function set every cell is read only.
    if (index.isValid() && editable && editable(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !edit)
        return false;
    bool ok = edit(index.row(), index.column(), value.toString().toStdString());
    // The window may have re-read the row (a number shows with its decimals).
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return ok;
}

catalogues::RowsAdded GridModel::inserting()
{
    // The first callback gets the inclusive range of the new rows: 50 rows read after 100 give
    // (100, 149).
    return {[this](int first, int last) { beginInsertRows(QModelIndex(), first, last); }, [this] { endInsertRows(); }};
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    // Qt's views ask this when scrolled near the last row, which reads the next chunk.
    return !parent.isValid() && m_window.canFetchAfter();
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        m_window.fetchAfter(inserting());
}

int GridModel::fetchBefore()
{
    return m_window.fetchBefore(inserting());
}

void GridModel::sync()
{
    // Same generation: rows were not replaced, so only repaint, keeping selection and scroll; an
    // empty table emits nothing.
    if (m_generation == m_window.rows().generation()) {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    // A new generation resets the model, which drops the view's selection and scroll position.
    beginResetModel();
    m_generation = m_window.rows().generation();
    endResetModel();
}

namespace {
// Cell editors take no more characters than the cell's field holds, so nothing typed is cut
// without a word when it is stored.
class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(catalogues::GridWindow& window, QObject* parent) : QStyledItemDelegate(parent), m_window(window) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            if (int width = m_window.cellWidth(index.column()); width > 0)
                line->setMaxLength(width);
        return editor;
    }

private:
    catalogues::GridWindow& m_window;
};
} // namespace

GridView::GridView(catalogues::GridWindow& window, GridModel& model, QWidget* parent)
    : QTableView(parent), m_window(window), m_model(model)
{
    setModel(&model);
    setItemDelegate(new CellDelegate(window, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start editing an editable cell directly.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    // Grids over tables are data grids: Enter picks and Down moves, as they always did.
    setProperty("kaldexDataGrid", true);
    int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const auto& columns = window.rows().columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        setColumnWidth(static_cast<int>(c), std::max(60, columns[c].width * charWidth * 3 / 4 + 12));
    horizontalHeader()->setStretchLastSection(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &GridView::topReached);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // During refresh the view moves itself to the window's row; m_syncing keeps that from
        // being sent back.
        if (!m_syncing && current.isValid())
            m_window.selectRow(current.row());
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // On an editable cell a double click opens the editor instead of choosing the row.
        if (!(m_model.flags(index) & Qt::ItemIsEditable))
            emit rowChosen();
    });
}

void GridView::refresh()
{
    // A cell being typed into is left alone: it is the one handing its text to the window.
    if (state() == QAbstractItemView::EditingState)
        return;
    m_syncing = true;
    m_model.sync();
    // With no current record the view's current cell is left as it is.
    int row = m_window.currentRow();
    if (row >= 0) {
        QModelIndex current = currentIndex();
        // Keeps the column the person was in.
        int column = current.isValid() ? current.column() : 0;
        setCurrentIndex(m_model.index(row, column));
        scrollTo(m_model.index(row, column));
    }
    m_syncing = false;
}

int GridView::fullWidth() const
{
    // Header length plus the frame on both sides plus room for the vertical scroll bar.
    return horizontalHeader()->length() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void GridView::topReached(int value)
{
    if (value != verticalScrollBar()->minimum() || m_syncing)
        return;
    // The top visible row is noted before rows are inserted above it: with top row 0 and 40 rows
    // added, row 40 is scrolled back to the top so the view does not jump.
    QModelIndex top = indexAt(QPoint(0, 0));
    int added = m_model.fetchBefore();
    if (added > 0 && top.isValid()) {
        // Set so the scroll made here is not handled again as reaching the top.
        m_syncing = true;
        scrollTo(m_model.index(top.row() + added, 0), QAbstractItemView::PositionAtTop);
        m_syncing = false;
    }
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState) {
        // Enter and Escape belong to the editor while a cell is being edited.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit rowChosen();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            emit escapePressed();
            return;
        }
        // fetchBefore runs only on Up in row 0; inserted rows shift the current index down by
        // their count, so the base Up lands on the last row just read.
        if (event->key() == Qt::Key_Up && currentIndex().row() == 0 && m_model.fetchBefore() > 0) {
            // The rows above were read: step onto the one just above.
            QTableView::keyPressEvent(event);
            return;
        }
        if (event->key() == Qt::Key_Home && event->modifiers() & Qt::ControlModifier) {
            // The window jumps to its first row; refresh then shows it, resetting the model if the
            // rows were replaced.
            m_window.firstRow();
            refresh();
            return;
        }
        if (event->key() == Qt::Key_End && event->modifiers() & Qt::ControlModifier) {
            m_window.lastRow();
            refresh();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace gui
