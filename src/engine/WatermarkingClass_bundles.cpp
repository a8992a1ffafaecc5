// Set bundles: several sets with copies of their pictures in one file, written
// for another machine and installed into the sets folder; and the sample bundle.
#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"
#include "core/PartsOfQRX.h"
#include "core/SafeFile.h"
#include "engine/SetBundleArchive.h"
#include "platform/Dialogs.h"
#include "sets/BinaryDictionary.h"
#include "sets/SetsServices.h"
#include "sets/WatermarkSetObject.h"
#include "sets/XMLDictionary.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#include <functional>
#include <map>
#include <memory>

namespace {

const QString kBinarySetEnding = QStringLiteral(".bGlimmerlay");
const QString kXMLSetEnding = QStringLiteral(".Glimmerlay");
const QString kPictureKey = QStringLiteral("WatermarkPictureFile");
const QString kSampleBundle = QStringLiteral("sample-watermarks.glsb");

bool isSetEntry(const QString &name)
{
    return name.endsWith(kBinarySetEnding, Qt::CaseInsensitive) || name.endsWith(kXMLSetEnding, Qt::CaseInsensitive);
}

// A picture's name in the sets folder: one plain, visible file name.
QString pictureFileName(const QString &entryName)
{
    QString name = SetBundleArchive::flatName(entryName);
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name;
}

// The name, or the first of "name-1.ext", "name-2.ext", ... that is not taken.
QString uniqueName(const QString &name, const std::function<bool(const QString &)> &taken, int tries = 100000)
{
    const QFileInfo info(name);
    for (int n = 0; n < tries; ++n) {
        const QString candidate = n == 0 ? name
                                         : info.completeBaseName() + QLatin1Char('-') + QString::number(n)
                                               + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
        if (!taken(candidate))
            return candidate;
    }
    return QString();
}

// Puts the picture into the sets folder under the name, never replacing a file:
// the same bytes already there are used as they are, other bytes get a
// numbered name. The file written, or none.
FolderItem placePicture(const QString &folder, const QString &name, QIODevice &picture)
{
    FolderItem placed;
    uniqueName(name, [&](const QString &candidate) {
        const QString target = folder + QLatin1Char('/') + candidate;
        if (QFileInfo::exists(target)) {
            if (!SetBundleArchive::sameBytes(target, picture))
                return true;
            placed = FolderItem(target);
            return false;
        }
        const SafeFile::NewFile result = SafeFile::writeNew(target, [&](QIODevice &out) {
            if (!picture.seek(0))
                return false;
            for (QByteArray piece; !(piece = picture.read(64 * 1024)).isEmpty();)
                if (out.write(piece) != piece.size())
                    return false;
            return true;
        });
        if (result == SafeFile::NewFile::NameTaken)
            return true;
        if (result == SafeFile::NewFile::Written) {
            placed = FolderItem(target);
            placed.setMacType(QStringLiteral("????"));
        }
        return false;
    }, 1000);
    return placed;
}

} // namespace

bool WatermarkingClass::CreateWatermarkSetBundle(const std::vector<WatermarkSetPtr> &sets, const QString &bundleFile)
{
    DebugPoint dp("WatermarkingClass", "CreateWatermarkSetBundle", QStringLiteral("Checking SetCount"));
    if (sets.empty()) {
        dp.step(QStringLiteral("No sets are selected to be bundled"));
        return false;
    }
    dp.step(QStringLiteral("Checking BundleFile isn't nil"));
    if (bundleFile.isEmpty()) {
        dp.step(QStringLiteral("No bundle file was selected."));
        return false;
    }

    dp.step(QStringLiteral("Accessing the root of the Virtual Volume"));
    QList<SetBundleArchive::Entry> entries;
    // Each picture file gets an entry name of its own: two pictures of one
    // name in different folders must not become one. A picture that two sets
    // use is carried once.
    QHash<QString, QString> pictureEntries;   // picture path -> entry name
    QSet<QString> takenNames;                 // as the installer compares them
    for (const WatermarkSetPtr &set : sets) {
        if (!set)
            continue;
        dp.step(QStringLiteral("Writing Watermark set ") + set->Name);
        // A name is a set's name, not a path in the bundle.
        QString flatSetName = set->Name;
        flatSetName.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        const QString entryName = flatSetName + kBinarySetEnding;
        takenNames.insert(pictureFileName(entryName).toLower());
        const DictionaryPtr settings = set->Settings();
        const FolderItem picture = set->PictureFile;
        if (!picture.isNull() && picture.exists() && !picture.isDirectory()) {
            dp.step(QStringLiteral("Copying across the image file ") + picture.name());
            const QString source = QFileInfo(picture.absolutePath()).canonicalFilePath();
            QString pictureEntry = pictureEntries.value(source);
            if (pictureEntry.isEmpty()) {
                pictureEntry = uniqueName(pictureFileName(picture.name()), [&](const QString &candidate) {
                    return takenNames.contains(candidate.toLower()) || isSetEntry(candidate);
                });
                takenNames.insert(pictureEntry.toLower());
                pictureEntries.insert(source, pictureEntry);
                // Read when the entry is written: one picture in memory at a time.
                entries.append({pictureEntry, QByteArray(), source});
            }
            settings->setValue(kPictureKey, pictureEntry);
        }
        dp.step(QStringLiteral("Writing file ") + entryName);
        entries.append({entryName, BinaryDictionary::BinaryStringFromDictionary(settings)});
    }

    dp.step(QStringLiteral("Closing Bundle"));
    QString error;
    if (!SetBundleArchive::write(bundleFile, entries, &error)) {
        dp.step(QStringLiteral("Creating the virtual volume failed, error message = ") + error);
        PartsOfQRX::StandardAlert(
            Localized("WatermarkingClass.kBundleFailed", QStringLiteral("Failed to Create Watermark Set Bundle")),
            QStringLiteral("An Error occured and the bundle file couldn't be created, error message = ") + error);
        return false;
    }

    dp.step(QStringLiteral("Setting Bundle Type properties"));
    FolderItem file(bundleFile);
    file.setMacType(QStringLiteral("glsb"));
    file.setMacCreator(QStringLiteral("yund"));
    FolderitemExtensions::SetFileExtension(file, QStringLiteral("glsb"));
    return true;
}

int WatermarkingClass::ExtractWatermarkBundle(const QString &bundleFile, bool withoutAsking)
{
    DebugPoint dp("WatermarkingClass", "ExtractWatermarkBundle");
    int installed = -1;
    QString error;
    // Only the set entries are held; pictures go from the bundle to their files.
    const auto entries = SetBundleArchive::read(bundleFile, &error, SetBundleLimits(), isSetEntry);
    const QString displayName = FolderItem(bundleFile).displayName();
    if (!entries) {
        // A damaged bundle installs nothing, and the user learns why.
        ErrorReporter::LogItem(QStringLiteral("Set bundle refused: ") + bundleFile + QStringLiteral(": ") + error);
        PartsOfQRX::StandardAlert(
            Localized("WatermarkingClass.kBundleDamaged", QStringLiteral("The watermark bundle could not be installed")),
            QStringLiteral("The file \"") + displayName
                + QStringLiteral("\" is damaged or is not a watermark bundle, nothing was installed. The reason given is: ")
                + error);
    } else {
        int count = 0;
        for (const SetBundleArchive::Entry &e : *entries)
            if (isSetEntry(e.name))
                ++count;

        bool go = withoutAsking;
        if (!withoutAsking) {
            MessageDialogRequest request;
            request.title = GlobalApplicationSpecificProperties::ApplicationName();
            request.message = Localized("WatermarkingClass.kInstallBundle",
                                        QStringLiteral("Are you sure you want the install this watermark bundle?"));
            request.explanation = QStringLiteral("The watermark bundle \"") + displayName + QStringLiteral("\" contains ")
                                  + QString::number(count)
                                  + QStringLiteral(" watermark sets. If you choose to install these watermark sets they "
                                                   "will be added to ")
                                  + QStringLiteral("your watermark sets folder along with any related images.");
            request.actionCaption = QStringLiteral("Install");
            request.cancelCaption = QStringLiteral("Don't Install");
            go = Dialogs::showMessage(request).button == DialogButton::Action;
        }

        if (go) {
            installed = 0;
            const QString setsFolder = SetsServices::watermarkSetFolder().absolutePath();
            struct Incoming {
                DictionaryPtr settings;
                QString name;
                QString picture;       // its file name in the sets folder
                int pictureEntry = -1; // the bundle entry that holds it
            };
            std::vector<Incoming> incoming;
            for (const SetBundleArchive::Entry &e : *entries) {
                Incoming in;
                if (e.name.endsWith(kBinarySetEnding, Qt::CaseInsensitive)) {
                    in.settings = BinaryDictionary::BinaryDictionaryFromString(e.data);
                    in.name = e.name.chopped(kBinarySetEnding.size());
                } else if (e.name.endsWith(kXMLSetEnding, Qt::CaseInsensitive)) {
                    in.settings = Dictionary::create();
                    if (!XMLDictionary::LoadXML(*in.settings, e.data))
                        in.settings.reset();
                    in.name = e.name.chopped(kXMLSetEnding.size());
                }
                if (!in.settings)
                    continue;
                // A picture the bundle does not carry is none: a stored path from
                // another machine must not point at a file of this one.
                if (in.settings->HasKey(kPictureKey)) {
                    in.picture = pictureFileName(in.settings->Value(kPictureKey).toString());
                    const auto picture = std::find_if(entries->cbegin(), entries->cend(), [&](const auto &p) {
                        return !in.picture.isEmpty() && !isSetEntry(p.name) && pictureFileName(p.name) == in.picture;
                    });
                    if (picture != entries->cend())
                        in.pictureEntry = picture->index;
                    in.settings->setValue(kPictureKey, QString());
                }
                incoming.push_back(std::move(in));
            }

            // The pictures go from the bundle to temporary files in one pass,
            // never all in memory; each file is closed once written.
            std::map<int, std::unique_ptr<QTemporaryFile>> pictures;
            for (const Incoming &in : incoming)
                if (in.pictureEntry >= 0)
                    pictures.emplace(in.pictureEntry, nullptr);
            QString why;
            QTemporaryFile *open = nullptr;
            const bool extracted = pictures.empty()
                                   || SetBundleArchive::extract(
                                       bundleFile,
                                       [&](int index) -> QIODevice * {
                                           if (open)
                                               open->close();
                                           open = nullptr;
                                           const auto it = pictures.find(index);
                                           if (it == pictures.end())
                                               return nullptr;
                                           it->second = std::make_unique<QTemporaryFile>();
                                           if (!it->second->open())
                                               return nullptr;
                                           return open = it->second.get();
                                       },
                                       &why);
            if (open)
                open->close();
            if (!extracted) {
                ErrorReporter::LogItem(QStringLiteral("Set bundle pictures not installed: ") + why);
                pictures.clear();
            }

            for (Incoming &in : incoming) {
                QTemporaryFile *picture = nullptr;
                if (const auto it = pictures.find(in.pictureEntry); it != pictures.end() && it->second
                                                                    && it->second->open())
                    picture = it->second.get();
                auto set = std::make_shared<WatermarkSetObject>();
                set->setSettings(*in.settings);
                set->Name = in.name;
                // A set the library already holds as it comes leaves no copy behind.
                if (!sameSetInLibrary(*set, picture)) {
                    if (picture)
                        set->PictureFile = placePicture(setsFolder, in.picture, *picture);
                    addIncomingSet(set);
                }
                if (picture)
                    picture->close();
                ++installed;
            }
        }
    }
    Q_EMIT WatermarkSetsChanged();
    return installed;
}

void WatermarkingClass::InstallSampleSet()
{
    DebugPoint dp("WatermarkingClass", "InstallSampleSet");
    const QString resources = Hooks.resourcesFolder ? Hooks.resourcesFolder()
                                                    : PartsOfQRX::ResourcesFolder().absolutePath();
    const QString bundle = resources.isEmpty() ? QString() : resources + QLatin1Char('/') + kSampleBundle;
    if (bundle.isEmpty() || !QFileInfo::exists(bundle))
        return;
    // Only a bundle that really installed counts; otherwise the next start tries again.
    if (ExtractWatermarkBundle(bundle, true) > 0) {
        InstalledSampleSet = true;
        SavePreferences();
    }
}
