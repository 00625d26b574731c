/*
 * Hashes passwords in the form Persons.Password keeps, and shows modal memo messages.
 * passwordDigest feeds toAnsiText, which converts to code page 1251 through iconv, into MD5HexStr.
 * ShowMemoMessage builds a MemoMessage, adds a beep and icon by kind, runs it modally and deletes
 * it when it ends.
 */
#include "ServiceUnit.h"

#include "MemoMessage.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QList>
#include <QPointer>
#include <QScopeGuard>
#include <QStyle>

#include <cerrno>
#include <iconv.h>

QByteArray MD5HexStr(const QByteArray &text)
{
    // toHex gives lower-case digits; toUpper turns them into the 32 upper-case ones stored.
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper();
}

QByteArray toAnsiText(const QString &text)
{
    // UTF-32LE as the source matches the four little-endian bytes built for each character below.
    iconv_t cd = iconv_open("CP1251", "UTF-32LE");
    if (cd == iconv_t(-1))
        qFatal("iconv cannot convert to code page 1251");
    QByteArray result;
    result.reserve(text.size());
    // One character at a time, so that a character without a place in 1251 becomes "?"
    // and the rest still converts.
    for (char32_t c : text.toUcs4()) {
        // For example U+0410 becomes the bytes 10 04 00 00.
        char in[4] = {char(c & 0xff), char((c >> 8) & 0xff), char((c >> 16) & 0xff), char((c >> 24) & 0xff)};
        char out[8];
        char *inPtr = in;
        char *outPtr = out;
        size_t inLeft = sizeof in;
        size_t outLeft = sizeof out;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            // Resets the converter's state after a failed character, so the next one starts clean.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            result.append('?');
        } else {
            // Only the bytes iconv actually wrote are appended.
            result.append(out, int(outPtr - out));
        }
    }
    iconv_close(cd);
    return result;
}

QString passwordDigest(const QString &password)
{
    return QString::fromLatin1(MD5HexStr(toAnsiText(password)));
}

namespace {

QStyle::StandardPixmap memoMessageIcon(TMemoMessageKind kind)
{
    switch (kind) {
    case mmkWarning:
        return QStyle::SP_MessageBoxWarning;
    case mmkError:
        return QStyle::SP_MessageBoxCritical;
    case mmkInformation:
        return QStyle::SP_MessageBoxInformation;
    case mmkQuestion:
    case mmkNone:
        break;
    }
    // mmkQuestion and mmkNone end here; ShowMemoMessage never asks for mmkNone's icon.
    return QStyle::SP_MessageBoxQuestion;
}

} // namespace

void ShowMemoMessage(QWidget *owner, const QString &caption, const QStringList &lines, TMemoMessageKind kind,
                     int width, int height)
{
    // The QPointer turns null if the window is deleted elsewhere, such as with its owner, and the
    // guard's delete of null then does nothing.
    QPointer<MemoMessage> window = new MemoMessage(owner, caption, lines, width, height);
    const auto freeWindow = qScopeGuard([&window] { delete window; });
    if (kind != mmkNone) {
        QApplication::beep();
        window->setIcon(window->style()->standardIcon(memoMessageIcon(kind), nullptr, window));
    }
    window->exec();
}
