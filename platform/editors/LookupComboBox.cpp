#include "LookupComboBox.h"

#include "DataSource.h"
#include "LookupListModel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
constexpr int DropDownRows = 8;
}

LookupComboBox::LookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_list(new LookupListModel(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The list is ours: the box itself holds no items, so nothing of QComboBox's own choosing
    // (first row on a model reset, completion) can touch the text.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &LookupComboBox::onTextEdited);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    // The popup takes the size placePopup() gives it, below the view's own minimum too.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_view = new QTreeView(m_popup);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setItemsExpandable(false);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->header()->setSectionResizeMode(QHeaderView::Stretch);
    // The one section stretches to the list's width, but by default never below the header's
    // default section size (100 px) or the font's widest glyph: a narrower list would cut the
    // caption off at its right edge.
    m_view->header()->setDefaultSectionSize(0);
    m_view->header()->setMinimumSectionSize(0);
    // An entry still wider than the screen ends in "…".
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->header()->setSectionsMovable(false);
    m_view->header()->hide();
    m_view->setModel(m_list);
    m_view->installEventFilter(this);
    layout->addWidget(m_view);
    connect(m_view, &QAbstractItemView::clicked, this, &LookupComboBox::chooseFromList);
    connect(m_list, &QAbstractItemModel::modelReset, this, &LookupComboBox::onListReset);
}

LookupComboBox::~LookupComboBox() = default;

db::DataSource *LookupComboBox::listSource() const
{
    return m_list->dataSource();
}

void LookupComboBox::setListSource(db::DataSource *source)
{
    m_list->setSourceModel(source);
}

void LookupComboBox::setKeyFieldNames(const QString &names)
{
    m_keyFieldNames = names;
}

QString LookupComboBox::listFieldName() const
{
    return m_list->listFieldName();
}

void LookupComboBox::setListFieldName(const QString &name)
{
    m_list->setListFieldName(name);
}

QString LookupComboBox::listColumnCaption() const
{
    return m_list->caption();
}

void LookupComboBox::setListColumnCaption(const QString &caption)
{
    m_list->setCaption(caption);
    m_view->header()->setVisible(!caption.isEmpty());
}

void LookupComboBox::setText(const QString &text)
{
    if (text.isEmpty()) {
        setChoice({}, {});
        return;
    }
    const int row = rowOfText(text, false);
    if (row >= 0)
        chooseRow(row);
}

void LookupComboBox::setEditValue(const db::Value &key)
{
    const db::DataSource *source = listSource();
    const int row = source ? source->rowOfKey(m_keyFieldNames, key) : -1;
    if (row >= 0)
        chooseRow(row);
    else
        setChoice({}, {});
}

bool LookupComboBox::isPopupVisible() const
{
    return m_popup->isVisible();
}

// ---- Rows of the list source ----------------------------------------------------------

int LookupComboBox::keyColumn() const
{
    const db::DataSource *source = listSource();
    if (!source || !source->dataSet() || !source->dataSet()->isActive())
        return -1;
    return source->dataSet()->fieldIndex(m_keyFieldNames);
}

int LookupComboBox::rowCount() const
{
    return listSource() ? listSource()->rowCount() : 0;
}

QString LookupComboBox::listText(int row) const
{
    const int column = m_list->listSourceColumn();
    if (column < 0)
        return {};
    return listSource()->index(row, column).data(Qt::DisplayRole).toString();
}

/// The first row named exactly by `text` (in that case before in any other), else with
/// `partial` the first row whose text starts with it; -1 when none does.
int LookupComboBox::rowOfText(const QString &text, bool partial) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        if (listText(row) == text)
            return row;
    for (int row = 0; row < rows; ++row)
        if (listText(row).compare(text, Qt::CaseInsensitive) == 0)
            return row;
    if (partial)
        for (int row = 0; row < rows; ++row)
            if (listText(row).startsWith(text, Qt::CaseInsensitive))
                return row;
    return -1;
}

int LookupComboBox::chosenRow() const
{
    const db::DataSource *source = listSource();
    return source ? source->rowOfKey(m_keyFieldNames, m_key) : -1;
}

// ---- The choice -----------------------------------------------------------------------

void LookupComboBox::chooseRow(int row)
{
    const int column = keyColumn();
    if (column < 0 || row < 0 || row >= rowCount())
        return;
    setChoice(listSource()->dataSet()->valueAt(row, column), listText(row));
}

void LookupComboBox::setChoice(const db::Value &key, const QString &text)
{
    const bool differs = !(m_key == key) || m_text != text;
    m_key = key;
    m_text = key.isNull() ? QString() : text;
    showChoice();
    m_list->setPrefix({});
    if (differs)
        Q_EMIT changed();
}

bool LookupComboBox::isBeingEdited() const
{
    return hasFocus() || isPopupVisible();
}

/// The chosen text from its beginning, ending in "…" where the box is too narrow for it.
QString LookupComboBox::elidedText() const
{
    const QLineEdit *line = lineEdit();
    const QMargins margins = line->textMargins();
    // QLineEdit keeps two pixels clear on each side of its text.
    const int room = line->contentsRect().width() - margins.left() - margins.right() - 4;
    return line->fontMetrics().elidedText(m_text, Qt::ElideRight, room);
}

/// Shows the choice: whole while the user works in the box, otherwise from its beginning.
void LookupComboBox::showChoice()
{
    const bool edited = isBeingEdited();
    const QString shown = edited ? m_text : elidedText();
    if (lineEdit()->text() != shown)
        lineEdit()->setText(shown);
    if (!edited)
        lineEdit()->setCursorPosition(0);
}

void LookupComboBox::commitTypedText()
{
    const QString typed = lineEdit()->text();
    m_list->setPrefix({});
    if (typed == m_text)
        return;
    if (typed.isEmpty()) {
        setChoice({}, {});
        return;
    }
    const int row = rowOfText(typed, true);
    if (row >= 0)
        chooseRow(row);
    else
        showChoice();
}

void LookupComboBox::onTextEdited(const QString &text)
{
    m_list->setPrefix(text);
    if (text.isEmpty())
        return;
    if (!isPopupVisible() && hasFocus())
        showPopup();
    if (!isPopupVisible())
        return;
    placePopup();
    if (m_list->rowCount() > 0)
        m_view->setCurrentIndex(m_list->index(0, 0));
}

void LookupComboBox::onListReset()
{
    // A renamed row shows its new name; a choice that has left the list is kept as it was.
    if (m_key.isNull())
        return;
    const int row = chosenRow();
    if (row >= 0 && listText(row) != m_text)
        chooseRow(row);
}

void LookupComboBox::stepChoice(int delta)
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    const int current = chosenRow();
    const int row = current < 0 ? (delta > 0 ? 0 : rows - 1) : qBound(0, current + delta, rows - 1);
    chooseRow(row);
}

void LookupComboBox::chooseFromList(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int row = m_list->mapToSource(index).row();
    hidePopup();
    chooseRow(row);
}

// ---- Keys and focus -------------------------------------------------------------------

void LookupComboBox::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyDown(event);
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitTypedText();
        // The window decides what else Enter does.
        event->ignore();
        return;
    case Qt::Key_Escape:
        lineEdit()->setText(m_text);
        m_list->setPrefix({});
        event->ignore();
        return;
    case Qt::Key_F4:
        showPopup();
        return;
    case Qt::Key_Up:
        stepChoice(-1);
        return;
    case Qt::Key_Down:
        if (alt)
            showPopup();
        else
            stepChoice(1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void LookupComboBox::focusInEvent(QFocusEvent *event)
{
    // A text cut for showing is made whole again; one being typed stays as it is.
    if (lineEdit()->text() != m_text && lineEdit()->text() == elidedText())
        lineEdit()->setText(m_text);
    QComboBox::focusInEvent(event);
}

void LookupComboBox::focusOutEvent(QFocusEvent *event)
{
    // Opening the drop-down takes the focus only for a moment.
    const bool leaving = event->reason() != Qt::PopupFocusReason && !isPopupVisible();
    if (leaving)
        commitTypedText();
    QComboBox::focusOutEvent(event);
    if (leaving)
        showChoice();
}

void LookupComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    if (!isBeingEdited())
        showChoice();
}

bool LookupComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress)
        return handleListKey(static_cast<QKeyEvent *>(event));
    return QComboBox::eventFilter(watched, event);
}

/// Keys while the list is open: the list moves with the arrows and takes Enter; typing goes
/// on in the box.
bool LookupComboBox::handleListKey(QKeyEvent *event)
{
    Q_EMIT keyDown(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (event->modifiers() & Qt::AltModifier) {
            hidePopup();
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_view->currentIndex().isValid())
            chooseFromList(m_view->currentIndex());
        else
            hidePopup();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F4:
        hidePopup();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        hidePopup();
        commitTypedText();
        focusNextPrevChild(event->key() == Qt::Key_Tab);
        return true;
    default:
        // Letters, deletions and cursor moves belong to the text.
        QCoreApplication::sendEvent(lineEdit(), event);
        return true;
    }
}

// ---- The drop-down --------------------------------------------------------------------

void LookupComboBox::showPopup()
{
    if (isPopupVisible())
        return;
    placePopup();
    m_popup->show();
    const int column = m_list->listSourceColumn();
    const int chosen = chosenRow();
    QModelIndex current;
    if (chosen >= 0 && column >= 0)
        current = m_list->mapFromSource(listSource()->index(chosen, column));
    if (!current.isValid())
        current = m_list->index(0, 0);
    m_view->setCurrentIndex(current);
    m_view->setFocus(Qt::PopupFocusReason);
}

void LookupComboBox::hidePopup()
{
    if (!isPopupVisible())
        return;
    m_popup->hide();
    if (window()->isActiveWindow())
        setFocus(Qt::PopupFocusReason);
}

/// What the popup's frame, its margins and the view's frame take of its size.
QSize LookupComboBox::popupFrame() const
{
    const QMargins margins = m_popup->layout()->contentsMargins();
    const int frames = 2 * (m_popup->frameWidth() + m_view->frameWidth());
    return QSize(margins.left() + margins.right() + frames, margins.top() + margins.bottom() + frames);
}

/// The width the list needs to show its widest entry (and its caption) whole, with the
/// scroll bar when it has one.
int LookupComboBox::listWidth(int shownRows) const
{
    const QFontMetrics metrics(m_popup->font());
    int widest = 0;
    for (int row = 0; row < rowCount(); ++row)
        widest = qMax(widest, metrics.horizontalAdvance(listText(row)));
    const QStyle *style = m_view->style();
    // The item delegate's text margin on each side; the caption's section has the header's own.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    int column = widest + 2 * textMargin;
    if (!m_view->header()->isHidden())
        column = qMax(column, m_view->header()->sectionSizeHint(0));
    int width = column + popupFrame().width();
    if (m_list->rowCount() > shownRows)
        width += style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    return width;
}

void LookupComboBox::placePopup()
{
    // The popup is a window of its own and does not inherit the box's font; the view then
    // measures its rows anew in that font.
    if (m_popup->font() != font()) {
        m_popup->setFont(font());
        m_view->doItemsLayout();
    }
    const int rowHeight = qMax(m_view->sizeHintForRow(0), QFontMetrics(font()).height());
    const int rows = qBound(1, m_list->rowCount(), DropDownRows);
    const int header = !m_view->header()->isHidden() ? m_view->header()->sizeHint().height() : 0;
    const int height = header + rows * rowHeight + popupFrame().height();
    int width = qMax(this->width(), listWidth(rows));
    QPoint at = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        width = qMin(width, area.width());
        if (at.y() + height > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        // Where the right edge would leave the screen, the list opens to the left.
        if (at.x() + width > area.right() + 1)
            at.setX(mapToGlobal(QPoint(this->width(), 0)).x() - width);
        at.setX(qBound(area.left(), at.x(), area.right() + 1 - width));
    }
    m_popup->setGeometry(QRect(at, QSize(width, height)));
}
