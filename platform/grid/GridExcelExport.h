#pragma once

#include <QString>

struct GridExport;
struct GridExportStream;

/// Writes a grid's view as an Excel 97-2003 workbook: a bold header row with the captions,
/// each group row as one bold text cell indented by its level, and the records with dates
/// as date cells, amounts as numbers and yes/no as logical values. A view longer than a
/// sheet holds goes on in further sheets, each under the header row.
class GridExcelExport
{
public:
    /// Writes to `fileName` with its extension replaced by "xls" (or "xls" added), replacing
    /// any file of that name. Throws db::DbError when the file cannot be written.
    static void write(const QString &fileName, const GridExport &view);
    /// The same from a stream, whose rows are read once and not kept.
    static void write(const QString &fileName, const GridExportStream &view);

    /// "Report.txt" -> "Report.xls", "Report" -> "Report.xls".
    static QString xlsFileName(const QString &fileName);
};
