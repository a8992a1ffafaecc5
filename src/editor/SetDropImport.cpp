/*
 * Sorts dropped paths into bundles, old set files, set files and others by their extension, then
 * handles each path in the order given and tallies the results in an Outcome. Bundles go to
 * engine.ExtractWatermarkBundle. Old set files are read as XML only as a check, then moved into
 * the sets folder under a name not yet taken. Set files are loaded into a fresh set and handed to
 * engine.AddIncomingSetFile. A damaged file, or an old set file that cannot be moved, goes through
 * refuse, which logs it and shows a message; paths of other kinds are ignored without a count.
 */
#include "editor/SetDropImport.h"

#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"
#include "engine/WatermarkingClass.h"
#include "platform/Dialogs.h"
#include "platform/FolderItem.h"
#include "sets/DictValue.h"
#include "sets/SetsServices.h"
#include "sets/WatermarkSetObject.h"
#include "sets/XMLDictionary.h"

#include <QFileInfo>

namespace {

struct KindByExtension {
    const char *extension;
    SetDropImport::Kind kind;
};
// In the order they are tested.
constexpr KindByExtension kKinds[] = {
    {"glsb", SetDropImport::Kind::Bundle},
    {"glimmerlay", SetDropImport::Kind::OldSet},
    {"glmy", SetDropImport::Kind::SetFile},
};

// reason finishes the sentence "The file "name" …", so it starts with a verb and ends with a full
// stop; the path is logged in full, while the message shows only its display name.
void refuse(const QString &path, const QString &reason, QObject *parentWindow)
{
    ErrorReporter::LogItem(QStringLiteral("Dropped set file refused: ") + path + QStringLiteral(": ") + reason);
    MessageDialogRequest request;
    request.title = GlobalApplicationSpecificProperties::ApplicationName();
    request.icon = 1;
    request.message = Localized("WatermarkEditor.kDropRefused", QStringLiteral("The watermark set could not be imported"));
    request.explanation = QStringLiteral("The file \"") + FolderItem(path).displayName() + QStringLiteral("\" ") + reason
                          + QStringLiteral(" Nothing was imported from it.");
    request.parentWindow = parentWindow;
    Dialogs::showMessage(request);
}

// Moves an old set file into the sets folder under its own name, or a numbered
// one when that is taken; never over another file.
bool moveIntoSetsFolder(const QString &path)
{
    const FolderItem folder = SetsServices::watermarkSetFolder();
    // Without a sets folder nothing is moved and the caller refuses the file.
    if (folder.isNull())
        return false;
    const QFileInfo info(path);
    // Tries the file's own name, then "Logo 1.glimmerlay", "Logo 2.glimmerlay" and so on up to
    // 999; completeBaseName drops only the last suffix, so "a.b.glimmerlay" becomes "a.b
    // 1.glimmerlay". If all thousand names are taken, it gives false.
    for (int n = 0; n < 1000; ++n) {
        const QString name = n == 0 ? info.fileName()
                                    : info.completeBaseName() + QLatin1Char(' ') + QString::number(n)
                                          + QLatin1Char('.') + info.suffix();
        const FolderItem destination = folder.child(name);
        if (destination.isNull())
            return false;
        if (destination.exists())
            continue;
        FolderItem source(path);
        // The first free name is used; a failed move is not retried under the next name.
        return source.moveTo(destination);
    }
    return false;
}

} // namespace

SetDropImport::Kind SetDropImport::kindOf(const QString &path)
{
    const FolderItem item(path);
    // Folders and paths that give no item are never imported.
    if (item.isNull() || item.isDirectory())
        return Kind::Other;
    const QString extension = FolderitemExtensions::FileExtension(item);
    // The first entry of kKinds that matches decides.
    for (const KindByExtension &k : kKinds)
        if (extension.compare(QLatin1String(k.extension), Qt::CaseInsensitive) == 0)
            return k.kind;
    return Kind::Other;
}

bool SetDropImport::accepts(const QStringList &paths)
{
    // True as soon as one path is importable; an empty list gives false.
    for (const QString &path : paths)
        if (kindOf(path) != Kind::Other)
            return true;
    return false;
}

SetDropImport::Outcome SetDropImport::importFiles(WatermarkingClass &engine, const QStringList &paths,
                                                  QObject *parentWindow)
{
    DebugPoint dp("watermarkEditor", "DropObject");
    Outcome outcome;
    for (const QString &path : paths) {
        dp.step(path);
        switch (kindOf(path)) {
        case Kind::Bundle:
            engine.ExtractWatermarkBundle(path, false);
            // Counted once handed over, whatever the engine then does with the bundle.
            ++outcome.bundles;
            break;
        case Kind::OldSet: {
            // Read now only to refuse a damaged file; the next load converts it.
            Dictionary settings;
            // The dictionary serves only to test the file and is discarded.
            if (!XMLDictionary::LoadXML(settings, FolderItem(path))) {
                refuse(path, QStringLiteral("is damaged or is not a watermark set."), parentWindow);
                ++outcome.refused;
            } else if (moveIntoSetsFolder(path)) {
                ++outcome.moved;
            } else {
                refuse(path, QStringLiteral("could not be moved into the watermark sets folder."), parentWindow);
                ++outcome.refused;
            }
            break;
        }
        case Kind::SetFile: {
            auto set = std::make_shared<WatermarkSetObject>();
            if (!set->Load(FolderItem(path))) {
                refuse(path, QStringLiteral("is damaged or is not a watermark set."), parentWindow);
                ++outcome.refused;
                break;
            }
            switch (engine.AddIncomingSetFile(set)) {
            case WatermarkingClass::IncomingSet::Added: ++outcome.added; break;
            case WatermarkingClass::IncomingSet::AlreadyThere: ++outcome.alreadyThere; break;
            // A failed save is counted as refused, but no message is shown here.
            case WatermarkingClass::IncomingSet::SaveFailed: ++outcome.refused; break;
            }
            break;
        }
        case Kind::Other:
            // Unknown files are skipped and not counted.
            break;
        }
    }
    return outcome;
}
