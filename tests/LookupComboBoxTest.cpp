/*
 * Exercises LookupComboBox, an editable combo box whose drop-down lists the Person column of a
 * db::Table reached through a db::DataSource, with PersonID as the key it reports through
 * editValue. init builds a new database file per test and wires table, data source and box into a
 * window beside a plain line edit used to take the focus away. The tests set choices by name or
 * key, type and use keys with the list shut and open, and follow the list as the table is
 * filtered, closed and reopened. Later tests check the list's size and placement on screen, the
 * focus colour and the elided display.
 */
#include "DataSource.h"
#include "FocusHighlighter.h"
#include "LookupComboBox.h"
#include "Table.h"
#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

/// Types any text, Cyrillic included, as key presses on `widget`.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        // Qt key codes for A–Z equal the upper-case ASCII codes, so Latin letters get a real key;
        // anything else, Cyrillic included, gets key 0 and travels only as the event's text.
        const int key = ch.isLetter() && ch.toUpper().unicode() < 0x80 ? ch.toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        // Press and release are sent straight to the widget rather than through QTest, whose key
        // helpers take Qt key codes and not arbitrary characters.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

/// The shipped users: 1 Admin, 2 Кассир, 3 Оператор.
class LookupComboBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsEmpty();
    void setTextTakesOnlyListedNames_data();
    void setTextTakesOnlyListedNames();
    void setEditValue();
    void changedOnlyWhenTheChoiceChanges();
    void typingNarrowsTheListAndEnterCompletes_data();
    void typingNarrowsTheListAndEnterCompletes();
    void typingGoesOnWhileTheListIsOpen();
    void choosingFromTheList();
    void focusOutCompletesOrReverts();
    void arrowKeysStepThroughTheList();
    void keyDownSeesEveryKey();
    void listFollowsTheDataSet();
    void headerCaption();
    void listFitsItsEntriesAndTheScreen();
    void focusColour();
    void closedBoxShowsTheBeginning();
    void listModelIsSound();

private:
    void focusBox();

    QTemporaryDir m_dir;
    std::unique_ptr<db::Connection> m_connection;
    db::Table *m_table = nullptr;
    db::DataSource *m_source = nullptr;
    QWidget *m_window = nullptr;
    LookupComboBox *m_box = nullptr;
    QLineEdit *m_other = nullptr;
};

void LookupComboBoxTest::init()
{
    const QString path = m_dir.filePath(u"base.money2"_s);
    // The temporary directory is shared by every test, so the previous test's database is removed
    // before a fresh one is made.
    QFile::remove(path);
    TestDatabase::make(path);
    m_connection = TestDatabase::connect(path);
    m_table = new db::Table(m_connection.get(), u"Persons"_s);
    m_table->open();
    m_source = new db::DataSource(m_table);
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    m_box = new LookupComboBox(m_window);
    m_box->setListSource(m_source);
    m_box->setKeyFieldNames(u"PersonID"_s);
    m_box->setListFieldName(u"Person"_s);
    m_box->setListColumnCaption(u"Пользователи"_s);
    m_other = new QLineEdit(m_window);
    layout->addWidget(m_box);
    layout->addWidget(m_other);
}

void LookupComboBoxTest::cleanup()
{
    // Objects go in reverse of the chain: the box uses the source, the source wraps the table, the
    // table uses the connection.
    delete m_window;
    delete m_source;
    delete m_table;
    m_connection.reset();
}

void LookupComboBoxTest::focusBox()
{
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_box->setFocus();
    QTRY_VERIFY(m_box->hasFocus());
}

void LookupComboBoxTest::startsEmpty()
{
    QCOMPARE(m_box->text(), QString());
    QVERIFY(m_box->editValue().isNull());
    QCOMPARE(m_box->lineEdit()->text(), QString());
    QVERIFY(m_box->isEditable());
}

void LookupComboBoxTest::setTextTakesOnlyListedNames_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");

    QTest::newRow("a listed name") << u"Кассир"_s << QString() << u"Кассир"_s << 2;
    QTest::newRow("an unlisted name is not taken") << u"Кассир"_s << u"Никто"_s << u"Кассир"_s << 2;
    QTest::newRow("a part of a name is not taken") << u"Admin"_s << u"Опер"_s << u"Admin"_s << 1;
    // An empty but non-null second text clears the choice; a null second means no second call at
    // all.
    QTest::newRow("empty clears") << u"Admin"_s << u""_s << QString() << 0;
}

void LookupComboBoxTest::setTextTakesOnlyListedNames()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, text);
    QFETCH(int, key);

    m_box->setText(first);
    if (!second.isNull())
        m_box->setText(second);
    QCOMPARE(m_box->text(), text);
    QCOMPARE(m_box->lineEdit()->text(), text);
    QCOMPARE(m_box->editValue().isNull(), key == 0);
    // A null editValue reads as 0 through toInteger, which is why key 0 stands for no choice.
    QCOMPARE(m_box->editValue().toInteger(), key);
}

void LookupComboBoxTest::setEditValue()
{
    m_box->setEditValue(db::Value(3));
    QCOMPARE(m_box->text(), u"Оператор"_s);
    QCOMPARE(m_box->editValue().toInteger(), 3);

    // An unknown key clears the choice, unlike an unknown name given to setText, which is refused.
    m_box->setEditValue(db::Value(99));
    QCOMPARE(m_box->text(), QString());
    QVERIFY(m_box->editValue().isNull());

    m_box->setEditValue(db::Value(1));
    m_box->setEditValue(db::Value());
    QCOMPARE(m_box->text(), QString());
    QVERIFY(m_box->editValue().isNull());
}

void LookupComboBoxTest::changedOnlyWhenTheChoiceChanges()
{
    QSignalSpy changed(m_box, &LookupComboBox::changed);
    // Trace: Admin fires (1); the same key again does not (1); an unlisted name is refused (1);
    // key 2 fires (2); clearing fires (3); clearing an empty box does not (3).
    m_box->setText(u"Admin"_s);
    QCOMPARE(changed.count(), 1);
    m_box->setEditValue(db::Value(1));
    QCOMPARE(changed.count(), 1);
    m_box->setText(u"Никто"_s);
    QCOMPARE(changed.count(), 1);
    m_box->setEditValue(db::Value(2));
    QCOMPARE(changed.count(), 2);
    // Clearing by code counts as well.
    m_box->setText(QString());
    QCOMPARE(changed.count(), 3);
    m_box->setEditValue(db::Value());
    QCOMPARE(changed.count(), 3);
}

void LookupComboBoxTest::typingNarrowsTheListAndEnterCompletes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("listRows");
    QTest::addColumn<QString>("chosen");

    // Matching is by prefix and ignores case: "ка" finds Кассир and "о" finds Оператор.
    QTest::newRow("a prefix, any case") << u"ка"_s << 1 << u"Кассир"_s;
    QTest::newRow("a whole name") << u"Admin"_s << 1 << u"Admin"_s;
    QTest::newRow("one letter") << u"о"_s << 1 << u"Оператор"_s;
    QTest::newRow("no name starts so") << u"zz"_s << 0 << QString();
}

void LookupComboBoxTest::typingNarrowsTheListAndEnterCompletes()
{
    QFETCH(QString, typed);
    QFETCH(int, listRows);
    QFETCH(QString, chosen);

    focusBox();
    typeText(m_box, typed);
    QCOMPARE(m_box->lineEdit()->text(), typed);
    // Typing alone chooses nothing yet.
    QCOMPARE(m_box->text(), QString());
    QVERIFY(m_box->isPopupVisible());
    QCOMPARE(m_box->listView()->model()->rowCount(), listRows);

    m_box->hidePopup();
    // Enter completes to the first matching name, or to nothing when the list is empty as in the
    // "zz" row.
    QTest::keyClick(m_box, Qt::Key_Return);
    QCOMPARE(m_box->text(), chosen);
    QCOMPARE(m_box->lineEdit()->text(), chosen);
    // The whole list is back for the next opening.
    QCOMPARE(m_box->listView()->model()->rowCount(), 3);
}

void LookupComboBoxTest::typingGoesOnWhileTheListIsOpen()
{
    focusBox();
    // Key_A opens the list narrowed to the one name starting with "a".
    QTest::keyClick(m_box, Qt::Key_A);
    QVERIFY(m_box->isPopupVisible());
    QCOMPARE(m_box->listView()->model()->rowCount(), 1);
    // With the list open the keys reach the list; letters and deletions still edit the text.
    typeText(m_box->listView(), u"dm"_s);
    QCOMPARE(m_box->lineEdit()->text(), u"adm"_s);
    QTest::keyClick(m_box->listView(), Qt::Key_Backspace);
    QTest::keyClick(m_box->listView(), Qt::Key_Backspace);
    // Three backspaces remove "adm", and the empty text brings back all three rows.
    QTest::keyClick(m_box->listView(), Qt::Key_Backspace);
    QCOMPARE(m_box->lineEdit()->text(), QString());
    QCOMPARE(m_box->listView()->model()->rowCount(), 3);
    QTest::keyClick(m_box->listView(), Qt::Key_Down);
    // Down moves from Admin in row 0 to Кассир in row 1, and Return chooses it and shuts the list.
    QTest::keyClick(m_box->listView(), Qt::Key_Return);
    QVERIFY(!m_box->isPopupVisible());
    QCOMPARE(m_box->text(), u"Кассир"_s);
}

void LookupComboBoxTest::choosingFromTheList()
{
    focusBox();
    m_box->setText(u"Admin"_s);
    // F4 and Alt+Down both open the list.
    QTest::keyClick(m_box, Qt::Key_F4);
    QVERIFY(m_box->isPopupVisible());
    QTreeView *view = m_box->listView();
    // The list opens on the chosen row.
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(view->model()->rowCount(), 3);
    const QRect third = view->visualRect(view->model()->index(2, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
    QVERIFY(!m_box->isPopupVisible());
    QCOMPARE(m_box->text(), u"Оператор"_s);
    QCOMPARE(m_box->editValue().toInteger(), 3);

    QTest::keyClick(m_box, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(m_box->isPopupVisible());
    // Escape shuts the list without changing the choice.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!m_box->isPopupVisible());
    QCOMPARE(m_box->text(), u"Оператор"_s);
}

void LookupComboBoxTest::focusOutCompletesOrReverts()
{
    focusBox();
    m_box->setText(u"Кассир"_s);

    // Leaving the box completes a partial text to the first match, Admin for "adm".
    m_box->lineEdit()->setText(u"adm"_s);
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    QCOMPARE(m_box->text(), u"Admin"_s);

    m_box->setFocus();
    // An unlisted text reverts to the last choice on focus-out, both in text() and in the editor.
    m_box->lineEdit()->setText(u"Никто"_s);
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    QCOMPARE(m_box->text(), u"Admin"_s);
    QCOMPARE(m_box->lineEdit()->text(), u"Admin"_s);

    m_box->setFocus();
    // An emptied editor clears the choice on focus-out.
    m_box->lineEdit()->setText(QString());
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    QCOMPARE(m_box->text(), QString());
    QVERIFY(m_box->editValue().isNull());
}

void LookupComboBoxTest::arrowKeysStepThroughTheList()
{
    focusBox();
    // With nothing chosen Down picks the first row. Trace: rows 0, 1, 2, and a fourth Down stays
    // on the last row; Up then goes back to row 1. The list never opens.
    QTest::keyClick(m_box, Qt::Key_Down);
    QCOMPARE(m_box->text(), u"Admin"_s);
    QTest::keyClick(m_box, Qt::Key_Down);
    QTest::keyClick(m_box, Qt::Key_Down);
    QTest::keyClick(m_box, Qt::Key_Down);
    QCOMPARE(m_box->text(), u"Оператор"_s);
    QTest::keyClick(m_box, Qt::Key_Up);
    QCOMPARE(m_box->text(), u"Кассир"_s);
    QVERIFY(!m_box->isPopupVisible());
}

void LookupComboBoxTest::keyDownSeesEveryKey()
{
    focusBox();
    QList<int> keys;
    connect(m_box, &LookupComboBox::keyDown, this, [&keys](QKeyEvent *event) { keys << event->key(); });
    QTest::keyClick(m_box, Qt::Key_Delete);
    QTest::keyClick(m_box, Qt::Key_Return);
    QTest::keyClick(m_box, Qt::Key_A);
    // Keys reach keyDown whether the box or the open list receives them; Key_A has already opened
    // the list, so D is sent to the list.
    QTest::keyClick(m_box->listView(), Qt::Key_D);
    QCOMPARE(keys, (QList<int>{Qt::Key_Delete, Qt::Key_Return, Qt::Key_A, Qt::Key_D}));
}

void LookupComboBoxTest::listFollowsTheDataSet()
{
    QAbstractItemModel *list = m_box->listView()->model();
    m_box->setText(u"Кассир"_s);
    // Filtering the table narrows the list to the one remaining row.
    m_table->setFilter(u"PersonID = 3"_s);
    m_table->setFiltered(true);
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->index(0, 0).data().toString(), u"Оператор"_s);
    // The choice stays while the list lacks it.
    QCOMPARE(m_box->text(), u"Кассир"_s);
    m_table->setFiltered(false);
    QCOMPARE(list->rowCount(), 3);

    // A closed table empties the list; reopening refills it with the single Person column.
    m_table->close();
    QCOMPARE(list->rowCount(), 0);
    m_table->open();
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->columnCount(), 1);
    QCOMPARE(m_box->text(), u"Кассир"_s);
}

void LookupComboBoxTest::headerCaption()
{
    QHeaderView *header = m_box->listView()->header();
    QVERIFY(!header->isHidden());
    QAbstractItemModel *list = m_box->listView()->model();
    QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), u"Пользователи"_s);
    // The caption is centred; an empty caption hides the header altogether.
    QCOMPARE(list->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    m_box->setListColumnCaption(QString());
    QVERIFY(header->isHidden());
}

// The list in the box's font, wide enough for its widest entry, inside the screen: opened to the
// left at the right edge, and no wider than the screen, where a longer entry ends in "…".
void LookupComboBoxTest::listFitsItsEntriesAndTheScreen()
{
    QFont font(u"MS Sans Serif"_s);
    font.setPointSize(8);
    m_box->setFont(font);
    // The narrow box makes the caption wider than the box, so the list has to grow past the box to
    // show it whole.
    m_box->setFixedWidth(73);
    // A caption wider than the box and every entry shows whole too.
    focusBox();
    m_box->showPopup();
    QHeaderView *caption = m_box->listView()->header();
    QVERIFY(caption->sectionSizeHint(0) > m_box->width());
    QVERIFY(caption->sectionSize(0) >= caption->sectionSizeHint(0));
    QVERIFY(caption->sectionSize(0) <= m_box->listView()->viewport()->width());
    m_box->hidePopup();

    const QString longName = QString(48, u'Ш');
    // A 48-character name forces the list wider than the box; the table is reopened so the list
    // picks up the new row.
    m_connection->execute(u"INSERT INTO Persons (Person, Password, AddOnly) VALUES (?, '', 0)"_s, {longName});
    m_table->close();
    m_table->open();
    const QRect area = m_box->screen()->availableGeometry();

    const auto openAt = [this](QPoint topLeft) {
        m_window->move(topLeft);
        focusBox();
        m_box->showPopup();
        QTreeView *list = m_box->listView();
        QVERIFY(list->isVisible());
        QCOMPARE(list->font().family(), u"MS Sans Serif"_s);
        QCOMPARE(list->font().pointSize(), 8);
        // Rows are kept to the font's height plus at most two pixels.
        QVERIFY(list->sizeHintForRow(0) <= QFontMetrics(list->font()).height() + 2);
        // Whatever is shown, the one column fits the list, so that a cut entry is elided.
        QVERIFY(list->header()->sectionSize(0) <= list->viewport()->width());
    };
    openAt(area.topLeft() + QPoint(10, 10));
    QTreeView *list = m_box->listView();
    QWidget *popup = list->window();
    // The message reports the viewport width and the name's width when the list is too narrow.
    QVERIFY2(list->viewport()->width() >= QFontMetrics(font).horizontalAdvance(longName),
             qPrintable(u"%1 for %2"_s.arg(list->viewport()->width()).arg(QFontMetrics(font).horizontalAdvance(longName))));
    QVERIFY(area.contains(popup->geometry()));
    m_box->hidePopup();

    // At the right edge of the screen the list ends where the box ends.
    openAt(QPoint(area.right() - m_window->width() + 1, area.top() + 10));
    const int boxRight = m_box->mapToGlobal(QPoint(m_box->width(), 0)).x();
    QCOMPARE(popup->geometry().right() + 1, boxRight);
    QVERIFY(area.contains(popup->geometry()));
    m_box->hidePopup();

    // An entry wider than the screen: the list takes the screen's width.
    const QFont large(u"DejaVu Sans"_s, 40);
    m_box->setFont(large);
    // At 40 points the long name is wider than the screen, so the list is capped at the screen's
    // width and the column stays inside the viewport, eliding the name.
    QVERIFY(QFontMetrics(large).horizontalAdvance(longName) > area.width());
    m_box->showPopup();
    QCOMPARE(popup->width(), area.width());
    QVERIFY(list->header()->sectionSize(0) <= list->viewport()->width());
    m_box->hidePopup();
}

void LookupComboBoxTest::focusColour()
{
    FocusHighlighter::install();
    // The box opts in to focus highlighting through the highlighter's property, with the value
    // given here.
    m_box->setProperty(FocusHighlighter::PropertyName, 14745599);
    const QColor before = m_box->palette().color(QPalette::Base);
    focusBox();
    QCOMPARE(m_box->lineEdit()->palette().color(QPalette::Base), QColor(255, 255, 224));
    // The drop-down belongs to the box: opening it keeps the colour.
    m_box->showPopup();
    QTRY_VERIFY(m_box->listView()->hasFocus());
    QCOMPARE(m_box->palette().color(QPalette::Base), QColor(255, 255, 224));
    m_box->hidePopup();
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    // Moving the focus to the other editor restores the colour the box had before.
    QCOMPARE(m_box->palette().color(QPalette::Base), before);
}

void LookupComboBoxTest::listModelIsSound()
{
    // The tester checks the list model's signals and structure at every change the table goes
    // through below; any inconsistency fails the test through QtTest.
    QAbstractItemModelTester tester(m_box->listView()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_table->setFilter(u"PersonID = 2"_s);
    m_table->setFiltered(true);
    m_table->setFiltered(false);
    m_table->close();
    m_table->open();
}

// Out of the focus a name too long for the box shows from its beginning, cut with "…"; in the
// focus it is whole again, for editing.
void LookupComboBoxTest::closedBoxShowsTheBeginning()
{
    const QString name = u"ООО «Ромашка и партнёры», г. Санкт-Петербург"_s;
    m_connection->execute(u"INSERT INTO Persons (Person, Password, AddOnly) VALUES (?, '', 0)"_s, {name});
    m_table->close();
    m_table->open();
    m_window->show();
    m_box->setFixedWidth(129);
    // The resize is applied asynchronously, so the width is waited for before the elided text is
    // read.
    QTRY_COMPARE(m_box->width(), 129);

    m_box->setText(name);
    QCOMPARE(m_box->text(), name);
    const QString shown = m_box->lineEdit()->text();
    QVERIFY2(shown.endsWith(u'…') && name.startsWith(shown.chopped(1)), qPrintable(shown));
    // The cursor at 0 keeps the elided text scrolled to its beginning.
    QCOMPARE(m_box->lineEdit()->cursorPosition(), 0);

    focusBox();
    QCOMPARE(m_box->lineEdit()->text(), name);
    m_other->setFocus();
    // Losing the focus elides the display again while text() keeps the full name.
    QCOMPARE(m_box->lineEdit()->text(), shown);
    QCOMPARE(m_box->text(), name);

    m_box->setFixedWidth(600);
    // A box wide enough for the name shows it whole once the new width applies.
    QTRY_COMPARE(m_box->lineEdit()->text(), name);
}

QTEST_MAIN(LookupComboBoxTest)
#include "LookupComboBoxTest.moc"
