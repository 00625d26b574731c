#pragma once

#include <QString>
#include <stdexcept>

namespace db {

/// The one exception type of the data layer. Its text is meant for the user: the windows
/// leave it to the application's default error handler, which shows it in a message box.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace db
