#pragma once

#include "GridColumn.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QPointer>
#include <QVector>

#include <optional>
#include <vector>

class GridStyle;

namespace db {
class DataSource;
}

/// The data grid's model: the records of a data source, one row per record, shown through
/// the grid's columns instead of the table's fields (the role of a grid's table view).
///
/// Rows are the data source's rows one to one; column c shows the field that column c of the
/// column list names, under its caption. Rows take the even or odd content style by their
/// position, counted from zero, so the first row is an even row. Editing follows the view's
/// `editing` switch: without it no cell is editable and no check box can be ticked.
///
/// Sorting and grouping belong in proxy models stacked on this one; DataGrid maps the view's
/// rows to records through every proxy in between.
///
/// A lookup column shows, instead of its key, the list text of the lookup source's row with that
/// key (empty when no row has it); a date column is centred.
class GridModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    enum Role {
        EditorRole = Qt::UserRole + 1, ///< int(GridColumn::Editor) of the cell's column
        LookupSourceRole,              ///< the lookup column's db::DataSource (as QObject *)
        LookupKeyRole,                 ///< the lookup column's key field in its source
        LookupFieldRole,               ///< the lookup column's shown field in its source
        EvenBackgroundRole,            ///< the row colour of an even row, whatever row this is
        OddBackgroundRole,             ///< the row colour of an odd row
        SortRole,                      ///< what sorting and grouping compare: the shown text of a
                                       ///< lookup, the typed value of anything else
    };

    explicit GridModel(QObject *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    /// The field position that column `column` shows, or -1 while the data set is closed
    /// or has no such field.
    int fieldOfColumn(int column) const;

    /// One key per row that orders the rows by a column as SortRole compares its cells: empty
    /// cells lowest, then texts in the locale's order (a lookup by the text it shows), numbers,
    /// amounts and dates by value. Equal keys: cells that compare equal.
    /// The keys go into `keys`, whose room the caller keeps for the next time.
    void orderKeys(int column, std::vector<qint64> &keys) const;
    /// One key per row, equal for the rows whose cells read the same (the text a group row
    /// shows for them).
    void textKeys(int column, std::vector<qint64> &keys) const;

    /// How a yes/no value reads as text, in a group row and in an exported sheet.
    static QString yesNoText(bool yes);

    /// The list a lookup column looks its texts up in.
    void setLookupSource(const QString &columnName, db::DataSource *source);
    db::DataSource *lookupSource(int column) const;

    void setEditing(bool on);
    bool editing() const { return m_editing; }

    void setContentStyles(GridStyle *even, GridStyle *odd);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void setSourceModel(QAbstractItemModel *source) override;
    void resolveFields();
    void forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void lookupChanged(const QString &columnName);
    QVariant lookupData(const QModelIndex &index) const;

    /// The rank of each key of a lookup list: its text's, in the locale's order or one per
    /// distinct text.
    struct LookupRanks
    {
        qint64 ofEmpty = 0; ///< no key, or one the list lacks
        QHash<qint64, qint64> ofNumber;
        QHash<QString, qint64> ofText;
        qint64 low = 0;
        std::vector<qint64> byPosition; ///< ofNumber by key - low, when the keys' span is narrow
    };
    /// A lookup list as key -> shown text, read once and dropped when the list changes.
    struct LookupMap
    {
        bool numericKeys = false;
        QHash<qint64, QString> byNumber;
        QHash<QString, QString> byText;
        mutable std::optional<LookupRanks> ranks[2]; ///< in the locale's order, by text
    };
    const LookupMap *lookupMap(int column) const;
    const LookupRanks &lookupRanks(const LookupMap &map, bool byText) const;
    QString lookupText(const LookupMap &map, int field, int row) const;
    void lookupOrderKeys(int column, bool byText, std::vector<qint64> &keys) const;
    void textOrderKeys(int field, bool byText, std::vector<qint64> &keys) const;

    void countRows() { m_rowCount = sourceModel() ? sourceModel()->rowCount() : 0; }

    QList<GridColumn> m_columns;
    QVector<int> m_fields;
    int m_rowCount = 0; ///< the source's, kept as it changes: asked for at every index
    QList<QMetaObject::Connection> m_connections;
    bool m_editing = true;
    QPointer<GridStyle> m_evenStyle;
    QPointer<GridStyle> m_oddStyle;
    QHash<QString, QPointer<db::DataSource>> m_lookups;
    mutable QHash<int, LookupMap> m_lookupMaps;
};
