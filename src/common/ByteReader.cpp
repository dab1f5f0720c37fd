/*
 * Each read, skip and sub-reader goes through take, which checks the count against what remains,
 * returns a pointer to the current byte and only then advances the position. The integer reads
 * decode that pointer in big-endian, little-endian or this machine's order; ShortReadError keeps
 * the three numbers its message is built from.
 */
#include "common/ByteReader.h"

#include <QtEndian>

#include <cstring>
#include <string>

namespace {

std::string ShortReadText(size_t position, size_t wanted, size_t available)
{
    return "Truncated data: " + std::to_string(wanted) + " bytes wanted at byte " + std::to_string(position) + ", " +
           std::to_string(available) + " left";
}

template <typename T>
T Native(const char *at)
{
    T value;
    // Copied rather than read through a cast pointer, because the bytes may sit at any alignment.
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

ShortReadError::ShortReadError(size_t position, size_t wanted, size_t available)
    : std::runtime_error(ShortReadText(position, wanted, available)), m_position(position), m_wanted(wanted),
      m_available(available)
{
}

const char *ByteReader::take(size_t count)
{
    // has compares the count with remaining instead of adding it to the position, so a huge count
    // cannot wrap past the end.
    if (!has(count))
        throw ShortReadError(m_position, count, remaining());
    const char *at = m_data + m_position;
    m_position += count;
    return at;
}

quint8 ByteReader::u8()
{
    return static_cast<quint8>(*take(1));
}

quint16 ByteReader::u16be()
{
    return qFromBigEndian<quint16>(take(2));
}

quint32 ByteReader::u32be()
{
    return qFromBigEndian<quint32>(take(4));
}

quint16 ByteReader::u16le()
{
    return qFromLittleEndian<quint16>(take(2));
}

quint32 ByteReader::u32le()
{
    return qFromLittleEndian<quint32>(take(4));
}

quint16 ByteReader::u16host()
{
    return Native<quint16>(take(2));
}

quint32 ByteReader::u32host()
{
    return Native<quint32>(take(4));
}

qint32 ByteReader::i32host()
{
    return Native<qint32>(take(4));
}

quint64 ByteReader::u64host()
{
    return Native<quint64>(take(8));
}

QByteArrayView ByteReader::bytes(size_t count)
{
    const char *at = take(count);
    return QByteArrayView(at, qsizetype(count));
}

void ByteReader::skip(size_t count)
{
    take(count);
}

void ByteReader::seek(size_t position)
{
    // Example: with size 10 and position 4, seeking to 12 reports 8 bytes wanted at byte 4 with 6
    // left.
    if (position > m_size)
        throw ShortReadError(m_position, position - m_position, remaining());
    m_position = position;
}

ByteReader ByteReader::sub(size_t count)
{
    const char *at = take(count);
    // The new reader points into the same bytes, so they must outlive it as well.
    return ByteReader(at, count);
}
