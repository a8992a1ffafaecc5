#pragma once

#include "metadata/tags/TiffDataCoreClass.h"

// The GPS IFD (the directory tag 8825 of IFD0 points to): names and types of
// the 31 GPS tags of EXIF 2.2 and their value texts. No typed properties.
class GPSDataObject : public TiffDataCoreClass {
public:
    GPSDataObject();

protected:
    QString Event_handleStringValue(const QString &key, const TagValue &value) override;
    void Event_CreateTagNameCache() override;
    void Event_CreateTagTypeCache() override;
};
