#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

// One update feed as published: a property list whose dictionary holds the
// keys below, every value kept as text.
struct UpdateFeed {
    QMap<QString, QString> values;

    bool has(const QString &key) const { return values.contains(key); }
    QString value(const QString &key) const { return values.value(key); }

    QString name() const { return value(QStringLiteral("Name")); }
    QString version() const { return value(QStringLiteral("Version")); }
    QString downloadUrl() const { return value(QStringLiteral("Download_URL")); }
    QString releaseNotes() const { return value(QStringLiteral("Release_Notes")); }
    QString releaseDate() const { return value(QStringLiteral("Release_Date")); }
    QString forwardUrl() const { return value(QStringLiteral("Forward_URL")); }
    bool forwards() const { return has(QStringLiteral("Forward_URL")); }
};

struct FeedParseResult {
    bool ok = false;
    QString error;   // why the document is not a feed, when !ok
    UpdateFeed feed;
};

// Feeds are small; anything larger is refused unread.
constexpr qint64 kMaxFeedBytes = 1024 * 1024;

// Reads a feed document. The document is outside input: a document type line
// is accepted but its DTD is never read, no entities, bounded by its own
// bytes. A property list must be version 1.0 or lower with a dict first; any
// other root is read as the dictionary itself (version 1.1 or lower, none
// counting as 0).
FeedParseResult parseUpdateFeed(const QByteArray &document);

struct RunningVersion {
    int major = 0;
    int minor = 0;
    int bug = 0;
};

// True when the feed's "major.minor.bug" is above the running build; fields
// compare as signed numbers, a missing or empty field counts as 0, fields past
// the third are not read.
bool isNewerVersion(const QString &feedVersion, RunningVersion running);

// RFC 2045 quoted-printable decoding; no character set is applied.
QByteArray decodeQuotedPrintable(const QByteArray &encoded);
