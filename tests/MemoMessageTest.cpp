/*
 * Opens the memo window through ShowMemoMessage and inspects it while it is up. showAndRun queues
 * a zero-delay timer that finds the window as the active modal widget and runs a test lambda on
 * it. The lambda reads children by object name into locals captured by reference, then closes the
 * window so ShowMemoMessage can return. The checks run only after that, outside the window. The
 * tests cover the geometry of each part against the size passed in, how lines wrap and scroll,
 * which keys leave the window open, and the ways of closing it.
 */
#include "ServiceUnit.h"

#include "MemoMessage.h"
#include "ReviewTotals.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int BW = MemoMessage::ButtonWidth;
constexpr int BH = MemoMessage::ButtonHeight;

// The lines of the review totals, whose figures the tab stops set in one column.
const QStringList TotalsLines = {u"\t\tОбщая сводка"_s, QString(67, u'-'), u"Доходы\t\t\t\t130"_s,
                                 u"\t...из них кредит\t\t30"_s, u"Расходы\t\t\t\t25,5"_s,
                                 u"\t...из них ссуда\t\t25,5"_s, QString(67, u'-'), u"Баланс\t\t\t\t104,5"_s};

// Returns the parent-relative geometry of the first descendant with that object name, or a null
// rectangle when there is none, so a missing child fails a comparison instead of crashing.
QRect geometryOf(QWidget *window, const QString &name)
{
    QWidget *child = window->findChild<QWidget *>(name);
    return child ? child->geometry() : QRect();
}

} // namespace

class MemoMessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void linesAsGiven();
    void everyLineStaysInSight_data();
    void everyLineStaysInSight();
    void keysThatDoNotClose();
    void closing_data();
    void closing();

private:
    /// Calls ShowMemoMessage and runs `inside` on its window while it is open; `inside` must
    /// close it. Returns false when no window opened.
    bool showAndRun(const QStringList &lines, TMemoMessageKind kind, int width, int height,
                    const std::function<void(MemoMessage *)> &inside);

    // Parent handed to ShowMemoMessage; closing() later checks that no dialog remains among its
    // children.
    QWidget m_owner;
};

bool MemoMessageTest::showAndRun(const QStringList &lines, TMemoMessageKind kind, int width, int height,
                                 const std::function<void(MemoMessage *)> &inside)
{
    bool opened = false;
    // The timer is queued before ShowMemoMessage is called, so it fires inside the window's modal
    // loop, when activeModalWidget() is that window; if it is not a MemoMessage, opened stays
    // false and the caller's QVERIFY reports it.
    QTimer::singleShot(0, this, [&] {
        auto *window = qobject_cast<MemoMessage *>(QApplication::activeModalWidget());
        if (!window)
            return;
        opened = true;
        inside(window);
        if (window->isVisible()) // a failed check left it open
            window->close();
    });
    ShowMemoMessage(&m_owner, u"Результат"_s, lines, kind, width, height);
    return opened;
}

void MemoMessageTest::layout_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("no icon") << int(mmkNone) << 360 << 230;
    QTest::newRow("information") << int(mmkInformation) << 360 << 230;
    QTest::newRow("error, other size") << int(mmkError) << 500 << 300;
}

void MemoMessageTest::layout()
{
    QFETCH(int, kind);
    QFETCH(int, width);
    QFETCH(int, height);

    QSize size;
    QString title;
    QRect button, memo, band, bevel, icon;
    bool memoColourIsWindowColour = false;
    const bool opened = showAndRun(TotalsLines, TMemoMessageKind(kind), width, height, [&](MemoMessage *window) {
        size = window->size();
        title = window->windowTitle();
        button = geometryOf(window, u"OkButton"_s);
        memo = geometryOf(window, u"Memo"_s);
        band = geometryOf(window, u"Band"_s);
        bevel = geometryOf(window, u"Bevel"_s);
        icon = geometryOf(window, u"Icon"_s);
        auto *text = window->findChild<QPlainTextEdit *>(u"Memo"_s);
        // The memo's Base colour must equal the window's Window colour, so its text area is
        // painted like the window rather than like an edit box.
        memoColourIsWindowColour = text->palette().color(QPalette::Base) == window->palette().color(QPalette::Window);
        window->close();
    });
    QVERIFY(opened);

    const int cw = width;
    const int ch = height;
    QCOMPARE(size, QSize(width, height));
    QCOMPARE(title, u"Результат"_s);
    // Button and band: the button sits 8 px from the right and bottom edges, the band runs from BH
    // + 16 above the bottom to the bottom, leaving 8 px above the button, and the 2 px bevel lies
    // directly above the band.
    QCOMPARE(button, QRect(cw - BW - 8, ch - BH - 8, BW, BH));
    QCOMPARE(band, QRect(0, ch - BH - 16, cw, BH + 16));
    QCOMPARE(bevel, QRect(0, ch - BH - 18, cw, 2));
    QVERIFY(memoColourIsWindowColour);
    // Without an icon the memo keeps 16 px margins on the left, top and right, and its bottom, ch
    // - BH - 32, is 16 px above the band; at width 360 it is 328 wide.
    if (kind == mmkNone) {
        QVERIFY(icon.isNull());
        QCOMPARE(memo, QRect(16, 16, cw - 32, ch - BH - 48));
    } else {
        // With an icon of the style's large-icon size iw at (16, 16), the memo starts 16 px after
        // it at iw + 32 and ends at iw + 32 + cw - iw - 40 = cw - 8. Its bottom, ch - BH - 40, is
        // 24 px above the band.
        const int iw = m_owner.style()->pixelMetric(QStyle::PM_LargeIconSize);
        QCOMPARE(icon, QRect(16, 16, iw, iw));
        QCOMPARE(memo, QRect(iw + 32, 16, cw - iw - 40, ch - BH - 56));
    }
}

// Tabs stay in the text and set the totals' figures in a column without wrapping; a line
// wider than the text wraps, and there is no horizontal scroll bar.
void MemoMessageTest::linesAsGiven()
{
    // Two runs of 30 letters, each followed by a space, 62 characters in all; the test expects
    // this line to wrap while every totals line stays on one line.
    const QString wide = QString(30, u'ж').append(u' ').repeated(2);
    QStringList lines = TotalsLines;
    lines.append(wide);
    const QStringList before = lines;

    QString text;
    QList<int> lineCounts;
    bool scrollBarsOff = false;
    QList<qreal> figureColumns;
    showAndRun(lines, mmkInformation, 360, 230, [&](MemoMessage *window) {
        auto *memo = window->findChild<QPlainTextEdit *>(u"Memo"_s);
        text = memo->toPlainText();
        scrollBarsOff = memo->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                        && !memo->verticalScrollBar()->isVisible();
        auto *layout = qobject_cast<QPlainTextDocumentLayout *>(memo->document()->documentLayout());
        // Each block is one given line; ensureBlockLayout lays out blocks the memo has not laid
        // out yet, and a block without a layout is recorded as -1.
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
            layout->ensureBlockLayout(block);
            lineCounts.append(block.layout() ? block.layout()->lineCount() : -1);
            // The x position just after the last tab is where the figure starts; lines without a
            // tab, such as the dashed rules at indices 1 and 6, record -1.
            const qsizetype lastTab = block.text().lastIndexOf(u'\t');
            const bool laidOut = block.layout() && block.layout()->lineCount() > 0;
            figureColumns.append(lastTab >= 0 && laidOut ? block.layout()->lineAt(0).cursorToX(int(lastTab + 1)) : -1);
        }
        window->close();
    });

    QCOMPARE(lines, before);
    // Joining the lines with newlines must reproduce the memo's text exactly, so tabs and line
    // order reach it unchanged.
    QCOMPARE(text, lines.join(u'\n'));
    QVERIFY(scrollBarsOff);
    QCOMPARE(lineCounts.size(), lines.size());
    for (int i = 0; i < TotalsLines.size(); ++i)
        QVERIFY2(lineCounts[i] == 1, qPrintable(u"line %1 wraps: %2"_s.arg(i).arg(TotalsLines[i])));
    QVERIFY(lineCounts.last() > 1);
    // Indices in TotalsLines of the income, credit, expenses, loans and balance lines; each figure
    // must start at the x position of the income figure.
    const int figureLines[] = {2, 3, 4, 5, 7};
    QVERIFY(figureColumns[2] > 0);
    for (int line : figureLines)
        QCOMPARE(figureColumns[line], figureColumns[2]);
}

void MemoMessageTest::everyLineStaysInSight_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("scrolls");

    // Builds real totals with ReviewTotals::lines in the Russian locale; credit equals income and
    // loans equals expenses, so each sub-line repeats its main figure.
    const auto totals = [](const char *income, const char *expenses) {
        ReviewTotals::Sums sums;
        sums.income = db::Currency::fromString(QString::fromLatin1(income), QLocale::c());
        sums.credit = sums.income;
        sums.expenses = db::Currency::fromString(QString::fromLatin1(expenses), QLocale::c());
        sums.loans = sums.expenses;
        return ReviewTotals::lines(sums, QLocale(QLocale::Russian, QLocale::Russia));
    };
    QTest::newRow("small figures") << TotalsLines << false;
    QTest::newRow("12 whole digits, 4 decimals") << totals("888888888888.8888", "0.0001") << false;
    QTest::newRow("12 whole digits, negative balance") << totals("0.0001", "888888888888.8888") << false;
    QTest::newRow("both 12 whole digits") << totals("999999999999.9999", "888888888888.8888") << false;
    // Four copies of the totals, 32 lines in all, more than a 230 px window shows, so the vertical
    // scroll bar must appear.
    QStringList many = TotalsLines;
    for (int i = 0; i < 3; ++i)
        many += TotalsLines;
    QTest::newRow("more lines than the memo holds") << many << true;
}

// Each line's end is drawn inside the memo's visible text area, or the memo scrolls to it.
void MemoMessageTest::everyLineStaysInSight()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, scrolls);

    QStringList hidden;
    bool scrollBarShown = false;
    const bool opened = showAndRun(lines, mmkInformation, 360, 230, [&](MemoMessage *window) {
        auto *memo = window->findChild<QPlainTextEdit *>(u"Memo"_s);
        const QRect visible = memo->viewport()->rect();
        scrollBarShown = memo->verticalScrollBar()->isVisible();
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
            // Moves the cursor past each line's last character and lets the memo scroll there; the
            // cursor rectangle, in viewport coordinates, must then lie inside the viewport.
            QTextCursor end(block);
            end.movePosition(QTextCursor::EndOfBlock);
            memo->setTextCursor(end);
            memo->ensureCursorVisible();
            // The cursor after the last character marks where the line's text ends.
            const QRect cursor = memo->cursorRect();
            if (cursor.left() > visible.width() || cursor.top() < 0 || cursor.bottom() > visible.bottom())
                hidden << block.text();
        }
        window->close();
    });
    QVERIFY(opened);
    QCOMPARE(scrollBarShown, scrolls);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u" | "_s)));
}

void MemoMessageTest::keysThatDoNotClose()
{
    QString focusAtOpen;
    bool openAfterKeys = false;
    QString focusAfterTabInMemo;
    showAndRun({u"строка"_s}, mmkNone, 360, 230, [&](MemoMessage *window) {
        focusAtOpen = window->focusWidget() ? window->focusWidget()->objectName() : QString();
        auto *memo = window->findChild<QPlainTextEdit *>(u"Memo"_s);
        // Escape goes first to the widget focused at open, expected to be OK; then Return, Escape
        // and Tab go to the memo. None of them may close the window, change its text or move the
        // focus out of the memo.
        QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        memo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClick(memo, Qt::Key_Escape);
        QTest::keyClick(memo, Qt::Key_Tab);
        focusAfterTabInMemo = window->focusWidget() ? window->focusWidget()->objectName() : QString();
        openAfterKeys = window->isVisible() && memo->toPlainText() == u"строка"_s;
        window->close();
    });
    QCOMPARE(focusAtOpen, u"OkButton"_s);
    QVERIFY(openAfterKeys);
    QCOMPARE(focusAfterTabInMemo, u"Memo"_s);
}

void MemoMessageTest::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK clicked") << u"click"_s;
    QTest::newRow("Enter on OK") << u"enter"_s;
    QTest::newRow("space on OK") << u"space"_s;
    QTest::newRow("caption's close box") << u"close"_s;
    QTest::newRow("empty lines") << u"empty"_s;
}

void MemoMessageTest::closing()
{
    QFETCH(QString, how);

    bool closed = false;
    // The empty case opens the window with no lines and closes it with the OK button, like the
    // click case.
    const QStringList lines = how == u"empty"_s ? QStringList() : TotalsLines;
    const bool opened = showAndRun(lines, mmkWarning, 360, 230, [&](MemoMessage *window) {
        auto *ok = window->findChild<QPushButton *>(u"OkButton"_s);
        if (how == u"click"_s || how == u"empty"_s)
            QTest::mouseClick(ok, Qt::LeftButton);
        else if (how == u"enter"_s)
            QTest::keyClick(ok, Qt::Key_Return);
        else if (how == u"space"_s)
            QTest::keyClick(ok, Qt::Key_Space);
        else
            window->close();
        closed = !window->isVisible();
    });
    QVERIFY(opened);
    QVERIFY(closed);
    QVERIFY(m_owner.findChildren<QDialog *>().isEmpty());
}

QTEST_MAIN(MemoMessageTest)
#include "MemoMessageTest.moc"
