#include "GroupingProxyModel.h"

#include "ErrorHandler.h"
#include "GridModel.h"
#include "Localizer.h"

GroupingProxyModel::GroupingProxyModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void GroupingProxyModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Any change of the rows lays the groups out anew; the view hears of it as a reset that
        // starts before the change, as a grid needs to keep the data set's record still.
        const auto begin = [this] { beginRebuild(); };
        const auto end = [this] { endRebuild(); };
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                      << connect(source, &QAbstractItemModel::modelReset, this, end)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, end)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, end)
                      << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, end)
                      << connect(source, &QAbstractItemModel::dataChanged, this, &GroupingProxyModel::forwardDataChanged);
    }
    rebuild();
    endResetModel();
}

void GroupingProxyModel::beginRebuild()
{
    if (m_rebuildDepth++ == 0)
        beginResetModel();
}

void GroupingProxyModel::endRebuild()
{
    if (m_rebuildDepth == 0 || --m_rebuildDepth > 0)
        return;
    rebuild();
    endResetModel();
}

void GroupingProxyModel::setGroupColumns(const QList<int> &columns)
{
    beginResetModel();
    m_groupColumns = columns;
    m_expanded.clear();
    rebuild();
    endResetModel();
}

QString GroupingProxyModel::valueText(const QModelIndex &sourceIndex)
{
    const QVariant check = sourceIndex.data(Qt::CheckStateRole);
    if (check.isValid() && sourceIndex.data(Qt::DisplayRole).toString().isEmpty())
        return check.toInt() == Qt::Checked ? Localizer::text(QStringLiteral("cxSYes"), QStringLiteral("Да"))
                                            : Localizer::text(QStringLiteral("cxSNo"), QStringLiteral("Нет"));
    return sourceIndex.data(Qt::DisplayRole).toString();
}

QList<GroupingProxyModel::Entry> GroupingProxyModel::layout(bool allExpanded) const
{
    QList<Entry> entries;
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return entries;
    QStringList current;     // the value texts of the open groups, outermost first
    int hiddenFrom = -1;     // the level of the outermost collapsed group, -1 when none
    int ordinal = 0;
    const int levels = int(m_groupColumns.size());
    for (int row = 0; row < source->rowCount(); ++row) {
        QStringList values;
        for (int column : m_groupColumns)
            values << valueText(source->index(row, column));
        int level = 0;
        while (level < current.size() && level < levels && current.at(level) == values.at(level))
            ++level;
        if (level < levels) {
            current = values.mid(0, level);
            if (hiddenFrom >= level)
                hiddenFrom = -1;
        }
        for (; level < levels; ++level) {
            current << values.at(level);
            const QString path = current.join(QChar(0x1f));
            if (hiddenFrom < 0) {
                const QString caption = source->headerData(m_groupColumns.at(level), Qt::Horizontal).toString();
                entries << Entry{level, -1, caption + u" : " + values.at(level), path};
                if (!allExpanded && !m_expanded.contains(path))
                    hiddenFrom = level;
            }
        }
        if (hiddenFrom < 0)
            entries << Entry{-1, row, {}, {}, ordinal++};
    }
    return entries;
}

QList<GroupingProxyModel::Entry> GroupingProxyModel::fullLayout() const
{
    return layout(true);
}

void GroupingProxyModel::rebuild()
{
    m_entries = layout(false);
    m_rowOfSource.fill(-1, sourceModel() ? sourceModel()->rowCount() : 0);
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row).sourceRow >= 0 && m_entries.at(row).sourceRow < m_rowOfSource.size())
            m_rowOfSource[m_entries.at(row).sourceRow] = row;
}

bool GroupingProxyModel::isGroupRow(int row) const
{
    return row >= 0 && row < m_entries.size() && m_entries.at(row).level >= 0;
}

bool GroupingProxyModel::isExpanded(int row) const
{
    return isGroupRow(row) && m_expanded.contains(m_entries.at(row).path);
}

void GroupingProxyModel::setExpanded(int row, bool expanded)
{
    if (!isGroupRow(row) || isExpanded(row) == expanded)
        return;
    beginResetModel();
    if (expanded)
        m_expanded.insert(m_entries.at(row).path);
    else
        m_expanded.remove(m_entries.at(row).path);
    rebuild();
    endResetModel();
}

void GroupingProxyModel::reveal(int sourceRow)
{
    const QAbstractItemModel *source = sourceModel();
    if (m_groupColumns.isEmpty() || !source || sourceRow < 0 || sourceRow >= source->rowCount()
        || m_rowOfSource.value(sourceRow, -1) >= 0)
        return;
    beginResetModel();
    QStringList path;
    for (int column : m_groupColumns) {
        path << valueText(source->index(sourceRow, column));
        m_expanded.insert(path.join(QChar(0x1f)));
    }
    rebuild();
    endResetModel();
}

QModelIndex GroupingProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GroupingProxyModel::parent(const QModelIndex &) const
{
    return {};
}

int GroupingProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int GroupingProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex GroupingProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.row() >= m_entries.size())
        return {};
    const int row = m_entries.at(proxyIndex.row()).sourceRow;
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxyIndex.column());
}

QModelIndex GroupingProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = m_rowOfSource.value(sourceIndex.row(), -1);
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant GroupingProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case GroupLevelRole:
        return entry.level;
    case GroupTextRole:
        return entry.text;
    case ExpandedRole:
        return isExpanded(index.row());
    default:
        break;
    }
    if (entry.level >= 0)
        return {};
    if (role == Qt::BackgroundRole)
        return mapToSource(index).data(entry.ordinal % 2 == 0 ? GridModel::EvenBackgroundRole : GridModel::OddBackgroundRole);
    return mapToSource(index).data(role);
}

bool GroupingProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return ErrorHandler::run([&]() -> bool {
        const QModelIndex source = mapToSource(index);
        return source.isValid() && sourceModel()->setData(source, value, role);
    }, false);
}

Qt::ItemFlags GroupingProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QModelIndex source = mapToSource(index);
    return source.isValid() ? sourceModel()->flags(source) : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant GroupingProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
}

void GroupingProxyModel::forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                            const QList<int> &roles)
{
    if (m_rebuildDepth > 0 || !topLeft.isValid() || !bottomRight.isValid())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int mapped = m_rowOfSource.value(row, -1);
        if (mapped >= 0)
            Q_EMIT dataChanged(index(mapped, topLeft.column()), index(mapped, bottomRight.column()), roles);
    }
}
