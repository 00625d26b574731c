/*
 * Builds a grid's export view from its header, columns and models. exportedColumns fixes the
 * columns and captions. stream() returns a callback that, each time it runs, walks the records in
 * model order or, with both proxies present, in the grouping proxy's expanded order. recordCell
 * turns each record's field into text plus a typed value, and build() runs the stream once and
 * copies every row into a list.
 */
#include "GridExportBuilder.h"

#include "DataSource.h"
#include "GridModel.h"
#include "GridSortProxy.h"
#include "GroupingProxyModel.h"
#include "Value.h"

#include <QHeaderView>

QList<int> GridExportBuilder::exportedColumns(const QHeaderView *header, const QList<GridColumn> &columns)
{
    QList<int> result;
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walks visual positions so the export keeps the user's column order; logical indexes
        // outside the column list are dropped.
        const int column = header->logicalIndex(visual);
        if (column >= 0 && column < columns.size() && columns.at(column).visible)
            result << column;
    }
    return result;
}

GridExportCell GridExportBuilder::recordCell(const GridModel *model, int row, int column)
{
    GridExportCell cell;
    const int field = model->fieldOfColumn(column);
    if (field < 0)
        return cell;
    // Lookup columns take the text the model shows for the list entry and carry no typed value, so
    // they export as text.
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
        // Returns before the shared text step: a yes/no cell's text is the localized yes or no
        // word, not the data source's display text.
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
    // Null amounts and dates keep an invalid value, so writeCell falls back to this display text.
    cell.text = db::DataSource::displayText(value, type);
    return cell;
}

GridExport GridExportBuilder::build(const QHeaderView *header, const QList<GridColumn> &columns,
                                    const GridModel *records, const GridSortProxy *sorted,
                                    const GroupingProxyModel *groups)
{
    const GridExportStream view = stream(header, columns, records, sorted, groups);
    GridExport result;
    result.captions = view.captions;
    // Copies each row, because the stream reuses one row object between visits.
    view.forEachRow([&result](const GridExportRow &row) { result.rows << row; });
    return result;
}

GridExportStream GridExportBuilder::stream(const QHeaderView *header, const QList<GridColumn> &columns,
                                           const GridModel *records, const GridSortProxy *sorted,
                                           const GroupingProxyModel *groups)
{
    GridExportStream result;
    const QList<int> shown = exportedColumns(header, columns);
    for (int column : shown)
        result.captions << columns.at(column).caption;
    // Captures the column list and model pointers by value; the row object below is reused for
    // every visit, so a visitor that keeps rows must copy them.
    result.forEachRow = [=](const GridExportStream::RowVisitor &visit) {
        GridExportRow line;
        const auto record = [&](int row) {
            line.groupLevel = -1;
            line.groupText.clear();
            line.cells.clear();
            for (int column : shown)
                line.cells << recordCell(records, row, column);
            visit(line);
        };
        // Without both proxies, or without a data source, records go out in model order with no
        // group rows.
        if (!groups || !sorted || !records->dataSource()) {
            for (int row = 0; row < records->rowCount(); ++row)
                record(row);
            return;
        }
        // The records in the order shown, by their row in the grid's model.
        const std::vector<int> &order = sorted->sourceRows();
        groups->forEachRowExpanded([&](int level, const QString &text, int sortedRow) {
            if (level < 0) {
                // sortedRow indexes the sorted order; order maps it back to the model row that
                // recordCell reads.
                record(order[size_t(sortedRow)]);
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
