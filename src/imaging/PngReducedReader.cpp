#include "imaging/PngReducedReader.h"

#include <QFile>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Beyond this the file's pixels alone would take too long to visit.
constexpr unsigned long long kMaxSourcePixels = 1ULL << 28;

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int interlace = PNG_INTERLACE_NONE;
    png_uint_32 xPerMeter = 0;
    png_uint_32 yPerMeter = 0;
};

// Sums of the file's pixels falling into one row of the picture; colour is
// weighted by alpha so transparent pixels give no colour.
struct RowReducer {
    png_uint_32 sourceWidth;
    png_uint_32 sourceHeight;
    int outWidth;
    int outHeight;
    unsigned long long *sums;   // outWidth x {r*a, g*a, b*a, a, count}
    QImage *out;
    int currentRow;

    void flush()
    {
        if (currentRow < 0)
            return;
        auto *line = reinterpret_cast<QRgb *>(out->scanLine(currentRow));
        for (int x = 0; x < outWidth; ++x) {
            unsigned long long *s = sums + 5 * x;
            const unsigned long long n = std::max(1ULL, s[4]);
            const int a = int(s[3] / n);
            const auto channel = [&](int i) { return s[3] ? int(s[i] / s[3]) : 0; };
            line[x] = qRgba(channel(0), channel(1), channel(2), a);
            std::fill(s, s + 5, 0ULL);
        }
    }

    void add(png_uint_32 y, const png_byte *row)
    {
        const int oy = int((unsigned long long)y * outHeight / sourceHeight);
        if (oy != currentRow) {
            flush();
            currentRow = oy;
        }
        for (png_uint_32 x = 0; x < sourceWidth; ++x) {
            const png_byte *p = row + 4 * x;
            unsigned long long *s = sums + 5 * ((unsigned long long)x * outWidth / sourceWidth);
            s[0] += (unsigned long long)p[0] * p[3];
            s[1] += (unsigned long long)p[1] * p[3];
            s[2] += (unsigned long long)p[2] * p[3];
            s[3] += p[3];
            s[4] += 1;
        }
    }
};

// The functions that call libpng hold nothing that needs a destructor, since an
// error jumps back to their setjmp.
bool readHeader(png_structp png, png_infop info, FILE *file, Header *h)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &h->width, &h->height, &depth, &colour, &h->interlace, nullptr, nullptr);
    int unit = 0;
    if (png_get_pHYs(png, info, &h->xPerMeter, &h->yPerMeter, &unit) && unit != PNG_RESOLUTION_METER)
        h->xPerMeter = h->yPerMeter = 0;
    if (h->interlace != PNG_INTERLACE_NONE)
        return true;
    png_set_strip_16(png);
    png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == png_size_t(h->width) * 4;
}

bool readRows(png_structp png, png_bytep row, RowReducer *reducer)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (png_uint_32 y = 0; y < reducer->sourceHeight; ++y) {
        png_read_row(png, row, nullptr);
        reducer->add(y, row);
    }
    reducer->flush();
    return true;
}

void quietWarning(png_structp, png_const_charp) {}

} // namespace

QSize PngReducedReader::reducedSize(QSize source, int maxSide)
{
    const int longest = std::max(source.width(), source.height());
    if (longest <= maxSide || longest <= 0)
        return source;
    const double r = double(maxSide) / longest;
    return {std::clamp(int(std::lround(source.width() * r)), 1, maxSide),
            std::clamp(int(std::lround(source.height() * r)), 1, maxSide)};
}

PngReducedReader::Result PngReducedReader::read(const QString &path, int maxSide, Picture *picture, QString *error)
{
    auto fail = [&](const char *why) {
        if (error)
            *error = QString::fromLatin1(why);
        return Result::Failed;
    };
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(QFile::encodeName(path).constData(), "rb"), &std::fclose);
    if (!file)
        return fail("the PNG file could not be opened");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &quietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    struct Release {
        png_structp *png;
        png_infop *info;
        ~Release() { png_destroy_read_struct(png, info, nullptr); }
    } release{&png, &info};
    if (!info)
        return fail("not enough memory for the PNG reader");

    Header h;
    if (!readHeader(png, info, file.get(), &h))
        return fail("the PNG data could not be read");
    if (h.interlace != PNG_INTERLACE_NONE)
        return Result::Interlaced;
    if (h.width == 0 || h.height == 0 || (unsigned long long)h.width * h.height > kMaxSourcePixels)
        return fail("the PNG image is too large");

    const QSize size = reducedSize(QSize(int(h.width), int(h.height)), maxSide);
    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull())
        return fail("not enough memory for the picture");
    std::vector<png_byte> row(size_t(h.width) * 4);
    std::vector<unsigned long long> sums(size_t(size.width()) * 5, 0);
    RowReducer reducer{h.width, h.height, size.width(), size.height(), sums.data(), &out, -1};
    if (!readRows(png, row.data(), &reducer))
        return fail("the PNG data is damaged");
    if (h.xPerMeter && h.yPerMeter) {
        out.setDotsPerMeterX(int(std::min<png_uint_32>(h.xPerMeter, 1000000)));
        out.setDotsPerMeterY(int(std::min<png_uint_32>(h.yPerMeter, 1000000)));
    }
    *picture = Picture(out);
    return Result::Read;
}
