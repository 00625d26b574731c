#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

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
