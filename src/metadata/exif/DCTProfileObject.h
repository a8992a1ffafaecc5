#pragma once

#include <QByteArray>
#include <cstdint>

// An Adobe APP14 segment: kept byte for byte for writing back, and split into
// its fields for display. The payload is the segment after its length bytes.
class DCTProfileObject {
public:
    QByteArray Kind; // the first five bytes, "Adobe" in a well-formed segment
    int32_t Version = 0;
    int32_t EncoderUsed = 0;
    int32_t Flags = 0;
    int32_t ColorTransformationCode = 0;

    // Sets the fields from the payload and keeps it; an empty payload changes
    // nothing. Fields whose bytes lie past the end of a short payload are 0.
    void fromRawData(const QByteArray &payload);
    // The payload last given to fromRawData, unchanged.
    QByteArray asRawData() const { return m_rawData; }

private:
    QByteArray m_rawData;
};
