/*
 * Converts between encoded bytes and Picture, an RGB32 image with a separate mask where 0 is
 * opaque and 255 transparent. AlphaDataOpen decodes JPEG 2000 through Jpeg2000Codec and other
 * formats through QImageReader. It refuses images wider or taller than kMaxDecodedSide and can
 * shrink to a wanted side. AlphaDataSave encodes to the JPEG 2000 or PNG codec, reports each
 * failure in a message dialog and returns empty bytes.
 */
#include "media/iconObject.h"

#include "media/Jpeg2000Codec.h"
#include "platform/Dialogs.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace {
// Failures go to the user through a dialog; callers only see an empty result.
void tell(const QString &message)
{
    MessageDialogRequest request;
    request.message = message;
    Dialogs::showMessage(request);
}
} // namespace

PicturePtr iconObject::AlphaDataOpen(const QByteArray &data, int wantedSide)
{
    QImage image;
    if (Jpeg2000Codec::recognises(data)) {
        image = Jpeg2000Codec::decode(data, kMaxDecodedSide, wantedSide);
    } else {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The claimed size is checked before read(), so an oversized image is refused without
        // decoding its pixels. An invalid claim falls through to the check after decoding.
        const QSize claimed = reader.size();
        if (!reader.canRead() || (claimed.isValid() && (claimed.width() > kMaxDecodedSide || claimed.height() > kMaxDecodedSide)))
            return nullptr;
        image = reader.read();
    }
    if (image.isNull() || image.width() > kMaxDecodedSide || image.height() > kMaxDecodedSide)
        return nullptr;
    // Only the wanted size is kept; scaling the premultiplied form keeps
    // transparent colours from bleeding into the edges.
    if (wantedSide > 0 && (image.width() > wantedSide || image.height() > wantedSide)) {
        const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        // Example: a 1024×512 image with wantedSide 256 becomes 256×128, since KeepAspectRatio
        // fits it within the square.
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    .scaled(wantedSide, wantedSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(format);
    }
    // Images without alpha come back as plain RGB32 with no per-pixel mask pass.
    if (!image.hasAlphaChannel())
        return std::make_shared<Picture>(image.convertToFormat(QImage::Format_RGB32));

    // Colours are kept as the image has them, not multiplied by alpha, so they
    // come back unchanged through an encode and decode.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    auto picture = std::make_shared<Picture>(argb.width(), argb.height());
    picture->image() = argb.convertToFormat(QImage::Format_RGB32);
    QImage &mask = picture->mask();
    for (int y = 0; y < argb.height(); ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *m = mask.scanLine(y);
        // The mask holds transparency: alpha 255 gives 0 and alpha 0 gives 255.
        for (int x = 0; x < argb.width(); ++x)
            m[x] = uchar(255 - qAlpha(px[x]));
    }
    return picture;
}

QByteArray iconObject::AlphaDataSave(int codec, const Picture &picture)
{
    if (picture.isNull()) {
        tell(QStringLiteral("Unable to create a CGImage"));
        return QByteArray();
    }
    const QImage argb = picture.toARGB();
    QByteArray bytes;
    if (codec == kCodecJPEG2000) {
        bytes = Jpeg2000Codec::encode(argb);
    } else if (codec == kCodecPNG) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // A failed PNG write clears the bytes, so the shared empty check below reports it.
        if (!writer.write(argb))
            bytes.clear();
    } else {
        // Codecs other than kCodecJPEG2000 and kCodecPNG are refused here.
        tell(QStringLiteral("Unable to create a destination"));
        return QByteArray();
    }
    // An empty result from either encoder gets the dialog and is still returned empty.
    if (bytes.isEmpty())
        tell(QStringLiteral("Unable to create the image file"));
    return bytes;
}
