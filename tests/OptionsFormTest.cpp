/*
 * Exercises TOptionsForm, the settings window with grids and navigators for users, categories,
 * clients and partners, against a new LedgerFixture database in each test. A second connection,
 * m_check, reads the database directly, so checks see what was stored rather than what the form
 * shows. Widgets are found by object name through child(), which aborts on a missing name. Message
 * boxes the form raises are answered by a ModalAnswerer created just before the action, and tests
 * check the titles, texts or count it recorded.
 */
#include "Connection.h"
#include "DataGrid.h"
#include "DataSource.h"
#include "DbNavigator.h"
#include "GridModel.h"
#include "GridStyle.h"
#include "ModalResult.h"
#include "NavigatorButton.h"
#include "Query.h"
#include "ServiceUnit.h"
#include "TOptionsForm.h"
#include "Table.h"
#include "TitleButton.h"
#include "TestDatabase.h"

#include "LedgerFixture.h"
#include "ModalAnswerer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reads one user's Password column as text through TestDatabase::scalar; the tests compare it with
// passwordDigest of what was typed.
QString storedPassword(db::Connection *connection, qint64 personId)
{
    return TestDatabase::scalar(connection, u"SELECT Password FROM Persons WHERE PersonID = ?"_s, {personId});
}

} // namespace

class OptionsFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startsAsDesigned();
    void tabOrderFollowsTheDesign();
    void passwordIsStoredForTheFocusedUser_data();
    void passwordIsStoredForTheFocusedUser();
    void newUserHasNoPasswordUntilOneIsSet();
    void unsavedNewRowGivesTheEnginesError();
    void failedUpdateKeepsTheText();
    void addOnlyForEveryUserIsAccepted();
    void deletingAClientThatRecordsNameSucceeds();
    void closingGivesCancel_data();
    void closingGivesCancel();
    void rowBeingEditedIsSavedOnClose();
    void longNameIsEditedInsideItsCell();
    void navigatorHandsTheKeysToItsOwnGrid_data();
    void navigatorHandsTheKeysToItsOwnGrid();

private:
    // Finds a form descendant by object name; qFatal ends the run on a missing name, so a renamed
    // widget stops the test at once instead of leading to a null dereference.
    template <typename T>
    T *child(const char *name) const
    {
        T *widget = m_form->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }
    void showForm();
    void focusUser(int row);
    void pressYes(const QString &password);

    std::unique_ptr<LedgerFixture> m_ledger;
    std::unique_ptr<db::Connection> m_check;
    std::unique_ptr<TOptionsForm> m_form;
};

// init and cleanup run around every test function and data row, so each gets its own fixture and
// checking connection.
void OptionsFormTest::init()
{
    m_ledger = std::make_unique<LedgerFixture>();
    m_check = m_ledger->connect();
}

void OptionsFormTest::cleanup()
{
    // Released in reverse order of dependence: the form before the checking connection, and both
    // before the fixture the connection was obtained from.
    m_form.reset();
    m_check.reset();
    m_ledger.reset();
}

void OptionsFormTest::showForm()
{
    m_form = std::make_unique<TOptionsForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void OptionsFormTest::focusUser(int row)
{
    DataGrid *grid = child<DataGrid>("cxGrid1");
    // Uses column 1 because column 0, PersonID, is hidden; changing the current index also moves
    // the users table's current record, as the recNo checks show.
    grid->view()->setCurrentIndex(grid->model()->index(row, 1));
}

// Types the password into the box and clicks GradBtn1, which stores it for the users grid's
// current user.
void OptionsFormTest::pressYes(const QString &password)
{
    child<QLineEdit>("cxTextEdit1")->setText(password);
    child<QPushButton>("GradBtn1")->click();
}

void OptionsFormTest::startsAsDesigned()
{
    showForm();
    QCOMPARE(m_form->size(), QSize(448, 520));
    QVERIFY(m_form->windowFlags() & Qt::FramelessWindowHint);
    // The frameless window is centred on its screen's available area and opens with the focus on
    // the users grid's table view.
    QCOMPARE(m_form->frameGeometry().center(), m_form->screen()->availableGeometry().center());
    QCOMPARE(m_form->focusWidget(), child<DataGrid>("cxGrid1")->view());
    // geometry() is relative to each widget's parent, which is why cxTextEdit1, GradBtn1 and
    // CloseBtn2 have small y values.
    const struct { const char *name; QRect place; } places[] = {
        {"acDragPanel1", {0, 0, 448, 20}},      {"CloseBtn", {428, 2, 15, 16}},
        {"ClientsCxGrid", {3, 19, 220, 207}},   {"PartnersCxGrid", {225, 19, 220, 207}},
        {"cxDBNavigator4", {4, 227, 217, 23}},  {"cxDBNavigator3", {226, 227, 217, 23}},
        {"cxGrid1", {3, 254, 220, 207}},        {"cxGrid2", {225, 254, 220, 207}},
        {"cxDBNavigator1", {4, 464, 217, 23}},  {"cxDBNavigator2", {226, 464, 217, 23}},
        {"acPicturePanel1", {0, 488, 448, 32}}, {"cxTextEdit1", {100, 8, 84, 21}},
        {"GradBtn1", {184, 8, 35, 21}},         {"CloseBtn2", {360, 5, 82, 25}},
    };
    for (const auto &[name, place] : places)
        QCOMPARE(child<QWidget>(name)->geometry(), place);
    QCOMPARE(child<QLabel>("PursoLabelTop")->text(), u"Настройки"_s);
    QCOMPARE(child<TitleButton>("CloseBtn")->hint(), u"Закрыть"_s);
    QCOMPARE(child<QLineEdit>("cxTextEdit1")->echoMode(), QLineEdit::Password);

    // The four lists are open, each grid with its columns, the users grid on its first row.
    for (db::Table *table : {m_form->PersonsTable, m_form->CategoriesTable, m_form->ClientsTable, m_form->PartnersTable})
        QVERIFY(table->isActive());
    const struct { const char *grid; QStringList captions; } grids[] = {
        {"ClientsCxGrid", {u"Клиент"_s}},
        {"PartnersCxGrid", {u"Партнер"_s}},
        {"cxGrid1", {u"PersonID"_s, u"Пользователь"_s, u"Огр."_s}},
        {"cxGrid2", {u"Категория"_s}},
    };
    for (const auto &[name, captions] : grids) {
        DataGrid *grid = child<DataGrid>(name);
        QStringList shown;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            shown << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, captions);
    }
    DataGrid *users = child<DataGrid>("cxGrid1");
    // The users grid hides PersonID, shows Огр. as a check box because its cells answer
    // CheckStateRole, and starts on row 0, which is also the table's current record.
    QVERIFY(users->view()->isColumnHidden(0));
    QVERIFY(users->model()->index(0, 2).data(Qt::CheckStateRole).isValid());
    QCOMPARE(users->view()->currentIndex().row(), 0);
    QCOMPARE(m_form->PersonsTable->recNo(), 0);

    // Settings grids: even rows light grey, odd rows white, background the tooltip colour.
    QCOMPARE(m_form->cxStyle1->color(), QColor(Qt::white));
    QCOMPARE(m_form->cxStyle2->color(), QApplication::palette().color(QPalette::ToolTipBase));
    QCOMPARE(m_form->cxStyle3->color(), QColor(226, 226, 226));
    // Row 0 takes the grey of cxStyle3 and row 1 the white of cxStyle1.
    QCOMPARE(users->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(226, 226, 226));
    QCOMPARE(users->model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    auto *navigator = child<DbNavigator>("cxDBNavigator1");
    QList<int> shown;
    // Collects the indices of the users navigator's visible buttons; exactly five are expected.
    for (int i = 0; i < DbNavigator::ButtonCount; ++i)
        if (navigator->button(i)->widget()->isVisible())
            shown << i;
    QCOMPARE(shown, (QList<int>{6, 8, 10, 11, 12}));
}

void OptionsFormTest::tabOrderFollowsTheDesign()
{
    showForm();
    const QStringList expected = {u"cxGrid1"_s, u"CloseBtn2"_s, u"cxTextEdit1"_s, u"GradBtn1"_s, u"cxDBNavigator1"_s,
                                  u"cxGrid2"_s, u"cxDBNavigator2"_s, u"ClientsCxGrid"_s, u"PartnersCxGrid"_s,
                                  u"cxDBNavigator3"_s, u"cxDBNavigator4"_s};
    QStringList order;
    QWidget *start = child<DataGrid>("cxGrid1")->view();
    QWidget *w = start;
    // Walks the focus chain from the users grid's view and keeps widgets that take Tab focus, have
    // no focus proxy and are visible in the form. Table views are recorded under their parent
    // DataGrid's name. The walk stops on returning to the start or after 30 entries, so a chain
    // that does not close cannot loop forever.
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(m_form.get())) {
            QWidget *named = qobject_cast<QTableView *>(w) ? w->parentWidget() : w;
            order << named->objectName();
        }
        w = w->nextInFocusChain();
    } while (w != start && order.size() < 30);
    QCOMPARE(order, expected);
}

void OptionsFormTest::passwordIsStoredForTheFocusedUser_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("password");
    QTest::addColumn<qint64>("personId");
    // Row -1 leaves the focus where the form put it, on the first user; rows 1 and 2 select users
    // 2 and 3. An empty box is stored as passwordDigest of the empty password.
    QTest::newRow("at once: first user") << -1 << u"secret"_s << qint64(1);
    QTest::newRow("empty box") << 1 << QString() << qint64(2);
    QTest::newRow("Cyrillic") << 2 << u"пароль"_s << qint64(3);
}

void OptionsFormTest::passwordIsStoredForTheFocusedUser()
{
    QFETCH(int, row);
    QFETCH(QString, password);
    QFETCH(qint64, personId);
    showForm();
    if (row >= 0)
        focusUser(row);
    QStringList before;
    for (qint64 id : {1, 2, 3})
        before << storedPassword(m_check.get(), id);

    ModalAnswerer answerer;
    pressYes(password);
    QCOMPARE(answerer.titles(), QStringList{u"Всё ОК"_s});
    QCOMPARE(answerer.texts(), QStringList{u"Пароль успешно сохранен."_s});
    // A successful save empties the password box.
    QVERIFY(child<QLineEdit>("cxTextEdit1")->text().isEmpty());
    // Only the focused user's Password changes, to passwordDigest of the typed text; the other two
    // keep their earlier values, and the current record stays on the focused row.
    for (qint64 id : {1, 2, 3})
        QCOMPARE(storedPassword(m_check.get(), id), id == personId ? passwordDigest(password) : before.at(id - 1));
    QCOMPARE(m_form->PersonsTable->recNo(), row >= 0 ? row : 0);
}

void OptionsFormTest::newUserHasNoPasswordUntilOneIsSet()
{
    showForm();
    auto *navigator = child<DbNavigator>("cxDBNavigator1");
    DataGrid *grid = child<DataGrid>("cxGrid1");
    navigator->button(DbNavigator::Insert)->click();
    QVERIFY(grid->model()->setData(grid->view()->currentIndex().siblingAtColumn(1), u"Новый"_s));
    navigator->button(DbNavigator::Post)->click();
    // A freshly posted user has a NULL Password, which scalar returns as "<null>"; the new row
    // stays current, so the next save applies to it.
    const QString key = TestDatabase::scalar(m_check.get(), u"SELECT PersonID FROM Persons WHERE Person = 'Новый'"_s);
    QCOMPARE(storedPassword(m_check.get(), key.toLongLong()), u"<null>"_s);

    ModalAnswerer answerer;
    pressYes(u"новый"_s);
    QCOMPARE(answerer.texts(), QStringList{u"Пароль успешно сохранен."_s});
    QCOMPARE(storedPassword(m_check.get(), key.toLongLong()), passwordDigest(u"новый"_s));
}

void OptionsFormTest::unsavedNewRowGivesTheEnginesError()
{
    showForm();
    const QString adminBefore = storedPassword(m_check.get(), 1);
    child<DbNavigator>("cxDBNavigator1")->button(DbNavigator::Insert)->click();
    // The users table is left in Insert state, with the new row not posted.
    QCOMPARE(m_form->PersonsTable->state(), db::DataSet::State::Insert);

    ModalAnswerer answerer;
    pressYes(u"pw"_s);
    // Exactly one message appears, and it is neither the form's success nor its failure message,
    // so it comes from the database engine. The box keeps its text, no user gets the digest of pw,
    // and the admin's password is unchanged.
    QCOMPARE(answerer.count(), 1);
    QVERIFY(!answerer.texts().contains(u"Пароль успешно сохранен."_s));
    QVERIFY(!answerer.texts().contains(u"Не удалось сохранить пароль."_s));
    QVERIFY(!answerer.titles().contains(u"Всё ОК"_s));
    QCOMPARE(child<QLineEdit>("cxTextEdit1")->text(), u"pw"_s);
    QCOMPARE(TestDatabase::scalar(m_check.get(), u"SELECT COUNT(*) FROM Persons WHERE Password = ?"_s, {passwordDigest(u"pw"_s)}), u"0"_s);
    QCOMPARE(storedPassword(m_check.get(), 1), adminBefore);
}

void OptionsFormTest::failedUpdateKeepsTheText()
{
    showForm();
    focusUser(1);
    m_check->execute(u"DELETE FROM Persons WHERE PersonID = 2"_s); // gone meanwhile: nothing to update

    ModalAnswerer answerer;
    pressYes(u"secret"_s);
    // With no row to update, the form reports its own error and keeps the typed password in the
    // box.
    QCOMPARE(answerer.titles(), QStringList{u"Ошибка"_s});
    QCOMPARE(answerer.texts(), QStringList{u"Не удалось сохранить пароль."_s});
    QCOMPARE(child<QLineEdit>("cxTextEdit1")->text(), u"secret"_s);
}

void OptionsFormTest::addOnlyForEveryUserIsAccepted()
{
    showForm();
    {
        ModalAnswerer answerer; // a new password first: the row must still take later changes
        pressYes(u"admin2"_s);
        QCOMPARE(answerer.count(), 1);
    }
    DataGrid *grid = child<DataGrid>("cxGrid1");
    ModalAnswerer answerer;
    // Ticks Огр. for every user, moving to each row first. Posting must raise no message, leave
    // all three users with AddOnly set, and keep the admin's new password rather than writing an
    // older value back.
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        focusUser(row);
        QVERIFY(grid->model()->setData(grid->model()->index(row, 2), Qt::Checked, Qt::CheckStateRole));
    }
    child<DbNavigator>("cxDBNavigator1")->button(DbNavigator::Post)->click();
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(TestDatabase::scalar(m_check.get(), u"SELECT COUNT(*) FROM Persons WHERE AddOnly = 1"_s), u"3"_s);
    QCOMPARE(storedPassword(m_check.get(), 1), passwordDigest(u"admin2"_s));
}

void OptionsFormTest::deletingAClientThatRecordsNameSucceeds()
{
    // The client is referenced by a MoneyTable row before the form opens, and the delete must
    // still succeed.
    m_check->execute(u"INSERT INTO Clients (Name) VALUES ('Фирма')"_s);
    const qint64 client = TestDatabase::scalar(m_check.get(), u"SELECT ClientID FROM Clients WHERE Name = 'Фирма'"_s).toLongLong();
    m_check->execute(u"INSERT INTO MoneyTable (WhoID, CategoryID, ClientID, qMoney) VALUES (1, 1, ?, 100)"_s, {client});
    showForm();

    ModalAnswerer answerer;
    answerer.setButtonText(u"Да"_s);
    child<DbNavigator>("cxDBNavigator4")->button(DbNavigator::Delete)->click();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(TestDatabase::scalar(m_check.get(), u"SELECT COUNT(*) FROM Clients"_s), u"0"_s);
    // The MoneyTable row keeps its ClientID unchanged, while the client row and the grid's record
    // are gone.
    QCOMPARE(TestDatabase::scalar(m_check.get(), u"SELECT ClientID FROM MoneyTable"_s), QString::number(client));
    QCOMPARE(m_form->ClientsTable->recordCount(), 0);
}

void OptionsFormTest::closingGivesCancel_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("title bar") << u"CloseBtn"_s;
    QTest::newRow("Закрыть") << u"CloseBtn2"_s;
}

void OptionsFormTest::closingGivesCancel()
{
    QFETCH(QString, button);
    m_form = std::make_unique<TOptionsForm>();
    bool openWhileShown = false;
    // The timer fires inside exec(), while the form is shown. Either button ends the modal loop
    // with mrCancel, and every list is closed once exec() returns.
    QTimer::singleShot(50, m_form.get(), [&] {
        openWhileShown = m_form->PersonsTable->isActive() && m_form->PartnersTable->isActive();
        m_form->findChild<QAbstractButton *>(button)->click();
    });
    QCOMPARE(m_form->exec(), int(mrCancel));
    QVERIFY(openWhileShown);
    for (db::Table *table : {m_form->PersonsTable, m_form->CategoriesTable, m_form->ClientsTable, m_form->PartnersTable})
        QVERIFY(!table->isActive());

    // Shown again, the window opens its lists anew.
    QTimer::singleShot(50, m_form.get(), [&] { m_form->findChild<QAbstractButton *>(button)->click(); });
    openWhileShown = false;
    // At 20 ms this check runs before the click at 50 ms, while the second showing is still open.
    QTimer::singleShot(20, m_form.get(), [&] { openWhileShown = m_form->CategoriesTable->isActive(); });
    QCOMPARE(m_form->exec(), int(mrCancel));
    QVERIFY(openWhileShown);
}

void OptionsFormTest::rowBeingEditedIsSavedOnClose()
{
    showForm();
    DataGrid *grid = child<DataGrid>("cxGrid2");
    QVERIFY(grid->model()->setData(grid->model()->index(0, 0), u"Зарплата"_s));
    // The category cell was edited but not posted; closing with CloseBtn2 must post it and close
    // the table.
    child<QPushButton>("CloseBtn2")->click();
    QVERIFY(!m_form->CategoriesTable->isActive());
    QCOMPARE(TestDatabase::scalar(m_check.get(), u"SELECT Category FROM Categories WHERE ID = 1"_s), u"Зарплата"_s);
}

// A long name typed into the users grid stays inside its cell, clear of the "Огр." check box,
// and scrolls.
void OptionsFormTest::longNameIsEditedInsideItsCell()
{
    showForm();
    QTableView *view = child<DataGrid>("cxGrid1")->view();
    const QModelIndex cell = view->model()->index(0, 1);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    editor->setFocus();
    editor->selectAll();
    const QString name = u"Константинопольская Александра Владиславовна-Юрьев"_s;
    // Fifty characters, sent one at a time as key events carrying text, so the editor takes them
    // as typed input.
    QCOMPARE(name.size(), 50);
    for (const QChar letter : name)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    QCOMPARE(editor->text(), name);
    QVERIFY2(view->visualRect(cell).contains(editor->geometry()),
             qPrintable(u"%1 wide in a cell of %2"_s.arg(editor->width()).arg(view->visualRect(cell).width())));
    editor->grab(); // the editor scrolls its text as it paints
    // After painting, the position under x = 2 lies past the first character, which shows the
    // editor has scrolled its text to keep the cursor in view.
    QVERIFY(editor->cursorPositionAt(QPoint(2, editor->height() / 2)) > 0);
    QTest::keyClick(editor, Qt::Key_Escape);
}

void OptionsFormTest::navigatorHandsTheKeysToItsOwnGrid_data()
{
    QTest::addColumn<QString>("navigator");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("query");
    QTest::newRow("clients") << u"cxDBNavigator4"_s << u"ClientsCxGrid"_s << u"SELECT COUNT(*) FROM Clients WHERE Name = ?"_s;
    QTest::newRow("partners") << u"cxDBNavigator3"_s << u"PartnersCxGrid"_s << u"SELECT COUNT(*) FROM Partners WHERE Name = ?"_s;
    QTest::newRow("categories") << u"cxDBNavigator2"_s << u"cxGrid2"_s << u"SELECT COUNT(*) FROM Categories WHERE Category = ?"_s;
}

// The keys typed after a navigator's "+" go into the new row of that navigator's grid, not into
// the grid that had the focus before (the users grid, whose focused user would be renamed).
void OptionsFormTest::navigatorHandsTheKeysToItsOwnGrid()
{
    QFETCH(QString, navigator);
    QFETCH(QString, grid);
    QFETCH(QString, query);
    const QString users = TestDatabase::scalar(m_check.get(), u"SELECT COUNT(*) FROM Persons"_s);
    showForm();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Before the click the users grid has the focus on its first user; the typed keys must not
    // reach it.
    focusUser(0);
    child<DataGrid>("cxGrid1")->view()->setFocus();

    auto *buttons = m_form->findChild<DbNavigator *>(navigator);
    QTest::mouseClick(buttons->button(DbNavigator::Insert)->widget(), Qt::LeftButton);
    QTableView *view = m_form->findChild<DataGrid *>(grid)->view();
    // Clicking Insert must move the focus to that navigator's own grid, on an editable cell of the
    // new row.
    QCOMPARE(QApplication::focusWidget(), view);
    QVERIFY(view->currentIndex().flags() & Qt::ItemIsEditable);
    const QString typed = u"Client One"_s;
    for (const QChar letter : typed)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(letter), Qt::NoModifier);
    QTest::mouseClick(buttons->button(DbNavigator::Post)->widget(), Qt::LeftButton);

    // The new row holds the typed name, no user is added, and the first user keeps the name Admin.
    QCOMPARE(TestDatabase::scalar(m_check.get(), query, {typed}), u"1"_s);
    QCOMPARE(TestDatabase::scalar(m_check.get(), u"SELECT COUNT(*) FROM Persons"_s), users);
    QCOMPARE(TestDatabase::scalar(m_check.get(), u"SELECT Person FROM Persons WHERE PersonID = 1"_s), u"Admin"_s);
    QCOMPARE(QApplication::focusWidget(), view);
}

QTEST_MAIN(OptionsFormTest)
#include "OptionsFormTest.moc"
