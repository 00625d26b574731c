#include "DesignedFonts.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

/// The number of dark pixels of a widget as it paints itself.
int inkOf(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

} // namespace

class DesignedFontsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(new DesignedFontStyle); }
    void boldIsDrawnBoldInItsRoom_data();
    void boldIsDrawnBoldInItsRoom();
};

void DesignedFontsTest::boldIsDrawnBoldInItsRoom_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room"); // the designed width of the caption
    // The title bars: Tahoma, from its regular outlines.
    QTest::newRow("login title") << u"Tahoma"_s << u"Purso. Авторизация"_s << 117;
    QTest::newRow("settings title") << u"Tahoma"_s << u"Настройки"_s << 61;
    // The labels: MS Sans Serif, whose stand-in is a bitmap font of one weight.
    QTest::newRow("login") << u"MS Sans Serif"_s << u"Логин"_s << 40;
    QTest::newRow("password") << u"MS Sans Serif"_s << u"Пароль"_s << 48;
    QTest::newRow("new password") << u"MS Sans Serif"_s << u"Новый пароль"_s << 86;
}

void DesignedFontsTest::boldIsDrawnBoldInItsRoom()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(int, room);
    QFont font(family);
    font.setPixelSize(11);
    QLabel regular(text);
    regular.setFont(font);
    font.setBold(true);
    QLabel bold(text);
    bold.setFont(font);
    regular.adjustSize();
    bold.adjustSize();
    QVERIFY2(inkOf(&bold) > inkOf(&regular) * 5 / 4,
             qPrintable(u"%1 against %2"_s.arg(inkOf(&bold)).arg(inkOf(&regular))));
    QVERIFY2(bold.width() <= room, qPrintable(QString::number(bold.width())));
}

QTEST_MAIN(DesignedFontsTest)
#include "DesignedFontsTest.moc"
