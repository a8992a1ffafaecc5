/*
 * Reads a photo library's album data property list on a worker thread, then answers questions
 * about its albums and items from the loaded dictionary. ReadiPhotoLibrary clears the state, emits
 * StartedToReadLibrary and starts a QThread that runs readAlbumData. The worker's ReadResult is
 * queued back to finishRead on the object's thread, which stores the dictionary, the library
 * folder and the file's modification time. The lookup methods read top-level keys of that
 * dictionary, and several of them clear the error first and then keep only their latest failure
 * through IntError. Item files and thumbnails are found by walking absolute paths one component at
 * a time.
 */
#include "media/iPhotoClass.h"

#include "platform/CFPreferences.h"
#include "media/AlbumDataReader.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QThread>
#include <QTimeZone>
#include <QUrl>

namespace {
// Where a library's album data is usually kept, under the home folder.
constexpr const char *kUsualPlaces[] = {
    "Pictures/iPhoto Library/AlbumData.xml",
};
// HasLibraryBeenUpdated uses this name to rebuild the data file's path, because Library holds the
// folder that contains the file rather than the file itself.
constexpr const char *kAlbumDataName = "AlbumData.xml";

QString noLibraryText()
{
    return QStringLiteral("No iPhoto Library specified and I cannot find one in the users area.");
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

FolderItem fileFromSetting(const QVariant &value)
{
    QString first;
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        const QVariantList list = value.toList();
        if (!list.isEmpty())
            first = list.first().toString();
    } else if (value.canConvert<QString>()) {
        first = value.toString();
    }
    if (first.isEmpty())
        return FolderItem();
    // A plain path has no scheme, so it is not a local-file URL and falls through to the "/" test
    // below.
    const QUrl url(first);
    if (url.isLocalFile())
        return FolderItem(QDir::cleanPath(url.toLocalFile()));
    if (first.startsWith(QLatin1Char('/')))
        return FolderItem(QDir::cleanPath(first));
    return FolderItem();
}
} // namespace

// Carries the worker's outcome to finishRead by value, so the worker never writes the object's
// members.
struct iPhotoClass::ReadResult {
    int status = kReading;
    QString error;
    DictionaryPtr data;
    FolderItem library;
    QDateTime modified;
};

iPhotoClass::iPhotoClass(QObject *parent) : QObject(parent) {}

// Raising the flag that was handed to the reader lets a load under way stop early. The wait must
// finish before the members go, because the worker's lambda captures this.
iPhotoClass::~iPhotoClass()
{
    m_cancel = true;
    if (m_thread)
        m_thread->wait();
}

bool iPhotoClass::isReading() const
{
    return m_reading;
}

// A valid setting decides the answer even when it yields no usable path; the usual places are
// searched only when the setting is absent.
FolderItem iPhotoClass::UsersiPhotoLibrary()
{
    const QVariant setting = CFPreferences::value(QLatin1String(kRecentDatabasesKey), QLatin1String(kPreferencesDomain));
    if (setting.isValid())
        return fileFromSetting(setting);
    for (const char *place : kUsualPlaces) {
        const FolderItem candidate(QDir::home().filePath(QLatin1String(place)));
        if (candidate.exists())
            return candidate;
    }
    return FolderItem();
}

// m_reading is cleared only by finishRead on this thread, so the previous worker has already
// posted its result when the wait below is reached. All state is reset and the start is announced
// before the thread exists, so listeners never see stale data during a read.
void iPhotoClass::ReadiPhotoLibrary(const FolderItem &file)
{
    if (m_reading)
        return;
    if (m_thread)
        m_thread->wait();   // its outcome is in; it is only returning
    m_reading = true;
    TempLibrary = file;
    IntStatus = kReading;
    Q_EMIT StartedToReadLibrary();
    IntError(QString());
    Library = FolderItem();
    iPhotoData.reset();

    // Replacing the pointer deletes the previous QThread, which has already finished. The lambda
    // gets its own copy of the file, so the worker touches no member except m_cancel.
    m_thread.reset(QThread::create([this, file = TempLibrary]() {
        ReadResult result = readAlbumData(file, &m_cancel);
        // The outcome is applied on the object's own thread.
        QMetaObject::invokeMethod(this, [this, result]() { finishRead(result); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

// Runs on the worker thread and uses only its arguments. A null file falls back to the user's
// library. A missing file fills in only the error text. A failed load, or a list without albums,
// gives kFailed and still keeps the partly filled dictionary. Success gives kRead, the parent
// folder and the file's time.
iPhotoClass::ReadResult iPhotoClass::readAlbumData(const FolderItem &given, const std::atomic<bool> *cancel)
{
    ReadResult result;
    const FolderItem file = given.isNull() ? UsersiPhotoLibrary() : given;
    if (file.isNull() || !file.exists()) {
        result.error = noLibraryText();
        return result;
    }
    auto data = Dictionary::create();
    if (!AlbumDataReader::load(*data, file, cancel)) {
        result.status = kFailed;
        result.error = QStringLiteral("An Error occured while reading the Album Data from the iPhoto Library: ") + file.absolutePath();
        result.data = data;
        return result;
    }
    // A property list without an album list is some other document.
    if (!data->Value(QStringLiteral("List Of Albums")).collection()) {
        result.status = kFailed;
        result.error = QStringLiteral("The specified iPhoto Library (") + file.shellPath() + QStringLiteral(") doesn't appear ")
                       + QStringLiteral("to be an iPhoto Library.");
        result.data = data;
        return result;
    }
    result.status = kRead;
    result.data = data;
    // For ".../iPhoto Library/AlbumData.xml" the library is ".../iPhoto Library".
    result.library = file.parent();
    result.modified = QFileInfo(file.absolutePath()).lastModified();
    return result;
}

// The data is stored even after a failure, so lookups can see a partial dictionary. Library and
// LastCheckDate change only on success, and Library was cleared when the read started. The error
// is set before FinishedReadingLibrary, so a handler of that signal already sees ErrorMessage.
void iPhotoClass::finishRead(const ReadResult &result)
{
    m_reading = false;
    iPhotoData = result.data;
    if (result.status == kRead) {
        Library = result.library;
        LastCheckDate = result.modified;
    }
    IntStatus = result.status;
    IntError(result.error);
    Q_EMIT FinishedReadingLibrary();
}

// Empty text clears the message without a signal. Any other text replaces the message and emits
// it, so Error() reflects only the last call.
void iPhotoClass::IntError(const QString &text)
{
    IntErrorMessage = text;
    if (!text.isEmpty())
        Q_EMIT ErrorOccured(text);
}

// One leading slash is dropped, then each field is looked up from the root. "/a/b.jpg" walks "/"
// to "a" to "b.jpg". "//a", a trailing slash or an empty path yields an empty field and fails. The
// error text shows the path without its leading slash.
FolderItem iPhotoClass::UnixPathtofolderitem(const QString &path)
{
    const QString walked = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    FolderItem item(QStringLiteral("/"));
    for (const QString &field : walked.split(QLatin1Char('/'))) {
        // Components are taken as they stand: nothing may climb out or be skipped.
        const bool literal = !field.isEmpty() && field != QLatin1String(".") && field != QLatin1String("..");
        const FolderItem next = literal ? item.child(field) : FolderItem();
        if (next.isNull() || !next.exists()) {
            IntError(QStringLiteral("filepath is invalid: ") + walked);
            return FolderItem();
        }
        item = next;
    }
    return item;
}

// With no data loaded, every accessor built on this gets an empty DictValue and returns whatever
// that converts to.
DictValue iPhotoClass::top(const QString &key) const
{
    return iPhotoData ? iPhotoData->Value(key) : DictValue();
}

QString iPhotoClass::iPhotoVersion() const
{
    return top(QStringLiteral("Application Version")).toString();
}

CollectionPtr iPhotoClass::AlbumList() const
{
    return top(QStringLiteral("List Of Albums")).collection();
}

DictionaryPtr iPhotoClass::KeywordList() const
{
    return top(QStringLiteral("List of Keywords")).dictionary();
}

DictionaryPtr iPhotoClass::ItemList() const
{
    return top(QStringLiteral("Master Image List")).dictionary();
}

namespace {
// Gives the same null guard to per-album and per-item fields.
DictValue field(const DictionaryPtr &d, const char *key)
{
    return d ? d->Value(QLatin1String(key)) : DictValue();
}
} // namespace

QString iPhotoClass::AlbumName(const DictionaryPtr &album) const { return field(album, "AlbumName").toString(); }
int32_t iPhotoClass::AlbumID(const DictionaryPtr &album) const { return field(album, "AlbumId").toInteger(); }
qint64 iPhotoClass::AlbumItemCount(const DictionaryPtr &album) const { return field(album, "PhotoCount").toInt64(); }
QString iPhotoClass::AlbumType(const DictionaryPtr &album) const { return field(album, "Album Type").toString(); }
QString iPhotoClass::ItemType(const DictionaryPtr &item) const { return field(item, "MediaType").toString(); }
QString iPhotoClass::ItemName(const DictionaryPtr &item) const { return field(item, "Caption").toString(); }
QString iPhotoClass::ItemComment(const DictionaryPtr &item) const { return field(item, "Comment").toString(); }
int32_t iPhotoClass::ItemRating(const DictionaryPtr &item) const { return field(item, "Rating").toInteger(); }

// For example, 86400.5 gives one day and 500 ms after the origin. The product is cut to whole
// milliseconds by the integer cast.
QDateTime iPhotoClass::ItemDate(const DictionaryPtr &item) const
{
    if (!item || !item->HasKey(QStringLiteral("DateAsTimerInterval")))
        return QDateTime();
    const double seconds = item->Value(QStringLiteral("DateAsTimerInterval")).toDouble();
    // Item dates count seconds from the start of 2001, UTC.
    const QDateTime origin(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return origin.addMSecs(qint64(seconds * 1000.0));
}

// The scan is linear, and the first album whose AlbumID matches wins. An entry that is not a
// dictionary, or has no AlbumID, records an error and the scan goes on, so a later match can be
// returned while that error is still set. No match returns null without adding an error.
DictionaryPtr iPhotoClass::Album(int32_t id)
{
    IntError(QString());
    const CollectionPtr albums = AlbumList();
    if (!albums)
        return nullptr;
    for (const DictValue &entry : albums->items()) {
        const DictionaryPtr album = entry.dictionary();
        if (!album || !album->HasKey(QStringLiteral("AlbumID"))) {
            IntError(QStringLiteral("No AlbumID defined in the Album (Album)."));
            continue;
        }
        if (album->Value(QStringLiteral("AlbumID")).toInteger() == id)
            return album;
    }
    return nullptr;
}

// The result is never null: a null album or a missing KeyList gives an empty dictionary. Keys
// missing from the item list are skipped, and the message names only the last of them. A key
// listed twice fills the same entry again.
DictionaryPtr iPhotoClass::AlbumItems(const DictionaryPtr &album)
{
    IntError(QString());
    auto result = Dictionary::create();
    if (!album)
        return result;
    const CollectionPtr keys = album->Value(QStringLiteral("KeyList")).collection();
    if (!keys) {
        IntError(QStringLiteral("No KeyList defined in the album (AlbumItems)"));
        return result;
    }
    for (const DictValue &entry : keys->items()) {
        const QString key = entry.toString();
        const DictionaryPtr items = ItemList();
        if (items && items->HasKey(key))
            result->setValue(key, items->Value(key));
        else
            IntError(QStringLiteral("No item with the ID ") + key + QStringLiteral(" in the Master Image List (AlbumItems)"));
    }
    return result;
}

// Items are keyed by the decimal id, so 42 is looked up as "42".
DictionaryPtr iPhotoClass::Item(int32_t id)
{
    IntError(QString());
    const DictionaryPtr items = ItemList();
    if (!items)
        return nullptr;
    const QString key = QString::number(id);
    if (items->HasKey(key))
        return items->Value(key).dictionary();
    IntError(QStringLiteral("No item with the ID ") + key + QStringLiteral(" in the Master Image List (iTem)."));
    return nullptr;
}

// The checks run in order and the first failure decides the message. When path resolution fails,
// its own "filepath is invalid" message is replaced by the one set here.
FolderItem iPhotoClass::readableItem(const QString &path, const QString &caption, const QString &pathKind,
                                     const QString &subject)
{
    const FolderItem file = UnixPathtofolderitem(path);
    if (file.isNull()) {
        IntError(QStringLiteral("Unable to resolve the ") + pathKind + QStringLiteral(" for ") + quoted(caption)
                 + QStringLiteral(". Path=") + path);
        return FolderItem();
    }
    if (!file.exists()) {
        IntError(subject + quoted(caption) + QStringLiteral(" doesn't exist. Path=") + path);
        return FolderItem();
    }
    if (!file.isReadable()) {
        IntError(subject + quoted(caption) + QStringLiteral(" exists, but you do not have enough permissions to read it. Path=")
                 + path);
        return FolderItem();
    }
    return file;
}

// The caption only names the item in messages. The path check and its messages come from
// readableItem.
FolderItem iPhotoClass::ItemFile(const DictionaryPtr &item, bool)
{
    IntError(QString());
    if (!item)
        return FolderItem();
    const QString caption = field(item, "caption").toString();
    if (!item->HasKey(QStringLiteral("ImagePath"))) {
        IntError(QStringLiteral("No ImagePath tag for ") + caption);
        return FolderItem();
    }
    return readableItem(item->Value(QStringLiteral("ImagePath")).toString(), caption, QStringLiteral("file path"),
                        QStringLiteral("The file for "));
}

// QImageReader works out the format from the file. A file that resolves and is readable but does
// not decode gets its own message.
Picture iPhotoClass::ItemThumbnail(const DictionaryPtr &item)
{
    IntError(QString());
    if (!item) {
        IntError(QStringLiteral("No Item to set thumbnail from (ItemThumbnail)"));
        return Picture();
    }
    const QString caption = field(item, "caption").toString();
    if (!item->HasKey(QStringLiteral("ThumbPath"))) {
        IntError(QStringLiteral("No ThumbPath tag for ") + caption + QStringLiteral(" (ItemThumbnail)"));
        return Picture();
    }
    const QString path = item->Value(QStringLiteral("ThumbPath")).toString();
    const FolderItem file = readableItem(path, caption, QStringLiteral("thumbnail path"), QStringLiteral("Thumbnail image for "));
    if (file.isNull())
        return Picture();
    QImageReader reader(file.absolutePath());
    const QImage image = reader.read();
    if (image.isNull()) {
        IntError(QStringLiteral("Thumbnail image for ") + quoted(caption) + QStringLiteral(" exists, but it couldn't be read. Path=") + path);
        return Picture();
    }
    return Picture(image);
}

// Returns false until a read has succeeded. Any difference from the recorded time, earlier or
// later, counts as an update.
bool iPhotoClass::HasLibraryBeenUpdated() const
{
    if (Library.isNull() || !iPhotoData)
        return false;
    const QFileInfo file(Library.child(QLatin1String(kAlbumDataName)).absolutePath());
    // A file that has gone is a change too.
    return !file.exists() || file.lastModified() != LastCheckDate;
}
