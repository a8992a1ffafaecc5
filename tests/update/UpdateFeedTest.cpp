/*
 * Tests the feed parser, the version comparison and the quoted-printable decoder. parseUpdateFeed
 * returns ok or an error text together with the keys it read from a plist dict or xmldict root.
 * The cases fix which roots, versions, document type forms, entities and sizes are accepted.
 * isNewerVersion compares a feed version string with the running three-part version.
 */
#include "update/UpdateFeed.h"

#include "FeedServer.h"

#include <gtest/gtest.h>

namespace {

// version lets a case build a plist of an unsupported version.
QByteArray plist(const QByteArray &entries, const QByteArray &version = "1.0")
{
    return kPlistHead + "<plist version=\"" + version + "\"><dict>" + entries + "</dict></plist>";
}

TEST(UpdateFeed, ReadsKeysOfAPropertyList)
{
    // The raw "&" is accepted and read as "and", markup is stripped from the notes, a date element
    // counts as a value, and a nested dict is neither lifted nor stored under its key.
    const FeedParseResult r = parseUpdateFeed(plist(
        "<key>Name</key><string>Glimmerlay</string>"
        "<key>Version</key><string>3.2</string>"
        "<key>Download_URL</key><string>https://example.org/g.dmg</string>"
        "<key>Release_Notes</key><string>Fixes <br />bugs & more</string>"
        "<key>Release_Date</key><date>2026-01-02</date>"
        "<key>Nested</key><dict><key>Name</key><string>inner</string></dict>"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.feed.name(), "Glimmerlay");
    EXPECT_EQ(r.feed.version(), "3.2");
    EXPECT_EQ(r.feed.downloadUrl(), "https://example.org/g.dmg");
    EXPECT_EQ(r.feed.releaseNotes(), "Fixes bugs and more");
    EXPECT_EQ(r.feed.releaseDate(), "2026-01-02");
    EXPECT_FALSE(r.feed.forwards());
    EXPECT_FALSE(r.feed.has("Nested"));
}

TEST(UpdateFeed, DocumentKinds)
{
    struct Case {
        const char *what;
        QByteArray document;
        bool ok;
        bool hasName;
    };
    // Only plist 1.0 and xmldict 1.1 are accepted. An HTML page parses with no keys, so
    // UpdateCheck must reject it separately. Any internal subset is refused, even one without
    // entities. Undeclared or external entities and content after the root also fail, while
    // standard entities and character references under a public document type are read.
    const Case cases[] = {
        {"plist 1.1 is above the reader", plist("<key>Name</key><string>G</string>", "1.1"), false, false},
        {"plist without dict first", "<plist version=\"1.0\"><array/></plist>", false, false},
        {"xmldict root", "<xmldict version=\"1.1\"><key>Name</key><string>G</string></xmldict>", true, true},
        {"xmldict too new", "<xmldict version=\"1.2\"><key>Name</key><string>G</string></xmldict>", false, false},
        {"error page reads empty", "<html><body><p>Not found</p></body></html>", true, false},
        {"not XML", "HTTP error 500", false, false},
        {"truncated", plist("<key>Name</key><string>G</string>").left(60), false, false},
        {"empty", "", false, false},
        {"no document type line", "<plist version=\"1.0\"><dict><key>Name</key><string>G</string></dict></plist>", true, true},
        {"document type of an older writer",
         "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
         "<plist version=\"1.0\"><dict><key>Name</key><string>G &amp; &#72;</string></dict></plist>", true, true},
        {"entity declared inside", "<!DOCTYPE plist [<!ENTITY x \"Glimmerlay\">]><plist version=\"1.0\"><dict><key>Name</key><string>&x;</string></dict></plist>", false, false},
        {"internal subset without entities", "<!DOCTYPE plist [<!ELEMENT plist ANY>]><plist version=\"1.0\"><dict><key>Name</key><string>G</string></dict></plist>", false, false},
        {"entity the external DTD would declare", plist("<key>Name</key><string>&x;</string>"), false, false},
        {"entity of a local file",
         "<!DOCTYPE plist SYSTEM \"file:///etc/passwd\"><plist version=\"1.0\"><dict><key>Name</key><string>&x;</string></dict></plist>", false, false},
        {"entity reference after the root", plist("<key>Name</key><string>G</string>") + "&x;", false, false},
        {"garbage after the root", plist("<key>Name</key><string>G</string>") + "<extra>", false, false},
    };
    for (const Case &c : cases) {
        const FeedParseResult r = parseUpdateFeed(c.document);
        EXPECT_EQ(r.ok, c.ok) << c.what;
        EXPECT_EQ(r.feed.has("Name"), c.hasName) << c.what;
        // Every failure carries a text.
        if (!c.ok) {
            EXPECT_FALSE(r.error.isEmpty()) << c.what;
        }
    }
}

TEST(UpdateFeed, RefusesAFeedOverOneMegabyte)
{
    // The string alone is kMaxFeedBytes, so the document is over the limit and the error names 1
    // MB.
    QByteArray big = plist("<key>Name</key><string>" + QByteArray(kMaxFeedBytes, 'a') + "</string>");
    const FeedParseResult r = parseUpdateFeed(big);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("1 MB"));
}

TEST(UpdateFeed, VersionComparison)
{
    struct Case {
        const char *feed;
        RunningVersion running;
        bool newer;
    };
    // Missing parts count as 0, so "3.2" is not newer than 3.2.0, and a fourth part is ignored.
    // Parts compare as numbers, so 3.10 beats 3.9. An empty part or a non-number reads as 0 and
    // the next part decides: "1..1" beats 1.0.0 and "3.x.1" beats 3.0.0. A major number too large
    // to fit still counts as newer.
    const Case cases[] = {
        {"3.1.3", {3, 1, 3}, false}, {"3.1.4", {3, 1, 3}, true},  {"3.2.0", {3, 1, 3}, true},
        {"4.0.0", {3, 1, 3}, true},  {"3.0.9", {3, 1, 3}, false}, {"2.9.9", {3, 1, 3}, false},
        {"3.10.0", {3, 9, 0}, true}, {"3.2", {3, 2, 0}, false},   {"3.2", {3, 1, 9}, true},
        {"3.1.3.5", {3, 1, 3}, false}, {"", {0, 0, 0}, false},    {"1..1", {1, 0, 0}, true},
        {"-1.0.0", {0, 0, 0}, false}, {"99999999999.0.0", {3, 0, 0}, true}, {"3.x.1", {3, 0, 0}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isNewerVersion(c.feed, c.running), c.newer)
            << c.feed << " vs " << c.running.major << '.' << c.running.minor << '.' << c.running.bug;
}

TEST(UpdateFeed, QuotedPrintable)
{
    struct Case {
        QByteArray encoded;
        QByteArray decoded;
    };
    // =XX takes hex digits in either case. An = followed by optional spaces and then LF or CRLF is
    // a soft break and is removed. A bad or short escape is kept as written, a final = is dropped,
    // and a plain CRLF stays.
    const Case cases[] = {
        {"a=3Db", "a=b"},
        {"caf=C3=A9", "caf\xC3\xA9"},
        {"soft=\r\nbreak", "softbreak"},
        {"soft= \nbreak", "softbreak"},
        {"lower=3d", "lower="},
        {"kept =ZZ and =4", "kept =ZZ and =4"},
        {"trailing=", "trailing"},
        {"line\r\nkept", "line\r\nkept"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeQuotedPrintable(c.encoded), c.decoded) << c.encoded.constData();
}

} // namespace
