/*
 * Tests the downloader that saves a file from a URL into folder, reports progress, and ends with
 * finished (the saved path) or failed (a text). download() runs one start through a nested event
 * loop and keeps the last progress pair and the outcome. Other tests cover how file names are
 * derived from URLs and the DownloadMeter size, speed and time-remaining texts. They also check
 * that failed, cancelled or cut transfers leave the folder empty.
 */
#include "update/UpdateDownload.h"

#include "FeedServer.h"
#include "core/Localized.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// -1 in lastReceived and lastTotal means no progress was ever reported.
struct Result {
    QString path;
    QString error;
    qint64 lastReceived = -1;
    qint64 lastTotal = -1;
    int progressEvents = 0;
};

// Returns after finished or failed, or after 30 s with both path and error still empty.
Result download(UpdateDownload &d, const QString &location)
{
    Result r;
    QEventLoop loop;
    QObject context;
    QObject::connect(&d, &UpdateDownload::progress, &context, [&](qint64 received, qint64 total) {
        r.lastReceived = received;
        r.lastTotal = total;
        ++r.progressEvents;
    });
    QObject::connect(&d, &UpdateDownload::finished, &context, [&](const QString &p) { r.path = p; loop.quit(); });
    QObject::connect(&d, &UpdateDownload::failed, &context, [&](const QString &t) { r.error = t; loop.quit(); });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    d.start(location);
    loop.exec();
    return r;
}

// Deterministic bytes that vary along the file, so the byte comparison catches missing or shifted
// data.
QByteArray payload(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131) >> 3);
    return bytes;
}

TEST(UpdateDownload, SavesTheFileUnderAFreeNameAndKeepsExistingOnes)
{
    QTemporaryDir dir;
    FeedServer server;
    const QByteArray image = payload(3 * 1024 * 1024);
    server.replies["/files/Glimmerlay%203.2.dmg"] = {200, image, {}};
    UpdateDownload d;
    d.folder = dir.path();

    // The name comes from the decoded last path segment: %20 becomes a space and the query is
    // dropped.
    const Result first = download(d, server.url("/files/Glimmerlay%203.2.dmg?from=feed"));
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    EXPECT_EQ(first.path, dir.filePath("Glimmerlay 3.2.dmg"));
    QFile saved(first.path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == image);
    EXPECT_GT(first.progressEvents, 0);
    // With a known total, the last progress equals the full size on both counts.
    EXPECT_EQ(first.lastReceived, image.size());
    EXPECT_EQ(first.lastTotal, image.size());

    const Result second = download(d, server.url("/files/Glimmerlay%203.2.dmg"));
    // A taken name gets " 2" before the extension, and the first file keeps its full size.
    EXPECT_EQ(second.path, dir.filePath("Glimmerlay 3.2 2.dmg"));
    EXPECT_EQ(QFileInfo(first.path).size(), image.size());
}

TEST(UpdateDownload, FailuresLeaveNothingBehind)
{
    QTemporaryDir dir;
    FeedServer server;
    server.replies["/gone.dmg"] = {404, "<html>not found</html>", {}};
    server.redirect("/sideways.dmg", "http://example.org/g.dmg");
    UpdateDownload d;
    d.folder = dir.path();
    // A 404 with a body, a redirect off the loopback server to plain http, and a direct insecure
    // location all have to fail. The listing includes hidden entries so leftover partial files are
    // caught too.
    for (const QString &location : {server.url("/gone.dmg"), server.url("/sideways.dmg"), QStringLiteral("http://example.org/g.dmg")}) {
        const Result r = download(d, location);
        EXPECT_FALSE(r.error.isEmpty()) << location.toStdString();
        EXPECT_TRUE(r.path.isEmpty()) << location.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// Only the decoded last segment is kept: an encoded slash splits it, and backslash, control
// characters, NUL and leading dots are removed. An empty result, or "..", falls back to "Update".
TEST(UpdateDownload, FileNamesArePlain)
{
    const struct {
        const char *url;
        const char *name;
    } cases[] = {
        {"https://h.example/a/Glimmerlay.dmg", "Glimmerlay.dmg"},
        {"https://h.example/a/Glimmerlay%203.DMG?x=1#y", "Glimmerlay 3.DMG"},
        {"https://h.example/", "Update"},
        {"https://h.example", "Update"},
        {"https://h.example/..%2F..%2Fetc%2Fpasswd", "passwd"},
        {"https://h.example/a%5Cb", "ab"},
        {"https://h.example/.hidden", "hidden"},
        {"https://h.example/..", "Update"},
        {"https://h.example/a%0Ab%00c", "abc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateDownload::fileNameFor(QUrl(QString::fromLatin1(c.url))), QString::fromLatin1(c.name)) << c.url;
}

// start sets the time origin in ms, and update takes received, total and the current time. At
// 12000 ms, 5 MB in the 10 s since 2000 gives 512 KB/sec, and the remaining 4 MB at that rate
// takes 8 seconds. At 14000 ms nothing new arrived, so the text reads 0 b/sec; the speed therefore
// comes from the latest step, not the average since start (about 439 KB/sec).
TEST(UpdateDownload, MeterTexts)
{
    const qint64 MB = 1024 * 1024;
    DownloadMeter meter;
    meter.start(0);
    meter.update(1 * MB, 10 * MB, 1000); // not more than a second yet
    EXPECT_EQ(meter.speedLine(), "Calculating...");
    EXPECT_EQ(meter.percent(), 10);
    meter.update(1 * MB, 10 * MB, 2000);
    meter.update(6 * MB, 10 * MB, 12000);
    EXPECT_EQ(meter.sizeLine(), "Received 6.00 MB of 10.00 MB");
    EXPECT_EQ(meter.speedLine(), "512 KB/sec, 8 seconds remaining.");
    EXPECT_EQ(meter.percent(), 60);

    meter.update(6 * MB, 10 * MB, 14000); // nothing arrived
    EXPECT_EQ(meter.speedLine(), "0 b/sec, Calculating... remaining.");

    DownloadMeter unknown;
    unknown.start(0);
    // A total of 0 means unknown: percent is -1, the size line drops "of", and the speed line has
    // no remaining time (512 KB over 2 s gives 256 KB/sec).
    unknown.update(512 * 1024, 0, 2000);
    EXPECT_EQ(unknown.percent(), -1);
    EXPECT_EQ(unknown.sizeLine(), "Received 512 KB");
    EXPECT_EQ(unknown.speedLine(), "256 KB/sec");

    // The first text is the window's own, so a translation reaches it.
    LocalizedTable::install({{"UpdateWindow.kCalculating", QString::fromUtf8("Wird berechnet …")}});
    DownloadMeter translated;
    translated.start(0);
    EXPECT_EQ(translated.speedLine(), QString::fromUtf8("Wird berechnet …"));
    // Cleared so the installed translation does not change texts in later tests.
    LocalizedTable::clear();
}

} // namespace

namespace {

TEST(UpdateDownload, CancelledOrCutDownloadsLeaveNothing)
{
    QTemporaryDir dir;
    FeedServer server;
    server.replies["/slow.dmg"] = {200, payload(64 * 1024), {}, 10 * 1024 * 1024};
    UpdateDownload d;
    d.folder = dir.path();
    int outcomes = 0;
    QObject::connect(&d, &UpdateDownload::finished, [&] { ++outcomes; });
    QObject::connect(&d, &UpdateDownload::failed, [&] { ++outcomes; });
    QEventLoop loop;
    // Quits on the first progress, so the cancel below lands mid-transfer; the test depends on the
    // slow reply still running then.
    QObject::connect(&d, &UpdateDownload::progress, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    d.start(server.url("/slow.dmg"));
    loop.exec();
    ASSERT_TRUE(d.running());
    d.cancel();
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(outcomes, 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // A server that stops mid-transfer is a failure, not a short file.
    d.timeoutMs = 500;
    // The same downloader is reused after cancel, so a cancelled download must leave it ready for
    // another start.
    const Result cut = download(d, server.url("/slow.dmg"));
    EXPECT_FALSE(cut.error.isEmpty());
    EXPECT_TRUE(cut.path.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
