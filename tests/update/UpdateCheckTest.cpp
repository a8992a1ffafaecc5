/*
 * Tests that an update check against a local feed server ends in exactly one outcome: a newer
 * version, no newer version, or a failure with a readable text. runCheck drives each check through
 * a nested event loop and records which signal fired. After the first outcome it waits a little
 * longer, so a second outcome would still be counted. Forward notices are collected apart from
 * outcomes. Replies come from FeedServer entries keyed by path, and a closed port supplies a
 * refused connection.
 */
#include "update/UpdateCheck.h"
#include "update/UpdateNetwork.h"

#include "FeedServer.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

namespace {

// Wraps dict entries in the shared document head. The entries are inserted raw, so a caller can
// build malformed or partial feeds.
QByteArray feed(const QByteArray &entries)
{
    return kPlistHead + "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}

// The default version is one step above the running 3.1.3 used by runCheck, and the release notes
// are quoted-printable encoded.
QByteArray newerFeed(const QByteArray &version = "3.2.0")
{
    return feed("<key>Name</key><string>Glimmerlay</string><key>Version</key><string>" + version
                + "</string><key>Download_URL</key><string>https://example.org/g.dmg</string>"
                  "<key>Release_Notes</key><string>a=3Db</string><key>Release_Date</key><string>2026-01-02</string>");
}

// kind holds the last outcome seen and outcomes counts all of them, so a test can assert that
// exactly one arrived.
struct Outcome {
    enum Kind { None, Newer, NotNewer, Failed } kind = None;
    QString text;
    UpdateFeed feed;
    QStringList forwards;
    int outcomes = 0;
};

// Without a check argument a local check running 3.1.3 is used; a passed-in check lets a test set
// maxForwards first. Connections hang on context, which is destroyed before the function returns,
// so a reused check does not keep calling into a finished run.
Outcome runCheck(const QString &location, UpdateCheck *check = nullptr)
{
    UpdateCheck own({3, 1, 3});
    if (!check)
        check = &own;
    Outcome out;
    QEventLoop loop;
    QObject context;
    const auto done = [&](Outcome::Kind kind) {
        out.kind = kind;
        ++out.outcomes;
        // Let a stray second outcome show itself before returning.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
    };
    QObject::connect(check, &UpdateCheck::newerVersionFound, &context, [&](const UpdateFeed &f) { out.feed = f; done(Outcome::Newer); });
    QObject::connect(check, &UpdateCheck::noNewerVersion, &context, [&] { done(Outcome::NotNewer); });
    QObject::connect(check, &UpdateCheck::failed, &context, [&](const QString &t) { out.text = t; done(Outcome::Failed); });
    QObject::connect(check, &UpdateCheck::forwarded, &context, [&](const QString &l) { out.forwards << l; });
    // Upper bound for a check that never reports; kind then stays None and the test fails instead
    // of hanging.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // Started only after every signal is connected, so no outcome is missed even if it is emitted
    // before the loop runs.
    check->check(location);
    loop.exec();
    return out;
}

TEST(UpdateCheck, NewerAndNotNewerFeeds)
{
    FeedServer server;
    server.replies["/newer.xml"] = {200, newerFeed(), {}};
    // A version equal to the running one is not newer.
    server.replies["/same.xml"] = {200, newerFeed("3.1.3"), {}};
    // An empty Name with version 9.0 still counts as not newer, so an unnamed feed is never
    // offered.
    server.replies["/noname.xml"] = {200, feed("<key>Name</key><string></string><key>Version</key><string>9.0</string>"), {}};

    const Outcome newer = runCheck(server.url("/newer.xml"));
    EXPECT_EQ(newer.kind, Outcome::Newer);
    EXPECT_EQ(newer.feed.version(), "3.2.0");
    EXPECT_EQ(newer.feed.downloadUrl(), "https://example.org/g.dmg");
    EXPECT_EQ(newer.outcomes, 1);

    EXPECT_EQ(runCheck(server.url("/same.xml")).kind, Outcome::NotNewer);
    EXPECT_EQ(runCheck(server.url("/noname.xml")).kind, Outcome::NotNewer);
}

TEST(UpdateCheck, FailuresAreReportedNeverAsNotNewer)
{
    FeedServer server;
    server.replies["/broken.xml"] = {200, "<plist version=\"1.0\"><dict><key>Name", {}};
    server.replies["/page.html"] = {200, "<html><body>Welcome</body></html>", {}};
    // The padding alone is kMaxFeedBytes, so the body exceeds the limit by the size of the whole
    // feed.
    server.replies["/huge.xml"] = {200, newerFeed() + QByteArray(kMaxFeedBytes, ' '), {}};
    // Newer than the running version but with no Download_URL, which must be a failure rather than
    // an offer.
    server.replies["/lacking.xml"] = {200, feed("<key>Name</key><string>G</string><key>Version</key><string>9</string>"), {}};
    server.replies["/error.xml"] = {500, newerFeed(), {}};
    server.redirect("/loop-a", server.url("/loop-b"));
    server.redirect("/loop-b", server.url("/loop-a"));
    server.redirect("/outside", "http://example.org/feed.xml");
    server.replies["/self.xml"] = {200, feed("<key>Forward_URL</key><string>" + server.url("/self.xml").toLatin1() + "</string>"), {}};

    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    // Listens on a free port and closes it at once, so the port is most likely refusing
    // connections.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(closed.serverPort());
    closed.close();

    struct Case {
        QString location;
        QString textPart;
    };
    const Case cases[] = {
        {server.url("/broken.xml"), "not readable XML"},
        {server.url("/page.html"), "not an update feed"},
        {server.url("/huge.xml"), "1 MB"},
        {server.url("/lacking.xml"), "Download_URL"},
        {server.url("/error.xml"), "HTTP status 500"},
        {server.url("/missing.xml"), "HTTP status 404"},
        {server.url("/loop-a"), "redirects"},
        {server.url("/outside"), "not secure"},
        {server.url("/self.xml"), "forwards in a loop"},
        {"http://example.org/feed.xml", "not a secure"},
        {"ftp://127.0.0.1/feed.xml", "not a secure"},
        {"", "not a secure"},
        {refused, UpdateNetwork::errorText(UpdateNetwork::kCannotOpen)},
    };
    // The location is streamed into each failure message so the failing case can be identified.
    for (const Case &c : cases) {
        const Outcome out = runCheck(c.location);
        EXPECT_EQ(out.kind, Outcome::Failed) << c.location.toStdString();
        EXPECT_TRUE(out.text.contains(c.textPart)) << c.location.toStdString() << ": " << out.text.toStdString();
        EXPECT_EQ(out.outcomes, 1) << c.location.toStdString();
    }
}

TEST(UpdateCheck, FollowsRedirectsAndForwardsWithinBounds)
{
    FeedServer server;
    server.replies["/feed.xml"] = {200, newerFeed(), {}};
    server.redirect("/moved.xml", server.url("/feed.xml"));
    // old.xml forwards to moved.xml, which redirects over HTTP to feed.xml. Only the Forward_URL
    // hop shows up in forwards, and old.xml's own version 1.0 is never judged.
    server.replies["/old.xml"] = {200, feed("<key>Forward_URL</key><string>" + server.url("/moved.xml").toLatin1()
                                            + "</string><key>Name</key><string>G</string><key>Version</key><string>1.0</string>"), {}};

    const Outcome out = runCheck(server.url("/old.xml"));
    EXPECT_EQ(out.kind, Outcome::Newer) << out.text.toStdString();
    EXPECT_EQ(out.forwards, QStringList{server.url("/moved.xml")});

    // A chain longer than the bound stops, even without a loop.
    for (int i = 0; i < 4; ++i)
        server.replies["/chain" + QByteArray::number(i)] = {
            200, feed("<key>Forward_URL</key><string>" + server.url("/chain" + QByteArray::number(i + 1)).toLatin1() + "</string>"), {}};
    // chain0 through chain3 each forward once, so reaching chain4 takes 4 forwards. A limit of 2
    // fails with "too many", while a limit of 4 succeeds, so the limit itself is allowed.
    server.replies["/chain4"] = {200, newerFeed(), {}};
    UpdateCheck check({3, 1, 3});
    check.maxForwards = 2;
    const Outcome chain = runCheck(server.url("/chain0"), &check);
    EXPECT_EQ(chain.kind, Outcome::Failed);
    EXPECT_TRUE(chain.text.contains("too many"));
    check.maxForwards = 4;
    EXPECT_EQ(runCheck(server.url("/chain0"), &check).kind, Outcome::Newer);
}

TEST(UpdateCheck, ErrorTextsOfSocketCodes)
{
    // Known codes give a fixed description after the shared prefix; unknown codes repeat the
    // number.
    EXPECT_EQ(UpdateNetwork::errorText(102), "An Error Type 102 has occured. : Connection closed");
    EXPECT_EQ(UpdateNetwork::errorText(105), "An Error Type 105 has occured. : unknown error :105");
}

// The insecure location would fail, yet no failed signal may arrive. That failure must therefore
// not be emitted inside check() itself, and cancel() must stop it before the loop delivers it.
TEST(UpdateCheck, CancelledCheckSendsNothing)
{
    UpdateCheck check({3, 1, 3});
    int outcomes = 0;
    QObject::connect(&check, &UpdateCheck::failed, [&] { ++outcomes; });
    check.check("http://example.org/insecure.xml");
    check.cancel();
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(outcomes, 0);
}

} // namespace
