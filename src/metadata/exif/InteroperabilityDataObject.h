#pragma once

#include "metadata/tags/TagProperties.h"
#include "metadata/tags/TiffDataCoreClass.h"

// The Interoperability IFD (the directory tag A005 of the Exif IFD points to):
// the interoperability index and version and the related image's format and
// size. A property given its empty value removes value 1 of a present tag and
// stores the empty value on an absent one.
class InteroperabilityDataObject : public TiffDataCoreClass {
public:
    InteroperabilityDataObject();

    GLM_TEXT_PROPERTY(InteroperabilityIndex, "0001", RemoveOrStore)
    GLM_BYTES_PROPERTY(InteroperabilityVersion, "0002", RemoveOrStore)
    GLM_TEXT_PROPERTY(RelatedImageFileFormat, "1000", RemoveOrStore)
    GLM_INT_PROPERTY(RelatedImageWidth, "1001", RemoveOrStore)
    GLM_INT_PROPERTY(RelatedImageLength, "1002", RemoveOrStore)

protected:
    QString Event_handleStringValue(const QString &key, const TagValue &value) override;
    void Event_CreateTagNameCache() override;
    void Event_CreateTagTypeCache() override;
};
