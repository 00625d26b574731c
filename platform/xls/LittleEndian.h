#pragma once

#include <QByteArray>
#include <QStringView>
#include <QtEndian>

#include <cstring>

/// Appending little-endian values to a byte buffer, for the binary file formats we write.
namespace LittleEndian {

inline void putU8(QByteArray &out, quint8 v) { out.append(char(v)); }

inline void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

inline void putDouble(QByteArray &out, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    out.append(b, 8);
}

inline void putUtf16(QByteArray &out, QStringView text)
{
    for (QChar c : text)
        putU16(out, c.unicode());
}

} // namespace LittleEndian
