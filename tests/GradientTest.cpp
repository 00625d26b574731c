/*
 * Tests the Gradient widget. Rendered alone, it must shade from its start colour on the top row to
 * its end colour on the bottom row, with each row one colour. Placed over a button, it must let a
 * mouse click through to the button.
 */
#include "Gradient.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class GradientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paintsFromStartAtTopToEndAtBottom();
    void clicksReachControlsItCovers();
};

void GradientTest::paintsFromStartAtTopToEndAtBottom()
{
    Gradient gradient;
    gradient.resize(196, 105);
    gradient.setStartColor(QColor(192, 192, 192));
    gradient.setEndColor(Qt::white);
    const QImage image = gradient.grab().toImage();
    QCOMPARE(image.pixelColor(10, 0), QColor(192, 192, 192));
    QCOMPARE(image.pixelColor(150, 104), QColor(Qt::white));
    const QColor middle = image.pixelColor(100, 52);
    // Row 52 is half way down 105 rows, so a grey of 192 running to 255 should sit near 224; the
    // bounds 200 to 245 allow for rounding.
    QVERIFY(middle.red() > 200 && middle.red() < 245);
    // The left edge matching the middle shows that each row is one colour.
    QCOMPARE(image.pixelColor(0, 52), middle);
}

void GradientTest::clicksReachControlsItCovers()
{
    QWidget window;
    window.resize(200, 100);
    auto *button = new QPushButton(&window);
    button->setGeometry(10, 10, 75, 25);
    auto *gradient = new Gradient(&window);
    gradient->setGeometry(window.rect());
    gradient->raise();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(button, &QAbstractButton::clicked);
    // The click lands at (40, 20) in the native window, inside the button and under the gradient.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(40, 20));
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(GradientTest)
#include "GradientTest.moc"
