#pragma once

#include <QString>
#include <cstdint>

// The basic facts of one image, filled by the file readers.
class ImageSummaryObject {
public:
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Depth = 0;       // bits per sample, as the file states it
    QString ColorSpace;      // one of the colour-space names below, or a reader's own text
    int32_t DPI = 0;
    QString FileFormat;      // "JPEG", "TIFF", "Canon CR2", "Adobe DNG" or "Photoshop"

    // Width × Height in millions, unrounded.
    double Megapixel() const;
    // The sides as two whole numbers joined by a colon ("4:3", "16:9").
    QString AspectRatio() const;
    // Whether ColorSpace is the grey-scale name, letter case ignored.
    bool isGreyScale() const;
    // True stores the grey-scale name; False changes nothing.
    void setIsGreyScale(bool grey);

    // Localisable colour-space names.
    static QString ColorSpaceGrayScale();
    static QString ColorSpaceBlackWhite();
    static QString ColorSpaceIndexed();
    static QString ColorSpaceRGB();
    static QString ColorSpaceCMYK();
    static QString ColorSpaceMultichannel();
    static QString ColorSpaceDuotone();
    static QString ColorSpaceLab();
    static QString ColorSpaceUnknown();
};
