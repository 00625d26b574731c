#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace db {
class Connection;
}

/// The MD5 digest (RFC 1321) of the given bytes as 32 upper-case hexadecimal digits:
/// the form in which Persons.Password keeps a password.
QByteArray MD5HexStr(const QByteArray &text);

/// The text in code page 1251, the ANSI code page of a Russian Windows system, in which the
/// former program hashed its passwords; a character that 1251 cannot hold becomes "?".
QByteArray toAnsiText(const QString &text);

/// The digest of a password as typed into a password box.
QString passwordDigest(const QString &password);

/// The kind of a memo message: its beep and its standard icon; mmkNone has neither.
enum TMemoMessageKind : quint8 { mmkWarning, mmkError, mmkInformation, mmkQuestion, mmkNone };

/// Shows `lines` in a modal window of the given outer size, owned by `owner`, with the kind's
/// beep and icon, and returns when the user closes it. The window is gone when the call
/// returns, also when it ends by an exception.
void ShowMemoMessage(QWidget *owner, const QString &caption, const QStringList &lines, TMemoMessageKind kind,
                     int width, int height);

/// The balance query of the main window's SummaryQuery, as its three lines: one row for each
/// value of isDebt, the flag in column 0 and the sum of qMoney in column 1.
QStringList balanceQueryLines();

/// The index on MoneyTable (isDebt, qMoney) from which the engine answers the balance query
/// alone, without reading the table or sorting for its GROUP BY. The shipped file has it.
inline constexpr char16_t BalanceIndexName[] = u"MoneyTableBalance";

/// Creates the balance index when the file lacks it. A file that cannot take it at this
/// moment (another program is writing) is used without it; the balance is the same, only
/// slower, and the next start tries again.
void ensureBalanceIndex(db::Connection *connection);
