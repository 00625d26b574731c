#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTranslator;

/// Gives the stand-ins of the grid, navigator and editors their texts in the user's language.
///
/// The texts come from a localisation resource (":/cxlocalization.txt" unless fileName is set):
/// sections headed by a locale number such as "[1049]", each line of a section a name, "=" and
/// the text in double quotes (a quote inside the text is written twice); blank lines and lines
/// starting with ";" are skipped. Usage, as at start-up:
///
///     localizer->setLanguage(u"Russian"_s);   // also picks locale 1049
///     localizer->setActive(true);             // reads the resource
///     localizer->setLocale(1049);             // applies the section
///
/// Applying locale 1049 also installs Qt's own Russian translations (qtbase_ru), so Qt's
/// dialogs speak Russian. Widgets then ask Localizer::text(name, English fallback).
///
/// Names in the program's resource:
/// - cxSGridGroupByBoxCaption, cxSGridNoDataInfoText, cxSGridSortAscending,
///   cxSGridSortDescending, cxSGridClearSorting, cxSGridGroupByThisField,
///   cxSGridRemoveFromGrouping, cxSGridShowGroupByBox, cxSGridHideGroupByBox
/// - cxSNavigatorHintFirst, cxSNavigatorHintPriorPage, cxSNavigatorHintPrior,
///   cxSNavigatorHintNext, cxSNavigatorHintNextPage, cxSNavigatorHintLast,
///   cxSNavigatorHintInsert, cxSNavigatorHintAppend, cxSNavigatorHintDelete,
///   cxSNavigatorHintEdit, cxSNavigatorHintPost, cxSNavigatorHintCancel,
///   cxSNavigatorHintRefresh, cxSNavigatorHintSaveBookmark, cxSNavigatorHintGotoBookmark,
///   cxSNavigatorHintFilter
/// - cxSEditRecordDeleteQuestion, cxSEditRecordsDeleteQuestion, cxSEditConfirmCaption,
///   cxSEditInvalidInput, cxSEditValueOutOfBounds, cxSEditPostError
/// - cxSDateToday, cxSDateClear, cxSDateNow, cxSDateOK, cxSDateCancel
/// - cxSYes, cxSNo, cxSOK, cxSCancel, cxSCheckBoxChecked, cxSCheckBoxUnchecked, cxSCheckBoxGrayed
class Localizer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage)
    Q_PROPERTY(bool active READ isActive WRITE setActive)
    Q_PROPERTY(int locale READ locale WRITE setLocale)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName)

public:
    static constexpr int Russian = 1049;
    static constexpr int English = 1033;

    explicit Localizer(QObject *parent = nullptr);
    ~Localizer() override;

    QString language() const { return m_language; }
    /// Names a language ("Russian", "English") and picks its locale number.
    void setLanguage(const QString &language);

    bool isActive() const { return m_active; }
    /// On: reads the resource (throws std::runtime_error when it cannot) and applies the
    /// locale. Off: the widgets fall back to their built-in texts.
    void setActive(bool active);

    int locale() const { return m_locale; }
    /// Selects the section of that number; applied at once while active.
    void setLocale(int locale);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    /// The applied text of `name`, or `fallback` when no section is applied or it lacks the name.
    static QString text(const QString &name, const QString &fallback);

    /// Parses resource text into sections by locale number.
    static QHash<int, QHash<QString, QString>> parse(const QString &resource);

private:
    void load();
    void apply();
    void installQtTranslations(bool install);

    QString m_language;
    bool m_active = false;
    int m_locale = English;
    QString m_fileName;
    QHash<int, QHash<QString, QString>> m_sections;
    QTranslator *m_qtTranslator = nullptr;
};
