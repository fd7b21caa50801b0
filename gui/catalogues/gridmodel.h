#pragma once
// A table grid that never holds the whole table: the rows come from the window's GridRows, read
// through the cursor a chunk at a time as the person scrolls down (fetchMore) or up
// (fetchBefore, asked by GridView when the top is reached).
#include "catalogues/grid.h"
#include "shell/view.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>

namespace gui {

class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(catalogues::GridWindow& window, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Reads rows before the first one; returns how many came.
    int fetchBefore();
    // Starts over when the window replaced its rows (a search jumped elsewhere).
    void sync();
    // Which cells the person may type into, and what typing does (nothing set: read only).
    std::function<bool(int row, int column)> editable;
    std::function<bool(int row, int column, const std::string& text)> edit;

private:
    // The window's paging tells the model of the rows it adds.
    catalogues::RowsAdded inserting();

    catalogues::GridWindow& m_window;
    int m_generation = -1;
};

// The grid view over a GridModel: reads earlier rows when scrolled to the top, follows the
// window's current record, and tells the window which row the person moved to.
class GridView : public QTableView
{
    Q_OBJECT
public:
    GridView(catalogues::GridWindow& window, GridModel& model, QWidget* parent = nullptr);
    // Shows the window's rows and selects its current record.
    void refresh();
    // The width that shows every column whole, frame and scroll bar included.
    int fullWidth() const;

signals:
    void rowChosen(); // Enter or a double click
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void topReached(int value);

    catalogues::GridWindow& m_window;
    GridModel& m_model;
    bool m_syncing = false;
};

// A grid the person types into, as every data-entry window has one: the window says which cells
// take input (cellEditable, by column or by row and column) and takes each typed value through
// the view (setCell; false refuses it and its message shows). Enter goes on to the next cell
// instead of choosing the row.
template <typename Window> GridView* makeEntryGrid(Window& window, View& view, QWidget* parent, GridModel*& model)
{
    model = new GridModel(window, parent);
    if constexpr (requires { window.cellEditable(0, 0); })
        model->editable = [&window](int row, int column) { return window.cellEditable(row, column); };
    else
        model->editable = [&window](int, int column) { return window.cellEditable(column); };
    model->edit = [&window, &view](int row, int column, const std::string& text) {
        bool ok = false;
        view.forward([&] { ok = window.setCell(row, column, text); });
        return ok;
    };
    auto* grid = new GridView(window, *model, parent);
    grid->setObjectName(QStringLiteral("Rejilla"));
    grid->setProperty("kaldexDataGrid", false);
    return grid;
}

} // namespace gui
