/*
 * Parses TIFF-style image file directories (IFDs) and Photoshop image resource runs into the
 * metadata stores of ImageMetaData, and appends a text report of what was read through
 * AppendToStringResult. ReadBlock reads one IFD, fills the store for its kind, and then follows
 * that IFD's links: IFD0's next-IFD link is read as thumbnail data, and the EXIF, GPS,
 * Interoperability and SubIFD pointer tags are followed in that order. ReadPhotoshopBlock walks a
 * resource run, and its Exif resource calls ReadBlock again, so the two functions recurse into
 * each other. m_depth, m_readIfds and m_valueBudget are shared by both and bound the work a
 * damaged file can cause. Offsets inside an IFD are taken relative to mTIFFHeaderOffSet, so that
 * base has to be set before a read starts.
 */
#include "metadata/reader/ImageMetaData.h"

#include "core/ByteReader.h"
#include "metadata/exif/ColorProfileObject.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/exif/GPSDataObject.h"
#include "metadata/exif/InteroperabilityDataObject.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/iptc/PhotoshopDataObject.h"
#include "metadata/tags/TIFFDataObject.h"
#include "metadata/tags/ThumbnailHolder.h"

#include <QStringDecoder>
#include <cstring>

namespace {

// Nested IFD and resource reads at most, and IFDs per file at most: a crafted
// file cannot make the reader recurse or loop without end.
constexpr int kMaxDepth = 12;
constexpr size_t kMaxIfds = 256;

// One row per IFD kind, keyed by the blockType that ReadBlock takes. Types 0 and 1 have no pointer
// tag: IFD0 is where a read starts, and the thumbnail IFD is reached only through IFD0's next
// link.
struct BlockKind {
    int type;
    const char *label;
    const char *pointerTag; // the tag that points to this kind of IFD
    const char *pointerLabel;
    const char *selfReference; // the line when the pointer sits in its own IFD
};

constexpr BlockKind kBlockKinds[] = {
    {0, "TIFF Data", nullptr, nullptr, nullptr},
    {1, "Thumbnail Data", nullptr, nullptr, nullptr},
    {-1, "EXIF Data", "8769", "    !EXIF Offset:", "### ABORTING ### EXIF Tag has been specified in the EXIF Block."},
    {-2, "GPS Data", "8825", "    !GPS Offset:", "### ABORTING ### GPS Tag has been specified in the GPS Block."},
    {-3, "Interoperability Data", "A005", "    !Interoperability Offset:",
     "### ABORTING ### Interoperability Tag has been specified in the Interoperability Block."},
    {-4, "SubIFD Data", "014A", "    !SubIFD Offset:", "### ABORTING ### !SubIFD Tag has been specified in the !SubIFD Block."},
};

// A type that has no row falls back to the first row, so its report lines use the "TIFF Data"
// label.
const BlockKind &kindOf(int type)
{
    for (const BlockKind &k : kBlockKinds)
        if (k.type == type)
            return k;
    return kBlockKinds[0];
}

// Bytes per value of a field type, and whether `count` values sit in the entry itself.
struct FieldType {
    int code;
    int size;
};
// Field type codes and the byte size of one value of each. Code 5 takes 8 bytes, for example, and
// case 5 of ReadBlock reads it as two 4-byte numbers.
constexpr FieldType kFieldTypes[] = {{1, 1}, {2, 1}, {3, 2}, {4, 4}, {5, 8}, {6, 1}, {7, 1},
                                     {8, 2}, {9, 4}, {10, 8}, {11, 4}, {12, 8}, {13, 4}};

// A result of 0 marks a type code that is not in the table; ReadBlock skips such an entry unless
// its count is 0.
int fieldSize(int type)
{
    for (const FieldType &t : kFieldTypes)
        if (t.code == type)
            return t.size;
    return 0;
}

QString asciiText(const QByteArray &bytes)
{
    // Text ends at its first NUL; some writers pad fields with several.
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray text = zero >= 0 ? bytes.left(zero) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text);
    // A field that is not valid UTF-8 falls back to Latin-1, which maps every byte, so the text is
    // never lost.
    return utf8.hasError() ? QString::fromLatin1(text) : decoded;
}

} // namespace

// Reads the IFD at in.pos() as the kind given by blockType and then follows its links. It returns
// true when the whole read should end, and callers pass that up at once. It returns false when the
// caller should go on with its own next link.
bool ImageMetaData::ReadBlock(ByteReader &in, int blockType)
{
    const BlockKind &kind = kindOf(blockType);
    const size_t countAt = in.pos();
    // An IFD start position that was already read is refused, and so is any read past the depth or
    // count limit. This breaks cycles in which two IFDs point at each other.
    if (m_depth >= kMaxDepth || m_readIfds.size() >= kMaxIfds || !m_readIfds.insert(countAt).second) {
        AppendToStringResult(QStringLiteral("### ABORTING ### IFD at position ") + QString::number(countAt)
                             + QStringLiteral(" has been read already, Block Type ") + QString::number(blockType));
        return false;
    }
    // Raises m_depth for as long as this call runs and lowers it again on every return path,
    // including the early ones below.
    struct Depth {
        int &d;
        explicit Depth(int &d) : d(d) { ++d; }
        ~Depth() { --d; }
    } depth(m_depth);

    // IFD0 that cannot be read ends the read; a damaged link to a further IFD
    // only loses that IFD.
    const bool isMain = blockType == 0;
    if (!in.has(2)) {
        AppendToStringResult(QStringLiteral("### ABORTING ### Not Enough data to read 0 Tags in Block Type ")
                             + QString::number(blockType) + QStringLiteral(" at position ") + QString::number(countAt));
        return isMain;
    }
    const uint32_t count = in.u16();
    // Every entry is 12 bytes, so a count of 3, for example, needs 36 bytes after the count field.
    // The sum is done in 64 bits so that it cannot wrap.
    if (in.size() < in.pos() + 12ull * count) {
        AppendToStringResult(QStringLiteral("### ABORTING ### Not Enough data to read ") + QString::number(count)
                             + QStringLiteral(" Tags in Block Type ") + QString::number(blockType)
                             + QStringLiteral(" at position ") + QString::number(in.pos()));
        return isMain;
    }

    // A new store object replaces any earlier one of the same kind, so a second IFD of that kind
    // holds only its own tags. Types below -3 all land in SubIFD.
    std::shared_ptr<TiffDataCoreClass> store;
    switch (blockType) {
    case 0: TIFFData = std::make_shared<TIFFDataObject>(); store = TIFFData; break;
    case 1: {
        Thumbnail = std::make_shared<ThumbnailHolder>();
        Thumbnail->Parent = this;
        Thumbnail->TIFFData = std::make_shared<TIFFDataObject>();
        store = Thumbnail->TIFFData;
        break;
    }
    case -1: ExifData = std::make_shared<EXIFDataObject>(); store = ExifData; break;
    case -2: GPSData = std::make_shared<GPSDataObject>(); store = GPSData; break;
    case -3: Interoperability = std::make_shared<InteroperabilityDataObject>(); store = Interoperability; break;
    default: SubIFD = std::make_shared<TIFFDataObject>(); store = SubIFD; break;
    }
    AppendToStringResult(QString::fromLatin1(kind.label) + QStringLiteral(" (") + QString::number(count)
                         + QStringLiteral(" tags) at ") + QString::number(countAt));

    // Offsets stored in entries and links count from this base, the start of the TIFF header, and
    // not from the start of the data.
    const uint64_t base = uint64_t(mTIFFHeaderOffSet);
    // Pointer offsets in the order they are followed: EXIF, GPS, Interoperability, SubIFD.
    uint64_t pointers[4] = {0, 0, 0, 0};
    const int pointerTypes[4] = {-1, -2, -3, -4};
    // The 4-byte next-IFD link sits right after the last entry, whatever any entry reads on the
    // way.
    const size_t linkAt = in.pos() + 12ull * count;

    for (uint32_t i = 0; i < count; ++i) {
        const size_t entryAt = in.pos();
        const size_t nextEntry = entryAt + 12;
        const QString key = ReadAsHex(in, 2);
        const int type = in.u16();
        const int32_t signedCount = in.i32();
        const int size = fieldSize(type);
        // Every skip seeks to the fixed 12-byte step, so one bad entry does not shift the entries
        // after it.
        auto skipEntry = [&](const QString &why) {
            AppendToStringResult(QStringLiteral("    ### Skipping Tag ") + key + QStringLiteral(": ") + why);
            in.seek(nextEntry);
        };
        // Counts of 2^31 or more show up as negative here and are skipped, which keeps n * size
        // within 64 bits.
        if (signedCount < 0) {
            skipEntry(QStringLiteral("count ") + QString::number(uint32_t(signedCount)) + QStringLiteral(" too large"));
            continue;
        }
        const uint64_t n = uint64_t(signedCount);
        // An unknown type with a count of 0 takes no bytes, so it is still stored, with an empty
        // list.
        if (size == 0) {
            if (n == 0) {
                store->AddData(key, type, TagValueList());
                in.seek(nextEntry);
                continue;
            }
            skipEntry(QStringLiteral("Unknown Tag Type(") + QString::number(type) + QLatin1Char(')'));
            continue;
        }
        // For example, type 3 with a count of 3 is 6 bytes, which is more than 4, so the field
        // holds an offset. With a count of 2 it is 4 bytes, and the values sit in the field
        // itself.
        const uint64_t byteLength = n * uint64_t(size);
        uint64_t valueAt = in.pos();
        if (byteLength > 4) {
            // Offsets of rational fields with a count of at most 4 are read unsigned. All other
            // offsets are read signed and refused when negative.
            const bool unsignedOffset = (type == 5 || type == 10) && n <= 4;
            const int64_t offset = unsignedOffset ? int64_t(in.u32()) : int64_t(in.i32());
            if (offset < 0) {
                AppendToStringResult(QStringLiteral("### ABORTING ### Tag Offset is negative(") + QString::number(offset)
                                     + QStringLiteral(") for Tag ") + key);
                // A negative offset ends the whole read (true), not only this IFD.
                return true;
            }
            valueAt = uint64_t(offset) + base;
        }
        if (!in.contains(valueAt, byteLength)) {
            skipEntry(QStringLiteral("values outside the data"));
            continue;
        }
        // m_valueBudget is shared by every IFD in the file. Once entries have used it up, a
        // further large entry is skipped even when its bytes lie inside the data.
        if (byteLength > m_valueBudget) {
            skipEntry(QStringLiteral("more values than the file holds"));
            continue;
        }
        m_valueBudget -= byteLength;
        // A separate reader over exactly byteLength bytes, so reading the values never moves `in`.
        ByteReader values(in.data() + valueAt, size_t(byteLength), in.order());
        TagValueList list;
        if (size > 1)
            list.reserve(qsizetype(n));
        switch (type) {
        case 1: case 6: case 7: list.append(TagValue(values.bytes(size_t(n)))); break;
        case 2: list.append(TagValue(asciiText(values.bytes(size_t(n))))); break;
        // Short and signed short values are widened to 32 bits, so every integer type ends up in
        // one of two value kinds.
        case 3: for (uint64_t v = 0; v < n; ++v) list.append(TagValue(uint32_t(values.u16()))); break;
        case 4: case 11: case 13: for (uint64_t v = 0; v < n; ++v) list.append(TagValue(values.u32())); break;
        case 8: for (uint64_t v = 0; v < n; ++v) list.append(TagValue(int32_t(values.i16()))); break;
        case 9: for (uint64_t v = 0; v < n; ++v) list.append(TagValue(values.i32())); break;
        case 5:
            for (uint64_t v = 0; v < n; ++v) {
                const uint32_t num = values.u32();
                list.append(TagValue(makeRational(num, values.u32(), false)));
            }
            break;
        case 10:
            for (uint64_t v = 0; v < n; ++v) {
                const int32_t num = values.i32();
                list.append(TagValue(makeRational(num, values.i32(), true)));
            }
            break;
        case 12: for (uint64_t v = 0; v < n; ++v) list.append(TagValue(values.f64())); break;
        }
        // Inline values leave `in` at the value field, and offset values leave it after the field.
        // Seeking here puts both cases at the next entry.
        in.seek(nextEntry);

        // Finds whether the tag is one of the four pointer tags, compared without regard to case
        // because ReadAsHex gives text.
        int pointer = -1;
        for (int p = 0; p < 4; ++p)
            if (key.compare(QLatin1String(kindOf(pointerTypes[p]).pointerTag), Qt::CaseInsensitive) == 0)
                pointer = p;
        if (pointer >= 0) {
            const BlockKind &target = kindOf(pointerTypes[pointer]);
            // A pointer to the block's own kind stops the entry loop. The next link and the
            // pointers already found are still followed below.
            if (pointerTypes[pointer] == blockType) {
                AppendToStringResult(QString::fromLatin1(target.selfReference));
                break;
            }
            if (list.isEmpty())
                continue;
            // Only the first value of a pointer tag is used. An offset of 0 means "not present" in
            // the loop that follows the pointers.
            pointers[pointer] = uint64_t(list.first().toInt());
            AppendToStringResult(QString::fromLatin1(target.pointerLabel) + list.first().toText());
        } else if (key.compare(QLatin1String("83BB"), Qt::CaseInsensitive) == 0) {
            IPTCData = std::make_shared<IPTCDataObject>();
            IPTCData->parent = this;
            // IPTC bytes are read from valueAt, and the store gets a new IPTCDataObject each time
            // this tag appears.
            ByteReader record(in.data() + valueAt, size_t(byteLength), in.order());
            IPTCData->ReadRawData(ReadDirectIntoMemory(record, qsizetype(byteLength)));
        } else if (key.compare(QLatin1String("8649"), Qt::CaseInsensitive) == 0) {
            // A resource run may hold Exif data of its own; the IFD being read keeps
            // its base and its store.
            const double savedBase = mTIFFHeaderOffSet;
            const auto savedTiff = TIFFData;
            in.seek(size_t(valueAt));
            // ReadPhotoshopBlock walks only up to the end of this tag's values, and it moves `in`,
            // so the seek after it returns to the entry list.
            ReadPhotoshopBlock(in, valueAt + byteLength);
            mTIFFHeaderOffSet = savedBase;
            if (blockType == 0)
                TIFFData = savedTiff;
            in.seek(nextEntry);
        } else if (key.compare(QLatin1String("8773"), Qt::CaseInsensitive) == 0) {
            ColorProfile = std::make_shared<ColorProfileObject>();
            ColorProfile->parent = this;
            ColorProfile->Stored = QStringLiteral("In TIFF Header");
            ColorProfile->RawData = list.isEmpty() ? QByteArray() : list.first().toBytes();
            ColorProfile->ProcessColorProfile();
        } else {
            store->AddData(key, type, list);
            if (!DisableStringReport)
                AppendToStringResult(QStringLiteral("    ") + store->TagName(key) + QStringLiteral(": ")
                                     + store->StringValue(key).left(30) + QStringLiteral(", t") + QString::number(type)
                                     + QLatin1Char('c') + QString::number(list.size()));
        }
        // The loop stops when the data ends, even if the count promised more entries.
        if (in.atEnd())
            break;
    }

    // Only IFD0 follows its next link, and it reads the IFD found there as thumbnail data (type
    // 1).
    if (blockType == 0 && in.contains(linkAt, 4)) {
        // The link is read through a temporary reader, so `in` stays where it is.
        const uint32_t next = ByteReader(in.data(), in.size(), in.order()).u32At(linkAt);
        if (next != 0) {
            AppendToStringResult(QStringLiteral("    !Next Offset: ") + QString::number(next));
            if (in.contains(uint64_t(next) + base, 2)) {
                in.seek(size_t(uint64_t(next) + base));
                if (ReadBlock(in, 1))
                    return true;
            }
        }
    }
    // Pointers are followed in the fixed order EXIF, GPS, Interoperability, SubIFD. Each one
    // starts from the position it names, so the order in which their tags appeared does not
    // matter.
    for (int p = 0; p < 4; ++p) {
        if (pointers[p] == 0)
            continue;
        const uint64_t at = pointers[p] + base;
        if (!in.contains(at, 2)) {
            AppendToStringResult(QStringLiteral("    ### Skipping ") + QString::fromLatin1(kindOf(pointerTypes[p]).label)
                                 + QStringLiteral(": offset outside the data"));
            continue;
        }
        in.seek(size_t(at));
        if (ReadBlock(in, pointerTypes[p]))
            return true;
    }
    return false;
}

void ImageMetaData::ReadPhotoshopBlock(ByteReader &in, uint64_t end)
{
    // One Photoshop store is kept across calls, so resources from several runs gather in it.
    if (!Photoshop)
        Photoshop = std::make_shared<PhotoshopDataObject>();
    const ByteOrder saved = in.order();
    // Resource runs are big-endian whatever order the enclosing data uses. The caller's order is
    // put back on every way out.
    in.setOrder(ByteOrder::Big);
    AppendToStringResult(QStringLiteral("Photoshop Block"));
    if (m_depth >= kMaxDepth) {
        in.setOrder(saved);
        return;
    }
    ++m_depth;
    // The end given by the caller is clipped to the data, so a run cannot claim bytes past the
    // buffer.
    end = qMin<uint64_t>(end, in.size());
    try {
        while (in.pos() < end) {
            in.skip(4); // the signature is not checked
            const QString key = ReadAsHex(in, 2);
            const uint8_t nameLength = in.u8();
            in.skip(nameLength);
            // The length byte and the name together take an even number of bytes. For example, a
            // name length of 0 makes 1 byte, so 1 pad byte follows; a length of 1 makes 2 bytes,
            // so none follows.
            if ((nameLength + 1) % 2)
                in.skip(1);
            const int32_t size = in.i32();
            if (size < 0) {
                AppendToStringResult(QStringLiteral("    ### ABORTING ### resource ") + key + QStringLiteral(" of negative size"));
                break;
            }
            const size_t dataStart = in.pos();
            // A size larger than what remains is cut to what remains, so `data()` never reads past
            // the buffer.
            const size_t taken = qMin<size_t>(size_t(size), in.remaining());
            auto data = [&] { return QByteArray(reinterpret_cast<const char *>(in.data()) + dataStart, qsizetype(taken)); };
            bool stop = false;
            if (key == QLatin1String("040F")) {
                ColorProfile = std::make_shared<ColorProfileObject>();
                ColorProfile->parent = this;
                ColorProfile->Stored = QStringLiteral("In PSD");
                ColorProfile->RawData = data();
                ColorProfile->ProcessColorProfile();
            } else if (key == QLatin1String("040C") || key == QLatin1String("0409")) {
                Thumbnail = std::make_shared<ThumbnailHolder>();
                Thumbnail->Parent = this;
                Thumbnail->PhotoShop4Thumbnail = key == QLatin1String("0409");
                // The first 28 bytes of a thumbnail resource are its header (the layout
                // thumbnailResource writes); the picture bytes follow.
                Thumbnail->setPictureData(taken > 28 ? data().mid(28) : QByteArray());
            } else if (key == QLatin1String("0404")) {
                // IPTC records from several resources gather in one store here, while tag 83BB in
                // ReadBlock starts a new one.
                if (!IPTCData) {
                    IPTCData = std::make_shared<IPTCDataObject>();
                    IPTCData->parent = this;
                }
                ByteReader record(in.data() + dataStart, taken, ByteOrder::Big);
                IPTCData->ReadRawData(ReadDirectIntoMemory(record, qsizetype(taken)));
            } else if (key == QLatin1String("0422")) {
                // Offsets inside this Exif resource count from its own start, so the base moves
                // here. The 8649 handler in ReadBlock restores it afterwards.
                mTIFFHeaderOffSet = double(dataStart);
                ByteReader exif(in.data(), in.size(), ByteOrder::Big);
                exif.seek(dataStart);
                // The byte-order mark selects little-endian for this resource; otherwise it stays
                // big-endian.
                if (taken >= 8 && ReadAsHex(exif, 2) == QLatin1String("4949"))
                    exif.setOrder(ByteOrder::Little);
                if (taken < 8 || ReadAsHex(exif, 2) != QLatin1String("002A")) {
                    ErrorOccured(2, QStringLiteral("Unable to understand the data"));
                    break;
                }
                const uint32_t ifd0 = exif.u32();
                TIFFDataOffset = double(dataStart) + ifd0;
                if (exif.contains(uint64_t(dataStart) + ifd0, 2)) {
                    exif.seek(size_t(uint64_t(dataStart) + ifd0));
                    // A true result ends this run as well, through `stop`.
                    stop = ReadBlock(exif, 0);
                }
            } else {
                Photoshop->AddData(key, 0, TagValue(data()));
            }
            if (stop)
                break;
            if (!DisableStringReport) {
                // Only resources that went to the Photoshop store are shown; the value shown is
                // the one the store reports for the key's value count.
                const TagValue shown = Photoshop->hasKey(key) ? Photoshop->Value(key, Photoshop->ValueCount(key)) : TagValue();
                AppendToStringResult(QStringLiteral("    ") + Photoshop->TagName(key) + QStringLiteral(": ")
                                     + (shown.isNil() ? QString() : Photoshop->StringValue(key, shown).left(30)));
            }
            // Data sizes are padded to even. For example, size 5 at dataStart 100 gives the next
            // resource at 106.
            const uint64_t next = uint64_t(dataStart) + uint64_t(size) + uint64_t(size % 2);
            if (next >= in.size())
                break;
            in.seek(size_t(next));
        }
    } catch (const ByteReaderError &) {
        // A block cut by the end of the data: the blocks before it stand.
    }
    // A ByteReaderError lands here as well, so depth and byte order are restored whichever way the
    // loop ends.
    --m_depth;
    in.setOrder(saved);
}
