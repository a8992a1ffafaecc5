#include "metadata/exif/InteroperabilityDataObject.h"

#include "metadata/exif/ExifTexts.h"
#include "metadata/tags/TagTable.h"

namespace {

constexpr TagRow kInteroperabilityTags[] = {
    {"0001", "Index", 2},
    {"0002", "Version", 7},
    {"1000", "Image File Format", 2},
    {"1001", "Image Width", 4},
    {"1002", "Image Length", 4},
};

} // namespace

InteroperabilityDataObject::InteroperabilityDataObject()
{
    TagType(QString());
}

void InteroperabilityDataObject::Event_CreateTagNameCache()
{
    fillTagNameCache(kInteroperabilityTags);
}

void InteroperabilityDataObject::Event_CreateTagTypeCache()
{
    fillTagTypeCache(kInteroperabilityTags);
}

QString InteroperabilityDataObject::Event_handleStringValue(const QString &key, const TagValue &value)
{
    QString result;
    if (sameKey(key, "0002"))
        result = versionText(value.toText(), QStringLiteral("-0.00"));
    else if (TagType(key) == 7)
        result = AsHex(value.toBytes());
    else if (value.isRational())
        result = value.rational()->StringValue();
    else
        result = value.toText();
    if (result.isEmpty())
        result = QStringLiteral("Unknown ") + AsHex(value.toBytes());
    return result;
}
