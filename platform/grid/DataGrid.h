#pragma once

#include "GridColumn.h"
#include "GridExport.h"
#include "GridHeaderHost.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class GridDelegate;
class GridHeaderActions;
class GridModel;
class GridSortProxy;
class GridStyle;
class GridTableView;
class GroupByBox;
class GroupingProxyModel;
class QTableView;

namespace db {
class DataSet;
class DataSource;
}

/// An editable grid over a data source (the role of a grid control with one database table view).
///
/// The columns come from the form (`columnTexts`, see GridColumn) and share the view's width in
/// proportion to their designed widths (`columnAutoWidth`); columns that are not sizable keep
/// their width. Only a vertical scroll bar is shown. The focused row is the data set's current
/// record: moving the focus posts a changed record, and when the data set refuses the post
/// (a conflict, a value the database rejects) the error goes to the default error handler while
/// the focus and the user's edit stay where they were.
///
/// A click focuses a cell; a click on the focused cell, a double click, F2, Enter or typing opens
/// its editor. Insert adds a record, Ctrl+Delete deletes the focused one after asking, Escape
/// drops the changes of the record. The switches `inserting`, `editing` and `deleting` allow
/// each kind of change (all on by default).
///
/// With `sortable` on, a click on a header sorts by that column (again: the other way round;
/// Ctrl+click: the data set's order again). With `groupByBoxVisible` on, the group-by box above the
/// view groups the records by the columns whose headers are dragged onto it (several nest);
/// group rows expand and collapse with a click, Right and Left. The header's context menu does
/// the same. Hidden columns are offered for neither.
///
///     grid->setDataSource(personsSource);
///     grid->setStyles(cxStyle2, cxStyle3, cxStyle1);   // background, even rows, odd rows
///     grid->setDeleting(false);                         // rights of the user
class DataGrid : public QWidget, private GridHeaderHost
{
    Q_OBJECT
    Q_PROPERTY(QStringList columnTexts READ columnTexts WRITE setColumnTexts)
    Q_PROPERTY(QString viewName READ viewName WRITE setViewName)
    Q_PROPERTY(bool inserting READ inserting WRITE setInserting)
    Q_PROPERTY(bool editing READ editing WRITE setEditing)
    Q_PROPERTY(bool deleting READ deleting WRITE setDeleting)
    Q_PROPERTY(bool columnAutoWidth READ columnAutoWidth WRITE setColumnAutoWidth)
    Q_PROPERTY(bool sortable READ sortable WRITE setSortable)
    Q_PROPERTY(bool groupByBoxVisible READ groupByBoxVisible WRITE setGroupByBoxVisible)

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    QStringList columnTexts() const;
    /// Throws std::invalid_argument for a malformed entry.
    void setColumnTexts(const QStringList &texts);
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    /// The position of the column with that name, or -1.
    int columnIndex(const QString &name) const;

    /// The object name of the table view inside the grid.
    QString viewName() const;
    void setViewName(const QString &name);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;
    /// The list a lookup column (editor=lookup) takes its texts from.
    void setLookupSource(const QString &columnName, db::DataSource *source);

    bool sortable() const override { return m_sortable; }
    void setSortable(bool on);
    bool groupByBoxVisible() const override;
    void setGroupByBoxVisible(bool on);
    GroupByBox *groupByBox() const { return m_groupBox; }

    /// Sorts by a column; -1: the data set's order.
    void sortBy(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const override;
    Qt::SortOrder sortOrder() const override;

    /// The grouped columns, outermost first.
    QList<int> groupColumns() const;
    void setGroupColumns(const QList<int> &columns);
    /// Groups by a column at a place of the grouping (-1: innermost); a grouped column moves.
    void groupBy(int column, int position = -1) override;
    void ungroup(int column) override;
    /// The view's model above the grid model when sorting or grouping is on; null otherwise.
    GroupingProxyModel *groupingModel() const { return m_groups; }

    /// The view as shown, with every group expanded: see GridExport.
    GridExport exportView() const;
    /// The same, made row by row as it is read (see GridExportStream); valid while the grid is.
    GridExportStream exportStream() const;

    void setStyles(GridStyle *background, GridStyle *contentEven, GridStyle *contentOdd);

    bool inserting() const { return m_inserting; }
    void setInserting(bool on) { m_inserting = on; }
    bool editing() const;
    void setEditing(bool on);
    bool deleting() const { return m_deleting; }
    void setDeleting(bool on) { m_deleting = on; }

    bool columnAutoWidth() const { return m_autoWidth; }
    void setColumnAutoWidth(bool on);

    QTableView *view() const;
    GridModel *model() const { return m_model; }

    /// The data set row that a view index shows, through any proxies stacked on the grid model.
    int recordRow(const QModelIndex &viewIndex) const;
    /// The view index that shows column `column` of data set row `row`.
    QModelIndex viewIndex(int row, int column) const;

    /// Gives the keyboard focus to the cell of the current record (a navigator's button does
    /// after it acted); with `firstEditableCell`, to the record's first cell that typing edits.
    void focusCurrentRecord(bool firstEditableCell = false);

    /// Adds a record at the focused row when inserting is allowed.
    void insertRecord();
    /// Asks, then deletes the focused record, when deleting is allowed.
    void deleteRecord();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool headerMenuEnabled() const override { return m_groups != nullptr; }
    bool columnGroupable(int column) const override;
    bool columnGrouped(int column) const override { return groupColumns().contains(column); }

    void setUpView();
    void connectModel();
    void installProxies();
    void setUpHeader();
    void headerClicked(int column);
    void updateGroupBox();
    void applyColumns();
    void fitColumns(int keep = -1);
    void columnResized(int column, int newSize);
    void columnMoved(int column, int oldVisual, int newVisual);
    void viewRowChanged(const QModelIndex &current);
    /// Moves the focus to the current record; `reveal` opens the groups around it first.
    void followDataSet(bool reveal = false);
    void applyBackground();
    bool handleKey(QKeyEvent *event);
    void handleMouse(QEvent *event);
    int focusColumn() const;
    int firstEditableColumn(int row) const;
    db::DataSet *dataSet() const;

    GridTableView *m_view = nullptr;
    GridModel *m_model = nullptr;
    GridSortProxy *m_sort = nullptr;
    GroupingProxyModel *m_groups = nullptr;
    GroupByBox *m_groupBox = nullptr;
    QList<QMetaObject::Connection> m_viewConnections;
    bool m_sortable = false;
    GridHeaderActions *m_headerActions = nullptr;
    bool m_regrouping = false;
    GridDelegate *m_delegate = nullptr;
    QList<GridColumn> m_columns;
    QList<QMetaObject::Connection> m_dataSetConnections;
    QPointer<GridStyle> m_background;
    bool m_inserting = true;
    bool m_deleting = true;
    bool m_autoWidth = true;
    bool m_structureChanging = false;
    bool m_following = false;
    bool m_fitting = false;
    bool m_reverting = false;
    QPersistentModelIndex m_pressedIndex;
};
