#include "DateEdit.h"
#include "Localizer.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class DateEditTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeDateShowsAtTheDesignedWidth_data();
    void wholeDateShowsAtTheDesignedWidth();
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void showsTheShortFormatWithoutTime();
    void typedText_data();
    void typedText();
    void keyDownComesBeforeTheBoxHandlesTheKey();
    void calendarOpensAtTheDateAndPicks();
    void todayButtonSpeaksTheLocalisedText();
};

void DateEditTest::showsTheShortFormatWithoutTime()
{
    DateEdit edit;
    QSignalSpy changed(&edit, &DateEdit::changed);
    edit.setDate(QDate(2024, 3, 5));
    QCOMPARE(edit.text(), u"05.03.2024"_s);
    QCOMPARE(edit.date(), QDate(2024, 3, 5));
    edit.setDate(QDate());
    QCOMPARE(edit.text(), QString());
    QVERIFY(!edit.date().isValid());
    edit.setText(u"28.02.2011"_s);
    QCOMPARE(edit.date(), QDate(2011, 2, 28));
    edit.clear();
    QVERIFY(!edit.date().isValid());
    QCOMPARE(changed.count(), 4);

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    edit.setDate(QDate(2024, 3, 5));
    QCOMPARE(edit.text(), u"3/5/2024"_s);
}

void DateEditTest::typedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("whileTyped");
    QTest::addColumn<QString>("settled");

    // The box holds 10.01.2020 before each typing.
    QTest::newRow("whole date") << u"05.03.2024"_s << QDate(2024, 3, 5) << u"05.03.2024"_s;
    QTest::newRow("one-digit day and month") << u"5.3.2024"_s << QDate(2024, 3, 5) << u"05.03.2024"_s;
    QTest::newRow("part of a date goes back") << u"05.03"_s << QDate() << u"10.01.2020"_s;
    QTest::newRow("no such day goes back") << u"31.02.2024"_s << QDate() << u"10.01.2020"_s;
    QTest::newRow("letters are not taken") << u"ab"_s << QDate() << QString();
    QTest::newRow("too many digits are not taken") << u"051"_s << QDate() << u"10.01.2020"_s;
}

void DateEditTest::typedText()
{
    QFETCH(QString, typed);
    QFETCH(QDate, whileTyped);
    QFETCH(QString, settled);

    DateEdit edit;
    edit.setDate(QDate(2020, 1, 10));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.date(), whileTyped);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.text(), settled);

    // Emptied and left: the box stays empty, no date.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.text(), QString());
    QVERIFY(!edit.date().isValid());
}

void DateEditTest::keyDownComesBeforeTheBoxHandlesTheKey()
{
    DateEdit edit;
    edit.setDate(QDate(2024, 3, 5));
    edit.setCursorPosition(0);
    QStringList seen;
    connect(&edit, &DateEdit::keyDown, &edit, [&](QKeyEvent *event) {
        if (event->key() == Qt::Key_Delete)
            seen << edit.text();
    });
    QTest::keyClick(&edit, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(seen, QStringList{u"05.03.2024"_s});

    // A handler that empties the box on Delete leaves an empty box; the box's own delete
    // then has nothing to act on.
    connect(&edit, &DateEdit::keyDown, &edit, [&](QKeyEvent *event) {
        if (event->key() == Qt::Key_Delete)
            edit.clear();
    });
    edit.setDate(QDate(2024, 3, 5));
    edit.setCursorPosition(0);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(edit.text(), QString());
}

void DateEditTest::calendarOpensAtTheDateAndPicks()
{
    QWidget window;
    auto *edit = new DateEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setDate(QDate(2024, 3, 5));
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(edit->isPopupVisible());
    QCOMPARE(edit->calendar()->selectedDate(), QDate(2024, 3, 5));

    auto *days = edit->calendar()->findChild<QTableView *>();
    QVERIFY(days);
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    QVERIFY(!edit->isPopupVisible());
    QCOMPARE(edit->date(), QDate(2024, 3, 6));

    // An empty box opens the calendar at today; "Today" picks it.
    edit->clear();
    QTest::keyClick(edit, Qt::Key_F4);
    QVERIFY(edit->isPopupVisible());
    QCOMPARE(edit->calendar()->selectedDate(), QDate::currentDate());
    edit->todayButton()->click();
    QVERIFY(!edit->isPopupVisible());
    QCOMPARE(edit->date(), QDate::currentDate());
}

void DateEditTest::todayButtonSpeaksTheLocalisedText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"texts.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(u"[1049]\ncxSDateToday=\"Сегодня\"\n"_s.toUtf8());
    file.close();

    Localizer localizer;
    localizer.setFileName(path);
    localizer.setLanguage(u"Russian"_s);
    localizer.setActive(true);
    localizer.setLocale(Localizer::Russian);
    DateEdit edit;
    edit.showPopup();
    QCOMPARE(edit.todayButton()->text(), u"Сегодня"_s);
    const QList<QPushButton *> buttons = edit.calendar()->parentWidget()->findChildren<QPushButton *>(
        QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(buttons.size(), 1);
    edit.hidePopup();
}

void DateEditTest::wholeDateShowsAtTheDesignedWidth_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("width");
    // The review window's boxes and the entry window's.
    QTest::newRow("MS Sans Serif, 81") << u"MS Sans Serif"_s << 81;
    QTest::newRow("Tahoma, 81") << u"Tahoma"_s << 81;
}

// With the cursor after the last digit, the first digit is still in sight: the text has not
// scrolled.
void DateEditTest::wholeDateShowsAtTheDesignedWidth()
{
    QFETCH(QString, family);
    QFETCH(int, width);
    QWidget window;
    QFont font(family);
    font.setPointSize(8);
    window.setFont(font);
    auto *edit = new DateEdit(&window);
    edit->setGeometry(8, 8, width, 21);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QDate date : {QDate(2022, 1, 1), QDate(2028, 12, 28), QDate(2000, 10, 30)}) {
        edit->setDate(date);
        edit->setFocus();
        edit->end(false);
        edit->grab(); // the box scrolls its text as it paints
        QVERIFY2(edit->cursorPositionAt(QPoint(6, edit->height() / 2)) == 0, qPrintable(edit->text()));
    }
}

QTEST_MAIN(DateEditTest)
#include "DateEditTest.moc"
