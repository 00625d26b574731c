#include "ConnectionString.h"

#include <QStringList>

namespace db {

ConnectionString::ConnectionString(const QString &text)
{
    const QStringList parts = text.split(u';', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const int eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        setValue(part.left(eq).trimmed(), part.mid(eq + 1).trimmed());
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
        parts << pair.first + u'=' + pair.second;
    return parts.join(u';');
}

} // namespace db
