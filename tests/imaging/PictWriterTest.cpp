#include "ImagingTestTools.h"
#include "TestSupport.h"

#include "imaging/PackBits.h"
#include "imaging/PictWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Reads a file as PictWriter writes it, by the format's own rules: opcodes on even
// offsets, DirectBitsRect bands of 32-bit pixels packed per component, a row's byte
// count a word when rowBytes > 250. A null image for anything else.
QImage readByTheFormat(const QByteArray &pict)
{
    try {
        ByteReader r(pict);
        r.seek(512 + 2);
        const int top = r.i16(), left = r.i16(), bottom = r.i16(), right = r.i16();
        if (top != 0 || left != 0 || bottom <= 0 || right <= 0)
            return {};
        QImage image(right, bottom, QImage::Format_RGB32);
        image.fill(Qt::black);
        while (true) {
            if (r.pos() & 1)
                return {};
            const uint16_t op = r.u16();
            if (op == 0x00FF)
                return r.atEnd() ? image : QImage();
            if (op == 0x0011 || op == 0x001E) {
                r.skip(op == 0x0011 ? 2 : 0);
            } else if (op == 0x0C00) {
                r.skip(24);
            } else if (op == 0x0001) {
                r.skip(r.u16() - 2);
            } else if (op == 0x009A) {
                r.skip(4);
                const int rowBytes = r.u16() & 0x3FFF;
                const int bTop = r.i16(), bLeft = r.i16(), bBottom = r.i16(), bRight = r.i16();
                r.skip(2);
                const int packType = r.i16();
                r.skip(4 + 8 + 2);
                const int pixelSize = r.i16(), cmpCount = r.i16();
                r.skip(2 + 12 + 8);
                const int dTop = r.i16(), dLeft = r.i16(), dBottom = r.i16(), dRight = r.i16();
                r.skip(2);
                const int w = bRight - bLeft, h = bBottom - bTop;
                if (packType != 4 || pixelSize != 32 || cmpCount != 3 || rowBytes < 8 || rowBytes < 4 * w
                    || dLeft != bLeft || dTop != bTop || dRight != bRight || dBottom != bBottom || dLeft < 0
                    || dRight > image.width() || dTop < 0 || dBottom > image.height())
                    return {};
                std::vector<uint8_t> planes(size_t(w) * 3);
                for (int y = 0; y < h; ++y) {
                    const size_t n = rowBytes > 250 ? r.u16() : r.u8();
                    const QByteArray packed = r.bytes(n);
                    if (!PackBits::unpack(reinterpret_cast<const uint8_t *>(packed.constData()), n, planes.data(),
                                          planes.size()))
                        return {};
                    auto *row = reinterpret_cast<QRgb *>(image.scanLine(dTop + y)) + dLeft;
                    for (int x = 0; x < w; ++x)
                        row[x] = qRgb(planes[x], planes[w + x], planes[2 * w + x]);
                }
                r.skip(r.pos() & 1);
            } else {
                return {};
            }
        }
    } catch (const ByteReaderError &) {
        return {};
    }
}

QImage magickRoundTrip(const QString &png, const QString &pict)
{
    if (runTool(QStringLiteral("convert"), {png, pict}).isNull())
        return {};
    return magickDecode(pict);
}

TEST(PictWriter, EverySizeReadsBackByTheFormatAndInImageMagick)
{
    // ImageMagick 6 takes rows of fewer than 8 component bytes (widths 1 and 2) as
    // unpacked, also in the files it writes itself: those widths are checked to fail
    // there for ImageMagick's own file as well.
    const auto magickMisreads = [](int width) { return width <= 2; };
    const struct {
        int width, height;
    } sizes[] = {
        {1, 1},     {2, 2},     {3, 3},     {4, 4},     {5, 5},     {6, 6},    {7, 7},   {8, 8},
        {9, 9},     {16, 16},   {31, 31},   {32, 32},   {33, 33},   {48, 48},  {62, 5},  {63, 63},
        {64, 48},   {64, 64},   {65, 65},   {66, 3},    {67, 3},    {100, 100}, {127, 9}, {128, 9},
        {129, 9},   {250, 7},   {251, 7},   {252, 7},   {255, 7},   {256, 7},  {300, 7}, {65, 1500},
        {4065, 3},  {8001, 2},
    };
    const bool magick = haveTool(QStringLiteral("convert"));
    QTemporaryDir dir;
    for (const auto &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        const Picture picture = gradientPicture(s.width, s.height);
        const QString file = dir.filePath(QStringLiteral("%1x%2.pict").arg(s.width).arg(s.height));
        QString error;
        ASSERT_TRUE(PictWriter::save(file, picture, &error)) << error.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(maxChannelDifference(readByTheFormat(f.readAll()), picture.image()), 0);
        if (!magick)
            continue;
        if (!magickMisreads(s.width)) {
            EXPECT_EQ(maxChannelDifference(magickDecode(file), picture.image()), 0);
        } else {
            const QString png = dir.filePath(QStringLiteral("%1.png").arg(s.width));
            ASSERT_TRUE(picture.image().save(png));
            EXPECT_NE(maxChannelDifference(magickRoundTrip(png, png + QStringLiteral(".pict")), picture.image()), 0);
        }
    }
}

} // namespace
