#pragma once

#include "metadata/tags/MetaDataOwner.h"
#include "metadata/tags/TiffDataCoreClass.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <set>

class ByteReader;
class ColorProfileObject;
class DCTProfileObject;
class EXIFDataObject;
class GPSDataObject;
class IPTCDataObject;
class ImageSummaryObject;
class InteroperabilityDataObject;
class JFIFDataObject;
class PhotoshopDataObject;
class ThumbnailHolder;
class TIFFDataObject;
class XmpDocument;

// What RestoreData needs to know of the saved picture, so that the restored
// metadata describes it and not the original.
struct RestoredImage {
    // The saved picture's pixel size; an empty size is taken from the output file.
    QSize size;
    // True when the saved picture is already turned upright: orientation becomes 1.
    // False when it was turned back to the source's orientation before saving.
    bool upright = false;
    // The saved picture itself (a reduced copy will do). When given, the new
    // thumbnails are made from it instead of from decoding the output again.
    QImage picture;
};

// The metadata of one image file: read into the tag blocks (ReadFile), carried
// byte for byte into a re-encoded copy (PreserveData, RestoreData), and written
// back into a JPEG file from the blocks (WriteTo). One object per file.
//
// Errors never escape as exceptions: they set ErrorID and ErrorMessage and call
// ErrorEvent. Ids: 0 "Unable to read file.", 1 "File is empty.", 2 "Unable to
// understand the data", 7 "Unable to open file stream", 8 "Unable to create file
// stream", 9 "Unknown File format.".
class ImageMetaData : public TiffDataCoreClass, public MetaDataOwner {
public:
    ImageMetaData();
    ~ImageMetaData() override;

    // A flag that no operation sets; kept for callers that test it.
    bool Error = false;
    int ErrorID = 0;
    QString ErrorMessage;
    // Called by every error report with the same id and text.
    std::function<void(int id, const QString &message)> ErrorEvent;

    QString JPEGComment;                 // the last COM segment, as Mac Roman text
    QString StringResult;                // the read log
    bool DisableStringReport = false;    // no read log at all
    double timeTaken = 0;                // microseconds of the last ReadFile

    std::shared_ptr<TIFFDataObject> TIFFData;          // IFD0
    std::shared_ptr<JFIFDataObject> JFIFData;
    std::shared_ptr<ThumbnailHolder> Thumbnail;
    std::shared_ptr<EXIFDataObject> ExifData;
    std::shared_ptr<InteroperabilityDataObject> Interoperability;
    std::shared_ptr<IPTCDataObject> IPTCData;
    std::shared_ptr<DCTProfileObject> DCT;
    // Every APPn segment no other rule takes, in file order: FF, the marker's
    // second byte, 0, then the segment's content.
    QList<QByteArray> OtherMarker;
    std::shared_ptr<ColorProfileObject> ColorProfile;
    std::shared_ptr<GPSDataObject> GPSData;
    std::shared_ptr<PhotoshopDataObject> Photoshop;
    std::shared_ptr<ImageSummaryObject> ImageSummary;
    std::shared_ptr<TIFFDataObject> SubIFD;
    std::shared_ptr<XmpDocument> XMP;

    // Reads the metadata of `file` (an absolute path; empty does nothing). With
    // stopAfterTIFF the read ends after the first TIFF block (for the orientation).
    void ReadFile(const QString &file, bool stopAfterTIFF);
    void AppendToStringResult(const QString &text) override;

    // Keeps the raw metadata bytes of `source` (JPEG APPn and COM segments, the
    // TIFF head before the first strip, Photoshop image resources).
    void PreserveData(const QString &source);
    // Puts the kept bytes into the freshly written `output` of the same kind,
    // through a temporary file. The restored metadata is brought in line with the
    // output: its pixel size, its orientation (see RestoredImage) and a thumbnail
    // made from the output itself (or none); previews of the original never travel.
    void RestoreData(const QString &output, const RestoredImage &image = RestoredImage());
    bool PreservedData() const { return !RAWMetaData.isEmpty(); }

    // Rewrites `file` (or creates it) with the metadata held here. kind: 1 JPEG,
    // 2 TIFF, 3 Photoshop; `data` is the image data for a new file. Only JPEG
    // targets are rebuilt; an existing TIFF or Photoshop file is left as it is.
    void WriteTo(const QString &file, int kind, const QByteArray &data);

    // MetaDataOwner
    QString MyFile() const override { return mMyFile; }
    double TIFFHeaderOffSet() const override { return mTIFFHeaderOffSet; }

    // Helpers with a fixed byte form, public for the tools and tests.
    // `count` bytes as upper-case hex, most significant byte first in a little-endian reader.
    static QString ReadAsHex(ByteReader &in, int count);
    // One big-endian IFD of `store` placed at `offset`, its next-IFD field `nextOffset`.
    static QByteArray BlockAsString(TiffDataCoreClass &store, uint32_t offset, uint32_t nextOffset);
    static qsizetype BlockSize(TiffDataCoreClass &store) { return BlockAsString(store, 0, 0).size(); }
    // `length` bytes from the reader's position (fewer at the end) plus one zero byte.
    static QByteArray ReadDirectIntoMemory(ByteReader &in, qsizetype length);
    static QDateTime StringToDate(const QString &text);
    // Maps an XMP packet (or, with an empty one, tag 02BC) into the IPTC and TIFF blocks.
    void ProcessXMPData(const QByteArray &packet);

private:
    enum class Walk { Continue, End, Abort };
    void ErrorOccured(int id, const QString &message);
    Walk readTiffBlock(ByteReader &in, const QString &codeTag, qsizetype segmentLength, bool inExifSegment,
                       bool stopAfterTIFF, QString &tag);
    void summariseTiffBlock();
    void readPhotoshopHeader(ByteReader &in);
    bool ReadBlock(ByteReader &in, int blockType);
    void ReadPhotoshopBlock(ByteReader &in, uint64_t end);
    void mapXmp();
    QByteArray exifSegment();
    QByteArray restoredJpeg(const QByteArray &output, const RestoredImage &image) const;
    QByteArray restoredTiff(const QByteArray &output, const RestoredImage &image) const;
    QByteArray restoredPhotoshop(const QByteArray &output, const RestoredImage &image) const;

    QByteArray RAWMetaData;
    int RAWMetaDataType = 0;
    QString mMyFile;
    double mTIFFHeaderOffSet = 0;
    double TIFFDataOffset = 0;
    double TIFFHeaderFinished = 0;

    // Guards of one read: IFDs already read, and the nesting of IFD and resource reads.
    std::set<uint64_t> m_readIfds;
    int m_depth = 0;
    // Bytes of IFD values one read may still decode. Entries can all point at the
    // same bytes; this keeps what they cost to the order of the file's own size.
    uint64_t m_valueBudget = 0;
};
