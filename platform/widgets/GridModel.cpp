/*
 * Presents a db::DataSource as a flat table whose columns come from a GridColumn list, each column
 * bound to a source column by looking up its fieldName in the source's data set. setSourceModel
 * relays the source's reset, row, data and layout signals to this proxy, and resolveFields runs
 * again on resets and layout changes. m_fields holds one source column per entry of m_columns,
 * with -1 where none is found. mapToSource, mapFromSource, flags and forwardDataChanged all read
 * the table through m_fields. An editing switch removes the edit and check flags, and two row
 * styles give alternating background colours.
 */
#include "GridModel.h"

#include "DataSource.h"
#include "GridStyle.h"

GridModel::GridModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void GridModel::setDataSource(db::DataSource *source)
{
    setSourceModel(source);
}

db::DataSource *GridModel::dataSource() const
{
    // qobject_cast gives null when the source is not a db::DataSource, so callers such as
    // resolveFields must check the result.
    return qobject_cast<db::DataSource *>(sourceModel());
}

void GridModel::setSourceModel(QAbstractItemModel *source)
{
    // The whole swap sits inside one reset, so views never see the new source together with the
    // old field indices.
    beginResetModel();
    // The old source's connections are dropped first, so its signals can no longer start begin/end
    // pairs on this proxy.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Rows map one to one and have no parent, so row signals are passed on with an invalid
        // parent and the same range.
        m_connections
            << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); })
            << connect(source, &QAbstractItemModel::modelReset, this, [this] {
                   // Field indices are looked up again before the reset ends, so views query the
                   // new data set with current indices.
                   resolveFields();
                   endResetModel();
               })
            << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                       [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); })
            << connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); })
            << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                       [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); })
            << connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); })
            << connect(source, &QAbstractItemModel::dataChanged, this, &GridModel::forwardDataChanged)
            << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { Q_EMIT layoutAboutToBeChanged(); })
            << connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
                   // Done before layoutChanged so that views ask for data with fresh field
                   // indices.
                   resolveFields();
                   Q_EMIT layoutChanged();
               });
    }
    // This also runs with a null source, and then every column gets -1.
    resolveFields();
    endResetModel();
}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

void GridModel::resolveFields()
{
    // fill(-1, n) resizes to the column count and marks every column as unresolved. Columns stay
    // at -1 when there is no active data set.
    m_fields.fill(-1, m_columns.size());
    const db::DataSource *source = dataSource();
    if (!source || !source->dataSet() || !source->dataSet()->isActive())
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        m_fields[c] = source->dataSet()->fieldIndex(m_columns.at(c).fieldName);
}

int GridModel::fieldOfColumn(int column) const
{
    // Out-of-range columns get -1, the same as columns that are not resolved.
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : -1;
}

void GridModel::setEditing(bool on)
{
    // An unchanged setting returns early, which avoids repainting the whole table.
    if (m_editing == on)
        return;
    m_editing = on;
    // Every cell's flags depend on m_editing, so the whole table is announced as changed. The
    // guard skips an empty table, where index(-1, …) would be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::setContentStyles(GridStyle *even, GridStyle *odd)
{
    // Disconnects the previous styles so that their changes no longer repaint this model.
    for (GridStyle *old : {m_evenStyle.data(), m_oddStyle.data()})
        if (old)
            disconnect(old, nullptr, this, nullptr);
    m_evenStyle = even;
    m_oddStyle = odd;
    // Only BackgroundRole is announced, because the styles affect only the background that data()
    // returns.
    const auto repaint = [this] {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
    };
    for (GridStyle *style : {even, odd})
        if (style)
            connect(style, &GridStyle::changed, this, repaint);
    // Repaints once now, so the new colours show without waiting for a style change.
    repaint();
}

void GridModel::forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Turns a range of source columns into the span of proxy columns that show any of them. For
    // example, with m_fields {3, -1, 1, 5} and source columns 1..3 changed, columns 0 and 2 match,
    // so proxy columns 0..2 are reported. Column 1 is included only because it lies inside that
    // span. An entry of -1 never matches, because a valid topLeft column is at least 0.
    if (!topLeft.isValid() || !bottomRight.isValid() || columnCount() == 0)
        return;
    int first = -1;
    int last = -1;
    for (int c = 0; c < m_fields.size(); ++c) {
        if (m_fields.at(c) < topLeft.column() || m_fields.at(c) > bottomRight.column())
            continue;
        first = first < 0 ? c : first;
        last = c;
    }
    // Rows are passed on unchanged because proxy rows equal source rows.
    if (first >= 0)
        Q_EMIT dataChanged(index(topLeft.row(), first), index(bottomRight.row(), last));
}

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const
{
    // The table is flat. A valid parent or a position outside the current counts gives an invalid
    // index.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridModel::parent(const QModelIndex &) const
{
    return {};
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // Rows are the source's top-level rows. The column count comes from m_columns, not from the
    // source.
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QModelIndex GridModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    // A column without a field maps to an invalid index, so data() gives no value for it and
    // setData() refuses it.
    const int field = fieldOfColumn(proxyIndex.column());
    return field < 0 ? QModelIndex() : sourceModel()->index(proxyIndex.row(), field);
}

QModelIndex GridModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // indexOf finds only the first column that shows this field, so a field shown in two columns
    // maps back to the leftmost one.
    const int column = int(m_fields.indexOf(sourceIndex.column()));
    return column < 0 ? QModelIndex() : index(sourceIndex.row(), column);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The background is answered without the source, so columns that are not resolved still get
    // the row colours.
    if (role == Qt::BackgroundRole) {
        // Row 0 uses the even style.
        const GridStyle *style = index.row() % 2 == 0 ? m_evenStyle.data() : m_oddStyle.data();
        return style && style->color().isValid() ? QVariant(style->color()) : QVariant();
    }
    const QModelIndex source = mapToSource(index);
    return source.isValid() ? source.data(role) : QVariant();
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags() already removes editing when m_editing is off or the column has no field, so this
    // one test covers both cases.
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const QModelIndex source = mapToSource(index);
    // An editor that hands back what the cell already holds must not start an edit of the
    // record: that would turn a row being inserted into one that moving away cancels.
    if (source.data(role) == value)
        return true;
    return sourceModel()->setData(source, value, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    const QModelIndex source = mapToSource(index);
    // A column without a field stays selectable and enabled, but can never be edited. An invalid
    // index gets no flags.
    if (!source.isValid())
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = sourceModel()->flags(source);
    // When editing is off, the edit and check flags are removed whatever the source allows.
    if (!m_editing)
        flags &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return flags;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the column list fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractProxyModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(section).caption;
    case Qt::TextAlignmentRole:
        return int(m_columns.at(section).headerAlignment);
    default:
        return {};
    }
}
