#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The byte form of an IPTC IIM record: a run of datasets, each the tag marker
// 1C, a record number, a dataset number, a big-endian length and the data.
// Lengths with the top bit set are the extended form: the low 15 bits give the
// size of the length field that follows.
namespace Iim {

constexpr uint8_t kTagMarker = 0x1C;
// Record 1, dataset 90: the coded character set; ESC % G declares UTF-8.
constexpr uint8_t kEnvelopeRecord = 1;
constexpr uint8_t kCodedCharacterSet = 90;
inline const QByteArray kUtf8Designation = QByteArray("\x1B\x25\x47", 3);

struct DataSet {
    int16_t marker = 0;     // tag marker and record number read as one signed number
    uint8_t number = 0;     // dataset number
    int64_t length = 0;     // the length as the record gives it (never negative)
    QByteArray data;        // the data, cut at the end of the block
    qsizetype offset = 0;   // where the dataset begins in the block
    qsizetype size = 0;     // its header and data as they stand in the block
    bool isRecord(uint8_t record) const { return uint16_t(marker) == (uint16_t(kTagMarker) << 8 | record); }
};

// Every dataset of `block` in order. A dataset is read while at least one byte
// follows its 5-byte header (with `emptyAtEnd`, an empty dataset that ends the
// block is read too); a length that runs past the end gets the bytes up to the
// end, and the walk then stops. Where a dataset's length does not lead to a
// tag marker, the walk goes on at the next marker followed by a record number
// (1 to 9); bytes without one (padding) end it. Never reads outside the block.
QList<DataSet> parse(const QByteArray &block, bool emptyAtEnd = false);

// Whether the record declares UTF-8 through dataset 1:90.
bool declaresUtf8(const QList<DataSet> &dataSets);

// The data of a dataset as text: UTF-8 when the bytes are valid UTF-8 (declared
// or not: older records carry no declaration), Latin-1 otherwise.
QString decodeText(const QByteArray &data, bool declaredUtf8);

// One dataset in record form; data of 32768 bytes or more takes the extended length.
QByteArray dataSet(uint8_t record, uint8_t number, const QByteArray &data);

} // namespace Iim
