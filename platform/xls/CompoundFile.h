#pragma once

#include <QByteArray>

/// The compound file (OLE2 structured storage) around an Excel workbook: one stream named
/// "Workbook" in 512-byte sectors, with a FAT as large as the stream needs.
class CompoundFile
{
public:
    /// The file's bytes. A stream shorter than the mini stream cutoff (4096 bytes) is padded
    /// with zeros to that length, since the file keeps no mini stream.
    static QByteArray withWorkbook(QByteArray stream);

    /// The same file in three parts, for writing a stream of `streamSize` bytes held in pieces:
    /// the header before the stream, the zeros after it, and the directory and allocation
    /// tables that end the file.
    static QByteArray head(qint64 streamSize);
    static QByteArray padding(qint64 streamSize);
    static QByteArray tail(qint64 streamSize);
};
