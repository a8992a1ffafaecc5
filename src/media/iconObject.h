#pragma once

#include "platform/FolderItem.h"
#include "platform/Picture.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <map>
#include <memory>
#include <variant>

class ByteReader;
class ByteWriter;
class QIcon;
class QPainter;

using PicturePtr = std::shared_ptr<Picture>;

// One icon family: the images of one icon at up to eight pixel sizes. Sizes read
// from icns data stay packed until first asked for; the decoded picture then takes
// their place. Pictures handed out are the stored ones, shared with the caller.
class iconObject {
public:
    // File formats, as kept in FileFormat.
    enum Format { kFormatNone = 0, kFormatICNS = 1, kFormatICO = 2, kFormatICNSCompressed = 3 };
    // Kinds of a stored element record.
    enum Kind { kKindCompressed = 0, kKindColour32 = 1, kKindMask8 = 2 };
    // Codecs of AlphaDataSave.
    enum Codec { kCodecJPEG2000 = 3, kCodecPNG = 4 };

    explicit iconObject(const FolderItem &file = FolderItem());
    virtual ~iconObject() = default;

    bool Error = false;
    QString ErrorMessage;
    int FileFormat = kFormatNone;

    virtual PicturePtr BestIcon(int size);
    // Reads the file, or the bytes when no file is given.
    virtual void OpenAsIcon(const FolderItem &file, const QByteArray *data);
    // format 0 keeps FileFormat; else 1 (icns), 2 (ICO) or 3 (icns of compressed elements only).
    virtual void SaveAsIcon(const FolderItem &file, int format);
    virtual void SetImageFromIcon(const QString &first, const QString &second);
    virtual PicturePtr Operator_Convert();
    virtual void SetImageFromFile(const FolderItem &file);
    virtual void SetImageFromDLL(const FolderItem &file, int index);

    // The size properties.
    PicturePtr Tiny() { return RetrieveData(12); }
    PicturePtr Small() { return RetrieveData(16); }
    PicturePtr WindowsToolBar() { return RetrieveData(24); }
    PicturePtr Large() { return RetrieveData(32); }
    PicturePtr Huge() { return RetrieveData(48); }
    PicturePtr Thumbnail() { return RetrieveData(128); }
    PicturePtr HiRes256() { return RetrieveData(256); }
    PicturePtr HiRes512() { return RetrieveData(512); }
    void setTiny(PicturePtr p) { StoreData(12, std::move(p)); }
    void setSmall(PicturePtr p) { StoreData(16, std::move(p)); }
    void setWindowsToolBar(PicturePtr p) { StoreData(24, std::move(p)); }
    void setLarge(PicturePtr p) { StoreData(32, std::move(p)); }
    void setHuge(PicturePtr p) { StoreData(48, std::move(p)); }
    void setThumbnail(PicturePtr p) { StoreData(128, std::move(p)); }
    void setHiRes256(PicturePtr p) { StoreData(256, std::move(p)); }
    void setHiRes512(PicturePtr p) { StoreData(512, std::move(p)); }

    // The PNG / JPEG 2000 element codec. Open: a picture of the image's own size,
    // masked when the image has alpha; none for bytes that are no image. Save: the
    // file's bytes, empty when it could not be encoded. With a wantedSide, a
    // larger image is reduced to fit inside wantedSide x wantedSide.
    static PicturePtr AlphaDataOpen(const QByteArray &data, int wantedSide = 0);
    static QByteArray AlphaDataSave(int codec, const Picture &picture);

    // Draw the icon the file manager shows for an item, or a standard icon by
    // number (0x7F00 application, 0x7F01 stop, 0x7F02 question, 0x7F03 caution,
    // 0x7F04 note, 0x7F05 logo, anything else the unknown item), as a size × size
    // square at (x, y). A height other than -1 places the square as on a surface
    // that high, measured from the bottom; the width plays no part.
    static void DrawFileIcon(QPainter *g, const FolderItem &file, int x, int y, int size, int width, int height);
    static void DrawStandardIcon(QPainter *g, int number, int x, int y, int size);
    // Where such a square lands on a device `deviceHeight` high, in its own top-left coordinates.
    static QRect iconRect(int deviceHeight, int height, int x, int y, int size);

    // Images larger than this on a side are refused by the decoders.
    static constexpr int kMaxDecodedSide = 2048;

protected:
    virtual PicturePtr RetrieveData(int size);
    virtual void StoreData(int size, int format, int depth, int kind, const QByteArray &data);
    virtual void Reset();
    virtual void StoreData(int size, PicturePtr picture);

    // What a size holds: nothing (a picture assigned as none), a picture, or packed records.
    struct Nothing {};
    using Entry = std::variant<Nothing, PicturePtr, QByteArray>;
    std::map<int, Entry> DataStorage;

private:
    void readICNS(ByteReader &stream);
    bool writeICNS(ByteWriter &out, int format);
    void processICO(ByteReader &stream);
    bool writeICO(ByteWriter &out);
    static PicturePtr read32BitIcon(const ByteReader &data, int size);
    static PicturePtr read8bitMask(const ByteReader &data, int size);
    bool write32BitICNSicon(const Picture &picture, ByteWriter &out, const char *type, int coding);
    static void write8BitICNSmask(const Picture &picture, ByteWriter &out, const char *type);
    static int calculate1BitMaskSize(const Picture &picture);
    // A picture of the right size for its element, or an error naming the size.
    bool checkElementSize(const PicturePtr &picture, int size);
    // Stores the sizes of a system icon, as an icns family from the system would be.
    void takeSystemFamily(const QIcon &icon);
};
