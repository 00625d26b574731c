/*
 * Turns a grid's flattened view into a workbook file. write() resolves the ".xls" name, opens an
 * XlsWriter and passes every row through a SheetFiller. The filler starts the first sheet, writes
 * each row in turn, and sets the column widths only after the last row, once they are known. Typed
 * values become typed cells through writeCell; other cells become their text. A view held in
 * memory is wrapped as a stream so both overloads share one path, and a failed save surfaces as a
 * db::DbError naming the file.
 */
#include "GridExcelExport.h"

#include "GridExport.h"
#include "XlsWriter.h"

#include "DbError.h"

#include <algorithm>

namespace {

// Bounds for a column's width: every width starts at no less than the minimum and is cut to the
// maximum only when set, so a long text widens its column up to the cap.
constexpr int MinColumnWidth = 8;
constexpr int MaxColumnWidth = 60;
constexpr XlsWriter::Style Bold{.bold = true};

// A cell with empty text and no typed value writes nothing and stays blank; amounts go out as
// doubles, dates as date cells and yes/no values as logical cells.
void writeCell(XlsWriter &book, int row, int column, const GridExportCell &cell)
{
    const QVariant &value = cell.value;
    if (value.metaType() == QMetaType::fromType<QDate>()) {
        const QDate date = value.toDate();
        // A date that no serial number names keeps the text the grid shows.
        if (XlsWriter::hasSerialNumber(date))
            book.writeDate(row, column, date);
        else if (!cell.text.isEmpty())
            book.writeText(row, column, cell.text);
    } else if (value.metaType() == QMetaType::fromType<db::Currency>()) {
        book.writeNumber(row, column, value.value<db::Currency>().toDouble());
    } else if (value.metaType() == QMetaType::fromType<bool>()) {
        book.writeBoolean(row, column, value.toBool());
    } else if (!cell.text.isEmpty()) {
        book.writeText(row, column, cell.text);
    }
}

// Writes the rows as they come, a new sheet under the header row whenever one is full; the
// columns' widths follow the longest text of the whole view and are set on every sheet at the end.
class SheetFiller
{
public:
    // Each width starts at the caption's length plus two, but never below the minimum: a 3-letter
    // caption gives 8, a 10-letter one gives 12.
    SheetFiller(XlsWriter &book, const QStringList &captions) : m_book(book), m_captions(captions)
    {
        for (const QString &caption : captions)
            m_widths.append(std::max(MinColumnWidth, int(caption.size()) + 2));
    }

    void add(const GridExportRow &row)
    {
        // A full sheet triggers a new one whose header takes row 0, so this row lands at row 1 of
        // the next sheet; startSheet must have run once before the first add, as write() does.
        if (m_row == XlsWriter::MaxRows)
            startSheet();
        if (row.groupLevel >= 0) {
            // The indent is clamped at 15, so deeper groups all share the largest indent; a group
            // row has one cell and widens no column.
            m_book.writeText(m_row, 0, row.groupText, {.bold = true, .indent = std::min(row.groupLevel, 15)});
        } else {
            const int columns = std::min<int>(int(row.cells.size()), XlsWriter::MaxColumns);
            for (int i = 0; i < columns; ++i) {
                writeCell(m_book, m_row, i, row.cells[i]);
                // Cells beyond the captions are still written but widen nothing, since widths are
                // kept for captions only.
                if (i < m_widths.size())
                    m_widths[i] = std::max(m_widths[i], int(row.cells[i].text.size()) + 2);
            }
        }
        ++m_row;
    }

    void startSheet()
    {
        // Sheets are named by the current count plus one, so the second sheet gets suffix 2; the
        // header fills row 0 up to the writer's column limit.
        m_book.addSheet(QStringLiteral("Лист%1").arg(m_book.sheetCount() + 1));
        const int columns = std::min<int>(int(m_captions.size()), XlsWriter::MaxColumns);
        for (int i = 0; i < columns; ++i)
            m_book.writeText(0, i, m_captions[i], Bold);
        m_row = 1;
    }

    void setWidths()
    {
        const int columns = std::min<int>(int(m_captions.size()), XlsWriter::MaxColumns);
        for (int sheet = 0; sheet < m_book.sheetCount(); ++sheet)
            for (int i = 0; i < columns; ++i)
                m_book.setColumnWidth(sheet, i, std::min(m_widths[i], MaxColumnWidth));
    }

private:
    XlsWriter &m_book;
    // Refers to the caller's list, which must outlive the filler; write() keeps the view alive for
    // its whole run.
    const QStringList &m_captions;
    QList<int> m_widths;
    int m_row = 0;
};

} // namespace

QString GridExcelExport::xlsFileName(const QString &fileName)
{
    // Example: "out.d/Report" gives nameStart 6 and dot 3; that dot lies in a folder name, so the
    // whole name gets ".xls" and the result is "out.d/Report.xls". By contrast, "a/b.txt" gives
    // "a/b.xls".
    const qsizetype nameStart = fileName.lastIndexOf(u'/') + 1;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot >= nameStart ? fileName.left(dot) : fileName;
    return base + QStringLiteral(".xls");
}

void GridExcelExport::write(const QString &fileName, const GridExport &view)
{
    // The stream captures the view by reference and is used only within this call.
    write(fileName, GridExportStream{view.captions, [&view](const GridExportStream::RowVisitor &visit) {
                                         for (const GridExportRow &row : view.rows)
                                             visit(row);
                                     }});
}

void GridExcelExport::write(const QString &fileName, const GridExportStream &view)
{
    const QString xlsName = xlsFileName(fileName);
    XlsWriter book(xlsName);
    SheetFiller filler(book, view.captions);
    // The header must be on the first sheet before any row, otherwise the first row would be
    // written at row 0.
    filler.startSheet();
    view.forEachRow([&filler](const GridExportRow &row) { filler.add(row); });
    filler.setWidths();
    QString reason;
    // Nothing is thrown before the save; the writer's reason text goes into the message.
    if (!book.save(&reason))
        throw db::DbError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(xlsName, reason));
}
