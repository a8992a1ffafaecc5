#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// What a bundle reader takes at most.
struct SetBundleLimits {
    int maxEntries = 4096;
    qint64 maxEntrySize = 64ll * 1024 * 1024;
    qint64 maxTotalSize = 512ll * 1024 * 1024;
};

// The container of a set bundle: a zip archive whose entries all stand in one
// flat folder. A bundle comes from outside, so the reader caps what it takes
// and names every entry by one plain file name, never a path.
class SetBundleArchive {
public:
    struct Entry {
        QString name;
        QByteArray data;
    };

    using Limits = SetBundleLimits;

    // Writes the entries, in order, through a temporary file that replaces the
    // target only when complete. Names are made flat first; a later entry of an
    // existing name replaces the earlier one in its place.
    static bool write(const QString &path, const QList<Entry> &entries, QString *error = nullptr);

    // Every regular entry, in archive order, names made flat; a later entry of
    // a name replaces the earlier one. Nothing when the file is no zip archive,
    // is damaged or passes a limit, with the reason in error.
    static std::optional<QList<Entry>> read(const QString &path, QString *error = nullptr, const Limits &limits = Limits());

    // The last component of a stored name with path separators and control
    // characters gone; empty when nothing usable is left ("", ".", "..").
    static QString flatName(const QString &storedName);
};
