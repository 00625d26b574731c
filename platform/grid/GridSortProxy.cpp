#include "GridSortProxy.h"

#include "GridModel.h"
#include "Value.h"

#include <QDate>

namespace {

template<typename T>
int order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return order(!aNull, !bNull);
    const int currencyType = qMetaTypeId<db::Currency>();
    if (a.userType() == currencyType || b.userType() == currencyType)
        return order(db::Value::fromVariant(a).toCurrency(), db::Value::fromVariant(b).toCurrency());
    switch (a.typeId()) {
    case QMetaType::QString:
        return QString::localeAwareCompare(a.toString(), b.toString());
    case QMetaType::QDate:
        return order(a.toDate(), b.toDate());
    case QMetaType::Bool:
        return order(a.toBool(), b.toBool());
    default:
        break;
    }
    bool aNumber = false;
    bool bNumber = false;
    const qint64 x = a.toLongLong(&aNumber);
    const qint64 y = b.toLongLong(&bNumber);
    if (aNumber && bNumber)
        return order(x, y);
    return QString::localeAwareCompare(a.toString(), b.toString());
}

} // namespace

GridSortProxy::GridSortProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // A record moves to its sorted place when the grid is sorted again, not while it is typed in.
    setDynamicSortFilter(false);
}

void GridSortProxy::setSourceModel(QAbstractItemModel *source)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    dropKeys();
    // Any change of the records makes the keys stale; they are worked out again at the next sort.
    // Connected before the base class, so that the keys are gone before it reorders.
    if (source) {
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &GridSortProxy::dropKeys)
                      << connect(source, &QAbstractItemModel::modelReset, this, &GridSortProxy::dropKeys)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, &GridSortProxy::dropKeys)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, &GridSortProxy::dropKeys)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &GridSortProxy::dropKeys)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, &GridSortProxy::dropKeys)
                      << connect(source, &QAbstractItemModel::dataChanged, this, &GridSortProxy::dropKeys)
                      << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, &GridSortProxy::dropKeys)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, &GridSortProxy::dropKeys);
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void GridSortProxy::setGroupColumns(const QList<int> &columns)
{
    m_groupColumns = columns;
    apply();
}

void GridSortProxy::setSortColumn(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_order = order;
    apply();
}

void GridSortProxy::apply()
{
    dropKeys();
    if (m_groupColumns.isEmpty() && m_sortColumn < 0) {
        sort(-1);
        return;
    }
    // The comparison below looks at every key itself; the base class only needs a column and
    // the direction. Ascending keeps the groups' own order whatever the user's direction.
    invalidate();
    sort(m_sortColumn >= 0 ? m_sortColumn : m_groupColumns.first(), Qt::AscendingOrder);
}

int GridSortProxy::compareCells(const QModelIndex &left, const QModelIndex &right)
{
    return compareValues(left.data(GridModel::SortRole), right.data(GridModel::SortRole));
}

std::vector<int> GridSortProxy::sourceRows() const
{
    std::vector<int> rows(size_t(this->rowCount()), 0);
    for (int row = 0; row < rowCount(); ++row)
        rows[size_t(row)] = mapToSource(index(row, 0)).row();
    return rows;
}

const std::vector<std::vector<qint64>> &GridSortProxy::keys() const
{
    const auto *model = qobject_cast<const GridModel *>(sourceModel());
    const size_t rows = size_t(model ? model->rowCount() : 0);
    if (!m_keys.empty() && m_keys.front().size() == rows)
        return m_keys;
    m_keys.clear();
    QList<int> columns = m_groupColumns;
    if (m_sortColumn >= 0)
        columns << m_sortColumn;
    for (int column : std::as_const(columns))
        m_keys.push_back(model ? model->orderKeys(column) : std::vector<qint64>());
    return m_keys;
}

bool GridSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const std::vector<std::vector<qint64>> &all = keys();
    const size_t l = size_t(left.row());
    const size_t r = size_t(right.row());
    const size_t grouped = size_t(m_groupColumns.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const std::vector<qint64> &column = all[i];
        if (l >= column.size() || r >= column.size() || column[l] == column[r])
            continue;
        const bool less = column[l] < column[r];
        return i < grouped || m_order == Qt::AscendingOrder ? less : !less;
    }
    return false;
}
