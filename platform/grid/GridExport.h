#pragma once

// A grid's view flattened for writing elsewhere (a workbook): the visible columns in view order
// under their captions, and every row as shown with every group expanded.

#include "Value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// value: QDate for date columns, db::Currency (QVariant::fromValue) for amount columns, bool for
// yes/no columns, invalid otherwise (then the text is written).
struct GridExportCell
{
    QString text;
    QVariant value;
};

// groupLevel >= 0: a group row (0 outermost) with its "Caption : value" text; -1: a record with one
// cell per exported column.
struct GridExportRow
{
    int groupLevel = -1;
    QString groupText;
    QList<GridExportCell> cells;
};

struct GridExport
{
    QStringList captions;
    QList<GridExportRow> rows;
};

// The same view handed over row by row, without holding its rows: `forEachRow` calls the visitor
// with each row in turn, top to bottom.
struct GridExportStream
{
    using RowVisitor = std::function<void(const GridExportRow &)>;
    QStringList captions;
    std::function<void(const RowVisitor &)> forEachRow;
};
