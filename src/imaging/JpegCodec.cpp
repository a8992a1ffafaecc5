#include "imaging/JpegCodec.h"

#include "imaging/EncoderSupport.h"
#include "imaging/PictureResolution.h"
#include "platform/PictureBuffer.h"

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

// libjpeg reports fatal errors through a callback that must not return; it jumps
// back to the one function of each job that called setjmp. That function keeps
// everything it owns in the job object, which outlives the jump.

namespace {

constexpr J_COLOR_SPACE kRgb32Space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
// A JPEG cannot describe more than this many pixels per byte of data with any
// sane content; a header that claims more is not allocated for.
constexpr long long kPixelsPerByte = 4096;
constexpr long long kSmallImagePixels = 1LL << 24;
// Corrupt progressive files can hold endless scans.
constexpr int kMaxScans = 1000;
constexpr int kRowBatch = 16;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failWith(j_common_ptr cinfo, const char *text)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "%s", text);
    longjmp(err->jump, 1);
}

void errorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings (damaged data) are not fatal: the image decodes as far as it goes.
void ignoreMessage(j_common_ptr, int) {}
void ignoreOutput(j_common_ptr) {}

void installErrorManager(j_common_ptr cinfo, ErrorManager &err)
{
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = ignoreMessage;
    err.pub.output_message = ignoreOutput;
    err.message[0] = 0;
}

void watchScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        failWith(cinfo, "too many scans in the JPEG data");
}

struct DecodeJob {
    const uint8_t *data = nullptr;
    size_t size = 0;
    int scaleDenominator = 1;
    bool headerOnly = false;
    int tiffPhotometric = -1;
    PictureBuffer *memory = nullptr;
    QImage image;
    int width = 0, height = 0;
    int dpiX = 0, dpiY = 0;
    std::vector<uint8_t> row;
    ErrorManager err;
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress;
};

void convertCmykRow(const uint8_t *cmyk, QRgb *out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(255 - std::min(c + k, 255), 255 - std::min(m + k, 255), 255 - std::min(y + k, 255));
    }
}

bool runDecode(DecodeJob *job)
{
    jpeg_decompress_struct &cinfo = job->cinfo;
    installErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), job->err);
    jpeg_create_decompress(&cinfo);
    if (setjmp(job->err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    job->progress.progress_monitor = watchScans;
    cinfo.progress = &job->progress;
    jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
    jpeg_read_header(&cinfo, TRUE);
    if (job->tiffPhotometric >= 0) {
        if (cinfo.num_components == 3)
            cinfo.jpeg_color_space = job->tiffPhotometric == 6 ? JCS_YCbCr : JCS_RGB;
        else if (cinfo.num_components == 4)
            cinfo.jpeg_color_space = JCS_CMYK;
    }

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : kRgb32Space;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned int>(job->scaleDenominator);
    jpeg_calc_output_dimensions(&cinfo);
    job->width = int(cinfo.output_width);
    job->height = int(cinfo.output_height);
    if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0) {
        if (cinfo.density_unit == 1) {
            job->dpiX = cinfo.X_density;
            job->dpiY = cinfo.Y_density;
        } else if (cinfo.density_unit == 2) {
            job->dpiX = int(cinfo.X_density * 2.54 + 0.5);
            job->dpiY = int(cinfo.Y_density * 2.54 + 0.5);
        }
    }
    if (job->headerOnly) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    if (!JpegImporter::plausibleSize(cinfo.image_width, cinfo.image_height, (long long)job->size))
        failWith(reinterpret_cast<j_common_ptr>(&cinfo), "the JPEG image is larger than its data can hold");

    if (job->memory)
        job->image = job->memory->image(job->width, job->height, QImage::Format_RGB32);
    if (job->image.isNull())
        job->image = QImage(job->width, job->height, QImage::Format_RGB32);
    if (job->image.isNull())
        failWith(reinterpret_cast<j_common_ptr>(&cinfo), "not enough memory for the picture");
    if (cmyk)
        job->row.resize(size_t(job->width) * 4);
    jpeg_start_decompress(&cinfo);
    JSAMPROW rows[kRowBatch];
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        if (cmyk) {
            rows[0] = job->row.data();
            if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
                break;
            convertCmykRow(job->row.data(), reinterpret_cast<QRgb *>(job->image.scanLine(y)), job->width,
                           cinfo.saw_Adobe_marker);
            continue;
        }
        const int n = std::min(kRowBatch, job->height - y);
        for (int i = 0; i < n; ++i)
            rows[i] = job->image.scanLine(y + i);
        if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)) == 0)
            break;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct EncodeJob {
    const QImage *image = nullptr;
    QIODevice *out = nullptr;
    int quality = 75;
    bool grey = false;
    int dpiX = 72, dpiY = 72;
    std::vector<JOCTET> buffer;
    ErrorManager err;
    jpeg_compress_struct cinfo;
    jpeg_destination_mgr dest;
};

EncodeJob *jobOf(j_compress_ptr cinfo) { return static_cast<EncodeJob *>(cinfo->client_data); }

void initDestination(j_compress_ptr cinfo)
{
    EncodeJob *job = jobOf(cinfo);
    job->dest.next_output_byte = job->buffer.data();
    job->dest.free_in_buffer = job->buffer.size();
}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    EncodeJob *job = jobOf(cinfo);
    const qint64 n = qint64(job->buffer.size());
    if (job->out->write(reinterpret_cast<const char *>(job->buffer.data()), n) != n)
        failWith(reinterpret_cast<j_common_ptr>(cinfo), "the JPEG data could not be written");
    initDestination(cinfo);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    EncodeJob *job = jobOf(cinfo);
    const qint64 n = qint64(job->buffer.size() - job->dest.free_in_buffer);
    if (n > 0 && job->out->write(reinterpret_cast<const char *>(job->buffer.data()), n) != n)
        failWith(reinterpret_cast<j_common_ptr>(cinfo), "the JPEG data could not be written");
}

bool runEncode(EncodeJob *job)
{
    jpeg_compress_struct &cinfo = job->cinfo;
    installErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), job->err);
    jpeg_create_compress(&cinfo);
    if (setjmp(job->err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    cinfo.client_data = job;
    job->buffer.resize(1 << 16);
    job->dest.init_destination = initDestination;
    job->dest.empty_output_buffer = emptyOutputBuffer;
    job->dest.term_destination = termDestination;
    cinfo.dest = &job->dest;

    const QImage &image = *job->image;
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = kRgb32Space;
    jpeg_set_defaults(&cinfo);
    if (job->grey)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_set_quality(&cinfo, std::clamp(job->quality, 0, 100), TRUE);
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1;
    cinfo.X_density = UINT16(std::clamp(job->dpiX, 1, 65535));
    cinfo.Y_density = UINT16(std::clamp(job->dpiY, 1, 65535));

    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW rows[kRowBatch];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        const int n = std::min(kRowBatch, image.height() - y);
        for (int i = 0; i < n; ++i)
            rows[i] = const_cast<JSAMPROW>(image.constScanLine(y + i));
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(n));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

namespace {

Picture decodePicture(const uint8_t *data, size_t size, int scaleDenominator, int tiffPhotometric, QString *error,
                      PictureBuffer *memory = nullptr)
{
    if (!data || size < 4) {
        if (error)
            *error = QStringLiteral("There is no JPEG data");
        return {};
    }
    if (scaleDenominator != 1 && scaleDenominator != 2 && scaleDenominator != 4 && scaleDenominator != 8)
        scaleDenominator = 1;
    DecodeJob job;
    job.data = data;
    job.size = size;
    job.scaleDenominator = scaleDenominator;
    job.tiffPhotometric = tiffPhotometric;
    job.memory = memory;
    if (!runDecode(&job)) {
        if (error)
            *error = QStringLiteral("The JPEG data cannot be decoded: ") + QString::fromLocal8Bit(job.err.message);
        return {};
    }
    Picture picture;
    picture.image() = std::move(job.image);
    // Without a density the picture has the platform's 72 dots per inch.
    const bool density = job.dpiX > 0 && job.dpiY > 0;
    PictureResolution::set(picture, density ? job.dpiX : PictureResolution::kDefaultDpi,
                           density ? job.dpiY : PictureResolution::kDefaultDpi);
    return picture;
}

} // namespace

Picture JpegImporter::OpenFromData(const uint8_t *data, size_t size, int scaleDenominator, QString *error,
                                   PictureBuffer *memory)
{
    return decodePicture(data, size, scaleDenominator, -1, error, memory);
}

Picture JpegImporter::OpenFromTiffData(const uint8_t *data, size_t size, int photometric, QString *error)
{
    return decodePicture(data, size, 1, photometric, error);
}

Picture JpegImporter::OpenFromString(const QByteArray &bytes, int scaleDenominator, QString *error,
                                     PictureBuffer *memory)
{
    return OpenFromData(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), scaleDenominator,
                        error, memory);
}

Picture JpegImporter::OpenFromFile(const QString &path, int scaleDenominator, QString *error, PictureBuffer *memory)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return OpenFromString(file.readAll(), scaleDenominator, error, memory);
}

bool JpegImporter::readSize(const QByteArray &bytes, int *width, int *height)
{
    DecodeJob job;
    job.data = reinterpret_cast<const uint8_t *>(bytes.constData());
    job.size = size_t(bytes.size());
    job.headerOnly = true;
    if (bytes.size() < 4 || !runDecode(&job))
        return false;
    if (width)
        *width = job.width;
    if (height)
        *height = job.height;
    return true;
}

bool JpegExporter::write(QIODevice &out, const Picture &picture, QString *error) const
{
    if (!EncoderSupport::fits(picture, JPEG_MAX_DIMENSION, "JPEG", error))
        return false;
    const QImage rgb = EncoderSupport::rgb32(picture);
    EncodeJob job;
    job.image = &rgb;
    job.out = &out;
    job.quality = Quality;
    job.grey = Grayscale;
    job.dpiX = PictureResolution::horizontal(picture);
    job.dpiY = PictureResolution::vertical(picture);
    if (!runEncode(&job)) {
        if (error)
            *error = QStringLiteral("The JPEG file could not be written: ") + QString::fromLocal8Bit(job.err.message);
        return false;
    }
    return true;
}

QByteArray JpegExporter::SaveToString(const Picture &picture, QString *error) const
{
    return EncoderSupport::toBytes([&](QIODevice &out, QString *e) { return write(out, picture, e); }, error);
}

bool JpegExporter::save(const QString &path, const Picture &picture, QString *error) const
{
    return EncoderSupport::save(path, [&](QIODevice &out, QString *e) { return write(out, picture, e); }, error);
}

bool JpegImporter::plausibleSize(long long width, long long height, long long dataSize)
{
    const long long pixels = width * height;
    return pixels <= Picture::kMaxPixels && pixels <= std::max(kSmallImagePixels, dataSize * kPixelsPerByte);
}
