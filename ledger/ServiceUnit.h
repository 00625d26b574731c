#pragma once

#include <QByteArray>
#include <QString>

/// The MD5 digest (RFC 1321) of the given bytes as 32 upper-case hexadecimal digits:
/// the form in which Persons.Password keeps a password.
QByteArray MD5HexStr(const QByteArray &text);

/// The text in code page 1251, the ANSI code page of a Russian Windows system, in which the
/// former program hashed its passwords; a character that 1251 cannot hold becomes "?".
QByteArray toAnsiText(const QString &text);

/// The digest of a password as typed into a password box.
QString passwordDigest(const QString &password);
