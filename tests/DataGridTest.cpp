/*
 * Exercises DataGrid, a table widget over a db::Table and db::DataSource, against a database file
 * rebuilt for each test. Column texts declare the columns, the layout and the per-row styles.
 * Clicks and keys drive editing, posting, deleting, inserting and cancelling. Sorting and nested
 * grouping go through GroupingProxyModel. The grid works through m_connection, while m_other
 * writes fixtures and reads back what actually reached the file. The fixture setups (makeGrid,
 * makeDateAndAmountGrid, makeMoneyGrid) build everything a test needs, and cleanup tears it down
 * grid first.
 */
#include "Connection.h"
#include "DataGrid.h"
#include "DataSource.h"
#include "GridColumn.h"
#include "GridExport.h"
#include "GridModel.h"
#include "GroupingProxyModel.h"
#include "GridStyle.h"
#include "Query.h"
#include "Table.h"

#include "ModalAnswerer.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The column text form is "Name: key=value; ...". PersonID is hidden, Person is centred and cannot
// move, and AddOnly has a fixed width of 30.
const QStringList PersonColumns = {
    u"ColumnID: field=PersonID; caption=PersonID; visible=false"_s,
    u"ColumnPerson: field=Person; caption=Пользователь; width=166; align=center; movable=false"_s,
    u"ColumnAddOnly: field=AddOnly; caption=Огр.; width=30; minWidth=30; sizable=false; movable=false"_s,
};

// Returns the first visible line edit under the viewport, or null when no cell is being edited.
// Hidden editors may still be children, hence the visibility check.
QLineEdit *openEditor(QTableView *view)
{
    const auto editors = view->viewport()->findChildren<QLineEdit *>();
    for (QLineEdit *editor : editors)
        if (editor->isVisible())
            return editor;
    return nullptr;
}

} // namespace

class DataGridTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void columnTexts_data();
    void columnTexts();
    void columnsShareTheWidth();
    void rowsTakeTheirStyles();
    void firstClickOnlyFocuses();
    void editPostedByMovingIsInTheFile();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void refusedPostKeepsTheEdit_data();
    void refusedPostKeepsTheEdit();
    void switchesAllowEachChange();
    void escapeDropsTheRecordsChanges();
    void typedDatesAndAmountsAreStored_data();
    void typedDatesAndAmountsAreStored();
    void unreadableDateKeepsTheCellInEdit();
    void sortOrderOfEachColumnKind_data();
    void sortOrderOfEachColumnKind();
    void nestedGroupsListTheirRecords();
    void groupsStartClosedAndOpenOneByOne();
    void textGroupsTakeMissingAndEmptyAsOne();
    void insertAndDeleteWhileGrouped();
    void filterChangeWhileGrouped();
    void insertAndDeleteWhileGroupedTouchOnlyTheirRows();
    void lookupListChangeRepaintsOnce();

private:
    void makeMoneyGrid();
    QStringList billsShown() const;
    QStringList outline() const;
    void makeGrid(const QString &table, const QStringList &columns);
    void makeDateAndAmountGrid();
    QModelIndex cell(int row, const QString &column) const;
    void click(const QModelIndex &index);

    // Holds the database file across the tests of a run. init deletes and recreates the file, so
    // each test starts from the same data.
    QTemporaryDir m_dir;
    std::unique_ptr<db::Connection> m_connection;
    // A second connection to the same file. It sees only what the grid's connection has stored,
    // and it writes changes the grid must discover.
    std::unique_ptr<db::Connection> m_other;
    std::unique_ptr<db::Table> m_table;
    std::unique_ptr<db::DataSource> m_source;
    std::unique_ptr<DataGrid> m_grid;
    std::unique_ptr<db::Table> m_categories;
    std::unique_ptr<db::Table> m_clients;
    std::unique_ptr<db::DataSource> m_categorySource;
    std::unique_ptr<db::DataSource> m_clientSource;
    // The grid is given these by pointer (setStyles), so they live as long as the test object.
    // rowsTakeTheirStyles relies on changes to them reaching the grid.
    GridStyle m_background{QColor(255, 255, 225)};
    GridStyle m_even{QColor(226, 226, 226)};
    GridStyle m_odd{QColor(Qt::white)};
};

void DataGridTest::init()
{
    const QString path = m_dir.filePath(u"grid.money2"_s);
    QFile::remove(path);
    TestDatabase::make(path);
    m_connection = TestDatabase::connect(path);
    m_other = TestDatabase::connect(path);
}

void DataGridTest::cleanup()
{
    // makeDateAndAmountGrid and makeMoneyGrid switch the default locale to Russian, so it is
    // restored before the next test.
    QLocale::setDefault(QLocale::c());
    // The grid is released before the sources, tables and connections it was given, and each
    // source before its table.
    m_grid.reset();
    m_categorySource.reset();
    m_clientSource.reset();
    m_categories.reset();
    m_clients.reset();
    m_source.reset();
    m_table.reset();
    m_other.reset();
    m_connection.reset();
}

void DataGridTest::makeGrid(const QString &table, const QStringList &columns)
{
    // Lets a test build a second grid: the old grid and source go before the table they use is
    // replaced.
    m_grid.reset();
    m_source.reset();
    m_table = std::make_unique<db::Table>(m_connection.get(), table);
    m_source = std::make_unique<db::DataSource>(m_table.get());
    m_grid = std::make_unique<DataGrid>();
    m_grid->setColumnTexts(columns);
    m_grid->setDataSource(m_source.get());
    m_grid->setStyles(&m_background, &m_even, &m_odd);
    m_grid->resize(220, 207);
    m_grid->show();
    // The table is opened only once the grid is shown and exposed, so the grid receives the
    // opening.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    m_table->open();
    // The tester is parented to the grid, so it is deleted with it. It reports any model
    // inconsistency as a test failure throughout the test.
    new QAbstractItemModelTester(m_grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_grid.get());
}

QModelIndex DataGridTest::cell(int row, const QString &column) const
{
    // Columns are found by the name given in their column text, not by field or caption.
    return m_grid->model()->index(row, m_grid->columnIndex(column));
}

void DataGridTest::click(const QModelIndex &index)
{
    QTableView *view = m_grid->view();
    // A real mouse click at the cell's centre, so the grid's own click handling (focus first, then
    // edit) runs.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void DataGridTest::columnTexts_data()
{
    QTest::addColumn<QString>("text");
    // A valid text has an empty error. Otherwise the error is a fragment the exception message
    // must contain.
    QTest::addColumn<QString>("error"); // empty: valid

    QTest::newRow("all keys") << u"Col: field=AddOnly; caption=Огр.; width=30; minWidth=30; align=center; "
                                  "visible=false; sizable=false; movable=false"_s << QString();
    QTest::newRow("field only") << u"Col: field=Name"_s << QString();
    QTest::newRow("no name") << u"field=Name"_s << u"нет имени"_s;
    QTest::newRow("no field") << u"Col: caption=Клиент"_s << u"не указано поле"_s;
    QTest::newRow("unknown key") << u"Col: field=Name; colour=red"_s << u"неизвестный параметр"_s;
    QTest::newRow("bad width") << u"Col: field=Name; width=wide"_s << u"недопустимая ширина"_s;
    QTest::newRow("bad switch") << u"Col: field=Name; visible=no"_s << u"true или false"_s;
    QTest::newRow("bad alignment") << u"Col: field=Name; align=middle"_s << u"выравнивание"_s;
    QTest::newRow("lookup") << u"Col: field=WhoID; editor=lookup; lookupKey=PersonID; lookupField=Person"_s << QString();
    QTest::newRow("date") << u"Col: field=Data; editor=date"_s << QString();
    QTest::newRow("lookup without its list") << u"Col: field=WhoID; editor=lookup; lookupKey=PersonID"_s
                                             << u"lookupKey и lookupField"_s;
    QTest::newRow("bad editor") << u"Col: field=Name; editor=memo"_s << u"редактор"_s;
}

void DataGridTest::columnTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    if (!error.isEmpty()) {
        try {
            // Malformed texts must throw std::invalid_argument. Returning a column is a failure.
            GridColumn::fromText(text);
            QFAIL("a malformed column was accepted");
        } catch (const std::invalid_argument &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
        return;
    }
    const GridColumn column = GridColumn::fromText(text);
    // toText must round-trip: reading it back gives an equal column.
    QCOMPARE(GridColumn::fromText(column.toText()), column);
    if (qstrcmp(QTest::currentDataTag(), "all keys") == 0) {
        QCOMPARE(column.name, u"Col"_s);
        QCOMPARE(column.fieldName, u"AddOnly"_s);
        QCOMPARE(column.caption, u"Огр."_s);
        QCOMPARE(column.width, 30);
        QCOMPARE(column.minWidth, 30);
        QVERIFY(column.headerAlignment & Qt::AlignHCenter);
        QVERIFY(!column.visible && !column.sizable && !column.movable);
    } else {
        QCOMPARE(column.width, GridColumn::DefaultWidth);
        QVERIFY(column.visible && column.sizable && column.movable);
    }
}

void DataGridTest::columnsShareTheWidth()
{
    makeGrid(u"Persons"_s, PersonColumns);
    QTableView *view = m_grid->view();
    QHeaderView *header = view->horizontalHeader();
    QVERIFY(view->isColumnHidden(0));
    QCOMPARE(m_grid->model()->headerData(1, Qt::Horizontal).toString(), u"Пользователь"_s);
    QVERIFY(m_grid->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter);
    QCOMPARE(header->sectionResizeMode(2), QHeaderView::Fixed);
    // The visible columns are stretched to fill the viewport, so no horizontal scroll bar is ever
    // offered.
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    for (int width : {220, 400, 150}) {
        m_grid->resize(width, 207);
        // At each width, the two visible columns fill the viewport exactly. Only the sizable one
        // changes, since column 2 is fixed at 30.
        QTRY_COMPARE(header->sectionSize(1) + header->sectionSize(2), view->viewport()->width());
        QCOMPARE(header->sectionSize(2), 30); // not sizable: keeps its width
    }

    // Two sizable columns keep the ratio of their designed widths.
    makeGrid(u"Categories"_s, {u"A: field=ID; width=50"_s, u"B: field=Category; width=150"_s});
    header = m_grid->view()->horizontalHeader();
    QTRY_COMPARE(header->sectionSize(0) + header->sectionSize(1), m_grid->view()->viewport()->width());
    // The designed widths 50 and 150 give a 1:3 share of the viewport, with up to 3 pixels allowed
    // for rounding.
    QVERIFY(qAbs(header->sectionSize(1) - 3 * header->sectionSize(0)) <= 3);
}

void DataGridTest::rowsTakeTheirStyles()
{
    makeGrid(u"Categories"_s, {u"C: field=Category"_s});
    // Rows count from zero: the first row is an even row.
    QCOMPARE(m_grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), m_even.color());
    QCOMPARE(m_grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), m_odd.color());
    QCOMPARE(m_grid->model()->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), m_even.color());
    QCOMPARE(m_grid->view()->viewport()->palette().color(QPalette::Window), m_background.color());

    m_odd.setColor(Qt::green);
    // Changing the style object after setStyles shows at once, so the grid reads the color through
    // the pointer on each request.
    QCOMPARE(m_grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
}

void DataGridTest::firstClickOnlyFocuses()
{
    makeGrid(u"Persons"_s, PersonColumns);
    QTableView *view = m_grid->view();

    // Text cell: the first click focuses, the second opens the editor.
    click(cell(1, u"ColumnPerson"_s));
    // The first click only moves the current record to row 1, without opening an editor.
    QCOMPARE(m_table->recNo(), 1);
    QVERIFY(!openEditor(view));
    click(cell(1, u"ColumnPerson"_s));
    QTRY_VERIFY(openEditor(view));
    // The second click on the same cell edits it, with the stored name as the editor text.
    QCOMPARE(openEditor(view)->text(), u"Кассир"_s);

    // Check box: the first click on another row focuses it and leaves the box alone.
    const QModelIndex box = cell(2, u"ColumnAddOnly"_s);
    const int before = box.data(Qt::CheckStateRole).toInt();
    click(box);
    QCOMPARE(m_table->recNo(), 2);
    // The first click on a check box in another row only selects the row. The second click toggles
    // the box and puts the table into Edit.
    QCOMPARE(box.data(Qt::CheckStateRole).toInt(), before);
    click(box);
    QCOMPARE(box.data(Qt::CheckStateRole).toInt(), before == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    QCOMPARE(m_table->state(), db::DataSet::State::Edit);
}

void DataGridTest::editPostedByMovingIsInTheFile()
{
    makeGrid(u"Categories"_s, {u"C: field=Category"_s});
    QTableView *view = m_grid->view();
    view->setCurrentIndex(cell(0, u"C"_s));
    view->edit(cell(0, u"C"_s));
    QLineEdit *editor = openEditor(view);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"Rent"_s);
    // While the editor is open, nothing is stored yet: the other connection still reads the old
    // category.
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT Category FROM Categories WHERE ID = 1"_s) == u"Rent"_s, false);

    // Moving to another row posts the edit, leaving the table in Browse and the new text in the
    // file.
    click(cell(3, u"C"_s));
    QCOMPARE(m_table->recNo(), 3);
    QCOMPARE(m_table->state(), db::DataSet::State::Browse);
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT Category FROM Categories WHERE ID = 1"_s), u"Rent"_s);
}

void DataGridTest::deleteAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("declined") << u"Нет"_s << false;
    QTest::newRow("confirmed") << u"Да"_s << true;
}

void DataGridTest::deleteAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    makeGrid(u"Categories"_s, {u"C: field=Category"_s});
    m_grid->view()->setCurrentIndex(cell(1, u"C"_s));
    // The second record by rowid stands for grid row 1. The key is read now so the file can be
    // checked after the row is gone.
    const QString key = TestDatabase::scalar(m_connection.get(), u"SELECT ID FROM Categories ORDER BY rowid LIMIT 1 OFFSET 1"_s);

    // Presses the button labelled with the answer on each modal dialog that opens, and records the
    // dialogs' count and texts.
    ModalAnswerer answerer;
    answerer.setButtonText(answer);
    QTest::keyClick(m_grid->view(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.texts().first(), u"Delete record?"_s);
    // Categories starts with 8 records, so confirming leaves 7.
    QCOMPARE(m_table->recordCount(), deleted ? 7 : 8);
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT COUNT(*) FROM Categories WHERE ID = ?"_s, {key.toLongLong()}),
             deleted ? u"0"_s : u"1"_s);
}

void DataGridTest::refusedPostKeepsTheEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("otherWrites"); // what another connection stores meanwhile
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("changed by another connection") << u"Моё"_s << u"Чужое"_s << u"изменена"_s;
    // A 51-character text that the engine refuses. The empty error part matches any message.
    QTest::newRow("refused by the engine") << QString(51, u'ж') << QString() << QString();
}

void DataGridTest::refusedPostKeepsTheEdit()
{
    QFETCH(QString, typed);
    QFETCH(QString, otherWrites);
    QFETCH(QString, errorPart);
    makeGrid(u"Categories"_s, {u"C: field=Category"_s});
    const QString before = TestDatabase::scalar(m_other.get(), u"SELECT Category FROM Categories WHERE ID = 1"_s);
    // The other connection changes the record after the grid read it, so the grid's post finds the
    // stored row changed.
    if (!otherWrites.isEmpty())
        m_other->execute(u"UPDATE Categories SET Category = ? WHERE ID = 1"_s, {otherWrites});
    const QString inFile = otherWrites.isEmpty() ? before : otherWrites;

    QTableView *view = m_grid->view();
    view->setCurrentIndex(cell(0, u"C"_s));
    QVERIFY(m_grid->model()->setData(cell(0, u"C"_s), typed));
    ModalAnswerer answerer;
    // Leaving row 0 tries to post. The refusal must show exactly one message and then keep the
    // typed value unposted.
    view->setCurrentIndex(cell(2, u"C"_s));
    QTRY_COMPARE(answerer.count(), 1);
    QVERIFY2(answerer.texts().first().contains(errorPart), qPrintable(answerer.texts().first()));

    // The grid returns to the record that failed to post, still in Edit and still holding the
    // typed value, while the file keeps what it had.
    QTRY_COMPARE(view->currentIndex().row(), 0);
    QCOMPARE(m_table->recNo(), 0);
    QCOMPARE(m_table->state(), db::DataSet::State::Edit);
    QCOMPARE(cell(0, u"C"_s).data().toString(), typed);
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT Category FROM Categories WHERE ID = 1"_s), inFile);
}

void DataGridTest::switchesAllowEachChange()
{
    makeGrid(u"Persons"_s, PersonColumns);
    QTableView *view = m_grid->view();
    view->setCurrentIndex(cell(0, u"ColumnPerson"_s));
    ModalAnswerer answerer;

    // With all three switches off, cells lose their editable and checkable flags, and F2, Insert
    // and Ctrl+Delete do nothing.
    m_grid->setEditing(false);
    m_grid->setInserting(false);
    m_grid->setDeleting(false);
    QVERIFY(!(cell(0, u"ColumnPerson"_s).flags() & Qt::ItemIsEditable));
    QVERIFY(!(cell(0, u"ColumnAddOnly"_s).flags() & Qt::ItemIsUserCheckable));
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(!openEditor(view));
    QTest::keyClick(view, Qt::Key_Insert);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    // Gives any queued dialog a chance to appear before checking that none did.
    QTest::qWait(50);
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(m_table->recordCount(), 3);
    QCOMPARE(m_table->state(), db::DataSet::State::Browse);

    // Deleting stays off. Editing and inserting are turned back on, and each must work again on
    // its own.
    m_grid->setEditing(true);
    m_grid->setInserting(true);
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(openEditor(view));
    QTest::keyClick(openEditor(view), Qt::Key_Escape);
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(m_table->state(), db::DataSet::State::Insert);
    QCOMPARE(m_table->recordCount(), 4);
    // Insert adds a fourth row, and the view's current row follows the new record.
    QCOMPARE(view->currentIndex().row(), m_table->recNo());
}

void DataGridTest::escapeDropsTheRecordsChanges()
{
    makeGrid(u"Categories"_s, {u"C: field=Category"_s});
    QTableView *view = m_grid->view();
    view->setCurrentIndex(cell(0, u"C"_s));
    const QString before = cell(0, u"C"_s).data().toString();

    // Escape in the editor puts back the cell; Escape in the grid drops the record's changes.
    view->edit(cell(0, u"C"_s));
    QTest::keyClick(openEditor(view), Qt::Key_End);
    QTest::keyClicks(openEditor(view), u"xyz"_s);
    // The editor writes through as the user types, so the cell already shows the appended text.
    QCOMPARE(cell(0, u"C"_s).data().toString(), before + u"xyz"_s);
    // Escape in the editor restores the cell to the value it had before this edit.
    QTest::keyClick(openEditor(view), Qt::Key_Escape);
    QTRY_VERIFY(!openEditor(view));
    QCOMPARE(cell(0, u"C"_s).data().toString(), before);

    // Escape on the grid itself cancels all of the record's unposted changes, returning it to
    // Browse with the old value.
    QVERIFY(m_grid->model()->setData(cell(0, u"C"_s), u"Другое"_s));
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(m_table->state(), db::DataSet::State::Browse);
    QCOMPARE(cell(0, u"C"_s).data().toString(), before);
}

void DataGridTest::makeDateAndAmountGrid()
{
    // Dates and amounts are shown and parsed in the Russian locale, and the other connection reads
    // them back in it too.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Bills A and B are stored before the grid opens its table, so they are rows 0 and 1. Each has
    // the date 2011-02-01 and 5 whole units.
    for (const QString &bill : {u"A"_s, u"B"_s})
        m_other->execute(u"INSERT INTO MoneyTable (BillNo, WhoID, Data, qMoney, CategoryID, isDebt) VALUES (?, 1, ?, ?, 1, 0)"_s,
                         {bill, QDate(2011, 2, 1), db::Currency::fromWhole(5)});
    makeGrid(u"MoneyTable"_s, {u"Bill: field=BillNo"_s, u"Data: field=Data; editor=date"_s,
                               u"Money: field=qMoney; editor=currency"_s});
}

void DataGridTest::typedDatesAndAmountsAreStored_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // as the other connection reads it, in the same locale

    // A two-digit year is taken in the current century: 26 becomes 2026. Slashes are accepted as
    // date separators.
    QTest::newRow("two-digit year") << u"Data"_s << u"1.2.26"_s << u"01.02.2026"_s;
    QTest::newRow("slashes, four-digit year") << u"Data"_s << u"29/2/2024"_s << u"29.02.2024"_s;
    // Amounts accept a point as well as the locale's comma, and the stored value reads back with
    // the comma.
    QTest::newRow("amount with a point") << u"Money"_s << u"150.5"_s << u"150,5"_s;
    QTest::newRow("negative amount with a comma") << u"Money"_s << u"-12,5"_s << u"-12,5"_s;
}

void DataGridTest::typedDatesAndAmountsAreStored()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    makeDateAndAmountGrid();
    QTableView *view = m_grid->view();
    view->setCurrentIndex(cell(0, column));
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClick(openEditor(view), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(openEditor(view), typed);
    // Return ends the edit, and the click on row 1 below then posts the record.
    QTest::keyClick(openEditor(view), Qt::Key_Return);
    QTRY_VERIFY(!openEditor(view));

    click(cell(1, u"Bill"_s));
    QCOMPARE(m_table->state(), db::DataSet::State::Browse);
    const QString field = column == u"Data"_s ? u"Data"_s : u"qMoney"_s;
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT "_s + field + u" FROM MoneyTable WHERE BillNo = 'A'"_s), stored);
}

void DataGridTest::unreadableDateKeepsTheCellInEdit()
{
    makeDateAndAmountGrid();
    QTableView *view = m_grid->view();
    view->setCurrentIndex(cell(0, u"Data"_s));
    QTest::keyClick(view, Qt::Key_F2);
    // A QPointer, so a deleted editor compares as null instead of dangling.
    QPointer<QLineEdit> editor = openEditor(view);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // 2023 is not a leap year, so this date cannot be read.
    QTest::keyClicks(editor, u"29.02.23"_s);

    // Neither the keys that end an edit nor a click on another row take the cell out of edit.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Down}) {
        QTest::keyClick(editor, key);
        // On failure, the message names the key by its hex code.
        QVERIFY2(openEditor(view) == editor, QByteArray::number(int(key), 16).constData());
    }
    click(cell(1, u"Bill"_s));
    QTest::qWait(20);
    QCOMPARE(openEditor(view), editor);
    QCOMPARE(editor->text(), u"29.02.23"_s);
    QVERIFY(editor->hasFocus());
    // The click did not move the record, and the cell still holds the stored date.
    QCOMPARE(m_table->recNo(), 0);
    QCOMPARE(cell(0, u"Data"_s).data(Qt::EditRole).toDate(), QDate(2011, 2, 1));

    // Escape cancels the edit and puts back the cell's date.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!openEditor(view));
    QCOMPARE(cell(0, u"Data"_s).data(Qt::EditRole).toDate(), QDate(2011, 2, 1));

    // A corrected text is taken.
    QTest::keyClick(view, Qt::Key_F2);
    editor = openEditor(view);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, u"29.02.23"_s);
    // The unreadable text is refused again with Return. Then the final 3 becomes 4, making
    // 29.02.24, a leap day that is accepted.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, u"4"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!openEditor(view));
    click(cell(1, u"Bill"_s));
    QCOMPARE(m_table->recNo(), 1);
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT Data FROM MoneyTable WHERE BillNo = 'A'"_s), u"29.02.2024"_s);
}

// ---- Order and groups over a ledger's records --------------------------------------------

namespace {

// ID is hidden, so the first visible column is the bill number. Category and client show names
// looked up in their own tables.
const QStringList MoneyColumns = {
    u"ColumnID: field=ID; visible=false"_s,
    u"ColumnBillNo: field=BillNo; caption=Счёт"_s,
    u"ColumnCategory: field=CategoryID; caption=Категория; editor=lookup; lookupKey=ID; lookupField=Category"_s,
    u"ColumnClient: field=ClientID; caption=Клиент; editor=lookup; lookupKey=ClientID; lookupField=Name"_s,
    u"ColumnData: field=Data; caption=Когда"_s,
    u"ColumnMoney: field=qMoney; caption=Сколько"_s,
    u"ColumnReason: field=Reason; caption=Зачем"_s,
    u"ColumnDebt: field=isDebt; caption=Долг"_s,
};

// Texts in Cyrillic and Latin of both cases, empty and missing values, equal keys; category 99
// and client 0 name no row of their list, and clients 2 and 5 have the same name.
struct MoneyRecord
{
    const char16_t *bill;
    QVariant reason;
    int category;
    QVariant client;
    QDate date;
    QVariant units;
    bool debt;
};

// Categories 1 and 4 already exist. makeMoneyGrid adds 9 and 10, and 99 matches no category. Units
// are in 0.0001: 100000 is 10, -50000 is -5 and 25000 is 2.5.
const MoneyRecord MoneyRecords[] = {
    {u"B1", u"яблоко"_s, 1, 1, QDate(2011, 3, 1), 100000, false},
    {u"B2", u"Apple"_s, 9, 0, QDate(2011, 1, 1), -50000, true},
    {u"B3", QVariant(), 4, 2, QDate(), 100000, false},
    {u"B4", u"ёж"_s, 10, 4, QDate(2011, 2, 1), QVariant(), true},
    {u"B5", u"apple"_s, 1, QVariant(), QDate(2011, 1, 1), 0, false},
    {u"B6", u""_s, 99, 5, QDate(2011, 3, 1), -50000, false},
    {u"B7", u"Ёлка"_s, 4, 3, QDate(2010, 12, 31), 25000, true},
};

// An invalid QVariant, the records' mark for a missing value, becomes a default db::Value.
db::Value valueOf(const QVariant &v)
{
    return v.isValid() ? db::Value::fromVariant(v) : db::Value();
}

} // namespace

void DataGridTest::makeMoneyGrid()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_other->execute(u"INSERT INTO Categories (Category) VALUES ('apple')"_s);   // 9
    m_other->execute(u"INSERT INTO Categories (Category) VALUES ('Zebra')"_s);   // 10
    // Clients get ids 1 to 5 in this order, so 2 and 5 are both "alpha".
    for (const QString &name : {u"Ромашка"_s, u"alpha"_s, u"Бета"_s, u"Zeta"_s, u"alpha"_s})
        m_other->execute(u"INSERT INTO Clients (Name) VALUES (?)"_s, {name});
    // Written through the other connection before the grid opens its table, so the data set lists
    // them as B1 to B7 in this order.
    for (const MoneyRecord &r : MoneyRecords)
        m_other->execute(u"INSERT INTO MoneyTable (BillNo, Reason, WhoID, ClientID, Data, qMoney, CategoryID, isDebt) "
                         u"VALUES (?, ?, 1, ?, ?, ?, ?, ?)"_s,
                         {QString::fromUtf16(r.bill), valueOf(r.reason), valueOf(r.client),
                          r.date.isValid() ? db::Value(r.date) : db::Value(),
                          r.units.isValid() ? db::Value(db::Currency::fromUnits(r.units.toLongLong())) : db::Value(),
                          r.category, r.debt});
    makeGrid(u"MoneyTable"_s, MoneyColumns);
    m_categories = std::make_unique<db::Table>(m_connection.get(), u"Categories"_s);
    m_clients = std::make_unique<db::Table>(m_connection.get(), u"Clients"_s);
    m_categorySource = std::make_unique<db::DataSource>(m_categories.get());
    m_clientSource = std::make_unique<db::DataSource>(m_clients.get());
    // The lookup lists are attached and opened only after the grid exists, so names appear once
    // they load.
    m_grid->setLookupSource(u"ColumnCategory"_s, m_categorySource.get());
    m_grid->setLookupSource(u"ColumnClient"_s, m_clientSource.get());
    m_categories->open();
    m_clients->open();
    m_grid->setGroupByBoxVisible(true);
}

/// The bill numbers of the record rows the view shows, top to bottom.
QStringList DataGridTest::billsShown() const
{
    const QAbstractItemModel *model = m_grid->view()->model();
    const int bill = m_grid->columnIndex(u"ColumnBillNo"_s);
    QStringList bills;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data(GroupingProxyModel::GroupLevelRole).toInt() < 0)
            bills << model->index(row, bill).data().toString();
    return bills;
}

/// The export's rows: group texts indented by their level, records by their bill number.
QStringList DataGridTest::outline() const
{
    QStringList lines;
    // The export lists every record, including those in closed groups, so the outline shows the
    // whole grouping.
    for (const GridExportRow &row : m_grid->exportView().rows)
        lines << (row.groupLevel >= 0 ? QString(row.groupLevel * 2, u' ') + row.groupText
                                      : u"    "_s + row.cells.at(0).text);
    return lines;
}

void DataGridTest::sortOrderOfEachColumnKind_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("bills");
    // Splits a space-separated list of bills.
    const auto bills = [](const char *list) { return QString::fromLatin1(list).split(u' '); };
    // Empty cells first; records that compare equal keep the data set's order either way.
    QTest::newRow("amount") << u"ColumnMoney"_s << Qt::AscendingOrder << bills("B4 B2 B6 B5 B7 B1 B3");
    // Descending, the missing amount goes last. Equal amounts still keep their data set order, so
    // B1 precedes B3 and B2 precedes B6.
    QTest::newRow("amount down") << u"ColumnMoney"_s << Qt::DescendingOrder << bills("B1 B3 B7 B5 B2 B6 B4");
    QTest::newRow("date") << u"ColumnData"_s << Qt::AscendingOrder << bills("B3 B7 B2 B5 B4 B1 B6");
    QTest::newRow("date down") << u"ColumnData"_s << Qt::DescendingOrder << bills("B1 B6 B4 B2 B5 B7 B3");
    // Lookups by the names shown, in the Russian order: Cyrillic before Latin, case aside.
    QTest::newRow("category") << u"ColumnCategory"_s << Qt::AscendingOrder << bills("B6 B3 B7 B1 B5 B2 B4");
    // Client 0 (B2) and a missing client (B5) both show no name and compare equal. B3 and B6 share
    // "alpha".
    QTest::newRow("client") << u"ColumnClient"_s << Qt::AscendingOrder << bills("B2 B5 B7 B1 B3 B6 B4");
    QTest::newRow("client down") << u"ColumnClient"_s << Qt::DescendingOrder << bills("B4 B3 B6 B1 B7 B2 B5");
    // A missing text before an empty one; "ё" beside "е"; lower case before upper.
    QTest::newRow("text") << u"ColumnReason"_s << Qt::AscendingOrder << bills("B3 B6 B4 B7 B1 B5 B2");
    // False comes before true, each side in data set order.
    QTest::newRow("yes/no") << u"ColumnDebt"_s << Qt::AscendingOrder << bills("B1 B3 B5 B6 B2 B4 B7");
}

void DataGridTest::sortOrderOfEachColumnKind()
{
    QFETCH(QString, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, bills);
    makeMoneyGrid();
    m_grid->sortBy(m_grid->columnIndex(column), order);
    QCOMPARE(billsShown(), bills);
    // Back to the data set's order.
    m_grid->sortBy(-1);
    QCOMPARE(billsShown(), QString::fromLatin1("B1 B2 B3 B4 B5 B6 B7").split(u' '));
}

void DataGridTest::nestedGroupsListTheirRecords()
{
    makeMoneyGrid();
    m_grid->setGroupColumns({m_grid->columnIndex(u"ColumnCategory"_s), m_grid->columnIndex(u"ColumnDebt"_s)});
    m_grid->sortBy(m_grid->columnIndex(u"ColumnMoney"_s));
    // Groups follow the names in the Russian order. Inside each group, records follow the amount
    // sort, so B5 (0) precedes B1 (10).
    QCOMPARE(outline(), (QStringList{
                            u"Категория : "_s, u"  Долг : Нет"_s, u"    B6"_s,
                            u"Категория : Аренда"_s, u"  Долг : Нет"_s, u"    B3"_s, u"  Долг : Да"_s, u"    B7"_s,
                            u"Категория : Продажи"_s, u"  Долг : Нет"_s, u"    B5"_s, u"    B1"_s,
                            u"Категория : apple"_s, u"  Долг : Да"_s, u"    B2"_s,
                            u"Категория : Zebra"_s, u"  Долг : Да"_s, u"    B4"_s}));

    // Grouped by amount: equal amounts share a group, the empty one comes first.
    m_grid->setGroupColumns({m_grid->columnIndex(u"ColumnMoney"_s)});
    m_grid->sortBy(m_grid->columnIndex(u"ColumnBillNo"_s), Qt::DescendingOrder);
    // Groups are ordered by amount ascending although the bills sort descending. The sort order
    // applies only to the records inside each group.
    QCOMPARE(outline(), (QStringList{
                            u"Сколько : "_s, u"    B4"_s, u"Сколько : -5"_s, u"    B6"_s, u"    B2"_s,
                            u"Сколько : 0"_s, u"    B5"_s, u"Сколько : 2,5"_s, u"    B7"_s,
                            u"Сколько : 10"_s, u"    B3"_s, u"    B1"_s}));
}

void DataGridTest::textGroupsTakeMissingAndEmptyAsOne()
{
    makeMoneyGrid();
    m_grid->setGroupColumns({m_grid->columnIndex(u"ColumnReason"_s)});
    m_grid->sortBy(m_grid->columnIndex(u"ColumnBillNo"_s));
    // Texts differing only in case are groups of their own.
    QCOMPARE(outline(), (QStringList{u"Зачем : "_s, u"    B3"_s, u"    B6"_s, u"Зачем : ёж"_s, u"    B4"_s,
                                     u"Зачем : Ёлка"_s, u"    B7"_s, u"Зачем : яблоко"_s, u"    B1"_s,
                                     u"Зачем : apple"_s, u"    B5"_s, u"Зачем : Apple"_s, u"    B2"_s}));
    // The current record's group is open; the others open one by one.
    GroupingProxyModel *groups = m_grid->groupingModel();
    // Lists the grouping's own rows, closed groups included: group text for group rows, and the
    // bill (column 1) for record rows.
    const auto shown = [groups] {
        QStringList rows;
        for (int row = 0; row < groups->rowCount(); ++row)
            rows << (groups->isGroupRow(row) ? groups->index(row, 1).data(GroupingProxyModel::GroupTextRole).toString()
                                             : groups->index(row, 1).data().toString());
        return rows;
    };
    // After the sort, only the group of the current record, B1 in "яблоко", is open.
    QCOMPARE(shown(), (QStringList{u"Зачем : "_s, u"Зачем : ёж"_s, u"Зачем : Ёлка"_s, u"Зачем : яблоко"_s, u"B1"_s,
                                   u"Зачем : apple"_s, u"Зачем : Apple"_s}));
    groups->setExpanded(0, true);
    // Opening group 0 adds B3 and B6, which moves "apple" from row 5 to row 7.
    groups->setExpanded(7, true);
    QCOMPARE(shown(), (QStringList{u"Зачем : "_s, u"B3"_s, u"B6"_s, u"Зачем : ёж"_s, u"Зачем : Ёлка"_s,
                                   u"Зачем : яблоко"_s, u"B1"_s, u"Зачем : apple"_s, u"B5"_s, u"Зачем : Apple"_s}));
    QVERIFY(groups->isExpanded(0));
    QVERIFY(!groups->isExpanded(3));
    QVERIFY(groups->isExpanded(7));
    QVERIFY(!groups->isExpanded(9));
    groups->setExpanded(0, false);
    // Closing group 0 takes away its two record rows, leaving 8.
    QCOMPARE(groups->rowCount(), 8);

    // A group's first record edited in place: the group still reads as it was made and keeps
    // its state until the next sort places the record anew.
    groups->setExpanded(0, true);
    const int reason = m_grid->columnIndex(u"ColumnReason"_s);
    // Row 1 is B3, the first record of the open group 0.
    QVERIFY(groups->setData(groups->index(1, reason), u"ёж"_s));
    m_table->post();
    QCOMPARE(shown().mid(0, 4), (QStringList{u"Зачем : "_s, u"B3"_s, u"B6"_s, u"Зачем : ёж"_s}));
    QVERIFY(groups->isExpanded(0));
    m_grid->sortBy(m_grid->columnIndex(u"ColumnBillNo"_s));
    // The next sort moves B3 into the "ёж" group beside B4, leaving B6 alone under the empty
    // reason.
    QCOMPARE(outline().mid(0, 5), (QStringList{u"Зачем : "_s, u"    B6"_s, u"Зачем : ёж"_s, u"    B3"_s, u"    B4"_s}));
}

void DataGridTest::groupsStartClosedAndOpenOneByOne()
{
    makeMoneyGrid();
    m_grid->setGroupColumns({m_grid->columnIndex(u"ColumnCategory"_s), m_grid->columnIndex(u"ColumnDebt"_s)});
    GroupingProxyModel *groups = m_grid->groupingModel();
    QTableView *view = m_grid->view();
    // Clicks column 1 of a grouping row, which toggles a group row.
    const auto click = [view, groups](int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(groups->index(row, 1)).center());
    };
    const auto shown = [groups] {
        QStringList rows;
        for (int row = 0; row < groups->rowCount(); ++row) {
            const QModelIndex index = groups->index(row, 1);
            rows << (groups->isGroupRow(row) ? index.data(GroupingProxyModel::GroupTextRole).toString()
                                             : index.data().toString());
        }
        return rows;
    };
    const QString empty = u"Категория : "_s, rent = u"Категория : Аренда"_s, sales = u"Категория : Продажи"_s,
                  apple = u"Категория : apple"_s, zebra = u"Категория : Zebra"_s;
    // Right after setGroupColumns, every top-level group is closed, and the groups are ordered by
    // category name.
    QCOMPARE(shown(), (QStringList{empty, rent, sales, apple, zebra}));
    click(1);
    QCOMPARE(shown(), (QStringList{empty, rent, u"Долг : Нет"_s, u"Долг : Да"_s, sales, apple, zebra}));
    // Row 3 is opened before row 2 so the row numbers stay valid. Opening row 2 first would push
    // "Долг : Да" down a row.
    click(3);
    click(2);
    QCOMPARE(shown(), (QStringList{empty, rent, u"Долг : Нет"_s, u"B3"_s, u"Долг : Да"_s, u"B7"_s, sales, apple, zebra}));
    // Record rows take the row colours by their place among the records shown.
    QCOMPARE(groups->index(3, 1).data(Qt::BackgroundRole).value<QColor>(), m_even.color());
    QCOMPARE(groups->index(5, 1).data(Qt::BackgroundRole).value<QColor>(), m_odd.color());
    // Closing the outer group hides its inner groups; they are open again with it.
    click(1);
    QCOMPARE(shown(), (QStringList{empty, rent, sales, apple, zebra}));
    // Reopening Аренда restores its inner groups as they were: both open, for 9 rows.
    click(1);
    QCOMPARE(groups->rowCount(), 9);
    // View row 5 is B7, record 6 of the data set, and record 2 (B3) is shown at view row 3.
    QCOMPARE(m_grid->recordRow(groups->index(5, 1)), 6);
    QCOMPARE(m_grid->viewIndex(2, 1).row(), 3);
}

void DataGridTest::insertAndDeleteWhileGrouped()
{
    makeMoneyGrid();
    m_grid->setGroupColumns({m_grid->columnIndex(u"ColumnCategory"_s)});
    GroupingProxyModel *groups = m_grid->groupingModel();

    // A new record in Аренда, without bill sort or regrouping.
    m_table->insert();
    m_table->fieldByName(u"BillNo"_s).setValue(u"N1"_s);
    m_table->fieldByName(u"WhoID"_s).setValue(1);
    m_table->fieldByName(u"CategoryID"_s).setValue(4);
    m_table->fieldByName(u"isDebt"_s).setValue(false);
    m_table->post();
    // The new record stays where it was typed in, under a group of its own, until the grid is
    // sorted again; the group opens to show it.
    QCOMPARE(m_grid->recordRow(m_grid->view()->currentIndex()), m_table->recNo());
    const QString empty = u"Категория : "_s, rent = u"Категория : Аренда"_s, sales = u"Категория : Продажи"_s,
                  apple = u"Категория : apple"_s, zebra = u"Категория : Zebra"_s;
    // N1 heads the outline under a separate Аренда group that opens to show it. The rows are that
    // group, N1, and the five closed groups: 7 in all.
    QCOMPARE(outline(), (QStringList{rent, u"    N1"_s, empty, u"    B6"_s, rent, u"    B3"_s, u"    B7"_s, sales,
                                     u"    B1"_s, u"    B5"_s, apple, u"    B2"_s, zebra, u"    B4"_s}));
    QCOMPARE(groups->rowCount(), 7);
    QVERIFY(groups->isExpanded(0));
    // Clearing the sort rebuilds the grouping, and N1 joins the other Аренда records.
    m_grid->sortBy(-1);
    QCOMPARE(outline(), (QStringList{empty, u"    B6"_s, rent, u"    N1"_s, u"    B3"_s, u"    B7"_s, sales,
                                     u"    B1"_s, u"    B5"_s, apple, u"    B2"_s, zebra, u"    B4"_s}));

    // Moves to the record with the given bill, then removes it.
    const auto removeBill = [this](const QString &bill) {
        for (int row = 0; row < m_table->recordCount(); ++row)
            if (m_table->valueAt(row, m_table->fieldIndex(u"BillNo"_s)).toString() == bill)
                m_table->setRecNo(row);
        m_table->remove();
    };
    removeBill(u"B1"_s);
    QCOMPARE(outline(), (QStringList{empty, u"    B6"_s, rent, u"    N1"_s, u"    B3"_s, u"    B7"_s, sales,
                                     u"    B5"_s, apple, u"    B2"_s, zebra, u"    B4"_s}));
    removeBill(u"B6"_s);   // the last of its group: the group goes with it
    QCOMPARE(outline(), (QStringList{rent, u"    N1"_s, u"    B3"_s, u"    B7"_s, sales, u"    B5"_s, apple,
                                     u"    B2"_s, zebra, u"    B4"_s}));
    QVERIFY(groups->isExpanded(0));
}

void DataGridTest::filterChangeWhileGrouped()
{
    makeMoneyGrid();
    m_grid->setGroupColumns({m_grid->columnIndex(u"ColumnCategory"_s)});
    m_grid->sortBy(m_grid->columnIndex(u"ColumnMoney"_s));
    const QString empty = u"Категория : "_s, rent = u"Категория : Аренда"_s, sales = u"Категория : Продажи"_s;
    // Only records with isDebt = 0 remain: B1, B3, B5 and B6.
    m_table->setFilter(u"isDebt = 0"_s);
    m_table->setFiltered(true);
    QCOMPARE(outline(), (QStringList{empty, u"    B6"_s, rent, u"    B3"_s, sales, u"    B5"_s, u"    B1"_s}));
    m_table->setFiltered(false);
    QCOMPARE(outline(), (QStringList{empty, u"    B6"_s, rent, u"    B7"_s, u"    B3"_s, sales, u"    B5"_s, u"    B1"_s,
                                     u"Категория : apple"_s, u"    B2"_s, u"Категория : Zebra"_s, u"    B4"_s}));
    // The groups closed, but the current record's, which opens to show it.
    QCOMPARE(m_grid->groupingModel()->rowCount(), 5 + 2);
    QCOMPARE(m_grid->recordRow(m_grid->view()->currentIndex()), m_table->recNo());
}

namespace {

/// The rows a grouping shows: group rows by text and state, records by their source rows.
QStringList shownRows(const GroupingProxyModel &groups)
{
    QStringList rows;
    for (int row = 0; row < groups.rowCount(); ++row)
        rows << (groups.isGroupRow(row) ? groups.index(row, 0).data(GroupingProxyModel::GroupTextRole).toString()
                                              + (groups.isExpanded(row) ? u" +"_s : u" -"_s)
                                        : QString::number(groups.mapToSource(groups.index(row, 0)).row()));
    return rows;
}

/// The rows of the groups laid out afresh over the same records, with the same groups open.
QStringList freshRows(const GroupingProxyModel &groups)
{
    // A second grouping over the same source and group columns, laid out from scratch.
    GroupingProxyModel fresh;
    fresh.setSourceModel(groups.sourceModel());
    fresh.setGroupColumns(groups.groupColumns());
    // Opens fresh groups at the same row numbers, top down. Each opening inserts rows below, so
    // the numbers match only as long as the two layouts agree.
    for (int row = 0; row < fresh.rowCount() && row < groups.rowCount(); ++row) {
        if (fresh.isGroupRow(row) && groups.isExpanded(row))
            fresh.setExpanded(row, true);
    }
    return shownRows(fresh);
}

} // namespace

void DataGridTest::insertAndDeleteWhileGroupedTouchOnlyTheirRows()
{
    makeMoneyGrid();
    m_grid->setGroupColumns({m_grid->columnIndex(u"ColumnCategory"_s), m_grid->columnIndex(u"ColumnDebt"_s)});
    GroupingProxyModel *groups = m_grid->groupingModel();
    groups->setExpanded(1, true);   // "Аренда", with B3 and B7
    // None of the changes below may reset the grouping model. Each must insert or remove only its
    // own rows.
    QSignalSpy resets(groups, &QAbstractItemModel::modelReset);
    // Compares the grouping after each change with one built anew, and checks that the view's
    // current row still maps to the current record.
    const auto check = [&] {
        QCOMPARE(resets.size(), 0);
        QCOMPARE(shownRows(*groups), freshRows(*groups));
        QCOMPARE(m_grid->recordRow(m_grid->view()->currentIndex()), m_table->recNo());
    };
    // The new record has no category yet.
    m_table->insert();   // a record of no category: a group of its own, opened to show it
    check();
    m_table->cancel();   // and it goes again
    check();
    // Removing B3 also removes its inner group, Аренда / Нет.
    m_table->setRecNo(2);   // B3, the last of its inner group
    m_table->remove();
    check();
    m_table->insert();
    m_table->fieldByName(u"BillNo"_s).setValue(u"N1"_s);
    m_table->fieldByName(u"WhoID"_s).setValue(1);
    m_table->post();
    check();
}

void DataGridTest::lookupListChangeRepaintsOnce()
{
    makeMoneyGrid();
    m_grid->setGroupColumns({m_grid->columnIndex(u"ColumnClient"_s)});
    m_grid->groupingModel()->setExpanded(0, true);
    // Spies on the model the view shows, which is the grouping model here.
    QSignalSpy changed(m_grid->view()->model(), &QAbstractItemModel::dataChanged);
    // Only client 2 changes name: B6 uses client 5, which keeps the name "alpha".
    m_other->execute(u"UPDATE Clients SET Name = 'Альфа' WHERE ClientID = 2"_s);
    m_clients->requery();
    // One signal for the whole column, not one per record; the cells show the new name.
    QCOMPARE(changed.size(), 1);
    const int client = m_grid->columnIndex(u"ColumnClient"_s);
    // Row 2 of the grid's model is B3, whose client 2 now reads as the new name.
    QCOMPARE(m_grid->model()->index(2, client).data().toString(), u"Альфа"_s);
}

// Widgets need a QApplication, unlike the GUI-less Currency test.
QTEST_MAIN(DataGridTest)
#include "DataGridTest.moc"
