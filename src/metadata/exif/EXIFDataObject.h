#pragma once

#include "metadata/tags/TagProperties.h"
#include "metadata/tags/TiffDataCoreClass.h"

// The Exif IFD (the directory tag 8769 of IFD0 points to): names and types of
// the 57 tags of EXIF 2.2, their value texts, and one typed property per tag
// (all but 9000 and A005) over value 1.
//
// A property given its empty value (0, "", empty bytes, nullptr) removes value 1
// of a present tag and stores the empty value on an absent one; an invalid date
// removes value 1 of a present tag and otherwise does nothing.
class EXIFDataObject : public TiffDataCoreClass {
public:
    EXIFDataObject();

    GLM_BYTES_PROPERTY(FlashpixVersion, "A000", RemoveOrStore)
    GLM_INT_PROPERTY(ColorSpace, "A001", RemoveOrStore)
    GLM_DOUBLE_PROPERTY(PixelXDimension, "A002", RemoveOrStore)
    GLM_DOUBLE_PROPERTY(PixelYDimension, "A003", RemoveOrStore)
    GLM_BYTES_PROPERTY(ComponentsConfiguration, "9101", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(CompressedBitsPerPixel, "9102", RemoveOrStore)
    GLM_BYTES_PROPERTY(MakerNote, "927C", RemoveOrStore)
    GLM_BYTES_PROPERTY(UserComment, "9286", RemoveOrStore)
    GLM_TEXT_PROPERTY(RelatedSoundFile, "A004", RemoveOrStore)
    GLM_DATE_PROPERTY(DateTimeOriginal, "9003", RemoveOrStore)
    GLM_DATE_PROPERTY(DateTimeDigitized, "9004", RemoveOrStore)
    GLM_TEXT_PROPERTY(SubsecTime, "9290", RemoveOrStore)
    GLM_TEXT_PROPERTY(SubsecTimeOriginal, "9291", RemoveOrStore)
    GLM_TEXT_PROPERTY(SubsecTimeDigitized, "9292", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(ExposureTime, "829A", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(FNumber, "829D", RemoveOrStore)
    GLM_INT_PROPERTY(ExposureProgram, "8822", RemoveOrStore)
    GLM_TEXT_PROPERTY(SpectralSensitivity, "8824", RemoveOrStore)
    GLM_INT_PROPERTY(ISOSpeedRatings, "8827", RemoveOrStore)
    GLM_BYTES_PROPERTY(OECF, "8828", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(ShutterSpeedValue, "9201", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(ApertureValue, "9202", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(BrightnessValue, "9203", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(ExposureBiasValue, "9204", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(MaxApertureValue, "9205", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(SubjectDistance, "9206", RemoveOrStore)
    GLM_INT_PROPERTY(MeteringMode, "9207", RemoveOrStore)
    GLM_INT_PROPERTY(LightSource, "9208", RemoveOrStore)
    GLM_INT_PROPERTY(Flash, "9209", RemoveOrStore)
    GLM_INT_PROPERTY(SubjectArea, "9214", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(FocalLength, "920A", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(FlashEnergy, "A20B", RemoveOrStore)
    GLM_BYTES_PROPERTY(SpatialFrequencyResponse, "A20C", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(FocalPlaneXResolution, "A20E", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(FocalPlaneYResolution, "A20F", RemoveOrStore)
    GLM_INT_PROPERTY(FocalPlaneResolutionUnit, "A210", RemoveOrStore)
    GLM_INT_PROPERTY(SubjectLocation, "A214", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(ExposureIndex, "A215", RemoveOrStore)
    GLM_INT_PROPERTY(SensingMethod, "A217", RemoveOrStore)
    GLM_BYTES_PROPERTY(FileSource, "A300", RemoveOrStore)
    GLM_BYTES_PROPERTY(SceneType, "A301", RemoveOrStore)
    GLM_BYTES_PROPERTY(CFAPattern, "A302", RemoveOrStore)
    GLM_INT_PROPERTY(CustomRendered, "A401", RemoveOrStore)
    GLM_INT_PROPERTY(ExposureMode, "A402", RemoveOrStore)
    GLM_INT_PROPERTY(WhiteBalance, "A403", RemoveOrStore)
    GLM_RATIONAL_PROPERTY(DigitalZoomRatio, "A404", RemoveOrStore)
    GLM_INT_PROPERTY(FocalLengthIn35mmFilm, "A405", RemoveOrStore)
    GLM_INT_PROPERTY(SceneCaptureType, "A406", RemoveOrStore)
    GLM_INT_PROPERTY(GainControl, "A407", RemoveOrStore)
    GLM_INT_PROPERTY(Contrast, "A408", RemoveOrStore)
    GLM_INT_PROPERTY(Saturation, "A409", RemoveOrStore)
    GLM_INT_PROPERTY(Sharpness, "A40A", RemoveOrStore)
    GLM_BYTES_PROPERTY(DeviceSettingDescription, "A40B", RemoveOrStore)
    GLM_INT_PROPERTY(SubjectDistanceRange, "A40C", RemoveOrStore)
    GLM_TEXT_PROPERTY(ImageUniqueID, "A420", RemoveOrStore)

protected:
    QString Event_handleStringValue(const QString &key, const TagValue &value) override;
    void Event_CreateTagNameCache() override;
    void Event_CreateTagTypeCache() override;
};
