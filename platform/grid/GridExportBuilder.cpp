#include "GridExportBuilder.h"

#include "DataSource.h"
#include "GridModel.h"
#include "GridSortProxy.h"
#include "GroupingProxyModel.h"
#include "Value.h"

#include <QAbstractProxyModel>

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

GridExportCell GridExportBuilder::recordCell(const GridModel *model, int row, int column)
{
    GridExportCell cell;
    const int field = model->fieldOfColumn(column);
    if (field < 0)
        return cell;
    if (model->columns().at(column).editor == GridColumn::Editor::Lookup) {
        cell.text = model->index(row, column).data().toString();
        return cell;
    }
    const db::DataSet *data = model->dataSource()->dataSet();
    const db::FieldType type = data->fieldDefs().at(field).type;
    const db::Value value = data->valueAt(row, field);
    switch (type) {
    case db::FieldType::Boolean:
        cell.text = GridModel::yesNoText(value.toBoolean());
        cell.value = value.toBoolean();
        return cell;
    case db::FieldType::Currency:
        if (!value.isNull())
            cell.value = QVariant::fromValue(value.toCurrency());
        break;
    case db::FieldType::Date:
        if (!value.isNull())
            cell.value = value.toDate();
        break;
    default:
        break;
    }
    cell.text = db::DataSource::displayText(value, type);
    return cell;
}

GridExport GridExportBuilder::build(const QHeaderView *header, const QList<GridColumn> &columns,
                                    const QAbstractItemModel *plainRecords, const QAbstractItemModel *sortedRecords,
                                    const GroupingProxyModel *groups)
{
    const GridExportStream view = stream(header, columns, plainRecords, sortedRecords, groups);
    GridExport result;
    result.captions = view.captions;
    view.forEachRow([&result](const GridExportRow &row) { result.rows << row; });
    return result;
}

GridExportStream GridExportBuilder::stream(const QHeaderView *header, const QList<GridColumn> &columns,
                                           const QAbstractItemModel *plainRecords,
                                           const QAbstractItemModel *sortedRecords, const GroupingProxyModel *groups)
{
    GridExportStream result;
    const QList<int> shown = exportedColumns(header, columns);
    for (int column : shown)
        result.captions << columns.at(column).caption;
    result.forEachRow = [=](const GridExportStream::RowVisitor &visit) {
        const auto *model = qobject_cast<const GridModel *>(plainRecords);
        GridExportRow line;
        const auto record = [&](int row) {
            line.groupLevel = -1;
            line.groupText.clear();
            line.cells.clear();
            for (int column : shown)
                line.cells << (model ? recordCell(model, row, column)
                                     : cell(plainRecords->index(row, column), columns.at(column)));
            visit(line);
        };
        if (!groups || !sortedRecords || (model && !model->dataSource())) {
            for (int row = 0; row < plainRecords->rowCount(); ++row)
                record(row);
            return;
        }
        // The records in the order shown, by their row in the plain model.
        std::vector<int> records;
        if (const auto *sort = qobject_cast<const GridSortProxy *>(sortedRecords)) {
            records = sort->sourceRows();
        } else {
            const auto *proxy = qobject_cast<const QAbstractProxyModel *>(sortedRecords);
            for (int row = 0; row < sortedRecords->rowCount(); ++row)
                records.push_back(proxy ? proxy->mapToSource(sortedRecords->index(row, 0)).row() : row);
        }
        groups->forEachRowExpanded([&](int level, const QString &text, int sortedRow) {
            if (level < 0) {
                record(records[size_t(sortedRow)]);
                return;
            }
            line.groupLevel = level;
            line.groupText = text;
            line.cells.clear();
            visit(line);
        });
    };
    return result;
}
