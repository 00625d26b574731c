/*
 * Formats and parses dates in the locale's short format, with the year widened to four digits.
 */
#include "DateText.h"

#include <QRegularExpression>

namespace db::DateText {

QString shortFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Only a lone "yy" is widened: "dd.MM.yy" becomes "dd.MM.yyyy", while an existing "yyyy" is
    // left alone by the look-around.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

QString toText(QDate date, const QLocale &locale)
{
    return date.isValid() ? locale.toString(date, shortFormat(locale)) : QString();
}

QDate fromText(const QString &text, const QLocale &locale)
{
    return locale.toDate(text.trimmed(), shortFormat(locale));
}

} // namespace db::DateText
