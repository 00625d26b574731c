#include "RecordFilter.h"

#include "DateText.h"
#include "DbError.h"

#include <QRegularExpression>

namespace db {

namespace {

DbError filterError(const QString &expression, const QString &reason)
{
    return DbError(QStringLiteral("Ошибка в условии фильтра «%1»: %2").arg(expression, reason));
}

// Splits at " AND " outside apostrophes.
QList<QStringView> splitTerms(QStringView text)
{
    QList<QStringView> terms;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\'')
            quoted = !quoted;
        if (!quoted && i + 5 <= text.size() && text.mid(i, 5).compare(u" AND ", Qt::CaseInsensitive) == 0) {
            terms << text.mid(start, i - start).trimmed();
            start = i + 5;
            i += 4;
        }
    }
    terms << text.mid(start).trimmed();
    return terms;
}

template<typename T>
bool compare(const T &a, const T &b, int op)
{
    switch (op) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a < b;
    case 3: return a <= b;
    case 4: return a > b;
    default: return a >= b;
    }
}

// A term: a column name, an operator and a literal.
const QRegularExpression &termPattern()
{
    static const QRegularExpression termRe(
        QStringLiteral("^\\[?(\\w+)\\]?\\s*(<=|>=|<>|=|<|>)\\s*('(?:[^']|'')*'|[-+]?[0-9]+(?:\\.[0-9]+)?|True|False)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return termRe;
}

QRegularExpressionMatch matchTerm(const QString &expression, QStringView termText)
{
    auto m = termPattern().match(termText.toString());
    if (!m.hasMatch())
        throw filterError(expression, QStringLiteral("не удаётся разобрать «%1».").arg(termText));
    return m;
}

} // namespace

QStringList RecordFilter::columnNames(const QString &expression)
{
    QStringList names;
    if (expression.trimmed().isEmpty())
        return names;
    for (QStringView term : splitTerms(expression))
        names << matchTerm(expression, term).captured(1);
    return names;
}

RecordFilter RecordFilter::parse(const QString &expression, const QList<FieldDef> &fields, const QLocale &locale)
{
    RecordFilter filter;
    if (expression.trimmed().isEmpty())
        return filter;
    for (QStringView term : splitTerms(expression))
        filter.m_terms << parseTerm(expression, term, fields, locale);
    return filter;
}

RecordFilter::Term RecordFilter::parseTerm(const QString &expression, QStringView termText,
                                           const QList<FieldDef> &fields, const QLocale &locale)
{
    const auto m = matchTerm(expression, termText);
    Term term;
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(m.captured(1), Qt::CaseInsensitive) == 0)
            term.column = i;
    if (term.column < 0)
        throw filterError(expression, QStringLiteral("поле «%1» не найдено.").arg(m.captured(1)));
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                    QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
    term.op = Op(ops.indexOf(m.captured(2)));

    QString literal = m.captured(3);
    const bool quoted = literal.startsWith(u'\'');
    if (quoted)
        literal = literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool ok = true;
    switch (fields.at(term.column).type) {
    case FieldType::Text:
        term.text = literal;
        break;
    case FieldType::Integer:
        term.number = literal.toLongLong(&ok);
        break;
    case FieldType::Boolean:
        if (literal.compare(u"True", Qt::CaseInsensitive) == 0 || literal.compare(u"False", Qt::CaseInsensitive) == 0)
            term.number = literal.compare(u"True", Qt::CaseInsensitive) == 0 ? 1 : 0;
        else
            term.number = literal.toLongLong(&ok) != 0 ? 1 : 0;
        break;
    case FieldType::Currency:
        term.number = Currency::fromString(literal, QLocale::c(), &ok).units();
        break;
    case FieldType::Date: {
        const QDate date = DateText::fromText(literal, locale);
        ok = quoted && date.isValid();
        term.number = date.toJulianDay();
        break;
    }
    }
    if (!ok)
        throw filterError(expression, QStringLiteral("значение %1 не подходит к полю «%2».")
                                          .arg(m.captured(3), fields.at(term.column).name));
    return term;
}

bool RecordFilter::matches(const RecordStore &store, int row) const
{
    for (const Term &term : m_terms) {
        const RecordStore::Column &column = store.column(term.column);
        if (column.nulls[size_t(row)])
            return false;
        bool ok;
        if (column.type == FieldType::Text)
            ok = compare(store.textView(row, term.column).compare(term.text, Qt::CaseInsensitive), 0, int(term.op));
        else if (column.type == FieldType::Boolean)
            ok = compare<qint64>(column.numbers[size_t(row)] != 0 ? 1 : 0, term.number, int(term.op));
        else
            ok = compare(column.numbers[size_t(row)], term.number, int(term.op));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace db
