/*
 * Runs the update check against a local feed server. serve() publishes a property-list feed
 * carrying a given version and stores that server's address as the feed address preference. The
 * tests then start the check silently or from the menu and poll the event loop until the update
 * window reaches the expected state. A silent check must leave no window unless the served version
 * is newer. A menu check reuses the window, and its second button ends it.
 */
#include "ShellFixture.h"

#include "platform/CFPreferences.h"
#include "../update/FeedServer.h"

#include <QDeadlineTimer>
#include <QPushButton>

namespace {

// Polls the condition, processing events in slices of up to 20 ms. Each round also delivers
// deferred deletions, so deleted windows drop out of the top-level list. Returns false once ms
// milliseconds pass, 20 s by default.
bool waitFor(const std::function<bool()> &condition, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QByteArray feed(const QByteArray &version)
{
    return kPlistHead + "<plist version=\"1.0\"><dict><key>Name</key><string>Glimmerlay</string>"
           "<key>Version</key><string>" + version + "</string><key>Download_URL</key><string>https://example.org/g.dmg</string>"
           "<key>Release_Notes</key><string>Notes</string><key>Release_Date</key><string>2026-01-02</string></dict></plist>";
}

// The update windows that exist, shown or hidden.
QList<class UpdateWindow *> updateWindows()
{
    QList<class UpdateWindow *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *u = qobject_cast<class UpdateWindow *>(w))
            out << u;
    return out;
}

struct UpdateInApp : ShellTest {
    FeedServer server;
    void serve(const QByteArray &version)
    {
        // A status 200 reply at /feed.xml; each call replaces the previous reply for that path.
        server.replies["/feed.xml"] = {200, feed(version), {}};
        CFPreferences::SetAppValue("UpdateFeedAddress", server.url("/feed.xml"), "com.brightfen.Glimmerlay");
    }
};

} // namespace

TEST_F(UpdateInApp, SilentCheckShowsAWindowOnlyForANewerVersion)
{
    serve("3.0.0");
    // The argument true makes this the silent check.
    app()->CheckForUpdate(true);
    EXPECT_TRUE(waitFor([] { return updateWindows().isEmpty(); })) << "nothing newer leaves no window";

    serve("3.0.1");
    app()->CheckForUpdate(true);
    ASSERT_TRUE(waitFor([] { return UpdateWindow()->isVisible(); }));
    EXPECT_EQ(UpdateWindow()->Status(), 1);
    EXPECT_EQ(updateWindows().size(), 1);
}

TEST_F(UpdateInApp, MenuCheckReusesTheWindowAndCancelEndsIt)
{
    serve("3.0.0");
    class UpdateWindow *first = UpdateWindow();
    EXPECT_EQ(UpdateWindow(), first);
    App::instance()->menuBar()->item("AppleCheckforupdates")->trigger();
    EXPECT_EQ(UpdateWindow(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->FileLocation(), server.url("/feed.xml"));
    EXPECT_FALSE(first->Silent());
    // The first button turns enabled once the check is done; Status 0 here is the result for a
    // version that is not newer.
    ASSERT_TRUE(waitFor([&] { return first->pButt0->isEnabled(); }));
    EXPECT_EQ(first->Status(), 0);

    QPointer<class UpdateWindow> closing = first;
    first->pButt1->click();
    EXPECT_NE(UpdateWindow(), closing.data()) << "a closing window is not handed out again";
    // A shorter 5 s limit for the window's deferred deletion after cancel.
    ASSERT_TRUE(waitFor([&] { return closing.isNull(); }, 5000));
    EXPECT_EQ(UpdateWindow()->Status(), 0);
    EXPECT_TRUE(UpdateWindow()->FileLocation().isEmpty());
}
