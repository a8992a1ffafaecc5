// The preferences file: every saved property under its key, the older files read
// when the current one yields nothing, and the first-run warning.
#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/Localized.h"
#include "core/PartsOfQRX.h"
#include "platform/ApplicationQuit.h"
#include "platform/Dialogs.h"
#include "sets/DictValue.h"
#include "sets/SetsServices.h"
#include "sets/WatermarkSetObject.h"
#include "sets/XMLDictionary.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <map>
#include <variant>

namespace {

using W = WatermarkingClass;
const QString kApplicationName = QStringLiteral("Glimmerlay3");
const QString kMakerName = QStringLiteral("Brightfen");
// Read in this order when the current file yields no entry; only the first that exists.
const char *const kOlderFiles[] = {"com.brightfen.Glimmerlay3.prefs", "com.brightfen.Glimmerlay.prefs",
                                   "com.brightfen.yund.prefs"};
// Every save removes these two.
const char *const kRetiredFiles[] = {"com.brightfen.Glimmerlay.prefs", "com.brightfen.yund.prefs"};

// Rows whose value is not simply a property.
enum class Custom {
    OutputFolder, ThumbnailFolder, Version, IPTCCount, IPTCValues, InputItems, SeenWarning, CurrentSet
};
using Member = std::variant<bool W::*, int W::*, double W::*, QString W::*, Custom>;

// What loading does when the key is missing (the file holds other keys).
struct Missing {
    bool assign = false;        // false: the property keeps its value
    int number = 0;
    const char *text = nullptr;
};
constexpr Missing kKeep{};
constexpr Missing kFalse{true, 0, nullptr};
constexpr Missing kEmpty{true, 0, ""};

struct PrefKey {
    const char *key;            // as written
    const char *readKey;        // the spelling the reader asks for; the same entry, as keys ignore case
    Member member;
    int stage;                  // the loading stage that reads it
    Missing missing;
};

// In the order the writer sets them.
const PrefKey kPrefKeys[] = {
    {"AutoProcess", nullptr, &W::AutoProcess, 2, kKeep},
    {"CreateMacOSIcon", nullptr, &W::CreateMacOSIcon, 2, kKeep},
    {"disableAutoCheck", "DisableAutoCheck", &W::disableAutoCheck, 2, kFalse},
    {"disableIPTCcoping", "DisableIPTCcoping", &W::disableIPTCcoping, 2, kKeep},
    {"LastArchiveTemplate", nullptr, &W::LastArchiveTemplate, 2, kKeep},
    {"OutPutFileExtension", "OutputFileExtension", &W::OutPutFileSuffix, 2, {true, 0, "wtmk"}},
    {"OutputFilePrefix", nullptr, &W::OutputFilePrefix, 2, kEmpty},
    {"OutPutFileFormat", "OutputFileFormat", &W::OutPutFileFormat, 2, kKeep},
    {"OutputJPEGQuality", nullptr, &W::OutputJPEGQuality, 2, kKeep},          // missing: derived below
    {"OutputFolderMain", "OutPutfolderMain", Custom::OutputFolder, 4, kKeep},
    {"OutpUtfolderThumbnail", "outputfolderThumbnail", Custom::ThumbnailFolder, 4, kKeep},
    {"ResampleResolution", nullptr, &W::ReSampleResolution, 2, kKeep},
    {"ResampleUse", nullptr, &W::ReSampleUse, 2, kKeep},
    // Older versions assigned 100 here; the start-up value is what the user expects.
    {"ResizeHeight", nullptr, &W::ResizeHeight, 2, kKeep},
    {"ResizeUse", nullptr, &W::ResizeUse, 2, kKeep},
    {"ResizeWidth", nullptr, &W::ResizeWidth, 2, kKeep},
    {"ThumbnailExtension", nullptr, &W::ThumbnailExtension, 2, kKeep},
    {"ThumbnailFileFormat", nullptr, &W::ThumbnailFileFormat, 2, kKeep},
    {"ThumbnailJPEGQuality", nullptr, &W::ThumbnailJPEGQuality, 2, kKeep},    // missing: derived below
    {"ThumbnailHeight", nullptr, &W::ThumbnailHeight, 2, kKeep},
    {"ThumbnailOwnOutputFolderUse", nullptr, &W::thumbnailOwnOutputFolderUse, 2, kKeep},
    {"ThumbnailUse", nullptr, &W::ThumbnailUse, 2, kKeep},
    {"ThumbnailWidth", nullptr, &W::ThumbnailWidth, 2, kKeep},
    {"WatchInputFolder", nullptr, &W::WatchInputFolder, 2, kKeep},
    {"WatermarkEditorDimensions", nullptr, &W::WatermarkEditorDimensions, 2, kKeep},
    {"WatermarkUse", nullptr, &W::WatermarkUse, 2, kKeep},
    {"FilterUse", nullptr, &W::FilterUse, 2, kKeep},
    {"FilterNameContains", nullptr, &W::FilterNameContains, 2, kKeep},
    {"FilterNameContainsString", nullptr, &W::FilterNameContainsString, 2, kKeep},
    {"FilterNameContainsPattern", nullptr, &W::FilterNameContainsPattern, 2, kKeep},
    {"FilterSizeLargerThan", nullptr, &W::FilterSizeLargerThan, 2, kKeep},
    {"FilterSizeLargerThanSize", nullptr, &W::FilterSizeLargerThanSize, 2, kKeep},
    {"FilterSizeLargerThanPattern", nullptr, &W::FilterSizeLargerThanPattern, 2, kKeep},
    {"FilterSizeSmallerThan", nullptr, &W::FilterSizeSmallerThan, 2, kKeep},
    {"FilterSizeSmallerThanSize", nullptr, &W::FilterSizeSmallerThanSize, 2, kKeep},
    {"FilterSizeSmallerThanPattern", nullptr, &W::FilterSizeSmallerThanPattern, 2, kKeep},
    {"FilterJPEGs", nullptr, &W::FilterJPEGs, 2, kKeep},
    {"FilterPNGs", nullptr, &W::FilterPNGs, 2, kKeep},
    {"FilterTIFFs", "FilterTiFFs", &W::FilterTIFFs, 2, kKeep},
    {"FilterGIFs", nullptr, &W::FilterGIFs, 2, kKeep},
    {"FilterPICTs", "FilterPICTS", &W::FilterPICTs, 2, kKeep},
    {"FilterPSDs", nullptr, &W::FilterPSDs, 2, kKeep},
    {"RecentSearchstrings", "Recentsearchstrings", &W::recentsearchstrings, 2, kKeep},
    {"FilterKeyWordUse", nullptr, &W::FilterKeyWordUse, 2, kKeep},
    {"FilterKeyWord", nullptr, &W::FilterKeyWord, 2, kKeep},
    {"FilterCommentUse", nullptr, &W::FilterCommentUse, 2, kFalse},
    {"FilterComment", nullptr, &W::FilterComment, 2, kEmpty},
    {"PreferencesVersion", nullptr, Custom::Version, 3, kKeep},
    {"InsertWindowDimensions", nullptr, &W::InsertWindowDimensions, 4, kKeep},
    {"IPTCEmbed", nullptr, &W::IPTCEmbed, 5, kFalse},
    {"IPTCValueCount", nullptr, Custom::IPTCCount, 5, kKeep},
    {"IPTCValue", nullptr, Custom::IPTCValues, 5, kKeep},
    {"SimplyConvert", nullptr, &W::SimplyConvert, 6, kFalse},
    {"FileNamesNumerateUse", nullptr, &W::FileNamesNumerateUse, 6, kFalse},
    {"FileNamesNumeratePattern", nullptr, &W::FileNamesNumeratePattern, 6, {true, 0, "image####"}},
    {"InstalledSampleSet", nullptr, &W::InstalledSampleSet, 6, kFalse},
    {"ControlsHidden", nullptr, &W::ControlsHidden, 6, kFalse},
    {"InputItems", nullptr, Custom::InputItems, 1, kKeep},
    {"seenWarningDialog", nullptr, Custom::SeenWarning, 7, kKeep},
    {"CurrentWatermark", nullptr, Custom::CurrentSet, 6, kKeep},
};

const char *const kStageTexts[] = {
    nullptr,
    "Processing the imput items",
    "Reading current Watermark Set",
    "Reading the remainder of the preferences",
    "Connecting to the output locations",
    "Reading User Defined IPTC",
    "And the last ones",
};

QString key(const char *k) { return QString::fromLatin1(k); }
QString readKeyOf(const PrefKey &row) { return key(row.readKey ? row.readKey : row.key); }

// Old files kept a JPEG quality level inside the format code.
struct FormatAndQuality {
    int format, quality;
};
FormatAndQuality fromOldFormatCode(int v)
{
    switch (v) {
    case 0: return {0, 100};
    case 1: return {0, 80};
    case 2: return {0, 50};
    case 3: return {0, 20};
    default: return {v - 3, 80};
    }
}

// Stored references: empty for none; a reference that no longer resolves is none.
QString referenceText(const QString &path)
{
    return path.isEmpty() ? QString() : PartsOfQRX::FolderitemSave(FolderItem(path));
}
QString resolveReference(const DictValue &value)
{
    const FolderItem item = PartsOfQRX::FolderitemLoad(value.toString());
    return !item.isNull() && item.exists() ? item.absolutePath() : QString();
}

FolderItem preferencesChild(const char *name)
{
    return FolderItem(SetsServices::preferencesFolder()).child(QLatin1String(name));
}

bool defaultWarning()
{
    MessageDialogRequest request;
    request.title = QStringLiteral("Glimmerlay");
    request.icon = 1;
    request.message = Localized("importantWindow.kMessage",
                                QStringLiteral("Glimmerlay never replaces your original image files."));
    request.explanation = Localized(
        "importantWindow.kExplanation",
        QStringLiteral("Watermarked images are saved into the output folder you choose. Please keep a copy of your "
                       "originals, and never choose the folder of your originals as the output folder."));
    request.actionCaption = QStringLiteral("I Understand and Agree");
    request.cancelCaption = QStringLiteral("Cancel");
    return Dialogs::showMessage(request).button == DialogButton::Action;
}

} // namespace

void WatermarkingClass::LoadPreferences()
{
    OpenAllSets(false);
    auto prefs = Dictionary::create();
    DebugPoint dp("WatermarkingClass", "LoadPreferences", QStringLiteral("Getting the preferences information"));

    const bool shift = Hooks.shiftKeyDown ? Hooks.shiftKeyDown()
                                          : QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    if (!shift) {
        prefs = XMLDictionary::PreferencesDataLoad(kApplicationName, kMakerName);
        dp.step(QStringLiteral("Read in ") + QString::number(prefs->Count()) + QStringLiteral(" items."));
        if (prefs->Count() < 1) {
            FolderItem older;
            for (const char *name : kOlderFiles) {
                if (const FolderItem f = preferencesChild(name); f.exists()) {
                    older = f;
                    break;
                }
            }
            if (older.isNull()) {
                dp.step(QStringLiteral("No valid preferences file was found."));
            } else {
                PartsOfQRX::checkPermissions(older);
                dp.step(QStringLiteral("Loading the file ") + older.name());
                if (!XMLDictionary::LoadXML(*prefs, older))
                    PartsOfQRX::StandardAlert(
                        Localized("WatermarkingClass.kPreferencesError", QStringLiteral("Glimmerlay Preferences Error")),
                        QStringLiteral("Glimmerlay was unable to open its preferences file, because of ")
                            + FolderitemExtensions::ErrorAsString(older));
                dp.step(QStringLiteral("Loaded the file ") + older.name() + QStringLiteral(" contains ")
                        + QString::number(prefs->Count()) + QStringLiteral(" items."));
            }
        }
    }

    const Dictionary &d = *prefs;
    if (d.Count() >= 1) {
        for (int stage = 1; stage <= 6; ++stage) {
            dp.step(QLatin1String(kStageTexts[stage]));
            for (const PrefKey &row : kPrefKeys) {
                if (row.stage != stage)
                    continue;
                const QString k = readKeyOf(row);
                const bool present = d.HasKey(k);
                const DictValue v = d.Value(k);
                std::visit([&](auto m) {
                    using M = decltype(m);
                    if constexpr (std::is_same_v<M, Custom>) {
                        switch (m) {
                        case Custom::OutputFolder:
                            if (present)
                                outputfolderMain = resolveReference(v);
                            else if (d.HasKey(QStringLiteral("outputfolder")))
                                if (const QString legacy = resolveReference(d.Value(QStringLiteral("outputfolder")));
                                    !legacy.isEmpty())
                                    outputfolderMain = legacy;
                            break;
                        case Custom::ThumbnailFolder:
                            if (present)
                                outputfolderThumbnail = resolveReference(v);
                            break;
                        case Custom::IPTCCount:
                            if (present) {
                                // Only the entries the file holds are visited: a count is no
                                // reason to loop.
                                const int last = v.toInteger();
                                std::map<int, QString> entries;
                                static const QRegularExpression indexed(QStringLiteral("^IPTCValue(\\d{1,9})$"),
                                                                        QRegularExpression::CaseInsensitiveOption);
                                for (int i = 0; i < d.Count(); ++i)
                                    if (const auto match = indexed.match(d.Key(i)); match.hasMatch())
                                        if (const int index = match.captured(1).toInt(); index <= last)
                                            entries[index] = d.ValueAt(i).toString();
                                IPTCvalues = IPTCDictionary();
                                // The value is everything after the first "|": values may hold one.
                                for (const auto &[index, text] : entries)
                                    (*IPTCvalues)[text.section(QLatin1Char('|'), 0, 0)] =
                                        text.contains(QLatin1Char('|')) ? text.section(QLatin1Char('|'), 1) : QString();
                            }
                            break;
                        case Custom::InputItems:
                            if (present) {
                                if (const CollectionPtr items = v.collection()) {
                                    inputFolderItem->clear();
                                    for (const DictValue &item : items->items())
                                        if (const QString path = resolveReference(item); !path.isEmpty())
                                            inputFolderItem->append(path);
                                }
                            } else if (d.HasKey(QStringLiteral("input"))) {
                                if (const QString path = resolveReference(d.Value(QStringLiteral("input")));
                                    !path.isEmpty())
                                    inputFolderItem->append(path);
                            }
                            break;
                        case Custom::CurrentSet:
                            if (present)
                                CurrentWatermark = watermarkSetFromID(v.toString());
                            break;
                        case Custom::Version:       // read, not used
                        case Custom::IPTCValues:    // read with the count
                        case Custom::SeenWarning:   // read on every load, below
                            break;
                        }
                    } else if (present) {
                        using T = std::remove_reference_t<decltype(this->*m)>;
                        if constexpr (std::is_same_v<T, bool>)
                            this->*m = v.toBoolean();
                        else if constexpr (std::is_same_v<T, int>)
                            this->*m = v.toInteger();
                        else if constexpr (std::is_same_v<T, double>)
                            this->*m = v.toDouble();
                        else
                            this->*m = v.toString();
                    } else if (row.missing.assign) {
                        using T = std::remove_reference_t<decltype(this->*m)>;
                        if constexpr (std::is_same_v<T, QString>)
                            this->*m = QString::fromLatin1(row.missing.text);
                        else
                            this->*m = T(row.missing.number);
                    }
                }, row.member);
            }
            if (stage == 2) {
                // Without a quality key the format key holds an old combined code.
                if (!d.HasKey(QStringLiteral("OutputJPEGQuality"))) {
                    const auto fq = fromOldFormatCode(OutPutFileFormat);
                    OutPutFileFormat = fq.format;
                    OutputJPEGQuality = fq.quality;
                }
                if (!d.HasKey(QStringLiteral("ThumbnailJPEGQuality"))) {
                    const auto fq = fromOldFormatCode(ThumbnailFileFormat);
                    ThumbnailFileFormat = fq.format;
                    ThumbnailJPEGQuality = fq.quality;
                }
            }
        }
    }

    seenWarningDialog = d.Lookup(QStringLiteral("seenWarningDialog"), false).toBoolean();
    if (!seenWarningDialog) {
        const bool accepted = Hooks.displayWarning ? Hooks.displayWarning() : defaultWarning();
        if (accepted)
            seenWarningDialog = true;
        else
            ApplicationQuit::request(0);
    }
}

void WatermarkingClass::SavePreferences()
{
    DebugPoint dp("WatermarkingClass", "SavePreferences");
    Dictionary d;
    for (const PrefKey &row : kPrefKeys) {
        const QString k = key(row.key);
        std::visit([&](auto m) {
            using M = decltype(m);
            if constexpr (std::is_same_v<M, Custom>) {
                switch (m) {
                case Custom::OutputFolder:
                    d.setValue(k, referenceText(outputfolderMain));
                    break;
                case Custom::ThumbnailFolder:
                    d.setValue(k, referenceText(outputfolderThumbnail));
                    break;
                case Custom::Version:
                    d.setValue(k, PartsOfQRX::ApplicationVersion());
                    break;
                case Custom::IPTCCount:
                    if (IPTCvalues)
                        d.setValue(k, int(IPTCvalues->size()) - 1);
                    break;
                case Custom::IPTCValues:
                    if (IPTCvalues) {
                        int i = 0;
                        for (auto it = IPTCvalues->cbegin(); it != IPTCvalues->cend(); ++it, ++i)
                            d.setValue(k + QString::number(i), it.key() + QLatin1Char('|') + it.value());
                    }
                    break;
                case Custom::InputItems:
                    if (inputFolderItem->isEmpty()) {
                        d.setValue(k, DictValue());
                    } else {
                        auto items = Collection::create();
                        for (const QString &path : *inputFolderItem)
                            items->Add(referenceText(path));
                        d.setValue(k, items);
                    }
                    break;
                case Custom::SeenWarning:
                    d.setValue(k, seenWarningDialog);
                    break;
                case Custom::CurrentSet:
                    if (CurrentWatermark)
                        d.setValue(k, CurrentWatermark->ID());
                    break;
                }
            } else {
                d.setValue(k, DictValue(this->*m));
            }
        }, row.member);
    }
    if (!XMLDictionary::PreferencesDataSave(d, kApplicationName, kMakerName))
        ErrorReporter::LogItem(QStringLiteral("The preferences file could not be written."));

    dp.step(QStringLiteral("Removing existing and non-required files."));
    for (const char *name : kRetiredFiles)
        if (FolderItem f = preferencesChild(name); f.exists())
            f.remove();
}
