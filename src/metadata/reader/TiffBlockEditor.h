#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

// Edits a TIFF block (Exif data, from its byte-order mark on) without moving
// anything: values are patched inside their entries and a new thumbnail
// directory is appended at the end, so every offset that other data relies on
// (maker notes among them) stays valid.
class TiffBlockEditor {
public:
    explicit TiffBlockEditor(const QByteArray &block);
    bool isValid() const { return m_valid; }
    const QByteArray &bytes() const { return m_block; }

    // IFD0's orientation becomes 1 (top-left).
    void setOrientationUpright();
    // The Exif pixel dimensions, and IFD0's image size when the block has one.
    void setPixelSize(uint32_t width, uint32_t height);
    // Unlinks the thumbnail directory (IFD1) and blanks the thumbnail's bytes;
    // bytes at the very end of the block are cut.
    void removeThumbnail();
    // Appends a thumbnail directory with the JPEG `jpeg` unless the block would
    // then pass `maxSize` bytes. Call after removeThumbnail.
    bool appendThumbnail(const QByteArray &jpeg, qsizetype maxSize);

private:
    struct Entry {
        qsizetype at;  // position of the 12-byte entry
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint32_t value; // the value field as a 32-bit number
    };
    QList<Entry> entries(uint32_t ifdOffset) const;
    const Entry *find(const QList<Entry> &list, uint16_t tag) const;
    qsizetype nextLinkPosition(uint32_t ifdOffset) const;
    uint16_t get16(qsizetype at) const;
    uint32_t get32(qsizetype at) const;
    void put16(qsizetype at, uint16_t v);
    void put32(qsizetype at, uint32_t v);
    void setNumber(const Entry &entry, uint32_t value);
    void blank(uint64_t from, uint64_t length);

    QByteArray m_block;
    bool m_little = false;
    bool m_valid = false;
    uint32_t m_ifd0 = 0;
};
