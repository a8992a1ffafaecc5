#include "metadata/tags/ThumbnailHolder.h"

#include "core/ErrorReporter.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

QByteArray ThumbnailHolder::PictureData()
{
    if (m_rawPictureData.isEmpty())
        m_rawPictureData = readFromFile();
    return m_rawPictureData;
}

void ThumbnailHolder::setPictureData(const QByteArray &bytes)
{
    m_rawPictureData = bytes;
    m_cachedPicture = QImage();
}

QByteArray ThumbnailHolder::readFromFile() const
{
    if (!TIFFData || !Parent)
        return QByteArray();
    const double offset = TIFFData->JPEGInterchangeFormat();
    const double length = TIFFData->JPEGInterchangeFormatLength();
    if (!(offset > 0 && length > 0))
        return QByteArray();
    const QString path = Parent->MyFile();
    if (path.isEmpty())
        return QByteArray();

    DebugPoint dp("ThumbnailHolder", "readFromFile");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const double start = offset + Parent->TIFFHeaderOffSet();
    const qint64 size = file.size();
    if (!(start >= 0) || start >= double(size) || !file.seek(qint64(start)))
        return QByteArray();
    // A thumbnail that runs past the end of the file gives the bytes up to the end.
    const qint64 wanted = qMin<qint64>(qint64(uint32_t(length)), size - qint64(start));
    return file.read(wanted);
}

QImage ThumbnailHolder::PIcture()
{
    if (!m_cachedPicture.isNull())
        return m_cachedPicture;
    DebugPoint dp("ThumbnailHolder", "PIcture");
    // Bytes fetched straight from the directory are decoded without being kept
    // and are never colour-exchanged: the exchange belongs to the old resource only.
    const bool fromResource = !m_rawPictureData.isEmpty();
    const QByteArray bytes = fromResource ? m_rawPictureData : readFromFile();
    if (bytes.isEmpty())
        return QImage();
    QImage decoded = QImage::fromData(bytes);
    if (decoded.isNull())
        return QImage();
    if (fromResource && PhotoShop4Thumbnail)
        decoded = FixPhotoShop4Preview(decoded);
    m_cachedPicture = decoded;
    return m_cachedPicture;
}

void ThumbnailHolder::setPIcture(const QImage &picture)
{
    m_rawPictureData.clear();
    m_cachedPicture = QImage();
    TIFFData.reset();
    // The new picture is in true colours already.
    PhotoShop4Thumbnail = false;
    if (picture.isNull())
        return;
    QBuffer buffer(&m_rawPictureData);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(picture))
        m_rawPictureData.clear();
}

QImage ThumbnailHolder::FixPhotoShop4Preview(const QImage &picture)
{
    return picture.convertToFormat(QImage::Format_RGB32).rgbSwapped();
}
