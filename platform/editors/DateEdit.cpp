#include "DateEdit.h"

#include "DateText.h"
#include "Localizer.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QIcon dropDownArrow()
{
    // A small triangle, as the lookup boxes beside it show.
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(96, 96, 96));
    painter.drawPolygon(QPolygonF({QPointF(2.5, 4.5), QPointF(9.5, 4.5), QPointF(6, 8)}));
    return QIcon(pixmap);
}

/// What may stand in the box while a date in `format` is typed: digits in place of the
/// format's fields (one or two for day and month, up to four for the year) and its separators.
QString typingPattern(const QString &format)
{
    static const QRegularExpression field(u"d+|M+|y+"_s);
    QString pattern;
    int last = 0;
    for (auto it = field.globalMatch(format); it.hasNext();) {
        const auto match = it.next();
        pattern += QRegularExpression::escape(format.mid(last, match.capturedStart() - last));
        pattern += match.captured().startsWith(u'y') ? u"\\d{0,4}"_s : u"\\d{0,2}"_s;
        last = match.capturedEnd();
    }
    return pattern + QRegularExpression::escape(format.mid(last));
}

/// The short format with one-letter day and month, so that "1.2.2024" reads as a date too.
QString lenientFormat(QString format)
{
    format.replace(u"dd"_s, u"d"_s);
    format.replace(u"MM"_s, u"M"_s);
    return format;
}

} // namespace

DateEdit::DateEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // A narrow arrow button of its own, where a trailing action would take the room of two digits.
    m_dropDownButton = new QToolButton(this);
    m_dropDownButton->setObjectName(u"DropDownButton"_s);
    m_dropDownButton->setIcon(dropDownArrow());
    m_dropDownButton->setIconSize(QSize(12, 12));
    m_dropDownButton->setAutoRaise(true);
    m_dropDownButton->setFocusPolicy(Qt::NoFocus);
    m_dropDownButton->setCursor(Qt::ArrowCursor);
    connect(m_dropDownButton, &QToolButton::clicked, this, &DateEdit::showPopup);
    setTextMargins(0, 0, DropDownWidth, 0);
    connect(this, &QLineEdit::textChanged, this, &DateEdit::onTextChanged);
    updateValidator();
    buildPopup();
}

DateEdit::~DateEdit() = default;

void DateEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    m_dropDownButton->setGeometry(width() - frame - DropDownWidth, frame, DropDownWidth, height() - 2 * frame);
}

void DateEdit::buildPopup()
{
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 4);
    layout->setSpacing(4);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    layout->addWidget(m_calendar);
    m_todayButton = new QPushButton(Localizer::text(u"cxSDateToday"_s, u"Today"_s), m_popup);
    m_todayButton->setObjectName(u"todayButton"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_todayButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pick);
    connect(m_todayButton, &QPushButton::clicked, this, [this] { pick(QDate::currentDate()); });
}

void DateEdit::updateValidator()
{
    const QRegularExpression pattern(typingPattern(db::DateText::shortFormat()));
    auto *current = qobject_cast<const QRegularExpressionValidator *>(validator());
    if (current && current->regularExpression() == pattern)
        return;
    setValidator(new QRegularExpressionValidator(pattern, this));
    delete current;
}

QDate DateEdit::date() const
{
    const QDate exact = db::DateText::fromText(text());
    if (exact.isValid())
        return exact;
    return QLocale().toDate(text().trimmed(), lenientFormat(db::DateText::shortFormat()));
}

void DateEdit::setDate(QDate date)
{
    setText(db::DateText::toText(date));
}

void DateEdit::onTextChanged(const QString &text)
{
    // Typing over a date passes through an empty text; only an emptiness set from outside
    // (or settled, see settleText) forgets the date.
    if (const QDate whole = date(); whole.isValid())
        m_lastWholeDate = whole;
    else if (text.isEmpty() && !m_typing)
        m_lastWholeDate = QDate();
    Q_EMIT changed();
}

void DateEdit::settleText()
{
    if (text().isEmpty()) {
        m_lastWholeDate = QDate();
        return;
    }
    const QDate whole = date();
    const QString wanted = db::DateText::toText(whole.isValid() ? whole : m_lastWholeDate);
    if (wanted != text())
        setText(wanted);
}

void DateEdit::pick(QDate date)
{
    hidePopup();
    setDate(date);
}

void DateEdit::showPopup()
{
    updateValidator();
    m_todayButton->setText(Localizer::text(u"cxSDateToday"_s, u"Today"_s));
    const QDate shown = date().isValid() ? date() : QDate::currentDate();
    m_calendar->setLocale(QLocale());
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(rect().bottomLeft());
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(qBound(area.left(), at.x(), area.right() - m_popup->width()));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus();
}

void DateEdit::hidePopup()
{
    m_popup->hide();
}

bool DateEdit::isPopupVisible() const
{
    return m_popup->isVisible();
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyDown(event);
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier);
    if (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        showPopup();
        return;
    }
    // Enter settles a part of a date too, which the line edit's own signals leave out.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        settleText();
    m_typing = true;
    QLineEdit::keyPressEvent(event);
    m_typing = false;
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    // The user's locale may have been set after the box was made.
    updateValidator();
    QLineEdit::focusInEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    // Opening the calendar takes the focus for a moment; the text is settled when it closes.
    if (event->reason() != Qt::PopupFocusReason)
        settleText();
    QLineEdit::focusOutEvent(event);
}
