#include "sets/BinaryDictionary.h"

#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// The type byte of each kind of value.
struct TypeCodeRow {
    DictValue::Kind kind;
    uint8_t code;
};
constexpr TypeCodeRow kTypeCodes[] = {
    {DictValue::Kind::Nil, 0},
    {DictValue::Kind::Integer, 2},
    {DictValue::Kind::Int64, 3},
    {DictValue::Kind::Single, 4},
    {DictValue::Kind::Double, 5},
    {DictValue::Kind::Currency, 6},
    {DictValue::Kind::Date, 7},
    {DictValue::Kind::String, 8},
    {DictValue::Kind::Boolean, 11},
    {DictValue::Kind::Dictionary, 18},
    {DictValue::Kind::Collection, 20},
    {DictValue::Kind::FileReference, 22},
    {DictValue::Kind::Color, 23},
    // Kinds the format does not store are written as no value.
    {DictValue::Kind::MemoryBlock, 0},
    {DictValue::Kind::Object, 0},
};

constexpr uint8_t codeOf(DictValue::Kind kind)
{
    for (const auto &row : kTypeCodes)
        if (row.kind == kind) return row.code;
    return 0;
}

// Read only: colours of older files, one byte per component.
constexpr uint8_t kColor8Code = 16;

class Writer {
public:
    ByteWriter out{ByteOrder::Little};

    void entry(const QString &key, const DictValue &value)
    {
        const QByteArray k = key.toUtf8();
        out.u32(uint32_t(k.size()));
        out.append(k);
        payload(value);
    }

private:
    // Dictionaries already started, by identity: a second meeting writes an empty
    // one, which also ends a dictionary that contains itself.
    std::unordered_set<const Dictionary *> m_processed;
    // Collections on the current path, so one that contains itself ends too.
    std::unordered_set<const Collection *> m_openCollections;

    void payload(const DictValue &v)
    {
        const uint8_t code = codeOf(v.kind());
        out.u8(code);
        switch (v.kind()) {
        case DictValue::Kind::Integer: out.u32(uint32_t(v.toInteger())); break;
        case DictValue::Kind::Int64: out.u32(uint32_t(uint64_t(v.toInt64()))); break;
        case DictValue::Kind::Single: {
            const float f = v.singleValue();
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            out.u32(bits);
            break;
        }
        case DictValue::Kind::Double: out.f64(v.toDouble()); break;
        case DictValue::Kind::Currency: out.u64(uint64_t(v.currency().value)); break;
        case DictValue::Kind::Date: date(v.toDate()); break;
        case DictValue::Kind::String: {
            const QByteArray s = v.toBytes();
            out.u32(uint32_t(s.size()));
            out.append(s);
            break;
        }
        case DictValue::Kind::Boolean: out.u8(v.toBoolean() ? 1 : 0); break;
        case DictValue::Kind::Color: {
            const QColor c = v.toColor();
            out.u16(uint16_t(c.red()));
            out.u16(uint16_t(c.green()));
            out.u16(uint16_t(c.blue()));
            break;
        }
        case DictValue::Kind::FileReference: {
            const QByteArray s = v.fileReference()->saveInfo();
            out.u32(uint32_t(s.size()));
            out.append(s);
            break;
        }
        case DictValue::Kind::Dictionary: {
            const DictionaryPtr d = v.dictionary();
            if (!m_processed.insert(d.get()).second) {
                out.u32(0);
                break;
            }
            out.u32(uint32_t(d->Count()));
            for (int i = 0; i < d->Count(); ++i) entry(d->Key(i), d->ValueAt(i));
            break;
        }
        case DictValue::Kind::Collection: {
            const CollectionPtr c = v.collection();
            if (!m_openCollections.insert(c.get()).second) {
                out.u32(0);
                break;
            }
            out.u32(uint32_t(c->Count()));
            for (const auto &item : c->items()) entry(QString(), item);
            m_openCollections.erase(c.get());
            break;
        }
        default: break;   // no value: the type byte says it all
        }
    }

    void date(const QDateTime &when)
    {
        const QDateTime d = when.isValid() ? when.toLocalTime() : QDateTime(QDate(1904, 1, 1), QTime(0, 0));
        // The year is split in base 255 on both sides of the format.
        const int year = std::clamp(d.date().year(), 0, 255 * 255 + 254);
        out.u8(uint8_t(year / 255));
        out.u8(uint8_t(year % 255));
        out.u8(uint8_t(d.date().month()));
        out.u8(uint8_t(d.date().day()));
        out.u8(uint8_t(d.time().hour()));
        out.u8(uint8_t(d.time().minute()));
        out.u8(uint8_t(d.time().second()));
    }
};

class Reader {
public:
    explicit Reader(ByteReader &in) : m_in(in) {}

    DictionaryPtr dictionary(int32_t count, int depth)
    {
        checkCount(count);
        auto d = Dictionary::create();
        for (int32_t i = 0; i < count; ++i) {
            const QString key = this->key();
            d->setValue(key, value(depth));
        }
        return d;
    }

    CollectionPtr collection(int32_t count, int depth)
    {
        checkCount(count);
        auto c = Collection::create();
        for (int32_t i = 0; i < count; ++i) {
            key();   // collections keep no keys
            c->Add(value(depth));
        }
        return c;
    }

private:
    ByteReader &m_in;

    // Every entry takes at least five bytes, so a count the data cannot hold is damage.
    void checkCount(int32_t count)
    {
        if (count < 0 || uint64_t(count) * 5 > m_in.remaining())
            throw ByteReaderError("an entry count of " + std::to_string(count) + " does not fit the data");
    }

    QByteArray lengthAndBytes()
    {
        const int32_t n = m_in.i32();
        if (n < 0) throw ByteReaderError("a negative length");
        return m_in.bytes(size_t(n));
    }

    QString key() { return QString::fromUtf8(lengthAndBytes()); }

    DictValue value(int depth)
    {
        if (depth >= BinaryDictionary::kMaxDepth) throw ByteReaderError("nesting too deep");
        const uint8_t code = m_in.u8();
        switch (code) {
        case 0: return DictValue();
        case 2: case 3: return DictValue(int(m_in.i32()));
        case 4: return DictValue(double(m_in.f32()));
        case 5: return DictValue(m_in.f64());
        case 6: return DictValue(Currency{int64_t(m_in.u64())});
        case 7: {
            const int hi = m_in.u8(), lo = m_in.u8();
            const int month = m_in.u8(), day = m_in.u8(), hour = m_in.u8(), minute = m_in.u8(), second = m_in.u8();
            const QDateTime d(QDate(255 * hi + lo, month, day), QTime(hour, minute, second));
            return d.isValid() ? DictValue(d) : DictValue();
        }
        case 11: return DictValue(m_in.u8() != 0);
        case kColor8Code: {
            const int r = m_in.u8(), g = m_in.u8(), b = m_in.u8();
            return DictValue(QColor(r, g, b));
        }
        case 23: {
            const int r = m_in.i16(), g = m_in.i16(), b = m_in.i16();
            return DictValue(QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)));
        }
        case 18: return DictValue(dictionary(m_in.i32(), depth + 1));
        case 20: return DictValue(collection(m_in.i32(), depth + 1));
        case 22: return DictValue(FolderItem::fromSaveInfo(lengthAndBytes()));
        default: return DictValue::fromBytes(lengthAndBytes());   // 8 and any code unknown
        }
    }
};

} // namespace

QByteArray BinaryDictionary::BinaryStringFromDictionary(const DictionaryPtr &data)
{
    Writer w;
    w.entry(QStringLiteral("Root"), DictValue(data));
    return QByteArray(kMagic, 8) + w.out.bytes();
}

DictionaryPtr BinaryDictionary::BinaryDictionaryFromString(const QByteArray &bytes, QString *error)
{
    if (bytes.size() < 8 || !bytes.startsWith(QByteArray(kMagic, 8))) {
        if (error) *error = QStringLiteral("not a binary dictionary (no magic)");
        return nullptr;
    }
    ByteReader in(bytes, ByteOrder::Little);
    in.skip(8);
    try {
        Reader reader(in);
        const DictionaryPtr top = reader.dictionary(1, 0);
        if (!top->HasKey(QStringLiteral("Root"))) {
            if (error) *error = QStringLiteral("the first entry is not \"Root\"");
            return nullptr;
        }
        DictionaryPtr root = top->Value(QStringLiteral("Root")).dictionary();
        if (!root && error) *error = QStringLiteral("\"Root\" holds no dictionary");
        return root;
    } catch (const ByteReaderError &e) {
        if (error) *error = QStringLiteral("damaged binary dictionary: ") + QString::fromStdString(e.what());
        return nullptr;
    }
}

DictionaryPtr BinaryDictionary::OpenAsBinaryDictionary(const FolderItem &item, QString *error)
{
    DebugPoint dp("BinaryDictionary", "OpenAsBinaryDictionary");
    QFile f(item.absolutePath());
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return nullptr;
    }
    if (f.size() > kMaxFileSize) {
        if (error) *error = QStringLiteral("the file is too large to be a binary dictionary");
        return nullptr;
    }
    // Bounded by the size checked above; the file may still grow, so never read past the cap.
    const QByteArray bytes = f.read(qMin<qint64>(f.size(), kMaxFileSize));
    return BinaryDictionaryFromString(bytes, error);
}

bool BinaryDictionary::SaveAsBinaryDictionary(const FolderItem &item, const DictionaryPtr &data,
                                              const SetsServices::MacCodes *fileType, QString *error)
{
    DebugPoint dp("BinaryDictionary", "SaveAsBinaryDictionary");
    const QString file = item.absolutePath();
    const QByteArray bytes = BinaryStringFromDictionary(data);
    // A replaced file keeps its codes; the rename would otherwise drop them.
    const bool existed = QFileInfo::exists(file);
    const SetsServices::MacCodes codes = existed ? SetsServices::macCodes(file)
                                                 : (fileType ? *fileType : SetsServices::MacCodes{QStringLiteral("????"), QString()});
    QString reason;
    if (!SafeFile::writeBytes(file, bytes, &reason)) {
        ErrorReporter::LogItem(QStringLiteral("BinaryDictionary: cannot write ") + file + QStringLiteral(": ") + reason);
        if (error)
            *error = reason;
        else
            SetsServices::alert(Localized("BinaryDictionary.kWriteFailed", QStringLiteral("Writing to Binary File failed")));
        return false;
    }
    SetsServices::setMacCodes(file, codes);
    return true;
}
