/*
 * Tests the bar across the top of a frameless window. It checks the bar's look, and that a
 * left-button drag on the bar itself moves the window by exactly the mouse's travel. Presses with
 * other buttons or on the bar's children must move nothing. It also checks the clickable title
 * label's signals, and that the bar follows its parent's width while keeping right-anchored
 * children at their distance from the right edge. Each test gets a fresh 320 by 95 window with a
 * close button and a plain label on the bar; cleanup deletes the window and with it every child.
 */
#include "DragBar.h"
#include "TitleButton.h"
#include "TitleLabel.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a mouse event with the caller's own local and global points and delivers it straight to
// target. QTest's helpers are bypassed so both coordinates can be set apart, as a drag reads them.
void sendMouse(QWidget *target, QEvent::Type type, QPoint local, QPoint global,
               Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

/// Presses at `local` of `target`, moves the mouse by `delta` in two steps and releases it,
/// with global positions as a real mouse gives them.
void drag(QWidget *target, QPoint local, QPoint delta, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint start = target->mapToGlobal(local);
    sendMouse(target, QEvent::MouseButtonPress, local, start, button, button);
    // Each step's local point is mapped back from the global point at that moment, because the
    // window, and target with it, may already have moved under the first step.
    const QPoint half = start + delta / 2;
    sendMouse(target, QEvent::MouseMove, target->mapFromGlobal(half), half, Qt::NoButton, button);
    const QPoint end = start + delta;
    sendMouse(target, QEvent::MouseMove, target->mapFromGlobal(end), end, Qt::NoButton, button);
    // The release names the button that changed but leaves no buttons held, as a real mouse
    // reports it.
    sendMouse(target, QEvent::MouseButtonRelease, target->mapFromGlobal(end), end, button,
              Qt::NoButton);
}

} // namespace

class DragBarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void looksLikeTheTitleBar();
    void draggingTheBarMovesTheWindow();
    void pressesThatDoNotDrag_data();
    void pressesThatDoNotDrag();
    void titleLabelReportsClickAndHover();
    void followsParentWidthAndKeepsRightAnchoredChildren();

private:
    QWidget *m_window = nullptr;
    DragBar *m_bar = nullptr;
    TitleButton *m_closeBtn = nullptr;
    QLabel *m_label = nullptr;
};

void DragBarTest::init()
{
    // No system frame, so the bar is the only way to move the window.
    m_window = new QWidget(nullptr, Qt::FramelessWindowHint);
    m_window->resize(320, 95);
    m_bar = new DragBar(m_window);
    m_bar->setCaption(u" "_s);
    m_closeBtn = new TitleButton(m_bar);
    // The close button sits at the bar's left, clear of the point (200, 10) that
    // looksLikeTheTitleBar samples.
    m_closeBtn->setGeometry(2, 3, 15, 16);
    m_closeBtn->setGlyph(TitleButton::Close);
    m_label = new QLabel(u"Purso"_s, m_bar);
    m_label->setGeometry(29, 4, 35, 13);
    m_window->move(100, 100);
    m_window->show();
    // mapToGlobal, grab and the moves below need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void DragBarTest::cleanup()
{
    delete m_window;
}

void DragBarTest::looksLikeTheTitleBar()
{
    // The bar spans the window's full 320-pixel width and is 20 pixels high.
    QCOMPARE(m_bar->geometry(), QRect(0, 0, 320, 20));
    QCOMPARE(m_bar->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(m_bar->font().bold());
    QCOMPARE(m_bar->font().pixelSize(), 11);
    // Labels on the bar take its font and white text unless told otherwise.
    QCOMPARE(m_label->font(), m_bar->font());
    // The label was never given a palette here, so white text comes from the bar.
    QCOMPARE(m_label->palette().color(QPalette::WindowText), QColor(Qt::white));
    const QImage image = m_bar->grab().toImage();
    // A point on the bar clear of the button and the label shows the bar's black background.
    QCOMPARE(image.pixelColor(200, 10), QColor(Qt::black));
}

void DragBarTest::draggingTheBarMovesTheWindow()
{
    const QPoint before = m_window->pos();
    // Pressed at (150, 10) and dragged by (37, -25) in two steps; the window must end moved by
    // exactly that.
    drag(m_bar, QPoint(150, 10), QPoint(37, -25));
    QCOMPARE(m_window->pos(), before + QPoint(37, -25));

    // After the release, moving the mouse over the bar moves nothing.
    const QPoint after = m_window->pos();
    const QPoint global = m_bar->mapToGlobal(QPoint(160, 10));
    // No buttons held: a bare move after the release must not restart the drag.
    sendMouse(m_bar, QEvent::MouseMove, QPoint(160, 10), global, Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_window->pos(), after);
}

void DragBarTest::pressesThatDoNotDrag_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    // Each row picks the widget to press and the button; none of the three may move the window.
    QTest::newRow("right button on the bar") << u"bar"_s << int(Qt::RightButton);
    QTest::newRow("left button on the close button") << u"button"_s << int(Qt::LeftButton);
    QTest::newRow("left button on the title label") << u"label"_s << int(Qt::LeftButton);
}

void DragBarTest::pressesThatDoNotDrag()
{
    QFETCH(QString, where);
    QFETCH(int, button);
    QWidget *target = where == u"bar"_s ? static_cast<QWidget *>(m_bar)
                    : where == u"button"_s ? static_cast<QWidget *>(m_closeBtn)
                                           : static_cast<QWidget *>(m_label);
    const QPoint before = m_window->pos();
    // A label ignores the press and Qt hands it to the bar, which must see it is not its own.
    QTest::mousePress(target, Qt::MouseButton(button), {}, QPoint(5, 5));
    const QPoint global = target->mapToGlobal(QPoint(45, 30));
    sendMouse(target, QEvent::MouseMove, QPoint(45, 30), global, Qt::NoButton,
              Qt::MouseButton(button));
    QTest::mouseRelease(target, Qt::MouseButton(button), {}, QPoint(45, 30));
    // The press-move-release sequence, though it travels (40, 25), leaves the window where it was.
    QCOMPARE(m_window->pos(), before);
}

void DragBarTest::titleLabelReportsClickAndHover()
{
    // Parented to the bar like the plain label, but it reports clicks, moves and leaving as
    // signals.
    auto *title = new TitleLabel(m_bar);
    title->setText(u"Purso"_s);
    title->setGeometry(80, 4, 35, 13);
    title->show();
    QSignalSpy clicks(title, &TitleLabel::clicked);
    QSignalSpy moves(title, &TitleLabel::mouseMoved);
    QSignalSpy leaves(title, &TitleLabel::mouseLeft);
    const QPoint before = m_window->pos();

    // Move in, click, then move out to the bar: one click, at least one move and exactly one
    // leave.
    QTest::mouseMove(title, QPoint(5, 5));
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(m_bar, QPoint(250, 10));

    QCOMPARE(clicks.count(), 1);
    QVERIFY(moves.count() >= 1);
    QCOMPARE(leaves.count(), 1);
    // A click on the title label is not taken as a drag of the bar.
    QCOMPARE(m_window->pos(), before);
    QCOMPARE(title->textColor(), QColor(Qt::white));
    // The text color can be changed from the white it takes on the bar.
    title->setTextColor(Qt::yellow);
    QCOMPARE(title->textColor(), QColor(Qt::yellow));
}

void DragBarTest::followsParentWidthAndKeepsRightAnchoredChildren()
{
    // Placed 20 pixels from the bar's right edge at width 320 and marked with the anchorRight
    // property; the plain label stays unmarked.
    m_closeBtn->move(300, 3);
    m_closeBtn->setProperty("anchorRight", true);

    m_window->resize(570, 338);
    QCOMPARE(m_bar->geometry(), QRect(0, 0, 570, 20));
    // 570 - 20 = 550: the marked button keeps its 20 pixels from the right edge.
    QCOMPARE(m_closeBtn->pos(), QPoint(550, 3));
    // The unmarked label keeps its place from the left.
    QCOMPARE(m_label->pos(), QPoint(29, 4));

    m_window->resize(92, 20);
    QCOMPARE(m_bar->width(), 92);
    // At width 92 the button goes to 92 - 20 = 72.
    QCOMPARE(m_closeBtn->pos(), QPoint(72, 3));
}

QTEST_MAIN(DragBarTest)
#include "DragBarTest.moc"
