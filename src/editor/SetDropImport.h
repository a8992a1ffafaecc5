#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class WatermarkingClass;

// Files dropped on the editor's set list: set bundles are installed by the
// engine, old set files move into the sets folder for the next load, set files
// join the library at once. Nothing dropped ever replaces a file of the sets
// folder, and a damaged file is refused with a message, changing nothing.
class SetDropImport {
public:
    enum class Kind { Bundle, OldSet, SetFile, Other };
    // By the name's extension, letter case ignored; a name without one by its
    // type code.
    static Kind kindOf(const QString &path);
    // Whether the set list takes a drag holding these files (one of a kind it imports).
    static bool accepts(const QStringList &paths);

    struct Outcome {
        int added = 0;        // sets added to the library (set files)
        int alreadyThere = 0; // set files the library already held as they are
        int moved = 0;        // old set files moved into the sets folder
        int bundles = 0;      // bundles handed to the engine
        int refused = 0;      // damaged files, and files that could not be taken in
    };
    // Handles the files in order. parentWindow carries the messages as sheets.
    static Outcome importFiles(WatermarkingClass &engine, const QStringList &paths, QObject *parentWindow = nullptr);
};
