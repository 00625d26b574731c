#include "DesignedFonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

/// The number of dark pixels of `text` drawn in black on white.
int inkOf(const QFont &font, const QString &text)
{
    QImage image(QFontMetrics(font).horizontalAdvance(text) + 8, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(2, 16, text);
    painter.end();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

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
    void boldTahomaIsDrawnBoldInItsRoom_data();
    void boldTahomaIsDrawnBoldInItsRoom();
    void boldBitmapLabelIsDrawnBoldInItsRoom_data();
    void boldBitmapLabelIsDrawnBoldInItsRoom();
};

void DesignedFontsTest::boldTahomaIsDrawnBoldInItsRoom_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room"); // the designed width of the title label
    QTest::newRow("login title") << u"Purso. Авторизация"_s << 117;
    QTest::newRow("settings title") << u"Настройки"_s << 61;
}

// The title bars' font: Tahoma, 11 pixels, bold.
void DesignedFontsTest::boldTahomaIsDrawnBoldInItsRoom()
{
    QFETCH(QString, text);
    QFETCH(int, room);
    QFont regular(u"Tahoma"_s);
    regular.setPixelSize(11);
    QFont bold = regular;
    bold.setBold(true);
    QVERIFY2(inkOf(bold, text) > inkOf(regular, text) * 5 / 4,
             qPrintable(u"%1 against %2"_s.arg(inkOf(bold, text)).arg(inkOf(regular, text))));
    QVERIFY(QFontMetrics(bold).horizontalAdvance(text) <= room);
}

void DesignedFontsTest::boldBitmapLabelIsDrawnBoldInItsRoom_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room"); // the designed width of the label
    QTest::newRow("login") << u"Логин"_s << 40;
    QTest::newRow("password") << u"Пароль"_s << 48;
    QTest::newRow("new password") << u"Новый пароль"_s << 86;
}

// The labels' font: MS Sans Serif, 8 points, bold, whose stand-in is a bitmap font.
void DesignedFontsTest::boldBitmapLabelIsDrawnBoldInItsRoom()
{
    QFETCH(QString, text);
    QFETCH(int, room);
    QFont font(u"MS Sans Serif"_s);
    font.setPointSize(8);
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
    // The pixel more between letters leaves the label room for the struck-twice text.
    QVERIFY(bold.width() > regular.width());
}

QTEST_MAIN(DesignedFontsTest)
#include "DesignedFontsTest.moc"
