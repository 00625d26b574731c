#include "ConnectionString.h"

#include <QStringList>

namespace db {

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Reads one value from `pos`, which is just past its "=", up to the ";" that ends it (or the
// end); `pos` is left on that ";". A value in quotes is taken verbatim, a doubled quote
// inside standing for one; a bare value is trimmed.
QString readValue(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    if (pos < text.size() && isQuote(text.at(pos))) {
        const QChar quote = text.at(pos++);
        QString value;
        while (pos < text.size()) {
            const QChar c = text.at(pos++);
            if (c != quote) {
                value += c;
            } else if (pos < text.size() && text.at(pos) == quote) {
                value += quote;
                ++pos;
            } else {
                break;
            }
        }
        while (pos < text.size() && text.at(pos) != u';')
            ++pos;
        return value;
    }
    const qsizetype end = text.indexOf(u';', pos);
    const qsizetype stop = end < 0 ? text.size() : end;
    const QString value = text.mid(pos, stop - pos).trimmed();
    pos = stop;
    return value;
}

// A value that the bare form would change (a ";", blanks at either end, a leading quote)
// is written in double quotes.
QString writtenValue(const QString &value)
{
    const bool needsQuotes = value.contains(u';') || (!value.isEmpty() && (value.front().isSpace()
                                 || value.back().isSpace() || isQuote(value.front())));
    if (!needsQuotes)
        return value;
    return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

ConnectionString::ConnectionString(const QString &text)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(u'=', pos);
        const qsizetype semicolon = text.indexOf(u';', pos);
        if (eq < 0 || (semicolon >= 0 && semicolon < eq)) {
            // A part without "=" says nothing.
            if (semicolon < 0)
                break;
            pos = semicolon + 1;
            continue;
        }
        const QString key = text.mid(pos, eq - pos).trimmed();
        pos = eq + 1;
        const QString value = readValue(text, pos);
        setValue(key, value);
        ++pos; // past the ";"
    }
}

QString ConnectionString::value(const QString &key) const
{
    for (const auto &pair : m_pairs)
        if (pair.first.compare(key, Qt::CaseInsensitive) == 0)
            return pair.second;
    return {};
}

bool ConnectionString::contains(const QString &key) const
{
    for (const auto &pair : m_pairs)
        if (pair.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ConnectionString::setValue(const QString &key, const QString &value)
{
    for (auto &pair : m_pairs) {
        if (pair.first.compare(key, Qt::CaseInsensitive) == 0) {
            pair.second = value;
            return;
        }
    }
    m_pairs.append({key, value});
}

void ConnectionString::remove(const QString &key)
{
    m_pairs.removeIf([&](const auto &pair) { return pair.first.compare(key, Qt::CaseInsensitive) == 0; });
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const auto &pair : m_pairs)
        parts << pair.first + u'=' + writtenValue(pair.second);
    return parts.join(u';');
}

} // namespace db
