#pragma once

#include "metadata/tags/TiffDataCoreClass.h"

#include <QDateTime>

// An embedded ICC colour profile: the profile's bytes as found, the main
// header fields, and one store entry per profile tag (the tag signature as key,
// the tag's bytes as value, type 2), plus "dmnd" and "dmdd" from the header.
class ColorProfileObject : public TiffDataCoreClass {
public:
    ColorProfileObject();

    // Reads RawData's header and tag table into the fields and the store and
    // logs a summary through parent. A profile of 128 bytes or fewer is ignored;
    // a malformed tag table stops the walk at the first entry that does not fit.
    void ProcessColorProfile();

    QString Stored;          // "In FFE2 marker", "In TIFF Header" or "In PSD"
    QByteArray RawData;      // the whole profile, byte for byte
    int32_t MaxParts = 0;    // JPEG chunks announced by the last chunk read
    int32_t PartCount = 0;   // sequence number of the last JPEG chunk read
    QByteArray PreferredCMMType;
    double ProfileVersion = 0;
    QString ProfileDevice;
    QByteArray ColorSpace;
    QByteArray PCS;
    QDateTime CreatedDate;
    QString PrimaryPlatform;

    // The header reader's log lines for the current fields, in order.
    QStringList headerLines() const;

protected:
    QString Event_handleStringValue(const QString &key, const TagValue &value) override;
    void Event_CreateTagNameCache() override;
    QByteArray Event_GetDataAsRawData() override { return RawData; }
};
