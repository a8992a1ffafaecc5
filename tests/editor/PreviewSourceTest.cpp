/*
 * Tests the preview's geometry and its image source. PreviewGeometry fits a picture into the
 * canvas and centres it in a drawing rectangle. PreviewImageSource::Scan lists the input files
 * from folders and paths. Prepare picks the file at a clamped position, turns it upright, fits it
 * and fills in the navigation state; when a file cannot be shown it gives a fallback picture and a
 * failure text. pngClaiming builds a PNG whose header claims a size but holds no image data.
 */
#include "PreviewTestSupport.h"
#include "editor/PreviewGeometry.h"
#include "editor/PreviewImageSource.h"

#include <QtEndian>

namespace {

// A PNG of one chunk IHDR that claims the given size, and no image data.
QByteArray pngClaiming(quint32 w, quint32 h)
{
    // The PNG chunk CRC, worked out bit by bit over the chunk type and its data.
    auto crc = [](const QByteArray &bytes) {
        quint32 c = 0xFFFFFFFFu;
        for (const char b : bytes) {
            c ^= uchar(b);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    auto be = [](quint32 v) {
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b;
    };
    // A chunk is the data length in big-endian order, then the type and data, then the CRC of the
    // type and data.
    auto chunk = [&](const char *type, const QByteArray &data) {
        const QByteArray body = QByteArray(type) + data;
        return be(quint32(data.size())) + body + be(crc(body));
    };
    // Only the signature, IHDR and IEND are written, so a reader sees the claimed size but finds
    // no pixels.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be(w) + be(h) + QByteArray("\x08\x02\x00\x00\x00", 5))
         + chunk("IEND", {});
}

} // namespace

TEST(PreviewGeometry, FitAndDrawRectangles)
{
    const struct {
        QSize picture, canvas, fitted;
        double scale;
    } fits[] = {
        {{2000, 1000}, {513, 384}, {513, 256}, 0.2565},
        {{1000, 2000}, {513, 384}, {192, 384}, 0.192},
        {{2000, 3000}, {513, 384}, {256, 384}, 0.128},
        {{513, 384}, {513, 384}, {513, 384}, 1.0},   // as large as the canvas: not shrunk
        {{100, 50}, {513, 384}, {100, 50}, 1.0},     // small: not enlarged
        {{10000, 50}, {513, 384}, {513, 2}, 0.0513},
    };
    // The scale is the smaller of canvas over picture for width and for height, capped at 1. Sizes
    // are truncated: 2000 by 1000 gives 0.2565, and 1000 × 0.2565 = 256.5 is stored as 256; 10000
    // by 50 gives a height of 2.
    for (const auto &f : fits) {
        const PreviewGeometry::Fit fit = PreviewGeometry::FitInto(f.picture, f.canvas);
        EXPECT_EQ(fit.size, f.fitted) << f.picture.width() << "x" << f.picture.height();
        EXPECT_NEAR(fit.scale, f.scale, 1e-9);
    }

    const struct {
        QSize canvas, picture;
        QRect drawn;
    } draws[] = {
        {{513, 384}, {513, 256}, {5, 66, 503, 251}},
        {{513, 384}, {100, 100}, {69, 5, 374, 374}},   // a small picture is enlarged
        {{513, 384}, {0, 0}, {}},
    };
    // DrawRect leaves a 5-pixel margin, scales the picture to fit the 503 by 374 left, enlarging
    // if needed, and centres it. 513 by 256 becomes 503 by 251 at y = 5 + (374 − 251) / 2 = 66,
    // and 100 by 100 becomes 374 by 374 at x = 5 + (503 − 374) / 2 = 69. An empty picture gives an
    // empty rectangle.
    for (const auto &d : draws)
        EXPECT_EQ(PreviewGeometry::DrawRect(d.canvas, d.picture), d.drawn);
}

TEST_F(PreviewFixture, ScanListsVisibleFilesOnceEachFolder)
{
    QDir(in).mkpath("sub/.hidden");
    writeAt(QDir(in).filePath("b.jpg"), 20, 20, qRgb(1, 2, 3));
    writeAt(QDir(in).filePath("sub/a.jpg"), 20, 20, qRgb(1, 2, 3));
    writeAt(QDir(in).filePath("sub/.hidden/c.jpg"), 20, 20, qRgb(1, 2, 3));
    writeAt(QDir(in).filePath(".d.jpg"), 20, 20, qRgb(1, 2, 3));
    writeFileBytes(QDir(in).filePath("Glimmerlay processed file list.XML"), "<x/>");
    writeFileBytes(QDir(in).filePath("notes.txt"), "text");   // every visible file counts
    QFile::link(in, QDir(in).filePath("sub/loop"));           // a link to its own parent
    QFile::link(QDir(in).filePath("gone.jpg"), QDir(in).filePath("broken.jpg"));

    const QString b = QDir(in).filePath("b.jpg");
    // Hidden files and folders, the processed file list, the broken link and the link back to the
    // parent are all left out. A folder given twice is scanned once, and a file given directly is
    // listed again even after its folder listed it.
    const QStringList files = PreviewImageSource::Scan({in, in, b});
    const QStringList want{b, QDir(in).filePath("notes.txt"), QDir(in).filePath("sub/a.jpg"), b};
    EXPECT_EQ(files, want);
    // An empty list and a folder that does not exist both give an empty result.
    EXPECT_TRUE(PreviewImageSource::Scan({}).isEmpty());
    EXPECT_TRUE(PreviewImageSource::Scan({home.file("nothing-here")}).isEmpty());
}

TEST_F(PreviewFixture, PrepareClampsAndNamesThePosition)
{
    QStringList files;
    for (const char *name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"})
        files << writeAt(QDir(in).filePath(name), 2000, 1000, qRgb(90, 120, 150));
    const Picture fallback(30, 20);

    const struct {
        int count, n, position;
        bool previous, next;
        const char *status;
    } cases[] = {
        {3, 5, 2, true, false, "IMG_3.JPG (3 of 3)"},
        {3, -1, 0, false, true, "IMG_1.JPG (1 of 3)"},
        {3, 1, 1, true, true, "IMG_2.JPG (2 of 3)"},
        {1, 0, 0, false, false, "IMG_1.JPG (1 of 1)"},
    };
    for (const auto &c : cases) {
        // The position is clamped into 0 to count − 1, so 5 becomes 2 and −1 becomes 0. Previous
        // is on above 0 and Next below the last file, and the status gives the file name and its
        // 1-based place.
        const auto p = PreviewImageSource::Prepare(files.mid(0, c.count), c.n, {513, 384}, fallback);
        EXPECT_EQ(p.position, c.position) << c.status;
        EXPECT_EQ(p.previousEnabled, c.previous) << c.status;
        EXPECT_EQ(p.nextEnabled, c.next) << c.status;
        EXPECT_EQ(p.status, QString::fromLatin1(c.status));
        EXPECT_TRUE(p.failure.isEmpty());
        EXPECT_EQ(p.picture.size(), QSize(513, 256));
        EXPECT_TRUE(p.scaleSet);
        // Each 2000 by 1000 file fits the 513 by 384 canvas at 513 / 2000 = 0.2565.
        EXPECT_NEAR(p.viewScale, 0.2565, 1e-9);
    }

    // No input images: the default picture, both buttons off, the hint dimmed.
    const auto none = PreviewImageSource::Prepare({}, 0, {513, 384}, fallback);
    EXPECT_EQ(none.picture.size(), QSize(30, 20));
    EXPECT_FALSE(none.previousEnabled || none.nextEnabled || none.statusEnabled || none.scaleSet);
    EXPECT_EQ(none.status,
              QStringLiteral("Drop an image into the \"Input\" on the main window to use as a preview"));
}

TEST_F(PreviewFixture, PrepareTurnsUprightAndFits)
{
    // Every landscape fixture shows the same scene once upright, whatever its
    // orientation (the first is coloured a little differently, so the second leads).
    const QString upright = copyIn("photos/orientation/landscape_2.jpg");
    // The upright reference fits to 512 by 384, and the view scale of 384 / 450 checked below
    // shows its upright height is 450.
    const auto reference = PreviewImageSource::Prepare({upright}, 0, {513, 384}, Picture());
    ASSERT_EQ(reference.picture.size(), QSize(512, 384));
    // Once turned, orientations 3 to 8 must match the upright file in size and scale and come
    // close to it in content.
    for (int o = 3; o <= 8; ++o) {
        const QString file = copyIn(QStringLiteral("photos/orientation/landscape_%1.jpg").arg(o));
        const auto p = PreviewImageSource::Prepare({file}, 0, {513, 384}, Picture());
        ASSERT_EQ(p.picture.size(), QSize(512, 384)) << o;
        EXPECT_NEAR(p.viewScale, 384.0 / 450.0, 1e-9);
        EXPECT_LT(meanDifference(p.picture.image(), reference.picture.image()), 8.0) << "orientation " << o;
    }
}

TEST_F(PreviewFixture, FilesThatCannotBeShownSayWhy)
{
    const Picture fallback(40, 30);
    const QStringList files{
        copyIn("photos/damaged/heap-oob-write.tiff"),
        QDir(in).filePath("cut.jpg"),
        QDir(in).filePath("huge.png"),
        QDir(in).filePath("notes.txt"),
        writeAt(QDir(in).filePath("strip.png"), 10000, 50, qRgb(0, 0, 0)),
    };
    // These bytes are written only after the list is built; strip.png alone was written while the
    // list was being built.
    writeFileBytes(files[2], pngClaiming(100000, 100000));
    writeFileBytes(files[3], "not a picture");
    writeFileBytes(files[1], readFileBytes(testDataPath("photos/cameras/Nikon_D70.jpg")).left(300));

    // Each file gets a failure text and a status with its name and its place out of 5; every file
    // except the strip shows the 40 by 30 fallback.
    for (int i = 0; i < files.size(); ++i) {
        const auto p = PreviewImageSource::Prepare(files, i, {513, 384}, fallback);
        const QString name = QFileInfo(files[i]).fileName();
        EXPECT_FALSE(p.failure.isEmpty()) << name.toStdString();
        EXPECT_TRUE(p.status.startsWith(name + QStringLiteral(" (") + QString::number(i + 1) + QStringLiteral(" of 5)")));
        if (name == QLatin1String("strip.png"))
            EXPECT_TRUE(p.picture.isNull());   // too narrow once fitted: no picture at all
        else
            EXPECT_EQ(p.picture.size(), QSize(40, 30)) << name.toStdString();
    }
}
