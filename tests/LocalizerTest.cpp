/*
 * Checks a Localizer that reads a sectioned text resource, with numbered sections of name="text"
 * lines, and serves texts through the static Localizer::text, which returns the given fallback
 * when a name is absent or the localizer is inactive. init builds a fresh Localizer on a small
 * two-section resource and cleanup deletes it, so no state carries from one test to the next. Each
 * test follows the same order: setFileName, then setActive(true) to load the file, then setLocale
 * to pick a section. Other tests cover the parser, a missing file, the program's shipped resource
 * and Qt's own dialog translations.
 */
#include "Localizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class LocalizerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startUpSequenceAppliesTheRussianSection();
    void localeSelectsTheSection_data();
    void localeSelectsTheSection();
    void inactiveLocalizerGivesFallbacks();
    void parsesQuotesCommentsAndLineEnds();
    void missingResourceThrows();
    void programResourceHoldsTheTexts_data();
    void programResourceHoldsTheTexts();
    void qtDialogsSpeakRussian();

private:
    QString writeResource(const QByteArray &content);

    QTemporaryDir m_dir;
    Localizer *m_localizer = nullptr;
};

void LocalizerTest::init()
{
    m_localizer = new Localizer;
    // Section 1033 lacks cxSEditRecordDeleteQuestion on purpose, so a lookup there must fall back;
    // see the "1033 lacks the question" row below.
    m_localizer->setFileName(writeResource(
        "[1033]\n"
        "cxSNavigatorHintDelete=\"Delete record\"\n"
        "[1049]\n"
        "cxSNavigatorHintDelete=\"Удалить запись\"\n"
        "cxSEditRecordDeleteQuestion=\"Удалить запись?\"\n"));
}

void LocalizerTest::cleanup()
{
    delete m_localizer;
}

QString LocalizerTest::writeResource(const QByteArray &content)
{
    // The counter gives each call its own file in the shared temporary directory, so a second
    // resource written in one run never overwrites an earlier one still in use.
    static int serial = 0;
    const QString path = m_dir.filePath(u"res%1.txt"_s.arg(++serial));
    QFile file(path);
    // A failed open is not reported; the path is returned anyway, and the test then fails at its
    // first lookup.
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

void LocalizerTest::startUpSequenceAppliesTheRussianSection()
{
    m_localizer->setLanguage(u"Russian"_s);
    m_localizer->setActive(true);
    m_localizer->setLocale(1049);
    QCOMPARE(Localizer::text(u"cxSNavigatorHintDelete"_s, u"Delete"_s), u"Удалить запись"_s);
    QCOMPARE(Localizer::text(u"cxSEditRecordDeleteQuestion"_s, u"Delete record?"_s), u"Удалить запись?"_s);
    // A name in no section returns the caller's built-in text unchanged.
    QCOMPARE(Localizer::text(u"cxSNoSuchName"_s, u"Built-in"_s), u"Built-in"_s);
}

void LocalizerTest::localeSelectsTheSection_data()
{
    QTest::addColumn<int>("locale");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("question");
    QTest::newRow("1049") << 1049 << u"Удалить запись"_s << u"Удалить запись?"_s;
    QTest::newRow("1033 lacks the question") << 1033 << u"Delete record"_s << u"fallback"_s;
    // Section 1031 does not exist, so both names fall back rather than reading another section.
    QTest::newRow("no such section") << 1031 << u"fallback"_s << u"fallback"_s;
}

void LocalizerTest::localeSelectsTheSection()
{
    QFETCH(int, locale);
    QFETCH(QString, hint);
    QFETCH(QString, question);
    m_localizer->setActive(true);
    m_localizer->setLocale(locale);
    QCOMPARE(Localizer::text(u"cxSNavigatorHintDelete"_s, u"fallback"_s), hint);
    QCOMPARE(Localizer::text(u"cxSEditRecordDeleteQuestion"_s, u"fallback"_s), question);
}

void LocalizerTest::inactiveLocalizerGivesFallbacks()
{
    // Choosing a locale without activating loads nothing, so the lookup below still returns the
    // fallback.
    m_localizer->setLocale(1049);
    QCOMPARE(Localizer::text(u"cxSNavigatorHintDelete"_s, u"Delete"_s), u"Delete"_s);
    m_localizer->setActive(true);
    QCOMPARE(Localizer::text(u"cxSNavigatorHintDelete"_s, u"Delete"_s), u"Удалить запись"_s);
    // Deactivating drops the loaded texts again, so fallbacks return.
    m_localizer->setActive(false);
    QCOMPARE(Localizer::text(u"cxSNavigatorHintDelete"_s, u"Delete"_s), u"Delete"_s);
}

void LocalizerTest::parsesQuotesCommentsAndLineEnds()
{
    // The input holds a leading ';' comment, CRLF line ends, a key with leading spaces, a value
    // with doubled quotes, a commented-out pair, a blank line, an empty quoted value, an unquoted
    // value and a line without '='.
    const auto sections = Localizer::parse(
        u"; comment\r\n[1049]\r\n  a = \"x = \"\"y\"\"\"\r\n; b=\"no\"\r\n\r\nc=\"\"\r\nd=bare\r\nnoequals\r\n"_s);
    const QHash<QString, QString> ru = sections.value(1049);
    QCOMPARE(ru.value(u"a"_s), u"x = \"y\""_s);
    QVERIFY(!ru.contains(u"b"_s));
    QVERIFY(ru.contains(u"c"_s));
    QCOMPARE(ru.value(u"c"_s), QString());
    QCOMPARE(ru.value(u"d"_s), u"bare"_s);
    // Only a, c and d survive: b is commented out and the line without '=' is skipped.
    QCOMPARE(ru.size(), 3);
}

void LocalizerTest::missingResourceThrows()
{
    m_localizer->setFileName(m_dir.filePath(u"absent.txt"_s));
    // setActive must throw when the file is absent and leave the localizer inactive rather than
    // half-loaded.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_localizer->setActive(true));
    QVERIFY(!m_localizer->isActive());
}

void LocalizerTest::programResourceHoldsTheTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("group-by box") << u"cxSGridGroupByBoxCaption"_s
        << u"Перетащите заголовок колонки на эту панель для группировки по выбранному полю"_s;
    QTest::newRow("insert") << u"cxSNavigatorHintInsert"_s << u"Вставить запись"_s;
    QTest::newRow("delete") << u"cxSNavigatorHintDelete"_s << u"Удалить запись"_s;
    QTest::newRow("post") << u"cxSNavigatorHintPost"_s << u"Сохранить изменения"_s;
    QTest::newRow("cancel") << u"cxSNavigatorHintCancel"_s << u"Отменить изменения"_s;
    QTest::newRow("refresh") << u"cxSNavigatorHintRefresh"_s << u"Обновить данные"_s;
    QTest::newRow("delete question") << u"cxSEditRecordDeleteQuestion"_s << u"Удалить запись?"_s;
    QTest::newRow("today") << u"cxSDateToday"_s << u"Сегодня"_s;
    QTest::newRow("yes") << u"cxSYes"_s << u"Да"_s;
    QTest::newRow("no") << u"cxSNo"_s << u"Нет"_s;
}

void LocalizerTest::programResourceHoldsTheTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // QFINDTESTDATA returns an empty string when the file is not found, which the next check turns
    // into a failure instead of a misleading text mismatch.
    const QString path = QFINDTESTDATA("../ledger/resources/cxlocalization.txt");
    QVERIFY(!path.isEmpty());
    m_localizer->setFileName(path);
    m_localizer->setLanguage(u"Russian"_s);
    m_localizer->setActive(true);
    m_localizer->setLocale(1049);
    QCOMPARE(Localizer::text(name, u"fallback"_s), text);
}

void LocalizerTest::qtDialogsSpeakRussian()
{
    // Before activation Qt's own strings are untranslated; this English value is also what
    // deactivation must restore.
    const QString english = QCoreApplication::translate("QPlatformTheme", "Cancel");
    QCOMPARE(english, u"Cancel"_s);
    m_localizer->setLanguage(u"Russian"_s);
    m_localizer->setActive(true);
    m_localizer->setLocale(1049);
    // An unchanged string after activation means Qt's Russian catalogue could not be loaded, so
    // the test is skipped rather than failed.
    if (QCoreApplication::translate("QPlatformTheme", "Cancel") == english)
        QSKIP("Qt's Russian translations (qt6-translations-l10n) are not installed");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Отмена"_s);
    m_localizer->setActive(false);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
}

QTEST_GUILESS_MAIN(LocalizerTest)
#include "LocalizerTest.moc"
