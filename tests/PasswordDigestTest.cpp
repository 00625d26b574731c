/*
 * Checks the MD5 hex helper against a fixed table of inputs and digests, then checks that a
 * password is turned into code page 1251 bytes before it is hashed. Each _data slot fills rows
 * that Qt Test feeds one at a time into the slot of the same name.
 */
#include "ServiceUnit.h"

#include <QTest>

class PasswordDigestTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rfc1321Suite_data();
    void rfc1321Suite();
    void passwordsAreHashedAsCodePage1251_data();
    void passwordsAreHashedAsCodePage1251();
};

void PasswordDigestTest::rfc1321Suite_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("digest");
    // Digests are compared as upper-case hex text, so MD5HexStr is expected to return upper case.
    QTest::newRow("empty") << QByteArray("") << QByteArray("D41D8CD98F00B204E9800998ECF8427E");
    QTest::newRow("a") << QByteArray("a") << QByteArray("0CC175B9C0F1B6A831C399E269772661");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983CD24FB0D6963F7D28E17F72");
    QTest::newRow("message digest") << QByteArray("message digest") << QByteArray("F96B697D7CB7938D525A2F31AAF161D0");
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz") << QByteArray("C3FCD3D76192E4007DFB496CCA67E13B");
    QTest::newRow("alphanumeric")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        << QByteArray("D174AB98D277D9F5A5611C2C9F419D9F");
    QTest::newRow("digits")
        << QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890")
        << QByteArray("57EDF4A22BE3C955AC49DA2E2107B67A");
}

void PasswordDigestTest::rfc1321Suite()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, digest);
    QCOMPARE(MD5HexStr(input), digest);
}

void PasswordDigestTest::passwordsAreHashedAsCodePage1251_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("ansi");
    QTest::newRow("ascii") << u"admin"_qs << QByteArray("admin");
    QTest::newRow("cyrillic") << u"Пароль"_qs << QByteArray("\xCF\xE0\xF0\xEE\xEB\xFC");
    QTest::newRow("yo and no") << u"ёЁ№"_qs << QByteArray("\xB8\xA8\xB9");
    // Characters with no byte in the code page each become one '?', the emoji included though it
    // takes two UTF-16 units.
    QTest::newRow("not in 1251") << u"a€中😀b"_qs << QByteArray("a\x88??b");
}

void PasswordDigestTest::passwordsAreHashedAsCodePage1251()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, ansi);
    QCOMPARE(toAnsiText(password), ansi);
    // The digest must be the hash of exactly the bytes checked on the line above, widened back to
    // a QString.
    QCOMPARE(passwordDigest(password), QString::fromLatin1(MD5HexStr(ansi)));
}

QTEST_GUILESS_MAIN(PasswordDigestTest)
#include "PasswordDigestTest.moc"
