#include "core/FolderitemExtensions.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "platform/NilObjectException.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {
// Content signatures, tried in this order; the first whose leading bytes match
// decides, when its further bytes (if any) match too.
struct Signature {
    const char *lead;      // hex of the first bytes
    int furtherOffset;
    const char *further;   // hex, or nullptr
    const char *code;
};
constexpr Signature kSignatures[] = {
    // Any JPEG starts FF D8 FF; the marker after it varies (APP0, APP1, DQT, APP2...).
    {"FFD8FF", 0, nullptr, "JPG"},
    {"49492A00", 0, nullptr, "TIF"},
    {"4D4D002A", 0, nullptr, "TIF"},
    {"3C3F786D", 0, nullptr, "XML"},
    {"4D546864", 0, nullptr, "MID"},
    {"47494638", 0, nullptr, "GIF"},
    {"25504446", 0, nullptr, "PDF"},
    {"38425053", 0, nullptr, "PSD"},
    {"2E524D46", 0, nullptr, "RMF"},
    {"52494646", 8, "41434F4E", "ANI"},
    {"52494646", 8, "41564920", "AVI"},
    {"52494646", 8, "524D4944", "RMI"},
    {"52494646", 8, "57415645", "WAV"},
    {"D7CDC69A", 0, nullptr, "WMF"},
    {"01000000", 0, nullptr, "EMF"},
    {"000001BA", 0, nullptr, "MPG"},
    {"89504E47", 4, "0D0A1A0A", "PNG"},
    {"7B5C7274", 4, "6631", "RTF"},
    {"3026B275", 4, "8E66CF11A6D900AA0062CE6C", "ASF"},
};

struct BaseType {
    const char *code;
    int kind; // 0 image, 1 movie, 2 sound
};
constexpr BaseType kBaseTypes[] = {
    {"JPG", 0}, {"GIF", 0}, {"TIF", 0}, {"BMP", 0}, {"PSD", 0}, {"PCT", 0}, {"WMF", 0}, {"EMF", 0}, {"PNG", 0},
    {"RMF", 1}, {"AVI", 1}, {"MPG", 1}, {"MOV", 1}, {"MP4", 1}, {"ASF", 1},
    {"WAV", 2}, {"AMR", 2}, {"MP3", 2},
};

struct Brand {
    const char *brand;
    const char *code;
};
constexpr Brand kFtypBrands[] = {{"mp4", "MP4"}, {"m4a", "MP4"}, {"m4v", "MP4"}, {"qt ", "MOV"}};

// Bytes at an offset as hex; bytes beyond the data are simply missing.
QString hexAt(const QByteArray &data, qsizetype offset, qsizetype count)
{
    if (offset >= data.size())
        return QString();
    return QString::fromLatin1(data.mid(offset, count).toHex().toUpper());
}

bool textAt(const QByteArray &data, qsizetype offset, const char *text)
{
    const qsizetype n = qsizetype(std::strlen(text));
    return offset + n <= data.size()
           && QString::fromLatin1(data.mid(offset, n)).compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

QString bySignature(const QByteArray &head)
{
    for (const Signature &s : kSignatures) {
        const QLatin1String lead(s.lead);
        if (hexAt(head, 0, lead.size() / 2).compare(lead, Qt::CaseInsensitive) != 0)
            continue;
        if (!s.further)
            return QLatin1String(s.code);
        const QLatin1String further(s.further);
        if (hexAt(head, s.furtherOffset, further.size() / 2).compare(further, Qt::CaseInsensitive) == 0)
            return QLatin1String(s.code);
    }
    return QString();
}

QString extensionFallback(const QString &name)
{
    const int point = name.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return QString();
    QString ext = name.mid(point + 1);
    const int space = ext.indexOf(QLatin1Char(' '));
    return space < 0 ? ext : ext.left(space);
}
} // namespace

QString FolderitemExtensions::kFileBaseTypeImage()
{
    return Localized("FolderitemExtensions.kFileBaseTypeImage", QStringLiteral("Image"));
}

QString FolderitemExtensions::kFileBaseTypeMovie()
{
    return Localized("FolderitemExtensions.kFileBaseTypeMovie", QStringLiteral("Movie"));
}

QString FolderitemExtensions::kFileBaseTypeSound()
{
    return Localized("FolderitemExtensions.kFileBaseTypeSound", QStringLiteral("Sound"));
}

QString FolderitemExtensions::ReadAsHex(QIODevice *stream, int count)
{
    if (count <= 0)
        return QString();
    if (!stream)
        throw NilObjectException("FolderitemExtensions.ReadAsHex");
    QString hex;
    for (int i = 0; i < count; ++i) {
        char c;
        if (stream->read(&c, 1) != 1)
            break;
        hex += QString::fromLatin1(QByteArray(1, c).toHex().toUpper());
    }
    return hex;
}

QString FolderitemExtensions::FileFormatOfBytes(const QByteArray &head, const QByteArray &at417,
                                                const QByteArray &tail, const QString &name)
{
    QString code = bySignature(head);
    if (code.isEmpty()) {
        const bool mpegAudio = hexAt(head, 0, 2) == QLatin1String("FFFB") || hexAt(at417, 0, 2) == QLatin1String("FFFB")
                               || textAt(head, 0, "ID3") || textAt(tail, 0, "TAG");
        if (mpegAudio)
            code = QStringLiteral("MP3");
    }
    if (code.isEmpty() && hexAt(head, 0, 2) == QLatin1String("424D"))
        code = QStringLiteral("BMP");
    if (code.isEmpty()) {
        if (textAt(head, 4, "ftyp")) {
            for (const Brand &b : kFtypBrands)
                if (textAt(head, 8, b.brand)) {
                    code = QLatin1String(b.code);
                    break;
                }
        } else if (textAt(head, 4, "moov") || textAt(head, 4, "mdat")) {
            code = QStringLiteral("MOV");
        }
    }
    if (code.isEmpty() && textAt(head, 2, "AMR"))
        code = QStringLiteral("AMR");
    if (code.isEmpty())
        code = extensionFallback(name);
    return code;
}

QString FolderitemExtensions::FileFormat(const FolderItem &item)
{
    requireItem(item, "FolderitemExtensions.FileFormat");
    DebugPoint dp("FolderitemExtensions", "FileFormat");
    QFile file(item.absolutePath());
    // Only a regular file is read: opening a pipe or a device can wait for ever.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("NILBINARYSTREAM");
    // Only these bytes are read, whatever the file's size.
    const QByteArray head = file.read(16);
    QByteArray at417, tail;
    if (file.seek(417))
        at417 = file.read(2);
    const qint64 size = file.size();
    if (size >= 128 && file.seek(size - 128))
        tail = file.read(3);
    file.close();
    return FileFormatOfBytes(head, at417, tail, item.name());
}

QString FolderitemExtensions::FileBaseTypeOf(const QString &formatCode)
{
    for (const BaseType &b : kBaseTypes) {
        if (formatCode.compare(QLatin1String(b.code), Qt::CaseInsensitive) != 0)
            continue;
        switch (b.kind) {
        case 0:
            return kFileBaseTypeImage();
        case 1:
            return kFileBaseTypeMovie();
        default:
            return kFileBaseTypeSound();
        }
    }
    return formatCode;
}

QString FolderitemExtensions::FileBaseType(const FolderItem &item)
{
    return FileBaseTypeOf(FileFormat(item));
}
