/*
 * Tests the size preview line that the main window shows in label 29, which a background thread
 * fills with an estimated output size ending "= N unit using FORMAT". The fixture points TMPDIR at
 * a folder inside the test home so the preview's working folders can be checked for leftovers, and
 * it puts the old value back after waiting for the thread. Each test changes settings through the
 * slider or format menu, waits until the thread is idle and the line names the expected format,
 * then reads the stated figure back with statedBytes. One test checks that figure against a real
 * batch conversion; the others cover the size ordering, a burst of requests, a missing sample, the
 * text format and an exception thrown in the thread.
 */
#include "MainWindowFixture.h"
#include "UnhandledRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The size in bytes that a preview line states ("… = 44 KB using JPEG"), or -1.
double statedBytes(const QString &line)
{
    // The number may carry comma and dot separators and is followed by one of three units, so "=
    // 2.38 MB using JPEG" captures "2.38" and "MB".
    const QRegularExpression size(QStringLiteral("= ([\\d,.]+) (b|KB|MB) using "));
    const QRegularExpressionMatch m = size.match(line);
    if (!m.hasMatch())
        return -1;
    const double n = QString(m.captured(1)).remove(QLatin1Char(',')).toDouble();
    const QString unit = m.captured(2);
    // KB and MB are binary multiples, so "44 KB" gives 45056 bytes and "2.38 MB" about 2495611;
    // the rounding in the line makes this an approximation of the real estimate.
    return unit == QLatin1String("b") ? n : unit == QLatin1String("KB") ? n * 1024 : n * 1024 * 1024;
}

} // namespace

class SizePreview : public MainWindowFixture {
protected:
    // Lives inside the fixture's home, so the test can list what the preview leaves there.
    QString tmp = home.file("tmp");
    // Saved so the destructor can put TMPDIR back for later tests.
    QByteArray savedTmp = qgetenv("TMPDIR");

    SizePreview()
    {
        // The preview's private folders land here, where the test can see them go.
        QDir().mkpath(tmp);
        // Runs in the constructor, before any test calls setUp, so the window's preview thread
        // picks up this folder from its first run.
        qputenv("TMPDIR", tmp.toUtf8());
    }
    ~SizePreview() override
    {
        // A preview still running would outlive the test and could use TMPDIR after it has been
        // restored.
        if (w)
            w->FileSizeThread()->wait();
        qputenv("TMPDIR", savedTmp);
    }

    QString line() const { return w->sttext(29)->text(); }
    bool idle() const { return !w->FileSizeThread()->isRunning(); }
    // Both conditions are needed: an idle thread alone could still be showing the line from the
    // previous format.
    bool showsResultFor(const QString &caption) const { return idle() && line().endsWith(" using " + caption); }

    void usePhotoAsSample(const QString &photo)
    {
        // QFile::copy does not overwrite, so the old sample is removed first; on a
        // case-insensitive file system the upper-case name would block the lower-case copy.
        QFile::remove(resources + "/preview.JPG");
        ASSERT_TRUE(QFile::copy(photo, resources + "/preview.jpg"));
    }
};

TEST_F(SizePreview, TheStatedSizeIsWithinATenthOfARealOutputAtTheSameSettings)
{
    const QString photo = testDataPath("photos/gps/DSCN0010.jpg");
    usePhotoAsSample(photo);
    setUp();
    const int quality = 75;
    w->slid(0)->setValue(quality);
    w->UpdateImageFileSizeInfo();
    // Also waits for FilesizeThreadRunTimes to fall back to 0, the state the burst test expects
    // once every request has been handled, so the line read is the one for quality 75.
    ASSERT_TRUE(waitFor([&] { return showsResultFor("JPEG") && w->FilesizeThreadRunTimes == 0; })) << line().toStdString();
    const double stated = statedBytes(line());
    // The photo is 640 x 480, and the line names it as a standard size with its megapixel count.
    EXPECT_TRUE(line().startsWith("A 640 x 480 (VGA (Video Graphics Adaptor), 0.3 Megapixel, ")) << line().toStdString();
    w->ChangePanel(w->toolbarItem(3), 0);
    snapshot("size-preview-jpeg");

    // A real batch of the same photo: converted only, same format and quality.
    // The preview states what the format and quality make of the picture; the
    // metadata a run carries over is the photo's own (here some 15 KB of EXIF
    // and thumbnail) and is left out of both sides.
    const QString input = home.file("input/DSCN0010.jpg");
    QDir().mkpath(home.file("input"));
    ASSERT_TRUE(QFile::copy(photo, input));
    // The batch is reduced to a plain conversion: no watermark, no IPTC copying, format index 0 at
    // the same quality the slider was given.
    w->engine->WatermarkUse = false;
    w->engine->SimplyConvert = true;
    w->engine->disableIPTCcoping = true;
    w->engine->OutPutFileFormat = 0;
    w->engine->OutputJPEGQuality = quality;
    *w->engine->inputFolderItem = QStringList{input};
    w->engine->outputfolderMain = out;
    w->engine->Process();
    // Waits for both one output file and a stopped engine, so the size is read only after the file
    // is fully written.
    ASSERT_TRUE(waitFor([&] { return QDir(out).entryList(QDir::Files).size() == 1 && !w->engine->isRunning(); }));
    const qint64 real = QFileInfo(QDir(out).filePath(QDir(out).entryList(QDir::Files).first())).size();
    ASSERT_GT(real, 0);
    RecordProperty("stated", line().toStdString());
    RecordProperty("realBytes", std::to_string(real));
    // The tolerance is a tenth of the real size: for a 40000-byte output, any stated figure from
    // 36000 to 44000 passes.
    EXPECT_NEAR(stated, double(real), real * 0.10) << line().toStdString() << " against " << real << " bytes";
}

TEST_F(SizePreview, AFormatChangeShowsItsSizeAndLeavesNothingBehind)
{
    setUp();
    ASSERT_TRUE(waitFor([&] { return showsResultFor("JPEG"); }));
    // A file of the sample's name where the engine would save it plays no part.
    w->engine->outputfolderMain = out;
    // The 4x4 PNG takes the name the sample would get in the output folder; the listing below
    // checks that it stays the only file there.
    QImage(4, 4, QImage::Format_RGB32).save(out + "/preview.png");

    // Row 3 of menu 5 is the format whose caption is PNG, as the next wait expects.
    w->pMenu(5)->setCurrentIndex(3);
    ASSERT_TRUE(waitFor([&] { return showsResultFor("PNG"); })) << line().toStdString();
    // Without usePhotoAsSample the fixture's own sample is used, which the line states as 64 x 48.
    EXPECT_TRUE(line().startsWith("A 64 x 48 (")) << line().toStdString();
    EXPECT_EQ(w->iWell(0)->image().size(), QSize(364, 140));
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"preview.png"});
    // The preview must remove every working folder it made under TMPDIR.
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    w->ChangePanel(w->toolbarItem(3), 0);
    snapshot("size-preview-png");
}

TEST_F(SizePreview, LowerQualityStatesASmallerSizeAndTheNewestRequestWins)
{
    usePhotoAsSample(testDataPath("photos/gps/DSCN0010.jpg"));
    setUp();
    double stated[2];
    const int qualities[] = {90, 10};
    // Each quality is set and fully waited for before the next, so stated[1] belongs to quality 10
    // and not to a run still going for 90.
    for (int i = 0; i < 2; ++i) {
        w->slid(0)->setValue(qualities[i]);
        w->UpdateImageFileSizeInfo();
        ASSERT_TRUE(waitFor([&] { return showsResultFor("JPEG") && w->FilesizeThreadRunTimes == 0; }));
        stated[i] = statedBytes(line());
    }
    EXPECT_LT(stated[1], stated[0]);

    // Requests in quick succession: the last settings are what stays shown.
    for (int row : {3, 4, 0, 4})
        w->pMenu(5)->setCurrentIndex(row);
    // Four format changes arrive before any result; the last row, 4, is the TIFF one, so a result
    // from an earlier request must not remain on the line.
    ASSERT_TRUE(waitFor([&] { return showsResultFor("TIFF"); })) << line().toStdString();
    EXPECT_EQ(w->FilesizeThreadRunTimes, 0);
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SizePreview, AMissingSampleIsToldAndTheLineKeepsRefreshing)
{
    setUp();
    ASSERT_TRUE(waitFor([&] { return showsResultFor("JPEG"); }));
    // The earlier run must be finished, or it could still read the sample while it is being
    // removed.
    w->FileSizeThread()->wait();
    QFile::remove(resources + "/preview.JPG");
    // Clearing the cached preview image makes the next update load the sample from disk, which now
    // fails.
    w->ImageFileSizePreview = QImage();
    w->UpdateImageFileSizeInfo();
    ASSERT_TRUE(waitFor([&] { return idle() && dialogs.count() == 1; }));
    EXPECT_TRUE(dialogs.last().message.contains("was unable to open the image")) << dialogs.last().message.toStdString();
    // After the failure the line is left at "Refreshing..." rather than showing an old size.
    EXPECT_EQ(line(), "Refreshing...");
}

TEST(SizePreviewText, StatesTheSizeInTheUnitThatFits)
{
    // Expected tails show the unit rule: 900 stays in bytes, 45000 / 1024 = 43.9 shows as "44 KB",
    // and 2500000 / 1048576 = 2.384 shows as "2.38 MB" with two decimals.
    struct Case {
        qint64 bytes;
        const char *ends;
    } cases[] = {
        {900, "= 900 b using JPEG"},
        {45000, "= 44 KB using JPEG"},
        {2500000, "= 2.38 MB using JPEG"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(v3MainWindow::sizePreviewText(640, 480, c.bytes, "JPEG").endsWith(QLatin1String(c.ends)))
            << v3MainWindow::sizePreviewText(640, 480, c.bytes, "JPEG").toStdString();
    // A 100 x 100 picture is 0.01 megapixel, printed with one decimal as "0.0", and the line uses
    // a different wording from the named-size one seen for 640 x 480.
    EXPECT_TRUE(v3MainWindow::sizePreviewText(100, 100, 10, "PNG").startsWith("A 100 x 100 (0.0 mega pixel, "));
}

TEST_F(SizePreview, AnExceptionInThePreviewThreadIsReportedAsUnhandled)
{
    setUp();
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    UnhandledRecorder recorder;
    // The replacement body opens a DebugPoint and then throws, so the report should carry both the
    // exception text and the point's dotted name.
    w->FileSizeThread()->Run = [] {
        DebugPoint dp("v3MainWindow", "FileSizeThread", QStringLiteral("Run"));
        throw std::runtime_error("size preview failed");
    };
    w->FileSizeThread()->start();
    EXPECT_TRUE(waitFor([&] { return !recorder.reported.isEmpty() && idle(); }));
    // The recorder lists the exception message first, then the place where it happened.
    EXPECT_EQ(recorder.reported, (QStringList{"size preview failed", "v3MainWindow.FileSizeThread.Run"}));
}
