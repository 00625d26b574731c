#include "MemoMessage.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QScreen>
#include <QStyle>

namespace {

constexpr int Margin = 16;
// The system edit box puts a tab stop every 32 dialog units, eight average characters, the
// average taken over the Latin alphabet; the totals' lines count on that to set their figures
// in one column.
int defaultTabStop(const QFontMetrics &metrics)
{
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const int averageWidth = (metrics.horizontalAdvance(alphabet) + 26) / 52;
    return 8 * averageWidth;
}

// A new window's font on the system that the program's windows were designed for; the
// totals' 67-character rule fits the text's width in it.
QFont newWindowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

} // namespace

MemoMessage::MemoMessage(QWidget *owner, const QString &caption, const QStringList &lines, int width, int height)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(caption);
    setFont(newWindowFont());
    setFixedSize(width, height);
    if (QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Created first, so it leads the tab order.
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_okButton->setGeometry(width - ButtonWidth - 8, height - ButtonHeight - 8, ButtonWidth, ButtonHeight);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    addMemo(lines);
    addBand();
    m_okButton->setFocus();
}

void MemoMessage::addMemo(const QStringList &lines)
{
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setReadOnly(true);
    m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_memo->setFocusPolicy(Qt::StrongFocus);
    m_memo->setFrameShape(QFrame::NoFrame);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // see showEvent()
    // Like the borderless system edit box, the text starts at the memo's edge.
    m_memo->document()->setDocumentMargin(0);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette palette = m_memo->palette();
    palette.setColor(QPalette::Base, this->palette().color(QPalette::Window));
    m_memo->setPalette(palette);
    m_memo->setTabStopDistance(defaultTabStop(m_memo->fontMetrics()));
    m_memo->setGeometry(Margin, Margin, width() - 2 * Margin, height() - ButtonHeight - 48);
    m_memo->setPlainText(lines.join(u'\n'));
    m_memo->installEventFilter(this);
}

void MemoMessage::addBand()
{
    const int bandTop = height() - ButtonHeight - 16;
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("Band"));
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    band->setPalette(palette);
    band->setGeometry(0, bandTop, width(), ButtonHeight + 16);
    band->lower(); // behind the button

    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(0, bandTop - 2, width(), 2);
}

void MemoMessage::setIcon(const QIcon &icon)
{
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("Icon"));
    label->setPixmap(icon.pixmap(QSize(size, size), devicePixelRatio()));
    label->setGeometry(Margin, Margin, size, size);

    m_memo->setGeometry(size + 32, Margin, width() - size - 40, m_memo->height() - 8);
}

void MemoMessage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Lines that wrap beyond the text's height get a scroll bar, so that none is out of reach.
    // The text is laid out at its full width by now; it counts its size in lines.
    const qreal lines = m_memo->document()->documentLayout()->documentSize().height();
    if (lines * m_memo->fontMetrics().lineSpacing() > m_memo->viewport()->height())
        m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MemoMessage::keyPressEvent(QKeyEvent *event)
{
    // There is no default or cancel button: Enter and Escape that reach the window are
    // dropped instead of choosing one. The OK button takes Enter itself when focused.
    QWidget::keyPressEvent(event);
}

bool MemoMessage::eventFilter(QObject *watched, QEvent *event)
{
    // The text takes Tab like an editor would, so Tab inside it does not leave it.
    if (watched == m_memo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
