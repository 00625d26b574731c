#pragma once

#include <QByteArray>

/// The compound file (OLE2 structured storage) around an Excel workbook: one stream named
/// "Workbook" in 512-byte sectors, with a FAT as large as the stream needs.
class CompoundFile
{
public:
    /// The file in three parts, for writing a stream of `streamSize` bytes held in pieces: the
    /// header before the stream, the zeros after it (a stream shorter than the mini stream
    /// cutoff, 4096 bytes, is padded to that length, since the file keeps no mini stream), and
    /// the directory and allocation tables that end the file.
    static QByteArray head(qint64 streamSize);
    static QByteArray padding(qint64 streamSize);
    static QByteArray tail(qint64 streamSize);
};
