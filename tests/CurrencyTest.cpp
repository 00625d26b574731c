/*
 * Checks db::Currency as a fixed-point amount held in whole units of 0.0001. The tests cover its
 * text in the C and Russian locales, parsing with either decimal mark, and sums that stay exact.
 * Each *_data function fills the rows that the slot of the same stem reads back with QFETCH.
 */
#include "Currency.h"

#include <QTest>

using db::Currency;

class CurrencyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toText_data();
    void toText();
    void fromText_data();
    void fromText();
    void sumsAreExact();
};

void CurrencyTest::toText_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("russian");
    QTest::newRow("zero") << qint64(0) << u"0"_qs << u"0"_qs;
    // 123456 units at four decimal places is 12.3456. The C locale writes a point and the Russian
    // locale writes a comma.
    QTest::newRow("four places") << qint64(123456) << u"12.3456"_qs << u"12,3456"_qs;
    QTest::newRow("trailing zeros dropped") << qint64(125000) << u"12.5"_qs << u"12,5"_qs;
    QTest::newRow("whole") << qint64(2000000) << u"200"_qs << u"200"_qs;
    QTest::newRow("negative") << qint64(-2000000) << u"-200"_qs << u"-200"_qs;
    QTest::newRow("negative fraction") << qint64(-1505000) << u"-150.5"_qs << u"-150,5"_qs;
    QTest::newRow("small") << qint64(1) << u"0.0001"_qs << u"0,0001"_qs;
    // Neither locale gets a group separator: 12345678900000 units is 1234567890 whole.
    QTest::newRow("no thousands separator") << qint64(12345678900000) << u"1234567890"_qs << u"1234567890"_qs;
    // 1234567890123456 units is 123456789012.3456. The text keeps 15 significant digits, so it
    // rounds to .346.
    QTest::newRow("15 significant digits") << qint64(1234567890123456) << u"123456789012.346"_qs << u"123456789012,346"_qs;
    // The lowest qint64, -9223372036854775808 units, is -922337203685477.5808. At 15 significant
    // digits it rounds to a whole number.
    QTest::newRow("minimum") << std::numeric_limits<qint64>::min() << u"-922337203685478"_qs << u"-922337203685478"_qs;
}

void CurrencyTest::toText()
{
    QFETCH(qint64, units);
    QFETCH(QString, c);
    QFETCH(QString, russian);
    QCOMPARE(Currency::fromUnits(units).toString(QLocale::c()), c);
    QCOMPARE(Currency::fromUnits(units).toString(QLocale(QLocale::Russian, QLocale::Russia)), russian);
}

void CurrencyTest::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    QTest::newRow("comma") << u"150,5"_qs << true << qint64(1505000);
    QTest::newRow("dot accepted too") << u"150.5"_qs << true << qint64(1505000);
    QTest::newRow("whole") << u"200"_qs << true << qint64(2000000);
    QTest::newRow("negative") << u"-12,3456"_qs << true << qint64(-123456);
    // A fifth decimal place is refused, not rounded away.
    QTest::newRow("five places") << u"1,23456"_qs << false << qint64(0);
    QTest::newRow("letters") << u"12a"_qs << false << qint64(0);
    QTest::newRow("empty") << u""_qs << false << qint64(0);
    QTest::newRow("thousands separator") << u"1 000"_qs << false << qint64(0);
}

void CurrencyTest::fromText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    // Starts opposite to the expected flag, so the comparison fails unless fromString writes the
    // flag.
    bool parsed = !ok;
    const Currency value = Currency::fromString(text, QLocale(QLocale::Russian, QLocale::Russia), &parsed);
    QCOMPARE(parsed, ok);
    if (ok)
        QCOMPARE(value.units(), units);
}

void CurrencyTest::sumsAreExact()
{
    bool ok = false;
    // Parsed from text, the amounts are 1000 and 2000 units. Their sum, 3000 units, reads exactly
    // as 0.3.
    const Currency sum = Currency::fromString(u"0.1"_qs, QLocale::c(), &ok) + Currency::fromString(u"0.2"_qs, QLocale::c(), &ok);
    QCOMPARE(sum.toString(QLocale::c()), u"0.3"_qs);
    Currency total;
    for (int i = 0; i < 1000; ++i)
        total += Currency::fromUnits(1); // 0.0001 a thousand times
    // 1000 additions of one unit give 1000 units, which is 0.1.
    QCOMPARE(total.toString(QLocale::c()), u"0.1"_qs);
}

QTEST_GUILESS_MAIN(CurrencyTest)
#include "CurrencyTest.moc"
