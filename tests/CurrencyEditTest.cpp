/*
 * Tests CurrencyEdit, a line edit for db::Currency amounts counted in ten-thousandths: 150.5 is
 * 1505000 units. init sets a Russian default locale and cleanup restores C; the typing and pasting
 * rows set their own locale on top. Rows check the value right after input, the count of refused
 * input reported by inputRejected, and the text after Return, which rewrites the input in the
 * locale's form. changed fires only when the value itself changes, not on every edit of the text.
 */
#include "CurrencyEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class CurrencyEditTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests that set no locale of their own, such as the keypad one, expect a comma.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void startsAtZeroRightAligned();
    void typing_data();
    void typing();
    void keypadPointGivesTheUsersSeparator();
    void pasting_data();
    void pasting();
    void setValueShowsTheSharedText();
    void changedFollowsTheValue();
};

void CurrencyEditTest::startsAtZeroRightAligned()
{
    CurrencyEdit edit;
    QCOMPARE(edit.value(), db::Currency());
    QCOMPARE(edit.text(), u"0"_s);
    QVERIFY(edit.alignment().testFlag(Qt::AlignRight));
}

void CurrencyEditTest::typing_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("negativeAllowed");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("settled");
    QTest::addColumn<int>("refused"); // keystrokes refused with a beep

    // Both separators, under a comma locale and a point locale.
    QTest::newRow("comma under ru_RU") << u"ru_RU"_s << u"150,5"_s << false << qint64(1505000) << u"150,5"_s << 0;
    // Either separator is accepted while typing, and Return shows the one of the default locale.
    QTest::newRow("point under ru_RU") << u"ru_RU"_s << u"150.5"_s << false << qint64(1505000) << u"150,5"_s << 0;
    QTest::newRow("point under de_DE") << u"de_DE"_s << u"150.5"_s << false << qint64(1505000) << u"150,5"_s << 0;
    QTest::newRow("point under en_US") << u"en_US"_s << u"150.5"_s << false << qint64(1505000) << u"150.5"_s << 0;
    QTest::newRow("comma under en_US") << u"en_US"_s << u"150,5"_s << false << qint64(1505000) << u"150.5"_s << 0;
    QTest::newRow("comma under C") << u"C"_s << u"150,5"_s << false << qint64(1505000) << u"150.5"_s << 0;
    QTest::newRow("whole") << u"ru_RU"_s << u"200"_s << false << qint64(2000000) << u"200"_s << 0;
    QTest::newRow("trailing zeros dropped") << u"ru_RU"_s << u"150,50"_s << false << qint64(1505000) << u"150,5"_s << 0;
    // 007.5 is 75000 units, shown as 7,5.
    QTest::newRow("leading zeros dropped") << u"ru_RU"_s << u"007.5"_s << false << qint64(75000) << u"7,5"_s << 0;
    // A separator with nothing after it adds nothing to the value, and Return removes it.
    QTest::newRow("separator alone at the end") << u"ru_RU"_s << u"12,"_s << false << qint64(120000) << u"12"_s << 0;
    QTest::newRow("four decimals") << u"ru_RU"_s << u"0,0001"_s << false << qint64(1) << u"0,0001"_s << 0;
    // The fifth decimal is refused, so the value stays 1.2345, which is 12345 units.
    QTest::newRow("fifth decimal refused") << u"ru_RU"_s << u"1,23456"_s << false << qint64(12345) << u"1,2345"_s << 1;
    // The point is refused after the comma, so the 3 joins the decimals: 1,23.
    QTest::newRow("second separator refused") << u"ru_RU"_s << u"1,2.3"_s << false << qint64(12300) << u"1,23"_s << 1;
    // Of 16 digits, the 15th and 16th are refused, giving two refusals; 12345678901234 × 10000 =
    // 123456789012340000.
    QTest::newRow("fifteenth whole digit refused") << u"ru_RU"_s << u"1234567890123456"_s << false
                                                   << qint64(123456789012340000) << u"12345678901234"_s << 2;
    QTest::newRow("minus refused") << u"ru_RU"_s << u"-5"_s << false << qint64(50000) << u"5"_s << 1;
    QTest::newRow("minus where allowed") << u"ru_RU"_s << u"-5.5"_s << true << qint64(-55000) << u"-5,5"_s << 0;
    QTest::newRow("letters refused") << u"ru_RU"_s << u"1a2"_s << false << qint64(120000) << u"12"_s << 1;
    // A blank is dropped without counting as a refusal.
    QTest::newRow("blank dropped") << u"ru_RU"_s << u"1 000"_s << false << qint64(10000000) << u"1000"_s << 0;
    QTest::newRow("empty is 0") << u"ru_RU"_s << QString() << false << qint64(0) << u"0"_s << 0;
    // Exact beyond what a double holds, and shown with every digit: 18 significant digits.
    QTest::newRow("largest amount") << u"ru_RU"_s << u"99999999999999,9999"_s << false
                                    << qint64(999999999999999999) << u"99999999999999,9999"_s << 0;
}

void CurrencyEditTest::typing()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, negativeAllowed);
    QFETCH(qint64, units);
    QFETCH(QString, settled);
    QFETCH(int, refused);

    QLocale::setDefault(QLocale(locale));
    CurrencyEdit edit;
    edit.setNegativeAllowed(negativeAllowed);
    QSignalSpy rejected(&edit, &QLineEdit::inputRejected);
    // Selecting all and deleting clears the initial 0, so the typed text starts from an empty box.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.value().units(), units);
    QCOMPARE(rejected.count(), refused);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.text(), settled);
    // Return changes only the text, never the value.
    QCOMPARE(edit.value().units(), units);
}

void CurrencyEditTest::keypadPointGivesTheUsersSeparator()
{
    CurrencyEdit edit;
    edit.clear();
    QTest::keyClicks(&edit, u"150"_s);
    // The keypad point gives the default locale's separator, here a comma.
    QTest::keyClick(&edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(&edit, u"5"_s);
    QCOMPARE(edit.text(), u"150,5"_s);
    QCOMPARE(edit.value().units(), qint64(1505000));
}

void CurrencyEditTest::pasting_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");

    // The box holds 7 before each paste, all of it selected; a refused paste leaves it.
    QTest::newRow("point under ru_RU") << u"ru_RU"_s << u"150.5"_s << qint64(1505000) << u"150,5"_s;
    QTest::newRow("comma under en_US") << u"en_US"_s << u"150,5"_s << qint64(1505000) << u"150.5"_s;
    // Thousands blanks are dropped: 1234567.89 is 12345678900 units.
    QTest::newRow("blanks between thousands") << u"ru_RU"_s << u"1 234 567,89"_s << qint64(12345678900) << u"1234567,89"_s;
    // No-break and narrow no-break spaces are dropped as well.
    QTest::newRow("no-break spaces") << u"ru_RU"_s << u"1\u00A0234\u202F567.5"_s << qint64(12345675000) << u"1234567,5"_s;
    QTest::newRow("blanks around") << u"en_US"_s << u"  42.25 "_s << qint64(422500) << u"42.25"_s;
    QTest::newRow("letters refused") << u"ru_RU"_s << u"12abc"_s << qint64(70000) << u"7"_s;
    QTest::newRow("currency sign refused") << u"ru_RU"_s << u"150,5 ₽"_s << qint64(70000) << u"7"_s;
    // A text holding both a comma and a point is refused as a whole.
    QTest::newRow("two kinds of separator refused") << u"en_US"_s << u"1,234.56"_s << qint64(70000) << u"7"_s;
    QTest::newRow("fifteen whole digits refused") << u"ru_RU"_s << u"123456789012345"_s << qint64(70000) << u"7"_s;
    QTest::newRow("five decimals refused") << u"ru_RU"_s << u"0,12345"_s << qint64(70000) << u"7"_s;
    QTest::newRow("minus refused") << u"ru_RU"_s << u"-3"_s << qint64(70000) << u"7"_s;
}

void CurrencyEditTest::pasting()
{
    QFETCH(QString, locale);
    QFETCH(QString, pasted);
    QFETCH(qint64, units);
    QFETCH(QString, shown);

    QLocale::setDefault(QLocale(locale));
    CurrencyEdit edit;
    edit.setValue(db::Currency::fromWhole(7));
    QSignalSpy changed(&edit, &CurrencyEdit::changed);
    QSignalSpy rejected(&edit, &QLineEdit::inputRejected);
    edit.selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    // A refused paste leaves the 7 in place, i.e. 70000 units, so that value marks the refused
    // rows.
    const bool taken = units != 70000;
    QCOMPARE(rejected.count(), taken ? 0 : 1);
    QCOMPARE(changed.count(), taken ? 1 : 0);
    QCOMPARE(edit.value().units(), units);
    QCOMPARE(edit.text(), shown);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.text(), shown);
}

void CurrencyEditTest::setValueShowsTheSharedText()
{
    CurrencyEdit edit;
    edit.setValue(db::Currency::fromUnits(123456));
    // 123456 units is 12.3456; 125000 units shows as 12,5, without the trailing zeros.
    QCOMPARE(edit.text(), u"12,3456"_s);
    edit.setValue(db::Currency::fromUnits(125000));
    QCOMPARE(edit.text(), u"12,5"_s);

    // Every digit of the value is shown, beyond the 15 of the shared money text.
    const auto exact = db::Currency::fromUnits(999999999999999999);
    edit.setValue(exact);
    QCOMPARE(edit.text(), u"99999999999999,9999"_s);
    QCOMPARE(edit.value(), exact);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.value(), exact);
}

void CurrencyEditTest::changedFollowsTheValue()
{
    CurrencyEdit edit;
    QSignalSpy changed(&edit, &CurrencyEdit::changed);
    // Setting 0 on a box that already holds 0 emits nothing.
    edit.setValue(db::Currency());
    QCOMPARE(changed.count(), 0);
    edit.setValue(db::Currency::fromWhole(5));
    QCOMPARE(changed.count(), 1);

    // "5," is still 5; "5,1" is another value.
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Comma);
    QCOMPARE(changed.count(), 1);
    QTest::keyClick(&edit, Qt::Key_1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(edit.value().units(), qint64(51000));
}

// QTEST_MAIN provides the QApplication that the widget and the clipboard need.
QTEST_MAIN(CurrencyEditTest)
#include "CurrencyEditTest.moc"
