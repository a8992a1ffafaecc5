/*
 * Decodes JPEG 2000 data held in memory and encodes images as lossless JP2 through libopenjp2.
 * Decoding first reads the codestream's SIZ segment straight from the bytes and turns down sizes,
 * tile counts and component layouts that are out of bounds. It then lets libopenjp2 read the
 * header, checks those values again, picks a resolution level near the wanted size and converts
 * each component to 8 bits. Source and Sink adapt a QByteArray to libopenjp2's stream callbacks,
 * and the deleter types tie each codec, stream and image to a unique_ptr so every early return
 * frees them.
 */
#include "media/Jpeg2000Codec.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
const QByteArray kJp2Signature("\x00\x00\x00\x0C\x6A\x50\x20\x20", 8);
const QByteArray kCodestreamStart("\xFF\x4F\xFF\x51", 4);

// A message handler that drops every message; silence installs it for errors, warnings and
// information.
void quiet(const char *, void *) {}

void silence(opj_codec_t *codec)
{
    opj_set_error_handler(codec, quiet, nullptr);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_info_handler(codec, quiet, nullptr);
}

struct CodecDeleter {
    void operator()(opj_codec_t *c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t *s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t *i) const { opj_image_destroy(i); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

// Reading from bytes in memory, never past their end.
struct Source {
    // The bytes are not owned and must outlive every stream that reads through this Source.
    const QByteArray *data;
    OPJ_SIZE_T pos = 0;
};

// Copies at most what remains and advances. At the end it returns (OPJ_SIZE_T)-1, libopenjp2's
// end-of-stream value: with 10 bytes left and 4096 asked, a call gives 10 and the next gives -1.
OPJ_SIZE_T sourceRead(void *buffer, OPJ_SIZE_T n, void *user)
{
    auto *s = static_cast<Source *>(user);
    const OPJ_SIZE_T size = OPJ_SIZE_T(s->data->size());
    if (s->pos >= size)
        return OPJ_SIZE_T(-1);
    n = std::min(n, size - s->pos);
    std::memcpy(buffer, s->data->constData() + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T sourceSkip(OPJ_OFF_T n, void *user)
{
    auto *s = static_cast<Source *>(user);
    const OPJ_SIZE_T size = OPJ_SIZE_T(s->data->size());
    // A backward skip or one past the end is refused whole rather than shortened.
    if (n < 0 || OPJ_SIZE_T(n) > size - s->pos)
        return -1;
    s->pos += OPJ_SIZE_T(n);
    return n;
}

OPJ_BOOL sourceSeek(OPJ_OFF_T n, void *user)
{
    auto *s = static_cast<Source *>(user);
    // Seeking to exactly the end is allowed, so the next read reports end of stream.
    if (n < 0 || n > OPJ_OFF_T(s->data->size()))
        return OPJ_FALSE;
    s->pos = OPJ_SIZE_T(n);
    return OPJ_TRUE;
}

// Writing into a growing buffer; the encoder seeks back to fill in box lengths.
struct Sink {
    QByteArray bytes;
    OPJ_SIZE_T pos = 0;
    // Grows bytes with zeros to cover end and never shrinks them.
    void reach(OPJ_SIZE_T end)
    {
        if (end > OPJ_SIZE_T(bytes.size()))
            bytes.resize(qsizetype(end), '\0');
    }
};

OPJ_SIZE_T sinkWrite(void *buffer, OPJ_SIZE_T n, void *user)
{
    auto *s = static_cast<Sink *>(user);
    s->reach(s->pos + n);
    std::memcpy(s->bytes.data() + s->pos, buffer, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T sinkSkip(OPJ_OFF_T n, void *user)
{
    auto *s = static_cast<Sink *>(user);
    if (n < 0)
        return -1;
    // Skipping or seeking past the end fills the gap with zeros. For example, with 10 bytes
    // written, a seek to 20 makes the buffer 20 bytes long.
    s->pos += OPJ_SIZE_T(n);
    s->reach(s->pos);
    return n;
}

OPJ_BOOL sinkSeek(OPJ_OFF_T n, void *user)
{
    auto *s = static_cast<Sink *>(user);
    if (n < 0)
        return OPJ_FALSE;
    s->pos = OPJ_SIZE_T(n);
    s->reach(s->pos);
    return OPJ_TRUE;
}

// A sample of any precision as 0..255.
int eightBit(const opj_image_comp_t &c, size_t i)
{
    // Signed samples are first shifted up by half the range, and results round to the nearest
    // value. For 12 bits max is 4095: a sample of 4095 gives 255, and 2048 gives (2048·255 + 2047)
    // / 4095 = 128.
    int64_t v = c.data[i];
    if (c.sgnd)
        v += int64_t(1) << (c.prec - 1);
    const int64_t max = (int64_t(1) << c.prec) - 1;
    v = std::clamp<int64_t>(v, 0, max);
    return int((v * 255 + max / 2) / max);
}

// What libopenjp2 allocates in reading the main header follows the claims of its
// SIZ segment (one record per tile, per component), so those are checked first.
constexpr uint64_t kMaxTiles = 1024;
// A tile needs at least its SOT segment and SOD marker in the codestream.
constexpr uint64_t kTileMarkerBytes = 14;

uint32_t be32(const QByteArray &d, qsizetype at)
{
    // Reads a big-endian value; the caller must already have checked that at+3 (at+1 for be16)
    // lies within d.
    return uint32_t(uchar(d[at])) << 24 | uint32_t(uchar(d[at + 1])) << 16 | uint32_t(uchar(d[at + 2])) << 8 | uchar(d[at + 3]);
}

uint16_t be16(const QByteArray &d, qsizetype at)
{
    return uint16_t(uchar(d[at]) << 8 | uchar(d[at + 1]));
}

// Where the codestream starts: 0 for a bare one, the contents of the first
// "jp2c" box of a JP2 file; -1 when there is none.
qsizetype codestreamStart(const QByteArray &data)
{
    // A bare codestream begins with its own start markers. Otherwise the data is walked as a chain
    // of boxes, each with a 4-byte length and a 4-byte type.
    if (data.startsWith(kCodestreamStart))
        return 0;
    qsizetype pos = 0;
    while (pos + 8 <= data.size()) {
        uint64_t length = be32(data, pos);
        qsizetype header = 8;
        // A length of 1 means a 64-bit length follows the type, which makes the header 16 bytes.
        if (length == 1) {
            if (pos + 16 > data.size())
                return -1;
            length = uint64_t(be32(data, pos + 8)) << 32 | be32(data, pos + 12);
            header = 16;
        }
        // The type is compared before the length is checked, so a jp2c box is found whatever its
        // length.
        if (data.mid(pos + 4, 4) == "jp2c")
            return pos + header;
        // A zero length, one shorter than its own header or one running past the data ends the
        // search.
        if (length == 0 || length < uint64_t(header) || length > uint64_t(data.size() - pos))
            return -1;
        pos += qsizetype(length);
    }
    return -1;
}

bool mainHeaderAcceptable(const QByteArray &data, int maxSide)
{
    const qsizetype at = codestreamStart(data);
    constexpr qsizetype kSizFixed = 4 + 2 + 2 + 8 * 4 + 2; // SOC, SIZ marker, Lsiz, Rsiz, eight sizes, Csiz
    // The 42 fixed bytes must lie within the data and begin with the markers recognises looks for.
    if (at < 0 || at + kSizFixed > data.size() || !data.mid(at, 4).startsWith(kCodestreamStart))
        return false;
    // siz is the offset of the first of eight 32-bit values: the width, height, image offsets,
    // tile sizes and tile offsets in that order, then the component count.
    const qsizetype siz = at + 8;
    const uint64_t xsiz = be32(data, siz), ysiz = be32(data, siz + 4), xo = be32(data, siz + 8), yo = be32(data, siz + 12);
    const uint64_t xt = be32(data, siz + 16), yt = be32(data, siz + 20), xto = be32(data, siz + 24), yto = be32(data, siz + 28);
    const int components = be16(data, siz + 32);
    // The image area, size less offset, must be non-empty and at most maxSide on each side.
    if (xsiz <= xo || ysiz <= yo || xsiz - xo > uint64_t(maxSide) || ysiz - yo > uint64_t(maxSide))
        return false;
    // Tile sizes must be non-zero, and the first tile must cover the image's origin.
    if (xt == 0 || yt == 0 || xto > xo || yto > yo || xto + xt <= xo || yto + yt <= yo)
        return false;
    // Tile counts round up. A 1000 by 600 image with zero offsets and 256-pixel tiles has 4 by 3,
    // or 12, tiles, which need at least 168 bytes of codestream.
    const uint64_t tiles = ((xsiz - xto + xt - 1) / xt) * ((ysiz - yto + yt - 1) / yt);
    if (tiles > kMaxTiles || tiles * kTileMarkerBytes > uint64_t(data.size() - at))
        return false;
    // There must be one to four components, each with a 3-byte record that lies within the data.
    if (components < 1 || components > 4 || siz + 34 + 3 * components > data.size())
        return false;
    for (int i = 0; i < components; ++i) {
        const qsizetype c = siz + 34 + 3 * i;
        // A record's low seven bits plus one give the precision, which must be at most 16, and
        // both subsampling factors must be 1. decode checks these same bounds again after
        // opj_read_header.
        if ((uchar(data[c]) & 0x7F) + 1 > 16 || uchar(data[c + 1]) != 1 || uchar(data[c + 2]) != 1)
            return false;
    }
    return true;
}
} // namespace

bool Jpeg2000Codec::recognises(const QByteArray &data)
{
    // Looks only at the leading bytes: the JP2 signature or the codestream start.
    return data.startsWith(kJp2Signature) || data.startsWith(kCodestreamStart);
}

QImage Jpeg2000Codec::decode(const QByteArray &data, int maxSide, int targetSide)
{
    if (!recognises(data) || !mainHeaderAcceptable(data, maxSide))
        return QImage();
    // The JP2 signature selects the JP2 file reader; anything else is read as a bare codestream.
    CodecPtr codec(opj_create_decompress(data.startsWith(kJp2Signature) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec)
        return QImage();
    silence(codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return QImage();

    // source is declared before stream, and stream before image, so each is destroyed before the
    // thing it reads from.
    Source source{&data};
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream)
        return QImage();
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    // The stream is given the data's full length so that libopenjp2 knows where the input ends.
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(data.size()));
    opj_stream_set_read_function(stream.get(), sourceRead);
    opj_stream_set_skip_function(stream.get(), sourceSkip);
    opj_stream_set_seek_function(stream.get(), sourceSeek);

    opj_image_t *raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw))
        return QImage();
    ImagePtr image(raw);
    // The header's claims are checked before anything is sized by them.
    const int64_t width = int64_t(image->x1) - image->x0, height = int64_t(image->y1) - image->y0;
    if (width < 1 || height < 1 || width > maxSide || height > maxSide || image->numcomps < 1 || image->numcomps > 4)
        return QImage();
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
        const opj_image_comp_t &c = image->comps[i];
        if (c.dx != 1 || c.dy != 1 || c.prec < 1 || c.prec > 16)
            return QImage();
    }
    // Far larger than wanted: decode a lower resolution level, halving each side
    // per level while it stays at least the wanted size.
    int factor = 0;
    // For example, 4000 by 3000 with targetSide 500 gives factor 3, since 4000 halved three times
    // is 500 and four times is 250. The result is then 500 by 375, and the factor never exceeds 8.
    if (targetSide > 0)
        while (factor < 8 && (std::max(width, height) >> (factor + 1)) >= targetSide)
            ++factor;
    // When the codec refuses a factor, the next smaller one is tried, down to full resolution.
    while (factor > 0 && !opj_set_decoded_resolution_factor(codec.get(), OPJ_UINT32(factor)))
        --factor;
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return QImage();
    // Each side is divided by 2 to the power of the factor, rounding up.
    const int64_t outWidth = (width + (int64_t(1) << factor) - 1) >> factor;
    const int64_t outHeight = (height + (int64_t(1) << factor) - 1) >> factor;
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
        const opj_image_comp_t &c = image->comps[i];
        // Every component must come out at exactly that size and with data, because the loop below
        // indexes all of them with one row width.
        if (!c.data || c.w != OPJ_UINT32(outWidth) || c.h != OPJ_UINT32(outHeight))
            return QImage();
    }

    const int comps = int(image->numcomps);
    // One component is grey, two are grey and alpha, three are RGB and four are RGB and alpha;
    // alpha is always the last component.
    const bool grey = comps <= 2;
    const bool alpha = comps == 2 || comps == 4;
    QImage out(int(outWidth), int(outHeight), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    for (int y = 0; y < out.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const size_t i = size_t(y) * size_t(outWidth) + size_t(x);
            const int r = eightBit(image->comps[0], i);
            const int g = grey ? r : eightBit(image->comps[1], i);
            const int b = grey ? r : eightBit(image->comps[2], i);
            const int a = alpha ? eightBit(image->comps[comps - 1], i) : 255;
            px[x] = qRgba(r, g, b, a);
        }
    }
    return out;
}

QByteArray Jpeg2000Codec::encode(const QImage &input)
{
    if (input.isNull())
        return QByteArray();
    // Converting first means every scan line holds 32-bit ARGB pixels that the loop can read
    // directly.
    const QImage argb = input.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();

    opj_image_cmptparm_t parts[4];
    // All four components share the same settings: full size, 8-bit and unsigned.
    std::memset(parts, 0, sizeof parts);
    for (auto &p : parts) {
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(w);
        p.h = OPJ_UINT32(h);
        p.prec = 8;
        p.sgnd = 0;
    }
    ImagePtr image(opj_image_create(4, parts, OPJ_CLRSPC_SRGB));
    if (!image)
        return QByteArray();
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(w);
    image->y1 = OPJ_UINT32(h);
    // Marks the fourth component as alpha.
    image->comps[3].alpha = 1;
    for (int y = 0; y < h; ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            image->comps[0].data[i] = qRed(px[x]);
            image->comps[1].data[i] = qGreen(px[x]);
            image->comps[2].data[i] = qBlue(px[x]);
            image->comps[3].data[i] = qAlpha(px[x]);
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    // Small icons cannot take the default number of resolution levels.
    int levels = 1;
    // Levels grow while the shorter side halved that many times stays above zero, up to 6. A
    // 16-pixel side gives 5 levels, 4 pixels give 3 and 1 pixel gives 1.
    while (levels < 6 && (std::min(w, h) >> levels) > 0)
        ++levels;
    parameters.numresolution = levels;

    CodecPtr codec(opj_create_compress(OPJ_CODEC_JP2));
    if (!codec)
        return QByteArray();
    silence(codec.get());
    if (!opj_setup_encoder(codec.get(), &parameters, image.get()))
        return QByteArray();

    Sink sink;
    // OPJ_FALSE makes this an output stream.
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream)
        return QByteArray();
    opj_stream_set_user_data(stream.get(), &sink, nullptr);
    opj_stream_set_write_function(stream.get(), sinkWrite);
    opj_stream_set_skip_function(stream.get(), sinkSkip);
    opj_stream_set_seek_function(stream.get(), sinkSeek);
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get())
        || !opj_end_compress(codec.get(), stream.get()))
        return QByteArray();
    // The stream, which points at sink, is released before sink's bytes are returned.
    stream.reset();
    return sink.bytes;
}
