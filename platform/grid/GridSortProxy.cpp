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

bool GridSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QAbstractItemModel *model = sourceModel();
    for (int column : m_groupColumns) {
        const int c = compareCells(model->index(left.row(), column), model->index(right.row(), column));
        if (c != 0)
            return c < 0;
    }
    if (m_sortColumn >= 0) {
        const int c = compareCells(model->index(left.row(), m_sortColumn), model->index(right.row(), m_sortColumn));
        return m_order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return false;
}
