/*
 * Tests the db layer's data sets against a fresh database file: Table and Query cursors over a
 * Connection, their edit states and signals, the DataSource item model that mirrors a Table, and
 * the RecordStore that holds the rows. init runs before each test slot, so every test starts from
 * a newly made file at m_path with an open m_connection. A second connection to the same path acts
 * as another user. It is used to check what reached the file, or to change rows behind the data
 * set's back. MoneyTable rows are added through InsertRecord with bound values, either directly or
 * through addRecord.
 */
#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "Query.h"
#include "Table.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace db;

namespace {

// Nine placeholders bound in column order; each caller passes nine values in this order, BillNo
// first and isDebt last.
const QString InsertRecord = u"INSERT INTO MoneyTable (BillNo, Reason, WhoID, ClientID, PartnerID, Data, qMoney, CategoryID, isDebt) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs;

} // namespace

class DataSetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void navigationAndTypedFields();
    void editsAreWrittenThrough();
    void notificationsFollowEachStep();
    void conflictingEditOverwritesNothing_data();
    void conflictingEditOverwritesNothing();
    void movingToAnotherRecordPostsTheEdit();
    void summaryQueryGroupsExactly();
    void boundValuesAreStoredVerbatim_data();
    void boundValuesAreStoredVerbatim();
    void refreshRereadsOnlyHeldRows();
    void dataSourceFollowsTheDataSet();
    void textsRoundTripThroughTheFile();
    void storeKeepsTextsThroughEditsAndRemovals();
    void numbersReadAsTheirValues();

private:
    // Adds one MoneyTable row with fixed person, client, partner, date and category, and fails the
    // test unless exactly one row was affected.
    void addRecord(Currency amount, bool debt, const QString &bill = {});
    // Replacing it in init destroys the previous directory, and QTemporaryDir removes its files by
    // default.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_connection;
};

void DataSetTest::init()
{
    // The directory must exist before the file path is built, and the file must be made before
    // connect opens it.
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(u"base.money2"_qs);
    TestDatabase::make(m_path);
    m_connection = TestDatabase::connect(m_path);
}

void DataSetTest::addRecord(Currency amount, bool debt, const QString &bill)
{
    // The empty second value is Reason; the trailing 1 compared is the count of affected rows.
    QCOMPARE(m_connection->execute(InsertRecord, {bill, u""_qs, 1, 0, 0, QDate(2011, 2, 1), amount, 1, debt}), 1);
}

void DataSetTest::navigationAndTypedFields()
{
    Table persons(m_connection.get(), u"Persons"_qs);
    // Before open, even an existing field name cannot be looked up and throws DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, persons.fieldByName(u"Person"_qs));
    persons.open();
    // The test file holds three persons; recNo counts from 0, so the cursor starts at the first.
    QCOMPARE(persons.recordCount(), 3);
    QCOMPARE(persons.recNo(), 0);
    QCOMPARE(persons.field(0).name(), u"PersonID"_qs);
    QCOMPARE(persons.field(0).asInteger(), 1);
    QVERIFY(persons.field(0).def().autoIncrement);
    persons.next();
    QCOMPARE(persons.fieldByName(u"Person"_qs).asString(), u"Кассир"_qs);
    QCOMPARE(persons.fieldByName(u"AddOnly"_qs).asBoolean(), true);
    // Moving past the last record sets eof but leaves recNo on that record, index 2 of 3.
    persons.last();
    persons.next();
    QVERIFY(persons.eof());
    QCOMPARE(persons.recNo(), 2);
    persons.first();
    QVERIFY(persons.bof());
    QVERIFY_THROWS_EXCEPTION(DbError, persons.fieldByName(u"NoSuchField"_qs));
    // Writing a field in Browse state throws; edit or insert must come first.
    QVERIFY_THROWS_EXCEPTION(DbError, persons.fieldByName(u"Person"_qs).setValue(u"x"_qs));
}

void DataSetTest::editsAreWrittenThrough()
{
    Table categories(m_connection.get(), u"Categories"_qs);
    categories.open();
    const int before = categories.recordCount();
    categories.insert();
    categories.fieldByName(u"Category"_qs).setValue(u"Новая"_qs);
    categories.post();
    // The key checked against before + 1 assumes the file's Categories keys run without gaps from
    // 1.
    const qint64 key = categories.fieldByName(u"ID"_qs).asInteger();
    QCOMPARE(key, before + 1);
    QCOMPARE(categories.recNo(), 0); // a new record stands where the cursor stood
    // The inserted row took position 0, so next reaches the former first row, which is renamed;
    // first returns to the new row, which is removed, leaving the count at before.
    categories.next();
    categories.edit();
    categories.fieldByName(u"Category"_qs).setValue(u"Переименована"_qs);
    categories.post();
    categories.first();
    categories.remove();

    // A separate connection shows what reached the file, not only what the data set holds.
    auto other = TestDatabase::connect(m_path);
    Table seen(other.get(), u"Categories"_qs);
    seen.open();
    QCOMPARE(seen.recordCount(), before);
    QCOMPARE(seen.fieldByName(u"Category"_qs).asString(), u"Переименована"_qs);
}

void DataSetTest::notificationsFollowEachStep()
{
    Table categories(m_connection.get(), u"Categories"_qs);
    categories.open();
    QStringList events;
    // Each slot captures the literal's pointer by value and events by reference.
    const auto note = [&](const char *name) { return [&events, name] { events << QString::fromLatin1(name); }; };
    connect(&categories, &DataSet::afterInsert, this, note("insert"));
    connect(&categories, &DataSet::afterEdit, this, note("edit"));
    connect(&categories, &DataSet::afterPost, this, note("post"));
    connect(&categories, &DataSet::afterCancel, this, note("cancel"));
    connect(&categories, &DataSet::afterDelete, this, note("delete"));
    // Cancelling the insert emits afterCancel and never afterPost; the expected list checks that
    // each step fires its signal once, in call order.
    categories.insert();
    categories.cancel();
    categories.edit();
    categories.fieldByName(u"Category"_qs).setValue(u"x"_qs);
    categories.post();
    categories.remove();
    QCOMPARE(events, (QStringList{u"insert"_qs, u"cancel"_qs, u"edit"_qs, u"post"_qs, u"delete"_qs}));
}

void DataSetTest::conflictingEditOverwritesNothing_data()
{
    // The other connection either renames or deletes the record with ID 1 before ours acts on its
    // stale copy.
    QTest::addColumn<bool>("otherDeletes");
    QTest::addColumn<bool>("weDelete");
    QTest::newRow("edit after other's edit") << false << false;
    QTest::newRow("edit after other's delete") << true << false;
    QTest::newRow("delete after other's edit") << false << true;
}

void DataSetTest::conflictingEditOverwritesNothing()
{
    QFETCH(bool, otherDeletes);
    QFETCH(bool, weDelete);
    Table ours(m_connection.get(), u"Categories"_qs);
    ours.open();
    auto other = TestDatabase::connect(m_path);
    // ours was opened before this change, so its first record still holds the old values.
    if (otherDeletes)
        other->execute(u"DELETE FROM Categories WHERE ID = ?"_qs, {1});
    else
        other->execute(u"UPDATE Categories SET Category = ? WHERE ID = ?"_qs, {u"Чужая правка"_qs, 1});

    if (weDelete) {
        // Removing a record that changed underneath throws, and all 8 held rows stay.
        QVERIFY_THROWS_EXCEPTION(DbError, ours.remove());
        QCOMPARE(ours.recordCount(), 8);
    } else {
        ours.edit();
        ours.fieldByName(u"Category"_qs).setValue(u"Наша правка"_qs);
        try {
            ours.post();
            QFAIL("posted over another's change");
        } catch (const DbError &e) {
            // The message must say the record was changed by another user.
            QVERIFY2(e.message().contains(u"другим пользователем"_qs), qPrintable(e.message()));
        }
        // The user's edit stays on screen for another try or a cancel.
        QCOMPARE(ours.state(), DataSet::State::Edit);
        QCOMPARE(ours.fieldByName(u"Category"_qs).asString(), u"Наша правка"_qs);
    }
    // Through the other connection the other user's change survives: the renamed text stays, or
    // after its delete the first row is ID 2.
    Table check(other.get(), u"Categories"_qs);
    check.open();
    if (!otherDeletes)
        QCOMPARE(check.fieldByName(u"Category"_qs).asString(), u"Чужая правка"_qs);
    else
        QCOMPARE(check.fieldByName(u"ID"_qs).asInteger(), 2);
}

void DataSetTest::movingToAnotherRecordPostsTheEdit()
{
    Table categories(m_connection.get(), u"Categories"_qs);
    categories.open();
    categories.edit();
    categories.fieldByName(u"Category"_qs).setValue(u"Изменена"_qs);
    // Moving to another record posts the pending edit and returns to Browse.
    categories.next();
    QCOMPARE(categories.state(), DataSet::State::Browse);
    categories.insert(); // an untouched new row is dropped when the user moves on
    // Moving with first drops the untouched insert, so the count stays at 8.
    categories.first();
    QCOMPARE(categories.recordCount(), 8);
    // release hands out the connection so the Table can take a raw pointer; it is freed by the
    // delete at the end.
    Table check(TestDatabase::connect(m_path).release(), u"Categories"_qs);
    check.open();
    QCOMPARE(check.fieldByName(u"Category"_qs).asString(), u"Изменена"_qs);
    QCOMPARE(check.recordCount(), 8);
    delete check.connection();
}

void DataSetTest::summaryQueryGroupsExactly()
{
    // The query's text is built from a list of lines; over an empty MoneyTable it returns no
    // groups.
    Query summary;
    summary.setConnection(m_connection.get());
    summary.setSql(QStringList{u"SELECT isDebt, sum(qMoney)"_qs, u"FROM MoneyTable"_qs, u"GROUP BY isDebt"_qs});
    summary.open();
    QCOMPARE(summary.recordCount(), 0);
    // 1000 and 2000 units sum to 3000 units, which read as 0.3, so 10000 units make one whole.
    addRecord(Currency::fromUnits(1000), false);
    addRecord(Currency::fromUnits(2000), false);
    summary.requery();
    QCOMPARE(summary.recordCount(), 1);
    // The sum keeps the Currency type of qMoney.
    QCOMPARE(summary.field(1).type(), FieldType::Currency);
    QCOMPARE(summary.field(1).asCurrency().toString(QLocale::c()), u"0.3"_qs);
    // A debt row opens a second group; last reaches the isDebt true group, whose sum is -200
    // whole.
    addRecord(Currency::fromWhole(-200), true);
    summary.requery();
    QCOMPARE(summary.recordCount(), 2);
    summary.last();
    QCOMPARE(summary.field(0).asBoolean(), true);
    QCOMPARE(summary.field(1).asCurrency(), Currency::fromWhole(-200));
    // The grouped query is read-only, so edit throws.
    QVERIFY_THROWS_EXCEPTION(DbError, summary.edit());
}

void DataSetTest::boundValuesAreStoredVerbatim_data()
{
    QTest::addColumn<QString>("text");
    // Rows cover quotes, an apostrophe, text shaped like a statement, characters outside the basic
    // plane, and empty text.
    QTest::newRow("double quote") << u"Счёт \"А-1\""_qs;
    QTest::newRow("apostrophe") << u"O'Brien"_qs;
    QTest::newRow("statement") << u"x\"); DROP TABLE MoneyTable; --"_qs;
    QTest::newRow("emoji") << u"Кофе ☕ 🍰"_qs;
    QTest::newRow("empty") << u""_qs;
}

void DataSetTest::boundValuesAreStoredVerbatim()
{
    QFETCH(QString, text);
    // The same text is bound to both BillNo and Reason.
    QCOMPARE(m_connection->execute(InsertRecord, {text, text, 1, 0, 0, QDate(2011, 2, 1), Currency(), 1, false}), 1);
    Table money(m_connection.get(), u"MoneyTable"_qs);
    money.open();
    QCOMPARE(money.recordCount(), 1);
    QCOMPARE(money.fieldByName(u"BillNo"_qs).asString(), text);
    QCOMPARE(money.fieldByName(u"Reason"_qs).asString(), text);
    // Empty text reads back as an empty value, never as null.
    QVERIFY(!money.fieldByName(u"BillNo"_qs).isNull());
}

void DataSetTest::refreshRereadsOnlyHeldRows()
{
    Table categories(m_connection.get(), u"Categories"_qs);
    categories.open();
    auto other = TestDatabase::connect(m_path);
    // After the other connection deletes ID 2 and adds a row, refresh yields 8 - 1 = 7 rows: held
    // rows are reread, and the new row is not picked up.
    other->execute(u"UPDATE Categories SET Category = ? WHERE ID = ?"_qs, {u"Снаружи"_qs, 1});
    other->execute(u"DELETE FROM Categories WHERE ID = ?"_qs, {2});
    other->execute(u"INSERT INTO Categories (Category) VALUES (?)"_qs, {u"Новая"_qs});
    categories.refresh();
    QCOMPARE(categories.recordCount(), 7);
    categories.first();
    // The held first row shows the other connection's update.
    QCOMPARE(categories.fieldByName(u"Category"_qs).asString(), u"Снаружи"_qs);
}

void DataSetTest::dataSourceFollowsTheDataSet()
{
    Table money(m_connection.get(), u"MoneyTable"_qs);
    DataSource source(&money);
    // The tester checks the model's consistency after every change and reports failures through
    // QtTest.
    QAbstractItemModelTester tester(&source, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Rows added before open appear once the table opens.
    addRecord(Currency::fromUnits(125000), false, u"A"_qs);
    addRecord(Currency::fromUnits(-10000), true, u"B"_qs);
    money.open();
    QCOMPARE(source.rowCount(), 2);
    const int amount = money.fieldIndex(u"qMoney"_qs);
    const int debt = money.fieldIndex(u"isDebt"_qs);
    // Under the Russian locale, 125000 units show as 12,5 and the date as dd.MM.yyyy.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(source.data(source.index(0, amount)).toString(), u"12,5"_qs);
    QCOMPARE(source.data(source.index(0, money.fieldIndex(u"Data"_qs))).toString(), u"01.02.2011"_qs);
    // The default locale is process-wide, so it is restored before the remaining checks.
    QLocale::setDefault(QLocale::c());
    // A boolean column answers CheckStateRole; row 1 is the debt row.
    QCOMPARE(source.data(source.index(1, debt), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Column 0 is not offered as editable.
    QVERIFY(!(source.flags(source.index(0, 0)) & Qt::ItemIsEditable));

    // Once attached, the selection and the cursor follow each other: a new current row moves
    // recNo, and first moves the current index back to row 0.
    QItemSelectionModel selection(&source);
    source.attachSelectionModel(&selection);
    selection.setCurrentIndex(source.index(1, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(money.recNo(), 1);
    money.first();
    QCOMPARE(selection.currentIndex().row(), 0);

    // setData on a cell puts the data set into Edit state; post then writes it.
    QVERIFY(source.setData(source.index(1, money.fieldIndex(u"BillNo"_qs)), u"B2"_qs));
    QCOMPARE(money.state(), DataSet::State::Edit);
    money.post();
    // An insert adds a model row, and cancel takes it away again.
    money.insert();
    QCOMPARE(source.rowCount(), 3);
    money.cancel();
    QCOMPARE(source.rowCount(), 2);
    // The filter keeps only the debt row, which carries the posted B2.
    money.setFilter(u"isDebt = 1"_qs);
    money.setFiltered(true);
    QCOMPARE(source.rowCount(), 1);
    QCOMPARE(source.data(source.index(0, money.fieldIndex(u"BillNo"_qs))).toString(), u"B2"_qs);
    // Closing the table empties the model.
    money.close();
    QCOMPARE(source.rowCount(), 0);
}

// A null text and an empty one stay apart from the file to the grid and back, and editing
// or deleting one record's texts leaves its neighbours' texts as they were.
void DataSetTest::textsRoundTripThroughTheFile()
{
    // A text of 245 characters: 240 repeats plus a suffix.
    const QString longText = QString(240, u'ж') + u"конец"_qs;
    // Row 0 has a null BillNo, row 1 an empty BillNo and a null Reason, and row 2 the long text.
    QCOMPARE(m_connection->execute(InsertRecord, {Value(), u"Первая"_qs, 1, 0, 0, QDate(2011, 2, 1), Currency(), 1, false}), 1);
    QCOMPARE(m_connection->execute(InsertRecord, {u""_qs, Value(), 1, 0, 0, QDate(2011, 2, 1), Currency(), 1, false}), 1);
    QCOMPARE(m_connection->execute(InsertRecord, {u"Счёт №7"_qs, longText, 1, 0, 0, QDate(2011, 2, 1), Currency(), 1, false}), 1);

    Table money(m_connection.get(), u"MoneyTable"_qs);
    money.open();
    const int bill = money.fieldIndex(u"BillNo"_qs);
    const int reason = money.fieldIndex(u"Reason"_qs);
    // cell reads a value both ways and writes null as <null>, so null stays distinct from empty
    // text.
    const auto cell = [&money](int row, int column) {
        const Value value = money.valueAt(row, column);
        // The view for readers of many rows reads the same, the edited row's edits included.
        QString scratch;
        // textAt may fill scratch and return a view into it, so scratch lives as long as text is
        // compared.
        const QStringView text = money.textAt(row, column, scratch);
        if (text.isNull() != value.isNull() || text != value.toString())
            return u"<textAt differs>"_qs;
        return value.isNull() ? u"<null>"_qs : value.toString();
    };
    QCOMPARE(cell(0, bill), u"<null>"_qs);
    QCOMPARE(cell(1, bill), u""_qs);
    QCOMPARE(cell(1, reason), u"<null>"_qs);
    QCOMPARE(cell(2, reason), longText);

    // Edits before post already show in both reads, including text longer than the null it
    // replaces.
    money.first();
    money.edit();
    money.fieldByName(u"BillNo"_qs).setValue(u"Новый номер, длиннее прежнего"_qs);
    money.fieldByName(u"Reason"_qs).setValue(u""_qs);
    QCOMPARE(cell(0, bill), u"Новый номер, длиннее прежнего"_qs);
    QCOMPARE(cell(0, reason), u""_qs);
    money.post();
    // Row 1's BillNo becomes null, and the third row is removed, leaving two rows.
    money.next();
    money.edit();
    money.fieldByName(u"BillNo"_qs).setValue(Value());
    money.post();
    money.next();
    money.remove();

    // Row 1 now has both texts null, and row 0 keeps its posted edits.
    const QStringList held = {cell(0, bill), cell(0, reason), cell(1, bill), cell(1, reason)};
    QCOMPARE(held, (QStringList{u"Новый номер, длиннее прежнего"_qs, u""_qs, u"<null>"_qs, u"<null>"_qs}));
    // A fresh table reads the same values back from the file.
    Table reread(m_connection.get(), u"MoneyTable"_qs);
    reread.open();
    QCOMPARE(reread.recordCount(), 2);
    for (int row = 0; row < 2; ++row)
        for (int column : {bill, reason})
            QCOMPARE(reread.valueAt(row, column), money.valueAt(row, column));
}

// The typed read for sorting gives each number, amount, date and flag as its value reads, the
// edited record's edits and missing values included.
void DataSetTest::numbersReadAsTheirValues()
{
    // Row 0 leaves ClientID null; row 1 leaves the date and the amount null.
    QCOMPARE(m_connection->execute(InsertRecord, {u"B1"_qs, Value(), 3, Value(), 0, QDate(2011, 2, 1),
                                                  Currency::fromUnits(-125000), 1, true}), 1);
    QCOMPARE(m_connection->execute(InsertRecord, {u"B2"_qs, Value(), 1, 7, 0, Value(), Value(), 2, false}), 1);
    Table money(m_connection.get(), u"MoneyTable"_qs);
    money.open();
    const auto read = [&money](int row, const QString &name) {
        // numberAt returns false for a null cell and otherwise writes the value into number.
        qint64 number = 0;
        return money.numberAt(row, money.fieldIndex(name), number) ? QString::number(number) : u"<null>"_qs;
    };
    const QStringList fields = {u"WhoID"_qs, u"ClientID"_qs, u"Data"_qs, u"qMoney"_qs, u"isDebt"_qs};
    const auto rowOf = [&](int row) {
        QStringList cells;
        for (const QString &field : fields)
            cells << read(row, field);
        return cells;
    };
    // Dates read as Julian day numbers; amounts read in units, and flags read as 1 or 0.
    const QString day = QString::number(QDate(2011, 2, 1).toJulianDay());
    QCOMPARE(rowOf(0), (QStringList{u"3"_qs, u"<null>"_qs, day, u"-125000"_qs, u"1"_qs}));
    QCOMPARE(rowOf(1), (QStringList{u"1"_qs, u"7"_qs, u"<null>"_qs, u"<null>"_qs, u"0"_qs}));

    // Unposted edits show in numberAt: a null amount, a new day, a cleared flag and client 9.
    money.first();
    money.edit();
    money.fieldByName(u"qMoney"_qs).setValue(Value());
    money.fieldByName(u"Data"_qs).setValue(QDate(2012, 3, 4));
    money.fieldByName(u"isDebt"_qs).setValue(false);
    money.fieldByName(u"ClientID"_qs).setValue(9);
    const QString editedDay = QString::number(QDate(2012, 3, 4).toJulianDay());
    QCOMPARE(rowOf(0), (QStringList{u"3"_qs, u"9"_qs, editedDay, u"<null>"_qs, u"0"_qs}));
    // Cancel brings back the stored values.
    money.cancel();
    QCOMPARE(rowOf(0), (QStringList{u"3"_qs, u"<null>"_qs, day, u"-125000"_qs, u"1"_qs}));
}

// The store against a plain list of the same texts, through enough rewrites that the
// column's buffer is closed up several times.
void DataSetTest::storeKeepsTextsThroughEditsAndRemovals()
{
    // Columns are text, Integer and text; the two outer defs keep their default settings.
    FieldDef text;
    FieldDef number;
    number.type = FieldType::Integer;
    RecordStore store;
    store.reset({text, number, text});
    std::vector<std::optional<QString>> expected;
    // Every seventh value is null and the next is empty; the rest grow to up to 299 characters
    // plus the number and a non-ASCII character.
    const auto textFor = [](int i) -> std::optional<QString> {
        if (i % 7 == 0)
            return std::nullopt;
        if (i % 7 == 1)
            return u""_qs;
        return QString(i % 300, u'я') + QString::number(i) + u"☕"_qs;
    };
    for (int i = 0; i < 500; ++i) {
        // appendNullRow takes key i + 1 and returns the row index; column 1 holds i, so key minus
        // 1 is checked against it at the end.
        const int row = store.appendNullRow(i + 1);
        store.setNumber(row, 1, i);
        if (const auto t = textFor(i))
            store.setText(row, 0, *t);
        // Column 2 is set from UTF-8 bytes and never rewritten, so it shows whether column 0's
        // rewrites disturb a neighbour.
        store.setTextFromUtf8(row, 2, QByteArrayView("ключ"));
        expected.push_back(textFor(i));
    }
    // Each of 40 rounds rewrites every third row from round % 3 and then removes one row; expected
    // mirrors each step.
    for (int round = 0; round < 40; ++round) {
        for (int row = round % 3; row < store.rowCount(); row += 3) {
            const auto t = textFor(row * 31 + round * 17);
            store.setValue(row, 0, t ? Value(*t) : Value());
            expected[size_t(row)] = t;
        }
        // For example, round 5 has 495 rows left and removes row 35 % 495 = 35.
        store.removeRow(round * 7 % store.rowCount());
        expected.erase(expected.begin() + round * 7 % int(expected.size()));
    }
    QCOMPARE(size_t(store.rowCount()), expected.size());
    for (int row = 0; row < store.rowCount(); ++row) {
        const std::optional<QString> &want = expected[size_t(row)];
        QCOMPARE(store.isNull(row, 0), !want.has_value());
        QCOMPARE(store.text(row, 0).isNull(), !want.has_value());
        QCOMPARE(store.text(row, 0), want.value_or(QString()));
        // This holds only if rows kept their keys and numbers through the removals.
        QCOMPARE(store.value(row, 1).toInteger(), store.key(row) - 1);
        QCOMPARE(store.text(row, 2), u"ключ"_qs);
    }
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(DataSetTest)
#include "DataSetTest.moc"
