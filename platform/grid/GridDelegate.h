#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>

/// Draws and edits the cells of a DataGrid.
///
/// A text editor hands each change to the record at once, as a data-aware editor does, so that
/// a navigator's Post saves what the editor shows; Escape in the editor puts back the value the
/// cell had when the editor opened. Lookup cells are edited in a LookupComboBox, date cells in a
/// DateEdit and amount cells in a CurrencyEdit that takes negative amounts; a text editor stays
/// inside its cell and scrolls a longer text. While a date editor holds a text that names no
/// date, the cell stays in edit with that text: keys and clicks that would leave it are
/// refused with a beep until the user corrects the text or cancels with Escape. Yes/no cells
/// show a check box centred in the cell, which a click ticks only in the focused cell: the
/// first click on another cell just focuses it.
/// The focused row of a grid that does not have the keyboard focus is drawn in the inactive
/// selection colours, so that only one grid of a window looks active; in the grid that has it,
/// a dotted frame marks the focused cell.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(QObject *parent = nullptr);

    /// Whether the mouse button now down was pressed on the cell that had the focus.
    void setPressedOnCurrent(bool on) { m_pressedOnCurrent = on; }

    /// Closes an open editor without writing its text anywhere (after the record was cancelled).
    void dropEditor();
    bool isEditing() const { return !m_editor.isNull(); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createTypedEditor(QWidget *parent, const QModelIndex &index) const;
    QWidget *createDefaultEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool holdsUnreadableDate() const;
    void guardUnreadableDate();
    bool keepsUnreadableDate(QObject *watched, QEvent *event) const;
    void paintCheckCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    static void paintFocusFrame(QPainter *painter, const QStyleOptionViewItem &option);
    static bool isCheckCell(const QModelIndex &index);
    static QRect checkRect(const QStyleOptionViewItem &option);

    bool m_pressedOnCurrent = false;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editedIndex;
    mutable QVariant m_originalValue;
    mutable QPointer<QObject> m_leaveGuard;
};
