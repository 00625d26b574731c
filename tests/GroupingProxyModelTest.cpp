/*
 * Checks that the grouping proxy keeps its shown rows in step with a QStandardItemModel of
 * two-column records as records are inserted or removed. It must report only the rows that change,
 * never a reset. Helpers build the source from strings such as "a/x a/y", render the proxy as
 * indented text, open groups by their text, and build a second proxy from scratch over the same
 * source with the same groups open. Each test compares the live layout with that fresh one. A
 * QAbstractItemModelTester watches the proxy under test, and signal spies catch resets, insertions
 * and removals.
 */
#include "GroupingProxyModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

/// Records of two columns from "a/x b/y ...".
void fill(QStandardItemModel &model, const QString &rows)
{
    // The header labels "c" and "s" show up in group texts such as "c : a", the form the expected
    // data below uses.
    model.setHorizontalHeaderLabels({u"c"_s, u"s"_s});
    // Rows are separated by spaces, and SkipEmptyParts makes an empty string give an empty model;
    // each row needs a '/' so that cells.at(1) exists.
    for (const QString &row : rows.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList cells = row.split(u'/');
        model.appendRow({new QStandardItem(cells.at(0)), new QStandardItem(cells.at(1))});
    }
}

/// The rows shown: group rows by level, text and state, records by their cells and source row.
QStringList layout(const GroupingProxyModel &groups)
{
    QStringList rows;
    for (int row = 0; row < groups.rowCount(); ++row) {
        const QModelIndex index = groups.index(row, 0);
        if (groups.isGroupRow(row)) {
            // A level-1 group "s : x" that is open renders as "  s : x +"; a closed group ends in
            // " -" instead.
            rows << QString(index.data(GroupingProxyModel::GroupLevelRole).toInt() * 2, u' ')
                        + index.data(GroupingProxyModel::GroupTextRole).toString()
                        + (groups.isExpanded(row) ? u" +"_s : u" -"_s);
        } else {
            // Records are indented four spaces and tagged with their source row, as in "    a/x
            // #2", so a record shown under the wrong group or mapped to the wrong source row
            // changes the string.
            rows << u"    "_s + index.data().toString() + u'/' + groups.index(row, 1).data().toString() + u" #"_s
                        + QString::number(groups.mapToSource(index).row());
        }
    }
    return rows;
}

/// Opens, from the top, each group row whose text is listed.
void open(GroupingProxyModel &groups, const QStringList &texts)
{
    // rowCount() is read on each pass, so rows revealed by opening a group are visited too; that
    // is how {"c : a", "s : x"} opens outer a and then the inner x beneath it. Every matching row
    // is opened.
    for (int row = 0; row < groups.rowCount(); ++row)
        if (groups.isGroupRow(row) && texts.contains(groups.index(row, 0).data(GroupingProxyModel::GroupTextRole).toString()))
            groups.setExpanded(row, true);
}

/// The rows of groups laid out afresh over the same records, with the same groups open.
QStringList freshLayout(const GroupingProxyModel &groups)
{
    // The fresh proxy gets its source and group columns before anything is opened, so its rows
    // come from a full layout rather than from incremental updates.
    GroupingProxyModel fresh;
    fresh.setSourceModel(groups.sourceModel());
    fresh.setGroupColumns(groups.groupColumns());
    // Open state is copied by position from the top: while both proxies agree on the rows above,
    // opening the same row in each shifts the rest equally, and any disagreement shows up as a
    // mismatch in layout().
    for (int shown = 0; shown < fresh.rowCount() && shown < groups.rowCount(); ++shown)
        if (fresh.isGroupRow(shown) && groups.isExpanded(shown))
            fresh.setExpanded(shown, true);
    return layout(fresh);
}

/// The rows a spy on rowsInserted or rowsRemoved heard of, as "first-last".
QStringList ranges(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list << u"%1-%2"_s.arg(arguments.at(1).toInt()).arg(arguments.at(2).toInt());
    return list;
}

QList<int> firstColumns(int levels)
{
    // Any count other than 1 or 2 leaves the proxy ungrouped, which is what the rows with 0 levels
    // rely on.
    return levels == 2 ? QList<int>{0, 1} : levels == 1 ? QList<int>{0} : QList<int>{};
}

} // namespace

class GroupingProxyModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void insertOrRemoveTouchesOnlyItsRows_data();
    void insertOrRemoveTouchesOnlyItsRows();
    void severalRecordsAtOnce();
    void partsOfACutRunOpenAndCloseTogether();
};

// Each row sets up grouping, opens some groups, applies one source change and lists the proxy row
// ranges expected in each rowsInserted and rowsRemoved signal.
void GroupingProxyModelTest::insertOrRemoveTouchesOnlyItsRows_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("change");   // "+row c/s" inserts a record, "-row" removes one
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QStringList>("removed");

    // Records in the order the grouping receives them: groups a{x x y} b{x} c{z}.
    const QString base = u"a/x a/x a/y b/x c/z"_s;
    // Group texts are the header label, " : " and the value; the opened lists name groups this
    // way.
    const QString a = u"c : a"_s, b = u"c : b"_s, c = u"c : c"_s, x = u"s : x"_s;
    QTest::newRow("ungrouped insert") << base << 0 << QStringList() << u"+2 d/q"_s << QStringList{u"2-2"_s} << QStringList();
    QTest::newRow("ungrouped removal") << base << 0 << QStringList() << u"-1"_s << QStringList() << QStringList{u"1-1"_s};
    // Trace: with a open the proxy shows "c : a +", a/x #0, a/x #1, a/y #2, b, c; a/q inserted at
    // source row 1 becomes a's second record, at proxy row 2.
    QTest::newRow("joins an open group") << base << 1 << QStringList{a} << u"+1 a/q"_s << QStringList{u"2-2"_s} << QStringList();
    QTest::newRow("joins a closed group") << base << 1 << QStringList() << u"+1 a/q"_s << QStringList() << QStringList();
    QTest::newRow("joins the next group") << base << 1 << QStringList{b} << u"+3 b/q"_s << QStringList{u"2-2"_s} << QStringList();
    QTest::newRow("joins the last group") << base << 1 << QStringList{c} << u"+5 c/q"_s << QStringList{u"4-4"_s} << QStringList();
    // d/q at source row 3 lands between a's run and b's, so with all groups closed only a new
    // group row appears, at proxy row 1.
    QTest::newRow("opens a group between two") << base << 1 << QStringList() << u"+3 d/q"_s << QStringList{u"1-1"_s} << QStringList();
    QTest::newRow("opens the first group") << base << 1 << QStringList() << u"+0 0/q"_s << QStringList{u"0-0"_s} << QStringList();
    // A group of its own inside a run: the run's rest goes under a second group row.
    QTest::newRow("splits a run") << base << 1 << QStringList{a} << u"+1 d/q"_s << QStringList{u"2-3"_s} << QStringList();
    QTest::newRow("opens an inner group") << base << 2 << QStringList{a} << u"+2 a/q"_s << QStringList{u"2-2"_s} << QStringList();
    QTest::newRow("joins an open inner group") << base << 2 << QStringList{a, x} << u"+1 a/x"_s << QStringList{u"3-3"_s} << QStringList();
    QTest::newRow("splits outer and inner runs") << base << 2 << QStringList{a, x} << u"+1 b/y"_s << QStringList{u"3-5"_s} << QStringList();
    QTest::newRow("empty grid") << u""_s << 2 << QStringList() << u"+0 a/x"_s << QStringList{u"0-0"_s} << QStringList();

    QTest::newRow("leaves an open group") << base << 1 << QStringList{a} << u"-1"_s << QStringList() << QStringList{u"2-2"_s};
    QTest::newRow("the first of its groups") << base << 2 << QStringList{a, x} << u"-0"_s << QStringList() << QStringList{u"2-2"_s};
    QTest::newRow("leaves a closed group") << base << 1 << QStringList() << u"-1"_s << QStringList() << QStringList();
    // Source row 3 is b's only record; with all groups closed, b's group row at proxy row 1 goes
    // away.
    QTest::newRow("empties a closed group") << base << 1 << QStringList() << u"-3"_s << QStringList() << QStringList{u"1-1"_s};
    QTest::newRow("empties an inner group") << base << 2 << QStringList{a} << u"-2"_s << QStringList() << QStringList{u"2-2"_s};
    QTest::newRow("empties an outer group") << base << 2 << QStringList{b, x} << u"-3"_s << QStringList() << QStringList{u"1-3"_s};
    // Removing the only record takes away the outer a, the inner x and the record itself: proxy
    // rows 0-2.
    QTest::newRow("the last record") << u"a/x"_s << 2 << QStringList{a, x} << u"-0"_s << QStringList() << QStringList{u"0-2"_s};
    // The group between two runs of the same values goes: the runs join.
    QTest::newRow("neighbours join") << u"a/x d/q a/y"_s << 1 << QStringList{a} << u"-1"_s << QStringList()
                                     << QStringList{u"2-3"_s};
    QTest::newRow("neighbours join inside") << u"a/x d/q a/x a/y"_s << 2 << QStringList{a, x} << u"-1"_s << QStringList()
                                            << QStringList{u"3-5"_s};
    QTest::newRow("neighbours that differ stay") << u"a/x d/q b/y"_s << 1 << QStringList{a, b} << u"-1"_s << QStringList()
                                                 << QStringList{u"2-2"_s};
}

void GroupingProxyModelTest::insertOrRemoveTouchesOnlyItsRows()
{
    QFETCH(QString, records);
    QFETCH(int, levels);
    QFETCH(QStringList, opened);
    QFETCH(QString, change);
    QFETCH(QStringList, inserted);
    QFETCH(QStringList, removed);

    QStandardItemModel source;
    fill(source, records);
    GroupingProxyModel groups;
    groups.setSourceModel(&source);
    groups.setGroupColumns(firstColumns(levels));
    open(groups, opened);
    QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&groups, &QAbstractItemModel::modelReset);
    QSignalSpy insertions(&groups, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&groups, &QAbstractItemModel::rowsRemoved);

    const int row = change.mid(1).section(u' ', 0, 0).toInt();
    if (change.startsWith(u'+')) {
        const QStringList cells = change.section(u' ', 1).split(u'/');
        source.insertRow(row, {new QStandardItem(cells.at(0)), new QStandardItem(cells.at(1))});
    } else {
        source.removeRow(row);
    }

    // A reset would make the layout check below pass without any incremental update, so none may
    // occur.
    QCOMPARE(resets.size(), 0);
    QCOMPARE(ranges(insertions), inserted);
    QCOMPARE(ranges(removals), removed);
    QCOMPARE(layout(groups), freshLayout(groups));
    // The groups' runs of records too: their rows laid out again when they close and open.
    for (int shown = groups.rowCount() - 1; shown >= 0; --shown) {
        if (shown < groups.rowCount() && groups.isExpanded(shown)
            && groups.index(shown, 0).data(GroupingProxyModel::GroupLevelRole).toInt() == 0) {
            groups.setExpanded(shown, false);
            groups.setExpanded(shown, true);
        }
    }
    QCOMPARE(layout(groups), freshLayout(groups));
}

void GroupingProxyModelTest::severalRecordsAtOnce()
{
    QStandardItemModel source;
    fill(source, u"a/x a/x a/y b/x c/z"_s);
    GroupingProxyModel groups;
    groups.setSourceModel(&source);
    groups.setGroupColumns({0, 1});
    open(groups, {u"c : a"_s, u"s : x"_s});
    QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&groups, &QAbstractItemModel::modelReset);

    // Two empty records inside the first run: one by one, the second joining the first's groups.
    source.insertRows(1, 2);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(layout(groups), freshLayout(groups));
    // Before the insertion the proxy shows 7 rows (a +, x +, two records, y, b, c); the two blank
    // records add three.
    QCOMPARE(groups.rowCount(), 10);
    // Two records removed at once are laid out anew.
    source.removeRows(1, 2);
    QCOMPARE(layout(groups), freshLayout(groups));
    // Back to the same 7 rows as before the insertion.
    QCOMPARE(groups.rowCount(), 7);
}

void GroupingProxyModelTest::partsOfACutRunOpenAndCloseTogether()
{
    QStandardItemModel source;
    fill(source, u"a/x a/x a/y b/x"_s);
    GroupingProxyModel groups;
    groups.setSourceModel(&source);
    groups.setGroupColumns({0});
    // d/q at source row 1 cuts a's run in two, so the rows are a, d, a, b, all closed, and row 2
    // is the second part of a.
    source.insertRow(1, {new QStandardItem(u"d"_s), new QStandardItem(u"q"_s)});
    // Either part opens both, as the groups laid out anew show them; closing one closes both.
    groups.setExpanded(2, true);
    QCOMPARE(layout(groups), (QStringList{u"c : a +"_s, u"    a/x #0"_s, u"c : d -"_s, u"c : a +"_s, u"    a/x #2"_s,
                                          u"    a/y #3"_s, u"c : b -"_s}));
    QCOMPARE(layout(groups), freshLayout(groups));
    // Closing the first part also closes the second, leaving four group rows.
    groups.setExpanded(0, false);
    QCOMPARE(layout(groups), (QStringList{u"c : a -"_s, u"c : d -"_s, u"c : a -"_s, u"c : b -"_s}));
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(GroupingProxyModelTest)
#include "GroupingProxyModelTest.moc"
