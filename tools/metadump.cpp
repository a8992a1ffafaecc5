// metadump FILE...: the metadata the reader holds for each file, one JSON
// object per line. Tags of the TIFF-style blocks are keyed by their number in
// upper-case hex, IPTC datasets by their decimal number; each key holds the
// list of its values (rationals as "n/d", raw bytes as "hex:" and their digits).
// --log adds the read log of each file to standard error.

#include "core/ErrorReporter.h"
#include "metadata/exif/ColorProfileObject.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/exif/GPSDataObject.h"
#include "metadata/exif/InteroperabilityDataObject.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/iptc/PhotoshopDataObject.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/tags/TIFFDataObject.h"
#include "metadata/tags/ThumbnailHolder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <exception>

namespace {

QJsonValue jsonValue(const TagValue &value)
{
    switch (value.kind()) {
    case TagValue::Kind::Nil: return QJsonValue();
    case TagValue::Kind::Unsigned:
    case TagValue::Kind::Signed: return QJsonValue(qint64(value.toInt()));
    case TagValue::Kind::Double: return QJsonValue(value.toDouble());
    case TagValue::Kind::Text: return QJsonValue(value.toText());
    case TagValue::Kind::Bytes: return QJsonValue(QStringLiteral("hex:") + QString::fromLatin1(value.toBytes().toHex().toUpper()));
    case TagValue::Kind::Rational: {
        const RationalRef r = value.rational();
        if (!r)
            return QJsonValue();
        return QJsonValue(QStringLiteral("%1/%2").arg(qint64(r->numerator)).arg(qint64(r->denominator)));
    }
    }
    return QJsonValue();
}

QJsonObject jsonBlock(TiffDataCoreClass &store)
{
    QJsonObject block;
    for (int i = 0; i < store.Count(); ++i) {
        const QString key = store.Key(i);
        QJsonArray values;
        for (int v = 1; v <= store.ValueCount(key); ++v)
            values.append(jsonValue(store.Value(key, v)));
        block.insert(key, values);
    }
    return block;
}

QJsonObject dump(const QString &path)
{
    QJsonObject out;
    out.insert(QStringLiteral("file"), path);
    ImageMetaData meta;
    meta.DisableStringReport = !qEnvironmentVariableIsSet("METADUMP_LOG");
    bool failed = false;
    meta.ErrorEvent = [&](int, const QString &) { failed = true; };
    try {
        meta.ReadFile(path, false);
    } catch (const std::exception &e) {
        out.insert(QStringLiteral("exception"), QString::fromLocal8Bit(e.what()));
    }
    out.insert(QStringLiteral("error"), failed ? QJsonValue(meta.ErrorID) : QJsonValue());
    if (failed)
        out.insert(QStringLiteral("message"), meta.ErrorMessage);
    QJsonObject blocks;
    auto add = [&](const char *name, TiffDataCoreClass *store) {
        if (store)
            blocks.insert(QLatin1String(name), jsonBlock(*store));
    };
    add("TIFF", meta.TIFFData.get());
    add("EXIF", meta.ExifData.get());
    add("GPS", meta.GPSData.get());
    add("Interoperability", meta.Interoperability.get());
    add("IFD1", meta.Thumbnail ? meta.Thumbnail->TIFFData.get() : nullptr);
    add("SubIFD", meta.SubIFD.get());
    add("IPTC", meta.IPTCData.get());
    add("Photoshop", meta.Photoshop.get());
    add("ICC", meta.ColorProfile.get());
    out.insert(QStringLiteral("blocks"), blocks);
    if (!meta.DisableStringReport)
        std::fputs(meta.StringResult.toUtf8().constData(), stderr);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A developer tool: the debug-point trail is not written anywhere.
    ErrorReporter::LoggingDisabled = true;
    QStringList files = app.arguments().mid(1);
    if (files.removeAll(QStringLiteral("--log")) > 0)
        qputenv("METADUMP_LOG", "1");
    if (files.isEmpty()) {
        std::fputs("usage: metadump [--log] FILE...\n", stderr);
        return 2;
    }
    for (const QString &file : files) {
        const QByteArray line = QJsonDocument(dump(file)).toJson(QJsonDocument::Compact);
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
