// The set library: loading the sets folder, converting the set files of earlier
// versions once, finding and removing sets, and the old set-file writer.
#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"
#include "core/PartsOfQRX.h"
#include "core/SafeFile.h"
#include "engine/SetBundleArchive.h"
#include "platform/Dialogs.h"
#include "platform/UserFolders.h"
#include "sets/BinaryDictionary.h"
#include "sets/SetsServices.h"
#include "sets/WatermarkSetObject.h"
#include "sets/XMLDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kSetFileEnding = QStringLiteral(".glmy");
const QString kOldSetFileEnding = QStringLiteral(".Glimmerlay");
const QString kCombinedSetFile = QStringLiteral("AllWatermarkSets.xml");
// Marks an old file that was converted but could not be moved away.
const QString kConvertedEnding = QStringLiteral(".converted");

// Old sets named some keys differently; the current name wins when both are there.
struct LegacyKey {
    const char *current;
    const char *old;
};
constexpr LegacyKey kLegacyKeys[] = {
    {"WatermarkLocation", "wmloc"},
    {"WatermarkTransparency", "wmtran"},
    {"watermarkoffset", "wmoffset"},
};

void replaceLegacyKeys(Dictionary &d)
{
    for (const LegacyKey &k : kLegacyKeys) {
        const QString current = QLatin1String(k.current), old = QLatin1String(k.old);
        if (!d.HasKey(current) && d.HasKey(old)) {
            d.setValue(current, d.Value(old));
            d.Remove(old);
        }
    }
}

void step(const QString &text) { ErrorReporter::Add(QStringLiteral("WatermarkingClass"), QStringLiteral("OpenAllSets"), text); }

// Where converted old files go: a folder in Documents, else on the Desktop.
struct PreviousWatermarks {
    FolderItem folder;
    bool moved = false;

    void settle()
    {
        const QString documents = UserFolders::documents();
        if (!documents.isEmpty()) {
            folder = FolderItem(documents).child(QStringLiteral("Previous Glimmerlay watermarks"));
            if (!folder.isNull())
                return;
        }
        const QString desktop = UserFolders::desktop();
        if (!desktop.isEmpty())
            folder = FolderItem(desktop).child(QStringLiteral("Previous Watermarks"));
        if (!folder.isNull()) {
            ErrorReporter::LogItem(QStringLiteral("Previous Watermarks folder is now located on the desktop."), false);
            return;
        }
        ErrorReporter::CreateError(QStringLiteral("File System Error"),
                                   QStringLiteral("Unable to load watermarks because the Previous Watermark folder cannot "
                                                  "be referenced."),
                                   -71);
    }

    // Moves an old file out of the sets folder so it is converted once. A name
    // already taken there gets a number; when no move is possible the file is
    // renamed in place so that no later scan takes it for an old set again.
    void moveAway(const FolderItem &file)
    {
        step(QStringLiteral("Creating Previous Watermarks Folder"));
        if (!folder.isNull() && !folder.exists())
            QDir().mkpath(folder.absolutePath());
        step(QStringLiteral("Moving legacy File to PreviousWatermarks folder."));
        moved = true;
        if (!folder.isNull() && folder.isDirectory()) {
            const QFileInfo info(file.name());
            for (int n = 0; n < 1000; ++n) {
                const QString name = n == 0 ? file.name()
                                            : info.completeBaseName() + QLatin1Char(' ') + QString::number(n) + QLatin1Char('.')
                                                  + info.suffix();
                const FolderItem destination = folder.child(name);
                if (destination.exists())
                    continue;
                FolderItem source = file;
                if (source.moveTo(destination))
                    return;
                break;
            }
        }
        FolderItem source = file;
        if (!source.setName(file.name() + kConvertedEnding))
            ErrorReporter::LogItem(QStringLiteral("Unable to move the old set file ") + file.absolutePath());
    }
};

} // namespace

bool WatermarkingClass::IsASetChosen() const
{
    return bool(CurrentWatermark);
}

void WatermarkingClass::SaveAllSets()
{
    for (const WatermarkSetPtr &set : myWatermarkSets)
        set->Save();
}

WatermarkSetPtr WatermarkingClass::findSet(const QString &identifier) const
{
    for (const WatermarkSetPtr &set : myWatermarkSets)
        if (set->ID().compare(identifier, Qt::CaseInsensitive) == 0)
            return set;
    return nullptr;
}

WatermarkSetPtr WatermarkingClass::watermarkSetFromID(const QString &identifier)
{
    if (WatermarkSetPtr set = findSet(identifier))
        return set;
    MessageDialogRequest request;
    request.message = Localized("WatermarkingClass.kSetNotFound",
                                QStringLiteral("Sorry but Glimmerlay is unable to find the watermark set with the ID "))
                      + identifier;
    Dialogs::showMessage(request);
    return nullptr;
}

namespace {

// Every stored field but the picture's place, the writer's version and the
// identifier: a set that came in beside one of the same identifier holds a new one.
QByteArray storedContent(const WatermarkSetObject &set)
{
    const DictionaryPtr settings = set.Settings();
    settings->Remove(QStringLiteral("GlimmerlaySetVersion"));
    settings->Remove(QStringLiteral("WatermarkPictureFile"));
    settings->Remove(QStringLiteral("ID"));
    return BinaryDictionary::BinaryStringFromDictionary(settings);
}


} // namespace

WatermarkSetPtr WatermarkingClass::addSetFile(const WatermarkSetPtr &set)
{
    // The same file read again (a re-import) refreshes the set made from it; any
    // other file is a set of its own, even when a copy gave it a known identifier.
    for (const WatermarkSetPtr &existing : myWatermarkSets) {
        if (existing != set && existing->Filename == set->Filename
            && existing->ID().compare(set->ID(), Qt::CaseInsensitive) == 0) {
            existing->setSettings(*set->Settings());
            existing->setText(set->Text());
            existing->Picture = ::Picture();
            existing->PicturesMask = ::Picture();
            return existing;
        }
    }
    myWatermarkSets.push_back(set);
    return set;
}

WatermarkSetPtr WatermarkingClass::sameSetInLibrary(const WatermarkSetObject &set, QIODevice *picture) const
{
    const QByteArray content = storedContent(set);
    for (const WatermarkSetPtr &existing : myWatermarkSets) {
        if (storedContent(*existing) != content)
            continue;
        // A picture that comes as bytes is the same when the library's picture holds them.
        if (picture ? !existing->PictureFile.isNull()
                          && SetBundleArchive::sameBytes(existing->PictureFile.absolutePath(), *picture)
                         : existing->PictureFile.absolutePath() == set.PictureFile.absolutePath())
            return existing;
    }
    return nullptr;
}

WatermarkSetPtr WatermarkingClass::addIncomingSet(const WatermarkSetPtr &set)
{
    // An incoming set never overwrites one of the library: the same set is
    // already there, anything else is added beside it under an identifier of its own.
    if (WatermarkSetPtr same = sameSetInLibrary(*set, nullptr))
        return same;
    WatermarkSetPtr incoming = besideLibrary(set);
    incoming->Save();
    myWatermarkSets.push_back(incoming);
    return incoming;
}

WatermarkSetPtr WatermarkingClass::besideLibrary(const WatermarkSetPtr &set) const
{
    return findSet(set->ID()) ? set->Clone() : set;
}

WatermarkingClass::IncomingSet WatermarkingClass::AddIncomingSetFile(const WatermarkSetPtr &set)
{
    if (sameSetInLibrary(*set, nullptr))
        return IncomingSet::AlreadyThere;
    WatermarkSetPtr incoming = besideLibrary(set);
    // The save refuses to write over another set's file and picks a free name.
    if (!incoming->Save())
        return IncomingSet::SaveFailed;
    myWatermarkSets.push_back(incoming);
    Q_EMIT WatermarkSetsChanged();
    return IncomingSet::Added;
}

void WatermarkingClass::RemoveSet(const WatermarkSetPtr &set)
{
    if (!set)
        return;
    DebugPoint dp("WatermarkingClass", "RemoveSet", set->ID());
    // Two set files of one identifier (a copy made in a file manager) are two
    // sets: only the chosen one leaves, with its own file. A stand-in outside
    // the library names the first set of its identifier.
    auto chosen = std::find(myWatermarkSets.begin(), myWatermarkSets.end(), set);
    if (chosen == myWatermarkSets.end())
        chosen = std::find_if(myWatermarkSets.begin(), myWatermarkSets.end(), [&](const WatermarkSetPtr &s) {
            return s && s->ID().compare(set->ID(), Qt::CaseInsensitive) == 0;
        });
    if (chosen == myWatermarkSets.end()) {
        set->DeleteFile();
        return;
    }
    const WatermarkSetPtr removed = *chosen;
    myWatermarkSets.erase(chosen);
    removed->DeleteFile();
    Q_EMIT WatermarkSetsChanged();
}

int WatermarkingClass::OpenAllSets(bool reimport)
{
    const FolderItem setsFolder(SetsServices::watermarkSetFolder());
    if (setsFolder.isNull() || !setsFolder.isDirectory()) {
        ErrorReporter::CreateError(QStringLiteral("File System Error"),
                                   QStringLiteral("Unable to load watermarks because the Watermark Set folder reference "
                                                  "is invalid."),
                                   -71);
        return -71;
    }
    SafeFile::removeLeftovers(setsFolder.absolutePath());
    PreviousWatermarks previous;
    previous.settle();
    step(QStringLiteral("Opening individual Watermark format files"));

    int converted = 0;
    const size_t before = myWatermarkSets.size();
    // The listing is taken once: files the scan writes or moves are not visited.
    const QList<FolderItem> entries = setsFolder.children();
    for (const FolderItem &entry : entries) {
        step(QStringLiteral("Reading file ") + entry.name());
        if (!entry.exists() || entry.isDirectory())
            continue;
        const QString name = entry.name();
        if (name.endsWith(kSetFileEnding, Qt::CaseInsensitive)) {
            step(QStringLiteral("loading 3.1.3 format file"));
            auto set = std::make_shared<WatermarkSetObject>();
            if (set->Load(entry))
                addSetFile(set);
        } else if (name.endsWith(kOldSetFileEnding, Qt::CaseInsensitive)) {
            step(QStringLiteral("loading old XML format file"));
            Dictionary settings;
            if (!XMLDictionary::LoadXML(settings, entry)) {
                PartsOfQRX::StandardAlert(
                    Localized("WatermarkingClass.kWatermarkSetError", QStringLiteral("Watermark Set Error")),
                    QStringLiteral("Glimmerlay Encountered an error while trying to open the watermark set \"") + name
                        + QStringLiteral("\". The error message given to ") + QStringLiteral("Glimmerlay is: ")
                        + FolderitemExtensions::ErrorAsString(entry));
            } else {
                step(QStringLiteral("Replacing Legacy values"));
                replaceLegacyKeys(settings);
                step(QStringLiteral("Creating new Watermark Object for legacy watermark object"));
                auto set = std::make_shared<WatermarkSetObject>();
                set->setSettings(settings);
                set->Name = name.section(QLatin1Char('.'), 0, 0);
                addIncomingSet(set);
                ++converted;
            }
            previous.moveAway(entry);
        }
    }

    step(QStringLiteral("Create AllWatermarkSets.xml reference"));
    const FolderItem combined = setsFolder.child(kCombinedSetFile);
    if (!reimport && combined.exists()) {
        step(QStringLiteral("Opening AllWatermarkSets.xml"));
        PartsOfQRX::checkPermissions(combined);
        if (const DictionaryPtr all = BinaryDictionary::OpenAsBinaryDictionary(combined)) {
            for (int i = 0; i < all->Count(); ++i) {
                // An entry that holds no settings dictionary is no set.
                const DictionaryPtr settings = all->ValueAt(i).dictionary();
                if (!settings)
                    continue;
                auto set = std::make_shared<WatermarkSetObject>();
                set->setSettings(*settings);
                addIncomingSet(set);
            }
        }
        previous.moveAway(combined);
    }

    if (previous.moved) {
        MessageDialogRequest notice;
        notice.title = GlobalApplicationSpecificProperties::ApplicationName();
        notice.message = Localized("WatermarkingClass.kFormatChanged",
                                   QStringLiteral("Glimmerlay watermark file format has changed, please read below"));
        notice.explanation =
            QStringLiteral("With version 3.1.3 of Glimmerlay the file format of Glimmerlay has changed drastically. It "
                           "will import all your previous watermarks, including some old ones that may have been "
                           "forgotten about by Glimmerlay. All the previous watermark files will moved to a folder "
                           "called \"")
            + previous.folder.name() + QStringLiteral("\" which is in your documents folder.");
        Dialogs::showMessage(notice);
    }
    ErrorReporter::Remove(QStringLiteral("WatermarkingClass"), QStringLiteral("OpenAllSets"));
    if (myWatermarkSets.size() != before || converted > 0)
        Q_EMIT WatermarkSetsChanged();
    return converted;
}

void WatermarkingClass::SaveWatermarkSet(const QString &name, const Dictionary &settings)
{
    DebugPoint dp("WatermarkingClass", "SaveWatermarkSet", name);
    const FolderItem folder(SetsServices::watermarkSetFolder());
    // A name that is not a single file name cannot be written there.
    FolderItem file = folder.child(name + kOldSetFileEnding);
    bool ok = false;
    if (!file.isNull()) {
        if (file.exists())
            file.remove();
        ok = XMLDictionary::SaveXML(settings, file, false);
    }
    if (ok) {
        file.setMacType(QStringLiteral("glsf"));
        file.setMacCreator(QStringLiteral("yund"));
        FolderitemExtensions::SetFileExtension(file, QStringLiteral("Glimmerlay"));
        return;
    }
    const QString reason = file.isNull() ? QStringLiteral("invalid name") : FolderitemExtensions::ErrorAsString(file);
    PartsOfQRX::StandardAlert(Localized("WatermarkingClass.kWatermarkSetError", QStringLiteral("Watermark Set Error")),
                              QStringLiteral("Glimmerlay Encountered an error while trying to save the watermark set \"")
                                  + name + QStringLiteral("\". The error message given to Glimmerlay is: ") + reason);
}
