#pragma once

#include "RecordStore.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace db {

/// A record filter: comparisons of a column with a value joined by " AND ", such as
/// "WhoID = 3 AND Data >= '01.02.2011' AND isDebt = 1". It is parsed and checked against
/// the data set's columns once, then evaluated over the fetched rows; it never reaches the
/// engine as SQL. Numbers are bare; texts and dates stand between apostrophes (a date in
/// the user's short date format; '' inside a text is one apostrophe). A row whose column
/// holds no value matches no comparison.
class RecordFilter
{
public:
    /// Throws DbError with a clear message when the text does not parse or names an unknown column.
    static RecordFilter parse(const QString &expression, const QList<FieldDef> &fields,
                              const QLocale &locale = QLocale());

    /// The names of the columns that the filter compares, in the order written, as written.
    /// Throws DbError as parse does when the text does not parse.
    static QStringList columnNames(const QString &expression);

    bool isEmpty() const { return m_terms.isEmpty(); }
    bool matches(const RecordStore &store, int row) const;

private:
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    struct Term
    {
        int column = -1;
        Op op = Op::Equal;
        qint64 number = 0;
        QString text;
    };
    static Term parseTerm(const QString &expression, QStringView termText, const QList<FieldDef> &fields,
                          const QLocale &locale);
    QList<Term> m_terms;
};

} // namespace db
