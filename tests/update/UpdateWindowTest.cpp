#include "update/UpdateWindow.h"

#include "platform/ApplicationQuit.h"
#include "platform/ExtendedAttributes.h"
#include "platform/UrlOpener.h"
#include "update/UpdateNetwork.h"
#include "update/UpdateTexts.h"

#include "FeedServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTcpServer>
#include <QToolButton>

#include <iostream>

namespace {

QByteArray feed(const QByteArray &version, const QByteArray &download = "https://example.org/g.dmg")
{
    return kPlistHead + "<plist version=\"1.0\"><dict><key>Name</key><string>Glimmerlay</string>"
           "<key>Version</key><string>" + version + "</string><key>Download_URL</key><string>" + download
           + "</string><key>Release_Notes</key><string>Faster batches.=0AMargins of 5 =3D 5 px.</string>"
             "<key>Release_Date</key><string>2026-03-04</string></dict></plist>";
}

QByteArray payload(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131) >> 3);
    return bytes;
}

void savePicture(QWidget *w, const QString &name)
{
    w->grab().save(testOutputPath(QStringLiteral("update-window-%1.png").arg(name)));
}

struct UpdateWindowTest : ::testing::Test {
    TempHome home;
    QTemporaryDir downloads;
    FeedServer server;
    RecordingUrlOpener urls;
    ScopedUrlOpener scopedUrls{&urls};
    QList<int> quits;
    QPointer<UpdateWindow> window = new UpdateWindow(RunningVersion{3, 1, 3});

    void SetUp() override
    {
        ApplicationQuit::reset();
        ApplicationQuit::setHandler([this](int code) { quits.append(code); });
        window->downloadFolder = downloads.path();
    }
    void TearDown() override
    {
        delete window;
        ApplicationQuit::setHandler({});
        ApplicationQuit::reset();
    }
    // Waits until the check has an outcome: a window that closed, or one whose wheel stopped.
    bool settled()
    {
        return QTest::qWaitFor([this] { return !window || window->ca0->isHidden(); }, 20000);
    }
};

} // namespace

TEST_F(UpdateWindowTest, SilentCheckOfACurrentOrOlderFeedLeavesNoWindow)
{
    for (const QByteArray version : {"3.1.3", "3.0.9"}) {
        server.replies["/feed.xml"] = {200, feed(version), {}};
        QPointer<UpdateWindow> w = new UpdateWindow(RunningVersion{3, 1, 3});
        w->CheckForUpdate(server.url("/feed.xml"), true);
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 20000)) << version.constData();
    }
}

TEST_F(UpdateWindowTest, MenuCheckOfACurrentFeedSaysSoAndChecksAgain)
{
    server.replies["/feed.xml"] = {200, feed("3.1.3"), {}};
    window->CheckForUpdate(server.url("/feed.xml"), false);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Glimmerlay");
    EXPECT_EQ(window->Message->text(), QString::fromUtf8(UpdateTexts::kCheckingForNewVersion));
    EXPECT_FALSE(window->pButt0->isEnabled());
    savePicture(window, "checking");
    ASSERT_TRUE(settled());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Message->text(), "You are using the latest version of Glimmerlay, there is currently no update available.");
    EXPECT_TRUE(window->pButt0->isEnabled());
    EXPECT_EQ(window->pButt0->text(), "Check");
    EXPECT_EQ(window->height(), 122);
    savePicture(window, "no-newer-version");

    // The main button checks the same feed again, not silently.
    server.requested.clear();
    window->pButt0->click();
    EXPECT_FALSE(window->pButt0->isEnabled());
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requested, QList<QByteArray>{"/feed.xml"});
    EXPECT_TRUE(window->isVisible());
}

TEST_F(UpdateWindowTest, SilentCheckOfANewerFeedShowsTheOfferAndItsNotes)
{
    server.replies["/feed.xml"] = {200, feed("3.2"), {}};
    window->CheckForUpdate(server.url("/feed.xml"), true);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(settled());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Status(), 1);
    EXPECT_EQ(window->Message->text(), UpdateTexts::newerVersionMessage("3.2", "Glimmerlay"));
    EXPECT_EQ(window->pButt0->text(), "Update");
    EXPECT_TRUE(window->pButt0->isEnabled());
    EXPECT_EQ(window->smallProgressMessage->text(), "Show Version Details");
    EXPECT_TRUE(window->DisclosureTriangle1->isVisible());
    EXPECT_FALSE(window->EditField1->isVisible());
    EXPECT_EQ(window->UpdateLink(), "https://example.org/g.dmg");
    savePicture(window, "newer-version");

    window->DisclosureTriangle1->click();
    EXPECT_EQ(window->height(), 500);
    EXPECT_TRUE(window->EditField1->isVisible());
    const QString notes = window->EditField1->toPlainText();
    EXPECT_TRUE(notes.startsWith("The newer version 3.2 was released on ")) << notes.toStdString();
    EXPECT_TRUE(notes.endsWith("\nFaster batches.\nMargins of 5 = 5 px.")) << notes.toStdString();
    savePicture(window, "release-notes");

    window->DisclosureTriangle1->click();
    EXPECT_EQ(window->height(), 122);
    EXPECT_FALSE(window->EditField1->isVisible());
    EXPECT_EQ(window->width(), 500);
}

TEST_F(UpdateWindowTest, UpdateDownloadsWithProgressAndInstallHandsTheFileOver)
{
    const QByteArray image = payload(10 * 1024 * 1024);
    server.replies["/files/Glimmerlay%203.2.DMG"] = {200, image, {}, -1, false, 256 * 1024};
    server.replies["/feed.xml"] = {200, feed("3.2", server.url("/files/Glimmerlay%203.2.DMG").toLatin1()), {}};
    window->CheckForUpdate(server.url("/feed.xml"), false);
    ASSERT_TRUE(settled());
    ASSERT_EQ(window->Status(), 1);

    QList<int> barValues;
    QObject::connect(window->pBar0, &QProgressBar::valueChanged, [&](int v) { barValues.append(v); });
    bool pictured = false;
    QObject::connect(window->pBar0, &QProgressBar::valueChanged, [&](int v) {
        if (!pictured && v > 0 && v < 100) {
            pictured = true;
            savePicture(window, "downloading");
        }
    });
    window->pButt0->click();
    EXPECT_FALSE(window->pButt0->isEnabled());
    EXPECT_EQ(window->Message->text(), "Downloading the update...");
    EXPECT_EQ(window->Message->geometry(), QRect(80, 14, 400, 22));
    EXPECT_EQ(window->pBar0->geometry(), QRect(80, 42, 400, 20));
    EXPECT_EQ(window->Canvas1->pos(), QPoint(20, 14));
    EXPECT_EQ(window->height(), 122);
    EXPECT_TRUE(window->pBar0->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Status() == 2; }, 30000));
    EXPECT_GT(barValues.size(), 1);
    EXPECT_EQ(barValues.value(barValues.size() - 1), 100);
    const QString saved = QDir(downloads.path()).filePath("Glimmerlay 3.2.DMG");
    EXPECT_EQ(window->InstallerFile(), saved);
    EXPECT_TRUE(readFileBytes(saved) == image);
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Glimmerlay 3.2.DMG"});
    // It says where the file went, unclipped.
    EXPECT_EQ(window->Message->text(),
              "The Glimmerlay update has been downloaded, click \"Install\" to quit and install the update.\n"
              "It was saved in the folder \"" + QFileInfo(downloads.path()).fileName() + "\" as \"Glimmerlay 3.2.DMG\".");
    EXPECT_LE(window->Message->heightForWidth(window->Message->width()), window->Message->height());
    EXPECT_EQ(window->pButt0->text(), "Install");
    EXPECT_TRUE(window->pButt0->isEnabled());
    EXPECT_FALSE(window->pBar0->isVisible());
    EXPECT_FALSE(window->smallProgressMessage->isVisible());
    if (ExtendedAttributes::macType(saved).isEmpty())
        std::cout << "file system keeps no extended attributes; codes not checked\n";
    else
        EXPECT_EQ(ExtendedAttributes::macCreator(saved), "ddsk");
    // Nothing was opened before the user pressed the button.
    EXPECT_TRUE(urls.opened().isEmpty());
    EXPECT_TRUE(quits.isEmpty());
    savePicture(window, "downloaded");

    window->pButt0->click();
    EXPECT_TRUE(urls.opened().contains(QUrl::fromLocalFile(saved)));
    EXPECT_EQ(quits, QList<int>{0});

    // A later check starts from the first layout.
    window->CheckForUpdate(server.url("/feed.xml"), false);
    EXPECT_EQ(window->Status(), 0);
    EXPECT_EQ(window->Message->geometry(), QRect(20, 14, 460, 44));
    EXPECT_TRUE(window->smallProgressMessage->isVisible());
    EXPECT_FALSE(window->pBar0->isVisible());
    EXPECT_FALSE(window->DisclosureTriangle1->isVisible());
    EXPECT_GE(window->Canvas1->x(), 500);
}

TEST_F(UpdateWindowTest, EachFailureShowsItsTextAndStopsTheCheck)
{
    server.replies["/broken.xml"] = {200, "<plist version=\"1.0\"><dict><key>Name", {}};
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(closed.serverPort());
    closed.close();
    struct Case {
        const char *picture;
        QString location;
        bool network;
        QString text;
    };
    const Case cases[] = {
        {"error-no-network", "https://updates.example.org/feed.xml", false,
         "No network connection, please ensure you are connected to the internet before trying again."},
        {"error-refused", refused, true, "An Error Type 101 has occured. : Connection to the address can not be opened"},
        {"error-http-status", server.url("/missing.xml"), true, "The update server answered with HTTP status 404."},
        {"error-malformed-feed", server.url("/broken.xml"), true, ""},
        {"error-insecure-address", "http://updates.example.org/feed.xml", true,
         UpdateNetwork::insecureAddressText(QUrl("http://updates.example.org/feed.xml"))},
    };
    for (const Case &c : cases) {
        QPointer<UpdateWindow> w = new UpdateWindow(RunningVersion{3, 1, 3});
        w->networkAvailable = [&c] { return c.network; };
        w->CheckForUpdate(c.location, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->ca0->isHidden(); }, 20000)) << c.picture;
        if (c.text.isEmpty())
            EXPECT_TRUE(w->Message->text().contains("not readable XML")) << w->Message->text().toStdString();
        else
            EXPECT_EQ(w->Message->text(), c.text) << c.picture;
        EXPECT_FALSE(w->pButt0->isEnabled()) << c.picture;
        EXPECT_TRUE(w->pButt1->isEnabled()) << c.picture;
        EXPECT_EQ(w->Status(), 0) << c.picture;
        savePicture(w, c.picture);
        delete w;
    }
}

TEST_F(UpdateWindowTest, SilentFailureKeepsTheWindowHiddenForTheNextCheck)
{
    window->networkAvailable = [] { return false; };
    window->CheckForUpdate("https://updates.example.org/feed.xml", true);
    QTest::qWait(50);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Message->text(), QString::fromUtf8(UpdateTexts::kErrorNoConnection));
    EXPECT_FALSE(window->pButt0->isEnabled());
}

TEST_F(UpdateWindowTest, SilentCheckOfAnUnreadableFeedLeavesNoWindow)
{
    server.replies["/broken.xml"] = {200, kPlistHead + "<plist version=\"1.0\"><dict><key>Name", {}};
    server.replies["/page.html"] = {200, "<html><body>Welcome</body></html>", {}};
    server.replies["/entity.xml"] = {200, kPlistHead + "<plist version=\"1.0\"><dict><key>Name</key><string>&x;</string></dict></plist>", {}};
    server.replies["/lacking.xml"] = {200, kPlistHead + "<plist version=\"1.0\"><dict><key>Name</key><string>G</string>"
                                           "<key>Version</key><string>9</string></dict></plist>", {}};
    for (const QByteArray path : {"/broken.xml", "/page.html", "/entity.xml", "/lacking.xml"}) {
        QPointer<UpdateWindow> w = new UpdateWindow(RunningVersion{3, 1, 3});
        w->CheckForUpdate(server.url(path), true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 20000)) << path.constData();
        delete w;
    }
}

TEST_F(UpdateWindowTest, UnknownSizeShowsNoPercentage)
{
    const QByteArray image = payload(2 * 1024 * 1024);
    server.replies["/g.dmg"] = {200, image, {}, -1, true, 64 * 1024};
    server.replies["/feed.xml"] = {200, feed("4.0.0", server.url("/g.dmg").toLatin1()), {}};
    window->CheckForUpdate(server.url("/feed.xml"), false);
    ASSERT_TRUE(settled());
    struct Seen {
        qint64 total;
        int minimum, maximum;
        QString text;
    };
    QList<Seen> seen;
    QObject::connect(window->download(), &UpdateDownload::progress, window, [&](qint64, qint64 total) {
        seen.append({total, window->pBar0->minimum(), window->pBar0->maximum(), window->smallProgressMessage->text()});
    });
    window->pButt0->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Status() == 2; }, 30000));
    int unknown = 0;
    for (const Seen &s : seen) {
        if (s.total > 0)
            continue;
        ++unknown;
        EXPECT_EQ(s.maximum, 0) << s.text.toStdString();
        EXPECT_TRUE(s.text.startsWith("Received ") && !s.text.contains(" of ")) << s.text.toStdString();
    }
    EXPECT_GT(unknown, 0);
    EXPECT_TRUE(readFileBytes(window->InstallerFile()) == image);
}

TEST_F(UpdateWindowTest, CancelClosesTheWindowAndStopsItsDownload)
{
    server.replies["/slow.dmg"] = {200, payload(1000), {}, 50 * 1024 * 1024, false, 10};
    server.replies["/feed.xml"] = {200, feed("3.2", server.url("/slow.dmg").toLatin1()), {}};
    window->CheckForUpdate(server.url("/feed.xml"), false);
    ASSERT_TRUE(settled());
    window->pButt0->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->smallProgressMessage->text().startsWith("Received"); }, 20000));
    savePicture(window, "download-waiting");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
    // The partial download went with it.
    QTest::qWait(50);
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(urls.opened().isEmpty());
}

TEST_F(UpdateWindowTest, FailedDownloadIsShownAndCanBeTriedAgain)
{
    server.replies["/feed.xml"] = {200, feed("3.2", server.url("/gone.dmg").toLatin1()), {}};
    window->CheckForUpdate(server.url("/feed.xml"), false);
    ASSERT_TRUE(settled());
    window->pButt0->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pButt0->isEnabled(); }, 20000));
    EXPECT_EQ(window->Message->text(), "The update server answered with HTTP status 404.");
    EXPECT_EQ(window->Status(), 1);
    EXPECT_EQ(window->pButt0->text(), "Update");
    EXPECT_FALSE(window->pBar0->isVisible());
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    savePicture(window, "download-failed");

    server.replies["/gone.dmg"] = {200, payload(4096), {}};
    window->pButt0->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Status() == 2; }, 20000));
}
