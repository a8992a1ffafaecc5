#pragma once

#include "core/ByteReader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <variant>

// Small image files built byte by byte for the reader tests.
namespace Fixtures {

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

inline QByteArray segment(uint8_t marker, const QByteArray &content)
{
    ByteWriter out(ByteOrder::Big);
    out.u8(0xFF);
    out.u8(marker);
    out.u16(uint16_t(content.size() + 2));
    out.append(content);
    return out.bytes();
}

// A frame header, a scan header and a little entropy-coded data that looks like markers.
inline QByteArray frameAndScan(int width, int height, int components)
{
    ByteWriter sof(ByteOrder::Big);
    sof.u8(8);
    sof.u16(uint16_t(height));
    sof.u16(uint16_t(width));
    sof.u8(uint8_t(components));
    for (int c = 0; c < components; ++c) {
        sof.u8(uint8_t(c + 1));
        sof.u8(0x11);
        sof.u8(0);
    }
    return segment(0xDB, QByteArray(65, '\x01')) + segment(0xC0, sof.bytes())
           + segment(0xDA, hex("01 0100 003F00")) + hex("12 34 FF E1 00 10 FF 00 56 FF D9");
}

// One IFD entry: its values as the file holds them, or a link to another IFD.
struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    QByteArray value; // in the file's byte order
    int linkTo = -1;  // index of an IFD whose offset is the value (LONG)
};

// A TIFF block: header, then each IFD followed by its data; IFD 0 first. IFD
// `next[i]` follows IFD i (-1 for none).
class Tiff {
public:
    explicit Tiff(ByteOrder order = ByteOrder::Big) : m_order(order) {}
    int add(const QList<Entry> &entries, int next = -1)
    {
        m_ifds.append({entries, next});
        return int(m_ifds.size()) - 1;
    }
    QByteArray number(uint32_t v, int size) const
    {
        ByteWriter w(m_order);
        if (size == 2)
            w.u16(uint16_t(v));
        else
            w.u32(v);
        return w.bytes();
    }
    QByteArray bytes() const
    {
        QList<uint32_t> offsets;
        uint32_t at = 8;
        for (const auto &ifd : m_ifds) {
            offsets.append(at);
            at += 2 + 12 * uint32_t(ifd.entries.size()) + 4;
            for (const Entry &e : ifd.entries)
                if (e.value.size() > 4)
                    at += uint32_t(e.value.size());
        }
        ByteWriter out(m_order);
        out.append(m_order == ByteOrder::Little ? "II" : "MM", 2);
        out.u16(42);
        out.u32(8);
        for (qsizetype i = 0; i < m_ifds.size(); ++i) {
            const auto &ifd = m_ifds[i];
            uint32_t data = offsets[i] + 2 + 12 * uint32_t(ifd.entries.size()) + 4;
            QByteArray area;
            out.u16(uint16_t(ifd.entries.size()));
            for (const Entry &e : ifd.entries) {
                out.u16(e.tag);
                out.u16(e.type);
                out.u32(e.count);
                QByteArray field = e.linkTo >= 0 ? number(offsets[e.linkTo], 4) : e.value;
                if (field.size() > 4) {
                    out.u32(data + uint32_t(area.size()));
                    area += field;
                } else {
                    field.resize(4, '\0');
                    out.append(field);
                }
            }
            out.u32(ifd.next >= 0 ? offsets[ifd.next] : 0);
            out.append(area);
        }
        return out.bytes();
    }

private:
    struct Ifd {
        QList<Entry> entries;
        int next;
    };
    ByteOrder m_order;
    QList<Ifd> m_ifds;
};

// A Photoshop file's header with 3 channels, its size, depth and colour mode,
// no colour-mode data, and the image resources.
inline QByteArray photoshopHeader(uint32_t height, uint32_t width, uint16_t depth, uint16_t mode,
                                  const QByteArray &resources)
{
    ByteWriter w(ByteOrder::Big);
    w.append("8BPS\0\x01", 6);
    w.pad(6);
    w.u16(3);
    w.u32(height);
    w.u32(width);
    w.u16(depth);
    w.u16(mode);
    w.u32(0);
    w.u32(uint32_t(resources.size()));
    w.append(resources);
    return w.bytes();
}

inline QByteArray ascii(const char *text)
{
    return QByteArray(text) + '\0';
}

} // namespace Fixtures
