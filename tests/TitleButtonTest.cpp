/*
 * Checks TitleButton from outside through its static glyphPixmap, its hint and tool tip, and its
 * click signal. The glyph data function walks the Glyph enum through its meta-object, so every
 * enum key except NoGlyph gets a row without the test being edited. paintedPixels counts
 * non-transparent pixels, which tells a drawn picture from a blank one. Each test builds its own
 * button or pixmap, so the tests share no state.
 */
#include "TitleButton.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts pixels whose alpha is above zero. A 16×16 image gives 0 to 256, and the glyph test
// requires more than 30, so an empty pixmap or a stray dot fails.
int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

} // namespace

class TitleButtonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyGlyphDrawsAPicture_data();
    void everyGlyphDrawsAPicture();
    void closeGlyphIsWhiteOnRed();
    void hintIsTheToolTipOnlyWhenShown();
    void clickEmitsClicked();
};

void TitleButtonTest::everyGlyphDrawsAPicture_data()
{
    QTest::addColumn<int>("glyph");
    // Every key of Glyph except NoGlyph becomes a row named after the key, with its value stored
    // as an int. QMetaEnum::fromType needs Glyph registered with the meta-object system.
    const QMetaEnum glyphs = QMetaEnum::fromType<TitleButton::Glyph>();
    for (int i = 0; i < glyphs.keyCount(); ++i)
        if (glyphs.value(i) != TitleButton::NoGlyph)
            QTest::newRow(glyphs.key(i)) << glyphs.value(i);
}

void TitleButtonTest::everyGlyphDrawsAPicture()
{
    QFETCH(int, glyph);
    // Every glyph is rendered at the same 16-pixel size, so images of different glyphs can be
    // compared directly.
    const QImage small = TitleButton::glyphPixmap(TitleButton::Glyph(glyph), 16).toImage();
    QVERIFY(paintedPixels(small) > 30);
    // Pictures differ from one another: a glyph that fell through to another's drawing would not.
    const QMetaEnum glyphs = QMetaEnum::fromType<TitleButton::Glyph>();
    for (int i = 0; i < glyphs.keyCount(); ++i) {
        const int other = glyphs.value(i);
        // Each other named glyph must render a different image. If two glyphs shared one drawing
        // branch, this comparison would fail for both rows.
        if (other != glyph && other != TitleButton::NoGlyph)
            QVERIFY(TitleButton::glyphPixmap(TitleButton::Glyph(other), 16).toImage() != small);
    }
}

void TitleButtonTest::closeGlyphIsWhiteOnRed()
{
    const QImage image = TitleButton::glyphPixmap(TitleButton::Close, 16).toImage();
    // The point at (3,12) must be strongly red, with little green or blue. The centre of the
    // 16-pixel image must be exactly white.
    const QColor corner = image.pixelColor(3, 12);
    QVERIFY(corner.red() > 150 && corner.green() < 80 && corner.blue() < 80);
    QCOMPARE(image.pixelColor(8, 8), QColor(Qt::white));
}

void TitleButtonTest::hintIsTheToolTipOnlyWhenShown()
{
    TitleButton button;
    button.setHint(u"Закрыть"_s);
    QCOMPARE(button.toolTip(), u"Закрыть"_s);
    // Turning the hint off clears only the tool tip: hint() still returns the stored text.
    button.setShowHint(false);
    QVERIFY(button.toolTip().isEmpty());
    QCOMPARE(button.hint(), u"Закрыть"_s);
}

void TitleButtonTest::clickEmitsClicked()
{
    TitleButton button;
    button.setGlyph(TitleButton::Gear);
    button.resize(16, 16);
    button.show();
    // Waiting for exposure makes the click land on a mapped window. mouseClick without a position
    // clicks the widget's centre.
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy spy(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // The button must not take keyboard focus when it is clicked.
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
}

QTEST_MAIN(TitleButtonTest)
#include "TitleButtonTest.moc"
