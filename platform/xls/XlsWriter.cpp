/*
 * Writes an Excel workbook as binary records inside a compound file. Cells arrive row by row for
 * the current sheet. The latest one is held as pending, so a second write to the same cell
 * replaces it, and the others are encoded as records into a spool file in the target's folder.
 * Texts go into SharedStrings, and their cells carry the text number. save() closes the last sheet
 * and measures the global records with a counting ByteSink to get each sheet's offset. It then
 * writes the compound-file head, the globals, each sheet's head, its cells copied back from the
 * spool, and its tail, followed by padding and the file's tail, through a QSaveFile. The first
 * failure keeps its errno, which becomes a message for the user.
 */
#include "XlsWriter.h"

#include "CompoundFile.h"
#include "LittleEndian.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

// Shared strings are split into CONTINUE records at this data length.
constexpr int MaxRecordData = 8224;
constexpr qsizetype WriteBufferSize = 64 * 1024;
constexpr qsizetype CopyChunkSize = 256 * 1024;
// XF records 0 to 14 are style XFs, 15 is the plain cell XF, and each combination in m_formats
// follows from 16 onward.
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

// A temporary file in `folder`: one without a name where the file system allows it, so that it
// goes with its last handle even when the program ends abruptly; else a hidden one that is
// removed when closed. Null, with the system's error in `code`, when none can be made.
std::unique_ptr<QFile> openTemporaryFile(const QString &folder, const QString &name, int *code)
{
    // errno is cleared so that the checks below see only this function's errors.
    errno = 0;
#ifdef O_TMPFILE
    const int handle = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (handle >= 0) {
        auto file = std::make_unique<QFile>();
        // If QFile cannot take over the handle, the handle is closed and the named fallback below
        // is used.
        if (file->open(handle, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
            return file;
        ::close(handle);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        *code = errno;
        return nullptr;
    }
    errno = 0;
#endif
    // A hidden file in the same folder, named from the target name plus six random characters.
    auto file = std::make_unique<QTemporaryFile>(folder + u"/." + name + u".XXXXXX");
    if (file->open())
        return file;
    *code = errno;
    return nullptr;
}

} // namespace

// Bytes on their way to a device, gathered into larger writes; without a device it only counts
// them. The first failure stops the writing and keeps its errno.
class XlsWriter::ByteSink
{
public:
    explicit ByteSink(QIODevice *device = nullptr) : m_device(device) {}

    // m_size grows even without a device or after a failure, so size() gives the length the output
    // would have.
    void put(const char *data, qsizetype size)
    {
        m_size += size;
        if (!m_device || m_failed)
            return;
        // A buffer that would overflow is flushed first. A piece at least as large as the buffer
        // then goes straight to the device, and a smaller one starts the empty buffer. For
        // example, 60 KiB held plus a 10 KiB piece writes the 60 KiB and keeps the 10 KiB.
        if (m_buffer.size() + size > WriteBufferSize) {
            flush();
            if (size >= WriteBufferSize) {
                write(data, size);
                return;
            }
        }
        m_buffer.append(data, size);
    }
    void put(const QByteArray &bytes) { put(bytes.constData(), bytes.size()); }

    void putRecord(quint16 type, const QByteArray &data)
    {
        char header[4];
        qToLittleEndian(type, header);
        qToLittleEndian(quint16(data.size()), header + 2);
        put(header, 4);
        put(data);
    }

    /// Writes what is gathered, through the file's own buffer too; false once anything failed.
    bool flush()
    {
        if (m_device && !m_buffer.isEmpty()) {
            write(m_buffer.constData(), m_buffer.size());
            m_buffer.resize(0);
        }
        // Only file devices have their own buffer to push out. Other devices get just the write.
        if (auto *file = qobject_cast<QFileDevice *>(m_device); file && !m_failed) {
            errno = 0;
            if (!file->flush())
                fail(errno);
        }
        return !m_failed;
    }

    /// Every byte put so far, written or not.
    qint64 size() const { return m_size; }
    bool failed() const { return m_failed; }
    int error() const { return m_error; }
    void fail(int code)
    {
        // Only the first code is kept, so a later error does not replace the cause.
        if (!m_failed)
            m_error = code;
        m_failed = true;
    }

private:
    void write(const char *data, qsizetype size)
    {
        if (m_failed)
            return;
        errno = 0;
        // A short write also counts as a failure.
        if (m_device->write(data, size) != size)
            fail(errno);
    }

    QIODevice *m_device;
    QByteArray m_buffer;
    qint64 m_size = 0;
    bool m_failed = false;
    int m_error = 0;
};

XlsWriter::XlsWriter(const QString &fileName) : m_fileName(fileName)
{
    const QFileInfo file(fileName);
    int code = 0;
    m_spool = openTemporaryFile(file.absolutePath(), file.fileName(), &code);
    // The sink exists even without a spool file. Its puts then only count, and the kept error
    // shows up in save().
    m_spoolSink = std::make_unique<ByteSink>(m_spool.get());
    if (!m_spool)
        m_spoolSink->fail(code);
}

XlsWriter::~XlsWriter() = default;

void XlsWriter::addSheet(const QString &name)
{
    endSheet();
    Sheet sheet;
    // Sheet names are cut to 31 characters. Cells start at the spool's current size, after the
    // previous sheet's cells.
    sheet.name = name.left(31);
    sheet.cellsStart = m_spoolSink->size();
    m_sheets.append(sheet);
}

XlsWriter::Sheet &XlsWriter::current()
{
    // Cells written before any sheet was added go to a default sheet.
    if (m_sheets.isEmpty())
        addSheet(QStringLiteral("Лист1"));
    return m_sheets.last();
}

void XlsWriter::endSheet()
{
    // The pending cell belongs to the sheet being closed, so it must reach the spool before the
    // size is measured.
    spoolPendingCell();
    if (!m_sheets.isEmpty())
        m_sheets.last().cellsSize = m_spoolSink->size() - m_sheets.last().cellsStart;
}

void XlsWriter::setColumnWidth(int column, int characters)
{
    current();
    setColumnWidth(int(m_sheets.size()) - 1, column, characters);
}

void XlsWriter::setColumnWidth(int sheet, int column, int characters)
{
    Q_ASSERT(sheet >= 0 && sheet < m_sheets.size() && column >= 0 && column < MaxColumns);
    // Width is in 1/256 of a character, so 10 characters give 2560. The value is clamped to
    // 1..255, and repeated columns add another entry.
    m_sheets[sheet].widths.append({column, std::clamp(characters, 1, 255) * 256});
}

void XlsWriter::addCell(int row, int column, CellType type, double number, quint16 xf)
{
    Q_ASSERT(row >= 0 && row < MaxRows && column >= 0 && column < MaxColumns);
    Sheet &sheet = current();
    const Cell cell{quint16(row), quint16(column), xf, type, number};
    if (m_hasPending && cell.row == m_pending.row && cell.column == m_pending.column) {
        m_pending = cell; // a cell written twice keeps its last value
        return;
    }
    // Spooled records must come in row order, one sheet after another. Each sheet is a single byte
    // range of the spool.
    Q_ASSERT_X(!m_hasPending || cell.row > m_pending.row || (cell.row == m_pending.row && cell.column > m_pending.column),
               "XlsWriter", "cells go row by row, left to right");
    spoolPendingCell();
    m_pending = cell;
    m_hasPending = true;
    // rows and lastColumn track the sheet's extent for its DIMENSIONS record.
    sheet.rows = std::max(sheet.rows, row + 1);
    sheet.lastColumn = std::max(sheet.lastColumn, column);
}

void XlsWriter::spoolPendingCell()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    const Cell &cell = m_pending;
    // One buffer is reused for every cell record, which avoids an allocation per cell.
    QByteArray &data = m_cellRecord;
    data.resize(0);
    putU16(data, cell.row);
    putU16(data, cell.column);
    putU16(data, cell.xf);
    switch (cell.type) {
    case CellType::Text:
        // A text cell keeps the text's number in the number field.
        putU32(data, quint32(cell.number));
        m_spoolSink->putRecord(RecLabelSst, data);
        break;
    case CellType::Number:
        putDouble(data, cell.number);
        m_spoolSink->putRecord(RecNumber, data);
        break;
    case CellType::Boolean:
        putU8(data, cell.number != 0 ? 1 : 0);
        putU8(data, 0);
        m_spoolSink->putRecord(RecBoolErr, data);
        break;
    }
}

quint16 XlsWriter::xfIndex(Style style, bool date)
{
    // Packs bold into bit 0, the indent clamped to 0..15 into bits 1 to 4, and the date flag into
    // bit 5. For example, bold with indent 2 gives 1 | 4 = 5.
    const quint32 key = (style.bold ? 1u : 0u) | quint32(std::clamp(style.indent, 0, 15)) << 1 | (date ? 1u : 0u) << 5;
    if (key == 0)
        return FirstCellXf;
    // A new combination is added at the end, and its XF index is 16 plus its position. The first
    // new key gets 16, matching the order writeGlobals writes them in.
    qsizetype i = m_formats.indexOf(key);
    if (i < 0) {
        m_formats.append(key);
        i = m_formats.size() - 1;
    }
    return quint16(FirstCellXf + 1 + i);
}

void XlsWriter::writeText(int row, int column, const QString &text, Style style)
{
    const int index = m_strings.add(text);
    // Every text cell counts, repeats included, for the reference total in the shared strings
    // table.
    ++m_stringReferences;
    addCell(row, column, CellType::Text, index, xfIndex(style, false));
}

void XlsWriter::writeNumber(int row, int column, double value, Style style)
{
    addCell(row, column, CellType::Number, value, xfIndex(style, false));
}

void XlsWriter::writeDate(int row, int column, QDate date, Style style)
{
    if (!hasSerialNumber(date)) {
        // Dates without a serial number are written as ISO text, and invalid dates as empty text.
        writeText(row, column, date.isValid() ? date.toString(Qt::ISODate) : QString(), style);
        return;
    }
    // The serial number is the count of days since 1899-12-30. For example, 1900-03-01 gives 2 +
    // 31 + 28 = 61.
    addCell(row, column, CellType::Number, double(QDate(1899, 12, 30).daysTo(date)), xfIndex(style, true));
}

void XlsWriter::writeBoolean(int row, int column, bool value, Style style)
{
    addCell(row, column, CellType::Boolean, value ? 1 : 0, xfIndex(style, false));
}

void XlsWriter::writeGlobals(ByteSink &out, const QList<quint32> &sheetOffsets) const
{
    out.putRecord(RecBof, bof(0x0005));
    QByteArray data;
    putU16(data, 1200);
    out.putRecord(RecCodePage, data);
    data.clear();
    for (quint16 v : {0, 0, 12000, 8000, 0x38, 0, 0, 1, 600})
        putU16(data, v);
    out.putRecord(RecWindow1, data);
    data.clear();
    putU16(data, 0);
    out.putRecord(RecDateMode, data);
    // Five fonts are written and only the fifth is bold, which fits BoldFont.
    for (int i = 0; i < 5; ++i)
        out.putRecord(RecFont, font(i == 4));
    out.putRecord(RecXf, xf(0, 0, true, 0, 0));
    for (int i = 1; i < FirstCellXf; ++i)
        out.putRecord(RecXf, xf(0, 0, true, 0, 0xF4));
    out.putRecord(RecXf, xf(0, 0, false, 0, 0));
    // The key is unpacked exactly as xfIndex packed it. `used` marks bold, indent and date only
    // where they are set.
    for (quint32 key : m_formats) {
        const bool bold = key & 1;
        const quint8 indent = quint8((key >> 1) & 0x0F);
        const bool date = key & 0x20;
        const quint8 used = (date ? 0x04 : 0) | (bold ? 0x08 : 0) | (indent ? 0x10 : 0);
        out.putRecord(RecXf, xf(bold ? BoldFont : 0, date ? BuiltInDateFormat : 0, false, indent, used));
    }
    data.clear();
    putU16(data, 0x8000);
    putU8(data, 0);
    putU8(data, 0xFF);
    out.putRecord(RecStyle, data);
    for (int i = 0; i < m_sheets.size(); ++i) {
        data.clear();
        // value(i) gives 0 for a missing offset, which the measuring pass relies on.
        putU32(data, sheetOffsets.value(i));
        putU8(data, 0);
        putU8(data, 0);
        data.append(shortString(m_sheets[i].name));
        out.putRecord(RecBoundSheet, data);
    }
    // The shared strings table is written only when there are texts.
    if (m_strings.count() > 0)
        writeSharedStrings(out);
    out.putRecord(RecEof, {});
}

// The table of shared strings, continued in CONTINUE records. A string's header never parts
// from its first character; a string split across records goes on after a repeated flags byte.
void XlsWriter::writeSharedStrings(ByteSink &out) const
{
    QByteArray record;
    record.reserve(MaxRecordData);
    quint16 type = RecSst;
    putU32(record, quint32(m_stringReferences));
    putU32(record, quint32(m_strings.count()));
    auto flush = [&] {
        out.putRecord(type, record);
        record.resize(0);
        type = RecContinue;
    };
    for (int i = 0; i < m_strings.count(); ++i) {
        QStringView rest = m_strings.at(i);
        // A string's header is 2 length bytes plus 1 flags byte, plus 2 bytes for its first
        // character unless the string is empty. If that does not fit, the record is ended before
        // the header.
        const int headerAndFirst = 3 + (rest.isEmpty() ? 0 : 2);
        if (record.size() + headerAndFirst > MaxRecordData)
            flush();
        putU16(record, quint16(rest.size()));
        putU8(record, 0x01);
        while (!rest.isEmpty()) {
            // Characters that fit take 2 bytes each. For example, with a record at 8220 bytes, 2
            // characters of a 5-character text fit. The record is then ended, and the next one
            // starts with a repeated flags byte and the other 3.
            const qsizetype fits = std::min<qsizetype>(rest.size(), (MaxRecordData - record.size()) / 2);
            putUtf16(record, rest.first(fits));
            rest = rest.sliced(fits);
            if (!rest.isEmpty()) {
                flush();
                putU8(record, 0x01);
            }
        }
    }
    // Always writes the last record, which holds at least the rest of the table.
    flush();
}

// A sheet's records before its cells: the column widths and its extent.
QByteArray XlsWriter::sheetHead(const Sheet &sheet) const
{
    QByteArray out;
    putRecord(out, RecBof, bof(0x0010));
    // Each width entry becomes one COLINFO record covering a single column.
    for (const auto &[column, width] : sheet.widths) {
        QByteArray data;
        for (quint16 v : {quint16(column), quint16(column), quint16(width), FirstCellXf, quint16(0), quint16(0)})
            putU16(data, v);
        putRecord(out, RecColInfo, data);
    }
    QByteArray data;
    putU32(data, 0);
    // The row count and the column count are one past the last used row and column.
    putU32(data, quint32(sheet.rows));
    putU16(data, 0);
    putU16(data, quint16(sheet.lastColumn + 1));
    putU16(data, 0);
    putRecord(out, RecDimensions, data);
    return out;
}

QByteArray XlsWriter::sheetTail(bool first)
{
    QByteArray out;
    QByteArray data;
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

bool XlsWriter::copySpool(ByteSink &out, qint64 start, qint64 size)
{
    // A failed seek is reported as EIO.
    if (!m_spool->seek(start)) {
        out.fail(EIO);
        return false;
    }
    // Copies in chunks of up to 256 KiB. An empty range allocates nothing and skips the loop.
    QByteArray chunk(qsizetype(std::min<qint64>(size, CopyChunkSize)), Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qsizetype wanted = qsizetype(std::min<qint64>(left, chunk.size()));
        errno = 0;
        if (m_spool->read(chunk.data(), wanted) != wanted) {
            // A short read that leaves errno unset is reported as EIO.
            out.fail(errno ? errno : EIO);
            return false;
        }
        out.put(chunk.constData(), wanted);
        left -= wanted;
    }
    return !out.failed();
}

bool XlsWriter::save(QString *error)
{
    current(); // a workbook has at least one sheet
    endSheet();
    // The spool's buffers are written out before it is read back.
    const bool spooled = m_spoolSink->flush();

    // The globals' size does not depend on the offsets they hold.
    ByteSink counter;
    // A sink without a device only counts the bytes.
    writeGlobals(counter, QList<quint32>(m_sheets.size(), 0));
    QList<QByteArray> heads;
    QList<quint32> offsets;
    qint64 streamSize = counter.size();
    for (int i = 0; i < m_sheets.size(); ++i) {
        heads.append(sheetHead(m_sheets[i]));
        offsets.append(quint32(streamSize));
        // Each sheet starts after the globals and all earlier sheets. A sheet's tail is 26 bytes:
        // a 22-byte WINDOW2 record and a 4-byte EOF record. For example, 1000 bytes of globals and
        // a first sheet of 50 + 300 + 26 bytes put the second sheet at 1376.
        streamSize += heads[i].size() + m_sheets[i].cellsSize + sheetTail(i == 0).size();
    }
    // A spool failure is reported only after the sizes are known, so that the message can compare
    // free space with streamSize.
    if (!spooled) {
        if (error)
            *error = failureReason(m_spoolSink->error(), m_fileName, streamSize);
        return false;
    }

    // QSaveFile replaces the target only on commit, so a failed save leaves the old file in place.
    QSaveFile file(m_fileName);
    errno = 0;
    ByteSink out(&file);
    // After a failed open the sink only counts, and the sheet loop stops at once.
    if (!file.open(QIODevice::WriteOnly))
        out.fail(errno);
    out.put(CompoundFile::head(streamSize));
    writeGlobals(out, offsets);
    for (int i = 0; i < m_sheets.size() && !out.failed(); ++i) {
        out.put(heads[i]);
        copySpool(out, m_sheets[i].cellsStart, m_sheets[i].cellsSize);
        out.put(sheetTail(i == 0));
    }
    out.put(CompoundFile::padding(streamSize));
    out.put(CompoundFile::tail(streamSize));
    errno = 0;
    // commit() runs only when flush() succeeded.
    const bool saved = out.flush() && file.commit();
    const int code = out.failed() ? out.error() : errno; // before anything else can overwrite it
    if (saved)
        return true;
    if (error)
        *error = failureReason(code, m_fileName, streamSize);
    return false;
}

QString XlsWriter::reasonText(int code)
{
    // Codes without a message give an empty string, which failureReason treats as "no match".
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
    // A recognised code decides the message on its own.
    if (const QString known = reasonText(code); !known.isEmpty())
        return known;
    // Without a telling code, the surroundings of the file tell.
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
    // Checks the surroundings in order: a folder with the target's name, a missing folder, no
    // write permission, then free space below the stream size.
    if (file.isDir())
        return reasonText(EISDIR);
    if (!folder.isDir())
        return reasonText(ENOENT);
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return reasonText(EACCES);
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() < size)
        return reasonText(ENOSPC);
    // Falls back to a generic message that shows the raw code.
    return QStringLiteral("ошибка файловой системы (код %1)").arg(code);
}
