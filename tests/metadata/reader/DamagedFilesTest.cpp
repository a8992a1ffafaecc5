#include "TestSupport.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/tags/ThumbnailHolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Thirty damaged copies of a file, the same on every run: ten cut short, ten
// with bytes flipped, ten with lengths and counts made huge.
QList<QByteArray> variants(const QByteArray &original, uint32_t seed)
{
    std::mt19937 random(seed);
    auto at = [&](qsizetype size) { return qsizetype(random() % uint32_t(qMax<qsizetype>(size, 1))); };
    QList<QByteArray> out;
    for (int i = 1; i <= 10; ++i)
        out.append(original.left(original.size() * i / 11 + at(64)));
    for (int i = 0; i < 10; ++i) {
        QByteArray v = original;
        // Most metadata sits in the first kilobytes: flip there more often.
        const qsizetype span = i % 2 ? v.size() : qMin<qsizetype>(v.size(), 4096);
        for (int n = 0; n < 1 + i; ++n)
            if (!v.isEmpty())
                v[at(span)] ^= char(1 << (random() % 8));
        out.append(v);
    }
    static const QByteArray huge[] = {QByteArray("\xFF\xFF", 2), QByteArray("\x7F\xFF\xFF\xFF", 4),
                                      QByteArray("\x80\x00\x00\x00", 4), QByteArray("\xFF\xFF\xFF\xF0", 4),
                                      QByteArray("\x00\x00", 2)};
    for (int i = 0; i < 10; ++i) {
        QByteArray v = original;
        for (int n = 0; n < 3; ++n) {
            // Either a marker's length field or any place in the metadata.
            qsizetype pos = v.indexOf('\xFF', at(qMin<qsizetype>(v.size(), 8192)));
            pos = (i % 2 && pos >= 0) ? pos + 2 : at(qMin<qsizetype>(v.size(), 8192));
            const QByteArray &value = huge[random() % std::size(huge)];
            if (pos >= 0 && pos + value.size() <= v.size())
                v.replace(pos, value.size(), value);
        }
        out.append(v);
    }
    return out;
}

QByteArray smallJpeg()
{
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return buffer.data();
}

// Every entry point on one file: reads in both modes, the thumbnail, preserving
// into a fresh output, and a rebuild of the file itself.
void exercise(const QString &path, const QString &output, const QByteArray &outputBytes)
{
    for (bool stop : {false, true}) {
        ImageMetaData meta;
        meta.ReadFile(path, stop);
        if (meta.Thumbnail)
            meta.Thumbnail->PictureData();
        if (!stop)
            meta.WriteTo(path, 1, QByteArray());
    }
    ImageMetaData carrier;
    carrier.PreserveData(path);
    writeFileBytes(output, outputBytes);
    RestoredImage restored;
    restored.upright = true;
    carrier.RestoreData(output, restored);
    ImageMetaData again;
    again.ReadFile(output, false);
}

void exerciseFolder(const QString &folder, bool withVariants)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath("damaged");
    const QString output = dir.filePath("output.jpg");
    const QByteArray outputBytes = smallJpeg();
    const QFileInfoList files = QDir(testDataPath(folder)).entryInfoList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << folder.toStdString();
    uint32_t seed = 1;
    for (const QFileInfo &info : files) {
        SCOPED_TRACE(info.fileName().toStdString());
        const QByteArray original = readFileBytes(info.filePath());
        writeFileBytes(damaged, original);
        exercise(damaged, output, outputBytes);
        if (!withVariants)
            continue;
        for (const QByteArray &variant : variants(original, seed++)) {
            writeFileBytes(damaged, variant);
            exercise(damaged, output, outputBytes);
        }
    }
}

} // namespace

// No crash, hang or leak on broken files (the test build runs under
// AddressSanitizer); each folder's fixtures also in thirty damaged variants.
TEST(DamagedFiles, Invalid) { exerciseFolder("photos/invalid", true); }
TEST(DamagedFiles, Damaged) { exerciseFolder("photos/damaged", true); }
TEST(DamagedFiles, Cameras) { exerciseFolder("photos/cameras", true); }
TEST(DamagedFiles, Gps) { exerciseFolder("photos/gps", true); }
TEST(DamagedFiles, Iptc) { exerciseFolder("photos/iptc", true); }
TEST(DamagedFiles, Psd) { exerciseFolder("photos/psd", true); }
TEST(DamagedFiles, Tiff) { exerciseFolder("photos/tiff", true); }
TEST(DamagedFiles, Xmp) { exerciseFolder("photos/xmp", true); }
TEST(DamagedFiles, Orientation) { exerciseFolder("photos/orientation", true); }
