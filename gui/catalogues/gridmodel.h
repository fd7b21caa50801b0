#pragma once
// A table grid that never holds the whole table: the rows come from the window's GridRows, read
// through the cursor a chunk at a time as the person scrolls down (fetchMore) or up
// (fetchBefore, asked by GridView when the top is reached).
#include "catalogues/grid.h"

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

} // namespace gui
