/*
 * Turns a filter text into checked comparisons and evaluates them over stored rows. splitTerms
 * cuts the text at each " AND " outside apostrophes, and TermScanner reads each piece into column,
 * operator and literal text. parseTerm then resolves the column against the field list and
 * converts the literal to that column's type, throwing DbError with the text quoted and shortened
 * on any failure. matches tests a row against the terms in turn. columnNames runs the same
 * scanning without the field list, so it reports names whether or not such columns exist.
 */
#include "RecordFilter.h"

#include "DateText.h"
#include "DbError.h"

#include <QRegularExpression>

namespace db {

namespace {

// A filter text as an error message quotes it: long texts cut to their beginning.
QString shortened(QStringView text)
{
    // A 100-character text comes out as its first 80 characters followed by an ellipsis; texts of
    // 80 or fewer are quoted whole.
    constexpr qsizetype MaxQuoted = 80;
    return text.size() <= MaxQuoted ? text.toString() : text.left(MaxQuoted).toString() + u'…';
}

DbError filterError(const QString &expression, const QString &reason)
{
    return DbError(QStringLiteral("Ошибка в условии фильтра «%1»: %2").arg(shortened(expression), reason));
}

// In the order of RecordFilter::Op.
const QStringList &comparisonOperators()
{
    // An operator's position here is cast to Op in parseTerm and read by compare, so "<=" at index
    // 3 becomes LessOrEqual; this order must stay in step with the enum.
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                    QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
    return ops;
}

// One comparison as written: "[Column] <op> literal", the literal still in its apostrophes.
struct TermText
{
    QString column;
    QString op;
    QString literal;
};

// Reads one comparison from left to right; an empty `error` names what is wrong.
class TermScanner
{
public:
    explicit TermScanner(QStringView text) : m_text(text) {}

    TermText read(QString *error)
    {
        TermText term;
        // The opening bracket is optional, but whether one was read decides whether a closing one
        // is required: both "[Sum = 1" and "Sum] = 1" fail the check below.
        const bool bracketed = accept(u'[');
        term.column = readWhile([](QChar c) { return c.isLetterOrNumber() || c == u'_'; }).toString();
        if (term.column.isEmpty()) {
            fail(error, QStringLiteral("нет имени поля в «%1»."));
            return term;
        }
        if (bracketed != accept(u']')) {
            fail(error, QStringLiteral("непарная скобка в «%1»."));
            return term;
        }
        skipBlanks();
        term.op = readWhile([](QChar c) { return c == u'<' || c == u'>' || c == u'='; }).toString();
        if (!comparisonOperators().contains(term.op)) {
            fail(error, QStringLiteral("нет знака сравнения в «%1»."));
            return term;
        }
        skipBlanks();
        // An apostrophe decides the literal's kind. "Sum = 12abc" reads "12abc" as one bare word,
        // which then fails the number pattern.
        term.literal = peek() == u'\'' ? readQuoted(error) : readBare(error);
        // This is checked only when the literal read well, so the first error found is the one
        // reported; "Sum = 1 x" stops at the blank and fails here.
        if (error->isEmpty() && m_pos != m_text.size())
            fail(error, QStringLiteral("лишний текст в «%1»."));
        return term;
    }

private:
    QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }

    bool accept(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    template<typename Predicate>
    QStringView readWhile(Predicate predicate)
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && predicate(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    void skipBlanks()
    {
        readWhile([](QChar c) { return c.isSpace(); });
    }

    // '...' with '' for an apostrophe inside; returned with its apostrophes.
    QString readQuoted(QString *error)
    {
        // The opening apostrophe is skipped; a doubled apostrophe continues the text and a single
        // one ends it. "'O''Brien'" is returned whole, with the doubled apostrophe left for
        // parseTerm to undo.
        const qsizetype start = m_pos++;
        while (m_pos < m_text.size()) {
            if (m_text[m_pos++] != u'\'')
                continue;
            if (!accept(u'\''))
                return m_text.mid(start, m_pos - start).toString();
        }
        fail(error, QStringLiteral("нет закрывающего апострофа в «%1»."));
        return {};
    }

    // A number ([-+]digits[.digits]) or True or False.
    QString readBare(QString *error)
    {
        const QString word = readWhile([](QChar c) { return c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'+'; })
                                 .toString();
        static const QRegularExpression numberRe(QStringLiteral("^[-+]?[0-9]+(?:\\.[0-9]+)?$"));
        const bool flag = word.compare(u"True", Qt::CaseInsensitive) == 0 || word.compare(u"False", Qt::CaseInsensitive) == 0;
        if (!flag && !numberRe.match(word).hasMatch())
            fail(error, QStringLiteral("нет значения в «%1»."));
        return word;
    }

    void fail(QString *error, const QString &reason) const
    {
        *error = reason.arg(shortened(m_text));
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// Splits at " AND " outside apostrophes.
QList<QStringView> splitTerms(QStringView text)
{
    QList<QStringView> terms;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\'')
            quoted = !quoted;
        // One toggle per apostrophe is enough, because an escaped '' flips it twice. "A = 1 AND B
        // = 'x and y'" gives two terms, and "A = 1 AND " gives an empty last term, which the
        // scanner rejects.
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

// The parts of one term of `expression`; throws when they cannot be read.
TermText readTerm(const QString &expression, QStringView termText)
{
    QString error;
    TermText parts = TermScanner(termText).read(&error);
    if (!error.isEmpty())
        throw filterError(expression, error);
    return parts;
}

} // namespace

QStringList RecordFilter::columnNames(const QString &expression)
{
    QStringList names;
    if (expression.trimmed().isEmpty())
        return names;
    for (QStringView term : splitTerms(expression))
        names << readTerm(expression, term).column;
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
    const TermText parts = readTerm(expression, termText);
    Term term;
    // The search runs to the end, so when two field names differ only in case, the later field is
    // used.
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(parts.column, Qt::CaseInsensitive) == 0)
            term.column = i;
    if (term.column < 0)
        throw filterError(expression, QStringLiteral("поле «%1» не найдено.").arg(shortened(parts.column)));
    term.op = Op(comparisonOperators().indexOf(parts.op));

    QString literal = parts.literal;
    const bool quoted = literal.startsWith(u'\'');
    if (quoted)
        literal = literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool ok = true;
    // A literal the scanner accepted may still not fit the column. A quoted '12' works on an
    // Integer column because the apostrophes are already gone, while a Date needs the apostrophes
    // and a date valid in the given locale.
    switch (fields.at(term.column).type) {
    case FieldType::Text:
        term.text = literal;
        break;
    case FieldType::Integer:
        term.number = literal.toLongLong(&ok);
        break;
    case FieldType::Boolean:
        // True and False give 1 or 0; any other whole number counts as true when it is non-zero,
        // so "= 5" matches every set flag.
        if (literal.compare(u"True", Qt::CaseInsensitive) == 0 || literal.compare(u"False", Qt::CaseInsensitive) == 0)
            term.number = literal.compare(u"True", Qt::CaseInsensitive) == 0 ? 1 : 0;
        else
            term.number = literal.toLongLong(&ok) != 0 ? 1 : 0;
        break;
    case FieldType::Currency:
        // The C locale is used, so amounts take a point as decimal separator whatever the user's
        // locale.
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
                                          .arg(shortened(parts.literal), fields.at(term.column).name));
    return term;
}

bool RecordFilter::matches(const RecordStore &store, int row) const
{
    // The first failing term ends the check; a filter without terms matches every row.
    for (const Term &term : m_terms) {
        const RecordStore::Column &column = store.column(term.column);
        if (column.nulls[size_t(row)])
            return false;
        bool ok;
        // Texts are compared ignoring case, and the sign of the result is tested against 0 with
        // the term's operator: "abc" against "abd" gives a negative result, so < holds and =
        // fails.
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
