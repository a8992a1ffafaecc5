#include "metadata/reader/TiffBlockEditor.h"

#include "core/ByteReader.h"

namespace {
constexpr uint16_t kShort = 3, kLong = 4, kRational = 5;
// Entries of a directory we read at most; real directories hold a few hundred.
constexpr uint32_t kMaxEntries = 4096;
} // namespace

TiffBlockEditor::TiffBlockEditor(const QByteArray &block) : m_block(block)
{
    if (m_block.size() < 8)
        return;
    if (m_block.startsWith("II"))
        m_little = true;
    else if (!m_block.startsWith("MM"))
        return;
    if (get16(2) != 42)
        return;
    m_ifd0 = get32(4);
    m_valid = nextLinkPosition(m_ifd0) >= 0;
}

uint16_t TiffBlockEditor::get16(qsizetype at) const
{
    return ByteReader(m_block, m_little ? ByteOrder::Little : ByteOrder::Big).u16At(size_t(at));
}

uint32_t TiffBlockEditor::get32(qsizetype at) const
{
    return ByteReader(m_block, m_little ? ByteOrder::Little : ByteOrder::Big).u32At(size_t(at));
}

void TiffBlockEditor::put16(qsizetype at, uint16_t v)
{
    m_block[at + (m_little ? 0 : 1)] = char(v & 0xFF);
    m_block[at + (m_little ? 1 : 0)] = char(v >> 8);
}

void TiffBlockEditor::put32(qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_block[at + (m_little ? i : 3 - i)] = char((v >> (8 * i)) & 0xFF);
}

qsizetype TiffBlockEditor::nextLinkPosition(uint32_t ifdOffset) const
{
    const ByteReader in(m_block);
    if (!in.contains(ifdOffset, 2))
        return -1;
    const uint32_t n = get16(ifdOffset);
    if (n > kMaxEntries || !in.contains(uint64_t(ifdOffset) + 2, uint64_t(n) * 12 + 4))
        return -1;
    return qsizetype(ifdOffset) + 2 + qsizetype(n) * 12;
}

QList<TiffBlockEditor::Entry> TiffBlockEditor::entries(uint32_t ifdOffset) const
{
    QList<Entry> out;
    const qsizetype link = nextLinkPosition(ifdOffset);
    if (link < 0)
        return out;
    for (qsizetype at = qsizetype(ifdOffset) + 2; at < link; at += 12)
        out.append(Entry{at, get16(at), get16(at + 2), get32(at + 4), get32(at + 8)});
    return out;
}

const TiffBlockEditor::Entry *TiffBlockEditor::find(const QList<Entry> &list, uint16_t tag) const
{
    for (const Entry &e : list)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

void TiffBlockEditor::setNumber(const Entry &entry, uint32_t value)
{
    // A single value lives inside the entry; a SHORT too small for it becomes a LONG.
    if (entry.type == kShort && value <= 0xFFFF) {
        put32(entry.at + 4, 1);
        put32(entry.at + 8, 0);
        put16(entry.at + 8, uint16_t(value));
        return;
    }
    put16(entry.at + 2, kLong);
    put32(entry.at + 4, 1);
    put32(entry.at + 8, value);
}

void TiffBlockEditor::setOrientationUpright()
{
    if (!m_valid)
        return;
    const QList<Entry> ifd0 = entries(m_ifd0);
    if (const Entry *e = find(ifd0, 0x0112))
        setNumber(*e, 1);
}

void TiffBlockEditor::setPixelSize(uint32_t width, uint32_t height)
{
    if (!m_valid)
        return;
    const QList<Entry> ifd0 = entries(m_ifd0);
    if (const Entry *e = find(ifd0, 0x0100))
        setNumber(*e, width);
    if (const Entry *e = find(ifd0, 0x0101))
        setNumber(*e, height);
    if (const Entry *exif = find(ifd0, 0x8769); exif && exif->value != m_ifd0) {
        const QList<Entry> sub = entries(exif->value);
        if (const Entry *e = find(sub, 0xA002))
            setNumber(*e, width);
        if (const Entry *e = find(sub, 0xA003))
            setNumber(*e, height);
    }
}

void TiffBlockEditor::blank(uint64_t from, uint64_t length)
{
    const uint64_t size = uint64_t(m_block.size());
    if (from >= size)
        return;
    length = qMin(length, size - from);
    std::fill(m_block.begin() + qsizetype(from), m_block.begin() + qsizetype(from + length), '\0');
}

void TiffBlockEditor::removeThumbnail()
{
    if (!m_valid)
        return;
    const qsizetype link = nextLinkPosition(m_ifd0);
    const uint32_t ifd1 = get32(link);
    if (ifd1 == 0)
        return;
    put32(link, 0);
    if (ifd1 == m_ifd0)
        return;
    const QList<Entry> thumb = entries(ifd1);
    uint64_t cutFrom = uint64_t(m_block.size());
    auto drop = [&](uint64_t from, uint64_t length) {
        blank(from, length);
        if (from + length >= uint64_t(m_block.size()) && from < cutFrom)
            cutFrom = from;
    };
    const Entry *offset = find(thumb, 0x0201);
    const Entry *length = find(thumb, 0x0202);
    if (offset && length)
        drop(offset->value, length->value);
    // An uncompressed thumbnail in one strip.
    const Entry *strip = find(thumb, 0x0111);
    const Entry *stripBytes = find(thumb, 0x0117);
    if (strip && stripBytes && strip->count == 1 && stripBytes->count == 1)
        drop(strip->value, stripBytes->value);
    if (cutFrom < uint64_t(m_block.size()) && cutFrom > uint64_t(link) + 4)
        m_block.truncate(qsizetype(cutFrom));
}

bool TiffBlockEditor::appendThumbnail(const QByteArray &jpeg, qsizetype maxSize)
{
    if (!m_valid || jpeg.isEmpty())
        return false;
    const qsizetype link = nextLinkPosition(m_ifd0);
    const qsizetype start = m_block.size() + (m_block.size() % 2);
    constexpr int kEntries = 6;
    const qsizetype dirSize = 2 + kEntries * 12 + 4;
    const qsizetype rationals = start + dirSize;
    const qsizetype picture = rationals + 16;
    if (picture + jpeg.size() > maxSize || picture + jpeg.size() > qsizetype(UINT32_MAX))
        return false;

    ByteWriter out(m_little ? ByteOrder::Little : ByteOrder::Big);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        out.u16(tag);
        out.u16(type);
        out.u32(1);
        if (type == kShort) {
            out.u16(uint16_t(value));
            out.u16(0);
        } else {
            out.u32(value);
        }
    };
    out.u16(kEntries);
    entry(0x0103, kShort, 6); // JPEG-compressed
    entry(0x011A, kRational, uint32_t(rationals));
    entry(0x011B, kRational, uint32_t(rationals + 8));
    entry(0x0128, kShort, 2);
    entry(0x0201, kLong, uint32_t(picture));
    entry(0x0202, kLong, uint32_t(jpeg.size()));
    out.u32(0);
    for (int i = 0; i < 2; ++i) {
        out.u32(72);
        out.u32(1);
    }
    out.append(jpeg);

    m_block.resize(start, '\0');
    m_block += out.bytes();
    put32(link, uint32_t(start));
    return true;
}
