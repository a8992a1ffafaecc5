#include "imaging/EncoderSupport.h"

#include "core/SafeFile.h"

#include <QBuffer>

namespace EncoderSupport {

bool fits(const Picture &picture, int maxSide, const char *formatName, QString *error)
{
    if (!picture.isNull() && picture.width() <= maxSide && picture.height() <= maxSide)
        return true;
    if (error)
        *error = picture.isNull() ? QStringLiteral("There is no picture to write")
                                  : QStringLiteral("The picture is too large for a %1 file").arg(QLatin1String(formatName));
    return false;
}

QImage rgb32(const Picture &picture)
{
    const QImage &image = picture.image();
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

QByteArray toBytes(const Encode &encode, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!encode(buffer, error))
        return {};
    return bytes;
}

bool save(const QString &path, const Encode &encode, QString *error)
{
    QString encodeError;
    const bool ok = SafeFile::write(path, [&](QIODevice &out) { return encode(out, &encodeError); }, error);
    if (!ok && error && !encodeError.isEmpty())
        *error = encodeError;
    return ok;
}

} // namespace EncoderSupport
