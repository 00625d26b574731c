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

std::vector<std::vector<qint64>> GroupingProxyModel::groupKeys() const
{
    if (m_keyFunction)
        return m_keyFunction(m_groupColumns);
    // Without a key function: one key per distinct text of each column.
    std::vector<std::vector<qint64>> keys;
    const QAbstractItemModel *source = sourceModel();
    for (int column : m_groupColumns) {
        QHash<QString, qint64> ids;
        std::vector<qint64> columnKeys(size_t(source->rowCount()));
        for (int row = 0; row < source->rowCount(); ++row) {
            const QString text = valueText(source->index(row, column));
            columnKeys[size_t(row)] = ids.value(text, qint64(ids.size()));
            if (!ids.contains(text))
                ids.insert(text, columnKeys[size_t(row)]);
        }
        keys.push_back(std::move(columnKeys));
    }
    return keys;
}

void GroupingProxyModel::openGroup(Groups &groups, int level, int row, std::vector<int> &open) const
{
    const QAbstractItemModel *source = sourceModel();
    const int column = m_groupColumns.at(level);
    const QString value = valueText(source->index(row, column));
    Group group;
    group.level = level;
    group.first = row;
    group.last = row;
    group.text = source->headerData(column, Qt::Horizontal).toString() + u" : " + value;
    group.path = level == 0 ? value : groups.all[size_t(open[size_t(level - 1)])].path + QChar(0x1f) + value;
    const int index = int(groups.all.size());
    groups.all.push_back(std::move(group));
    if (level == 0)
        groups.top.push_back(index);
    else
        groups.all[size_t(open[size_t(level - 1)])].children.push_back(index);
    open[size_t(level)] = index;
}

GroupingProxyModel::Groups GroupingProxyModel::buildGroups() const
{
    Groups groups;
    const QAbstractItemModel *source = sourceModel();
    if (!grouped() || !source)
        return groups;
    const std::vector<std::vector<qint64>> keys = groupKeys();
    const int levels = int(m_groupColumns.size());
    const int rows = source->rowCount();
    std::vector<int> open(size_t(levels), -1);
    for (int row = 0; row < rows; ++row) {
        // The outermost level whose key changes here starts new groups from there inwards.
        int level = row == 0 ? 0 : levels;
        for (int l = 0; row > 0 && l < levels; ++l) {
            const std::vector<qint64> &k = keys[size_t(l)];
            if (size_t(row) >= k.size() || k[size_t(row)] != k[size_t(row - 1)]) {
                level = l;
                break;
            }
        }
        for (int l = level; l < levels; ++l)
            openGroup(groups, l, row, open);
        for (int l = 0; l < levels; ++l)
            groups.all[size_t(open[size_t(l)])].last = row;
    }
    return groups;
}

void GroupingProxyModel::appendContent(const Groups &groups, int group, std::vector<int> &rows, bool allExpanded) const
{
    const Group &g = groups.all[size_t(group)];
    if (!allExpanded && !m_expanded.contains(g.path))
        return;
    if (g.children.empty()) {
        for (int row = g.first; row <= g.last; ++row)
            rows.push_back(row);
        return;
    }
    for (int child : g.children) {
        rows.push_back(-child - 1);
        appendContent(groups, child, rows, allExpanded);
    }
}

void GroupingProxyModel::forEachRowExpanded(
    const std::function<void(int level, const QString &text, int sourceRow)> &visit) const
{
    if (!grouped()) {
        for (int row = 0; sourceModel() && row < sourceModel()->rowCount(); ++row)
            visit(-1, QString(), row);
        return;
    }
    // Laid out afresh: the records may have changed since the groups shown were made.
    const Groups groups = buildGroups();
    std::vector<int> rows;
    for (int top : groups.top) {
        rows.clear();
        rows.push_back(-top - 1);
        appendContent(groups, top, rows, true);
        for (int entry : rows) {
            if (entry >= 0)
                visit(-1, QString(), entry);
            else
                visit(groups.all[size_t(-entry - 1)].level, groups.all[size_t(-entry - 1)].text, -1);
        }
    }
}

void GroupingProxyModel::rebuild()
{
    m_groups = buildGroups();
    layOutRows();
}

void GroupingProxyModel::layOutRows()
{
    m_rows.clear();
    for (int top : m_groups.top) {
        m_rows.push_back(-top - 1);
        appendContent(m_groups, top, m_rows, false);
    }
    m_mapsStale = true;
}

void GroupingProxyModel::updateMaps() const
{
    if (!m_mapsStale)
        return;
    m_mapsStale = false;
    m_rowOfSource.assign(size_t(sourceModel() ? sourceModel()->rowCount() : 0), -1);
    m_ordinals.assign(m_rows.size(), -1);
    int ordinal = 0;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const int sourceRow = m_rows[row];
        if (sourceRow < 0)
            continue;
        m_ordinals[row] = ordinal++;
        if (size_t(sourceRow) < m_rowOfSource.size())
            m_rowOfSource[size_t(sourceRow)] = int(row);
    }
}

bool GroupingProxyModel::isGroupRow(int row) const
{
    return grouped() && row >= 0 && size_t(row) < m_rows.size() && m_rows[size_t(row)] < 0;
}

bool GroupingProxyModel::isExpanded(int row) const
{
    return isGroupRow(row) && m_expanded.contains(m_groups.all[size_t(groupAt(row))].path);
}

void GroupingProxyModel::setExpanded(int row, bool expanded)
{
    if (!isGroupRow(row) || isExpanded(row) == expanded)
        return;
    const int group = groupAt(row);
    if (expanded) {
        m_expanded.insert(m_groups.all[size_t(group)].path);
        std::vector<int> content;
        appendContent(m_groups, group, content, false);
        beginInsertRows({}, row + 1, row + int(content.size()));
        m_rows.insert(m_rows.begin() + row + 1, content.begin(), content.end());
        m_mapsStale = true;
        endInsertRows();
    } else {
        // The group's rows: those after it down to the next group of its level or an outer one.
        const int level = m_groups.all[size_t(group)].level;
        size_t end = size_t(row) + 1;
        while (end < m_rows.size() && (m_rows[end] >= 0 || m_groups.all[size_t(-m_rows[end] - 1)].level > level))
            ++end;
        m_expanded.remove(m_groups.all[size_t(group)].path);
        if (end == size_t(row) + 1)
            return;
        beginRemoveRows({}, row + 1, int(end) - 1);
        m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + qsizetype(end));
        m_mapsStale = true;
        endRemoveRows();
    }
}

void GroupingProxyModel::reveal(int sourceRow)
{
    const QAbstractItemModel *source = sourceModel();
    if (!grouped() || !source || sourceRow < 0 || sourceRow >= source->rowCount()
        || mapFromSource(source->index(sourceRow, 0)).isValid())
        return;
    beginResetModel();
    QStringList path;
    for (int column : std::as_const(m_groupColumns)) {
        path << valueText(source->index(sourceRow, column));
        m_expanded.insert(path.join(QChar(0x1f)));
    }
    layOutRows();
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
    if (parent.isValid())
        return 0;
    if (!grouped())
        return sourceModel() ? sourceModel()->rowCount() : 0;
    return int(m_rows.size());
}

int GroupingProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex GroupingProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.row() >= rowCount())
        return {};
    const int row = grouped() ? m_rows[size_t(proxyIndex.row())] : proxyIndex.row();
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxyIndex.column());
}

QModelIndex GroupingProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    if (!grouped())
        return index(sourceIndex.row(), sourceIndex.column());
    updateMaps();
    const size_t sourceRow = size_t(sourceIndex.row());
    const int row = sourceRow < m_rowOfSource.size() ? m_rowOfSource[sourceRow] : -1;
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant GroupingProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool groupRow = isGroupRow(index.row());
    switch (role) {
    case GroupLevelRole:
        return groupRow ? m_groups.all[size_t(groupAt(index.row()))].level : -1;
    case GroupTextRole:
        return groupRow ? m_groups.all[size_t(groupAt(index.row()))].text : QString();
    case ExpandedRole:
        return isExpanded(index.row());
    default:
        break;
    }
    if (groupRow)
        return {};
    if (role == Qt::BackgroundRole) {
        int ordinal = index.row();
        if (grouped()) {
            updateMaps();
            ordinal = m_ordinals[size_t(index.row())];
        }
        return mapToSource(index).data(ordinal % 2 == 0 ? GridModel::EvenBackgroundRole : GridModel::OddBackgroundRole);
    }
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
    if (m_rebuildDepth > 0 || !topLeft.isValid() || !bottomRight.isValid() || rowCount() == 0)
        return;
    if (!grouped()) {
        Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()), index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    if (topLeft.row() == bottomRight.row()) {
        const QModelIndex mapped = mapFromSource(topLeft);
        if (mapped.isValid())
            Q_EMIT dataChanged(mapped, index(mapped.row(), bottomRight.column()), roles);
        return;
    }
    // Many records, spread over the groups: one signal for every row shown.
    Q_EMIT dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()), roles);
}
