#include "DesignedFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QStringList>

namespace DesignedFonts {

namespace {

struct Family
{
    const char16_t *name;
    QStringList files;
};

} // namespace

QString folder()
{
    return QStringLiteral("/usr/share/wine/fonts");
}

void registerMissing()
{
    const Family families[] = {
        {u"Tahoma", {QStringLiteral("tahoma.ttf"), QStringLiteral("tahomabd.ttf")}},
        {u"MS Sans Serif", {QStringLiteral("ms_sans_serif.ttf")}},
    };
    const QDir dir(folder());
    for (const Family &family : families) {
        if (QFontDatabase::hasFamily(QString::fromUtf16(family.name)))
            continue;
        for (const QString &file : family.files)
            QFontDatabase::addApplicationFont(dir.filePath(file));
    }
}

} // namespace DesignedFonts
