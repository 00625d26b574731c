#pragma once

#include <QString>
#include <stdexcept>

namespace db {

/// The one exception type of the data layer. Its text is meant for the user: the windows
/// leave it to the application's default error handler, which shows it in a message box.
class DbError : public std::runtime_error
{
public:
    /// What a file that could not be opened turned out to be.
    enum class Kind { Other, NotDatabase, Damaged };

    explicit DbError(const QString &message, Kind kind = Kind::Other)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind) {}

    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    Kind m_kind;
};

} // namespace db
