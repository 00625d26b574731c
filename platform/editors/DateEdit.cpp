#include "DateEdit.h"

#include "DateText.h"
#include "Localizer.h"

#include <QApplication>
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

#include <functional>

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

// Besides the short format's own separators, the ones users type in dates anywhere.
const QString TypedSeparator = uR"((?:%1|\s*[./-]\s*))"_s;

/// A pattern over the short format: each field as `field` gives it, each separator as typed.
/// Empty when the format holds other than numeric day, month and year, such as month names.
QString formatPattern(const QString &format, const std::function<QString(QChar)> &field)
{
    static const QRegularExpression fields(u"d+|M+|y+|[A-Za-z]+"_s);
    QString pattern;
    qsizetype last = 0;
    for (auto it = fields.globalMatch(format); it.hasNext();) {
        const auto match = it.next();
        const QString kind = match.captured();
        if (kind.size() > (kind.startsWith(u'y') ? 4 : 2) || !u"dMy"_s.contains(kind.front()))
            return {};
        const QString literal = format.mid(last, match.capturedStart() - last);
        if (last > 0)
            pattern += TypedSeparator.arg(QRegularExpression::escape(literal));
        pattern += field(kind.front());
        last = match.capturedEnd();
    }
    // A separator after the year ("yyyy. MM. dd.") may be left out.
    return pattern + u"(?:"_s + QRegularExpression::escape(format.mid(last)) + u")?"_s;
}

/// What may stand in the box while a date is typed: digits, blanks and the separators of
/// the short format or of any accepted form. Nothing that is typed of these is ever dropped,
/// so a text that names no whole date stays as typed instead of turning into another date.
QString typingPattern(const QString &format)
{
    // A format with names in it is left to the reading of the whole text.
    if (formatPattern(format, [](QChar) { return QString(); }).isEmpty())
        return u".*"_s;
    static const QRegularExpression fields(u"d+|M+|y+"_s);
    QString literals = format;
    literals.remove(fields);
    literals += u"./-"_s;
    return u"[\\d\\s"_s + QRegularExpression::escape(literals) + u"]*"_s;
}

/// The year a two-digit year stands for: the one in the hundred years from 80 before the
/// current year to 19 after it (26 is 2026 and 46 is 1946, in 2026).
int fullYear(int twoDigits)
{
    const int first = QDate::currentDate().year() - 80;
    const int year = first - first % 100 + twoDigits;
    return year < first ? year + 100 : year;
}

/// The date of a text in ISO order: a four-digit year, then month and day, "-" between.
QDate readIsoDate(const QString &text)
{
    static const QRegularExpression iso(u"^\\s*(\\d{4})\\s*-\\s*(\\d{1,2})\\s*-\\s*(\\d{1,2})\\s*$"_s);
    const QRegularExpressionMatch match = iso.match(text);
    return match.hasMatch() ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
                            : QDate();
}

/// The date a typed text names: in ISO order in every locale, else in the short format's
/// order with day and month of one or two digits and the year of two or four, separated as
/// users type. Invalid when the text names no whole date.
QDate readDate(const QString &text)
{
    if (const QDate iso = readIsoDate(text); iso.isValid())
        return iso;
    const QString format = db::DateText::shortFormat();
    const QString fields = formatPattern(format, [](QChar kind) {
        return kind == u'y' ? u"(?<y>\\d{4}|\\d{2})"_s : u"(?<"_s + kind + u">\\d{1,2})"_s;
    });
    if (fields.isEmpty())
        return db::DateText::fromText(text);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(fields));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    const QString year = match.captured(u"y"_s);
    return QDate(year.size() == 2 ? fullYear(year.toInt()) : year.toInt(), match.captured(u"M"_s).toInt(),
                 match.captured(u"d"_s).toInt());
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
    connect(this, &QLineEdit::textChanged, this, &DateEdit::changed);
    connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    updateValidator();
    buildPopup();
}

DateEdit::~DateEdit() = default;

void DateEdit::fitInCell()
{
    setFrame(false);
    m_dropDownWidth = InCellDropDownWidth;
    setTextMargins(0, 0, m_dropDownWidth, 0);
    placeDropDownButton();
}

void DateEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeDropDownButton();
}

void DateEdit::placeDropDownButton()
{
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    m_dropDownButton->setGeometry(width() - frame - m_dropDownWidth, frame, m_dropDownWidth, height() - 2 * frame);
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
    return readDate(text());
}

void DateEdit::setDate(QDate date)
{
    setText(db::DateText::toText(date));
}

void DateEdit::settleText()
{
    // A text that names no date stays as typed, for the user to correct.
    const QDate typed = date();
    if (!typed.isValid())
        return;
    const QString shown = db::DateText::toText(typed);
    if (shown != text())
        setText(shown);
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
    // Enter shows a typed date in full, as leaving the box does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        settleText();
    QLineEdit::keyPressEvent(event);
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
