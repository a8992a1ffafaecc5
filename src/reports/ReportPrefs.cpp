#include "reports/ReportPrefs.h"

#include "core/ByteReader.h"
#include "core/SafeFile.h"
#include "platform/UserFolders.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace {

enum Tag : quint8 {
    kNil = 0,
    kInt32 = 2,
    kInt64 = 3,
    kDouble = 5,
    kDate = 7,
    kString = 8,
    kObject = 9,
    kBoolean = 11,
    kColor = 16,
};

constexpr qint64 kMaxFileSize = 1 << 20;

// Dates count seconds from the start of 1904, as the framework's dates did;
// read unsigned, four bytes reach into 2040.
const QDateTime &epoch()
{
    static const QDateTime e(QDate(1904, 1, 1), QTime(0, 0), QTimeZone::utc());
    return e;
}

// The UTF-8 bytes, cut at a character boundary to what a 16-bit length can hold.
QByteArray boundedUtf8(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= 0xFFFF)
        return bytes;
    qsizetype end = 0xFFFF;
    while (end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

void writeString(ByteWriter &w, const QString &text)
{
    const QByteArray bytes = boundedUtf8(text);
    w.u16(quint16(bytes.size()));
    w.append(bytes);
}

void writeItem(ByteWriter &w, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        w.u8(kInt32);
        w.u32(quint32(value.toInt()));
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        w.u8(kInt64);
        w.u64(value.toULongLong());
        break;
    case QMetaType::Double:
        w.u8(kDouble);
        w.f64(value.toDouble());
        break;
    case QMetaType::QDateTime:
        w.u8(kDate);
        // Held to what four bytes count from the epoch on.
        w.u32(quint32(std::clamp<qint64>(epoch().secsTo(value.toDateTime()), 0, 0xFFFFFFFF)));
        break;
    case QMetaType::QString:
        w.u8(kString);
        writeString(w, value.toString());
        break;
    case QMetaType::Bool:
        w.u8(kBoolean);
        w.u8(value.toBool() ? 1 : 0);
        break;
    case QMetaType::QColor: {
        const QColor c = value.value<QColor>();
        w.u8(kColor);
        w.u8(quint8(c.red()));
        w.u8(quint8(c.green()));
        w.u8(quint8(c.blue()));
        break;
    }
    default:
        // A kind the file has no payload for is its tag alone.
        w.u8(value.isValid() ? kObject : kNil);
        break;
    }
}

QVariant readItem(ByteReader &r)
{
    switch (r.u8()) {
    case kInt32: return QVariant(r.i32());
    case kInt64: return QVariant(qulonglong(r.u64()));
    case kDouble: return QVariant(r.f64());
    case kDate: return QVariant(epoch().addSecs(r.u32()));
    case kString: {
        const quint16 length = r.u16();
        return QVariant(QString::fromUtf8(r.bytes(length)));
    }
    case kBoolean: return QVariant(r.u8() != 0);
    case kColor: {
        const int red = r.u8(), green = r.u8(), blue = r.u8();
        return QVariant(QColor(red, green, blue));
    }
    default: return QVariant();
    }
}

bool sameText(const QByteArray &bytes, const QString &expected)
{
    return QString::fromUtf8(bytes).compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace

// ------------------------------------------------------------ PrefsDictionary

void PrefsDictionary::set(const QString &key, const QVariant &value)
{
    const QString folded = key.toCaseFolded();
    const auto it = m_index.constFind(folded);
    if (it != m_index.cend()) {
        m_entries[*it].second = value;
        return;
    }
    m_index.insert(folded, m_entries.size());
    m_entries.append({key, value});
}

bool PrefsDictionary::has(const QString &key) const
{
    return m_index.contains(key.toCaseFolded());
}

QVariant PrefsDictionary::value(const QString &key) const
{
    const auto it = m_index.constFind(key.toCaseFolded());
    return it == m_index.cend() ? QVariant() : m_entries.at(*it).second;
}

// ------------------------------------------------------------ the file

QByteArray ReportPrefs::encode(const PrefsDictionary &prefs, const QString &folderName, const QString &prefsName)
{
    ByteWriter w(ByteOrder::Big);
    w.append("TVBPF", 5);
    w.u8(1);
    w.u8(0);
    writeString(w, folderName);
    writeString(w, prefsName);
    const qsizetype count = std::min<qsizetype>(prefs.count(), 0xFFFF);
    w.u16(quint16(count));
    for (qsizetype i = 0; i < count; ++i) {
        writeItem(w, QVariant(prefs.entries()[i].first));
        writeItem(w, prefs.entries()[i].second);
    }
    return w.bytes();
}

PrefsDictionary ReportPrefs::decode(const QByteArray &bytes, const QString &folderName, const QString &prefsName)
{
    PrefsDictionary prefs;
    try {
        ByteReader r(bytes, ByteOrder::Big);
        if (!sameText(r.bytes(5), QStringLiteral("TVBPF")) || r.u8() != 1 || r.u8() != 0)
            return {};
        if (!sameText(r.bytes(r.u16()), folderName) || !sameText(r.bytes(r.u16()), prefsName))
            return {};
        const quint16 count = r.u16();
        for (quint16 i = 0; i < count; ++i) {
            const QVariant key = readItem(r);
            const QVariant value = readItem(r);
            prefs.set(key.toString(), value);
        }
    } catch (const ByteReaderError &) {
        // A file cut short is as good as none.
        return {};
    }
    return prefs;
}

QString ReportPrefs::filePath(const QString &folderName, const QString &prefsName)
{
    return QDir(UserFolders::preferences()).filePath(folderName + QLatin1Char('/') + prefsName + QStringLiteral(".prefs"));
}

bool ReportPrefs::SavePrefs(const PrefsDictionary &prefs, const QString &folderName, const QString &prefsName, QString *error)
{
    const QString path = filePath(folderName, prefsName);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("The folder could not be created.");
        return false;
    }
    return SafeFile::writeBytes(path, encode(prefs, folderName, prefsName), error);
}

PrefsDictionary ReportPrefs::LoadPrefs(const QString &folderName, const QString &prefsName)
{
    const QString path = filePath(folderName, prefsName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return {};
    return decode(file.read(kMaxFileSize), folderName, prefsName);
}

QString ReportPrefs::SaveErrorMessage(const QString &prefsName)
{
    return prefsName + QStringLiteral(" Preferences Error") + QStringLiteral("\r\r")
           + QStringLiteral("Unable to create/access the prefernces file ") + prefsName + QStringLiteral(".prefs");
}
