#include "CurrencyEdit.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class CurrencyEditTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void startsAtZeroRightAligned();
    void typing_data();
    void typing();
    void keypadPointGivesTheUsersSeparator();
    void pointLocale_data();
    void pointLocale();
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
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("negativeAllowed");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("settled");

    QTest::newRow("comma decimal") << u"150,5"_s << false << qint64(1505000) << u"150,5"_s;
    QTest::newRow("whole") << u"200"_s << false << qint64(2000000) << u"200"_s;
    QTest::newRow("trailing zeros dropped") << u"150,50"_s << false << qint64(1505000) << u"150,5"_s;
    QTest::newRow("separator alone at the end") << u"12,"_s << false << qint64(120000) << u"12"_s;
    QTest::newRow("four decimals") << u"0,0001"_s << false << qint64(1) << u"0,0001"_s;
    QTest::newRow("fifth decimal not taken") << u"1,23456"_s << false << qint64(12345) << u"1,2345"_s;
    QTest::newRow("second separator not taken") << u"1,2,3"_s << false << qint64(12300) << u"1,23"_s;
    QTest::newRow("minus not taken") << u"-5"_s << false << qint64(50000) << u"5"_s;
    QTest::newRow("minus where allowed") << u"-5"_s << true << qint64(-50000) << u"-5"_s;
    QTest::newRow("letters not taken") << u"1a2"_s << false << qint64(120000) << u"12"_s;
    QTest::newRow("thousands separator not taken") << u"1 000"_s << false << qint64(10000000) << u"1000"_s;
    QTest::newRow("empty is 0") << QString() << false << qint64(0) << u"0"_s;
    // Exact beyond what a double holds: 18 significant digits.
    QTest::newRow("largest typed amount") << u"99999999999999,9999"_s << false
                                          << qint64(999999999999999999) << u"100000000000000"_s;
}

void CurrencyEditTest::typing()
{
    QFETCH(QString, typed);
    QFETCH(bool, negativeAllowed);
    QFETCH(qint64, units);
    QFETCH(QString, settled);

    CurrencyEdit edit;
    edit.setNegativeAllowed(negativeAllowed);
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.value().units(), units);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.text(), settled);
    QCOMPARE(edit.value().units(), units);
}

void CurrencyEditTest::keypadPointGivesTheUsersSeparator()
{
    CurrencyEdit edit;
    edit.clear();
    QTest::keyClicks(&edit, u"150"_s);
    QTest::keyClick(&edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(&edit, u"5"_s);
    QCOMPARE(edit.text(), u"150,5"_s);
    QCOMPARE(edit.value().units(), qint64(1505000));
}

void CurrencyEditTest::pointLocale_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("settled");

    QTest::newRow("point decimal") << u"150.5"_s << qint64(1505000) << u"150.5"_s;
    QTest::newRow("comma not taken") << u"1,5"_s << qint64(150000) << u"15"_s;
}

void CurrencyEditTest::pointLocale()
{
    QFETCH(QString, typed);
    QFETCH(qint64, units);
    QFETCH(QString, settled);

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CurrencyEdit edit;
    edit.clear();
    QTest::keyClicks(&edit, typed);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.value().units(), units);
    QCOMPARE(edit.text(), settled);
}

void CurrencyEditTest::setValueShowsTheSharedText()
{
    CurrencyEdit edit;
    edit.setValue(db::Currency::fromUnits(123456));
    QCOMPARE(edit.text(), u"12,3456"_s);
    edit.setValue(db::Currency::fromUnits(125000));
    QCOMPARE(edit.text(), u"12,5"_s);

    // A value whose text is rounded for showing stays exact.
    const auto exact = db::Currency::fromUnits(999999999999999999);
    edit.setValue(exact);
    QCOMPARE(edit.value(), exact);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.value(), exact);
}

void CurrencyEditTest::changedFollowsTheValue()
{
    CurrencyEdit edit;
    QSignalSpy changed(&edit, &CurrencyEdit::changed);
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

QTEST_MAIN(CurrencyEditTest)
#include "CurrencyEditTest.moc"
