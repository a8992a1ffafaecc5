#include "ImagingTestTools.h"

#include "imaging/PictureResolution.h"

#include <QProcess>
#include <algorithm>

QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(20000) || !p.waitForFinished(120000)) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (exitCode)
        *exitCode = p.exitCode();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QByteArray out = p.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

QImage magickDecode(const QString &file)
{
    const QByteArray png = runTool(QStringLiteral("convert"), {file + QStringLiteral("[0]"), QStringLiteral("png:-")});
    QImage image;
    image.loadFromData(png, "PNG");
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString identify(const QString &file, const QString &format)
{
    return QString::fromUtf8(runTool(QStringLiteral("identify"), {QStringLiteral("-format"), format, file})).trimmed();
}

Picture gradientPicture(int width, int height)
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(p.image().scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), (x * 7 + y * 13) % 256);
    }
    return p;
}

Picture maskedGradient(int width, int height)
{
    Picture p = gradientPicture(width, height);
    QImage &m = p.mask();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m.scanLine(y)[x] = uchar((x * 5 + y) % 256);  // fully opaque to fully transparent
    PictureResolution::set(p, 300, 300);
    return p;
}

int maxChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage ca = a.convertToFormat(QImage::Format_ARGB32), cb = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < ca.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(ca.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(cb.constScanLine(y));
        for (int x = 0; x < ca.width(); ++x) {
            worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return worst;
}

TiffBuilder &TiffBuilder::add(uint16_t tag, uint16_t type, std::vector<uint32_t> values, int count)
{
    m_entries.push_back({tag, type, count >= 0 ? uint32_t(count) : uint32_t(values.size()), std::move(values)});
    return *this;
}

TiffBuilder &TiffBuilder::basic(int width, int height, int bits, int samples, int photometric)
{
    const uint32_t bytes = uint32_t(width * height * samples * bits / 8);
    longs(0x100, {uint32_t(width)});
    longs(0x101, {uint32_t(height)});
    shorts(0x102, std::vector<uint32_t>(size_t(samples), uint32_t(bits)));
    shorts(0x106, {uint32_t(photometric)});
    longs(0x111, {8});
    shorts(0x115, {uint32_t(samples)});
    longs(0x117, {bytes});
    return *this;
}

QByteArray TiffBuilder::build() const
{
    auto valueBytes = [](const Entry &e) {
        const int unit = e.type == 3 || e.type == 8 ? 2 : e.type == 1 || e.type == 2 || e.type == 6 || e.type == 7 ? 1 : 4;
        return size_t(unit) * e.values.size();
    };
    ByteWriter w(m_order);
    w.append(m_order == ByteOrder::Big ? "MM" : "II", 2);
    w.u16(42);
    const uint32_t ifd = directoryOffset();
    w.u32(ifd);
    w.append(m_pixels);
    if (m_pixels.size() & 1)
        w.u8(0);
    uint32_t extra = ifd + 2 + 12 * uint32_t(m_entries.size()) + 4;
    std::vector<const Entry *> overflow;
    w.u16(uint16_t(m_entries.size()));
    auto put = [&w](const Entry &e, uint32_t v) {
        if (e.type == 3 || e.type == 8)
            w.u16(uint16_t(v));
        else if (e.type == 1 || e.type == 2 || e.type == 6 || e.type == 7)
            w.u8(uint8_t(v));
        else
            w.u32(v);
    };
    for (const Entry &e : m_entries) {
        w.u16(e.tag);
        w.u16(e.type);
        w.u32(e.count);
        const size_t n = valueBytes(e);
        if (n > 4) {
            w.u32(extra);
            extra += uint32_t(n + (n & 1));
            overflow.push_back(&e);
        } else {
            const qsizetype start = w.size();
            for (uint32_t v : e.values)
                put(e, v);
            w.pad(4 - (w.size() - start));
        }
    }
    w.u32(0);
    for (const Entry *e : overflow) {
        for (uint32_t v : e->values)
            put(*e, v);
        if (valueBytes(*e) & 1)
            w.u8(0);
    }
    return w.bytes();
}
