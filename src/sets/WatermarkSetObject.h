#pragma once

#include "platform/FolderItem.h"
#include "platform/Picture.h"
#include "sets/DictValue.h"
#include "sets/SetsServices.h"
#include "sets/StyledTextExtensions.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <memory>

class WatermarkSetObject;
using WatermarkSetObjectPtr = std::shared_ptr<WatermarkSetObject>;

// One watermark set: its styled text and picture, how they are combined, placed
// and decorated, and its identity. Stored as a dictionary (Settings) in a file of
// its own in the sets folder.
class WatermarkSetObject {
public:
    // A new set: created now, by the user, with a new identifier and an empty text.
    WatermarkSetObject();
    virtual ~WatermarkSetObject() = default;

    // The stored fields under their keys, built afresh on every call.
    virtual DictionaryPtr Settings() const;
    // Takes the stored fields from a dictionary; absent keys take their defaults,
    // the keys of older sets are understood. Picture, mask, Filename and Dirty stay.
    virtual void setSettings(const Dictionary &settings);

    // Writes the set to its file in the sets folder, choosing a free name first
    // when it has none. A failure is shown and leaves the set dirty; false then.
    virtual bool Save();
    // Reads a set file into this set; false, and the set unchanged, when the file
    // holds no binary dictionary.
    virtual bool Load(const FolderItem &file);
    // Moves the set's file, if it has one, to the Trash.
    virtual void DeleteFile();
    virtual void SaveIfDirty();
    // The same stored fields under a new identifier, with no file.
    virtual WatermarkSetObjectPtr Clone() const;

    // The identifier: 32 upper-case hexadecimal digits grouped 8-4-4-8-8.
    QString ID() const { return mID; }
    // The text object itself, not a copy; assigning stores the given object.
    StyledTextPtr Text() const { return mText; }
    void setText(StyledTextPtr text) { mText = std::move(text); }

    // The name of a new set file: the first 22 characters of the set's name, the
    // counter's low 16 bits as four hexadecimal digits, ".glmy". Characters that
    // would make the name a path or hide the file are replaced.
    static QString NewFileName(const QString &setName, int counter);

    static constexpr const char *kExtension = "glmy";
    static SetsServices::MacCodes watermarkFileCodes() { return {QStringLiteral("glmy"), QStringLiteral("yund")}; }

    FolderItem PictureFile;
    int Mode = 0;                       // 0 text, 1 picture, 2 both
    int ImageRealtiveLocation = 0;      // picture 0 above, 1 right of, 2 below, 3 left of the text
    bool knockOutWhiteFromPicture = false;
    bool Background = false;
    int backgroundShape = 0;            // 0 rectangle, 1 oval, 2 rounded rectangle
    QColor backgroundColor = QColor(0, 0, 0);
    int backgroundTransluncy = 0;       // 0-255
    int Rotation = 0;                   // degrees
    int Effect = 0;                     // 1 None .. 10 Burn; 0 also none
    int Translucency = 0;               // 0-255
    int Location = 0;                   // 0-8, top left to bottom right
    bool Repeat = false;
    int OffSetX = 0;
    int OffSetY = 0;
    bool Scale = false;
    int ScaleValue = 0;                 // per cent
    QString Name;
    QString Creator;
    QDateTime CreatedDate;
    QString Filename;                   // the file's name in the sets folder; "" before the first save
    bool Dirty = false;
    // Loaded from PictureFile by the rendering; never stored.
    ::Picture Picture;
    ::Picture PicturesMask;

private:
    // The set's file in the sets folder, or none when Filename is no plain name.
    FolderItem fileInSetsFolder(const FolderItem &folder) const;
    bool isOwnFile(const QString &path) const;

    StyledTextPtr mText;
    QString mID;
};
