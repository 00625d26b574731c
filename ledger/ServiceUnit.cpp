#include "ServiceUnit.h"

#include "Connection.h"
#include "DbError.h"
#include "MemoMessage.h"
#include "Statement.h"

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
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper();
}

QByteArray toAnsiText(const QString &text)
{
    iconv_t cd = iconv_open("CP1251", "UTF-32LE");
    if (cd == iconv_t(-1))
        qFatal("iconv cannot convert to code page 1251");
    QByteArray result;
    result.reserve(text.size());
    // One character at a time, so that a character without a place in 1251 becomes "?"
    // and the rest still converts.
    for (char32_t c : text.toUcs4()) {
        char in[4] = {char(c & 0xff), char((c >> 8) & 0xff), char((c >> 16) & 0xff), char((c >> 24) & 0xff)};
        char out[8];
        char *inPtr = in;
        char *outPtr = out;
        size_t inLeft = sizeof in;
        size_t outLeft = sizeof out;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            result.append('?');
        } else {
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
    return QStyle::SP_MessageBoxQuestion;
}

} // namespace

void ShowMemoMessage(QWidget *owner, const QString &caption, const QStringList &lines, TMemoMessageKind kind,
                     int width, int height)
{
    QPointer<MemoMessage> window = new MemoMessage(owner, caption, lines, width, height);
    const auto freeWindow = qScopeGuard([&window] { delete window; });
    if (kind != mmkNone) {
        QApplication::beep();
        window->setIcon(window->style()->standardIcon(memoMessageIcon(kind), nullptr, window));
    }
    window->exec();
}

QStringList balanceQueryLines()
{
    return {QStringLiteral("SELECT isDebt, sum(qMoney)"), QStringLiteral("FROM MoneyTable"), QStringLiteral("GROUP BY isDebt")};
}

namespace {

bool hasIndex(db::Connection *connection, const QString &name)
{
    db::Statement lookup(connection->handle(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    lookup.bindAll({name});
    return lookup.step();
}

} // namespace

void ensureBalanceIndex(db::Connection *connection)
{
    const QString name = QString::fromUtf16(BalanceIndexName);
    // Looked up first, so that an ordinary start never asks for a write lock.
    if (hasIndex(connection, name))
        return;
    try {
        connection->execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON MoneyTable (isDebt, qMoney)").arg(name));
    } catch (const db::DbError &) {
        // Busy or read-only: the balance query works without the index.
    }
}
