/*
 * Paints the group rows of a grouped grid across the full viewport width, on top of the cells the
 * table view has already drawn. A row counts as a group row by the grouping model's level role;
 * the level sets the indent, the expanded role chooses minus or plus, and the group text role
 * gives the elided bold caption.
 */
#include "GridTableView.h"

#include "GroupingProxyModel.h"

#include <QHeaderView>
#include <QPainter>

GridTableView::GridTableView(QWidget *parent)
    : QTableView(parent)
{
}

bool GridTableView::isGroupRow(int row) const
{
    // The validity check is needed because an invalid variant converts to 0, which on its own
    // would pass the level test for every ordinary row.
    return model() && model()->index(row, 0).data(GroupingProxyModel::GroupLevelRole).toInt() >= 0
        && model()->index(row, 0).data(GroupingProxyModel::GroupLevelRole).isValid();
}

void GridTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Group rows are drawn only when the view's model is the grouping proxy itself.
    if (!model() || !qobject_cast<const GroupingProxyModel *>(model()))
        return;
    QPainter painter(viewport());
    // rowAt gives -1 outside the rows: the first row falls back to 0, and the last falls back to
    // the model's final row when the rows end above the viewport's bottom.
    const int first = qMax(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = model()->rowCount() - 1;
    for (int row = first; row <= last; ++row)
        if (isGroupRow(row))
            paintGroupRow(painter, row);
}

void GridTableView::paintGroupRow(QPainter &painter, int row) const
{
    const QModelIndex index = model()->index(row, 0);
    const int level = index.data(GroupingProxyModel::GroupLevelRole).toInt();
    const QRect line(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
    const bool current = currentIndex().row() == row;
    painter.fillRect(line, current ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(line.bottomLeft(), line.bottomRight());

    // Example: level 2 puts the 9×9 box at x = 36 and the text at x = 50.
    const int x = 4 + level * LevelIndent;
    const QRect box(x, line.center().y() - 4, 9, 9);
    painter.setPen(palette().color(QPalette::Dark));
    painter.fillRect(box, palette().color(QPalette::Base));
    painter.drawRect(box);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
    // The horizontal stroke is always drawn; a collapsed group adds the vertical one, which turns
    // minus into plus.
    if (!index.data(GroupingProxyModel::ExpandedRole).toBool())
        painter.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);

    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().color(current ? QPalette::HighlightedText : QPalette::ButtonText));
    const QRect text = line.adjusted(x + 14, 0, -4, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(index.data(GroupingProxyModel::GroupTextRole).toString(),
                                                      Qt::ElideRight, text.width()));
}
