#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace db {

/// Dates as the user sees and types them: the locale's short date format, always with a
/// four-digit year so that a date read back from its own text is the same date.
namespace DateText {

QString shortFormat(const QLocale &locale = QLocale());
QString toText(QDate date, const QLocale &locale = QLocale());
/// An invalid date when the text is not a whole date in the short format.
QDate fromText(const QString &text, const QLocale &locale = QLocale());

} // namespace DateText
} // namespace db
