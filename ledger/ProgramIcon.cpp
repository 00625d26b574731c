#include "ProgramIcon.h"

#include <QSize>
#include <QString>

// The pictures live in a static library, whose resources are linked in only when named.
static void initAboutResources()
{
    Q_INIT_RESOURCE(about);
}

QIcon programIcon()
{
    initAboutResources();
    QIcon icon;
    for (const int size : {16, 22, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/about/icons/purso-%1.png").arg(size), QSize(size, size));
    return icon;
}
