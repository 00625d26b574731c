#include "LocaleTextOrder.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 Missing = -7;

/// Texts that mix what the order must get right: alphabets, case, "ё" and "е" (also composed
/// from "е" and a diaeresis), digits, punctuation, blanks, symbols beyond the basic plane, the
/// empty text and a missing one.
QStringList handPicked()
{
    return {u"Аренда"_s,  u"аренда"_s, u"АРЕНДА"_s, u"apple"_s,  u"Apple"_s,     u"Zebra"_s,     u"zebra"_s,
            u"ёлка"_s,    u"елка"_s,   u"Ёлка"_s,   u"е\u0308лка"_s, u"ель"_s,   u"Еж"_s,        u"ёж"_s,
            u"B1"_s,      u"B10"_s,    u"B2"_s,     u"b2"_s,     u"B 2"_s,       u"B-2"_s,       u"B_2"_s,
            u"2"_s,       u"10"_s,     u"-1"_s,     u"1,5"_s,    u"1.5"_s,       u"№ 5"_s,       u"«Рога»"_s,
            u"\"Рога\""_s, u" "_s,     u"  "_s,     u"\t"_s,     u"a b"_s,       u"ab"_s,        u"a-b"_s,
            u"Ω"_s,       u"ω"_s,      u"\U0001F600"_s, u"x\U0001F600"_s, u"\u0001"_s, u"й"_s,       u"и\u0306"_s,
            u"Продажи"_s, u"продажи "_s, u""_s,     QString(),   u"Щука"_s,      u"Яблоко"_s,    u"Łódź"_s};
}

/// `count` texts drawn from a small alphabet, so that many repeat and many differ in one place.
QStringList generated(int count)
{
    const QString alphabet = u"аАбеЕёЁжяЯzZaAbB 019-.,_'\u0308"_s;
    QRandomGenerator random(20261214);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text;
        const int length = random.bounded(9);
        for (int c = 0; c < length; ++c)
            text += alphabet.at(random.bounded(alphabet.size()));
        texts << (i % 97 == 0 ? QString() : text);
    }
    return texts;
}

std::vector<qint64> ranksOf(const QStringList &texts)
{
    return LocaleTextOrder::ranks(
        texts.size(), [&texts](qsizetype i, QString &) { return QStringView(texts.at(i)); }, Missing);
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

class LocaleTextOrderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::system()); }
    void ranksAgreeWithLocaleAwareCompare_data();
    void ranksAgreeWithLocaleAwareCompare();
    void textsReadFromScratchKeepTheirRanks();
};

void LocaleTextOrderTest::ranksAgreeWithLocaleAwareCompare_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("texts");
    // Below the threshold the keys are worked out on one thread, above it on several.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QTest::newRow("Russian, by hand") << russian << handPicked();
    QTest::newRow("Russian, generated") << russian << handPicked() + generated(3000);
    QTest::newRow("Russian, many generated") << russian << handPicked() + generated(90000);
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << handPicked() + generated(3000);
    QTest::newRow("C") << QLocale::c() << handPicked() + generated(3000);
}

void LocaleTextOrderTest::ranksAgreeWithLocaleAwareCompare()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, texts);
    QLocale::setDefault(locale);
    const std::vector<qint64> ranks = ranksOf(texts);
    QCOMPARE(qsizetype(ranks.size()), texts.size());

    // The first pair whose ranks disagree with localeAwareCompare, if any.
    QString mismatch;
    const auto check = [&](qsizetype a, qsizetype b) {
        if (!mismatch.isEmpty() || texts.at(a).isNull() || texts.at(b).isNull())
            return;
        const qint64 rankA = ranks[size_t(a)], rankB = ranks[size_t(b)];
        const int expected = sign(QString::localeAwareCompare(texts.at(a), texts.at(b)));
        if (int(rankA > rankB) - int(rankA < rankB) != expected)
            mismatch = u"«%1» against «%2»: localeAwareCompare %3, ranks %4 and %5"_s.arg(
                texts.at(a), texts.at(b), QString::number(expected), QString::number(rankA), QString::number(rankB));
    };
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts.at(i).isNull())
            QCOMPARE(ranks[size_t(i)], Missing);
        else
            QVERIFY(ranks[size_t(i)] >= 0);

    // Every pair of the first few thousand; all of them along the order the ranks make.
    const qsizetype pairwise = std::min<qsizetype>(texts.size(), 3100);
    for (qsizetype a = 0; a < pairwise; ++a)
        for (qsizetype b = a + 1; b < pairwise; ++b)
            check(a, b);
    std::vector<qsizetype> order(size_t(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&ranks](qsizetype a, qsizetype b) { return ranks[size_t(a)] < ranks[size_t(b)]; });
    for (size_t i = 1; i < order.size(); ++i)
        check(order[i - 1], order[i]);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void LocaleTextOrderTest::textsReadFromScratchKeepTheirRanks()
{
    // A text made in the reader's scratch string counts as the text, even when the next read
    // overwrites it.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QStringList texts = handPicked() + generated(50000);
    const std::vector<qint64> ranks = LocaleTextOrder::ranks(
        texts.size(),
        [&texts](qsizetype i, QString &scratch) {
            if (texts.at(i).isNull())
                return QStringView();
            scratch.setUnicode(texts.at(i).constData(), texts.at(i).size());
            return QStringView(scratch);
        },
        Missing);
    QVERIFY(ranks == ranksOf(texts));
}

QTEST_GUILESS_MAIN(LocaleTextOrderTest)
#include "LocaleTextOrderTest.moc"
