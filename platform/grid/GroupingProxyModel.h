#pragma once

#include <QAbstractProxyModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVector>

/// Lays a grid's sorted records out under group rows, one level per grouped column, as a flat
/// list: a group row, then (when it is expanded) its inner groups or its records.
///
/// Group rows hold no cell values; GroupTextRole gives their "Caption : value" text and
/// GroupLevelRole their level (0 outermost; -1 on a record row). Groups start collapsed and keep
/// their state while the grouping stays. Without grouped columns the rows are the records.
class GroupingProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    enum Role {
        GroupLevelRole = Qt::UserRole + 100,
        GroupTextRole,
        ExpandedRole,
    };

    /// One row of the layout: a group row (level >= 0) or a record (level -1, sourceRow set).
    struct Entry
    {
        int level = -1;
        int sourceRow = -1;
        QString text;
        QString path;
        int ordinal = -1; ///< a record's position among the records shown, for the row colours
    };

    explicit GroupingProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    /// The grouped columns, outermost first (columns of the source).
    void setGroupColumns(const QList<int> &columns);
    QList<int> groupColumns() const { return m_groupColumns; }

    bool isGroupRow(int row) const;
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    void toggle(int row) { setExpanded(row, !isExpanded(row)); }
    /// Expands the groups around a source row, so that the record shows.
    void reveal(int sourceRow);

    /// The layout with every group expanded, as an export writes it.
    QList<Entry> fullLayout() const;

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

    /// The text a group row shows for a cell's value.
    static QString valueText(const QModelIndex &sourceIndex);

private:
    QList<Entry> layout(bool allExpanded) const;
    void rebuild();
    void beginRebuild();
    void endRebuild();
    void forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    QList<int> m_groupColumns;
    QList<Entry> m_entries;
    QVector<int> m_rowOfSource;
    QSet<QString> m_expanded;
    QList<QMetaObject::Connection> m_connections;
    int m_rebuildDepth = 0;
};
