#pragma once
#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>
#include <stdexcept>

// A read that would pass the end of the bytes. Parsers catch it where they start and turn it
// into their own "malformed" value; it is not meant for the error box.
class ShortReadError : public std::runtime_error
{
public:
    ShortReadError(size_t position, size_t wanted, size_t available);
    size_t position() const { return m_position; }   // where the read started
    size_t wanted() const { return m_wanted; }       // bytes the read needed
    size_t available() const { return m_available; } // bytes that were left

private:
    size_t m_position;
    size_t m_wanted;
    size_t m_available;
};

// Reads fields out of untrusted bytes (received packets, kernel answers, downloaded files).
// Every read checks the end first and throws ShortReadError rather than read past it; a
// failed read leaves the position unchanged. The reader holds a view: the bytes must outlive it.
class ByteReader
{
public:
    ByteReader() = default;
    explicit ByteReader(QByteArrayView bytes) : m_data(bytes.data()), m_size(size_t(bytes.size())) {}
    ByteReader(const void *data, size_t size) : m_data(static_cast<const char *>(data)), m_size(size) {}

    size_t size() const { return m_size; }
    size_t position() const { return m_position; }
    size_t remaining() const { return m_size - m_position; }
    bool atEnd() const { return m_position == m_size; }
    bool has(size_t count) const { return count <= remaining(); }

    quint8 u8();
    quint16 u16be(); // network byte order
    quint32 u32be();
    quint16 u16le();
    quint32 u32le();
    // This machine's byte order, in which netlink and socket control messages lay out fields.
    quint16 u16host();
    quint32 u32host();
    qint32 i32host();
    quint64 u64host();

    // The next `count` bytes as they stand.
    QByteArrayView bytes(size_t count);
    void skip(size_t count);
    // Moves to an absolute position, back or forward, up to the end itself.
    void seek(size_t position);
    // The next `count` bytes as a reader of their own, starting at its position 0; this
    // reader moves past them. A field that declares its own length is read through one, so
    // that it cannot run into what follows it.
    ByteReader sub(size_t count);
    // The bytes from the position to the end as a reader of their own; this one stays.
    ByteReader rest() const { return ByteReader(m_data + m_position, remaining()); }

private:
    const char *take(size_t count);

    const char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_position = 0;
};
