#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;

// What a bundle reader takes at most; the writer refuses what the reader would.
struct SetBundleLimits {
    int maxEntries = 4096;
    qint64 maxEntrySize = 64ll * 1024 * 1024;
    qint64 maxTotalSize = 512ll * 1024 * 1024;
    // Past ratioFloor bytes, an entry may expand to at most maxRatio times the
    // bytes read from the file for it: more is a compression bomb, no picture.
    qint64 maxRatio = 100;
    qint64 ratioFloor = 1024 * 1024;
};

// The container of a set bundle: a zip archive whose entries all stand in one
// flat folder. A bundle comes from outside, so the reader caps what it takes
// and names every entry by one plain file name, never a path.
class SetBundleArchive {
public:
    struct Entry {
        QString name;
        QByteArray data;   // the bytes written, or read when held
        QString file;      // writing: the bytes are this file's, read when the entry is written
        int index = -1;    // reading: the entry's place in the archive, for extract
    };

    using Limits = SetBundleLimits;

    // Writes the entries, in order, through a temporary file that replaces the
    // target only when complete. Names are made flat first; a later entry of an
    // existing name replaces the earlier one in its place. A bundle the reader
    // would refuse (too many entries, an entry or the whole too large) is
    // refused with the reason before anything is written. Entries are stored
    // as they are (pictures are compressed already) and those from files are
    // read one at a time.
    static bool write(const QString &path, const QList<Entry> &entries, QString *error = nullptr,
                      const Limits &limits = Limits());

    // Every regular entry, in archive order, names made flat; a later entry of
    // a name replaces the earlier one. Each entry is read through and checked;
    // only the data of entries `keep` accepts (all without it) is held.
    // Nothing when the file is no zip archive, is damaged or passes a limit,
    // with the reason in error.
    static std::optional<QList<Entry>> read(const QString &path, QString *error = nullptr,
                                            const Limits &limits = Limits(),
                                            const std::function<bool(const QString &)> &keep = {});

    // Streams, in one pass, the data of each entry (by its index as read gave
    // it) for which `target` gives a device into that device, under the same
    // limits. False with the reason when it cannot.
    static bool extract(const QString &path, const std::function<QIODevice *(int index)> &target,
                        QString *error = nullptr, const Limits &limits = Limits());

    // Whether the file holds exactly the bytes of `content` (read from its
    // start), compared piece by piece.
    static bool sameBytes(const QString &file, QIODevice &content);

    // The last component of a stored name with path separators and control
    // characters gone; empty when nothing usable is left ("", ".", "..").
    static QString flatName(const QString &storedName);
};
