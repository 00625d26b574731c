/*
 * Shows a row of tool buttons that move through and change the data set behind a data source. Each
 * button is a QToolButton wrapped in a NavigatorButton that holds its index and user settings. A
 * button is enabled only when its own setting and the data set's state both allow it, and the data
 * set's signals re-run that check. A click runs the action under ErrorHandler, then hands the
 * keyboard focus to a visible DataGrid in the same window that shows the same source.
 */
#include "DbNavigator.h"

#include "DataGrid.h"
#include "DataSource.h"
#include "DeleteQuestion.h"
#include "ErrorHandler.h"
#include "Localizer.h"
#include "NavigatorButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// A tooltip's localizer key and its English fallback; the key without its prefix also becomes the
// button's object name.
struct ButtonText
{
    const char16_t *name;
    const char16_t *fallback;
};

// Entry i belongs to button index i: the constructor, updateHints and glyph all read this table by
// button index, so its order must follow the button enumeration.
constexpr ButtonText Hints[DbNavigator::ButtonCount] = {
    {u"cxSNavigatorHintFirst", u"First"},
    {u"cxSNavigatorHintPriorPage", u"Prior Page"},
    {u"cxSNavigatorHintPrior", u"Prior"},
    {u"cxSNavigatorHintNext", u"Next"},
    {u"cxSNavigatorHintNextPage", u"Next Page"},
    {u"cxSNavigatorHintLast", u"Last"},
    {u"cxSNavigatorHintInsert", u"Insert"},
    {u"cxSNavigatorHintAppend", u"Append"},
    {u"cxSNavigatorHintDelete", u"Delete"},
    {u"cxSNavigatorHintEdit", u"Edit"},
    {u"cxSNavigatorHintPost", u"Post"},
    {u"cxSNavigatorHintCancel", u"Cancel"},
    {u"cxSNavigatorHintRefresh", u"Refresh"},
    {u"cxSNavigatorHintSaveBookmark", u"Save Bookmark"},
    {u"cxSNavigatorHintGotoBookmark", u"Goto Bookmark"},
    {u"cxSNavigatorHintFilter", u"Filter"},
};

// Rows that PriorPage and NextPage move; act clamps the move to the first or last row.
constexpr int PageSize = 10;

// Only Insert, Delete, Post, Cancel and Refresh start visible; the rest stay hidden until their
// NavigatorButton is made visible.
bool shownByDefault(int index)
{
    return index == DbNavigator::Insert || index == DbNavigator::Delete || index == DbNavigator::Post
        || index == DbNavigator::Cancel || index == DbNavigator::Refresh;
}

// Pictures on a 16 × 16 grid.
void drawPlusMinus(QPainter &p, bool plus)
{
    // A 9 × 3 bar across the middle; the plus unites a 3 × 9 upright with it, so one outline goes
    // round the cross instead of two overlapping rectangles. The half-pixel offsets put the
    // 1-pixel pen on pixel centres.
    QPainterPath path;
    path.addRect(QRectF(3.5, 6.5, 9, 3));
    if (plus) {
        QPainterPath upright;
        upright.addRect(QRectF(6.5, 3.5, 3, 9));
        path = path.united(upright);
    }
    p.setPen(QPen(QColor(0, 0, 128), 1.0));
    p.setBrush(QColor(70, 110, 200));
    p.drawPath(path);
}

void drawCheck(QPainter &p)
{
    QPainterPath path;
    path.moveTo(2.5, 8.5);
    path.lineTo(6.5, 12.5);
    path.lineTo(13.5, 3.5);
    p.setPen(QPen(QColor(0, 128, 0), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void drawCross(QPainter &p)
{
    p.setPen(QPen(QColor(192, 0, 0), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void drawRefresh(QPainter &p)
{
    const QColor green(0, 128, 0);
    p.setPen(QPen(green, 1.8, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(3, 3, 10, 10);
    // Angles are in sixteenths of a degree: two 150° arcs starting at 30° and 210° leave two 30°
    // gaps, where the arrowheads drawn below sit.
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPolygon(QPolygonF({QPointF(10.5, 1.5), QPointF(14.5, 4.5), QPointF(10, 6.5)}));
    p.drawPolygon(QPolygonF({QPointF(5.5, 14.5), QPointF(1.5, 11.5), QPointF(6, 9.5)}));
}

// `right` picks the direction. `twice` draws two triangles at x 3 and 8 for the page steps; a
// single one starts at 5.5 so it is centred. `bar` adds a 2-wide stop beyond the tip for First and
// Last.
void drawArrow(QPainter &p, bool right, bool bar, bool twice)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    const auto triangle = [&](qreal x) {
        p.drawPolygon(right ? QPolygonF({QPointF(x, 4), QPointF(x + 5, 8), QPointF(x, 12)})
                            : QPolygonF({QPointF(x + 5, 4), QPointF(x, 8), QPointF(x + 5, 12)}));
    };
    triangle(twice ? 3 : 5.5);
    if (twice)
        triangle(8);
    if (bar)
        p.drawRect(right ? QRectF(11, 4, 2, 8) : QRectF(3, 4, 2, 8));
}

} // namespace

DbNavigator::DbNavigator(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *widget = new QToolButton(this);
        // For example "cxSNavigatorHintPriorPage" gives the object name "PriorPage".
        widget->setObjectName(QString::fromUtf16(Hints[i].name).replace(QStringLiteral("cxSNavigatorHint"), QString()));
        widget->setAutoRaise(true);
        widget->setFocusPolicy(Qt::NoFocus);
        widget->setFixedWidth(ButtonWidth);
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // The icon is drawn at the widget's own device pixel ratio, so it stays sharp on
        // high-density screens.
        widget->setIcon(QIcon(glyph(i, 16, devicePixelRatio())));
        auto *button = new NavigatorButton(i, widget, this);
        button->setVisible(shownByDefault(i));
        connect(button, &NavigatorButton::settingsChanged, this, &DbNavigator::updateButtons);
        connect(widget, &QToolButton::clicked, this, ErrorHandler::guard([this, i] {
            // The grid takes the keys next, also when the action failed.
            ErrorHandler::run([this, i] { act(i); });
            // Insert and Append ask for the record's first editable cell, so typing goes straight
            // into the new record.
            if (DataGrid *target = grid())
                target->focusCurrentRecord(i == Insert || i == Append);
        }));
        layout->addWidget(widget);
        m_buttons << button;
    }
    layout->addStretch(1);
    updateHints();
    updateButtons();
}

DbNavigator::~DbNavigator() = default;

NavigatorButton *DbNavigator::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void DbNavigator::setDataSource(db::DataSource *source)
{
    // The old data set's connections are dropped first, so it no longer drives this navigator's
    // buttons.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (db::DataSet *data = dataSet()) {
        const auto update = [this] { updateButtons(); };
        // Every signal that can change the current row, the row count or the edit state re-runs
        // the enable check; destroyed does too.
        m_connections << connect(data, &db::DataSet::stateChanged, this, update)
                      << connect(data, &db::DataSet::currentChanged, this, update)
                      << connect(data, &db::DataSet::reset, this, update)
                      << connect(data, &db::DataSet::rowInserted, this, update)
                      << connect(data, &db::DataSet::rowRemoved, this, update)
                      << connect(data, &QObject::destroyed, this, update);
    }
    updateButtons();
}

db::DataSet *DbNavigator::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

// Any button is off when there is no data set or it is inactive; recNo() < 0 means there is no
// current record.
bool DbNavigator::stateAllows(int index) const
{
    const db::DataSet *data = dataSet();
    if (!data || !data->isActive())
        return false;
    const bool browsing = data->state() == db::DataSet::State::Browse;
    const bool editing = !browsing;
    const bool hasRecord = data->recNo() >= 0;
    switch (index) {
    case First:
    case PriorPage:
    case Prior:
        return hasRecord && data->recNo() > 0;
    case Next:
    case NextPage:
    case Last:
        // With 5 records and recNo 4, this gives 4 < 4, false, so Next, NextPage and Last are off
        // on the last row.
        return hasRecord && data->recNo() < data->recordCount() - 1;
    case Insert:
    case Append:
        return browsing && data->canModify();
    case Delete:
        return hasRecord && data->canModify();
    case Edit:
        return browsing && hasRecord && data->canModify();
    case Post:
    case Cancel:
        // Any state other than Browse counts as editing, so Post and Cancel are on while inserting
        // too.
        return editing;
    case Refresh:
    case Filter:
        return true;
    case SaveBookmark:
        return hasRecord;
    default:
        return false;
    }
}

void DbNavigator::updateButtons()
{
    // The user's setting and the data set's state must both allow the button.
    for (NavigatorButton *button : std::as_const(m_buttons))
        button->widget()->setEnabled(button->isEnabled() && stateAllows(button->index()));
}

void DbNavigator::updateHints()
{
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->widget()->setToolTip(
            Localizer::text(QString::fromUtf16(Hints[i].name), QString::fromUtf16(Hints[i].fallback)));
}

void DbNavigator::act(int index)
{
    db::DataSet *data = dataSet();
    // The enabled state is read again here, so a click that reaches this point after the state
    // changed does nothing.
    if (!data || !button(index)->widget()->isEnabled())
        return;
    switch (index) {
    case First: data->first(); break;
    // From recNo 13 this goes to 3; from recNo 4 it stops at 0.
    case PriorPage: data->setRecNo(qMax(0, data->recNo() - PageSize)); break;
    case Prior: data->prior(); break;
    case Next: data->next(); break;
    // With 20 records and recNo 15 this stops at 19 rather than 25.
    case NextPage: data->setRecNo(qMin(data->recordCount() - 1, data->recNo() + PageSize)); break;
    case Last: data->last(); break;
    case Insert:
    case Append: data->insert(); break;
    case Delete:
        // With m_confirmDelete off, the record is removed without asking.
        if (!m_confirmDelete || DeleteQuestion::confirmed(this))
            data->remove();
        break;
    case Edit: data->edit(); break;
    case Post: data->post(); break;
    case Cancel: data->cancel(); break;
    case Refresh: data->refresh(); break;
    default: break;
    }
}

// Finds the first visible DataGrid among all descendants of this window that shows the same data
// source; null when there is none or no source is set.
DataGrid *DbNavigator::grid() const
{
    if (!m_source)
        return nullptr;
    const QList<DataGrid *> grids = window()->findChildren<DataGrid *>();
    for (DataGrid *candidate : grids)
        if (candidate->dataSource() == m_source && candidate->isVisible())
            return candidate;
    return nullptr;
}

void DbNavigator::changeEvent(QEvent *event)
{
    // Tooltips are built from the localizer's current texts, so they are rebuilt when the language
    // changes.
    if (event->type() == QEvent::LanguageChange)
        updateHints();
    QWidget::changeEvent(event);
}

void DbNavigator::showEvent(QShowEvent *event)
{
    // The localiser may have been switched on after this navigator was made.
    updateHints();
    QWidget::showEvent(event);
}

// The pixmap has size × ratio physical pixels and the painter is scaled so the drawing helpers
// always work on a 16-unit grid. For example, size 32 at ratio 2 gives 64 pixels and a scale of 2.
// Insert and Append share the plus; indices with no case stay transparent.
QPixmap DbNavigator::glyph(int index, int size, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    switch (index) {
    case First: drawArrow(p, false, true, false); break;
    case PriorPage: drawArrow(p, false, false, true); break;
    case Prior: drawArrow(p, false, false, false); break;
    case Next: drawArrow(p, true, false, false); break;
    case NextPage: drawArrow(p, true, false, true); break;
    case Last: drawArrow(p, true, true, false); break;
    case Insert:
    case Append: drawPlusMinus(p, true); break;
    case Delete: drawPlusMinus(p, false); break;
    case Post: drawCheck(p); break;
    case Cancel: drawCross(p); break;
    case Refresh: drawRefresh(p); break;
    default: break;
    }
    return pixmap;
}
