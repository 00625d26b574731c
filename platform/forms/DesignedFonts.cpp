#include "DesignedFonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QStringList>
#include <QWidget>

namespace DesignedFonts {

namespace {

struct Family
{
    const char16_t *name;
    const char16_t *file;
    /// A bitmap font of one weight: bold is struck twice.
    bool bitmap;
};

const Family Families[] = {
    // tahomabd.ttf is left out: its outlines are the regular ones.
    {u"Tahoma", u"tahoma.ttf", false},
    {u"MS Sans Serif", u"ms_sans_serif.ttf", true},
};

/// The bitmap families that this run registered in place of a missing one.
QStringList &overstruckFamilies()
{
    static QStringList families;
    return families;
}

} // namespace

QString folder()
{
    return QStringLiteral("/usr/share/wine/fonts");
}

void registerMissing()
{
    const QDir dir(folder());
    for (const Family &family : Families) {
        const QString name = QString::fromUtf16(family.name);
        // A family the system already has is skipped, including one registered by an earlier call,
        // so repeated calls do nothing.
        if (QFontDatabase::hasFamily(name))
            continue;
        // A file that fails to load registers nothing and is not marked for overstrike.
        if (QFontDatabase::addApplicationFont(dir.filePath(QString::fromUtf16(family.file))) >= 0 && family.bitmap)
            overstruckFamilies() << name;
    }
}

bool isBoldByOverstrike(const QFont &font)
{
    return font.bold() && overstruckFamilies().contains(font.family(), Qt::CaseInsensitive);
}

} // namespace DesignedFonts

void DesignedFontStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    QFont font = widget->font();
    // A font that already has letter spacing, whether set by an earlier polish or elsewhere, is
    // kept as it is.
    if (!DesignedFonts::isBoldByOverstrike(font) || font.letterSpacing() != 0)
        return;
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    widget->setFont(font);
}

void DesignedFontStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                                     bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    // The second pass, shifted one pixel to the right, thickens the strokes.
    if (DesignedFonts::isBoldByOverstrike(painter->font()))
        QProxyStyle::drawItemText(painter, rect.translated(1, 0), flags, palette, enabled, text, textRole);
}
