#include "metadata/jpeg/JPEGMetaData.h"

#include "metadata/jpeg/IIMRecord.h"
#include "metadata/jpeg/TagNameTables.h"

JPEGMetaData::JPEGMetaData(const QString &file) : File(file) {}

void JPEGMetaData::Reset()
{
    DateFormat = 0;
    ErrorMessage.clear();
    EXIFOverview.clear();
    EXifVersion.clear();
    RawIPTC.clear();
    RawJPEGComment.clear();
    RawJPEGMetaData.clear();
    ThumbnailData.clear();
    File.clear();
    ThumbnailCache.reset();
    Intel = false;
    triedtoreadjpegcomment = false;
    EXIFData.clear();
    IPTCData = IPTCDictionary();
}

bool JPEGMetaData::fail(const QString &reason)
{
    ErrorMessage = reason;
    AddMessage(reason);
    return false;
}

QString JPEGMetaData::IPTCTagName(const QString &key) const
{
    const int number = iimDatasetNumber(key);
    if (number >= 0) {
        const QString stored = QString::number(number);
        for (const IPTCTagNameRow &row : iptcTagNameTable())
            if (stored == QLatin1String(row.key))
                return QString::fromLatin1(row.name);
    }
    return QStringLiteral("Unknown '") + key + QLatin1Char('\'');
}

QList<JPEGMetaData::TagName> JPEGMetaData::AllIPTCTags() const
{
    QList<TagName> names;
    for (const IPTCTagNameRow &row : iptcTagNameTable())
        names.append({QString::fromLatin1(row.key), QString::fromLatin1(row.name)});
    return names;
}

QList<JPEGMetaData::TagName> JPEGMetaData::AllEXIFTags(bool shortNames) const
{
    QList<TagName> names;
    for (const ExifTagNameRow &row : exifTagNameTable())
        names.append({QString::fromLatin1(row.key), QString::fromLatin1(shortNames ? row.shortName : row.longName)});
    return names;
}

QString JPEGMetaData::EXIFTagName(const QString &key, bool shortNames) const
{
    for (const ExifTagNameRow &row : exifTagNameTable())
        if (key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(shortNames ? row.shortName : row.longName);
    return QStringLiteral("Unknown (") + key + QLatin1Char(')');
}
