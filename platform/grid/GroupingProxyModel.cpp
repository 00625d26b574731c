/*
 * Turns a flat source model into a flat list whose rows are either source records or group header
 * rows, grouping consecutive records that read alike in the group columns, nested outermost first.
 * buildGroups turns per-column keys into a tree of groups: every group sits in one vector, with
 * top-level indices in top and child indices in lists. layOutRows then flattens the expanded part
 * of that tree into m_rows, where a value of zero or more is a source row and a value -g-1 names
 * group g. Resets, layout changes and bulk removals rebuild everything inside one reset, while
 * single inserts and removals patch the tree and m_rows in place and emit row signals. Expansion
 * is remembered by value path in m_expanded, so it outlives rebuilds, and the source-to-proxy map
 * and the stripe ordinals are recomputed lazily whenever m_mapsStale is set.
 */
#include "GroupingProxyModel.h"

#include "ErrorHandler.h"
#include "GridModel.h"

#include <algorithm>
#include <utility>

GroupingProxyModel::GroupingProxyModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void GroupingProxyModel::setSourceModel(QAbstractItemModel *source)
{
    // The disconnect and rebuild sit inside one reset, so views never see the old layout mapped
    // through the new source.
    beginResetModel();
    // Old connections go first; otherwise a previous source's signals would still patch groups
    // built from the new one.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // A new order or a new read lays the groups out anew; the view hears of it as a reset that
        // starts before the change, as a grid needs to keep the data set's record still. Records
        // inserted or removed change only the groups around them.
        const auto begin = [this] { beginRebuild(); };
        const auto end = [this] { endRebuild(); };
        // Reset and layout signals both pass through the depth counter, so a layout change nested
        // in a reset, or the reverse, gives one reset and one rebuild.
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                      << connect(source, &QAbstractItemModel::modelReset, this, end)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 [this](const QModelIndex &, int first, int last) { sourceRowsAboutToBeInserted(first, last); })
                      << connect(source, &QAbstractItemModel::rowsInserted, this,
                                 [this](const QModelIndex &, int first, int last) { sourceRowsInserted(first, last); })
                      << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this](const QModelIndex &, int first, int last) { sourceRowsAboutToBeRemoved(first, last); })
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { sourceRowsRemoved(); })
                      << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, end)
                      << connect(source, &QAbstractItemModel::dataChanged, this, &GroupingProxyModel::forwardDataChanged);
    }
    // Runs with or without a source; buildGroups returns no groups when there is none.
    rebuild();
    endResetModel();
}

void GroupingProxyModel::beginRebuild()
{
    // Only the outermost begin opens a reset; nested ones just count. Example:
    // layoutAboutToBeChanged then modelAboutToBeReset take the depth to 2 with a single
    // beginResetModel.
    if (m_rebuildDepth++ == 0)
        beginResetModel();
}

void GroupingProxyModel::endRebuild()
{
    // An end with no matching begin (depth 0) is ignored; inner ends only count down, so the
    // rebuild and endResetModel happen once, at the last end.
    if (m_rebuildDepth == 0 || --m_rebuildDepth > 0)
        return;
    rebuild();
    endResetModel();
}

void GroupingProxyModel::setGroupColumns(const QList<int> &columns)
{
    beginResetModel();
    m_groupColumns = columns;
    // Expanded paths are texts of the old columns' values and could match the wrong groups, so
    // every group starts collapsed.
    m_expanded.clear();
    rebuild();
    endResetModel();
}

QString GroupingProxyModel::valueText(const QModelIndex &sourceIndex)
{
    // A check-box cell with no display text groups and reads as the yes/no text of its state; any
    // other cell by its display text.
    const QVariant check = sourceIndex.data(Qt::CheckStateRole);
    if (check.isValid() && sourceIndex.data(Qt::DisplayRole).toString().isEmpty())
        return GridModel::yesNoText(check.toInt() == Qt::Checked);
    return sourceIndex.data(Qt::DisplayRole).toString();
}

std::vector<std::vector<qint64>> GroupingProxyModel::groupKeys() const
{
    // A key function, when set, supplies one key vector per group column, indexed by source row.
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
            // A text's id is the count of distinct texts seen before its first row, so texts A, B,
            // A give keys 0, 1, 0; ids.size() is read before the insert, so a new text takes the
            // next free id.
            columnKeys[size_t(row)] = ids.value(text, qint64(ids.size()));
            if (!ids.contains(text))
                ids.insert(text, columnKeys[size_t(row)]);
        }
        keys.push_back(std::move(columnKeys));
    }
    return keys;
}

QString GroupingProxyModel::valueOf(const Group &group) const
{
    const std::vector<Group> &all = m_groups.all;
    // Kept values are indexed by position in m_groups.all, so the address check limits them to
    // groups of that vector; groups of another Groups, like the fresh one in forEachRowExpanded,
    // read the source.
    if (!m_groups.keptValues.isEmpty() && !all.empty() && &group >= &all.front() && &group <= &all.back()) {
        const auto kept = m_groups.keptValues.constFind(int(&group - all.data()));
        if (kept != m_groups.keptValues.cend())
            return kept.value();
    }
    return valueText(sourceModel()->index(firstSourceRow(group), m_groupColumns.at(group.level)));
}

void GroupingProxyModel::keepValuesOf(int sourceRow)
{
    // Only groups whose first record is this one keep a value, since a group's value is read at
    // its first record; an existing entry is not overwritten, so repeated edits keep the text from
    // before the first.
    for (int group : groupsOf(sourceRow))
        if (firstSourceRow(m_groups.all[size_t(group)]) == sourceRow && !m_groups.keptValues.contains(group))
            m_groups.keptValues.insert(group, valueOf(group));
}

QString GroupingProxyModel::textOf(const Group &group) const
{
    // Gives a caption such as "Region : North" from the header of the level's column and the
    // group's value.
    return sourceModel()->headerData(m_groupColumns.at(group.level), Qt::Horizontal).toString() + u" : " + valueOf(group);
}

QString GroupingProxyModel::pathOf(const Group &group) const
{
    // Every record of a group reads the values of the groups around it as well, unless one of
    // those groups keeps its value from before an edit.
    const int row = firstSourceRow(group);
    QString path;
    if (!m_groups.keptValues.isEmpty()) {
        const std::vector<int> chain = groupsOf(row);
        // When groupsOf finds fewer levels than the group has, the texts are read from the source
        // instead.
        if (chain.size() > size_t(group.level)) {
            for (int level = 0; level <= group.level; ++level)
                path += (level > 0 ? QString(QChar(0x1f)) : QString()) + valueOf(chain[size_t(level)]);
            return path;
        }
    }
    // Levels are joined with the 0x1f character, e.g. "North", 0x1f, "Shop" for a level-1 group;
    // equal values always give the same path, which is how the expansion state is found again
    // after a rebuild.
    for (int level = 0; level <= group.level; ++level) {
        if (level > 0)
            path += QChar(0x1f);
        path += valueText(sourceModel()->index(row, m_groupColumns.at(level)));
    }
    return path;
}

bool GroupingProxyModel::refreshExpanded(const Group &group) const
{
    // expanded is written on a const group, so it acts as a cache refreshed from m_expanded; an
    // empty set skips building the path.
    group.expanded = !m_expanded.isEmpty() && m_expanded.contains(pathOf(group));
    return group.expanded;
}

const std::vector<int> &GroupingProxyModel::childrenOf(const Groups &groups, const Group &group)
{
    // Groups with no child list (list < 0) share this empty vector.
    static const std::vector<int> none;
    return group.list < 0 ? none : groups.lists[size_t(group.list)];
}

std::vector<int> &GroupingProxyModel::childList(Groups &groups, int group)
{
    Group &g = groups.all[size_t(group)];
    // Child lists are made on first use; lists only grows, so a group's list number stays valid.
    if (g.list < 0) {
        g.list = int(groups.lists.size());
        groups.lists.emplace_back();
    }
    return groups.lists[size_t(g.list)];
}

void GroupingProxyModel::openGroup(Groups &groups, int level, int row, std::vector<int> &open) const
{
    Group group;
    group.level = level;
    group.first = row;
    group.last = row;
    const int index = int(groups.all.size());
    groups.all.push_back(std::move(group));
    // Level 0 groups go in top, others under open[level - 1], which is always set because this row
    // or an earlier one opened every outer level.
    if (level == 0)
        groups.top.push_back(index);
    else
        childList(groups, open[size_t(level - 1)]).push_back(index);
    open[size_t(level)] = index;
}

GroupingProxyModel::Groups GroupingProxyModel::buildGroups() const
{
    Groups groups;
    const QAbstractItemModel *source = sourceModel();
    if (!grouped() || !source)
        return groups;
    groups.keys = groupKeys();
    const std::vector<std::vector<qint64>> &keys = groups.keys;
    const int levels = int(m_groupColumns.size());
    const int rows = source->rowCount();
    // The outermost level whose key changes at a row starts new groups there, from it inwards.
    const auto firstNewLevel = [&keys, levels](int row) {
        // Row 0 starts every level. At a later row the first level whose key differs from the row
        // above starts new groups; a row equal at every level returns levels and starts none.
        for (int l = 0; row > 0 && l < levels; ++l) {
            const std::vector<qint64> &k = keys[size_t(l)];
            // A key vector shorter than the rows counts as a change at every row past its end.
            if (size_t(row) >= k.size() || k[size_t(row)] != k[size_t(row - 1)])
                return l;
        }
        return row == 0 ? 0 : levels;
    };
    // A first pass counts groups and top groups so the vectors are reserved once. Example, two
    // levels with keys [0,0,1] and [0,1,1]: rows 0 to 2 start at levels 0, 1, 0, so 2+1+2 = 5
    // groups, 2 of them on top.
    size_t count = 0;
    size_t topCount = 0;
    for (int row = 0; row < rows; ++row) {
        const int level = firstNewLevel(row);
        count += size_t(levels - level);
        topCount += level == 0 ? 1 : 0;
    }
    groups.all.reserve(count);
    groups.top.reserve(topCount);
    // open[l] is the group collecting rows at level l; row 0 fills every entry before any is read.
    std::vector<int> open(size_t(levels), -1);
    for (int row = 0; row < rows; ++row) {
        for (int l = firstNewLevel(row); l < levels; ++l)
            openGroup(groups, l, row, open);
        // Every open group at every level spans through this row, so last ends as the group's
        // final record.
        for (int l = 0; l < levels; ++l)
            groups.all[size_t(open[size_t(l)])].last = row;
    }
    return groups;
}

// ---- Records inserted and removed ---------------------------------------------------------

std::vector<int> GroupingProxyModel::groupsOf(int sourceRow) const
{
    // Returns group indices outermost first, empty when there are no groups.
    std::vector<int> chain;
    const std::vector<int> *groups = &m_groups.top;
    while (!groups->empty()) {
        // At each level the last sibling whose first record is at or before sourceRow is taken;
        // siblings are ordered by first, which upper_bound needs.
        const auto after = std::upper_bound(groups->begin(), groups->end(), sourceRow,
                                            [this](int row, int group) { return row < m_groups.all[size_t(group)].first; });
        if (after == groups->begin())
            break;
        chain.push_back(*(after - 1));
        groups = &childrenOf(m_groups, m_groups.all[size_t(chain.back())]);
    }
    return chain;
}

size_t GroupingProxyModel::firstShownFrom(int sourceRow) const
{
    // In the layout's order the records and the first records of the groups never decrease.
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), sourceRow, [this](int entry, int row) {
        // A group row sorts by its group's first record; the result is the first entry whose
        // record or group starts at or after sourceRow.
        return (entry >= 0 ? entry : m_groups.all[size_t(-entry - 1)].first) < row;
    });
    return size_t(at - m_rows.begin());
}

int GroupingProxyModel::newGroup(int level, int sourceRow)
{
    // The group is appended to all but linked into no list; the caller places it. Its expanded
    // flag comes from m_expanded by path.
    Group group;
    group.level = level;
    group.first = sourceRow;
    group.last = sourceRow;
    refreshExpanded(group);
    m_groups.all.push_back(std::move(group));
    return int(m_groups.all.size()) - 1;
}

void GroupingProxyModel::sourceRowsAboutToBeInserted(int first, int last)
{
    // Only an ungrouped proxy outside a rebuild forwards the insert as is, and the flag carries
    // that choice to rowsInserted. Grouped inserts signal after the rows exist, because their
    // values must be read to place them.
    m_forwardingInsert = m_rebuildDepth == 0 && !grouped();
    if (m_forwardingInsert)
        beginInsertRows({}, first, last);
}

void GroupingProxyModel::sourceRowsInserted(int first, int last)
{
    if (m_forwardingInsert) {
        m_forwardingInsert = false;
        endInsertRows();
        return;
    }
    // During a rebuild the coming endRebuild lays everything out, so nothing is patched here.
    if (m_rebuildDepth > 0 || !grouped())
        return;
    // Each record in turn: those after it are in the source already but not in the groups yet.
    m_pendingRow = first;
    m_pendingCount = last - first + 1;
    for (int row = first; row <= last; ++row)
        insertRecord(row);
    // Cleared after the loop so later calls see no rows pending.
    m_pendingCount = 0;
}

void GroupingProxyModel::shiftRecords(int sourceRow, int delta)
{
    // A record that comes pushes down those from its row on; one that goes pulls up those after it.
    const int moved = delta > 0 ? sourceRow : sourceRow + 1;
    for (Group &group : m_groups.all) {
        // Example, insert at row 5: a group [3,5] becomes [3,6] and [5,8] becomes [6,9]. Remove
        // row 5: [3,5] becomes [3,4] and [5,8] becomes [5,7], its first now naming the record that
        // moved up.
        if (group.first >= moved)
            group.first += delta;
        if (group.last >= sourceRow)
            group.last += delta;
    }
    for (int &entry : m_rows)
        if (entry >= moved)
            entry += delta;
    for (std::vector<qint64> &keys : m_groups.keys) {
        // A new row gets UnknownKey, so readsPath compares its groups by text until keys are built
        // again; a removed row's key is erased.
        if (delta > 0 && size_t(sourceRow) <= keys.size())
            keys.insert(keys.begin() + sourceRow, UnknownKey);
        else if (delta < 0 && size_t(sourceRow) < keys.size())
            keys.erase(keys.begin() + sourceRow);
    }
    m_mapsStale = true;
}

namespace {

int sharedLevels(const std::vector<int> &a, const std::vector<int> &b)
{
    // Counts leading levels where both chains hold the very same group; chains [2,5] and [2,7]
    // share 1.
    size_t level = 0;
    while (level < a.size() && level < b.size() && a[level] == b[level])
        ++level;
    return int(level);
}

} // namespace

GroupingProxyModel::Placement GroupingProxyModel::placementOf(int sourceRow, const QStringList &values) const
{
    // The records around the new one, by their rows before it came.
    Placement place;
    // known is the number of records already in groups. Rows are not shifted yet, so
    // groupsOf(sourceRow) gives the record after the new one.
    const int known = m_groups.top.empty() ? 0 : m_groups.all[size_t(m_groups.top.back())].last + 1;
    if (sourceRow > 0)
        place.before = groupsOf(sourceRow - 1);
    if (sourceRow < known)
        place.after = groupsOf(sourceRow);
    place.shared = sharedLevels(place.before, place.after);
    // How many levels, from the outermost, the groups of a neighbour read the record's values.
    const auto matchingLevels = [this, &values](const std::vector<int> &chain) {
        int level = 0;
        while (size_t(level) < chain.size() && valueOf(chain[size_t(level)]) == values.at(level))
            ++level;
        return level;
    };
    const int withBefore = matchingLevels(place.before);
    const int withAfter = matchingLevels(place.after);
    // Ties go to the record before. Example, one level: before reads A and after reads B; a record
    // B gives 0 and 1, so it joins after at level 1, while a record C gives level 0 and gets
    // groups of its own.
    place.joinsAfter = withAfter > withBefore;
    place.level = std::max(withBefore, withAfter);
    return place;
}

void GroupingProxyModel::insertRecord(int sourceRow)
{
    QStringList values;
    for (int column : std::as_const(m_groupColumns))
        values << valueText(sourceModel()->index(sourceRow, column));
    const Placement place = placementOf(sourceRow, values);
    const std::vector<int> &joined = place.joined();

    // Its rows go after those of the records before it, and inside the group rows it joins.
    size_t at = firstShownFrom(sourceRow);
    // When joining after, the header rows of joined groups that start at the after record (levels
    // from shared up to level) must stay above the new record, so at moves past them.
    const auto joinedFirst = place.after.begin() + std::min(place.shared, place.level);
    const auto joinedEnd = place.after.begin() + place.level;
    while (place.joinsAfter && at < m_rows.size() && m_rows[at] < 0 && std::find(joinedFirst, joinedEnd, groupAt(int(at))) != joinedEnd)
        ++at;
    // The record's new rows are visible only if every group it joins is expanded.
    bool parentOpen = true;
    for (int l = 0; l < place.level; ++l)
        parentOpen = parentOpen && groupExpanded(joined[size_t(l)]);

    // From here the record sits at sourceRow in the groups and keys, and the pending counters move
    // to the next unplaced row.
    shiftRecords(sourceRow, 1);
    ++m_pendingRow;
    --m_pendingCount;
    // Joined groups stretch to cover the record; a group joined after had its first shifted to
    // sourceRow + 1, and min pulls it back.
    for (int l = 0; l < place.level; ++l) {
        Group &group = m_groups.all[size_t(joined[size_t(l)])];
        group.first = std::min(group.first, sourceRow);
        group.last = std::max(group.last, sourceRow);
    }
    // A run that both neighbours share but the new record does not is cut in two around it.
    std::vector<int> copies;
    // Levels from level to shared - 1 are cut; that range is only non-empty when both neighbours
    // hold the same groups through shared, which makes withBefore equal withAfter and joinsAfter
    // false.
    splitGroups(sourceRow, place.before, place.level, place.shared, copies);
    const std::vector<int> added = addGroups(sourceRow, place, copies);

    // Entries added in order: the new headers down to the first collapsed one, the record if all
    // are open, then the headers of the cut copies, whose records already follow at.
    std::vector<int> shown;
    bool open = parentOpen;
    for (int group : added) {
        if (open)
            shown.push_back(-group - 1);
        open = open && groupExpanded(group);
    }
    if (open)
        shown.push_back(sourceRow);
    open = parentOpen;
    for (int group : copies) {
        if (open)
            shown.push_back(-group - 1);
        open = open && groupExpanded(group);
    }
    // With a joined group collapsed nothing shows, though the groups were still patched.
    if (shown.empty())
        return;
    beginInsertRows({}, int(at), int(at + shown.size()) - 1);
    m_rows.insert(m_rows.begin() + qsizetype(at), shown.begin(), shown.end());
    m_mapsStale = true;
    endInsertRows();
}

std::vector<int> GroupingProxyModel::addGroups(int sourceRow, const Placement &place,
                                               const std::vector<int> &copies)
{
    // The record's own groups, from the first level it shares with no neighbour inwards.
    std::vector<int> added;
    const std::vector<int> &joined = place.joined();
    for (int l = place.level; l < int(m_groupColumns.size()); ++l) {
        // The first new group hangs under the deepest joined group, or in top at level 0, and is
        // placed below; each deeper one is linked under the one just made.
        const int parent = l == 0 ? -1 : l == place.level ? joined[size_t(l - 1)] : added.back();
        added.push_back(newGroup(l, sourceRow));
        if (l > place.level)
            childList(m_groups, parent).push_back(added.back());
    }
    if (added.empty())
        return added;
    // The outermost goes between the neighbours' groups, before the second part of a cut run.
    std::vector<int> &siblings = place.level == 0 ? m_groups.top : childList(m_groups, joined[size_t(place.level - 1)]);
    // It goes before the after neighbour's group when joining after, at the front when no record
    // precedes it, otherwise right after the before neighbour's group.
    auto at = place.joinsAfter      ? std::find(siblings.begin(), siblings.end(), place.after[size_t(place.level)])
              : place.before.empty() ? siblings.begin()
                                     : std::find(siblings.begin(), siblings.end(), place.before[size_t(place.level)]) + 1;
    at = siblings.insert(at, added.front());
    // The copy of a cut run follows the new group, keeping siblings ordered by first record.
    if (!copies.empty())
        siblings.insert(at + 1, copies.front());
    return added;
}

void GroupingProxyModel::splitGroups(int sourceRow, const std::vector<int> &before, int from, int to,
                                     std::vector<int> &copies)
{
    // Copies are appended in a loop of their own because push_back may move all, which would leave
    // the Group references of the second loop dangling. Each copy starts with no child list so it
    // doesn't share the original's.
    for (int l = from; l < to; ++l) {
        m_groups.all.push_back(m_groups.all[size_t(before[size_t(l)])]);
        m_groups.all.back().list = -1;
        copies.push_back(int(m_groups.all.size()) - 1);
    }
    for (int l = from; l < to; ++l) {
        Group &original = m_groups.all[size_t(before[size_t(l)])];
        Group &copy = m_groups.all[size_t(copies[size_t(l - from)])];
        // After the shift the record is at sourceRow: the original keeps records up to sourceRow -
        // 1 and the copy takes them from sourceRow + 1.
        copy.first = sourceRow + 1;
        original.last = sourceRow - 1;
        // Innermost groups hold records, not children, so there is nothing to move.
        if (l + 1 == int(m_groupColumns.size()))
            continue;
        // The inner groups after the one holding the record before the cut move to the copy.
        std::vector<int> &children = childList(m_groups, before[size_t(l)]);
        std::vector<int> &copyChildren = childList(m_groups, copies[size_t(l - from)]);
        const auto cut = std::find(children.begin(), children.end(), before[size_t(l + 1)]) + 1;
        // The copy's first child is the copy of the next level when that level is cut too.
        if (l + 1 < to)
            copyChildren.push_back(copies[size_t(l + 1 - from)]);
        copyChildren.insert(copyChildren.end(), cut, children.end());
        children.erase(cut, children.end());
    }
}

void GroupingProxyModel::sourceRowsAboutToBeRemoved(int first, int last)
{
    // The mode is kept in m_removal for rowsRemoved. A single record is handled now, while its
    // values can still be read from the source.
    if (m_rebuildDepth > 0) {
        m_removal = Removal::None;
    } else if (!grouped()) {
        m_removal = Removal::Forwarded;
        beginRemoveRows({}, first, last);
    } else if (first == last) {
        m_removal = Removal::Incremental;
        m_removedRow = first;
        removeRecord(first);
    } else {
        // Several records at once (the source removes them one by one): laid out anew.
        m_removal = Removal::Rebuilt;
        beginRebuild();
    }
}

void GroupingProxyModel::sourceRowsRemoved()
{
    // Reset as it is read, so a rowsRemoved with no about-to signal before it does nothing.
    const Removal removal = std::exchange(m_removal, Removal::None);
    if (removal == Removal::Forwarded) {
        endRemoveRows();
    } else if (removal == Removal::Rebuilt) {
        endRebuild();
    } else if (removal == Removal::Incremental) {
        // The rows shown went with the record; the records after it move up.
        shiftRecords(m_removedRow, -1);
        // m_removing tells whether removeRecord called beginRemoveRows; the remove ends after the
        // shift so views see the final layout.
        if (m_removing)
            endRemoveRows();
        m_removing = false;
    }
}

std::vector<int> GroupingProxyModel::joiningGroups(int gone, const std::vector<int> &siblings) const
{
    // Walks the seam around gone: if the groups before and after it read alike they merge, and
    // then so may the last child of the one before and the first child of the one after. Returns
    // the joining groups outermost first; empty when gone lacks a sibling on either side.
    std::vector<int> joining;
    const auto at = std::find(siblings.begin(), siblings.end(), gone);
    if (at == siblings.begin() || at == siblings.end() || at + 1 == siblings.end())
        return joining;
    int kept = *(at - 1);
    int next = *(at + 1);
    while (valueOf(kept) == valueOf(next)) {
        joining.push_back(next);
        const std::vector<int> &keptChildren = childrenOf(m_groups, m_groups.all[size_t(kept)]);
        const std::vector<int> &nextChildren = childrenOf(m_groups, m_groups.all[size_t(next)]);
        if (keptChildren.empty() || nextChildren.empty())
            break;
        kept = keptChildren.back();
        next = nextChildren.front();
    }
    return joining;
}

void GroupingProxyModel::joinGroups(int kept, int joined)
{
    // The kept group takes the joined one's records and children; the two children at the seam
    // merge in turn when they read alike.
    m_groups.all[size_t(kept)].last = m_groups.all[size_t(joined)].last;
    std::vector<int> children = std::move(childList(m_groups, joined));
    std::vector<int> &keptChildren = childList(m_groups, kept);
    if (!keptChildren.empty() && !children.empty() && valueOf(keptChildren.back()) == valueOf(children.front())) {
        joinGroups(keptChildren.back(), children.front());
        children.erase(children.begin());
    }
    keptChildren.insert(keptChildren.end(), children.begin(), children.end());
}

std::vector<int> GroupingProxyModel::dropGroup(const std::vector<int> &chain, int level)
{
    // The siblings of the group at level: top for level 0, else the children of the chain's group
    // one level out.
    std::vector<int> &siblings = level == 0 ? m_groups.top : childList(m_groups, chain[size_t(level - 1)]);
    const int gone = chain[size_t(level)];
    const std::vector<int> joining = joiningGroups(gone, siblings);
    // Its neighbours join when they read the same.
    if (!joining.empty()) {
        const auto next = std::find(siblings.begin(), siblings.end(), gone) + 1;
        // The group after gone folds into the one before it and leaves the list; gone is then
        // found again, since the erase moved the iterators.
        const int kept = *(next - 2);
        siblings.erase(next);
        joinGroups(kept, joining.front());
    }
    // Groups leave only the lists; their entries in all stay, so group indices in m_rows and
    // keptValues keep their meaning.
    siblings.erase(std::find(siblings.begin(), siblings.end(), gone));
    return joining;
}

void GroupingProxyModel::removeRecord(int sourceRow)
{
    const std::vector<int> chain = groupsOf(sourceRow);
    const int levels = int(chain.size());
    // The outermost group that the record alone fills goes, and the groups inside it.
    int level = 0;
    // A group filled by this record alone has first == last, and every group inside it is then
    // filled by it alone too. If no level qualifies, level ends at levels and no group goes.
    while (level < levels && m_groups.all[size_t(chain[size_t(level)])].first != m_groups.all[size_t(chain[size_t(level)])].last)
        ++level;
    const std::vector<int> joining = level < levels ? dropGroup(chain, level) : std::vector<int>();
    // The rows shown that go: the record's, the group rows of the groups it leaves empty, and
    // those of the groups joining their neighbours, which follow them.
    const auto startsHere = [this, sourceRow](size_t row) {
        return m_rows[row] < 0 && m_groups.all[size_t(groupAt(int(row)))].first == sourceRow;
    };
    size_t from = firstShownFrom(sourceRow);
    // Headers of outer groups that start at this record stay, since those groups keep other
    // records.
    while (from < m_rows.size() && startsHere(from) && m_groups.all[size_t(groupAt(int(from)))].level < level)
        ++from;
    size_t to = from;
    // Then the record and the headers of the dropped groups, which all start at it, go.
    while (to < m_rows.size() && (m_rows[to] == sourceRow || startsHere(to)))
        ++to;
    // A joining group's header comes right after and goes too; its records stay and fall under the
    // kept group's header.
    for (int group : joining)
        if (to < m_rows.size() && m_rows[to] == -group - 1)
            ++to;
    // Nothing is removed when the record was hidden in a collapsed group.
    m_removing = to > from;
    if (m_removing) {
        beginRemoveRows({}, int(from), int(to) - 1);
        m_rows.erase(m_rows.begin() + qsizetype(from), m_rows.begin() + qsizetype(to));
        m_mapsStale = true;
    }
}

void GroupingProxyModel::appendContent(const Groups &groups, int group, std::vector<int> &rows, bool allExpanded) const
{
    const Group &g = groups.all[size_t(group)];
    // Unless all are forced open, a collapsed group adds nothing; refreshExpanded also stores the
    // state on the group.
    if (!allExpanded && !refreshExpanded(g))
        return;
    const std::vector<int> &children = childrenOf(groups, g);
    // Innermost groups list their records from first to last; outer groups list each child's
    // header, then its content.
    if (children.empty()) {
        for (int row = g.first; row <= g.last; ++row)
            rows.push_back(row);
        return;
    }
    for (int child : children) {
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
    // Records are visited with level -1 and no text, group rows with their level, caption and
    // source row -1, in the order of a fully expanded layout.
    for (int top : groups.top) {
        rows.clear();
        rows.push_back(-top - 1);
        appendContent(groups, top, rows, true);
        for (int entry : rows) {
            if (entry >= 0)
                visit(-1, QString(), entry);
            else
                visit(groups.all[size_t(-entry - 1)].level, textOf(groups.all[size_t(-entry - 1)]), -1);
        }
    }
}

void GroupingProxyModel::rebuild()
{
    // Every caller wraps this in a reset.
    m_groups = buildGroups();
    layOutRows();
}

void GroupingProxyModel::layOutRows()
{
    m_rows.clear();
    // The reserve covers at least the top header rows.
    m_rows.reserve(m_groups.top.size());
    for (int top : m_groups.top) {
        m_rows.push_back(-top - 1);
        appendContent(m_groups, top, m_rows, false);
    }
    m_mapsStale = true;
}

void GroupingProxyModel::updateMaps() const
{
    // Both maps are rebuilt together on first use after a change. Example: m_rows [-1, 0, 1, -2,
    // 2] gives ordinals [-1, 0, 1, -1, 2] and rowOfSource [1, 2, 4]; a record in a collapsed group
    // maps to -1.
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
    return isGroupRow(row) && m_groups.all[size_t(groupAt(row))].expanded;
}

void GroupingProxyModel::setExpanded(int row, bool expanded)
{
    if (!isGroupRow(row) || isExpanded(row) == expanded)
        return;
    const Group &group = m_groups.all[size_t(groupAt(row))];
    // The state is stored by value path, so it outlives rebuilds and applies to every run reading
    // the same values.
    const QString path = pathOf(group);
    if (expanded)
        m_expanded.insert(path);
    else
        m_expanded.remove(path);
    // The group's first record lets readsPath compare keys instead of texts.
    showContents(group.level, path, firstSourceRow(group), expanded);
}

bool GroupingProxyModel::readsPath(const Group &group, const QString &path, int keysRow) const
{
    // Compares the group's first record with keysRow level by level: a differing key rules the
    // group out at once, and equal keys at every level confirm it. If keysRow is negative or any
    // key is UnknownKey, the path texts decide.
    const int row = firstSourceRow(group);
    const auto known = [this](size_t level, int sourceRow) {
        return level < m_groups.keys.size() && size_t(sourceRow) < m_groups.keys[level].size()
            && m_groups.keys[level][size_t(sourceRow)] != UnknownKey;
    };
    bool keysTell = keysRow >= 0;
    for (size_t level = 0; keysTell && level <= size_t(group.level); ++level) {
        keysTell = known(level, row) && known(level, keysRow);
        if (keysTell && m_groups.keys[level][size_t(row)] != m_groups.keys[level][size_t(keysRow)])
            return false;
    }
    return keysTell || pathOf(group) == path;
}

void GroupingProxyModel::showContents(int level, const QString &path, int keysRow, bool shown)
{
    // Every group row of these values (a run an insert cut in two has two) shows or hides its
    // rows, as the groups laid out anew would; from the bottom, so that the rows above stay put.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (m_rows[size_t(row)] >= 0)
            continue;
        const Group &group = m_groups.all[size_t(groupAt(row))];
        if (group.level != level || !readsPath(group, path, keysRow))
            continue;
        group.expanded = shown;
        if (shown)
            showContent(row);
        else
            hideContent(row);
    }
}

void GroupingProxyModel::hideContent(int row)
{
    // The group's rows: those after it down to the next group of its level or an outer one.
    const int level = m_groups.all[size_t(groupAt(row))].level;
    size_t end = size_t(row) + 1;
    // Records and deeper headers belong to the group; the run stops at a header of the same or an
    // outer level. Example: a level-0 header at row 3, records at 4 and 5, a level-0 header at 6
    // removes rows 4 and 5.
    while (end < m_rows.size() && (m_rows[end] >= 0 || m_groups.all[size_t(-m_rows[end] - 1)].level > level))
        ++end;
    if (end == size_t(row) + 1)
        return;
    beginRemoveRows({}, row + 1, int(end) - 1);
    m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + qsizetype(end));
    m_mapsStale = true;
    endRemoveRows();
}

void GroupingProxyModel::reveal(int sourceRow)
{
    const QAbstractItemModel *source = sourceModel();
    // Nothing to do for a record already shown or a row out of range.
    if (!grouped() || !source || sourceRow < 0 || sourceRow >= source->rowCount()
        || mapFromSource(source->index(sourceRow, 0)).isValid())
        return;
    // From the outermost level in, the groups of the record's values open.
    QStringList path;
    // Opening a level makes the next level's headers appear, so the loop goes outermost first; the
    // record's keys let readsPath find every run of these values.
    for (int level = 0; level < int(m_groupColumns.size()); ++level) {
        path << valueText(source->index(sourceRow, m_groupColumns.at(level)));
        const QString opened = path.join(QChar(0x1f));
        m_expanded.insert(opened);
        showContents(level, opened, sourceRow, true);
    }
}

void GroupingProxyModel::showContent(int row)
{
    const int group = groupAt(row);
    const size_t next = size_t(row) + 1;
    // A record or a deeper header in the next row means the content is already shown and must not
    // be added twice.
    if (next < m_rows.size() && (m_rows[next] >= 0 || m_groups.all[size_t(groupAt(int(next)))].level > m_groups.all[size_t(group)].level))
        return;
    std::vector<int> content;
    // appendContent reads the state from m_expanded, so the caller must have stored the path
    // already.
    appendContent(m_groups, group, content, false);
    if (content.empty())
        return;
    beginInsertRows({}, row + 1, row + int(content.size()));
    m_rows.insert(m_rows.begin() + row + 1, content.begin(), content.end());
    m_mapsStale = true;
    endInsertRows();
}

QModelIndex GroupingProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    // The proxy is flat: rows exist only under the invalid root.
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
    // Ungrouped, the count follows the source directly rather than m_rows.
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
    // Group rows hold negative entries and map to no source index.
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
    // A record hidden in a collapsed group maps to an invalid index.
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
        return groupRow ? textOf(m_groups.all[size_t(groupAt(index.row()))]) : QString();
    case ExpandedRole:
        return isExpanded(index.row());
    default:
        break;
    }
    if (groupRow)
        return {};
    if (role == Qt::BackgroundRole) {
        // Stripes count records only, so group rows don't break the even/odd alternation;
        // ungrouped, the proxy row is used.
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
        if (!source.isValid())
            return false;
        // Before a group column changes, the groups this record starts keep their current value,
        // so their caption and path stay as they were until the next rebuild.
        if (grouped() && m_groupColumns.contains(source.column()))
            keepValuesOf(source.row());
        return sourceModel()->setData(source, value, role);
    }, false);
}

Qt::ItemFlags GroupingProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QModelIndex source = mapToSource(index);
    // Group rows are enabled and selectable but not editable.
    return source.isValid() ? sourceModel()->flags(source) : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant GroupingProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
}

void GroupingProxyModel::forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                            const QList<int> &roles)
{
    // Changes during a rebuild are covered by the coming reset.
    if (m_rebuildDepth > 0 || !topLeft.isValid() || !bottomRight.isValid() || rowCount() == 0)
        return;
    if (!grouped()) {
        Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()), index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    if (topLeft.row() == bottomRight.row()) {
        const QModelIndex mapped = mapFromSource(topLeft);
        // A single record hidden in a collapsed group signals nothing.
        if (mapped.isValid())
            Q_EMIT dataChanged(mapped, index(mapped.row(), bottomRight.column()), roles);
        return;
    }
    // Many records, spread over the groups: one signal for every row shown.
    Q_EMIT dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()), roles);
}
