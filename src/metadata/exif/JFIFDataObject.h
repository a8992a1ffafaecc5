#pragma once

#include <QString>
#include <cstdint>

// The fields of a JPEG file's JFIF APP0 segment (the thumbnail pixels are not kept).
class JFIFDataObject {
public:
    int32_t Version = 0;    // the major version number
    int32_t Xdensity = 0;
    int32_t Ydensity = 0;
    int32_t units = 0;      // 0 no units, 1 dots per inch, 2 dots per centimetre
    int32_t Xthumbnail = 0;
    int32_t Ythumbnail = 0;

    // The units as text; empty for an unknown code.
    virtual QString UnitsText() const;
    virtual ~JFIFDataObject() = default;
};
