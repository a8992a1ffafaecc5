#include "engine/PictureEncoding.h"

#include "imaging/ImageFileImportAndExport.h"
#include "imaging/JpegCodec.h"
#include "imaging/PictWriter.h"
#include "imaging/TIFFHandler.h"

#include <QIODevice>

namespace PictureEncoding {

bool Write(QIODevice &out, const Picture &image, int format, int quality, bool greyscale, const QString &target,
           QString *reason)
{
    QString error;
    bool written = false;
    switch (format) {
    case 0: {
        // One exporter per call: the editor may save while a run does.
        JpegExporter jpeg;
        jpeg.Quality = quality;
        jpeg.Grayscale = greyscale;
        written = jpeg.write(out, image, &error);
        break;
    }
    case 1: written = PictWriter::write(out, image, &error); break;
    case 2: written = ImageFileImportAndExport::WritePSD(out, image, target, &error); break;
    case 3: written = ImageFileImportAndExport::WritePNG(out, image); break;
    case 4:
        written = TIFFHandler::writeTIFF(out, image, 2, false);
        if (!written && reason)
            *reason = TIFFHandler::ErrorMessage() + QStringLiteral(". ");
        break;
    default:
        if (reason)
            *reason = QStringLiteral(". ");
        break;
    }
    return written && out.size() > 0;
}

} // namespace PictureEncoding
