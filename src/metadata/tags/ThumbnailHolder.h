#pragma once

#include "metadata/tags/MetaDataOwner.h"
#include "metadata/tags/TIFFDataObject.h"

#include <QByteArray>
#include <QImage>
#include <memory>

// The small preview an image carries in its metadata, as JPEG bytes and as a
// decoded picture. A thumbnail directory's bytes are fetched from the parent's
// file on first use and then kept; decoding happens in memory.
class ThumbnailHolder {
public:
    // The thumbnail directory (IFD1); none for a Photoshop thumbnail resource.
    std::shared_ptr<TIFFDataObject> TIFFData;
    // The owner that gives the file and the TIFF header's position in it.
    MetaDataOwner *Parent = nullptr;
    // Set for a Photoshop "0409" thumbnail, whose pixels have red and blue exchanged.
    bool PhotoShop4Thumbnail = false;

    // The JPEG bytes; empty when there is no thumbnail or it cannot be read.
    // The same bytes on every call once read.
    QByteArray PictureData();
    // Replaces the bytes (and forgets a picture decoded from the old ones).
    void setPictureData(const QByteArray &bytes);

    // The decoded thumbnail, a null image when there is none or it does not
    // decode. Decoded once, then the same image (same cacheKey) is returned.
    QImage PIcture();
    // Replaces the thumbnail by the JPEG encoding of the picture; a null image
    // leaves the holder without a thumbnail. Drops the thumbnail directory.
    void setPIcture(const QImage &picture);

    // A new 32-bit copy with red and blue exchanged in every pixel.
    virtual QImage FixPhotoShop4Preview(const QImage &picture);

    virtual ~ThumbnailHolder() = default;

private:
    // The directory's thumbnail bytes read from the parent's file; empty on any failure.
    QByteArray readFromFile() const;

    QByteArray m_rawPictureData;
    QImage m_cachedPicture;
};
