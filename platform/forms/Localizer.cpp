/*
 * Loads the localisation resource into sections keyed by locale number and publishes one section
 * through a process-wide table that the static text() reads. setActive(true) reads the file before
 * it changes any state. apply() copies the selected section into the table and adds or removes
 * Qt's Russian translator, and switching off empties the table so that text() returns the
 * fallbacks.
 */
#include "Localizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include <stdexcept>

namespace {

QHash<QString, QString> &appliedTexts()
{
    // Function-local static shared by every Localizer, so the instance that applied last decides
    // what text() returns.
    static QHash<QString, QString> texts;
    return texts;
}

struct LanguageEntry
{
    QStringView name;
    int locale;
};

constexpr LanguageEntry languages[] = {
    {u"Russian", Localizer::Russian},
    {u"English", Localizer::English},
};

QString unquoted(QStringView value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    // Example: the value "say ""hi""" becomes say "hi"; doubled quotes are collapsed even when
    // there are no outer quotes.
    return value.toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

} // namespace

Localizer::Localizer(QObject *parent)
    : QObject(parent)
    , m_fileName(QStringLiteral(":/cxlocalization.txt"))
{
}

Localizer::~Localizer() = default;

void Localizer::setLanguage(const QString &language)
{
    m_language = language;
    for (const LanguageEntry &entry : languages) {
        // A name that matches no entry leaves the locale unchanged, and nothing is applied here,
        // even while active.
        if (language.compare(entry.name, Qt::CaseInsensitive) == 0)
            m_locale = entry.locale;
    }
}

void Localizer::setActive(bool active)
{
    if (active == m_active)
        return;
    // load() runs before m_active changes, so when it throws, the localizer stays inactive.
    if (active)
        load();
    m_active = active;
    if (active) {
        apply();
    } else {
        appliedTexts().clear();
        installQtTranslations(false);
    }
}

void Localizer::setLocale(int locale)
{
    m_locale = locale;
    if (m_active)
        apply();
}

QString Localizer::text(const QString &name, const QString &fallback)
{
    return appliedTexts().value(name, fallback);
}

QHash<int, QHash<QString, QString>> Localizer::parse(const QString &resource)
{
    QHash<int, QHash<QString, QString>> sections;
    QHash<QString, QString> *section = nullptr;
    for (QStringView line : QStringView(resource).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            bool ok = false;
            const int number = line.mid(1, line.size() - 2).trimmed().toInt(&ok);
            // A header that is not a number leaves no current section, so the lines under it are
            // skipped until the next valid header; a repeated number merges into the same section.
            section = ok ? &sections[number] : nullptr;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines with no "=" or with an empty name are ignored, and a repeated name overwrites the
        // earlier value.
        if (!section || equals <= 0)
            continue;
        section->insert(line.left(equals).trimmed().toString(),
                        unquoted(line.mid(equals + 1).trimmed()));
    }
    return sections;
}

void Localizer::load()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("Не удалось прочитать ресурс локализации %1: %2")
                .arg(m_fileName, file.errorString()).toStdString());
    }
    m_sections = parse(QString::fromUtf8(file.readAll()));
}

void Localizer::apply()
{
    // A locale with no section yields an empty table, so every text() call returns its fallback.
    appliedTexts() = m_sections.value(m_locale);
    installQtTranslations(m_locale == Russian);
}

void Localizer::installQtTranslations(bool install)
{
    if (!install) {
        // Deleting the QTranslator also removes it from the application.
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
        return;
    }
    if (m_qtTranslator)
        return;
    auto *translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        m_qtTranslator = translator;
    } else {
        // Without Qt's own translation files Qt's dialogs stay in English; nothing else depends on them.
        delete translator;
    }
}
