#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

// Reading outside data: every read checks what is left first and throws
// ByteReaderError, so a bound cannot be forgotten. Readers catch it at one place
// and turn it into the result their callers expect.
class ByteReaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ByteOrder { Little, Big };

class ByteReader {
public:
    ByteReader(const char *data, size_t size, ByteOrder order = ByteOrder::Big)
        : m_data(reinterpret_cast<const uint8_t *>(data)), m_size(size), m_order(order) {}
    ByteReader(const uint8_t *data, size_t size, ByteOrder order = ByteOrder::Big)
        : m_data(data), m_size(size), m_order(order) {}
    explicit ByteReader(const QByteArray &bytes, ByteOrder order = ByteOrder::Big)
        : ByteReader(bytes.constData(), size_t(bytes.size()), order) {}

    ByteOrder order() const { return m_order; }
    void setOrder(ByteOrder order) { m_order = order; }
    size_t size() const { return m_size; }
    size_t pos() const { return m_pos; }
    size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    const uint8_t *data() const { return m_data; }

    void seek(size_t pos) { need(pos, 0); m_pos = pos; }
    void skip(size_t n) { need(m_pos, n); m_pos += n; }
    bool has(size_t n) const { return n <= m_size - m_pos; }
    // Whether [offset, offset + n) lies inside the data, without overflow.
    bool contains(uint64_t offset, uint64_t n) const { return offset <= m_size && n <= m_size - offset; }

    uint8_t u8() { need(m_pos, 1); return m_data[m_pos++]; }
    int8_t i8() { return int8_t(u8()); }
    uint16_t u16() { need(m_pos, 2); auto v = load(m_pos, 2); m_pos += 2; return uint16_t(v); }
    int16_t i16() { return int16_t(u16()); }
    uint32_t u32() { need(m_pos, 4); auto v = load(m_pos, 4); m_pos += 4; return uint32_t(v); }
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64() { need(m_pos, 8); auto v = load(m_pos, 8); m_pos += 8; return v; }
    double f64() { uint64_t v = u64(); double d; std::memcpy(&d, &v, 8); return d; }
    float f32() { uint32_t v = u32(); float f; std::memcpy(&f, &v, 4); return f; }
    QByteArray bytes(size_t n)
    {
        need(m_pos, n);
        QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return out;
    }
    // Peeks without moving.
    uint16_t u16At(size_t offset) const { need(offset, 2); return uint16_t(load(offset, 2)); }
    uint32_t u32At(size_t offset) const { need(offset, 4); return uint32_t(load(offset, 4)); }
    uint8_t u8At(size_t offset) const { need(offset, 1); return m_data[offset]; }

    // A reader over [offset, offset + n) of this one, same byte order.
    ByteReader sub(size_t offset, size_t n) const
    {
        need(offset, n);
        return ByteReader(m_data + offset, n, m_order);
    }

private:
    void need(size_t offset, size_t n) const
    {
        if (offset > m_size || n > m_size - offset)
            throw ByteReaderError("read past the end of the data (offset " + std::to_string(offset)
                                  + ", length " + std::to_string(n) + ", size " + std::to_string(m_size) + ")");
    }
    uint64_t load(size_t offset, int n) const
    {
        uint64_t v = 0;
        if (m_order == ByteOrder::Big)
            for (int i = 0; i < n; ++i) v = (v << 8) | m_data[offset + i];
        else
            for (int i = n - 1; i >= 0; --i) v = (v << 8) | m_data[offset + i];
        return v;
    }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
    ByteOrder m_order;
};

// The writing counterpart: appends with an explicit byte order.
class ByteWriter {
public:
    explicit ByteWriter(ByteOrder order = ByteOrder::Big) : m_order(order) {}
    QByteArray &bytes() { return m_out; }
    const QByteArray &bytes() const { return m_out; }
    qsizetype size() const { return m_out.size(); }
    void u8(uint8_t v) { m_out.append(char(v)); }
    void u16(uint16_t v) { store(v, 2); }
    void u32(uint32_t v) { store(v, 4); }
    void u64(uint64_t v) { store(v, 8); }
    void f64(double d) { uint64_t v; std::memcpy(&v, &d, 8); u64(v); }
    void append(const QByteArray &b) { m_out.append(b); }
    void append(const char *s, qsizetype n) { m_out.append(s, n); }
    void pad(qsizetype n, char c = 0) { m_out.append(n, c); }
    void put16At(qsizetype offset, uint16_t v) { storeAt(offset, v, 2); }
    void put32At(qsizetype offset, uint32_t v) { storeAt(offset, v, 4); }

private:
    void store(uint64_t v, int n)
    {
        const qsizetype at = m_out.size();
        m_out.resize(at + n);
        storeAt(at, v, n);
    }
    void storeAt(qsizetype at, uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) {
            const int shift = m_order == ByteOrder::Big ? 8 * (n - 1 - i) : 8 * i;
            m_out[at + i] = char((v >> shift) & 0xFF);
        }
    }
    QByteArray m_out;
    ByteOrder m_order;
};
