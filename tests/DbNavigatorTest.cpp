/*
 * Tests the record navigator bar against the Categories table of a fresh test database. It covers
 * which buttons show and in what order, how the data set's state enables them, how a button
 * switched off by hand stays off through state changes, and what Insert, Post, Cancel, Delete and
 * Refresh do to the stored rows. init builds each layer in order: connection, table, data source,
 * navigator. cleanup frees them in reverse, so nothing outlives what it points at. A second
 * connection to the same file changes and counts rows apart from the table, so a test can tell
 * what reached the database from what the table holds.
 */
#include "Connection.h"
#include "DataSource.h"
#include "DbNavigator.h"
#include "NavigatorButton.h"
#include "Query.h"
#include "Table.h"

#include "ModalAnswerer.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

class DbNavigatorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showsFiveButtonsInOrder();
    void stateEnablesButtons_data();
    void stateEnablesButtons();
    void rightsStayOff();
    void insertPostCancel();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void refreshRereadsHeldRows();

private:
    QToolButton *widget(int index) const { return m_navigator->button(index)->widget(); }
    // Builds its result by walking the five buttons in the fixed order Insert, Delete, Post,
    // Cancel, Refresh. It joins the object names of the enabled ones with single spaces, so an
    // expected string such as "Insert Delete Refresh" compares directly; the result is empty when
    // none is enabled.
    QString enabledButtons() const;

    // Created once for the whole test object, so the database file in it lasts from one test to
    // the next unless init removes it.
    QTemporaryDir m_dir;
    std::unique_ptr<db::Connection> m_connection;
    // Second connection to the same database file, used to change rows behind m_table and to count
    // what was really stored.
    std::unique_ptr<db::Connection> m_other;
    std::unique_ptr<db::Table> m_table;
    std::unique_ptr<db::DataSource> m_source;
    std::unique_ptr<DbNavigator> m_navigator;
};

void DbNavigatorTest::init()
{
    const QString path = m_dir.filePath(u"navigator.money2"_s);
    // m_dir outlives each test, so the previous test's file is removed first and
    // TestDatabase::make starts from nothing.
    QFile::remove(path);
    TestDatabase::make(path);
    m_connection = TestDatabase::connect(path);
    m_other = TestDatabase::connect(path);
    m_table = std::make_unique<db::Table>(m_connection.get(), u"Categories"_s);
    m_source = std::make_unique<db::DataSource>(m_table.get());
    m_navigator = std::make_unique<DbNavigator>();
    m_navigator->setDataSource(m_source.get());
    m_navigator->resize(217, 23);
    // Shown so that isVisible and x() in showsFiveButtonsInOrder reflect a real layout of the
    // 217-pixel-wide bar.
    m_navigator->show();
}

void DbNavigatorTest::cleanup()
{
    // Reverse order of creation: the navigator refers to the source, the source to the table, the
    // table to the connection.
    m_navigator.reset();
    m_source.reset();
    m_table.reset();
    m_other.reset();
    m_connection.reset();
}

QString DbNavigatorTest::enabledButtons() const
{
    QStringList names;
    for (int i : {DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Post, DbNavigator::Cancel, DbNavigator::Refresh})
        if (widget(i)->isEnabled())
            names << widget(i)->objectName();
    return names.join(u' ');
}

void DbNavigatorTest::showsFiveButtonsInOrder()
{
    QList<int> shown;
    for (int i = 0; i < DbNavigator::ButtonCount; ++i) {
        QCOMPARE(m_navigator->button(i)->index(), i);
        // Every index below ButtonCount has a button that reports its own index, but only some of
        // them are visible.
        if (widget(i)->isVisible())
            shown << i;
    }
    QCOMPARE(shown, (QList<int>{6, 8, 10, 11, 12}));
    // Each visible button must stand to the right of the one before it, so screen order follows
    // index order.
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY(widget(shown.at(i - 1))->x() < widget(shown.at(i))->x());
    // Index 16 has no button, and button() gives null for it rather than failing.
    QVERIFY(!m_navigator->button(16));
    QCOMPARE(m_navigator->button(DbNavigator::Insert)->hint(), u"Insert"_s);
    QCOMPARE(m_navigator->button(DbNavigator::Refresh)->hint(), u"Refresh"_s);
}

void DbNavigatorTest::stateEnablesButtons_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("enabled");
    // Each row names a state to reach and the buttons expected enabled, in enabledButtons' order;
    // a closed table enables nothing.
    QTest::newRow("closed") << u"closed"_s << QString();
    QTest::newRow("browsing") << u"browse"_s << u"Insert Delete Refresh"_s;
    QTest::newRow("editing") << u"edit"_s << u"Delete Post Cancel Refresh"_s;
    QTest::newRow("inserting") << u"insert"_s << u"Delete Post Cancel Refresh"_s;
    // An open table with no records enables only Insert and Refresh: Delete has nothing to act on.
    QTest::newRow("empty") << u"empty"_s << u"Insert Refresh"_s;
}

void DbNavigatorTest::stateEnablesButtons()
{
    QFETCH(QString, state);
    QFETCH(QString, enabled);
    // The rows are deleted through the other connection before the table opens, so it opens on an
    // empty result.
    if (state == u"empty")
        m_other->execute(u"DELETE FROM Categories"_s);
    if (state != u"closed")
        m_table->open();
    if (state == u"edit")
        m_table->edit();
    if (state == u"insert")
        m_table->insert();
    QCOMPARE(enabledButtons(), enabled);
}

void DbNavigatorTest::rightsStayOff()
{
    m_table->open();
    // Insert and Delete are switched off by hand while browsing, leaving only Refresh of the
    // browse set.
    m_navigator->button(DbNavigator::Insert)->setEnabled(false);
    m_navigator->button(DbNavigator::Delete)->setEnabled(false);
    QCOMPARE(enabledButtons(), u"Refresh"_s);
    // Edit, cancel and a move each change the state; the hand-set off must survive all three and
    // not be turned back on by the state rule.
    m_table->edit();
    m_table->cancel();
    m_table->next();
    QCOMPARE(enabledButtons(), u"Refresh"_s);
    QVERIFY(!m_navigator->button(DbNavigator::Insert)->isEnabled());

    ModalAnswerer answerer;
    // A disabled Delete clicked in code asks no question and deletes nothing: the table keeps its
    // 8 starting records.
    m_navigator->button(DbNavigator::Delete)->click();
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(m_table->recordCount(), 8);

    // Switching Insert back on lets the state rule enable it again, while Delete stays off.
    m_navigator->button(DbNavigator::Insert)->setEnabled(true);
    QCOMPARE(enabledButtons(), u"Insert Refresh"_s);
}

void DbNavigatorTest::insertPostCancel()
{
    m_table->open();
    m_navigator->button(DbNavigator::Insert)->click();
    QCOMPARE(m_table->state(), db::DataSet::State::Insert);
    m_table->fieldByName(u"Category"_s).setValue(u"Подарки"_s);
    m_navigator->button(DbNavigator::Post)->click();
    QCOMPARE(m_table->state(), db::DataSet::State::Browse);
    // Counted through the other connection, so the posted row is known to be stored and not only
    // held by the table.
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT COUNT(*) FROM Categories WHERE Category = 'Подарки'"_s), u"1"_s);

    m_navigator->button(DbNavigator::Insert)->click();
    m_table->fieldByName(u"Category"_s).setValue(u"Лишнее"_s);
    // Cancel drops the second unposted insert: 9 is the starting 8 plus the single posted row.
    m_navigator->button(DbNavigator::Cancel)->click();
    QCOMPARE(m_table->recordCount(), 9);
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT COUNT(*) FROM Categories"_s), u"9"_s);
}

void DbNavigatorTest::deleteAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("remaining");
    // The answer is the caption of the message-box button to press; declining keeps all 8 records
    // and confirming leaves 7.
    QTest::newRow("declined") << u"Нет"_s << 8;
    QTest::newRow("confirmed") << u"Да"_s << 7;
}

void DbNavigatorTest::deleteAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(int, remaining);
    m_table->open();
    m_table->setRecNo(2);
    ModalAnswerer answerer;
    answerer.setButtonText(answer);
    m_navigator->button(DbNavigator::Delete)->click();
    // The same single question is asked whichever answer follows.
    QCOMPARE(answerer.texts(), QStringList{u"Delete record?"_s});
    QCOMPARE(m_table->recordCount(), remaining);
    QCOMPARE(TestDatabase::scalar(m_other.get(), u"SELECT COUNT(*) FROM Categories"_s), QString::number(remaining));
}

void DbNavigatorTest::refreshRereadsHeldRows()
{
    m_table->open();
    m_table->setRecNo(1);
    // Both changes go through the other connection, so the open table does not hold them until it
    // rereads.
    m_other->execute(u"UPDATE Categories SET Category = 'Иное' WHERE ID = 1"_s);
    m_other->execute(u"INSERT INTO Categories (Category) VALUES ('Новая')"_s);
    m_navigator->button(DbNavigator::Refresh)->click();
    // Refresh rereads the rows already held but fetches no new one: still 8 records, the current
    // record stays at 1, and the first record now shows the updated name.
    QCOMPARE(m_table->recordCount(), 8);
    QCOMPARE(m_table->recNo(), 1);
    m_table->first();
    QCOMPARE(m_table->fieldByName(u"Category"_s).asString(), u"Иное"_s);
}

QTEST_MAIN(DbNavigatorTest)
#include "DbNavigatorTest.moc"
