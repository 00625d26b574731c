#include "GridModel.h"

#include "DataSource.h"
#include "ErrorHandler.h"
#include "GridStyle.h"
#include "Value.h"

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
    return qobject_cast<db::DataSource *>(sourceModel());
}

void GridModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        m_connections
            << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); })
            << connect(source, &QAbstractItemModel::modelReset, this, [this] {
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
                   resolveFields();
                   Q_EMIT layoutChanged();
               });
    }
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
    m_fields.fill(-1, m_columns.size());
    const db::DataSource *source = dataSource();
    if (!source || !source->dataSet() || !source->dataSet()->isActive())
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        m_fields[c] = source->dataSet()->fieldIndex(m_columns.at(c).fieldName);
}

int GridModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : -1;
}

void GridModel::setLookupSource(const QString &columnName, db::DataSource *source)
{
    if (db::DataSource *old = m_lookups.value(columnName))
        disconnect(old, nullptr, this, nullptr);
    m_lookups.insert(columnName, source);
    if (source) {
        const auto changed = [this, columnName] { lookupChanged(columnName); };
        connect(source, &QAbstractItemModel::modelReset, this, changed);
        connect(source, &QAbstractItemModel::dataChanged, this, changed);
        connect(source, &QAbstractItemModel::rowsInserted, this, changed);
        connect(source, &QAbstractItemModel::rowsRemoved, this, changed);
    }
    lookupChanged(columnName);
}

db::DataSource *GridModel::lookupSource(int column) const
{
    if (column < 0 || column >= m_columns.size() || m_columns.at(column).editor != GridColumn::Editor::Lookup)
        return nullptr;
    return m_lookups.value(m_columns.at(column).name);
}

void GridModel::lookupChanged(const QString &columnName)
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).name == columnName && rowCount() > 0)
            Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::DisplayRole, SortRole});
}

QVariant GridModel::lookupData(const QModelIndex &index) const
{
    const GridColumn &column = m_columns.at(index.column());
    const db::DataSource *list = lookupSource(index.column());
    const QModelIndex source = mapToSource(index);
    if (!list || !source.isValid())
        return QString();
    return list->lookup(column.lookupKey, db::Value::fromVariant(source.data(Qt::EditRole)), column.lookupField);
}

void GridModel::setEditing(bool on)
{
    if (m_editing == on)
        return;
    m_editing = on;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::setContentStyles(GridStyle *even, GridStyle *odd)
{
    for (GridStyle *old : {m_evenStyle.data(), m_oddStyle.data()})
        if (old)
            disconnect(old, nullptr, this, nullptr);
    m_evenStyle = even;
    m_oddStyle = odd;
    const auto repaint = [this] {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
    };
    for (GridStyle *style : {even, odd})
        if (style)
            connect(style, &GridStyle::changed, this, repaint);
    repaint();
}

void GridModel::forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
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
    if (first >= 0)
        Q_EMIT dataChanged(index(topLeft.row(), first), index(bottomRight.row(), last));
}

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const
{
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
    const int field = fieldOfColumn(proxyIndex.column());
    return field < 0 ? QModelIndex() : sourceModel()->index(proxyIndex.row(), field);
}

QModelIndex GridModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int column = int(m_fields.indexOf(sourceIndex.column()));
    return column < 0 ? QModelIndex() : index(sourceIndex.row(), column);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::BackgroundRole || role == EvenBackgroundRole || role == OddBackgroundRole) {
        const bool even = role == Qt::BackgroundRole ? index.row() % 2 == 0 : role == EvenBackgroundRole;
        const GridStyle *style = even ? m_evenStyle.data() : m_oddStyle.data();
        return style && style->color().isValid() ? QVariant(style->color()) : QVariant();
    }
    const GridColumn::Editor editor = m_columns.at(index.column()).editor;
    switch (role) {
    case EditorRole:
        return int(editor);
    case LookupSourceRole:
        return QVariant::fromValue<QObject *>(lookupSource(index.column()));
    case LookupKeyRole:
        return m_columns.at(index.column()).lookupKey;
    case LookupFieldRole:
        return m_columns.at(index.column()).lookupField;
    case SortRole:
        return editor == GridColumn::Editor::Lookup ? lookupData(index) : data(index, Qt::EditRole);
    case Qt::DisplayRole:
        if (editor == GridColumn::Editor::Lookup)
            return lookupData(index);
        break;
    case Qt::TextAlignmentRole:
        if (editor == GridColumn::Editor::Date)
            return int(Qt::AlignCenter);
        if (editor == GridColumn::Editor::Lookup)   // a name, though the field holds a number
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    const QModelIndex source = mapToSource(index);
    return source.isValid() ? source.data(role) : QVariant();
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return ErrorHandler::run([&]() -> bool {
        if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return false;
        const QModelIndex source = mapToSource(index);
        // An editor that hands back what the cell already holds must not start an edit of the
        // record: that would turn a row being inserted into one that moving away cancels.
        if (source.data(role) == value)
            return true;
        return sourceModel()->setData(source, value, role);
    }, false);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    const QModelIndex source = mapToSource(index);
    if (!source.isValid())
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = sourceModel()->flags(source);
    if (!m_editing)
        flags &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return flags;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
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
