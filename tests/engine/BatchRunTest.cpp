/*
 * Runs whole batches through the watermarking engine and checks what lands on disk: output names
 * and formats, placement, orientation, metadata, duplicate handling, set-up questions and the
 * unprocessed-files list. Each test writes inputs into the fixture's input folder, sets engine
 * fields, calls runBatch, then inspects outputs(), the recorded progress and statuses, and the
 * scripted dialogs and chooser. Helpers in the anonymous namespace build inputs, among them a JPEG
 * with count-zero EXIF tags, and compare pixels. Tests that need ImageMagick or exiftool skip, or
 * narrow their checks, when the tool is missing.
 */
#include "EngineTestSupport.h"

#include "core/ErrorReporter.h"
#include "engine/EngineServices.h"
#include "engine/RunSet.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/tags/TIFFDataObject.h"
#include "sets/DictValue.h"

#include <QBuffer>
#include <QtEndian>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

constexpr QRgb kGrey = 0xFF808080;
constexpr QRgb kRed = 0xFFFF0000;

// Compares only the red, green and blue channels and ignores alpha, so a pixel passes when each
// channel is within tolerance; with tolerance 2, a channel of 0x7E still matches 0x80.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QSize identifySize(const QString &file)
{
    // The "[0]" suffix makes identify report only the first frame, so multi-frame formats still
    // print a single "w h" pair.
    const QList<QByteArray> wh = runTool("identify", {"-format", "%w %h", file + "[0]"}).split(' ');
    // Any output that does not split into exactly two fields, such as an error or empty text,
    // gives an invalid QSize, which then fails the size comparisons.
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
}

// A small JPEG whose EXIF block stores Orientation (IFD0) and ExposureTime
// (EXIF IFD) with a count of 0: tags without a value.
QByteArray jpegWithValuelessTags(int w, int h)
{
    // A plain encoded JPEG serves as the carrier; the hand-built EXIF segment is spliced in after
    // its first two bytes below.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(0xFF808080);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);

    // The helpers below write low byte first, so every value in this block is little-endian; the
    // first IFD starts at offset 8, right after this 8-byte header.
    QByteArray tiff("II\x2A\x00\x08\x00\x00\x00", 8);
    auto u16 = [&](quint16 v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) { u16(quint16(v & 0xFFFF)); u16(quint16(v >> 16)); };
    auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag), u16(type), u32(count), u32(value);
    };
    // IFD0 holds two entries: the count-zero Orientation tag and a pointer to the EXIF IFD.
    u16(2);
    entry(0x0112, 3, 0, 0);
    // The EXIF IFD begins right after IFD0: 8 header bytes + 2 for the entry count + 2 × 12 for
    // the entries + 4 for the next-IFD offset = 38.
    entry(0x8769, 4, 1, 8 + 2 + 2 * 12 + 4);
    // A next-IFD offset of zero ends the IFD chain after IFD0.
    u32(0);
    u16(1);
    // The single EXIF entry has count 0 and a zero value field, so a reader finds the tag but no
    // value.
    entry(0x829A, 5, 0, 0);
    u32(0);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The segment's two length bytes are big-endian and count themselves, hence body.size() + 2.
    app1.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    // The APP1 segment goes right after the image's first two bytes, ahead of every segment the
    // encoder wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

} // namespace

using EngineRun = EngineFixture;

TEST_F(EngineRun, AValuelessTagOrANamedPipeNeverStopsTheBatch)
{
    for (int i = 1; i <= 50; ++i) {
        // The two-digit zero-padded number gives img01.jpg to img50.jpg, so i == 2 produces
        // exactly the img02.jpg named by malformed below.
        const QString name = QStringLiteral("img%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        if (i == 2) {
            QFile f(QDir(in).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(jpegWithValuelessTags(32, 24));
        } else {
            writeImage(name, 32, 24, kGrey, "JPEG");
        }
    }
    const QString malformed = QDir(in).filePath("img02.jpg");
    {
        ImageMetaData meta;
        // Before the batch runs, checks that the reader keeps the tag with zero values and that
        // Orientation then reads as 0, so the batch really meets a value-less tag.
        meta.ReadFile(malformed, false);
        ASSERT_TRUE(meta.TIFFData && meta.TIFFData->hasKey("0112"));
        ASSERT_EQ(meta.TIFFData->ValueCount("0112"), 0);
        EXPECT_EQ(meta.TIFFData->Orientation(), 0);
    }
    const QString pipe = QDir(in).filePath("pipe.jpg");
    // A FIFO with no writer would block any reader that opened it, so the batch can only finish if
    // the engine never opens it as an image.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    engine.CurrentWatermark = blockSet(kRed, 8, 8, 8);
    runBatch();
    // All 50 JPEGs, the malformed one included, produce an output; the pipe adds neither an output
    // nor a progress step, so progress ends at 50 of 50.
    EXPECT_EQ(outputs().size(), 50);
    EXPECT_TRUE(outputs().contains("img02wtmk.jpg"));
    EXPECT_EQ(progress.last(), qMakePair(50, 50));
    EXPECT_EQ(engine.UnprocessedFilesOwnList().count(), 0);   // a folder's pipe is no input at all

    // Named directly, the pipe is listed; a per-image text reads the value-less tags as absent.
    *engine.inputFolderItem = QStringList{pipe, malformed};
    // Both placeholders name the count-zero tags, so rendering this text reaches the value-less
    // reads for the malformed image.
    engine.CurrentWatermark = textSet("<EXIF829A> <EXIF0112>");
    engine.outputfolderMain = home.file("named");
    runBatch();
    // Only the malformed JPEG is written; the directly named pipe is listed rather than opened.
    EXPECT_EQ(outputs(home.file("named")), QStringList{"img02wtmk.jpg"});
    const QList<UnprocessedFile> rows = engine.UnprocessedFilesOwnList().rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, "pipe.jpg");
    EXPECT_EQ(rows[0].reason, "not a regular file");
}

TEST_F(EngineRun, AnImageWhoseProcessingThrowsIsListedAndTheNextOneFollows)
{
    // The list itself fails once, in the middle of the first image's work.
    struct BusyOnce : UnprocessedFilesList {
        // Counts calls to Add so that only the first one throws; later rows reach the base list
        // normally.
        int calls = 0;
        void Add(const UnprocessedFile &row) override
        {
            if (++calls == 1)
                throw std::runtime_error("list was busy");
            // The second call, which records the failure of the first, succeeds, so exactly one
            // row is expected.
            UnprocessedFilesList::Add(row);
        }
    } sink;
    QFile text(QDir(in).filePath("a.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    writeImage("b.png", 40, 30, kGrey, "PNG");
    // Format 3 gives .png outputs, which the expected name bwtmk.png relies on.
    engine.OutPutFileFormat = 3;
    engine.CurrentWatermark = blockSet(kRed, 10, 10, 0);
    engine.setUnprocessedFilesSink(&sink);
    runBatch();
    engine.setUnprocessedFilesSink(nullptr);
    // Progress is reported before the first file and after each of the two, the throwing one
    // included, so the throw did not end the loop.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(outputs(), QStringList{"bwtmk.png"});
    ASSERT_EQ(sink.rows().size(), 1);
    EXPECT_EQ(sink.rows()[0].name, "a.txt");
    // The reason carries the text of the exception thrown inside the failed Add.
    EXPECT_EQ(sink.rows()[0].reason, "the image could not be processed: list was busy");
    EXPECT_EQ(sink.showRequests(), 1);
}

TEST_F(EngineRun, EveryFormatGetsOneOutputPerImageAndFailuresAreListed)
{
    const QString jpeg = writeImage("a.jpg", 120, 80, kGrey, "JPEG");
    writeImage("b.png", 64, 48, kGrey, "PNG");
    QFile text(QDir(in).filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    QFile broken(QDir(in).filePath("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + QByteArray(200, '\x55'));
    broken.close();
    // A hidden file is skipped entirely: it adds no progress step, so each run counts four inputs.
    writeImage(".hidden.jpg", 10, 10, kGrey, "JPEG");
    // The source's digest is taken now, before any run, to show later that no format rewrites the
    // input.
    const QByteArray before = digest(jpeg);

    engine.CurrentWatermark = blockSet(kRed, 20, 10, 8);
    struct Case {
        int format;
        const char *a, *b;
    } cases[] = {
        {0, "awtmk.jpg", "bwtmk.jpg"}, {1, "awtmk.pict", "bwtmk.pict"}, {2, "awtmk.PSD", "bwtmk.PSD"},
        {3, "awtmk.png", "bwtmk.png"}, {4, "awtmk.tif", "bwtmk.tif"},
    };
    for (const Case &c : cases) {
        // The trace labels any failure in this iteration with the format number under test.
        SCOPED_TRACE(c.format);
        const QString folder = home.file(QStringLiteral("out%1").arg(c.format));
        engine.outputfolderMain = folder;
        engine.OutPutFileFormat = c.format;
        // The own list keeps rows across runs, so only rows added by this run are taken, from this
        // index on.
        const int rowsBefore = engine.UnprocessedFilesOwnList().count();
        runBatch();
        // Each run reports status 1 and then status 0.
        EXPECT_EQ(statuses, (QList<int>{1, 0}));
        const QList<QPair<int, int>> expected{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
        EXPECT_EQ(progress, expected);
        // Outputs come out only for the two real images; the text file and the broken JPEG add
        // nothing to the folder.
        EXPECT_EQ(outputs(folder), (QStringList{c.a, c.b}));
        // ImageMagick 6 cannot read every PICT the picture writer makes (reported);
        // the PICT outputs are judged by their header here.
        if (c.format == 1) {
            QFile pict(QDir(folder).filePath(c.b));
            ASSERT_TRUE(pict.open(QIODevice::ReadOnly));
            // 528 bytes cover a 512-byte block followed by the first 16 bytes of the picture data,
            // the range the two checks below read.
            const QByteArray head = pict.read(528);
            EXPECT_EQ(head.mid(512 + 10, 4), QByteArray("\x00\x11\x02\xFF", 4));
            EXPECT_EQ(head.mid(512 + 6, 4), QByteArray("\x00\x30\x00\x40", 4));   // bottom 48, right 64
        }
        if (haveTool("identify")) {
            EXPECT_EQ(identifySize(QDir(folder).filePath(c.a)), QSize(120, 80));
            // PICT output of b is not measured, since identify cannot read every PICT this writer
            // makes; its header check above stands in for it.
            if (c.format != 1)
                EXPECT_EQ(identifySize(QDir(folder).filePath(c.b)), QSize(64, 48));
        }
        const QList<UnprocessedFile> rows = engine.UnprocessedFilesOwnList().rows().mid(rowsBefore);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].name, "broken.jpg");
        // Rows come in name order: broken.jpg, then notes.txt.
        EXPECT_EQ(rows[1].name, "notes.txt");
        EXPECT_EQ(rows[1].reason, "");   // not an image: the opener is never asked
        EXPECT_EQ(rows[1].path, QDir(in).filePath("notes.txt"));
    }
    // One show request per format run: five runs, each with failures, give 5.
    EXPECT_EQ(engine.UnprocessedFilesOwnList().showRequests(), 5);
    EXPECT_EQ(digest(jpeg), before);
    // Still exactly the five files written above, hidden one included: no run leaves a file in the
    // input folder.
    EXPECT_EQ(QDir(in).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(EngineRun, WatermarkLandsWhereTheSetPlacesIt)
{
    writeImage("photo.png", 200, 100, kGrey, "PNG");
    engine.OutPutFileFormat = 3;
    // Location -> the block's top-left corner on a 200 x 100 image, no offset.
    const struct {
        int location;
        QPoint corner;
    } cases[] = {{0, {0, 0}}, {4, {85, 45}}, {8, {170, 90}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        engine.CurrentWatermark = blockSet(kRed, 30, 10, c.location);
        const QString folder = home.file(QStringLiteral("loc%1").arg(c.location));
        engine.outputfolderMain = folder;
        runBatch();
        const QImage result(QDir(folder).filePath("photowtmk.png"));
        ASSERT_EQ(result.size(), QSize(200, 100));
        // Every pixel is checked: inside the block it must be red, outside it must still be grey,
        // both within a tolerance of 2.
        int stamped = 0, changedOutside = 0;
        const QRect block(c.corner, QSize(30, 10));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb px = result.pixel(x, y);
                if (block.contains(x, y))
                    stamped += near(px, kRed, 2);
                else
                    changedOutside += !near(px, kGrey, 2);
            }
        // 300 is the block's full area, 30 × 10, so every block pixel was stamped.
        EXPECT_EQ(stamped, 300);
        EXPECT_EQ(changedOutside, 0);
    }
}

TEST_F(EngineRun, OrientedPhotosComeOutAsTheyAreShown)
{
    if (!haveTool("convert"))
        GTEST_SKIP() << "ImageMagick missing";
    for (int o = 1; o <= 8; ++o)
        copyIn(QStringLiteral("photos/orientation/landscape_%1.jpg").arg(o));
    // Watermarking is off and SimplyConvert is on, so the outputs differ from the sources only by
    // re-encoding and orientation handling.
    engine.WatermarkUse = false;
    engine.SimplyConvert = true;
    engine.OutputJPEGQuality = 90;
    // Small, blurred renderings of what a viewer shows.
    auto shown = [](const QString &file) {
        // The "!" forces exactly 12 × 9 whatever the aspect, and raw 8-bit RGB gives 12 × 9 × 3 =
        // 324 bytes, so source and output give buffers of equal length that can be compared byte
        // by byte.
        return runTool("convert", {file, "-auto-orient", "-resize", "12x9!", "-depth", "8", "rgb:-"});
    };
    for (int format : {0, 3}) {
        SCOPED_TRACE(format);
        const QString folder = home.file(QStringLiteral("orient%1").arg(format));
        engine.OutPutFileFormat = format;
        engine.outputfolderMain = folder;
        runBatch();
        for (int o = 1; o <= 8; ++o) {
            const QString ext = format == 0 ? "jpg" : "png";
            const QByteArray want = shown(QDir(in).filePath(QStringLiteral("landscape_%1.jpg").arg(o)));
            // Both files go through -auto-orient, so an output that matches its source here looks,
            // upright, as the source does.
            const QByteArray got = shown(QDir(folder).filePath(QStringLiteral("landscape_%1wtmk.%2").arg(o).arg(ext)));
            ASSERT_EQ(got.size(), want.size()) << o;
            double diff = 0;
            for (qsizetype i = 0; i < want.size(); ++i)
                diff += std::abs(int(uchar(want[i])) - int(uchar(got[i])));
            // Averaged over all bytes, differences below 6 allow for JPEG re-encoding and
            // downscaling; a wrong rotation or mirror would usually push the mean far higher.
            EXPECT_LT(diff / want.size(), 6.0) << "orientation " << o;
        }
    }
}

TEST_F(EngineRun, JpegOutputsKeepTheSourceMetadataAndGetTheUsersIPTC)
{
    if (!haveTool("exiftool"))
        GTEST_SKIP() << "exiftool missing";
    copyIn("photos/cameras/Canon_40D.jpg");
    copyIn("photos/iptc/Reagan.jpg");
    engine.CurrentWatermark = blockSet(kRed, 12, 6, 8);
    engine.IPTCEmbed = true;
    // The value with a carriage return is expected to come out below as two keywords, "sea" and
    // "sky".
    engine.IPTCvalues = IPTCDictionary{{"80", "Jane Doe"}, {"25", QStringLiteral("sea\rsky")}};
    runBatch();

    auto tags = [](const QString &file) {
        // The -G1 option prefixes each key with its group, such as "IPTC:By-line", and -n gives
        // numeric values, so values compare exactly without printed formatting.
        const QByteArray json = runTool("exiftool", {"-j", "-G1", "-n", file});
        return QJsonDocument::fromJson(json).array().first().toObject();
    };
    // What re-encoding a picture rightly changes.
    const QStringList changes{"File", "System", "Composite", "ExifTool", "IFD1", "Orientation", "ImageWidth",
                              "ImageHeight", "ExifImageWidth", "ExifImageHeight", "Thumbnail", "By-line",
                              "Keywords", "ApplicationRecordVersion", "CodedCharacterSet", "EnvelopeRecordVersion",
                              "CurrentIPTCDigest", "IPTCDigest", "PixelXDimension", "PixelYDimension"};
    // Matches by substring, so one entry such as "IFD1" or "Thumbnail" skips every key that
    // contains it.
    auto changed = [&](const QString &key) {
        for (const QString &c : changes)
            if (key.contains(c))
                return true;
        return false;
    };
    for (const char *name : {"Canon_40D", "Reagan"}) {
        SCOPED_TRACE(name);
        const QJsonObject source = tags(QDir(in).filePath(QStringLiteral("%1.jpg").arg(name)));
        const QJsonObject output = tags(QDir(out).filePath(QStringLiteral("%1wtmk.jpg").arg(name)));
        int compared = 0;
        // Every source tag not expected to change must have an identical value in the output; a
        // tag missing from the output reads as an undefined value and fails.
        for (auto it = source.begin(); it != source.end(); ++it) {
            if (changed(it.key()))
                continue;
            ++compared;
            EXPECT_EQ(output.value(it.key()), it.value()) << it.key().toStdString();
        }
        // Guards against a vacuous pass: more than 20 tags must actually have been compared.
        EXPECT_GT(compared, 20);
        EXPECT_EQ(output.value("IPTC:By-line").toString(), "Jane Doe");
        EXPECT_EQ(output.value("IPTC:Keywords").toArray(), (QJsonArray{"sea", "sky"}));
    }
    EXPECT_EQ(engine.UnprocessedFilesOwnList().count(), 0);
}

TEST_F(EngineRun, TheDuplicateQuestionGoesToTheEnginesOwnDialogWhenOneIsInstalled)
{
    writeImage("a.png", 40, 30, kGrey, "PNG");
    engine.OutPutFileFormat = 3;
    engine.CurrentWatermark = blockSet(kRed, 10, 10, 0);
    // The pre-existing output makes the new awtmk.png a duplicate, so the engine has to ask.
    ASSERT_TRUE(writeFileBytes(QDir(out).filePath("awtmk.png"), "old"));
    ScriptedDialogs questions;
    // Action with the apply-to-all box unchecked keeps the existing file and writes under a new
    // sequential name.
    questions.queue({DialogButton::Action, false, {}});
    // The previous service is kept so it can be restored after the run and later tests see the
    // usual service.
    DialogService *previous = EngineServices::SetQuestionService(&questions);
    runBatch();
    EngineServices::SetQuestionService(previous);
    ASSERT_EQ(questions.count(), 1);
    EXPECT_EQ(questions.last().checkBoxCaption, "Apply to all duplicate images");
    // The fixture's own dialogs service saw nothing: the duplicate question went only to the
    // installed service.
    EXPECT_EQ(dialogs.count(), 0);   // the program's other messages keep their own service
    EXPECT_EQ(outputs(), (QStringList{"awtmk.png", "awtmk0000.png"}));
}

TEST_F(EngineRun, DuplicatesAskAndNeverLoseTheExistingFile)
{
    writeImage("a.png", 40, 30, kGrey, "PNG");
    writeImage("b.png", 40, 30, kGrey, "PNG");
    engine.OutPutFileFormat = 3;
    engine.CurrentWatermark = blockSet(kRed, 10, 10, 0);
    // No Library folder yet: the first backup creates it rather than falling back to Documents.
    ASSERT_FALSE(QFileInfo::exists(home.file(".local/share/Glimmerlay")));
    auto existing = [&](const QString &name) {
        QFile f(QDir(out).filePath(name));
        // Each existing output holds "old " plus its name, so the moved copy's content can be
        // checked below.
        f.open(QIODevice::WriteOnly);
        f.write("old " + name.toUtf8());
    };

    // Overwrite, for all: both old files go to the session's backup folder, one question.
    existing("awtmk.png");
    existing("bwtmk.png");
    // Alternate with apply-to-all checked overwrites both duplicates after one question.
    dialogs.queue({DialogButton::Alternate, true, {}});
    runBatch();
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "Are you sure you wish to replace a duplicate image?");
    EXPECT_EQ(dialogs.last().checkBoxCaption, "Apply to all duplicate images");
    EXPECT_EQ(outputs(), (QStringList{"awtmk.png", "bwtmk.png"}));
    const QString session = engine.SessionBackUpFolder;
    // The session backup folder lies under the library folder checked as absent above, so this run
    // created it.
    EXPECT_TRUE(session.startsWith(home.file(".local/share/Glimmerlay/Backups/Glimmerlay backups/")));
    QFile moved(QDir(session).filePath("awtmk.png"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "old awtmk.png");

    // Don't overwrite: sequential names beside the kept files.
    dialogs.queue({DialogButton::Action, false, {}});
    dialogs.queue({DialogButton::Action, false, {}});
    runBatch();
    EXPECT_EQ(dialogs.count(), 3);
    EXPECT_EQ(outputs(), (QStringList{"awtmk.png", "awtmk0000.png", "bwtmk.png", "bwtmk0000.png"}));

    // Cancel: this image is still saved under a free name, then the run stops.
    dialogs.queue({DialogButton::Cancel, false, {}});
    runBatch();
    EXPECT_EQ(outputs().size(), 5);
    EXPECT_TRUE(outputs().contains("awtmk0001.png"));
    // Progress stops after the first image: the run ends before b.png is processed.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 2}, {1, 2}}));
    EXPECT_EQ(engine.filesToWorkWith().size(), 2);
    EXPECT_FALSE(engine.filesToWorkWith().at(1).isEmpty());
}

TEST_F(EngineRun, AFailedSaveIsNeverCountedAsSaved)
{
    writeImage("a.png", 40, 30, kGrey, "PNG");
    writeImage("b.png", 40, 30, kGrey, "PNG");
    QFile unrelated(QDir(out).filePath(".glimmerlay-unsaved"));
    ASSERT_TRUE(unrelated.open(QIODevice::WriteOnly));
    unrelated.write("someone else's");
    unrelated.close();
    const QDateTime modified = QFileInfo(unrelated).lastModified();
    // 9 has no writer, so the first save fails.
    engine.OutPutFileFormat = 9;   // no writer: every save fails
    engine.CurrentWatermark = blockSet(kRed, 10, 10, 0);
    runBatch();
    // The failed save ends the loop, as a save that leaves no file does.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 2}}));
    EXPECT_EQ(outputs(), QStringList{".glimmerlay-unsaved"});
    // The pre-existing file in the output folder keeps its bytes and its modification time: a
    // failed save neither replaces nor touches it.
    EXPECT_EQ(digest(unrelated.fileName()), QCryptographicHash::hash("someone else's", QCryptographicHash::Sha1));
    EXPECT_EQ(QFileInfo(unrelated).lastModified(), modified);
}

TEST_F(EngineRun, AnInputIsNeverReplacedOrMoved)
{
    const QString photo = writeImage("photo.png", 40, 30, kGrey, "PNG");
    const QByteArray before = digest(photo);
    engine.outputfolderMain = in;   // outputs beside their sources
    // With no suffix and the input folder as output folder, the output would take the source's own
    // name.
    engine.OutPutFileSuffix = "";
    engine.OutPutFileFormat = 3;
    engine.WatchInputFolder = false;
    engine.CurrentWatermark = blockSet(kRed, 10, 10, 0);
    // An overwrite-all answer is queued, but the count check below shows no question is asked when
    // the clash is with an input.
    dialogs.queue({DialogButton::Alternate, true, {}});
    runBatch();
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(digest(photo), before);
    // The output goes to the next sequential name rather than over the source, and no backup
    // folder is created.
    EXPECT_TRUE(QFile::exists(QDir(in).filePath("photo0000.png")));
    EXPECT_FALSE(QDir(engine.SessionBackUpFolder).exists());
}

TEST_F(EngineRun, SetUpQuestionsCanEndTheRun)
{
    writeImage("a.png", 40, 30, kGrey, "PNG");

    // Low JPEG quality: "Cancel" ends the run before it starts.
    engine.CurrentWatermark = blockSet(kRed, 10, 10, 0);
    // Quality 39 triggers the low-quality warning; Cancel makes the run report only status 0,
    // without status 1.
    engine.OutputJPEGQuality = 39;
    dialogs.press(DialogButton::Cancel);
    runBatch();
    EXPECT_EQ(statuses, (QList<int>{0}));
    EXPECT_EQ(dialogs.last().message, "JPEG Quality is set low");
    EXPECT_TRUE(dialogs.last().explanation.startsWith("The JPEG quality is set to 39, this will"));
    EXPECT_TRUE(outputs().isEmpty());

    // No output folder: the chooser asks; cancelling it ends the run.
    engine.OutputJPEGQuality = 60;
    engine.outputfolderMain.clear();
    // The chooser has nothing queued, so it acts as cancelled and the run again reports only
    // status 0.
    runBatch();
    EXPECT_EQ(statuses, (QList<int>{0}));
    ASSERT_EQ(chooser.requests().size(), 1);
    EXPECT_EQ(chooser.requests()[0].prompt, "Please choose a destination for the processed images");

    // A chosen folder serves that run only and is created when missing.
    chooser.queue(home.file("chosen/deeper"));
    runBatch();
    EXPECT_EQ(statuses, (QList<int>{1, 0}));
    // Format is left at its default here, which gives a .jpg output.
    EXPECT_EQ(outputs(home.file("chosen/deeper")), QStringList{"awtmk.jpg"});
    // The chosen folder is not stored back into the engine's setting, so the next run asks again.
    EXPECT_TRUE(engine.outputfolderMain.isEmpty());
}

TEST_F(EngineRun, PlaceholdersWithPreservationOffAskFirst)
{
    writeImage("a.png", 300, 100, kGrey, "PNG");
    engine.OutPutFileFormat = 3;
    engine.CurrentWatermark = textSet("<filename>");
    // A text placeholder together with metadata preservation switched off raises the set conflict
    // question.
    engine.disableIPTCcoping = true;
    int reenabled = 0;
    QObject::connect(&engine, &WatermarkingClass::MetadataPreservationReenabled, [&] { ++reenabled; });

    dialogs.press(DialogButton::Cancel);
    runBatch();
    EXPECT_EQ(dialogs.last().message, "Watermark Set Conflict");
    // Cancel here still reports statuses 1 and 0, yet writes nothing.
    EXPECT_EQ(statuses, (QList<int>{1, 0}));
    EXPECT_TRUE(outputs().isEmpty());

    // Alternate switches preservation back on, emits MetadataPreservationReenabled once, and the
    // image is written.
    dialogs.press(DialogButton::Alternate);
    runBatch();
    EXPECT_FALSE(engine.disableIPTCcoping);
    EXPECT_EQ(reenabled, 1);
    EXPECT_EQ(outputs(), QStringList{"awtmk.png"});
    // The user's set keeps its own text.
    EXPECT_EQ(engine.CurrentWatermark->Text()->Text(), "<filename>");
}

TEST_F(EngineRun, AWatermarkTooSmallForTheImageIsReported)
{
    writeImage("tiny.png", 40, 30, kGrey, "PNG");
    engine.OutPutFileFormat = 3;
    // A 100 × 10 block scaled to 10% of a 40 × 30 image.
    auto set = blockSet(kRed, 100, 10, 0);
    set->Scale = true;
    set->ScaleValue = 10;   // 4 x 0 pixels: too small to draw
    engine.CurrentWatermark = set;
    runBatch();
    ASSERT_EQ(engine.UnprocessedFilesOwnList().count(), 1);
    const QString reason = engine.UnprocessedFilesOwnList().rows()[0].reason;
    EXPECT_TRUE(reason.startsWith("the watermark could not be applied")) << reason.toStdString();
    // The user learns the image's size and what the watermark needs, not an internal log line.
    EXPECT_TRUE(reason.contains("40 × 30 pixels")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("at least 10 pixels on each side")) << reason.toStdString();
    EXPECT_FALSE(reason.contains("ABORTING")) << reason.toStdString();
    EXPECT_TRUE(outputs().isEmpty());

    // Nothing unwatermarked under the watermarked name: no copy, no thumbnail,
    // and an earlier output of that name is neither asked about nor moved aside.
    QFile earlier(QDir(out).filePath("tinywtmk.png"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    engine.ThumbnailUse = true;
    dialogs.queue({DialogButton::Alternate, true, {}});
    runBatch();
    // Rows accumulate across runs, so this second failure makes 2.
    EXPECT_EQ(engine.UnprocessedFilesOwnList().count(), 2);
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(outputs(), QStringList{"tinywtmk.png"});
    // The earlier file is byte-for-byte unchanged and no backup folder exists, so it was neither
    // replaced nor moved aside.
    EXPECT_EQ(digest(QDir(out).filePath("tinywtmk.png")), QCryptographicHash::hash("earlier", QCryptographicHash::Sha1));
    EXPECT_FALSE(QDir(engine.SessionBackUpFolder).exists());
}

TEST_F(EngineRun, SetNumbersNoControlOffersStayWithinThePicture)
{
    writeImage("photo.png", 60, 45, kGrey, "PNG");
    engine.OutPutFileFormat = 3;
    const struct {
        const char *key;
        DictValue value;
    } hostile[] = {
        {"WatermarkScaleWithinPercentage", 5000},
        {"WatermarkScaleWithinPercentage", 1000000},
        {"OffSetX", 2147483647},
    };
    for (const auto &h : hostile) {
        SCOPED_TRACE(h.key);
        const WatermarkSetPtr block = blockSet(kRed, 20, 10, 8);
        const DictionaryPtr stored = block->Settings();
        stored->setValue("WatermarkScaleWithinUse", true);
        stored->setValue("WatermarkScaleWithinPercentage", 100);
        stored->setValue(QString::fromLatin1(h.key), h.value);
        // The set is rebuilt from the stored dictionary through setSettings, so the hostile values
        // pass through the same path as a set loaded from settings.
        auto set = std::make_shared<WatermarkSetObject>();
        set->setSettings(*stored);
        engine.CurrentWatermark = set;
        // Earlier outputs are removed first, so a run never meets a duplicate and asks about it.
        for (const QString &f : outputs())
            QFile::remove(QDir(out).filePath(f));
        runBatch();
        EXPECT_EQ(outputs(), QStringList{"photowtmk.png"});
        // Whatever the value, the run must produce one output of the source's own 60 × 45 size.
        EXPECT_EQ(QImage(QDir(out).filePath("photowtmk.png")).size(), QSize(60, 45));
    }
    // Any row on the unprocessed list fails the test and shows its reason.
    for (const UnprocessedFile &u : engine.UnprocessedFilesOwnList().rows())
        ADD_FAILURE() << u.reason.toStdString();
}

TEST_F(EngineRun, AHugeLogoIsOpenedNoLargerThanAWatermarkCanBe)
{
    QImage logo(6000, 300, QImage::Format_RGB32);
    logo.fill(kRed);
    const QString file = home.file("huge-logo.png");
    ASSERT_TRUE(logo.save(file));
    auto set = std::make_shared<WatermarkSetObject>();
    set->PictureFile = FolderItem(file);
    set->Mode = 1;
    const Picture rendered = RenderWatermarkSet(*set);
    // The 6000 × 300 logo is opened 4096 wide, and its height follows the aspect: 300 × 4096 /
    // 6000 = 204.8, which rounds to 205.
    EXPECT_EQ(set->Picture.size(), QSize(4096, 205));
    EXPECT_EQ(rendered.size(), QSize(4096, 205));
}

TEST_F(EngineRun, AnExceptionStillEndsTheRunAndIsReported)
{
    struct ThrowingList : UnprocessedFilesSink {
        // Unlike BusyOnce, every Add throws, including any that would record the failure, so the
        // exception is expected to reach the unhandled-exception handler.
        void Add(const UnprocessedFile &) override { throw std::runtime_error("list is gone"); }
    } sink;
    QFile text(QDir(in).filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    engine.CurrentWatermark = blockSet(kRed, 10, 10, 0);
    engine.setUnprocessedFilesSink(&sink);
    QStringList reported;
    // The handler rethrows the captured exception to read its message and checks that the last
    // trail entry names the run.
    ErrorReporter::SetUnhandledExceptionHandler([&](std::exception_ptr error, const DebugTrail &trail) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            reported << QString::fromUtf8(e.what());
        }
        ASSERT_FALSE(trail.entries.isEmpty());
        EXPECT_EQ(trail.entries.last().name, "WatermarkingClass.Run");
    });
    runBatch();
    ErrorReporter::SetUnhandledExceptionHandler(nullptr);
    // Even with the exception, the run still reports both statuses, 1 and then 0.
    EXPECT_EQ(statuses, (QList<int>{1, 0}));
    EXPECT_EQ(reported, QStringList{"list is gone"});
}

TEST_F(EngineRun, ResizeResampleAndThumbnails)
{
    QImage big(1000, 1000, QImage::Format_RGB32);
    big.fill(kGrey);
    // 11811 dots per metre × 0.0254 = 299.99, which rounds to 300 dpi.
    big.setDotsPerMeterX(11811);   // 300 dpi
    big.setDotsPerMeterY(11811);
    big.save(QDir(in).filePath("big.png"));
    writeImage("small.png", 100, 50, kGrey, "PNG");
    engine.WatermarkUse = false;
    engine.ResizeUse = true;
    engine.ResizeWidth = 640;
    engine.ResizeHeight = 480;
    engine.OutPutFileFormat = 3;
    engine.ThumbnailUse = true;
    engine.thumbnailOwnOutputFolderUse = true;
    engine.outputfolderThumbnail = home.file("thumbs/not/yet");
    engine.ThumbnailFileFormat = 3;
    runBatch();
    auto dpi = [](const QImage &i) { return qRound(i.dotsPerMeterX() * 0.0254); };
    const QImage resized(QDir(out).filePath("bigwtmk.png"));
    // The 1000 × 1000 image fits the 640 × 480 box by its height: 480 × 480, and resizing keeps
    // its 300 dpi.
    EXPECT_EQ(resized.size(), QSize(480, 480));
    EXPECT_EQ(dpi(resized), 300);
    // 100 × 50 scaled by 640 / 100 = 6.4 fills the box's width: 640 × 320.
    EXPECT_EQ(QImage(QDir(out).filePath("smallwtmk.png")).size(), QSize(640, 320));   // enlarged to the box
    // Thumbnails go to their own folder, which is created although it did not exist; the square
    // image becomes 100 × 100.
    EXPECT_EQ(QImage(home.file("thumbs/not/yet/bigthmb.png")).size(), QSize(100, 100));
    EXPECT_EQ(QImage(home.file("thumbs/not/yet/smallthmb.png")).size(), QSize(100, 50));

    // Resampling sets the resolution only; with no output function only thumbnails are written.
    engine.ReSampleUse = true;
    engine.ReSampleResolution = 150;
    engine.outputfolderMain = home.file("resampled");
    runBatch();
    const QImage resampled(home.file("resampled/bigwtmk.png"));
    EXPECT_EQ(resampled.size(), QSize(480, 480));
    // Resampling to 150 dpi changes only the stored resolution: the pixel size stays 480 × 480.
    EXPECT_EQ(dpi(resampled), 150);

    // With watermarking, resizing, resampling and conversion all off, the run has no output
    // function, and with thumbnailOwnOutputFolderUse off the thumbnails go to the main output
    // folder.
    engine.ResizeUse = engine.ReSampleUse = false;
    engine.thumbnailOwnOutputFolderUse = false;
    engine.outputfolderMain = home.file("thumbs only");
    runBatch();
    EXPECT_EQ(outputs(home.file("thumbs only")), (QStringList{"bigthmb.png", "smallthmb.png"}));
}
