#include "Connection.h"
#include "DataGrid.h"
#include "DataSource.h"
#include "GridColumn.h"
#include "GridModel.h"
#include "GridStyle.h"
#include "Query.h"
#include "Table.h"

#include "ModalAnswerer.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QStringList PersonColumns = {
    u"ColumnID: field=PersonID; caption=PersonID; visible=false"_s,
    u"ColumnPerson: field=Person; caption=Пользователь; width=166; align=center; movable=false"_s,
    u"ColumnAddOnly: field=AddOnly; caption=Огр.; width=30; minWidth=30; sizable=false; movable=false"_s,
};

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

private:
    void makeGrid(const QString &table, const QStringList &columns);
    void makeMoneyGrid();
    QModelIndex cell(int row, const QString &column) const;
    void click(const QModelIndex &index);

    QTemporaryDir m_dir;
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<db::Connection> m_other;
    std::unique_ptr<db::Table> m_table;
    std::unique_ptr<db::DataSource> m_source;
    std::unique_ptr<DataGrid> m_grid;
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
    QLocale::setDefault(QLocale::c());
    m_grid.reset();
    m_source.reset();
    m_table.reset();
    m_other.reset();
    m_connection.reset();
}

void DataGridTest::makeGrid(const QString &table, const QStringList &columns)
{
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
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    m_table->open();
    new QAbstractItemModelTester(m_grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_grid.get());
}

QModelIndex DataGridTest::cell(int row, const QString &column) const
{
    return m_grid->model()->index(row, m_grid->columnIndex(column));
}

void DataGridTest::click(const QModelIndex &index)
{
    QTableView *view = m_grid->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void DataGridTest::columnTexts_data()
{
    QTest::addColumn<QString>("text");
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
            GridColumn::fromText(text);
            QFAIL("a malformed column was accepted");
        } catch (const std::invalid_argument &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
        return;
    }
    const GridColumn column = GridColumn::fromText(text);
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
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    for (int width : {220, 400, 150}) {
        m_grid->resize(width, 207);
        QTRY_COMPARE(header->sectionSize(1) + header->sectionSize(2), view->viewport()->width());
        QCOMPARE(header->sectionSize(2), 30); // not sizable: keeps its width
    }

    // Two sizable columns keep the ratio of their designed widths.
    makeGrid(u"Categories"_s, {u"A: field=ID; width=50"_s, u"B: field=Category; width=150"_s});
    header = m_grid->view()->horizontalHeader();
    QTRY_COMPARE(header->sectionSize(0) + header->sectionSize(1), m_grid->view()->viewport()->width());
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
    QCOMPARE(m_grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
}

void DataGridTest::firstClickOnlyFocuses()
{
    makeGrid(u"Persons"_s, PersonColumns);
    QTableView *view = m_grid->view();

    // Text cell: the first click focuses, the second opens the editor.
    click(cell(1, u"ColumnPerson"_s));
    QCOMPARE(m_table->recNo(), 1);
    QVERIFY(!openEditor(view));
    click(cell(1, u"ColumnPerson"_s));
    QTRY_VERIFY(openEditor(view));
    QCOMPARE(openEditor(view)->text(), u"Кассир"_s);

    // Check box: the first click on another row focuses it and leaves the box alone.
    const QModelIndex box = cell(2, u"ColumnAddOnly"_s);
    const int before = box.data(Qt::CheckStateRole).toInt();
    click(box);
    QCOMPARE(m_table->recNo(), 2);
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
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT Category FROM Categories WHERE ID = 1"_s) == u"Rent"_s, false);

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
    const QString key = TestDatabase::scalar(m_connection.get(), u"SELECT ID FROM Categories ORDER BY rowid LIMIT 1 OFFSET 1"_s);

    ModalAnswerer answerer;
    answerer.setButtonText(answer);
    QTest::keyClick(m_grid->view(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.texts().first(), u"Delete record?"_s);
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
    QTest::newRow("refused by the engine") << QString(51, u'ж') << QString() << QString();
}

void DataGridTest::refusedPostKeepsTheEdit()
{
    QFETCH(QString, typed);
    QFETCH(QString, otherWrites);
    QFETCH(QString, errorPart);
    makeGrid(u"Categories"_s, {u"C: field=Category"_s});
    const QString before = TestDatabase::scalar(m_other.get(), u"SELECT Category FROM Categories WHERE ID = 1"_s);
    if (!otherWrites.isEmpty())
        m_other->execute(u"UPDATE Categories SET Category = ? WHERE ID = 1"_s, {otherWrites});
    const QString inFile = otherWrites.isEmpty() ? before : otherWrites;

    QTableView *view = m_grid->view();
    view->setCurrentIndex(cell(0, u"C"_s));
    QVERIFY(m_grid->model()->setData(cell(0, u"C"_s), typed));
    ModalAnswerer answerer;
    view->setCurrentIndex(cell(2, u"C"_s));
    QTRY_COMPARE(answerer.count(), 1);
    QVERIFY2(answerer.texts().first().contains(errorPart), qPrintable(answerer.texts().first()));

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

    m_grid->setEditing(false);
    m_grid->setInserting(false);
    m_grid->setDeleting(false);
    QVERIFY(!(cell(0, u"ColumnPerson"_s).flags() & Qt::ItemIsEditable));
    QVERIFY(!(cell(0, u"ColumnAddOnly"_s).flags() & Qt::ItemIsUserCheckable));
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(!openEditor(view));
    QTest::keyClick(view, Qt::Key_Insert);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QTest::qWait(50);
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(m_table->recordCount(), 3);
    QCOMPARE(m_table->state(), db::DataSet::State::Browse);

    m_grid->setEditing(true);
    m_grid->setInserting(true);
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(openEditor(view));
    QTest::keyClick(openEditor(view), Qt::Key_Escape);
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(m_table->state(), db::DataSet::State::Insert);
    QCOMPARE(m_table->recordCount(), 4);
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
    QCOMPARE(cell(0, u"C"_s).data().toString(), before + u"xyz"_s);
    QTest::keyClick(openEditor(view), Qt::Key_Escape);
    QTRY_VERIFY(!openEditor(view));
    QCOMPARE(cell(0, u"C"_s).data().toString(), before);

    QVERIFY(m_grid->model()->setData(cell(0, u"C"_s), u"Другое"_s));
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(m_table->state(), db::DataSet::State::Browse);
    QCOMPARE(cell(0, u"C"_s).data().toString(), before);
}

void DataGridTest::makeMoneyGrid()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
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

    QTest::newRow("two-digit year") << u"Data"_s << u"1.2.26"_s << u"01.02.2026"_s;
    QTest::newRow("slashes, four-digit year") << u"Data"_s << u"29/2/2024"_s << u"29.02.2024"_s;
    QTest::newRow("amount with a point") << u"Money"_s << u"150.5"_s << u"150,5"_s;
    QTest::newRow("negative amount with a comma") << u"Money"_s << u"-12,5"_s << u"-12,5"_s;
}

void DataGridTest::typedDatesAndAmountsAreStored()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    makeMoneyGrid();
    QTableView *view = m_grid->view();
    view->setCurrentIndex(cell(0, column));
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClick(openEditor(view), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(openEditor(view), typed);
    QTest::keyClick(openEditor(view), Qt::Key_Return);
    QTRY_VERIFY(!openEditor(view));

    click(cell(1, u"Bill"_s));
    QCOMPARE(m_table->state(), db::DataSet::State::Browse);
    const QString field = column == u"Data"_s ? u"Data"_s : u"qMoney"_s;
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT "_s + field + u" FROM MoneyTable WHERE BillNo = 'A'"_s), stored);
}

void DataGridTest::unreadableDateKeepsTheCellInEdit()
{
    makeMoneyGrid();
    QTableView *view = m_grid->view();
    view->setCurrentIndex(cell(0, u"Data"_s));
    QTest::keyClick(view, Qt::Key_F2);
    QPointer<QLineEdit> editor = openEditor(view);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, u"29.02.23"_s);

    // Neither the keys that end an edit nor a click on another row take the cell out of edit.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Down}) {
        QTest::keyClick(editor, key);
        QVERIFY2(openEditor(view) == editor, QTest::toString(key));
    }
    click(cell(1, u"Bill"_s));
    QTest::qWait(20);
    QCOMPARE(openEditor(view), editor);
    QCOMPARE(editor->text(), u"29.02.23"_s);
    QVERIFY(editor->hasFocus());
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
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, u"4"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!openEditor(view));
    click(cell(1, u"Bill"_s));
    QCOMPARE(m_table->recNo(), 1);
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT Data FROM MoneyTable WHERE BillNo = 'A'"_s), u"29.02.2024"_s);
}

QTEST_MAIN(DataGridTest)
#include "DataGridTest.moc"
