/*
 * Keeps m_rows, the source row shown at each proxy row, and its inverse m_positions, which is
 * rebuilt only when m_positionsStale is set. order() resets m_rows to the data set's order, asks
 * the GridModel source for one integer key per row for each compared column, then sorts by
 * counting, by one folded key, or by comparing the keys column by column. setGroupColumns and
 * setSortColumn reorder inside a layout change that carries persistent indexes along, while a
 * source reset or layout change reorders inside a model reset. Source rows inserted or removed in
 * between are patched into m_rows without sorting again.
 */
#include "GridSortProxy.h"

#include "GridModel.h"

#include <algorithm>
#include <numeric>

GridSortProxy::GridSortProxy(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

// The old source is disconnected before the new one is connected, so a replaced source no longer
// drives this proxy; the swap and the first ordering sit inside one reset.
void GridSortProxy::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // A source reset or layout change becomes a reset here: begin opens it, and end orders the
        // rows anew before closing it, so rows are never shown against a stale order.
        const auto begin = [this] { beginResetModel(); };
        const auto end = [this] {
            order();
            endResetModel();
        };
        // Removals are taken from rowsAboutToBeRemoved, while the doomed rows still exist and
        // mapFromSource can still find where each one is shown; insertions are taken after the new
        // rows exist.
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                      << connect(source, &QAbstractItemModel::modelReset, this, end)
                      << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, end)
                      << connect(source, &QAbstractItemModel::rowsInserted, this,
                                 [this](const QModelIndex &, int first, int last) { insertRows(first, last); })
                      << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex &, int first, int last) { removeRows(first, last); })
                      << connect(source, &QAbstractItemModel::dataChanged, this, &GridSortProxy::forwardDataChanged)
                      << connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    order();
    endResetModel();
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

// Persistent indexes are remembered by source row and column before ordering, then moved to
// wherever those source rows land; one whose proxy row maps to no source row becomes invalid.
void GridSortProxy::apply()
{
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList persistent = persistentIndexList();
    QList<QPair<int, int>> sourceCells;
    for (const QModelIndex &index : persistent)
        sourceCells << QPair<int, int>(mapToSource(index).row(), index.column());
    order();
    QModelIndexList moved;
    for (const auto &[row, column] : std::as_const(sourceCells))
        moved << (row < 0 ? QModelIndex() : mapFromSource(sourceModel()->index(row, column)));
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged();
}

// Starting from the identity lets every stable or counting sort below leave tied records in the
// data set's order.
void GridSortProxy::order()
{
    const auto *model = qobject_cast<const GridModel *>(sourceModel());
    const int count = sourceModel() ? sourceModel()->rowCount() : 0;
    m_rows.resize(size_t(count));
    std::iota(m_rows.begin(), m_rows.end(), 0);
    m_positionsStale = true;
    // Without a GridModel source there are no keys to compare, so the data set's order stands and
    // the key buffers are released.
    if (!model || (m_groupColumns.isEmpty() && m_sortColumn < 0)) {
        m_keys.clear();
        m_combined = {};
        return;
    }
    // One key per record for each compared column, then one stable sort of the rows. The keys'
    // room is kept from one sort to the next: fresh memory of this size costs more than the
    // keys themselves.
    const size_t grouped = size_t(m_groupColumns.size());
    // Group keys take the first slots, outermost first, and the user's key, if any, takes the
    // last; the comparisons below rely on index < grouped meaning a group key.
    m_keys.resize(grouped + (m_sortColumn >= 0 ? 1 : 0));
    for (size_t i = 0; i < grouped; ++i)
        model->orderKeys(m_groupColumns.at(qsizetype(i)), m_keys[i]);
    if (m_sortColumn >= 0)
        model->orderKeys(m_sortColumn, m_keys.back());
    const std::vector<std::vector<qint64>> &keys = m_keys;
    const bool ascending = m_order == Qt::AscendingOrder;
    // One key, given or folded from several, sorts fastest.
    std::vector<qint64> &combined = m_combined;
    const bool folded = keys.size() > 1 && combineKeys(keys, grouped, ascending, combined);
    if (folded || keys.size() == 1) {
        const std::vector<qint64> &k = folded ? combined : keys.front();
        // Folded keys already count a downward key from its top, so they sort up; a lone group key
        // sorts up because groups are ascending; a lone user key follows the user's direction.
        const bool up = folded || grouped == 1 || ascending;
        // A narrow span is counted; otherwise the single key goes through a stable comparison
        // sort.
        if (countingSort(k, up))
            return;
        if (up)
            std::stable_sort(m_rows.begin(), m_rows.end(), [&k](int l, int r) { return k[size_t(l)] < k[size_t(r)]; });
        else
            std::stable_sort(m_rows.begin(), m_rows.end(), [&k](int l, int r) { return k[size_t(r)] < k[size_t(l)]; });
        return;
    }
    // Used when the keys cannot be folded: the first differing key decides, group keys ascending
    // and the user's key in its direction; when every key is equal it returns false, so
    // stable_sort keeps the data set's order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&keys, grouped, ascending](int l, int r) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const qint64 a = keys[i][size_t(l)];
            const qint64 b = keys[i][size_t(r)];
            if (a != b)
                return i < grouped || ascending ? a < b : b < a;
        }
        return false;
    });
}

bool GridSortProxy::countingSort(const std::vector<qint64> &keys, bool ascending)
{
    // Keys of a narrow span (list entries, flags, days) are counted rather than compared; the
    // rows of each key keep their order.
    if (keys.empty())
        return false;
    // The span is worked out in 128 bits because high - low can overflow qint64 when the keys
    // reach both ends of its range.
    const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
    const __int128 span = __int128(*high) - __int128(*low) + 1;
    // Counting is used only when the span is at most 65536 or at most the row count, which bounds
    // the slot table by the larger of the two.
    if (span > std::max<__int128>(1 << 16, __int128(keys.size())))
        return false;
    // Slots count up from the low key, or down from the high key for a descending sort, so slot 0
    // always comes first. Example: keys {5,3,5,4} ascending give low 3 and slots 2,0,2,1.
    const auto slot = [&, low = *low, high = *high](qint64 key) {
        return size_t(ascending ? key - low : high - key);
    };
    // starts[s + 1] counts the rows of slot s, and the running sum turns the counts into each
    // slot's first place. In the example, counts [0,1,1,2] become starts [0,1,2,4], and writing
    // rows in row order gives [1,3,0,2], with the tied rows 0 and 2 kept in order.
    std::vector<int> starts(size_t(span) + 1, 0);
    for (qint64 key : keys)
        ++starts[slot(key) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    for (size_t row = 0; row < keys.size(); ++row)
        m_rows[size_t(starts[slot(keys[row])]++)] = int(row);
    return true;
}

// Folds the keys into a mixed-radix number: each key adds its offset within its span, and
// everything before it is multiplied by that span. Example: a group key 0..2 (span 3), then a
// descending user key 10..14 (span 5); a row with group 1 and value 12 gets (0*3+1)*5 + (14-12) =
// 7.
bool GridSortProxy::combineKeys(const std::vector<std::vector<qint64>> &keys, size_t grouped, bool ascending,
                                std::vector<qint64> &combined)
{
    // Several keys make one when their spans multiplied stay within range: outer keys weigh
    // more, and a key sorted downwards counts from its top.
    if (keys.empty() || keys.front().empty())
        return false;
    const size_t rows = keys.front().size();
    struct Span
    {
        qint64 low;
        qint64 high;
    };
    std::vector<Span> spans;
    // The product of the spans is capped at 2^62, so every folded value, which stays below the
    // product, fits in qint64; beyond the cap the fold is dropped and the caller compares key by
    // key.
    __int128 product = 1;
    for (const std::vector<qint64> &k : keys) {
        const auto [low, high] = std::minmax_element(k.begin(), k.end());
        const __int128 span = __int128(*high) - __int128(*low) + 1;
        product *= span;
        if (product > (__int128(1) << 62))
            return false;
        spans.push_back({*low, *high});
    }
    combined.assign(rows, 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        const qint64 span = spans[i].high - spans[i].low + 1;
        const bool up = i < grouped || ascending;
        const std::vector<qint64> &k = keys[i];
        for (size_t row = 0; row < rows; ++row)
            combined[row] = combined[row] * span + (up ? k[row] - spans[i].low : spans[i].high - k[row]);
    }
    return true;
}

// Rows are placed without sorting again, which matches the promise that nothing moves while the
// user types.
void GridSortProxy::insertRows(int first, int last)
{
    // The rows after the new ones move down; the new ones go where a search by data set position
    // over the rows shown finds their place (the end of the list for rows added at the end).
    const int added = last - first + 1;
    // The shift comes first, so afterwards no shown row holds a source row in first..last.
    for (int &row : m_rows)
        if (row >= first)
            row += added;
    // A binary search for the first shown row whose source row is above first, treating the shown
    // rows as if they were in source order. Example: shown 0..4, with source rows 2..3 inserted,
    // become 0,1,4,5,6; the search ends at 2, and the new rows give 0..6.
    int low = 0;
    int high = int(m_rows.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (first < m_rows[size_t(middle)])
            high = middle - 1;
        else
            low = middle + 1;
    }
    // The new rows keep the source's order among themselves and are announced as one block.
    beginInsertRows({}, low, low + added - 1);
    std::vector<int> rows(static_cast<size_t>(added), 0);
    std::iota(rows.begin(), rows.end(), first);
    m_rows.insert(m_rows.begin() + low, rows.begin(), rows.end());
    m_positionsStale = true;
    endInsertRows();
}

// This runs before the source drops first..last, so each row still maps to its shown row. Rows are
// removed one at a time from the last, each with its own begin and end pair, because once sorted
// they need not sit next to each other.
void GridSortProxy::removeRows(int first, int last)
{
    for (int source = last; source >= first; --source) {
        const QModelIndex shown = mapFromSource(sourceModel()->index(source, 0));
        if (!shown.isValid())
            continue;
        beginRemoveRows({}, shown.row(), shown.row());
        m_rows.erase(m_rows.begin() + shown.row());
        // Marked stale after each erase, so the next mapFromSource rebuilds the positions from the
        // shorter list.
        m_positionsStale = true;
        endRemoveRows();
    }
    // Source rows above the removed range then move up by the number removed, matching the
    // source's numbering after the removal.
    const int removed = last - first + 1;
    for (int &row : m_rows)
        if (row > last)
            row -= removed;
    m_positionsStale = true;
}

// A change to one row maps to its single shown row. A change spanning several source rows may be
// scattered anywhere once sorted, so it is reported over every shown row in those columns. Changed
// cells are not sorted again.
void GridSortProxy::forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid() || m_rows.empty())
        return;
    if (topLeft.row() == bottomRight.row()) {
        const QModelIndex shown = mapFromSource(topLeft);
        if (shown.isValid())
            Q_EMIT dataChanged(shown, index(shown.row(), bottomRight.column()), roles);
        return;
    }
    Q_EMIT dataChanged(index(0, topLeft.column()), index(int(m_rows.size()) - 1, bottomRight.column()), roles);
}

// Builds the inverse of m_rows only when it is stale: m_positions[source] is the shown row, or -1
// for a source row not shown; entries in m_rows beyond the list's size are skipped.
void GridSortProxy::updatePositions() const
{
    if (!m_positionsStale)
        return;
    m_positionsStale = false;
    m_positions.assign(m_rows.size(), -1);
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (size_t(m_rows[row]) < m_positions.size())
            m_positions[size_t(m_rows[row])] = int(row);
}

// Valid only for a top-level cell inside the current row and column counts.
QModelIndex GridSortProxy::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridSortProxy::parent(const QModelIndex &) const
{
    return {};
}

int GridSortProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridSortProxy::columnCount(const QModelIndex &parent) const
{
    // Columns pass straight through from the source; this proxy only reorders rows.
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex GridSortProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || size_t(proxyIndex.row()) >= m_rows.size())
        return {};
    return sourceModel()->index(m_rows[size_t(proxyIndex.row())], proxyIndex.column());
}

// The inverse is rebuilt lazily, so after the first lookup following a change, each lookup is
// constant time.
QModelIndex GridSortProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    updatePositions();
    const size_t source = size_t(sourceIndex.row());
    const int row = source < m_positions.size() ? m_positions[source] : -1;
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}
