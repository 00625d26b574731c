#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace db {

/// An OLE DB style connection string: "Key=Value;Key=Value". Keys compare without regard
/// to case; the order of the keys is kept so that the string can be written back. A value
/// in single or double quotes is taken verbatim (";", "=" and blanks included, a doubled
/// quote standing for one); toString() quotes the values that need it.
class ConnectionString
{
public:
    ConnectionString() = default;
    explicit ConnectionString(const QString &text);

    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);

    QString toString() const;

private:
    QList<QPair<QString, QString>> m_pairs;
};

namespace Keys {
inline constexpr char16_t DataSource[] = u"Data Source";
inline constexpr char16_t Password[] = u"Jet OLEDB:Database Password";
inline constexpr char16_t PersistSecurityInfo[] = u"Persist Security Info";
inline constexpr char16_t Mode[] = u"Mode";
} // namespace Keys

} // namespace db
