/*
 * Draws and edits a data grid's cells from the model's role data. createEditor picks a typed
 * editor from EditorRole, or a frameless line edit for other cells, and remembers the editor with
 * its index and the cell's starting value; every editor hands each change to the model at once.
 * setEditorData and setModelData move values between the editor and the model, skipping writes
 * that would disturb typing. An application-wide guard and the delegate's own event filter keep a
 * date editor open while its text names no date. destroyEditor drops that guard and the remembered
 * state. Painting replaces the style's focus frame and draws yes/no cells as a centred check box
 * that editorEvent toggles.
 */
#include "GridDelegate.h"

#include "CurrencyEdit.h"
#include "DataSource.h"
#include "DateEdit.h"
#include "ErrorHandler.h"
#include "GridColumn.h"
#include "GridModel.h"
#include "LookupComboBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

namespace {

/// An event filter made of a function.
class EventGuard : public QObject
{
public:
    // The guard object is a child of parent, so it is deleted with its owner.
    EventGuard(std::function<bool(QObject *, QEvent *)> filter, QObject *parent)
        : QObject(parent)
        , m_filter(std::move(filter))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override { return m_filter(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_filter;
};

} // namespace

GridDelegate::GridDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *GridDelegate::createTypedEditor(QWidget *parent, const QModelIndex &index) const
{
    // The method is const, but the connections below need a non-const receiver that can emit
    // commitData.
    auto *self = const_cast<GridDelegate *>(this);
    // The Text editor, and any other EditorRole value, falls to the default branch and returns
    // null, so that createEditor builds the default editor instead.
    switch (GridColumn::Editor(index.data(GridModel::EditorRole).toInt())) {
    case GridColumn::Editor::Lookup: {
        auto *box = new LookupComboBox(parent);
        box->setListSource(qobject_cast<db::DataSource *>(index.data(GridModel::LookupSourceRole).value<QObject *>()));
        box->setKeyFieldNames(index.data(GridModel::LookupKeyRole).toString());
        box->setListFieldName(index.data(GridModel::LookupFieldRole).toString());
        connect(box, &LookupComboBox::changed, self, [self, box] { Q_EMIT self->commitData(box); });
        return box;
    }
    case GridColumn::Editor::Date: {
        auto *box = new DateEdit(parent);
        box->fitInCell();
        box->setAlignment(Qt::AlignCenter);
        connect(box, &DateEdit::changed, self, [self, box] {
            // A half-typed date is not committed: only an empty text (which clears the cell) or a
            // valid date is handed to the model.
            if (box->text().isEmpty() || box->date().isValid())
                Q_EMIT self->commitData(box);
        });
        // The guard is installed for each new date editor and deleted again in destroyEditor.
        self->guardUnreadableDate();
        return box;
    }
    case GridColumn::Editor::Currency: {
        auto *box = new CurrencyEdit(parent);
        box->setNegativeAllowed(true);
        connect(box, &CurrencyEdit::changed, self, [self, box] { Q_EMIT self->commitData(box); });
        return box;
    }
    default:
        return nullptr;
    }
}

QWidget *GridDelegate::createDefaultEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Editors from the factory that are not line edits, such as spin boxes or check boxes, are
    // returned as they are.
    if (!qobject_cast<QLineEdit *>(editor))
        return editor;
    // The factory's line edit widens itself over the next columns as text is typed; a plain
    // one stays inside its cell and scrolls its text.
    delete editor;
    auto *line = new QLineEdit(parent);
    line->setFrame(false);
    return line;
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = createTypedEditor(parent, index);
    if (!editor)
        editor = createDefaultEditor(parent, option, index);
    // These members record which editor is open, on which cell, and with what value; destroyEditor
    // and the Escape handling in eventFilter read them.
    m_editor = editor;
    m_editedIndex = index;
    m_originalValue = index.data(Qt::EditRole);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        auto *self = const_cast<GridDelegate *>(this);
        // textEdited fires only for the user's typing, not for setText, so echoing the value back
        // through setEditorData cannot start a commit loop.
        connect(line, &QLineEdit::textEdited, self, [self, line] { Q_EMIT self->commitData(line); });
    }
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Typed editors take the value only when it differs, for the same reason as below.
    const QVariant value = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<LookupComboBox *>(editor)) {
        if (!(box->editValue() == db::Value::fromVariant(value)))
            box->setEditValue(db::Value::fromVariant(value));
        return;
    }
    if (auto *box = qobject_cast<DateEdit *>(editor)) {
        // Both dates are compared before anything is written. When the editor is empty with no
        // date and the value is no date either, nothing is written, so an empty editor is not
        // refilled.
        if (box->date() != value.toDate() && (box->date().isValid() || !box->text().isEmpty() || value.toDate().isValid()))
            box->setDate(value.toDate());
        return;
    }
    if (auto *box = qobject_cast<CurrencyEdit *>(editor)) {
        const db::Currency amount = db::Value::fromVariant(value).toCurrency();
        // An empty editor is filled even when the amounts are equal, so that for example a zero
        // amount is shown instead of a blank.
        if (box->value() != amount || box->text().isEmpty())
            box->setValue(amount);
        return;
    }
    // The record echoes every change the editor hands it; writing the same text back would
    // move the cursor to the end while the user types in the middle.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->text() == index.data(Qt::EditRole).toString())
        return;
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    ErrorHandler::run([&] {
        if (auto *box = qobject_cast<LookupComboBox *>(editor)) {
            model->setData(index, box->editValue().toVariant(), Qt::EditRole);
        } else if (auto *box = qobject_cast<DateEdit *>(editor)) {
            // A date text that names no date writes nothing, so the cell keeps its last good value
            // while the user corrects the text.
            if (box->date().isValid())
                model->setData(index, box->date(), Qt::EditRole);
            else if (box->text().isEmpty())
                model->setData(index, QVariant(), Qt::EditRole);
        } else if (auto *box = qobject_cast<CurrencyEdit *>(editor)) {
            model->setData(index, QVariant::fromValue(box->value()), Qt::EditRole);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    });
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Only the editor remembered by createEditor clears the shared state; the guard is deleted
    // through its QPointer, which is null when no date editor made one.
    if (editor == m_editor) {
        delete m_leaveGuard;
        m_editor.clear();
        m_editedIndex = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::dropEditor()
{
    // Only closeEditor is emitted, never commitData, so the view closes the editor without taking
    // its text.
    if (m_editor)
        Q_EMIT closeEditor(m_editor, QAbstractItemDelegate::NoHint);
}

bool GridDelegate::holdsUnreadableDate() const
{
    const auto *box = qobject_cast<const DateEdit *>(m_editor.data());
    return box && !box->text().isEmpty() && !box->date().isValid();
}

void GridDelegate::guardUnreadableDate()
{
    // Keys and clicks anywhere else in the editor's window must not take the cell out of edit
    // while its text names no date.
    delete m_leaveGuard;
    // The filter sees every object's events in the application. It acts only on key presses and
    // mouse presses in the editor's own window, outside the editor and its children, and only
    // while the editor holds an unreadable date.
    m_leaveGuard = new EventGuard([this](QObject *watched, QEvent *event) {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !holdsUnreadableDate() || widget->window() != m_editor->window() || widget == m_editor
            || m_editor->isAncestorOf(widget))
            return false;
        // Returning true swallows the key or click, and the focus goes back to the date editor.
        m_editor->setFocus(Qt::OtherFocusReason);
        QApplication::beep();
        return true;
    }, this);
    // The guard is installed on the application because clicks on other widgets never reach the
    // editor's own filter.
    qApp->installEventFilter(m_leaveGuard);
}

bool GridDelegate::keepsUnreadableDate(QObject *watched, QEvent *event) const
{
    if (watched != m_editor || event->type() != QEvent::KeyPress || !holdsUnreadableDate())
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // These are the keys the base class eventFilter uses to commit and close the editor; Escape is
    // left through, so it can still cancel.
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    QApplication::beep();
    return true;
}

bool GridDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Escape still cancels an edit whose date is unreadable; the keys that end it are refused,
    // and losing the focus (to another window too) leaves the cell in edit.
    if (keepsUnreadableDate(watched, event))
        return true;
    // Returning false without calling the base class skips its focus-out handling, which would
    // otherwise close the editor.
    if (watched == m_editor && event->type() == QEvent::FocusOut && holdsUnreadableDate())
        return false;
    return ErrorHandler::run([&]() -> bool {
        if (event->type() == QEvent::KeyPress && watched == m_editor
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_editedIndex.isValid()) {
            // The cell's changes were already committed one by one while the user typed, so Escape
            // writes back the value the cell had when the editor opened. The base class then
            // closes the editor.
            auto *model = const_cast<QAbstractItemModel *>(m_editedIndex.model());
            model->setData(m_editedIndex, m_originalValue, Qt::EditRole);
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }, false);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QWidget *view = option->widget;
    const QWidget *focus = QApplication::focusWidget();
    // When the keyboard focus is neither in the view nor in one of its children, State_Active is
    // cleared, so the row is drawn in the inactive selection colours.
    if (view && focus != view && !(focus && view->isAncestorOf(focus)))
        option->state &= ~QStyle::State_Active;
}

bool GridDelegate::isCheckCell(const QModelIndex &index)
{
    // A cell counts as a yes/no cell only when it has a check state and no display text.
    return index.data(Qt::CheckStateRole).isValid() && index.data(Qt::DisplayRole).toString().isEmpty();
}

QRect GridDelegate::checkRect(const QStyleOptionViewItem &option)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
    // The box is the style's indicator size centred in the cell; painting and mouse hit-testing
    // both use this same rectangle.
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The style's own focus frame shows only after a key moved the focus, and not on every
    // style; ours always marks the cell that typing goes to.
    QStyleOptionViewItem plain = option;
    // The style's focus rectangle is suppressed here; the original state still decides whether our
    // dotted frame is drawn.
    plain.state &= ~QStyle::State_HasFocus;
    if (isCheckCell(index))
        paintCheckCell(painter, plain, index);
    else
        QStyledItemDelegate::paint(painter, plain, index);
    if (option.state & QStyle::State_HasFocus)
        paintFocusFrame(painter, option);
}

void GridDelegate::paintFocusFrame(QPainter *painter, const QStyleOptionViewItem &option)
{
    // A selected cell uses the highlighted-text colour so that the dots stand out against the
    // selection background.
    const QPalette::ColorRole role = option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Active, role), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    // A 1-pixel pen outline draws one pixel past width and height, so the rect is shrunk first. A
    // cell at (0,0) sized 100×20 gets a frame covering x 1..98 and y 1..18, inside the cell.
    painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
    painter->restore();
}

void GridDelegate::paintCheckCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const Qt::CheckState state = cell.checkState;
    // The check-indicator feature is removed so the style paints only the background and
    // selection, without its own check box at the side.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);

    QStyleOptionViewItem box = cell;
    box.rect = checkRect(option);
    // The focus flag is cleared so the style draws no focus look on the box itself.
    box.state = box.state & ~QStyle::State_HasFocus;
    box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    return ErrorHandler::run([&]() -> bool {
        if (!isCheckCell(index))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The release toggles only for the left button, only when the press began on the
            // already-focused cell, and only inside the box. So the first click on another cell
            // just moves the focus.
            if (mouse->button() != Qt::LeftButton || !m_pressedOnCurrent
                || !checkRect(option).contains(mouse->position().toPoint()))
                return false;
            break;
        }
        case QEvent::MouseButtonDblClick:
            // A double click is consumed, so it neither opens an editor nor toggles the box a
            // second time.
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The new state is the opposite of the current one: Checked becomes Unchecked, and any
        // other state becomes Checked.
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }, false);
}
