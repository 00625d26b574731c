/*
 * Presents a db::DataSource as a flat table whose columns are the configured GridColumns, each
 * bound by name to a data set field in m_fields, or -1 when unresolved, with rows passed through
 * one to one. Source signals are relayed, and the field binding and row count are refreshed before
 * each reset, insertion, removal or layout change completes. Lookup columns show text from a
 * second data source, built lazily into per-column maps that are dropped when that source or the
 * columns change. The model also computes per-row integer keys for sorting and grouping, paints
 * alternating backgrounds from two styles, and withholds editing until setEditing(true).
 */
#include "GridModel.h"

#include "DataSource.h"
#include "ErrorHandler.h"
#include "GridStyle.h"
#include "Localizer.h"
#include "LocaleTextOrder.h"
#include "Value.h"

#include <algorithm>
#include <limits>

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

// The reset brackets the whole switch, and every earlier connection is dropped first, so a
// replaced source stops driving this model.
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
                   // Fields are resolved and rows counted before endResetModel, so views reading
                   // afterwards see the new shape.
                   resolveFields();
                   countRows();
                   endResetModel();
               })
            << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                       [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); })
            << connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
                   // The count is updated before endInsertRows, so rowCount already includes the
                   // new rows when views react; rows map one to one, so the same first and last
                   // were passed on.
                   countRows();
                   endInsertRows();
               })
            << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                       [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); })
            << connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
                   countRows();
                   endRemoveRows();
               })
            << connect(source, &QAbstractItemModel::dataChanged, this, &GridModel::forwardDataChanged)
            << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { Q_EMIT layoutAboutToBeChanged(); })
            << connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
                   // A layout change may reorder or redefine fields, so the binding and count are
                   // redone before it is announced.
                   resolveFields();
                   countRows();
                   Q_EMIT layoutChanged();
               });
    }
    resolveFields();
    countRows();
    endResetModel();
}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // Lookup maps are keyed by column position, which the new list can change.
    m_lookupMaps.clear();
    resolveFields();
    endResetModel();
}

void GridModel::resolveFields()
{
    // Every column starts unbound; without an active data set all stay -1, and fieldOfColumn,
    // mapToSource and the key methods then treat those columns as empty.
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

QString GridModel::yesNoText(bool yes)
{
    return yes ? Localizer::text(QStringLiteral("cxSYes"), QStringLiteral("Да"))
               : Localizer::text(QStringLiteral("cxSNo"), QStringLiteral("Нет"));
}

void GridModel::setLookupSource(const QString &columnName, db::DataSource *source)
{
    // Drops every connection from the old source to this model before taking the new one.
    if (db::DataSource *old = m_lookups.value(columnName))
        disconnect(old, nullptr, this, nullptr);
    m_lookups.insert(columnName, source);
    if (source) {
        // Captures the name, not a column index, so the handler still finds the right columns
        // after setColumns.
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
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).name != columnName)
            continue;
        // Dropping the cached map also drops its ranks, so the next lookupMap rebuilds both from
        // the list.
        m_lookupMaps.remove(c);
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::DisplayRole, SortRole});
    }
}

const GridModel::LookupMap *GridModel::lookupMap(int column) const
{
    // No list, or one whose data set is closed, means no map, and callers then show empty text.
    const db::DataSource *list = lookupSource(column);
    const db::DataSet *data = list ? list->dataSet() : nullptr;
    if (!data || !data->isActive())
        return nullptr;
    auto found = m_lookupMaps.find(column);
    if (found != m_lookupMaps.end())
        return &found.value();
    // The first row with a key gives its text, as a search from the top would find it.
    LookupMap map;
    const int keyField = data->fieldIndex(m_columns.at(column).lookupKey);
    const int textField = data->fieldIndex(m_columns.at(column).lookupField);
    // Integer keys also get a numeric map so an integer field can match without converting to
    // text; byText is always filled as the fallback.
    map.numericKeys = keyField >= 0 && data->fieldDefs().at(keyField).type == db::FieldType::Integer;
    for (int row = 0; keyField >= 0 && textField >= 0 && row < data->recordCount(); ++row) {
        const db::Value key = data->valueAt(row, keyField);
        if (key.isNull())
            continue;
        const QString text = data->valueAt(row, textField).toString();
        // Example: list rows (1, A), (1, B), (2, C) give byNumber {1: A, 2: C}; the second row
        // with key 1 is skipped.
        if (map.numericKeys && !map.byNumber.contains(key.toInteger()))
            map.byNumber.insert(key.toInteger(), text);
        if (!map.byText.contains(key.toString()))
            map.byText.insert(key.toString(), text);
    }
    // The map stays cached until lookupChanged or setColumns removes it.
    return &m_lookupMaps.insert(column, std::move(map)).value();
}

QString GridModel::lookupText(const LookupMap &map, int field, int row) const
{
    const db::DataSet *data = dataSource()->dataSet();
    const db::Value key = data->valueAt(row, field);
    if (key.isNull())
        return {};
    // The numeric map serves only when both the list key and this field are integers; otherwise
    // keys match as text, so a text field holding 7 finds the list key 7 by its text.
    if (map.numericKeys && data->fieldDefs().at(field).type == db::FieldType::Integer)
        return map.byNumber.value(key.toInteger());
    return map.byText.value(key.toString());
}

QVariant GridModel::lookupData(const QModelIndex &index) const
{
    const LookupMap *map = lookupMap(index.column());
    const int field = fieldOfColumn(index.column());
    // Gives an empty string, never the raw key, when there is no list, no bound field or the row
    // is past the end.
    if (!map || field < 0 || index.row() >= rowCount())
        return QString();
    return lookupText(*map, field, index.row());
}

// ---- Keys for sorting and grouping ----------------------------------------------------------

namespace {

// The smallest qint64, so an empty cell's key sorts before every other key.
constexpr qint64 EmptyKey = std::numeric_limits<qint64>::min();

/// Ranks of distinct texts: in the locale's order (texts that compare equal share a rank), or
/// when `byText`, one rank per distinct text in no particular order.
std::vector<qint64> textRanks(const QStringList &texts, bool byText)
{
    if (!byText) {
        // A null text here stands for the empty one.
        const auto textAt = [&texts](qsizetype i, QString &) {
            return texts[i].isNull() ? QStringView(u"") : QStringView(texts[i]);
        };
        return LocaleTextOrder::ranks(texts.size(), textAt, EmptyKey);
    }
    // With byText each text's index is its rank; the texts passed in are distinct, so ranks only
    // need to differ, not to order.
    std::vector<qint64> ranks(size_t(texts.size()));
    for (size_t i = 0; i < ranks.size(); ++i)
        ranks[i] = qint64(i);
    return ranks;
}

/// One id per distinct text of a text field's cells, an empty cell reading as the empty text. The
/// texts are not copied: an open-addressing table holds the first row of each text, and rows are
/// compared through views of their cells.
void distinctTextIds(const db::DataSet *data, int field, int rows, std::vector<qint64> &keys)
{
    keys.resize(size_t(rows));
    // Three slots for every two rows; a slot is picked by scaling the hash to the table's size.
    const size_t capacity = std::max<size_t>(16, size_t(rows) + size_t(rows) / 2);
    struct Slot
    {
        int row = -1; ///< the first row of a text
        quint32 hash = 0;
    };
    std::vector<Slot> slots(capacity);
    // Two scratch strings keep the current text's view and a stored row's view alive at once while
    // they are compared.
    QString scratch;
    QString otherScratch;
    qint64 ids = 0;
    for (int row = 0; row < rows; ++row) {
        // A null view and an empty one hash and compare the same.
        const QStringView text = data->textAt(row, field, scratch);
        const quint32 hash = quint32(qHash(text));
        // Scales the 32-bit hash onto [0, capacity): with capacity 16, hash 0x80000000 gives slot
        // 8.
        size_t at = size_t((quint64(hash) * capacity) >> 32);
        // Linear probing with wrap-around; the stored hash is checked first, so a stored row's
        // text is read again only for likely matches.
        for (; slots[at].row >= 0; at = at + 1 == capacity ? 0 : at + 1)
            if (slots[at].hash == hash && data->textAt(slots[at].row, field, otherScratch) == text)
                break;
        if (slots[at].row < 0) {
            slots[at] = {row, hash};
            // Ids follow first appearance: texts b, a, b give 0, 1, 0.
            keys[size_t(row)] = ids++;
        } else {
            keys[size_t(row)] = keys[size_t(slots[at].row)];
        }
    }
}

} // namespace

void GridModel::orderKeys(int column, std::vector<qint64> &keys) const
{
    const int field = fieldOfColumn(column);
    // Lookup columns sort by the locale order of the text they show, not by their key.
    if (column >= 0 && column < m_columns.size() && m_columns.at(column).editor == GridColumn::Editor::Lookup)
        return lookupOrderKeys(column, false, keys);
    if (field < 0)
        return keys.assign(size_t(rowCount()), EmptyKey);
    const db::DataSet *data = dataSource()->dataSet();
    const db::FieldType type = data->fieldDefs().at(field).type;
    if (type == db::FieldType::Text)
        return textOrderKeys(field, false, keys);
    // Amounts, dates and flags by the numbers they are kept as.
    keys.resize(size_t(rowCount()));
    for (int row = 0; row < rowCount(); ++row)
        if (!data->numberAt(row, field, keys[size_t(row)]))
            keys[size_t(row)] = EmptyKey;
}

// Keys for grouping: rows whose cells read the same get the same key, with no order implied
// between texts; a column with no field puts every row under key 0.
void GridModel::textKeys(int column, std::vector<qint64> &keys) const
{
    const int field = fieldOfColumn(column);
    if (column >= 0 && column < m_columns.size() && m_columns.at(column).editor == GridColumn::Editor::Lookup)
        return lookupOrderKeys(column, true, keys);
    if (field < 0)
        return keys.assign(size_t(rowCount()), 0);
    const db::FieldType type = dataSource()->dataSet()->fieldDefs().at(field).type;
    if (type == db::FieldType::Text)
        return textOrderKeys(field, true, keys);
    orderKeys(column, keys);
    // A yes/no cell reads "Нет" when it is empty as when it is off.
    if (type == db::FieldType::Boolean)
        std::replace(keys.begin(), keys.end(), EmptyKey, qint64(0));
}

const GridModel::LookupRanks &GridModel::lookupRanks(const LookupMap &map, bool byText) const
{
    // Cached inside the map per mode, slot 0 for locale order and slot 1 for grouping, so dropping
    // the map drops its ranks too.
    std::optional<LookupRanks> &cached = map.ranks[byText ? 1 : 0];
    if (cached)
        return *cached;
    // Rank the list's texts once; every key takes its text's rank.
    QStringList texts{QString()};
    // Index 0 is the empty text that missing keys take; a list text that is empty compares equal
    // to it and shares that index.
    QHash<QString, int> textIndex{{QString(), 0}};
    for (const QString &text : map.byText) {
        if (!textIndex.contains(text)) {
            textIndex.insert(text, int(texts.size()));
            texts << text;
        }
    }
    const std::vector<qint64> ranks = textRanks(texts, byText);
    LookupRanks result;
    // ofEmpty is the empty text's rank, later given to rows with no key or a key the list lacks.
    result.ofEmpty = ranks[0];
    for (auto it = map.byNumber.cbegin(); it != map.byNumber.cend(); ++it)
        result.ofNumber.insert(it.key(), ranks[size_t(textIndex.value(it.value()))]);
    for (auto it = map.byText.cbegin(); it != map.byText.cend(); ++it)
        result.ofText.insert(it.key(), ranks[size_t(textIndex.value(it.value()))]);
    // Keys within a narrow span (the lists' numbers) look their ranks up by position.
    if (!result.ofNumber.isEmpty()) {
        const auto [low, high] = std::minmax_element(result.ofNumber.keyBegin(), result.ofNumber.keyEnd());
        const qint64 span = *high - *low + 1;
        // The dense table is built when the span is at most 65536 or four times the key count.
        // Example: keys 100 to 199 give low 100 and a 100-entry table, key 150 reads entry 50, and
        // gaps in the span keep the empty rank.
        if (span > 0 && span <= std::max<qint64>(1 << 16, 4 * qint64(result.ofNumber.size()))) {
            result.low = *low;
            result.byPosition.assign(size_t(span), result.ofEmpty);
            for (auto it = result.ofNumber.cbegin(); it != result.ofNumber.cend(); ++it)
                result.byPosition[size_t(it.key() - result.low)] = it.value();
        }
    }
    cached = std::move(result);
    return *cached;
}

void GridModel::lookupOrderKeys(int column, bool byText, std::vector<qint64> &keys) const
{
    const LookupMap *map = lookupMap(column);
    const int field = fieldOfColumn(column);
    if (!map || field < 0)
        return keys.assign(size_t(rowCount()), 0);
    const LookupRanks &ranks = lookupRanks(*map, byText);
    const db::DataSet *data = dataSource()->dataSet();
    keys.resize(size_t(rowCount()));
    // No key, or one the list lacks: the empty text's rank.
    if (map->numericKeys && data->fieldDefs().at(field).type == db::FieldType::Integer) {
        const size_t span = ranks.byPosition.size();
        for (int row = 0; row < rowCount(); ++row) {
            qint64 key = 0;
            qint64 &rank = keys[size_t(row)];
            // Casting key - low to size_t turns a key below low into a huge value, so one
            // comparison rejects both sides: with low 100 and span 100, key 99 gives size_t(-1)
            // and falls through. With a table, a key outside it is not in the list and takes the
            // empty rank; without one (span 0), the hash is consulted.
            if (!data->numberAt(row, field, key))
                rank = ranks.ofEmpty;
            else if (size_t(key - ranks.low) < span)
                rank = ranks.byPosition[size_t(key - ranks.low)];
            else
                rank = span ? ranks.ofEmpty : ranks.ofNumber.value(key, ranks.ofEmpty);
        }
        return;
    }
    for (int row = 0; row < rowCount(); ++row) {
        // Non-integer fields match list keys by their text, as lookupText does.
        const db::Value key = data->valueAt(row, field);
        keys[size_t(row)] = key.isNull() ? ranks.ofEmpty : ranks.ofText.value(key.toString(), ranks.ofEmpty);
    }
}

void GridModel::textOrderKeys(int field, bool byText, std::vector<qint64> &keys) const
{
    const db::DataSet *data = dataSource()->dataSet();
    // Empty cells sort before every text.
    if (!byText) {
        const auto textAt = [data, field](qsizetype row, QString &scratch) {
            return data->textAt(int(row), field, scratch);
        };
        return LocaleTextOrder::ranks(rowCount(), textAt, EmptyKey, keys);
    }
    // Grouping needs no order between texts, so distinct ids replace locale ranks.
    distinctTextIds(data, field, rowCount(), keys);
}

void GridModel::setEditing(bool on)
{
    // Repeated calls with the same state emit nothing.
    if (m_editing == on)
        return;
    m_editing = on;
    // Every cell is reported changed, so views refresh all of them after editing is switched.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::setContentStyles(GridStyle *even, GridStyle *odd)
{
    // Both old styles are disconnected before the new ones connect, so a replaced style no longer
    // repaints this model.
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
    // Repaints once now, so the new colours show without waiting for a style change.
    repaint();
}

void GridModel::forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid() || columnCount() == 0)
        return;
    // Source columns are fields: with m_fields [3, -1, 1, 5] and a source change over columns 1 to
    // 3, grid columns 0 and 2 match, so one signal covers columns 0 to 2, including column 1 that
    // has no field. Unbound -1 entries never fall in range.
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
    return parent.isValid() ? 0 : m_rowCount;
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
    // Rows map one to one; a column with no field has no source index, and so no source data or
    // source flags.
    return field < 0 ? QModelIndex() : sourceModel()->index(proxyIndex.row(), field);
}

QModelIndex GridModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // When a field is shown in several columns, only the first of them is reported.
    const int column = int(m_fields.indexOf(sourceIndex.column()));
    return column < 0 ? QModelIndex() : index(sourceIndex.row(), column);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::BackgroundRole || role == EvenBackgroundRole || role == OddBackgroundRole) {
        // The plain background role alternates by row, so row 3 takes the odd style; the even and
        // odd roles name their style whatever the row. No style, or an invalid colour, gives no
        // value and leaves the view's default.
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
        // Lookup columns sort by their shown text; other columns sort by the source's edit value,
        // reached through the fallback below.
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
    // Roles not handled above come from the source cell; a column without a field gives no value.
    return source.isValid() ? source.data(role) : QVariant();
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Runs inside ErrorHandler::run with false as the fallback result.
    return ErrorHandler::run([&]() -> bool {
        // Refuses read-only cells, and every cell while editing is off, since flags() strips those
        // bits then.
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
