#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

#include "SharedStrings.h"

class QFile;

/// How a cell of an XlsWriter looks.
struct XlsCellStyle
{
    bool bold = false;
    int indent = 0; ///< in the cell's indent steps, 0..15
};

/// A workbook in the Excel 97-2003 format (.xls: BIFF8 records in a compound file), written
/// cell by cell as it is made: the sheets' cell records wait in a temporary file beside the
/// destination (one without a name where the file system allows it), and only the texts, the
/// formats and the column widths are kept in memory until save() puts the file together.
///
///     XlsWriter book(u"report.xls"_s);
///     book.addSheet(u"Лист1"_s);
///     book.writeText(0, 0, u"Сколько"_s, {.bold = true});
///     book.writeNumber(1, 0, 1500.5);
///     book.writeDate(1, 1, QDate(2024, 3, 1));
///     QString reason;
///     if (!book.save(&reason)) ...   // the file system's reason
///
/// A sheet holds rows 0..MaxRows-1 and columns 0..MaxColumns-1; more data goes on another sheet.
/// Cells are written row by row, each row left to right; a cell written again at the place of
/// the one just written replaces it.
class XlsWriter
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    using Style = XlsCellStyle;

    /// A workbook to be saved as `fileName`.
    explicit XlsWriter(const QString &fileName);
    ~XlsWriter();
    XlsWriter(const XlsWriter &) = delete;
    XlsWriter &operator=(const XlsWriter &) = delete;

    /// Appends a sheet (name up to 31 characters) and makes it the one written to.
    void addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }

    /// Width of a column of the current sheet, in characters of the default font.
    void setColumnWidth(int column, int characters);
    /// The same for any sheet made so far (0: the first).
    void setColumnWidth(int sheet, int column, int characters);

    void writeText(int row, int column, const QString &text, Style style = {});
    void writeNumber(int row, int column, double value, Style style = {});
    /// A number of days since 1899-12-30 shown as a date; a date without a true serial number
    /// (see hasSerialNumber) is written as text.
    void writeDate(int row, int column, QDate date, Style style = {});
    /// Whether a date has a serial number that names it: the 1900 date system counts a
    /// 29 February 1900 that never was, so numbers before March 1900 do not name the day they seem to.
    static bool hasSerialNumber(QDate date) { return date.isValid() && date >= QDate(1900, 3, 1); }

    void writeBoolean(int row, int column, bool value, Style style = {});

    /// Creates or replaces the file; false, with the file system's reason in `error` (in
    /// Russian, for the user), when it cannot be written (then any earlier file of that name
    /// stays as it was). Once, after the last cell.
    [[nodiscard]] bool save(QString *error = nullptr);

    /// The reason, in the user's words, that the system error `code` (an errno value) gives
    /// for a file that could not be written; an empty text for a code of no known meaning.
    static QString reasonText(int code);

private:
    static QString failureReason(int code, const QString &fileName, qint64 size);

    class ByteSink;

    enum class CellType : quint8 { Text, Number, Boolean };
    struct Cell
    {
        quint16 row;
        quint16 column;
        quint16 xf;
        CellType type;
        double number; ///< the string's index for Text, 0/1 for Boolean
    };
    struct Sheet
    {
        QString name;
        QList<QPair<int, int>> widths; ///< column, width in 1/256 of a character
        qint64 cellsStart = 0;         ///< where its cell records begin in the spool
        qint64 cellsSize = 0;
        int rows = 0;                  ///< the last row written + 1
        int lastColumn = -1;
    };

    Sheet &current();
    void addCell(int row, int column, CellType type, double number, quint16 xf);
    quint16 xfIndex(Style style, bool date);

    /// Sends the cell held back to the spool and notes where the current sheet's cells end.
    void endSheet();
    void spoolPendingCell();

    QByteArray sheetHead(const Sheet &sheet) const;
    static QByteArray sheetTail(bool first);
    void writeGlobals(ByteSink &out, const QList<quint32> &sheetOffsets) const;
    void writeSharedStrings(ByteSink &out) const;
    bool copySpool(ByteSink &out, qint64 start, qint64 size);

    QString m_fileName;
    QList<Sheet> m_sheets;
    SharedStrings m_strings;
    int m_stringReferences = 0;
    /// Cell formats after the built-in ones, as (bold, indent, date) keys.
    QList<quint32> m_formats;

    /// The cell last written, held back in case the next one takes its place.
    Cell m_pending{};
    bool m_hasPending = false;
    QByteArray m_cellRecord;
    /// The sheets' cell records, one sheet after another, until save().
    std::unique_ptr<QFile> m_spool;
    std::unique_ptr<ByteSink> m_spoolSink;
};
