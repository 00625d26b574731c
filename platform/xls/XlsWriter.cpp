#include "XlsWriter.h"

#include "CompoundFile.h"
#include "LittleEndian.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>

using namespace LittleEndian;

namespace {

// Record types.
constexpr quint16 RecBof = 0x0809;
constexpr quint16 RecEof = 0x000A;
constexpr quint16 RecCodePage = 0x0042;
constexpr quint16 RecWindow1 = 0x003D;
constexpr quint16 RecDateMode = 0x0022;
constexpr quint16 RecFont = 0x0031;
constexpr quint16 RecXf = 0x00E0;
constexpr quint16 RecStyle = 0x0293;
constexpr quint16 RecBoundSheet = 0x0085;
constexpr quint16 RecSst = 0x00FC;
constexpr quint16 RecContinue = 0x003C;
constexpr quint16 RecColInfo = 0x007D;
constexpr quint16 RecDimensions = 0x0200;
constexpr quint16 RecLabelSst = 0x00FD;
constexpr quint16 RecNumber = 0x0203;
constexpr quint16 RecBoolErr = 0x0205;
constexpr quint16 RecWindow2 = 0x023E;

constexpr int MaxRecordData = 8224;
constexpr quint16 FirstCellXf = 15;
constexpr quint16 BuiltInDateFormat = 14;
constexpr quint16 BoldFont = 5; // font index 4 does not exist, so the fifth FONT record is 5

void putRecord(QByteArray &out, quint16 type, const QByteArray &data)
{
    putU16(out, type);
    putU16(out, quint16(data.size()));
    out.append(data);
}

// Length byte, flags byte (UTF-16), characters.
QByteArray shortString(const QString &text)
{
    QByteArray out;
    putU8(out, quint8(text.size()));
    putU8(out, 0x01);
    putUtf16(out, text);
    return out;
}

QByteArray bof(quint16 substreamType)
{
    QByteArray data;
    putU16(data, 0x0600);
    putU16(data, substreamType);
    putU16(data, 0x0DBB); // build
    putU16(data, 0x07CC); // year
    putU32(data, 0x00000041);
    putU32(data, 0x00000006);
    return data;
}

QByteArray font(bool bold)
{
    QByteArray data;
    putU16(data, 200); // 10 points in twips
    putU16(data, bold ? 0x0001 : 0); // the old bold bit, which some readers still go by
    putU16(data, 0x7FFF);
    putU16(data, bold ? 700 : 400);
    putU16(data, 0);
    putU8(data, 0); // underline
    putU8(data, 0); // family
    putU8(data, 1); // default character set
    putU8(data, 0);
    data.append(shortString(QStringLiteral("Arial")));
    return data;
}

QByteArray xf(quint16 fontIndex, quint16 format, bool style, quint8 indent, quint8 usedAttributes)
{
    QByteArray data;
    putU16(data, fontIndex);
    putU16(data, format);
    putU16(data, style ? 0xFFF5 : 0x0001);
    putU8(data, indent > 0 ? 0x21 : 0x20); // bottom aligned; left when indented
    putU8(data, 0);
    putU8(data, indent);
    putU8(data, usedAttributes);
    putU32(data, 0);
    putU32(data, 0);
    putU16(data, 0x20C0); // automatic pattern colours
    return data;
}

} // namespace

void XlsWriter::addSheet(const QString &name)
{
    m_sheets.append(Sheet{name.left(31), {}, {}});
}

XlsWriter::Sheet &XlsWriter::current()
{
    if (m_sheets.isEmpty())
        addSheet(QStringLiteral("Лист1"));
    return m_sheets.last();
}

void XlsWriter::setColumnWidth(int column, int characters)
{
    current();
    setColumnWidth(int(m_sheets.size()) - 1, column, characters);
}

void XlsWriter::setColumnWidth(int sheet, int column, int characters)
{
    Q_ASSERT(sheet >= 0 && sheet < m_sheets.size() && column >= 0 && column < MaxColumns);
    m_sheets[sheet].widths.append({column, std::clamp(characters, 1, 255) * 256});
}

void XlsWriter::addCell(int row, int column, CellType type, double number, quint16 xf)
{
    Q_ASSERT(row >= 0 && row < MaxRows && column >= 0 && column < MaxColumns);
    current().cells.append(Cell{quint16(row), quint16(column), xf, type, number});
}

quint16 XlsWriter::xfIndex(Style style, bool date)
{
    const quint32 key = (style.bold ? 1u : 0u) | quint32(std::clamp(style.indent, 0, 15)) << 1 | (date ? 1u : 0u) << 5;
    if (key == 0)
        return FirstCellXf;
    qsizetype i = m_formats.indexOf(key);
    if (i < 0) {
        m_formats.append(key);
        i = m_formats.size() - 1;
    }
    return quint16(FirstCellXf + 1 + i);
}

void XlsWriter::writeText(int row, int column, const QString &text, Style style)
{
    auto found = m_stringIndex.constFind(text);
    int index;
    if (found != m_stringIndex.constEnd()) {
        index = *found;
    } else {
        index = int(m_strings.size());
        m_strings.append(text);
        m_stringIndex.insert(text, index);
    }
    ++m_stringReferences;
    addCell(row, column, CellType::Text, index, xfIndex(style, false));
}

void XlsWriter::writeNumber(int row, int column, double value, Style style)
{
    addCell(row, column, CellType::Number, value, xfIndex(style, false));
}

void XlsWriter::writeDate(int row, int column, QDate date, Style style)
{
    // The 1900 date system counts a 29 February 1900 that never was, so serial numbers
    // before March 1900 do not name the date they seem to.
    if (!date.isValid() || date < QDate(1900, 3, 1)) {
        writeText(row, column, date.isValid() ? date.toString(Qt::ISODate) : QString(), style);
        return;
    }
    addCell(row, column, CellType::Number, double(QDate(1899, 12, 30).daysTo(date)), xfIndex(style, true));
}

void XlsWriter::writeBoolean(int row, int column, bool value, Style style)
{
    addCell(row, column, CellType::Boolean, value ? 1 : 0, xfIndex(style, false));
}

QByteArray XlsWriter::globals(const QList<quint32> &sheetOffsets) const
{
    QByteArray out;
    putRecord(out, RecBof, bof(0x0005));
    QByteArray data;
    putU16(data, 1200);
    putRecord(out, RecCodePage, data);
    data.clear();
    for (quint16 v : {0, 0, 12000, 8000, 0x38, 0, 0, 1, 600})
        putU16(data, v);
    putRecord(out, RecWindow1, data);
    data.clear();
    putU16(data, 0);
    putRecord(out, RecDateMode, data);
    for (int i = 0; i < 5; ++i)
        putRecord(out, RecFont, font(i == 4));
    putRecord(out, RecXf, xf(0, 0, true, 0, 0));
    for (int i = 1; i < FirstCellXf; ++i)
        putRecord(out, RecXf, xf(0, 0, true, 0, 0xF4));
    putRecord(out, RecXf, xf(0, 0, false, 0, 0));
    for (quint32 key : m_formats) {
        const bool bold = key & 1;
        const quint8 indent = quint8((key >> 1) & 0x0F);
        const bool date = key & 0x20;
        const quint8 used = (date ? 0x04 : 0) | (bold ? 0x08 : 0) | (indent ? 0x10 : 0);
        putRecord(out, RecXf, xf(bold ? BoldFont : 0, date ? BuiltInDateFormat : 0, false, indent, used));
    }
    data.clear();
    putU16(data, 0x8000);
    putU8(data, 0);
    putU8(data, 0xFF);
    putRecord(out, RecStyle, data);
    for (int i = 0; i < m_sheets.size(); ++i) {
        data.clear();
        putU32(data, sheetOffsets.value(i));
        putU8(data, 0);
        putU8(data, 0);
        data.append(shortString(m_sheets[i].name));
        putRecord(out, RecBoundSheet, data);
    }
    if (!m_strings.isEmpty())
        out.append(sharedStrings());
    putRecord(out, RecEof, {});
    return out;
}

// The table of shared strings, continued in CONTINUE records. A string's header never parts
// from its first character; a string split across records goes on after a repeated flags byte.
QByteArray XlsWriter::sharedStrings() const
{
    QByteArray out;
    QByteArray record;
    quint16 type = RecSst;
    putU32(record, quint32(m_stringReferences));
    putU32(record, quint32(m_strings.size()));
    auto flush = [&] {
        putRecord(out, type, record);
        record.clear();
        type = RecContinue;
    };
    for (const QString &text : m_strings) {
        const int headerAndFirst = 3 + (text.isEmpty() ? 0 : 2);
        if (record.size() + headerAndFirst > MaxRecordData)
            flush();
        putU16(record, quint16(text.size()));
        putU8(record, 0x01);
        QStringView rest(text);
        while (!rest.isEmpty()) {
            const qsizetype fits = std::min<qsizetype>(rest.size(), (MaxRecordData - record.size()) / 2);
            putUtf16(record, rest.first(fits));
            rest = rest.sliced(fits);
            if (!rest.isEmpty()) {
                flush();
                putU8(record, 0x01);
            }
        }
    }
    flush();
    return out;
}

QByteArray XlsWriter::sheetStream(const Sheet &sheet, bool first) const
{
    // Cells go out row by row; a sheet written in that order already needs no sorted copy.
    const auto before = [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    QList<Cell> sortedCopy;
    if (!std::is_sorted(sheet.cells.begin(), sheet.cells.end(), before)) {
        sortedCopy = sheet.cells;
        std::stable_sort(sortedCopy.begin(), sortedCopy.end(), before);
    }
    const QList<Cell> &cells = sortedCopy.isEmpty() ? sheet.cells : sortedCopy;

    QByteArray out;
    putRecord(out, RecBof, bof(0x0010));
    for (const auto &[column, width] : sheet.widths) {
        QByteArray data;
        for (quint16 v : {quint16(column), quint16(column), quint16(width), FirstCellXf, quint16(0), quint16(0)})
            putU16(data, v);
        putRecord(out, RecColInfo, data);
    }

    QByteArray data;
    int lastColumn = -1;
    for (const Cell &cell : cells)
        lastColumn = std::max(lastColumn, int(cell.column));
    putU32(data, 0);
    putU32(data, cells.isEmpty() ? 0 : quint32(cells.last().row) + 1);
    putU16(data, 0);
    putU16(data, quint16(lastColumn + 1));
    putU16(data, 0);
    putRecord(out, RecDimensions, data);

    for (qsizetype i = 0; i < cells.size(); ++i) {
        const Cell &cell = cells[i];
        // A cell written twice keeps its last value.
        if (i + 1 < cells.size() && cells[i + 1].row == cell.row && cells[i + 1].column == cell.column)
            continue;
        data.clear();
        putU16(data, cell.row);
        putU16(data, cell.column);
        putU16(data, cell.xf);
        switch (cell.type) {
        case CellType::Text:
            putU32(data, quint32(cell.number));
            putRecord(out, RecLabelSst, data);
            break;
        case CellType::Number:
            putDouble(data, cell.number);
            putRecord(out, RecNumber, data);
            break;
        case CellType::Boolean:
            putU8(data, cell.number != 0 ? 1 : 0);
            putU8(data, 0);
            putRecord(out, RecBoolErr, data);
            break;
        }
    }

    data.clear();
    putU16(data, first ? 0x06B6 : 0x00B6); // only the first sheet is selected
    putU16(data, 0);
    putU16(data, 0);
    putU32(data, 0x40);
    putU16(data, 0);
    putU16(data, 0);
    putU32(data, 0);
    putRecord(out, RecWindow2, data);
    putRecord(out, RecEof, {});
    return out;
}

QList<QByteArray> XlsWriter::streamParts() const
{
    QList<QByteArray> parts{QByteArray()};
    for (int i = 0; i < m_sheets.size(); ++i)
        parts.append(sheetStream(m_sheets[i], i == 0));
    // The globals' size does not depend on the offsets they hold.
    const qsizetype globalsSize = globals(QList<quint32>(m_sheets.size(), 0)).size();
    QList<quint32> offsets;
    qsizetype offset = globalsSize;
    for (int i = 1; i < parts.size(); ++i) {
        offsets.append(quint32(offset));
        offset += parts[i].size();
    }
    parts[0] = globals(offsets);
    return parts;
}

bool XlsWriter::save(const QString &fileName, QString *error) const
{
    if (m_sheets.isEmpty()) {
        XlsWriter withSheet = *this;
        withSheet.current();
        return withSheet.save(fileName, error);
    }
    // Written part by part, without a copy of the whole file in memory.
    const QList<QByteArray> parts = streamParts();
    qint64 streamSize = 0;
    for (const QByteArray &part : parts)
        streamSize += part.size();
    QSaveFile file(fileName);
    errno = 0;
    bool written = file.open(QIODevice::WriteOnly);
    const auto put = [&file, &written](const QByteArray &bytes) {
        written = written && file.write(bytes) == bytes.size();
    };
    put(CompoundFile::head(streamSize));
    for (const QByteArray &part : parts)
        put(part);
    put(CompoundFile::padding(streamSize));
    put(CompoundFile::tail(streamSize));
    const bool saved = written && file.commit();
    const int code = errno; // before anything else can overwrite it
    if (saved)
        return true;
    if (error)
        *error = failureReason(code, fileName, streamSize);
    return false;
}

QString XlsWriter::reasonText(int code)
{
    switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("нет прав на запись в эту папку или в этот файл");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("на диске не хватает места");
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return QStringLiteral("файл занят другой программой");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("папка не найдена");
    case EISDIR:
        return QStringLiteral("под этим именем уже есть папка");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EIO:
        return QStringLiteral("ошибка чтения или записи диска");
    default:
        return {};
    }
}

QString XlsWriter::failureReason(int code, const QString &fileName, qint64 size)
{
    if (const QString known = reasonText(code); !known.isEmpty())
        return known;
    // Without a telling code, the surroundings of the file tell.
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
    if (file.isDir())
        return reasonText(EISDIR);
    if (!folder.isDir())
        return reasonText(ENOENT);
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return reasonText(EACCES);
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() < size)
        return reasonText(ENOSPC);
    return QStringLiteral("ошибка файловой системы (код %1)").arg(code);
}
