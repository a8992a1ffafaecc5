#pragma once

#include "metadata/jpeg/IIMRecord.h"
#include "platform/Picture.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

// A helper bound to one JPEG file that works on the file's bytes directly, apart
// from the tag stores: it puts the user's IPTC fields into a JPEG output, gives the
// EXIF and IPTC name tables that the insert-items window lists, and reads the
// APP13, COM and APP1 Exif segments (and writes COM).
//
// Files are rewritten through a temporary file and a rename, so a failure leaves
// the file as it was. Every reader is bounded by the bytes that are there and
// walks the header only up to the start of scan.
class JPEGMetaData {
public:
    struct TagName {
        QString key;
        QString name;
    };

    // The file the operations read or rewrite; may be empty and set afterwards.
    explicit JPEGMetaData(const QString &file = QString());
    virtual ~JPEGMetaData() = default;

    // Puts the values of IPTCData into File's IPTC record: each dataset they name
    // replaces the record's datasets of that number, every other dataset stays byte
    // for byte, and the record's digest resource is brought up to date. The file's
    // Photoshop APP13 segments, read as one run, are written back as one run (in as
    // many segments as it needs) in place of the first; the other resources are
    // kept. A file without one gets it after its last APP0 segment (or the start of
    // image). False with ErrorMessage when anything fails; the file is then unchanged.
    bool WriteIPTC();
    // Reads the first APP13 segment into RawIPTC and its IPTC record into IPTCData
    // (a repeated dataset's values joined by a carriage return). False only when the
    // file cannot be read.
    bool ReadIPTC();

    // The bytes of the file's comment segment; "" when there is none.
    QByteArray JPEGComment();
    // Writes `text` (UTF-8) as the file's comment right after the start of image
    // (after APP0), in place of the first old one. False with ErrorMessage on failure.
    bool setJPEGComment(const QString &text);

    // Name tables. Keys of the EXIF table compare without regard to case.
    QString IPTCTagName(const QString &key) const;
    QList<TagName> AllIPTCTags() const;
    QList<TagName> AllEXIFTags(bool shortNames) const;
    QString EXIFTagName(const QString &key, bool shortNames) const;

    // Reads IFD0, the Exif IFD, IFD1 and the Interoperability IFD of the file's
    // Exif APP1 segment into EXIFData (tag as four upper-case hex digits to its
    // display text), and IFD1's JPEG thumbnail into ThumbnailData. `file`, when
    // given, becomes File.
    bool ReadEXIF(const QString &file = QString());
    // The thumbnail found by ReadEXIF, decoded in memory; null when there is none.
    Picture EXIFThumbnail();

    // Back to an empty reading state; the name tables are not affected.
    void Reset();

    QString File;
    QByteArray RawIPTC;          // the APP13 segment last written or read, marker to end
    bool Intel = false;          // byte order of the Exif data read: true for "II"
    QByteArray RawJPEGMetaData;
    QString ErrorMessage;
    QByteArray RawJPEGComment;
    std::optional<IPTCDictionary> IPTCData;
    QMap<QString, QString> EXIFData;
    QByteArray ThumbnailData;
    int32_t DateFormat = 0;      // 0 abbreviated, 1 short, 2 long date texts
    QString EXIFOverview;
    QString EXifVersion;
    bool triedtoreadjpegcomment = false;

protected:
    // Reporting hooks: progress and failure texts of the readers, and every Exif
    // entry as it is formatted. They keep nothing here.
    virtual void AddLastTagToString(const QString &tag, const QString &type, const QString &value) {}
    virtual void AddMessage(const QString &message) {}

    // The readable text of one Exif value: `raw` is the entry's value field as eight
    // hex digits (most significant first) when its values fit in four bytes, else the
    // value bytes as they stand in the file.
    QString FormatEXIFData(const QString &tag, const QString &type, const QByteArray &raw) const;
    // Two upper-case hex digits for the first byte of `text`.
    static QString hxformat(const QByteArray &text);
    // Size in bytes of one value of a TIFF field type given as four hex digits; 0 when unknown.
    static int TypeAsInteger(const QString &type);

private:
    bool fail(const QString &reason);
    QString dateText(const QByteArray &text) const;

    std::optional<Picture> ThumbnailCache;
};
