#include "metadata/reader/ImageMetaData.h"

#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/reader/XmpDocument.h"
#include "metadata/tags/TIFFDataObject.h"

namespace {

using TiffSetter = void (TIFFDataObject::*)(const QString &);
using IptcSetter = void (IPTCDataObject::*)(const QString &);
using IptcListSetter = void (IPTCDataObject::*)(const QStringList &);

struct XmpMapping {
    const char *prefix;
    const char *localName;
    TiffSetter tiff;
    IptcSetter iptc;
    IptcListSetter iptcList;
};

// XMP properties carried into the TIFF and IPTC blocks, by prefix as written.
const XmpMapping kXmpMappings[] = {
    {"dc", "title", &TIFFDataObject::setDocumentName, &IPTCDataObject::setObjectName, nullptr},
    {"dc", "creator", &TIFFDataObject::setArtist, &IPTCDataObject::setByline, nullptr},
    {"dc", "description", &TIFFDataObject::setDescription, &IPTCDataObject::setCaption, nullptr},
    {"dc", "rights", &TIFFDataObject::setCopyright, nullptr, nullptr},
    {"dc", "subject", nullptr, nullptr, &IPTCDataObject::setKeywords},
    {"xap", "CreatorTool", &TIFFDataObject::setSoftware, nullptr, nullptr},
    {"xapMM", "DocumentID", nullptr, &IPTCDataObject::setUniqueDocumentID, nullptr},
    {"photoshop", "CaptionWriter", nullptr, &IPTCDataObject::setCaptionWriter, nullptr},
    {"photoshop", "AuthorsPosition", nullptr, &IPTCDataObject::setBylineTitle, nullptr},
    {"photoshop", "Category", nullptr, &IPTCDataObject::setCategory, nullptr},
    {"photoshop", "City", nullptr, &IPTCDataObject::setCity, nullptr},
    {"photoshop", "Country", nullptr, &IPTCDataObject::setCountryName, nullptr},
    {"photoshop", "Credit", nullptr, &IPTCDataObject::setCredit, nullptr},
    {"photoshop", "DateCreated", nullptr, &IPTCDataObject::setCreatedDate, nullptr},
    {"photoshop", "Headline", nullptr, &IPTCDataObject::setHeadline, nullptr},
    {"photoshop", "Instructions", nullptr, &IPTCDataObject::setSpecialInstructions, nullptr},
    {"photoshop", "Source", nullptr, &IPTCDataObject::setSource, nullptr},
    {"photoshop", "State", nullptr, &IPTCDataObject::setProvinceState, nullptr},
    {"photoshop", "SupplementalCategories", nullptr, nullptr, &IPTCDataObject::setSupplimentalCategories},
    {"photoshop", "TransmissionReference", nullptr, &IPTCDataObject::setOriginalTransmissionReference, nullptr},
    {"photoshop", "Urgency", nullptr, &IPTCDataObject::setPriority, nullptr},
};

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void ImageMetaData::ProcessXMPData(const QByteArray &packet)
{
    QByteArray text = packet;
    if (text.isEmpty()) {
        // A packet already held (from a JPEG's APP1) stays as it is, unmapped.
        if (XMP || !TIFFData || !TIFFData->hasKey(QStringLiteral("02BC")))
            return;
        text = TIFFData->Value(QStringLiteral("02BC"), 1).toBytes();
    }
    XMP = std::make_shared<XmpDocument>();
    if (!XMP->load(text))
        AppendToStringResult(QStringLiteral("Failed to decode XML"));
    mapXmp();
}

void ImageMetaData::mapXmp()
{
    AppendToStringResult(QStringLiteral("Processing XMP Data"));
    const XmlNode *header = XMP->firstChild();
    if (!header)
        return;
    if (!same(header->name, "xpacket")) {
        AppendToStringResult(QStringLiteral("XMP: Incorrect header: ") + header->xmlText());
        return;
    }
    const XmlNode *meta = header->nextSibling();
    while (meta && !same(meta->name, "x:xmpmeta") && !same(meta->name, "x:xapmeta"))
        meta = meta->nextSibling();
    if (!meta) {
        AppendToStringResult(QStringLiteral("XMP: Unable to find XMP Meta Data Stream"));
        return;
    }
    const XmlNode *rdf = meta->firstChild();
    if (!rdf || !same(rdf->name, "rdf:RDF")) {
        AppendToStringResult(QStringLiteral("XMP: RDF header incorrect: ") + (rdf ? rdf->name : QString()));
        return;
    }
    for (int d = 0; d < rdf->childCount(); ++d) {
        const XmlNode *description = rdf->child(d);
        for (int p = 0; p < description->childCount(); ++p) {
            const XmlNode *property = description->child(p);
            const XmlNode *first = property->firstChild();
            if (!first)
                continue;
            QStringList items;
            if (first->name == QLatin1String("#text")) {
                items.append(first->value);
            } else {
                for (int c = 0; c < first->childCount(); ++c) {
                    const XmlNode *item = first->child(c);
                    items.append(item->childCount() == 0 ? item->value : item->firstChild()->value);
                }
            }
            const QString firstItem = items.value(0);
            AppendToStringResult(QStringLiteral("    ") + property->prefix + QLatin1Char(':') + property->localName
                                 + QLatin1Char(' ') + QString::number(items.size()) + QStringLiteral(" item(s); first=")
                                 + firstItem);
            for (const XmpMapping &row : kXmpMappings) {
                if (!same(property->prefix, row.prefix) || !same(property->localName, row.localName))
                    continue;
                if (row.iptcList) {
                    if (!IPTCData)
                        IPTCData = std::make_shared<IPTCDataObject>();
                    (IPTCData.get()->*row.iptcList)(items);
                    continue;
                }
                // A property without items leaves the single-valued fields alone.
                if (items.isEmpty())
                    continue;
                if (row.tiff && TIFFData)
                    (TIFFData.get()->*row.tiff)(firstItem);
                if (row.iptc) {
                    if (!IPTCData)
                        IPTCData = std::make_shared<IPTCDataObject>();
                    (IPTCData.get()->*row.iptc)(firstItem);
                }
            }
        }
    }
}
