/*
 * Tests DateEdit, a line edit for dates, under a default locale set per test. The tests cover the
 * short-format display, the reading of typed text in several locales and orders, the order in
 * which keyDown runs, the calendar popup and its today button taken from a Localizer file, and
 * whether a whole date fits at a set width. init sets the Russian locale before each slot, and
 * cleanup returns to C, so slots that switch locale do not affect later ones.
 */
#include "DateEdit.h"
#include "DateText.h"
#include "Localizer.h"

#include <QCalendarWidget>
#include <QLineEdit>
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
    // Four changes: two setDate calls, a setText and a clear.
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

    // Switching the default locale changes the next shown date to the US short format.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    edit.setDate(QDate(2024, 3, 5));
    QCOMPARE(edit.text(), u"3/5/2024"_s);
}

void DateEditTest::typedText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date"); // invalid: the text names no date
    QTest::addColumn<QString>("settled");
    QTest::addColumn<int>("refused"); // keystrokes refused with a beep

    // Columns: the locale, the keystrokes, the expected date, the text after focus leaves, and the
    // number of refused keys.
    QTest::newRow("whole date") << u"ru_RU"_s << u"05.03.2024"_s << QDate(2024, 3, 5) << u"05.03.2024"_s << 0;
    QTest::newRow("one-digit day and month") << u"ru_RU"_s << u"5.3.2024"_s << QDate(2024, 3, 5) << u"05.03.2024"_s << 0;
    // Two-digit year 26 falls inside the window described below, so it reads as 2026.
    QTest::newRow("two-digit year") << u"ru_RU"_s << u"01.02.26"_s << QDate(2026, 2, 1) << u"01.02.2026"_s << 0;
    QTest::newRow("slashes") << u"ru_RU"_s << u"1/2/26"_s << QDate(2026, 2, 1) << u"01.02.2026"_s << 0;
    QTest::newRow("dashes") << u"ru_RU"_s << u"1-2-2026"_s << QDate(2026, 2, 1) << u"01.02.2026"_s << 0;
    QTest::newRow("two-digit year under de_DE") << u"de_DE"_s << u"1.2.26"_s << QDate(2026, 2, 1) << u"01.02.2026"_s << 0;
    QTest::newRow("month first under en_US") << u"en_US"_s << u"2/1/26"_s << QDate(2026, 2, 1) << u"2/1/2026"_s << 0;
    // Points do not change en_US month-first order: 02.01 is February 1.
    QTest::newRow("points under en_US") << u"en_US"_s << u"02.01.2026"_s << QDate(2026, 2, 1) << u"2/1/2026"_s << 0;
    // sv_SE reads year first even with a short year.
    QTest::newRow("year first under sv_SE") << u"sv_SE"_s << u"26/2/1"_s << QDate(2026, 2, 1) << u"2026-02-01"_s << 0;
    QTest::newRow("29.02 of a leap year") << u"ru_RU"_s << u"29.02.24"_s << QDate(2024, 2, 29) << u"29.02.2024"_s << 0;
    // A date that does not exist gives no date, and its text stays as typed.
    QTest::newRow("29.02 of a common year") << u"ru_RU"_s << u"29.02.2023"_s << QDate() << u"29.02.2023"_s << 0;
    QTest::newRow("no such day") << u"ru_RU"_s << u"31.04.2024"_s << QDate() << u"31.04.2024"_s << 0;
    QTest::newRow("no such month") << u"ru_RU"_s << u"01.13.26"_s << QDate() << u"01.13.26"_s << 0;
    QTest::newRow("part of a date") << u"ru_RU"_s << u"05.03"_s << QDate() << u"05.03"_s << 0;
    QTest::newRow("three-digit year") << u"ru_RU"_s << u"5.3.202"_s << QDate() << u"5.3.202"_s << 0;
    QTest::newRow("one-digit year") << u"ru_RU"_s << u"5.3.6"_s << QDate() << u"5.3.6"_s << 0;
    // Each of the two letters is refused, leaving the box empty.
    QTest::newRow("letters are refused") << u"ru_RU"_s << u"ab"_s << QDate() << QString() << 2;
    QTest::newRow("a third digit stays") << u"ru_RU"_s << u"051"_s << QDate() << u"051"_s << 0;
    QTest::newRow("a fifth year digit stays") << u"ru_RU"_s << u"1.2.20266"_s << QDate() << u"1.2.20266"_s << 0;
    // Both commas are refused, and the remaining digits 122026 form no date.
    QTest::newRow("a comma is refused") << u"ru_RU"_s << u"1,2,2026"_s << QDate() << u"122026"_s << 2;

    // ISO order is read as that date in every locale.
    QTest::newRow("ISO under ru_RU") << u"ru_RU"_s << u"2026-03-04"_s << QDate(2026, 3, 4) << u"04.03.2026"_s << 0;
    QTest::newRow("ISO under de_DE") << u"de_DE"_s << u"2026-02-01"_s << QDate(2026, 2, 1) << u"01.02.2026"_s << 0;
    QTest::newRow("ISO under en_US") << u"en_US"_s << u"2026-03-04"_s << QDate(2026, 3, 4) << u"3/4/2026"_s << 0;
    QTest::newRow("ISO under C") << u"C"_s << u"2026-03-04"_s << QDate(2026, 3, 4)
                                 << db::DateText::toText(QDate(2026, 3, 4), QLocale::c()) << 0;
    QTest::newRow("ISO with one-digit month and day") << u"ru_RU"_s << u"2026-3-4"_s << QDate(2026, 3, 4) << u"04.03.2026"_s << 0;
    QTest::newRow("ISO with no such day") << u"de_DE"_s << u"2026-02-30"_s << QDate() << u"2026-02-30"_s << 0;
    // The trailing letter is refused, and the date before it stands.
    QTest::newRow("a letter after an ISO date") << u"en_US"_s << u"2026-03-04x"_s << QDate(2026, 3, 4) << u"3/4/2026"_s << 1;
    QTest::newRow("ISO year and month only") << u"ru_RU"_s << u"2026-03"_s << QDate() << u"2026-03"_s << 0;
    QTest::newRow("short format under C") << u"C"_s << db::DateText::toText(QDate(2026, 3, 4), QLocale::c())
                                          << QDate(2026, 3, 4) << db::DateText::toText(QDate(2026, 3, 4), QLocale::c()) << 0;

    // The hundred years of a two-digit year: from 80 before the current year to 19 after it.
    const int year = QDate::currentDate().year();
    const auto twoDigits = [](int y) { return QString::number(y % 100).rightJustified(2, u'0'); };
    // For example, with a current year of 2025, 44 reads as 2044 and 45 as 1945, which is year -
    // 80.
    QTest::newRow("last year of the window") << u"ru_RU"_s << u"1.1."_s + twoDigits(year + 19)
                                             << QDate(year + 19, 1, 1) << QDate(year + 19, 1, 1).toString(u"dd.MM.yyyy"_s) << 0;
    QTest::newRow("first year of the window") << u"ru_RU"_s << u"1.1."_s + twoDigits(year + 20)
                                              << QDate(year - 80, 1, 1) << QDate(year - 80, 1, 1).toString(u"dd.MM.yyyy"_s) << 0;
}

void DateEditTest::typedText()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, settled);
    QFETCH(int, refused);

    QLocale::setDefault(QLocale(locale));
    QWidget window;
    auto *edit = new DateEdit(&window);
    auto *next = new QLineEdit(&window);
    next->move(0, 40);
    // The window must be active so that the focus moves below deliver focus-out.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    // The box starts from a known date and is emptied by select-all and Delete.
    edit->setDate(QDate(2020, 1, 10));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // The spy is made after clearing, so only the typed keys are counted.
    QSignalSpy rejected(edit, &QLineEdit::inputRejected);
    QTest::keyClicks(edit, typed);
    QCOMPARE(rejected.count(), refused);
    QCOMPARE(edit->date(), date);

    // Leaving the box shows a date in full and leaves any other text as it is.
    next->setFocus();
    QCOMPARE(edit->text(), settled);
    QCOMPARE(edit->date(), date);
    edit->setFocus();
    // Return does not change the settled text.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), settled);

    // Emptied and left: the box stays empty, no date.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    next->setFocus();
    QCOMPARE(edit->text(), QString());
    QVERIFY(!edit->date().isValid());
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
    // The handler sees the text before the box deletes a character.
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
    // Alt+Down opens the popup at the box's date.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(edit->isPopupVisible());
    QCOMPARE(edit->calendar()->selectedDate(), QDate(2024, 3, 5));

    // The calendar's day grid; Right moves one day and Return picks it and closes the popup.
    auto *days = edit->calendar()->findChild<QTableView *>();
    QVERIFY(days);
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    QVERIFY(!edit->isPopupVisible());
    QCOMPARE(edit->date(), QDate(2024, 3, 6));

    // An empty box opens the calendar at today; "Today" picks it.
    edit->clear();
    // F4 opens the popup too.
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
    // A texts file with one section and the key for the today button.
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
    // Only one push button sits directly under the calendar's parent, so the today button is not
    // duplicated.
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
    // An 8-point font.
    font.setPointSize(8);
    window.setFont(font);
    auto *edit = new DateEdit(&window);
    edit->setGeometry(8, 8, width, 21);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QDate date : {QDate(2022, 1, 1), QDate(2028, 12, 28), QDate(2000, 10, 30)}) {
        edit->setDate(date);
        edit->setFocus();
        // end(false) moves the cursor past the last digit without selecting.
        edit->end(false);
        // grab forces a paint, so any scrolling has happened before the check.
        edit->grab(); // the box scrolls its text as it paints
        // A point 6 pixels in, halfway down, maps to position 0 only if the text did not scroll.
        QVERIFY2(edit->cursorPositionAt(QPoint(6, edit->height() / 2)) == 0, qPrintable(edit->text()));
    }
}

QTEST_MAIN(DateEditTest)
#include "DateEditTest.moc"
