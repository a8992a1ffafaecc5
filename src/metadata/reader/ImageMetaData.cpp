#include "metadata/reader/ImageMetaData.h"

#include "core/ByteReader.h"
#include "metadata/exif/ColorProfileObject.h"
#include "metadata/exif/DCTProfileObject.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/exif/GPSDataObject.h"
#include "metadata/exif/ImageSummaryObject.h"
#include "metadata/exif/InteroperabilityDataObject.h"
#include "metadata/exif/JFIFDataObject.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/iptc/PhotoshopDataObject.h"
#include "metadata/reader/XmpDocument.h"
#include "metadata/tags/TIFFDataObject.h"
#include "metadata/tags/ThumbnailHolder.h"

ImageMetaData::ImageMetaData() = default;
ImageMetaData::~ImageMetaData() = default;

void ImageMetaData::AppendToStringResult(const QString &text)
{
    if (DisableStringReport)
        return;
    StringResult += text;
    StringResult += QLatin1Char('\n');
}

void ImageMetaData::ErrorOccured(int id, const QString &message)
{
    ErrorID = id;
    ErrorMessage = message;
    if (ErrorEvent)
        ErrorEvent(id, message);
}

QString ImageMetaData::ReadAsHex(ByteReader &in, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const QString pair = QStringLiteral("%1").arg(in.u8(), 2, 16, QLatin1Char('0')).toUpper();
        if (in.order() == ByteOrder::Big)
            text += pair;
        else
            text.prepend(pair);
    }
    return text;
}

QByteArray ImageMetaData::ReadDirectIntoMemory(ByteReader &in, qsizetype length)
{
    const size_t taken = qMin<size_t>(size_t(qMax<qsizetype>(length, 0)), in.remaining());
    // Bytes the data does not hold are not made up: the block is what was read
    // and its closing zero byte.
    QByteArray block = in.bytes(taken);
    block.append('\0');
    return block;
}

QDateTime ImageMetaData::StringToDate(const QString &text)
{
    auto part = [&](int from, int length) {
        const QString piece = text.mid(from - 1, length);
        int value = 0;
        for (QChar c : piece) {
            if (!c.isDigit())
                break;
            value = value * 10 + c.digitValue();
        }
        return value;
    };
    const QDate today = QDate::currentDate();
    QDate date(part(1, 4), part(6, 2), part(9, 2));
    if (!date.isValid())
        date = today;
    return QDateTime(date, QTime(part(12, 2) % 24, part(15, 2) % 60, part(18, 2) % 60));
}
