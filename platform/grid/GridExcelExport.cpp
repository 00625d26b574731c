#include "GridExcelExport.h"

#include "GridExport.h"
#include "XlsWriter.h"

#include "DbError.h"

#include <algorithm>

namespace {

constexpr int MinColumnWidth = 8;
constexpr int MaxColumnWidth = 60;
constexpr XlsWriter::Style Bold{.bold = true};

QList<int> columnWidths(const GridExport &view)
{
    QList<int> widths;
    for (const QString &caption : view.captions)
        widths.append(std::max(MinColumnWidth, int(caption.size()) + 2));
    for (const GridExportRow &row : view.rows) {
        for (int i = 0; i < row.cells.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], int(row.cells[i].text.size()) + 2);
    }
    for (int &width : widths)
        width = std::min(width, MaxColumnWidth);
    return widths;
}

void writeCell(XlsWriter &book, int row, int column, const GridExportCell &cell)
{
    const QVariant &value = cell.value;
    if (value.metaType() == QMetaType::fromType<QDate>()) {
        const QDate date = value.toDate();
        // Serial numbers before March 1900 name the wrong day; such a date keeps its text.
        if (date >= QDate(1900, 3, 1))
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

class SheetFiller
{
public:
    SheetFiller(XlsWriter &book, const GridExport &view) : m_book(book), m_view(view), m_widths(columnWidths(view)) {}

    void add(const GridExportRow &row)
    {
        if (m_row == XlsWriter::MaxRows)
            startSheet();
        if (row.groupLevel >= 0) {
            m_book.writeText(m_row, 0, row.groupText, {.bold = true, .indent = std::min(row.groupLevel, 15)});
        } else {
            const int columns = std::min<int>(int(row.cells.size()), XlsWriter::MaxColumns);
            for (int i = 0; i < columns; ++i)
                writeCell(m_book, m_row, i, row.cells[i]);
        }
        ++m_row;
    }

    void startSheet()
    {
        m_book.addSheet(QStringLiteral("Лист%1").arg(m_book.sheetCount() + 1));
        const int columns = std::min<int>(int(m_view.captions.size()), XlsWriter::MaxColumns);
        for (int i = 0; i < columns; ++i) {
            m_book.setColumnWidth(i, m_widths[i]);
            m_book.writeText(0, i, m_view.captions[i], Bold);
        }
        m_row = 1;
    }

private:
    XlsWriter &m_book;
    const GridExport &m_view;
    QList<int> m_widths;
    int m_row = 0;
};

} // namespace

QString GridExcelExport::xlsFileName(const QString &fileName)
{
    const qsizetype nameStart = fileName.lastIndexOf(u'/') + 1;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot >= nameStart ? fileName.left(dot) : fileName;
    return base + QStringLiteral(".xls");
}

void GridExcelExport::write(const QString &fileName, const GridExport &view)
{
    XlsWriter book;
    SheetFiller filler(book, view);
    filler.startSheet();
    for (const GridExportRow &row : view.rows)
        filler.add(row);
    const QString xlsName = xlsFileName(fileName);
    QString reason;
    if (!book.save(xlsName, &reason))
        throw db::DbError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(xlsName, reason));
}
