/*
 * Produces the bytes of a compound file that holds one stream named "Workbook", which the caller
 * writes between head() and padding(). Each of head, padding and tail builds the same Layout from
 * the stream size, so the three parts fit together only when all three get the same streamSize.
 * Sectors are placed in this order: the stream from sector 0, one directory sector, the FAT
 * sectors, then any DIFAT sectors. The header lists the first 109 FAT sectors, and the DIFAT
 * sectors list the rest.
 */
#include "CompoundFile.h"

#include "LittleEndian.h"

#include <QList>

#include <algorithm>
#include <QString>

using namespace LittleEndian;

namespace {

// Sector chain and directory markers.
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
constexpr int HeaderDifatEntries = 109;
constexpr int MiniStreamCutoff = 4096;

// The header fields are 76 bytes: 8 + 16 + 5×2 + 6 + 9×4. head() adds 109 four-byte DIFAT entries
// (436 bytes), which makes exactly one 512-byte sector.
void putHeaderFields(QByteArray &header, int fatSectors, quint32 directorySector, quint32 firstDifat,
                     int difatSectors)
{
    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.append(signature, 8);
    header.append(16, '\0');
    putU16(header, 0x003E);
    putU16(header, 0x0003);
    putU16(header, 0xFFFE);
    putU16(header, 9);
    putU16(header, 6);
    header.append(6, '\0');
    putU32(header, 0);
    putU32(header, quint32(fatSectors));
    putU32(header, directorySector);
    putU32(header, 0);
    putU32(header, MiniStreamCutoff);
    putU32(header, EndOfChain);
    putU32(header, 0);
    putU32(header, firstDifat);
    putU32(header, quint32(difatSectors));
}

// Each entry is 128 bytes: a 64-byte name, 2 + 1 + 1, three links of 4, 36 zero bytes, then 4 + 4
// + 4. Four entries therefore fill one sector. The name length counts the terminating zero, so
// "Workbook" gives 18. The name must be at most 31 characters to fit its 64 bytes.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray entry;
    putUtf16(entry, name);
    entry.append(64 - entry.size(), '\0');
    putU16(entry, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    putU8(entry, type);
    putU8(entry, 1); // black
    putU32(entry, NoStream);
    putU32(entry, NoStream);
    putU32(entry, child);
    entry.append(16 + 4 + 16, '\0'); // class id, state bits, times
    putU32(entry, start);
    putU32(entry, size);
    putU32(entry, 0);
    return entry;
}

} // namespace

namespace {

// Where the parts of a file with a stream of a given size go: the stream first, then the
// directory, the FAT and the extra DIFAT sectors that a FAT of more than 109 sectors needs.
struct Layout
{
    quint32 streamSize = 0;
    int streamSectors = 0;
    int fatSectors = 1;
    int difatSectors = 0;
    quint32 directorySector = 0;
    quint32 firstFat = 0;
    quint32 firstDifat = 0;

    explicit Layout(qint64 size)
    {
        // Below the cutoff a reader looks in the mini stream, which this file does not have.
        streamSize = quint32(std::max<qint64>(size, MiniStreamCutoff));
        // Rounds up to whole sectors, so 5000 bytes take 10 sectors.
        streamSectors = int((streamSize + SectorSize - 1) / SectorSize);
        // Finds the smallest FAT whose 128 entries per sector cover every sector: stream,
        // directory, FAT and DIFAT. Each DIFAT sector lists 127 FAT sectors. For example, a
        // 4096-byte stream is 8 sectors, and one FAT sector is enough because 128 ≥ 8 + 1 + 1.
        // With 127 stream sectors, one FAT sector gives 128 < 129, so two are used.
        for (;; ++fatSectors) {
            difatSectors = fatSectors > HeaderDifatEntries ? (fatSectors - HeaderDifatEntries + 126) / 127 : 0;
            if (128 * fatSectors >= streamSectors + 1 + fatSectors + difatSectors)
                break;
        }
        directorySector = quint32(streamSectors);
        firstFat = directorySector + 1;
        firstDifat = firstFat + quint32(fatSectors);
    }
};

} // namespace

QByteArray CompoundFile::head(qint64 streamSize)
{
    const Layout layout(streamSize);
    QByteArray file;
    putHeaderFields(file, layout.fatSectors, layout.directorySector,
                    layout.difatSectors ? layout.firstDifat : EndOfChain, layout.difatSectors);
    for (int i = 0; i < HeaderDifatEntries; ++i)
        putU32(file, i < layout.fatSectors ? layout.firstFat + quint32(i) : FreeSect);
    return file;
}

QByteArray CompoundFile::padding(qint64 streamSize)
{
    const Layout layout(streamSize);
    // Fills up to the sector boundary, including the fill up to 4096. For example, 5000 bytes need
    // 120 zeros, and 100 bytes need 3996.
    return QByteArray(qsizetype(layout.streamSectors) * SectorSize - streamSize, '\0');
}

QByteArray CompoundFile::tail(qint64 streamSize)
{
    const Layout layout(streamSize);
    // One entry for each sector that the FAT sectors can describe. Entries past the last used
    // sector stay free.
    QList<quint32> fat(128 * layout.fatSectors, FreeSect);
    // Stream sectors are chained one after another, and the last one ends the chain.
    for (int i = 0; i < layout.streamSectors; ++i)
        fat[i] = i + 1 < layout.streamSectors ? quint32(i + 1) : EndOfChain;
    fat[layout.directorySector] = EndOfChain;
    for (int i = 0; i < layout.fatSectors; ++i)
        fat[layout.firstFat + i] = FatSect;
    for (int i = 0; i < layout.difatSectors; ++i)
        fat[layout.firstDifat + i] = DifSect;

    QByteArray file;
    // The root's child 1 is the Workbook entry. The two empty entries fill the directory to 4 ×
    // 128 = 512 bytes, one sector.
    file.append(directoryEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0));
    file.append(directoryEntry(QStringLiteral("Workbook"), 2, NoStream, 0, layout.streamSize));
    file.append(directoryEntry({}, 0, NoStream, 0, 0));
    file.append(directoryEntry({}, 0, NoStream, 0, 0));
    // Output follows the layout: the directory sector, then the FAT sectors, then the DIFAT
    // sectors.
    for (quint32 entry : fat)
        putU32(file, entry);
    for (int d = 0; d < layout.difatSectors; ++d) {
        for (int i = 0; i < 127; ++i) {
            // DIFAT sector d lists FAT sectors from number 109 + 127·d onward. Its last word links
            // to the next DIFAT sector or ends the chain.
            const int fatNumber = HeaderDifatEntries + d * 127 + i;
            putU32(file, fatNumber < layout.fatSectors ? layout.firstFat + quint32(fatNumber) : FreeSect);
        }
        putU32(file, d + 1 < layout.difatSectors ? layout.firstDifat + quint32(d + 1) : EndOfChain);
    }
    return file;
}
