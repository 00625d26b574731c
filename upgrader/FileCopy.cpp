#include "FileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace FileCopy {

namespace {

bool copyBytes(QFile &in, QFile &out)
{
    constexpr qint64 ChunkSize = 1 << 16;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(ChunkSize);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.flush() && ::fsync(out.handle()) == 0;
}

} // namespace

bool copyReplacing(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Writing straight into the destination would leave half a database after a failure.
    // QSaveFile is no help here: it writes through a symbolic link into the link's target.
    QTemporaryFile out(QFileInfo(destination).absolutePath() + QStringLiteral("/.base.money2-XXXXXX"));
    if (!out.open() || !copyBytes(in, out))
        return false;
    out.close();
    out.setPermissions(in.permissions());
    // rename() replaces the name itself, whatever it was: a file or a link.
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(destination).constData()) != 0)
        return false;
    out.setAutoRemove(false);
    return true;
}

} // namespace FileCopy
