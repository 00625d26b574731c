#pragma once

#include <QAbstractProxyModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVector>

#include <deque>
#include <functional>
#include <limits>
#include <vector>

/// Lays a grid's sorted records out under group rows, one level per grouped column, as a flat
/// list: a group row, then (when it is expanded) its inner groups or its records.
///
/// Group rows hold no cell values; GroupTextRole gives their "Caption : value" text and
/// GroupLevelRole their level (0 outermost; -1 on a record row). Groups start collapsed and keep
/// their state while the grouping stays. Without grouped columns the rows are the records.
///
/// The groups are the runs of sorted records whose grouped cells read the same. A key function
/// (setKeyFunction) gives, for the grouped columns, one key per record in the sorted order, equal
/// where the cells read the same; without one, the cells' texts are compared.
///
/// Expanding or collapsing a group inserts or removes only its rows (and those of a group of the
/// same values, when an insert cut a run in two: both parts show the same state). A record
/// inserted or removed in the source changes only the groups around it: it joins the neighbouring
/// group whose values it shares or opens groups of its own (cutting a run it lands inside in two),
/// and a group it leaves empty goes, its neighbours joining when they read the same; only the rows
/// shown that change are inserted or removed. A new order or a new read lays the groups out anew.
class GroupingProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    enum Role {
        GroupLevelRole = Qt::UserRole + 100,
        GroupTextRole,
        ExpandedRole,
    };

    /// Keys of each grouped column (outer first), one per row of the source model.
    using KeyFunction = std::function<std::vector<std::vector<qint64>>(const QList<int> &columns)>;

    explicit GroupingProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    void setKeyFunction(KeyFunction keys) { m_keyFunction = std::move(keys); }

    /// The grouped columns, outermost first (columns of the source).
    void setGroupColumns(const QList<int> &columns);
    QList<int> groupColumns() const { return m_groupColumns; }

    bool isGroupRow(int row) const;
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    void toggle(int row) { setExpanded(row, !isExpanded(row)); }
    /// Expands the groups around a source row, so that the record shows.
    void reveal(int sourceRow);

    /// Visits the layout with every group expanded, as an export writes it: a group row with its
    /// level and text, or a record (level -1) with its source row.
    void forEachRowExpanded(const std::function<void(int level, const QString &text, int sourceRow)> &visit) const;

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
    /// One group: its level, its run of source rows and its inner groups. Its value, text and
    /// path are read from its first record when asked for.
    struct Group
    {
        int level = 0;
        int first = 0;
        int last = 0;
        /// Whether its path is among the expanded ones, as of when it was last laid out or
        /// opened: a record edited in place leaves its group's state alone.
        mutable bool expanded = false;
        int list = -1; ///< where its inner groups are listed, or -1 while it has none
    };
    struct Groups
    {
        /// Every group made since the groups were laid out; those emptied or joined to another
        /// since stay here, unreferenced, until the next layout.
        std::vector<Group> all;
        std::vector<int> top;
        /// The inner groups of the groups that have some (a deque: lists stay put as it grows).
        std::deque<std::vector<int>> lists;
        /// The values of the groups whose first record was edited in place since they were
        /// made, as they read before: the group rows keep showing what they were made by.
        QHash<int, QString> keptValues;
        /// The keys the groups were made by, per grouped column and source row; a record
        /// inserted since has none (UnknownKey).
        std::vector<std::vector<qint64>> keys;
    };
    static constexpr qint64 UnknownKey = std::numeric_limits<qint64>::min();

    bool grouped() const { return !m_groupColumns.isEmpty(); }
    static const std::vector<int> &childrenOf(const Groups &groups, const Group &group);
    /// A group's inner groups, to change: an empty list is made for one that has none.
    static std::vector<int> &childList(Groups &groups, int group);
    std::vector<std::vector<qint64>> groupKeys() const;
    Groups buildGroups() const;
    void openGroup(Groups &groups, int level, int row, std::vector<int> &open) const;
    void appendContent(const Groups &groups, int group, std::vector<int> &rows, bool allExpanded) const;
    int groupAt(int row) const { return -m_rows[size_t(row)] - 1; }
    bool groupExpanded(int group) const { return m_groups.all[size_t(group)].expanded; }
    /// Reads again whether a group's path is among the expanded ones.
    bool refreshExpanded(const Group &group) const;
    /// The source row of a group's first record.
    int firstSourceRow(const Group &group) const
    {
        return group.first >= m_pendingRow ? group.first + m_pendingCount : group.first;
    }
    /// The text of a group's value, as its first record's cell reads (or read, before an edit).
    QString valueOf(const Group &group) const;
    /// Keeps the values of the groups a record heads before one of its cells is edited.
    void keepValuesOf(int sourceRow);
    QString valueOf(int group) const { return valueOf(m_groups.all[size_t(group)]); }
    /// "Caption : value", as the group row shows.
    QString textOf(const Group &group) const;
    /// The values of the group and those around it, outermost first: what keeps it expanded.
    QString pathOf(const Group &group) const;
    /// The groups holding a source row, outermost first.
    std::vector<int> groupsOf(int sourceRow) const;
    /// The first row shown that lies at or after a source row (group rows by their first record).
    size_t firstShownFrom(int sourceRow) const;
    int newGroup(int level, int sourceRow);
    void sourceRowsAboutToBeInserted(int first, int last);
    void sourceRowsInserted(int first, int last);
    /// Where a new record goes among the groups of its neighbours.
    struct Placement
    {
        std::vector<int> before; ///< the groups of the record before it, outermost first
        std::vector<int> after;  ///< those of the record after it
        int shared = 0;          ///< levels of groups the two neighbours share
        int level = 0;           ///< levels of groups the new record joins; below them it has its own
        bool joinsAfter = false; ///< it joins the groups of the record after it, not before
        const std::vector<int> &joined() const { return joinsAfter ? after : before; }
    };
    Placement placementOf(int sourceRow, const QStringList &values) const;
    void insertRecord(int sourceRow);
    std::vector<int> addGroups(int sourceRow, const Placement &place,
                               const std::vector<int> &copies);
    /// Moves the groups' runs and the record rows past a record that came (delta 1) or went (-1).
    void shiftRecords(int sourceRow, int delta);
    void splitGroups(int sourceRow, const std::vector<int> &before, int from, int to, std::vector<int> &copies);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved();
    void removeRecord(int sourceRow);
    /// Takes a group that empties out of the tree; returns the groups joining their neighbours.
    std::vector<int> dropGroup(const std::vector<int> &chain, int level);
    /// When a group goes, the groups that join the ones before them because they read the same
    /// (its next neighbour, then that one's first inner group, and so on), outermost first.
    std::vector<int> joiningGroups(int gone, const std::vector<int> &siblings) const;
    void joinGroups(int kept, int joined);
    void rebuild();
    /// The rows shown, from the groups made and the expanded ones.
    void layOutRows();
    void beginRebuild();
    void endRebuild();
    void updateMaps() const;
    /// Shows or hides the rows of the groups of a level that read the given values.
    /// `keysRow`, when not -1, is a source row of those values, whose keys tell the groups of
    /// the same values without reading their texts.
    void showContents(int level, const QString &path, int keysRow, bool shown);
    bool readsPath(const Group &group, const QString &path, int keysRow) const;
    /// Inserts the rows of an open group that does not show them yet.
    void showContent(int row);
    void hideContent(int row);
    void forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    QList<int> m_groupColumns;
    KeyFunction m_keyFunction;
    Groups m_groups;
    std::vector<int> m_rows; ///< the rows shown: a source row, or -(group + 1)
    mutable std::vector<int> m_rowOfSource;
    mutable std::vector<int> m_ordinals; ///< a record row's place among the records shown
    mutable bool m_mapsStale = true;
    QSet<QString> m_expanded;
    /// How a removal announced by the source is being passed on.
    enum class Removal { None, Forwarded, Incremental, Rebuilt };
    Removal m_removal = Removal::None;
    int m_removedRow = -1;
    bool m_removing = false;
    bool m_forwardingInsert = false;
    QList<QMetaObject::Connection> m_connections;
    int m_rebuildDepth = 0;
    /// While records inserted in the source are being placed, the first of those the groups'
    /// runs do not count yet, and how many they are.
    int m_pendingRow = 0;
    int m_pendingCount = 0;
};
