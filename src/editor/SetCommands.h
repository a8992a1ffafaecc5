#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class WatermarkingClass;
class WatermarkSetObject;
using WatermarkSetPtr = std::shared_ptr<WatermarkSetObject>;

// The editor's set commands as they act on the engine's library and the set
// files, apart from the window: a new set, deleting, using, duplicating and
// choosing the sets of a bundle. Sets are named by their row keys
// (SetListModel::rowKey: the identifier, unless a copy shares it).
class SetCommands {
public:
    // The text of a new set: "©", the year, a space and the user's name, then on
    // a line of its own the e-mail address when there is one.
    static QString NewSetText(int year, const QString &userName, const QString &email);
    // A new set named "Untitled" with that text in 144-point Verdana, outlined,
    // at the bottom centre, scaled to 75 per cent; changed and not yet saved.
    static WatermarkSetPtr NewSet(int year, const QString &userName, const QString &email);

    // Removes the sets from the library and moves their files to the Trash,
    // the last first. The set in use when deleted is cleared; with no set in use
    // afterwards the first set left takes its place. A deleted set is marked
    // unchanged so that nothing holding it can write its file again. The
    // keys that named a set, in the order removed.
    static QStringList DeleteSets(WatermarkingClass &engine, const QStringList &ids);

    // Makes the set the one in use and saves the preferences; none when the
    // identifier names no set (the set in use is then none, as the user was told).
    static WatermarkSetPtr UseSet(WatermarkingClass &engine, const QString &id);

    // A copy of the set named with " Copy" added, saved to a file of its own and
    // appended to the library. None when there is no such set or the copy could
    // not be saved (the failure was shown; nothing is listed).
    static WatermarkSetPtr Duplicate(WatermarkingClass &engine, const QString &id);

    // The library's sets with these identifiers, in the order given; identifiers
    // that name no set are passed over.
    static std::vector<WatermarkSetPtr> SetsWithIDs(const WatermarkingClass &engine, const QStringList &ids);

    // The name offered for a bundle: "<name>'s watermarks.glsb", or "<name>'
    // watermarks.glsb" for a name ending in "s".
    static QString BundleFileName(const QString &userName);
};
