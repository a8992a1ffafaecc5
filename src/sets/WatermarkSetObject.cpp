#include "sets/WatermarkSetObject.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "sets/BinaryDictionary.h"
#include "sets/LegacyStyledTextMarkup.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <variant>

namespace {

using W = WatermarkSetObject;
using Member = std::variant<std::monostate, int W::*, bool W::*, QString W::*, QColor W::*>;

// The plain stored fields, in the order they are written. The fields with rules
// of their own (picture file, offsets, effect, text, version, date, identifier)
// are handled around this table.
struct PlainKey {
    const char *key;
    Member member;
    int fallback;   // for Integer fields
    // An Integer field read from a file is held to what its editor control
    // offers, so no set file can ask the engine for an absurd picture.
    int minimum = 0;
    int maximum = 0;
};
const PlainKey kPlainKeys[] = {
    {"WatermarkLocation", &W::Location, 0, 0, 8},
    {"WatermarkTransparency", &W::Translucency, 0, 0, 255},
    {"watermarkrotate", &W::Rotation, 0, -99, 999},   // a field of three characters
    {"watermarkrepeat", &W::Repeat, 0},
    {"WatermarkMode", &W::Mode, 0, 0, 2},
    {"WatermarkImageRelativeLocation", &W::ImageRealtiveLocation, 0, 0, 3},
    {"WatermarkImageKnockOutWhite", &W::knockOutWhiteFromPicture, 0},
    {"WatermarkScaleWithinUse", &W::Scale, 0},
    {"WatermarkScaleWithinPercentage", &W::ScaleValue, 100, 0, 100},   // a new set's 0 to the menu's 100%
    {"WatermarkBackgroundUse", &W::Background, 0},
    // Written with a capital G; read as "BackgroundShape", the same key to a dictionary.
    {"BackGroundShape", &W::backgroundShape, 0, 0, 2},
    {"WatermarkBackgroundColor", &W::backgroundColor, 0},
    {"WatermarkBackgroundTransparency", &W::backgroundTransluncy, 0, 0, 255},
    {"Name", &W::Name, 0},
    {"Creator", &W::Creator, 0},
};
// The offset slider's and the effects list's ranges.
constexpr int kMaxOffset = 255;
constexpr int kMaxEffect = 10;

// A stored Integer may be any 64-bit number.
int clamped(qint64 value, int minimum, int maximum)
{
    return int(std::clamp<qint64>(value, minimum, maximum));
}

QString key(const char *k) { return QString::fromLatin1(k); }

// Names a file system or the sets folder would misread: a path separator, a
// parent-folder step, control characters, a leading dot that hides the file.
QString safeFileNamePart(QString part)
{
    for (QChar &c : part)
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7F) c = u'_';
    part.replace(QStringLiteral(".."), QStringLiteral("__"));
    if (part.startsWith(u'.')) part[0] = u'_';
    return part;
}

using SafeFile::NewFile;

// A new set file, never replacing one; the file carries the set file's codes.
NewFile writeNewFile(const QString &target, const QByteArray &bytes, QString *error)
{
    const NewFile result = SafeFile::writeNewBytes(target, bytes, error);
    if (result == NewFile::Written)
        SetsServices::setMacCodes(target, WatermarkSetObject::watermarkFileCodes());
    return result;
}

} // namespace

WatermarkSetObject::WatermarkSetObject()
    : CreatedDate(QDateTime::currentDateTime()), mText(std::make_shared<StyledText>())
{
    Creator = SetsServices::userName();
    mID = SetsServices::generateUniqueFileID();
}

DictionaryPtr WatermarkSetObject::Settings() const
{
    auto d = Dictionary::create();
    d->setValue(key("WatermarkPictureFile"), SetsServices::folderitemSave(PictureFile));
    auto put = [&](const PlainKey &k) {
        std::visit([&](auto m) {
            if constexpr (!std::is_same_v<decltype(m), std::monostate>) d->setValue(key(k.key), DictValue(this->*m));
        }, k.member);
    };
    put(kPlainKeys[0]);   // location
    put(kPlainKeys[1]);   // translucency
    d->setValue(key("OffSetX"), OffSetX);
    d->setValue(key("OffSetY"), OffSetY);
    d->setValue(key("Effect"), Effect);
    put(kPlainKeys[2]);   // rotation
    put(kPlainKeys[3]);   // repeat
    put(kPlainKeys[4]);   // mode
    d->setValue(key("Text"), DictValue::fromBytes(StyledTextExtensions::rawStyleData(mText ? *mText : StyledText())));
    put(kPlainKeys[5]);
    put(kPlainKeys[6]);
    d->setValue(key("GlimmerlaySetVersion"), SetsServices::applicationVersion());
    for (size_t i = 7; i < std::size(kPlainKeys); ++i) put(kPlainKeys[i]);
    d->setValue(key("CreatedDate"), CreatedDate);
    d->setValue(key("ID"), mID);
    return d;
}

void WatermarkSetObject::setSettings(const Dictionary &d)
{
    if (d.HasKey(key("WatermarkPictureFile")))
        PictureFile = SetsServices::folderitemLoad(d.Value(key("WatermarkPictureFile")).toString());
    for (const PlainKey &k : kPlainKeys) {
        std::visit([&](auto m) {
            using M = decltype(m);
            if constexpr (std::is_same_v<M, int W::*>)
                this->*m = clamped(d.Lookup(key(k.key), k.fallback).toInt64(), k.minimum, k.maximum);
            else if constexpr (std::is_same_v<M, bool W::*>)
                this->*m = d.Lookup(key(k.key), false).toBoolean();
            else if constexpr (std::is_same_v<M, QString W::*>)
                this->*m = d.Lookup(key(k.key), QString()).toString();
            else if constexpr (std::is_same_v<M, QColor W::*>)
                this->*m = d.Lookup(key(k.key), QColor(0, 0, 0)).toColor();
        }, k.member);
    }
    // Older sets kept one offset and called the effect a text style; they win.
    if (d.HasKey(key("WatermarkOffset"))) {
        OffSetX = clamped(d.Value(key("WatermarkOffset")).toInt64(), 0, kMaxOffset);
    } else {
        OffSetX = clamped(d.Lookup(key("OffSetX"), 0).toInt64(), 0, kMaxOffset);
        OffSetY = clamped(d.Lookup(key("OffSetY"), 0).toInt64(), 0, kMaxOffset);
    }
    Effect = clamped(d.Lookup(key(d.HasKey(key("WatermarkTextStyle")) ? "WatermarkTextStyle" : "Effect"), 0).toInt64(),
                     0, kMaxEffect);
    if (d.HasKey(key("WatermarkTextAndStyleData"))) {
        mText = LegacyStyledTextMarkup::convertStyledTextBFtoStyledText(d.Value(key("WatermarkTextAndStyleData")).toString());
    } else {
        mText = std::make_shared<StyledText>();
        StyledTextExtensions::setRawStyleData(*mText, d.Lookup(key("Text"), QString()).toBytes());
    }
    const QDateTime created = d.Lookup(key("CreatedDate"), DictValue()).toDate();
    CreatedDate = created.isValid() ? created : QDateTime::currentDateTime();
    const QString id = d.Lookup(key("ID"), QString()).toString();
    mID = d.HasKey(key("ID")) ? id : SetsServices::generateUniqueFileID();
}

QString WatermarkSetObject::NewFileName(const QString &setName, int counter)
{
    // The first 22 characters, not cutting a character in two.
    QString prefix;
    int characters = 0;
    for (qsizetype i = 0; i < setName.size() && characters < 22; ++i, ++characters) {
        prefix += setName[i];
        if (setName[i].isHighSurrogate() && i + 1 < setName.size()) prefix += setName[++i];
    }
    const QString tag = (QStringLiteral("000") + QString::number(counter, 16).toUpper()).right(4);
    return safeFileNamePart(prefix) + tag + u'.' + QLatin1String(kExtension);
}

FolderItem WatermarkSetObject::fileInSetsFolder(const FolderItem &folder) const
{
    return Filename.isEmpty() ? FolderItem() : folder.child(Filename);
}

bool WatermarkSetObject::isOwnFile(const QString &path) const
{
    const DictionaryPtr d = BinaryDictionary::OpenAsBinaryDictionary(FolderItem(path));
    return d && d->Value(key("ID")).toString().compare(mID, Qt::CaseInsensitive) == 0;
}

bool WatermarkSetObject::Save()
{
    DebugPoint dp("WatermarkSetObject", "Save");
    const FolderItem setsFolder = SetsServices::watermarkSetFolder();
    const QString folder = setsFolder.absolutePath();
    const QByteArray bytes = BinaryDictionary::BinaryStringFromDictionary(Settings());
    QString error;
    QString target;
    const auto fail = [&] {
        ErrorReporter::LogItem(QStringLiteral("WatermarkSetObject.Save: ") + target + QStringLiteral(": ") + error);
        SetsServices::alert(Localized("WatermarkSetObject.kFailedToCreate", QStringLiteral("failed to create: ")) + target);
        return false;
    };

    // The set's own file is rewritten in place. A file of that name that belongs
    // to another set (a set file imported under a name already used) is left
    // alone, and this set gets a new name instead.
    // Without the folder (the core has told the user) nothing is written anywhere else.
    if (setsFolder.isNull()) {
        error = QStringLiteral("the sets folder is not available");
        return fail();
    }
    if (const FolderItem current = fileInSetsFolder(setsFolder); !current.isNull()) {
        target = current.absolutePath();
        if (!QFileInfo::exists(target)) {
            const NewFile result = writeNewFile(target, bytes, &error);
            if (result == NewFile::Failed) return fail();
            if (result == NewFile::Written) {
                Dirty = false;
                return true;
            }
        } else if (isOwnFile(target)) {
            const auto codes = SetsServices::macCodes(target);
            if (!SafeFile::writeBytes(target, bytes, &error)) return fail();
            SetsServices::setMacCodes(target, codes);
            Dirty = false;
            return true;
        }
    }

    dp.step(QStringLiteral("choosing a file name"));
    for (int counter = 0; counter <= 0xFFFF; ++counter) {
        const QString name = NewFileName(Name, counter);
        target = folder + u'/' + name;
        if (QFileInfo::exists(target)) continue;
        const NewFile result = writeNewFile(target, bytes, &error);
        if (result == NewFile::Failed) return fail();
        if (result == NewFile::Written) {
            Filename = name;
            Dirty = false;
            return true;
        }
    }
    target = folder + u'/' + NewFileName(Name, 0);
    error = QStringLiteral("every file name for this set's name is taken");
    return fail();
}

bool WatermarkSetObject::Load(const FolderItem &file)
{
    DebugPoint dp("WatermarkSetObject", "Load");
    const DictionaryPtr d = BinaryDictionary::OpenAsBinaryDictionary(file);
    if (!d) return false;
    setSettings(*d);
    Filename = file.name();
    return true;
}

void WatermarkSetObject::DeleteFile()
{
    DebugPoint dp("WatermarkSetObject", "DeleteFile");
    const FolderItem file = fileInSetsFolder(SetsServices::watermarkSetFolder());
    if (file.isNull() || !QFileInfo(file.absolutePath()).isFile()) return;
    if (!SetsServices::moveToTrash(file))
        ErrorReporter::LogItem(QStringLiteral("WatermarkSetObject.DeleteFile: cannot move ") + file.absolutePath() + QStringLiteral(" to the Trash"));
}

void WatermarkSetObject::SaveIfDirty()
{
    if (Dirty) Save();
}

WatermarkSetObjectPtr WatermarkSetObject::Clone() const
{
    auto copy = std::make_shared<WatermarkSetObject>();
    copy->setSettings(*Settings());
    copy->mID = SetsServices::generateUniqueFileID();
    copy->Filename.clear();
    return copy;
}
