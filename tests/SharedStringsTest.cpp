#include "SharedStrings.h"

#include <QHash>
#include <QTest>

using namespace Qt::StringLiterals;

class SharedStringsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbersEachTextOnce();
};

// Texts that repeat, share prefixes, are empty or differ only in case, across many growths of
// the table: each keeps the number it first got and reads back whole.
void SharedStringsTest::numbersEachTextOnce()
{
    SharedStrings strings;
    QHash<QString, int> expected;
    QStringList order;
    const auto add = [&](const QString &text) {
        const int number = strings.add(text);
        if (!expected.contains(text)) {
            expected.insert(text, int(order.size()));
            order << text;
        }
        QCOMPARE(number, expected.value(text));
    };
    for (int round = 0; round < 3; ++round) {
        add(QString());
        for (int i = 0; i < 20000; ++i) {
            add(u"Запись %1"_s.arg(i % (7000 * (round + 1))));
            add(u"запись %1"_s.arg(i % 50));
            add(QString(i % 40, u'ж'));
        }
    }
    QCOMPARE(strings.count(), int(order.size()));
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(strings.at(i), QStringView(order.at(i)));
}

QTEST_GUILESS_MAIN(SharedStringsTest)
#include "SharedStringsTest.moc"
