#include "GridExportBuilder.h"

#include "GroupingProxyModel.h"
#include "Value.h"

#include <QHeaderView>

QList<int> GridExportBuilder::exportedColumns(const QHeaderView *header, const QList<GridColumn> &columns)
{
    QList<int> result;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column >= 0 && column < columns.size() && columns.at(column).visible)
            result << column;
    }
    return result;
}

GridExportCell GridExportBuilder::cell(const QModelIndex &index, const GridColumn &column)
{
    GridExportCell cell;
    cell.text = GroupingProxyModel::valueText(index);
    if (column.editor == GridColumn::Editor::Lookup)
        return cell;
    const QVariant value = index.data(Qt::EditRole);
    if (index.data(Qt::CheckStateRole).isValid())
        cell.value = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    else if (value.userType() == qMetaTypeId<db::Currency>())
        cell.value = value;
    else if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
        cell.value = value.toDate();
    return cell;
}

GridExport GridExportBuilder::build(const QHeaderView *header, const QList<GridColumn> &columns,
                                    const QAbstractItemModel *plainRecords, const QAbstractItemModel *sortedRecords,
                                    const GroupingProxyModel *groups)
{
    GridExport result;
    const QList<int> shown = exportedColumns(header, columns);
    for (int column : shown)
        result.captions << columns.at(column).caption;
    const auto record = [&shown, &columns](const QAbstractItemModel *model, int row) {
        GridExportRow line;
        for (int column : shown)
            line.cells << cell(model->index(row, column), columns.at(column));
        return line;
    };
    if (!groups || !sortedRecords) {
        for (int row = 0; row < plainRecords->rowCount(); ++row)
            result.rows << record(plainRecords, row);
        return result;
    }
    const QList<GroupingProxyModel::Entry> entries = groups->fullLayout();
    for (const GroupingProxyModel::Entry &entry : entries) {
        if (entry.level >= 0) {
            GridExportRow group;
            group.groupLevel = entry.level;
            group.groupText = entry.text;
            result.rows << group;
        } else {
            result.rows << record(sortedRecords, entry.sourceRow);
        }
    }
    return result;
}
