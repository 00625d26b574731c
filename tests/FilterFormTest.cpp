/*
 * Tests the filter window over the money ledger. Seven inputs (person, category, client and
 * partner lookups, two date boxes and a three-state debt box) build a filter on MoneyTable whose
 * terms always come in a fixed order. The grid shows the filtered records with looked-up names,
 * sorting, grouping, cell editors and export, while a navigator drives insert, post, cancel and
 * delete. Each test gets a fresh ledger from LedgerFixture, fills it through a separate connection
 * with two clients, one partner and four money records, then creates new options and filter
 * windows in OptionsForm and FilterForm. Every test runs in the Russian locale, which sets how
 * dates and amounts are written; rights and the balance line go through PursoForm.
 */
#include "TFilterForm.h"

#include "DataGrid.h"
#include "DataSource.h"
#include "CurrencyEdit.h"
#include "DateEdit.h"
#include "DbNavigator.h"
#include "GridHeaderActions.h"
#include "GridModel.h"
#include "GridStyle.h"
#include "GroupByBox.h"
#include "GroupingProxyModel.h"
#include "LedgerFixture.h"
#include "LinkLabel.h"
#include "LookupComboBox.h"
#include "ModalAnswerer.h"
#include "NavigatorButton.h"
#include "Query.h"
#include "SizingFrame.h"
#include "TOptionsForm.h"
#include "TPursoForm.h"
#include "Table.h"
#include "TestDatabase.h"
#include "TitleButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QScreen>
#include <QTreeView>
#include <QTimer>
#include <QMouseEvent>
#include <QStyle>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The records every test starts with (bill number, reason, who, client, partner, date, amount in
// ten-thousandths, category, debt). Client and partner 0 or null mean none.
struct Record
{
    const char16_t *billNo;
    qint64 who;
    // An invalid QVariant is written to the database as a null; a valid one is written as its
    // integer.
    QVariant client;
    QVariant partner;
    QDate date;
    // Passed to Currency::fromUnits: 1000000 is 100 and -255000 is -25.5, as the amount column
    // shows it.
    qint64 units;
    qint64 category;
    bool debt;
};

// A3 has client and partner 0, and A4 has both null. Dates run from January to March 2011, and A2
// and A3 are the only debts.
const Record Records[] = {
    {u"A1", 1, 1, 0, QDate(2011, 2, 1), 1000000, 4, false},
    {u"A2", 2, 2, 1, QDate(2011, 2, 15), -255000, 5, true},
    {u"A3", 3, 0, 0, QDate(2011, 3, 1), 300000, 5, true},
    {u"A4", 1, QVariant(), QVariant(), QDate(2011, 1, 10), 0, 1, false},
};

} // namespace

class FilterFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstShowStandsAtNoCondition();
    void filterFollowsTheInputs_data();
    void filterFollowsTheInputs();
    void typedDatesAreReadOrLeftOut_data();
    void typedDatesAreReadOrLeftOut();
    void termsComeInTheFixedOrderWhateverTheOrderSet();
    void debtBoxCycles();
    void deleteKeyEmptiesTheBox_data();
    void deleteKeyEmptiesTheBox();
    void backspaceIsLeftToTheBox();
    void hidingClosesTheTablesAndShowingResets();
    void showingAgainWhileOpenKeepsTheFilter();
    void lookupColumnsShowNamesAndEmptyForNone();
    void rightsFollowTheUser_data();
    void rightsFollowTheUser();
    void balanceLineFollowsEveryChange_data();
    void balanceLineFollowsEveryChange();
    void resizingKeepsTheMinimumAndAnchors();
    void resizesByEveryEdgeAndCorner_data();
    void datesAndAmountsShowWhole();
    void clientListShowsALongNameWhole();
    void resizesByEveryEdgeAndCorner();
    void cellEditorsWriteTypedValues();
    void unreadableCellDateHoldsThePost();
    void headerClickSortsByValueOrShownText();
    void groupingNestsAndExportListsEveryRecord();
    void headerDroppedOnTheBoxGroups();
    void headerDraggedAwayKeepsTheColumnOrder_data();
    void headerDraggedAwayKeepsTheColumnOrder();
    void insertingIntoAGroupedViewShowsTheNewRow();
    void navigatorHandsTheKeysToTheGrid();
    void exportWritesTheChosenFile();
    void exportOfRecordsNotReadWritesNothing();
    void summaryShowsTheMemoWindow();

private:
    template <typename T>
    T *child(const char *name) const
    {
        // A misnamed widget ends the run with qFatal rather than handing back null to every
        // caller.
        auto *widget = FilterForm->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }
    LookupComboBox *lookup(const char *name) const { return child<LookupComboBox>(name); }
    DateEdit *dateBox(const char *name) const { return child<DateEdit>(name); }
    QCheckBox *debt() const { return child<QCheckBox>("IsDebtCheckBox"); }
    DataGrid *grid() const { return FilterForm->FiltercxGrid; }
    QStringList shownBills() const;
    void createWindows(int userId, const QString &userName, bool addOnly);
    void showWindow();
    void setAllSeven();
    QString balanceText() const;

    std::unique_ptr<LedgerFixture> m_ledger;
    // A connection of the test's own, used to add rows and read what was stored, apart from the
    // window's tables.
    std::unique_ptr<db::Connection> m_check;
};

void FilterFormTest::createWindows(int userId, const QString &userName, bool addOnly)
{
    // The fixture's user id, name and add-only flag decide the rights that rightsFollowTheUser
    // checks.
    m_ledger = std::make_unique<LedgerFixture>(userId, userName, addOnly);
    m_check = m_ledger->connect();
    for (const QString &name : {u"Ромашка"_s, u"Петров"_s})
        m_check->execute(u"INSERT INTO Clients (Name) VALUES (?)"_s, {name});
    m_check->execute(u"INSERT INTO Partners (Name) VALUES (?)"_s, {u"Банк"_s});
    // The Records rows are inserted in order, so the table's order is A1 to A4.
    for (const Record &r : Records) {
        m_check->execute(u"INSERT INTO MoneyTable (BillNo, Reason, WhoID, ClientID, PartnerID, Data, qMoney, CategoryID, isDebt) "
                         u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                         {QString::fromUtf16(r.billNo), u"причина"_s, r.who,
                          r.client.isValid() ? db::Value(r.client.toLongLong()) : db::Value(),
                          r.partner.isValid() ? db::Value(r.partner.toLongLong()) : db::Value(), r.date,
                          db::Currency::fromUnits(r.units), r.category, r.debt});
    }
    // The options window is created first; the grid's row colors are later compared with its
    // styles.
    OptionsForm = new TOptionsForm;
    FilterForm = new TFilterForm;
}

void FilterFormTest::init()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    createWindows(1, u"Admin"_s, false);
}

void FilterFormTest::cleanup()
{
    // The windows are deleted and set to null, so the extra cleanup that rightsFollowTheUser runs
    // before the framework's own deletes nothing twice.
    delete FilterForm;
    FilterForm = nullptr;
    delete OptionsForm;
    OptionsForm = nullptr;
    m_check.reset();
    m_ledger.reset();
    // Restores the C locale so no other test inherits the Russian date and number format.
    QLocale::setDefault(QLocale::c());
}

void FilterFormTest::showWindow()
{
    FilterForm->show();
    FilterForm->activateWindow();
    // An active window is needed for the focus checks and key clicks that follow.
    QVERIFY(QTest::qWaitForWindowActive(FilterForm));
}

/// The bill numbers of the records the grid lists, in the data set's order.
QStringList FilterFormTest::shownBills() const
{
    QStringList bills;
    db::Table *table = FilterForm->MoneyTable;
    // Reads the table's rows, not the grid, so the result follows the data set's own order
    // whatever the grid's sorting.
    for (int row = 0; row < table->recordCount(); ++row)
        bills << table->valueAt(row, table->fieldIndex(u"BillNo"_s)).toString();
    return bills;
}

QString FilterFormTest::balanceText() const
{
    // The balance line is the StatusText label in the main window, not in the filter window.
    return PursoForm->findChild<LinkLabel *>(u"StatusText"_s)->plainText();
}

void FilterFormTest::firstShowStandsAtNoCondition()
{
    QCOMPARE(FilterForm->windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    // Opens 18 pixels taller than its 650 by 400 minimum; resizesByEveryEdgeAndCorner relies on
    // that spare height.
    QCOMPARE(FilterForm->size(), QSize(650, 418));
    QCOMPARE(FilterForm->minimumSize(), QSize(650, 400));
    showWindow();

    for (const char *name : {"cxLookupComboBox1", "cxLookupComboBox2", "cxLookupComboBox3", "cxLookupComboBox4"})
        QVERIFY2(lookup(name)->text().isEmpty(), name);
    QVERIFY(dateBox("cxDateEdit1")->text().isEmpty());
    QVERIFY(dateBox("cxDateEdit2")->text().isEmpty());
    // Partly checked is the debt box's "no condition" state.
    QCOMPARE(debt()->checkState(), Qt::PartiallyChecked);
    QVERIFY(!FilterForm->MoneyTable->filtered());
    QCOMPARE(grid()->model()->rowCount(), 4);
    QWidget *focus = QApplication::focusWidget();
    // The focus may land on the lookup's own child editor, so either the box or a descendant
    // counts.
    QVERIFY(focus == lookup("cxLookupComboBox2") || lookup("cxLookupComboBox2")->isAncestorOf(focus));

    QList<int> shown;
    for (int i = 0; i < DbNavigator::ButtonCount; ++i)
        if (FilterForm->cxDBNavigator1->button(i)->widget()->isVisibleTo(FilterForm->cxDBNavigator1))
            shown << i;
    // Only the five editing buttons of the navigator show.
    QCOMPARE(shown, (QList<int>{DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Post, DbNavigator::Cancel,
                                DbNavigator::Refresh}));

    // The grid: the ten columns with ID hidden, the group-by box with its prompt, the styles.
    QCOMPARE(grid()->columns().size(), 10);
    QVERIFY(grid()->view()->isColumnHidden(0));
    QVERIFY(grid()->groupByBox()->isVisible());
    QCOMPARE(grid()->groupByBox()->prompt(), u"Перетащите заголовок колонки на эту панель для группировки по выбранному полю"_s);
    // Rows 0 and 1 take two different option styles as their background.
    QCOMPARE(grid()->view()->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), OptionsForm->cxStyle1->color());
    QCOMPARE(grid()->view()->model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), OptionsForm->cxStyle3->color());
    QCOMPARE(child<TitleButton>("SummBtn")->toolTip(), u"Подвести итог"_s);
    QCOMPARE(child<TitleButton>("ExportButton")->toolTip(), u"Экспортировать выборку"_s);
}

void FilterFormTest::filterFollowsTheInputs_data()
{
    QTest::addColumn<qint64>("person");
    QTest::addColumn<qint64>("category");
    QTest::addColumn<qint64>("client");
    QTest::addColumn<qint64>("partner");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Clicks on the debt box from its partly checked start: 1 gives isDebt = 1, 2 gives isDebt =
    // 0.
    QTest::addColumn<int>("debtClicks");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("bills");

    const QStringList all{u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s};
    // A key of 0 leaves that lookup untouched, so a row of zeros and empty dates sets no
    // condition.
    QTest::newRow("nothing") << 0ll << 0ll << 0ll << 0ll << QString() << QString() << 0 << QString() << all;
    QTest::newRow("debt ticked") << 0ll << 0ll << 0ll << 0ll << QString() << QString() << 1 << u"isDebt = 1"_s
                                 << QStringList{u"A2"_s, u"A3"_s};
    QTest::newRow("person, debt cleared") << 1ll << 0ll << 0ll << 0ll << QString() << QString() << 2
                                          << u"WhoID = 1 AND isDebt = 0"_s << QStringList{u"A1"_s, u"A4"_s};
    // The date cut drops A3 (1 March) and category 5 drops A1 and A4, so only A2 remains.
    QTest::newRow("category and last date") << 0ll << 5ll << 0ll << 0ll << QString() << u"28.02.2011"_s << 0
                                            << u"CategoryID = 5 AND Data <= '28.02.2011'"_s << QStringList{u"A2"_s};
    // The last date is inclusive: A1, dated 1 February, stays, along with A4 from January.
    QTest::newRow("only the last date") << 0ll << 0ll << 0ll << 0ll << QString() << u"01.02.2011"_s << 0
                                        << u"Data <= '01.02.2011'"_s << QStringList{u"A1"_s, u"A4"_s};
    QTest::newRow("all seven") << 2ll << 5ll << 2ll << 1ll << u"01.02.2011"_s << u"28.02.2011"_s << 1
                               << u"WhoID = 2 AND CategoryID = 5 AND ClientID = 2 AND PartnerID = 1 AND "
                                  u"Data >= '01.02.2011' AND Data <= '28.02.2011' AND isDebt = 1"_s
                               << QStringList{u"A2"_s};
    // Crossed dates still make both terms, and the filter simply matches nothing.
    QTest::newRow("first date after the last") << 0ll << 0ll << 0ll << 0ll << u"01.03.2011"_s << u"28.02.2011"_s << 0
                                               << u"Data >= '01.03.2011' AND Data <= '28.02.2011'"_s << QStringList();
    // Records with client 0 or none never match a client.
    QTest::newRow("client") << 0ll << 0ll << 1ll << 0ll << QString() << QString() << 0 << u"ClientID = 1"_s
                            << QStringList{u"A1"_s};
    QTest::newRow("partner") << 0ll << 0ll << 0ll << 1ll << QString() << QString() << 0 << u"PartnerID = 1"_s
                             << QStringList{u"A2"_s};
    // A date only partly typed adds no term.
    QTest::newRow("date still being typed") << 0ll << 0ll << 0ll << 0ll << u"01.02.2"_s << QString() << 0 << QString()
                                            << all;
}

void FilterFormTest::filterFollowsTheInputs()
{
    QFETCH(qint64, person);
    QFETCH(qint64, category);
    QFETCH(qint64, client);
    QFETCH(qint64, partner);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, debtClicks);
    QFETCH(QString, filter);
    QFETCH(QStringList, bills);
    showWindow();

    const std::pair<const char *, qint64> keys[] = {
        {"cxLookupComboBox1", person}, {"cxLookupComboBox2", category},
        {"cxLookupComboBox3", client}, {"cxLookupComboBox4", partner}};
    // Zero keys are skipped so the lookup stays empty rather than set to 0.
    for (const auto &[name, key] : keys)
        if (key != 0)
            lookup(name)->setEditValue(key);
    if (!from.isEmpty())
        dateBox("cxDateEdit1")->setText(from);
    if (!to.isEmpty())
        dateBox("cxDateEdit2")->setText(to);
    for (int i = 0; i < debtClicks; ++i)
        debt()->click();

    QCOMPARE(FilterForm->MoneyTable->filter(), filter);
    QCOMPARE(FilterForm->MoneyTable->filtered(), !filter.isEmpty());
    QCOMPARE(shownBills(), bills);
    QCOMPARE(grid()->model()->rowCount(), bills.size());
    // The summary table is never filtered by these inputs.
    QVERIFY(!FilterForm->SummMoneyTable->filtered());
}

void FilterFormTest::typedDatesAreReadOrLeftOut_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    // The text the box shows once the focus leaves it: read dates are rewritten as dd.MM.yyyy,
    // unread text stays as typed.
    QTest::addColumn<QString>("shown"); // after leaving the box

    QTest::newRow("two-digit year") << u"1.2.11"_s << u"Data >= '01.02.2011'"_s << u"01.02.2011"_s;
    QTest::newRow("slashes") << u"1/2/2011"_s << u"Data >= '01.02.2011'"_s << u"01.02.2011"_s;
    QTest::newRow("dashes") << u"01-02-11"_s << u"Data >= '01.02.2011'"_s << u"01.02.2011"_s;
    QTest::newRow("29.02 of a leap year") << u"29.02.12"_s << u"Data >= '29.02.2012'"_s << u"29.02.2012"_s;
    // 29 February of a common year is no date: no term, and the text is kept as typed.
    QTest::newRow("29.02 of a common year") << u"29.02.2011"_s << QString() << u"29.02.2011"_s;
    QTest::newRow("three-digit year") << u"1.2.201"_s << QString() << u"1.2.201"_s;
    // Letters end with the box empty and no term.
    QTest::newRow("letters") << u"abc"_s << QString() << QString();
    QTest::newRow("ISO order") << u"2011-02-01"_s << u"Data >= '01.02.2011'"_s << u"01.02.2011"_s;
    // A third digit of the day is not read as a day.
    QTest::newRow("a third digit of the day") << u"011.02.2011"_s << QString() << u"011.02.2011"_s;
}

void FilterFormTest::typedDatesAreReadOrLeftOut()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, shown);
    showWindow();

    DateEdit *from = dateBox("cxDateEdit1");
    from->setFocus();
    QTest::keyClicks(from, typed);
    // Moving the focus away is what makes the box read the typed text and rewrite it.
    dateBox("cxDateEdit2")->setFocus();
    QCOMPARE(from->text(), shown);
    QCOMPARE(FilterForm->MoneyTable->filter(), filter);
    QCOMPARE(FilterForm->MoneyTable->filtered(), !filter.isEmpty());
}

void FilterFormTest::setAllSeven()
{
    // The reverse of the filter's order, the debt box first.
    debt()->click();
    // Each box is set in the reverse of the filter's order, yet the filter below lists its terms
    // in the fixed order.
    dateBox("cxDateEdit2")->setText(u"28.02.2011"_s);
    dateBox("cxDateEdit1")->setText(u"01.02.2011"_s);
    lookup("cxLookupComboBox4")->setEditValue(1);
    lookup("cxLookupComboBox3")->setEditValue(2);
    lookup("cxLookupComboBox2")->setEditValue(5);
    lookup("cxLookupComboBox1")->setEditValue(2);
}

void FilterFormTest::termsComeInTheFixedOrderWhateverTheOrderSet()
{
    showWindow();
    setAllSeven();
    QCOMPARE(FilterForm->MoneyTable->filter(),
             u"WhoID = 2 AND CategoryID = 5 AND ClientID = 2 AND PartnerID = 1 AND Data >= '01.02.2011' AND "
             u"Data <= '28.02.2011' AND isDebt = 1"_s);
    QCOMPARE(shownBills(), QStringList{u"A2"_s});
}

void FilterFormTest::debtBoxCycles()
{
    showWindow();
    // Each step is one more click: checked, then unchecked, then back to partly checked.
    const struct
    {
        Qt::CheckState state;
        QString filter;
        QStringList bills;
    } steps[] = {
        {Qt::Checked, u"isDebt = 1"_s, {u"A2"_s, u"A3"_s}},
        {Qt::Unchecked, u"isDebt = 0"_s, {u"A1"_s, u"A4"_s}},
        {Qt::PartiallyChecked, QString(), {u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s}},
    };
    for (const auto &step : steps) {
        // Clicked with the mouse, not click(), at the box's vertical middle near its left edge.
        QTest::mouseClick(debt(), Qt::LeftButton, {}, QPoint(8, debt()->height() / 2));
        QCOMPARE(debt()->checkState(), step.state);
        QCOMPARE(FilterForm->MoneyTable->filter(), step.filter);
        QCOMPARE(FilterForm->MoneyTable->filtered(), !step.filter.isEmpty());
        QCOMPARE(shownBills(), step.bills);
    }
}

void FilterFormTest::deleteKeyEmptiesTheBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Six boxes times three modifier states gives 18 rows.
    for (const char *box : {"cxLookupComboBox1", "cxLookupComboBox2", "cxLookupComboBox3", "cxLookupComboBox4",
                            "cxDateEdit1", "cxDateEdit2"}) {
        QTest::addRow("%s plain", box) << QString::fromLatin1(box) << Qt::KeyboardModifiers();
        QTest::addRow("%s shift", box) << QString::fromLatin1(box) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::addRow("%s ctrl", box) << QString::fromLatin1(box) << Qt::KeyboardModifiers(Qt::ControlModifier);
    }
}

void FilterFormTest::deleteKeyEmptiesTheBox()
{
    QFETCH(QString, box);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    showWindow();
    auto *widget = FilterForm->findChild<QWidget *>(box);
    // One condition is set first, so the Delete key has a filter to clear.
    if (auto *l = qobject_cast<LookupComboBox *>(widget))
        l->setEditValue(1);
    else
        static_cast<DateEdit *>(widget)->setText(u"01.02.2011"_s);
    QVERIFY(FilterForm->MoneyTable->filtered());

    widget->setFocus();
    // Delete, plain or with Shift or Ctrl, empties the box.
    QTest::keyClick(widget, Qt::Key_Delete, modifiers);
    if (auto *l = qobject_cast<LookupComboBox *>(widget))
        QVERIFY(l->text().isEmpty());
    else
        QVERIFY(static_cast<DateEdit *>(widget)->text().isEmpty());
    // The last condition gone: no filter, every record.
    QCOMPARE(FilterForm->MoneyTable->filter(), QString());
    QVERIFY(!FilterForm->MoneyTable->filtered());
    QCOMPARE(shownBills().size(), 4);
}

void FilterFormTest::backspaceIsLeftToTheBox()
{
    showWindow();
    LookupComboBox *box = lookup("cxLookupComboBox2");
    box->setEditValue(5);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    // End, then Backspace, edits the box's text but chooses no other entry.
    QTest::keyClick(box, Qt::Key_Backspace);
    // Typing chooses nothing until it is taken: the choice and its filter stand.
    QCOMPARE(box->editValue().toInteger(), 5);
    QCOMPARE(FilterForm->MoneyTable->filter(), u"CategoryID = 5"_s);
}

void FilterFormTest::hidingClosesTheTablesAndShowingResets()
{
    showWindow();
    setAllSeven();
    // Opened by hand, so the test can see that hiding closes it along with the rest.
    FilterForm->SummMoneyTable->open();
    // The close button hides the window rather than deleting it.
    child<TitleButton>("CloseBtn")->click();
    QVERIFY(!FilterForm->isVisible());
    for (db::Table *table : {FilterForm->MoneyTable, FilterForm->PersonsTable, FilterForm->SummMoneyTable,
                             FilterForm->CategoriesTable, FilterForm->ClientsTable, FilterForm->PartnersTable})
        QVERIFY2(!table->isActive(), qPrintable(table->objectName()));

    // A record added meanwhile shows at the next showing.
    m_check->execute(u"INSERT INTO MoneyTable (BillNo, WhoID, Data, qMoney, CategoryID, isDebt) VALUES ('A5', 1, ?, 1, 1, 0)"_s,
                     {QDate(2011, 4, 1)});
    // After a hide, showing again clears every input, reopens the tables and puts the focus back
    // on the category box.
    showWindow();
    QVERIFY(lookup("cxLookupComboBox1")->text().isEmpty());
    QVERIFY(dateBox("cxDateEdit1")->text().isEmpty());
    QCOMPARE(debt()->checkState(), Qt::PartiallyChecked);
    QVERIFY(!FilterForm->MoneyTable->filtered());
    // Five records, A5 among them: the tables were reread rather than kept.
    QCOMPARE(shownBills().size(), 5);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus == lookup("cxLookupComboBox2") || lookup("cxLookupComboBox2")->isAncestorOf(focus));
}

void FilterFormTest::showingAgainWhileOpenKeepsTheFilter()
{
    showWindow();
    debt()->click();
    // show() on a window already open is not a fresh showing, so the debt condition stays.
    FilterForm->show();
    FilterForm->raise();
    QCOMPARE(debt()->checkState(), Qt::Checked);
    QCOMPARE(FilterForm->MoneyTable->filter(), u"isDebt = 1"_s);
}

void FilterFormTest::lookupColumnsShowNamesAndEmptyForNone()
{
    showWindow();
    const QAbstractItemModel *model = grid()->model();
    // Columns are found by name, since the hidden ID column and the order make plain numbers
    // fragile.
    const int client = grid()->columnIndex(u"FiltercxGridDBTableView1DB_ClientID"_s);
    const int partner = grid()->columnIndex(u"FiltercxGridDBTableView1DB_PartnerID"_s);
    const int category = grid()->columnIndex(u"FiltercxGridDBTableView1DB_CategoryID"_s);
    const int who = grid()->columnIndex(u"FiltercxGridDBTableView1DB_WhoID"_s);
    const int date = grid()->columnIndex(u"FiltercxGridDBTableView1DB_Data"_s);
    const int amount = grid()->columnIndex(u"FiltercxGridDBTableView1DB_qMoney"_s);
    QCOMPARE(model->index(0, client).data().toString(), u"Ромашка"_s);
    QCOMPARE(model->index(1, partner).data().toString(), u"Банк"_s);
    QCOMPARE(model->index(0, category).data().toString(), u"Аренда"_s);
    QCOMPARE(model->index(1, who).data().toString(), u"Кассир"_s);
    for (int row : {2, 3}) {   // client and partner 0, then none at all
        QCOMPARE(model->index(row, client).data().toString(), QString());
        QCOMPARE(model->index(row, partner).data().toString(), QString());
    }
    // Dates are written in the Russian dd.MM.yyyy form and centred.
    QCOMPARE(model->index(0, date).data().toString(), u"01.02.2011"_s);
    QVERIFY(model->index(0, date).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter);
    // -255000 units shows as -25,5, with the locale's comma and trailing zeros dropped.
    QCOMPARE(model->index(1, amount).data().toString(), u"-25,5"_s);
}

void FilterFormTest::rightsFollowTheUser_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<bool>("addOnly");
    QTest::newRow("add-only") << 2 << u"Кассир"_s << true;
    QTest::newRow("full") << 1 << u"Admin"_s << false;
}

void FilterFormTest::rightsFollowTheUser()
{
    QFETCH(int, userId);
    QFETCH(QString, userName);
    QFETCH(bool, addOnly);
    // The default windows are torn down and rebuilt for the row's user; the locale is set again
    // because cleanup reset it.
    cleanup();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    createWindows(userId, userName, addOnly);
    // Showing the main window is what applies the user's rights to the filter window.
    PursoForm->show();   // applies the rights
    showWindow();

    DbNavigator *navigator = FilterForm->cxDBNavigator1;
    QCOMPARE(navigator->button(DbNavigator::Insert)->widget()->isEnabled(), !addOnly);
    QCOMPARE(navigator->button(DbNavigator::Delete)->widget()->isEnabled(), !addOnly);
    QVERIFY(navigator->button(DbNavigator::Refresh)->widget()->isEnabled());
    QCOMPARE(grid()->inserting(), !addOnly);
    QCOMPARE(grid()->editing(), !addOnly);
    QCOMPARE(grid()->deleting(), !addOnly);
    const QModelIndex reason = grid()->model()->index(0, grid()->columnIndex(u"FiltercxGridDBTableView1DB_Reason"_s));
    // Cells are editable only with full rights.
    QCOMPARE(bool(reason.flags() & Qt::ItemIsEditable), !addOnly);

    if (addOnly) {
        ModalAnswerer answerer;
        grid()->view()->setFocus();
        // Insert and Ctrl+Delete in the grid do nothing for an add-only user: no new record, no
        // deletion and no question.
        QTest::keyClick(grid()->view(), Qt::Key_Insert);
        QTest::keyClick(grid()->view(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(FilterForm->MoneyTable->state(), db::DataSet::State::Browse);
        QCOMPARE(FilterForm->MoneyTable->recordCount(), 4);
        QCOMPARE(answerer.count(), 0);
        // Filtering still works.
        debt()->click();
        QCOMPARE(shownBills().size(), 2);
    }
}

void FilterFormTest::balanceLineFollowsEveryChange_data()
{
    QTest::addColumn<QString>("action");
    for (const char *action : {"insert", "edit", "post", "cancel", "delete"})
        QTest::newRow(action) << QString::fromLatin1(action);
}

void FilterFormTest::balanceLineFollowsEveryChange()
{
    QFETCH(QString, action);
    showWindow();
    db::Table *table = FilterForm->MoneyTable;
    // Post and cancel need a record being edited; A1's amount is changed from 100 to 7 but not yet
    // stored.
    if (action == u"post" || action == u"cancel") {
        table->first();
        table->edit();
        table->fieldByName(u"qMoney"_s).setValue(db::Currency::fromWhole(7));
    }
    // A record written behind the window's back: only a recomputed line shows it.
    m_check->execute(u"INSERT INTO MoneyTable (BillNo, WhoID, Data, qMoney, CategoryID, isDebt) VALUES ('X', 1, ?, ?, 1, 0)"_s,
                     {QDate(2011, 4, 1), db::Currency::fromWhole(1000)});
    // The row added through the other connection is not yet in the balance, so the line is not
    // recomputed by itself.
    QVERIFY(!balanceText().contains(u"1104,5"_s));
    ModalAnswerer answerer;
    if (action == u"insert") {
        FilterForm->cxDBNavigator1->button(DbNavigator::Insert)->click();
    } else if (action == u"edit") {
        table->first();
        table->edit();
    } else if (action == u"post") {
        FilterForm->cxDBNavigator1->button(DbNavigator::Post)->click();
    } else if (action == u"cancel") {
        FilterForm->cxDBNavigator1->button(DbNavigator::Cancel)->click();
    } else {
        // Answers yes to the delete question; the first record, A1 with 100, is the one deleted.
        answerer.setButtonText(u"Да"_s);
        table->first();
        FilterForm->cxDBNavigator1->button(DbNavigator::Delete)->click();
    }
    // 100 - 25.5 + 30 + 0 + 1000, changed by the action itself once it is stored.
    const QString expected = action == u"post" ? u"1011,5"_s : action == u"delete" ? u"1004,5"_s : u"1104,5"_s;
    // With the added 1000, the line reads 1104,5 for insert, edit and cancel, 1011,5 after posting
    // 7 in place of 100, and 1004,5 after deleting A1. QTRY waits in case the line is updated
    // later.
    QTRY_VERIFY2(balanceText().contains(expected), qPrintable(balanceText()));
}

void FilterFormTest::resizingKeepsTheMinimumAndAnchors()
{
    showWindow();
    auto *close = child<TitleButton>("CloseBtn");
    auto *summ = child<TitleButton>("SummBtn");
    // The close button sits 19 pixels from the right edge of the 650-pixel window.
    QCOMPARE(close->geometry(), QRect(631, 2, 15, 16));
    FilterForm->resize(500, 300);
    // A size below the minimum is clamped to 650 by 400.
    QCOMPARE(FilterForm->size(), QSize(650, 400));

    FilterForm->resize(900, 600);
    QTRY_COMPARE(FilterForm->width(), 900);
    // 250 pixels wider moves the close button by 250, keeping it anchored right.
    QCOMPARE(close->x(), 631 + 250);
    // The summary button and the category box keep their places at the left.
    QCOMPARE(summ->geometry(), QRect(587, 30, 25, 24));
    QCOMPARE(lookup("cxLookupComboBox2")->geometry(), QRect(8, 33, 93, 21));
    // The grid fills the space between its 60-pixel top and the 25-pixel navigator at the bottom.
    QCOMPARE(grid()->geometry(), QRect(0, 60, 900, 600 - 60 - 25));
    QCOMPARE(FilterForm->cxDBNavigator1->geometry(), QRect(0, 575, 900, 25));
}

void FilterFormTest::resizesByEveryEdgeAndCorner_data()
{
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPoint>("drag");
    // The rectangle's four fields are the changes of left, top, right and bottom passed to
    // QRect::adjusted.
    QTest::addColumn<QRect>("change"); // of left, top, right, bottom, from the window's geometry

    QTest::newRow("left edge out") << int(Qt::LeftEdge) << QPoint(-40, 7) << QRect(-40, 0, 0, 0);
    QTest::newRow("right edge out") << int(Qt::RightEdge) << QPoint(30, -5) << QRect(0, 0, 30, 0);
    QTest::newRow("top edge up") << int(Qt::TopEdge) << QPoint(9, -25) << QRect(0, -25, 0, 0);
    QTest::newRow("bottom edge down") << int(Qt::BottomEdge) << QPoint(0, 35) << QRect(0, 0, 0, 35);
    QTest::newRow("top-left corner") << int(Qt::TopEdge | Qt::LeftEdge) << QPoint(-10, -20) << QRect(-10, -20, 0, 0);
    QTest::newRow("bottom-right corner") << int(Qt::BottomEdge | Qt::RightEdge) << QPoint(50, 60) << QRect(0, 0, 50, 60);
    // Beyond the minimum size (650 x 400, 18 pixels of height to spare) the edge stops.
    QTest::newRow("left edge in, stops at the minimum width") << int(Qt::LeftEdge) << QPoint(100, 0) << QRect(0, 0, 0, 0);
    // Of the 100 pixels the top moves down, only the 18 spare pixels above the minimum height are
    // used.
    QTest::newRow("top edge down, stops at the minimum height") << int(Qt::TopEdge) << QPoint(0, 100) << QRect(0, 18, 0, 0);
    // Width is at its minimum, so only the bottom moves up, by the 18 spare pixels.
    QTest::newRow("bottom-left corner in") << int(Qt::BottomEdge | Qt::LeftEdge) << QPoint(100, -100) << QRect(0, 0, 0, -18);
}

void FilterFormTest::resizesByEveryEdgeAndCorner()
{
    QFETCH(int, edges);
    QFETCH(QPoint, drag);
    QFETCH(QRect, change);
    showWindow();
    auto *frame = FilterForm->findChild<SizingFrame *>();
    QVERIFY(frame);
    // The frame offers one handle for each edge or corner combination.
    QWidget *handle = frame->handle(Qt::Edges(edges));
    QVERIFY(handle && handle->isVisible());
    const QRect before = FilterForm->geometry();
    // The top-left of the mask's bounding box is a point inside the handle's shape.
    const QPoint press = handle->mapToGlobal(handle->mask().boundingRect().topLeft());
    const auto send = [handle](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        // Each local point is mapped from the handle's current place, since the handle moves with
        // the window as it resizes.
        QMouseEvent mouse(type, handle->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &mouse);
    };
    send(QEvent::MouseButtonPress, press, Qt::LeftButton);
    send(QEvent::MouseMove, press + drag / 2, Qt::LeftButton);
    send(QEvent::MouseMove, press + drag, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, press + drag, Qt::NoButton);
    const QRect expected = before.adjusted(change.x(), change.y(), change.width(), change.height());
    QTRY_COMPARE(FilterForm->geometry(), expected);
    // The grid takes the space; the navigator stays at the bottom.
    QCOMPARE(grid()->geometry(), QRect(0, 60, expected.width(), expected.height() - 60 - 25));
}

// At their designed widths the date boxes show a whole date, and the fixed amount column an
// amount of ten whole digits and four decimals, which the cell would otherwise cut with "…".
void FilterFormTest::datesAndAmountsShowWhole()
{
    // Read in the C locale so the dot is the decimal separator; ten whole digits and four decimals
    // make the widest amount.
    const db::Currency widest = db::Currency::fromString(u"-9999999999.9999"_s, QLocale::c());
    m_check->execute(u"INSERT INTO MoneyTable (BillNo, WhoID, Data, qMoney, CategoryID, isDebt) VALUES ('W', 1, ?, ?, 1, 0)"_s,
                     {QDate(2028, 12, 28), widest});
    showWindow();
    for (const char *name : {"cxDateEdit1", "cxDateEdit2"}) {
        auto *box = child<DateEdit>(name);
        QCOMPARE(box->width(), 81);
        box->setDate(QDate(2028, 12, 28));
        // end(false) puts the cursor after the last character, and the paint forced by grab
        // scrolls the text if it does not fit. A click point 6 pixels in that still maps to
        // position 0 means the text was not scrolled.
        box->end(false);
        box->grab(); // the box scrolls its text as it paints
        QCOMPARE(box->cursorPositionAt(QPoint(6, box->height() / 2)), 0);
    }

    QTableView *view = grid()->view();
    const int amount = grid()->columnIndex(u"FiltercxGridDBTableView1DB_qMoney"_s);
    QCOMPARE(view->columnWidth(amount), 97);
    QModelIndex cell;
    // The inserted row is found by its shown text, since the grid's row order is not assumed.
    for (int row = 0; row < view->model()->rowCount() && !cell.isValid(); ++row)
        if (view->model()->index(row, amount).data().toString() == widest.toString())
            cell = view->model()->index(row, amount);
    QVERIFY(cell.isValid());
    // The item delegate's text room: the cell less the focus frame's margin and a pixel each side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = view->visualRect(cell).width() - 2 * margin;
    // The widest amount's text must fit in the room the delegate leaves.
    QVERIFY2(view->fontMetrics().horizontalAdvance(widest.toString()) <= room, qPrintable(widest.toString()));

    // The cell's date editor: the widest date within the room its contents rectangle leaves
    // for text (less the text margins and the two pixels a line edit keeps on each side).
    const int dates = grid()->columnIndex(u"FiltercxGridDBTableView1DB_Data"_s);
    // The date column is 70 pixels; the editor opened in it must still show the whole date.
    QCOMPARE(view->columnWidth(dates), 70);
    const QModelIndex dateCell = view->model()->index(cell.row(), dates);
    view->setCurrentIndex(dateCell);
    view->edit(dateCell);
    auto *editor = qobject_cast<DateEdit *>(view->indexWidget(dateCell));
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"28.12.2028"_s);
    QStyleOptionFrame frame;
    frame.initFrom(editor);
    // The frame width is worked out as the line edit itself does, so the contents rectangle
    // matches what it paints into.
    frame.lineWidth = editor->hasFrame() ? editor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, editor) : 0;
    const QRect contents = editor->style()->subElementRect(QStyle::SE_LineEditContents, &frame, editor)
                               .marginsRemoved(editor->textMargins());
    const int textRoom = contents.width() - 2 * 2;
    QVERIFY2(editor->fontMetrics().horizontalAdvance(editor->text()) <= textRoom,
             qPrintable(u"%1 in %2"_s.arg(editor->fontMetrics().horizontalAdvance(editor->text())).arg(textRoom)));
    editor->end(false);
    editor->grab();
    // After scrolling to the end, a point 3 pixels inside the contents still maps to the first
    // character, so nothing was scrolled off.
    QCOMPARE(editor->cursorPositionAt(QPoint(contents.left() + 3, editor->height() / 2)), 0);
}

// The 73-pixel client box opens a list in its own font, wide enough for a 48-character name.
void FilterFormTest::clientListShowsALongNameWhole()
{
    // 46 characters of the name plus " 1" make 48.
    const QString name = u"ООО «Ромашка и партнёры» Северо-Западный филиал"_s.left(46) + u" 1"_s;
    QCOMPARE(name.size(), 48);
    m_check->execute(u"INSERT INTO Clients (Name) VALUES (?)"_s, {name});
    showWindow();
    LookupComboBox *box = lookup("cxLookupComboBox3");
    QCOMPARE(box->width(), 73);
    box->setFocus();
    // F4 opens the list.
    QTest::keyClick(box, Qt::Key_F4);
    QTreeView *list = box->listView();
    QVERIFY(list->isVisible());
    QCOMPARE(list->font(), box->font());
    QCOMPARE(list->font().family(), u"MS Sans Serif"_s);
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    // The first column, less the delegate's margins, must fit the name; QTRY allows the column to
    // be sized after the list appears.
    QTRY_VERIFY2(list->header()->sectionSize(0) - 2 * margin >= box->fontMetrics().horizontalAdvance(name),
                 qPrintable(u"%1 for %2"_s.arg(list->header()->sectionSize(0)).arg(box->fontMetrics().horizontalAdvance(name))));
    // The column must fit within the viewport as well, so no horizontal scrolling hides part of
    // it.
    QVERIFY(list->header()->sectionSize(0) <= list->viewport()->width());
    // The list's window stays inside the screen's available area.
    QVERIFY(box->screen()->availableGeometry().contains(list->window()->geometry()));
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
}

void FilterFormTest::cellEditorsWriteTypedValues()
{
    showWindow();
    QTableView *view = grid()->view();
    // Opens the editor on row 0, A1, in the named column, and returns the widget the view put
    // there.
    const auto editCell = [this, view](const QString &column) -> QWidget * {
        const QModelIndex index = view->model()->index(0, grid()->columnIndex(column));
        view->setCurrentIndex(index);
        view->edit(index);
        return view->indexWidget(index);
    };
    auto *category = qobject_cast<LookupComboBox *>(editCell(u"FiltercxGridDBTableView1DB_CategoryID"_s));
    QVERIFY(category);
    QCOMPARE(category->text(), u"Аренда"_s);
    // Category 3 is chosen by key, not by typing its name.
    category->setEditValue(3);
    auto *date = qobject_cast<DateEdit *>(editCell(u"FiltercxGridDBTableView1DB_Data"_s));
    QVERIFY(date);
    date->setText(u"05.05.2"_s);   // not a whole date yet: the record keeps its date
    // The record still holds A1's date of 1 February 2011.
    QCOMPARE(FilterForm->MoneyTable->fieldByName(u"Data"_s).asDate(), QDate(2011, 2, 1));
    date->setText(u"05.05.2011"_s);
    auto *amount = qobject_cast<CurrencyEdit *>(editCell(u"FiltercxGridDBTableView1DB_qMoney"_s));
    QVERIFY(amount);
    QVERIFY(amount->negativeAllowed());
    amount->setText(u"-12,5"_s);
    view->setCurrentIndex(view->model()->index(1, 1));   // leaving the row posts it

    QCOMPARE(FilterForm->MoneyTable->state(), db::DataSet::State::Browse);
    db::Query stored;
    stored.setConnection(m_check.get());
    stored.setSql(u"SELECT CategoryID, Data, qMoney FROM MoneyTable WHERE BillNo = 'A1'"_s);
    stored.open();
    QCOMPARE(stored.fieldByName(u"CategoryID"_s).asInteger(), 3);
    QCOMPARE(stored.fieldByName(u"Data"_s).asDate(), QDate(2011, 5, 5));
    // -12,5 is stored as -125000 ten-thousandths.
    QCOMPARE(stored.fieldByName(u"qMoney"_s).asCurrency(), db::Currency::fromUnits(-125000));
}

void FilterFormTest::unreadableCellDateHoldsThePost()
{
    showWindow();
    QTableView *view = grid()->view();
    // Ctrl+A selects the editor's text so the typing that follows replaces it.
    const auto editCell = [this, view](const QString &column) -> QLineEdit * {
        const QModelIndex index = view->model()->index(0, grid()->columnIndex(column));
        view->setCurrentIndex(index);
        view->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        return editor;
    };
    // Reads A1's field through the test's own connection, showing what was stored rather than what
    // the table holds.
    const auto storedA1 = [this](const QString &field) {
        db::Query stored;
        stored.setConnection(m_check.get());
        stored.setSql(u"SELECT "_s + field + u" FROM MoneyTable WHERE BillNo = 'A1'"_s);
        stored.open();
        return stored.field(0).asString();
    };
    const QString dateBefore = storedA1(u"Data"_s);
    QTest::keyClicks(editCell(u"FiltercxGridDBTableView1DB_qMoney"_s), u"7.5"_s);
    QLineEdit *date = editCell(u"FiltercxGridDBTableView1DB_Data"_s);
    // 31 April names no date.
    QTest::keyClicks(date, u"31.04.11"_s);
    QCOMPARE(FilterForm->MoneyTable->state(), db::DataSet::State::Edit);

    // Post is not pressed while the date cell holds a text that names no date.
    QToolButton *post = FilterForm->cxDBNavigator1->button(DbNavigator::Post)->widget();
    QTest::mouseClick(post, Qt::LeftButton);
    // Post left the record in edit, and the typed text and the open editor stay as they were.
    QCOMPARE(FilterForm->MoneyTable->state(), db::DataSet::State::Edit);
    QCOMPARE(date->text(), u"31.04.11"_s);
    QVERIFY(date->isVisible());
    // Nothing reached the database: not even the typed amount went with the unreadable date.
    QCOMPARE(storedA1(u"Data"_s), dateBefore);

    // Corrected, the date is posted with the amount.
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, u"30.04.11"_s);
    QTest::mouseClick(post, Qt::LeftButton);
    QCOMPARE(FilterForm->MoneyTable->state(), db::DataSet::State::Browse);
    // Dates read back in the dd.MM.yyyy form and amounts with the locale's comma.
    QCOMPARE(storedA1(u"Data"_s), u"30.04.2011"_s);
    QCOMPARE(storedA1(u"qMoney"_s), u"7,5"_s);
}

void FilterFormTest::headerClickSortsByValueOrShownText()
{
    showWindow();
    QTableView *view = grid()->view();
    QHeaderView *header = view->horizontalHeader();
    const int amount = grid()->columnIndex(u"FiltercxGridDBTableView1DB_qMoney"_s);
    const int category = grid()->columnIndex(u"FiltercxGridDBTableView1DB_CategoryID"_s);
    const int bill = grid()->columnIndex(u"FiltercxGridDBTableView1DB_BillNo"_s);
    // Clicks the middle of the column's header section.
    const auto click = [header](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    };
    const auto column = [view, bill] {
        QStringList bills;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            bills << view->model()->index(row, bill).data().toString();
        return bills;
    };
    click(amount);   // by value: -25.5, 0, 30, 100 (as text "100" would come before "30")
    QCOMPARE(column(), (QStringList{u"A2"_s, u"A4"_s, u"A3"_s, u"A1"_s}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A second click reverses the order.
    click(amount);
    QCOMPARE(column(), (QStringList{u"A1"_s, u"A3"_s, u"A4"_s, u"A2"_s}));
    click(category);   // by the names shown: Аренда, Налоги, Налоги, Продажи
    QCOMPARE(column(), (QStringList{u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s}));

    // The focused row is the current record, whatever the order.
    click(amount);
    view->setCurrentIndex(view->model()->index(0, bill));
    QCOMPARE(FilterForm->MoneyTable->fieldByName(u"BillNo"_s).asString(), u"A2"_s);
    FilterForm->MoneyTable->first();
    QCOMPARE(view->currentIndex().row(), 3);
}

void FilterFormTest::groupingNestsAndExportListsEveryRecord()
{
    showWindow();
    const int category = grid()->columnIndex(u"FiltercxGridDBTableView1DB_CategoryID"_s);
    const int debtColumn = grid()->columnIndex(u"FiltercxGridDBTableView1DB_isDebt"_s);
    grid()->groupBy(category);
    grid()->groupBy(debtColumn);
    // Grouping by the hidden ID column is refused, so only the two groupings stand.
    grid()->groupBy(0);   // the hidden ID column is not offered
    QCOMPARE(grid()->groupColumns(), (QList<int>{category, debtColumn}));
    QCOMPARE(grid()->groupByBox()->columns(), (QList<int>{category, debtColumn}));

    GroupingProxyModel *groups = grid()->groupingModel();
    // The current record's groups are open; a click on a group row closes and opens it.
    const auto groupTexts = [groups] {
        QStringList texts;
        for (int row = 0; row < groups->rowCount(); ++row)
            if (groups->isGroupRow(row))
                texts << groups->index(row, 0).data(GroupingProxyModel::GroupTextRole).toString();
        return texts;
    };
    QVERIFY(groupTexts().contains(u"Категория : Аренда"_s));
    QTableView *view = grid()->view();
    int firstGroup = 0;
    QVERIFY(groups->isGroupRow(firstGroup));
    const bool wasExpanded = groups->isExpanded(firstGroup);
    const QRect rowRect = view->visualRect(groups->index(firstGroup, 1));
    // A click on the group row toggles it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowRect.center());
    QCOMPARE(groups->isExpanded(firstGroup), !wasExpanded);

    const GridExport exported = grid()->exportView();
    // Nine captions: the hidden ID column is not exported.
    QCOMPARE(exported.captions, (QStringList{u"Счёт# / Чек"_s, u"Категория"_s, u"Кто внёс"_s, u"Клиент"_s, u"Партнер"_s,
                                            u"Когда"_s, u"Сколько"_s, u"Зачем"_s, u"Долг"_s}));
    QStringList outline;
    for (const GridExportRow &row : exported.rows)
        outline << (row.groupLevel >= 0 ? QString(row.groupLevel * 2, u' ') + row.groupText : u"    "_s + row.cells.at(0).text);
    QCOMPARE(outline, (QStringList{
                          u"Категория : Аренда"_s, u"  Долг : Нет"_s, u"    A1"_s,
                          u"Категория : Налоги"_s, u"  Долг : Да"_s, u"    A2"_s, u"    A3"_s,
                          u"Категория : Продажи"_s, u"  Долг : Нет"_s, u"    A4"_s}));
    // Row 5 is A2: after Аренда, Нет, A1, Налоги and Да.
    const GridExportRow &a2 = exported.rows.at(5);
    QCOMPARE(a2.cells.size(), 9);
    QCOMPARE(a2.cells.at(1).text, u"Налоги"_s);
    // The category cell carries its shown name but no value.
    QVERIFY(!a2.cells.at(1).value.isValid());
    QCOMPARE(a2.cells.at(3).text, u"Петров"_s);
    QCOMPARE(a2.cells.at(5).value, QVariant(QDate(2011, 2, 15)));
    QCOMPARE(a2.cells.at(6).value.value<db::Currency>(), db::Currency::fromUnits(-255000));
    QCOMPARE(a2.cells.at(8).value, QVariant(true));

    // The export follows the filter; ungrouping gives the plain list back.
    debt()->click();
    // Only A2 and A3 are debts, both under Налоги and Да: 2 group rows plus 2 records.
    QCOMPARE(grid()->exportView().rows.size(), 2 + 2);
    grid()->ungroup(category);
    grid()->ungroup(debtColumn);
    QCOMPARE(grid()->exportView().rows.size(), 2);
    QVERIFY(grid()->groupByBox()->columns().isEmpty());
}

void FilterFormTest::headerDroppedOnTheBoxGroups()
{
    showWindow();
    GroupByBox *box = grid()->groupByBox();
    const int who = grid()->columnIndex(u"FiltercxGridDBTableView1DB_WhoID"_s);
    QMimeData mime;
    // The column's number goes as the drag payload of the box's column type.
    mime.setData(QString::fromLatin1(GroupByBox::ColumnMimeType), QByteArray::number(who));
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Delivered straight to the box, as a drag in progress would end.
    static_cast<QObject *>(box)->event(&drop);
    QCOMPARE(grid()->groupColumns(), QList<int>{who});
    QVERIFY(grid()->groupingModel()->isGroupRow(0));

    // A group button dropped back on the header ungroups.
    QMimeData back;
    back.setData(QString::fromLatin1(GroupByBox::GroupMimeType), QByteArray::number(who));
    QDropEvent onHeader(QPointF(10, 5), Qt::MoveAction, &back, Qt::LeftButton, Qt::NoModifier);
    QObject *headerViewport = grid()->view()->horizontalHeader()->viewport();
    auto *headerActions = grid()->findChild<GridHeaderActions *>();
    QVERIFY(headerActions);
    // The filter on the header's viewport takes the drop and reports it handled.
    QVERIFY(static_cast<QObject *>(headerActions)->eventFilter(headerViewport, &onHeader));
    // QTRY allows the ungrouping to happen after the drop returns.
    QTRY_VERIFY(grid()->groupColumns().isEmpty());
}

void FilterFormTest::headerDraggedAwayKeepsTheColumnOrder_data()
{
    // A negative value ends above the header, where the group box lies.
    QTest::addColumn<int>("endY"); // where the pointer leaves the header, from its top
    QTest::newRow("diagonally up onto the group box") << -30;
    QTest::newRow("sideways, then down into the records") << 60;
}

// A header dragged sideways first and then away from the header leaves the columns where
// they were; the drag towards the group box is let go by Escape.
void FilterFormTest::headerDraggedAwayKeepsTheColumnOrder()
{
    QFETCH(int, endY);
    showWindow();
    QHeaderView *header = grid()->view()->horizontalHeader();
    QWidget *viewport = header->viewport();
    const auto visualOrder = [header] {
        QList<int> order;
        for (int visual = 0; visual < header->count(); ++visual)
            order << header->logicalIndex(visual);
        return order;
    };
    const QList<int> before = visualOrder();
    const int who = grid()->columnIndex(u"FiltercxGridDBTableView1DB_WhoID"_s);
    const QPoint press(header->sectionViewportPosition(who) + header->sectionSize(who) / 2, header->height() / 2);
    const auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent mouse(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &mouse);
    };
    send(QEvent::MouseButtonPress, press, Qt::LeftButton);
    const QPoint sideways = press + QPoint(header->sectionSize(who) + 10, 0);
    // Moves in 5-pixel steps past the neighbouring section, enough to start moving the column.
    for (QPoint at = press; at.x() <= sideways.x(); at.rx() += 5)
        send(QEvent::MouseMove, at, Qt::LeftButton);
    if (endY < 0) // the drag of the column runs its own loop
        QTimer::singleShot(0, this, [this] { QTest::keyClick(FilterForm, Qt::Key_Escape); });
    // The pointer then leaves the header before the button is released.
    send(QEvent::MouseMove, QPoint(sideways.x() - 20, endY), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(sideways.x() - 20, endY), Qt::NoButton);
    QCOMPARE(visualOrder(), before);

    // A drag that ends on the header still moves the column.
    send(QEvent::MouseButtonPress, press, Qt::LeftButton);
    for (QPoint at = press; at.x() <= sideways.x(); at.rx() += 5)
        send(QEvent::MouseMove, at, Qt::LeftButton);
    // Released on the header itself this time, so the column does move.
    send(QEvent::MouseButtonRelease, sideways, Qt::NoButton);
    QVERIFY(visualOrder() != before);
}

void FilterFormTest::insertingIntoAGroupedViewShowsTheNewRow()
{
    showWindow();
    grid()->groupBy(grid()->columnIndex(u"FiltercxGridDBTableView1DB_CategoryID"_s));
    GroupingProxyModel *groups = grid()->groupingModel();
    // Groups are closed from the last to the first, so closing one never shifts the rows of those
    // not yet closed.
    for (int row = groups->rowCount() - 1; row >= 0; --row)
        groups->setExpanded(row, false);
    QCOMPARE(groups->rowCount(), 3);   // Аренда, Налоги, Продажи, all closed

    FilterForm->cxDBNavigator1->button(DbNavigator::Insert)->click();
    QCOMPARE(FilterForm->MoneyTable->state(), db::DataSet::State::Insert);
    QTableView *view = grid()->view();
    QVERIFY(view->currentIndex().isValid());
    // The new record's row is current and is open to view even though every group was closed.
    QCOMPARE(grid()->recordRow(view->currentIndex()), FilterForm->MoneyTable->recNo());
}

// The keys typed after the navigator's "+" fill the new record, not the filter box that had
// the focus.
void FilterFormTest::navigatorHandsTheKeysToTheGrid()
{
    showWindow();
    // The focus starts exactly on the category box's own widget.
    QCOMPARE(QApplication::focusWidget(), lookup("cxLookupComboBox2"));
    QTest::mouseClick(FilterForm->cxDBNavigator1->button(DbNavigator::Insert)->widget(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), grid()->view());
    QCOMPARE(grid()->view()->currentIndex().column(), grid()->columnIndex(u"FiltercxGridDBTableView1DB_BillNo"_s));
    // Text-only key events go to whichever widget has the focus, which must be the grid's editor.
    for (const QChar letter : u"Q1"_s)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(letter), Qt::NoModifier);
    QTest::mouseClick(FilterForm->cxDBNavigator1->button(DbNavigator::Post)->widget(), Qt::LeftButton);

    QCOMPARE(TestDatabase::scalar(m_check.get(), u"SELECT COUNT(*) FROM MoneyTable WHERE BillNo = ?"_s, {u"Q1"_s}), u"1"_s);
    // The category box, which had the focus before, got none of the typing and no filter was set.
    QCOMPARE(lookup("cxLookupComboBox2")->lineEdit()->text(), QString());
    QCOMPARE(FilterForm->MoneyTable->filter(), QString());
    QCOMPARE(QApplication::focusWidget(), grid()->view());
}

void FilterFormTest::exportWritesTheChosenFile()
{
    showWindow();
    QStringList offered;
    QString answer;
    // Replaces the file dialog: it records the offered name and returns the prepared answer, where
    // an empty answer cancels.
    FilterForm->saveDialog = [&](QWidget *, const QString &name) {
        offered << name;
        return answer;
    };
    auto *button = child<TitleButton>("ExportButton");
    // The answer is still empty, so no file is written.
    button->click();   // cancelled
    QVERIFY(QDir(m_ledger->folder()).entryList({u"*.xls"_s}).isEmpty());

    answer = QDir(m_ledger->folder()).filePath(u"Выборка.txt"_s);
    button->click();
    // The chosen .txt name is written with the .xls extension.
    QVERIFY(QFile::exists(QDir(m_ledger->folder()).filePath(u"Выборка.xls"_s)));
    button->click();
    // "Report" is offered until a file has been written; after that, the last chosen path is
    // offered.
    QCOMPARE(offered, (QStringList{u"Report"_s, u"Report"_s, answer}));
}

// The records could not be read when the window was shown: the export says so, asks for no
// file name and writes no file.
void FilterFormTest::exportOfRecordsNotReadWritesNothing()
{
    // The money table is dropped before the first showing, so reading the records fails and shows
    // one message.
    m_check->execute(u"DROP TABLE MoneyTable"_s);
    ModalAnswerer answerer;
    showWindow();
    QTRY_COMPARE(answerer.count(), 1);
    bool asked = false;
    FilterForm->saveDialog = [&](QWidget *, const QString &) {
        asked = true;
        return QDir(m_ledger->folder()).filePath(u"Report.xls"_s);
    };
    child<TitleButton>("ExportButton")->click();
    QTRY_COMPARE(answerer.count(), 2);
    const QString text = answerer.texts().constLast();
    // The message says the records could not be read and names the missing table.
    QVERIFY2(text.contains(u"записи не удалось прочитать"_s) && text.contains(u"«MoneyTable» не найдена"_s), qPrintable(text));
    QVERIFY(!asked);
    QVERIFY(QDir(m_ledger->folder()).entryList({u"*.xls"_s}).isEmpty());
}

void FilterFormTest::summaryShowsTheMemoWindow()
{
    showWindow();
    ModalAnswerer answerer;
    child<TitleButton>("SummBtn")->click();
    // The summary is shown in a single message box.
    QCOMPARE(answerer.count(), 1);
    // The records read for the sums are let go once they are added up.
    QVERIFY(!FilterForm->SummMoneyTable->isActive());
}

QTEST_MAIN(FilterFormTest)
#include "FilterFormTest.moc"
