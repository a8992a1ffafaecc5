#pragma once

#include "platform/FolderItem.h"
#include "platform/Picture.h"
#include "sets/DictValue.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

// The photo library's albums as batch inputs. The album data file is read on a
// worker thread; the outcome reaches this object's thread by queued signals, so
// every member below is used on that thread only. Failures are kept as a text and
// announced by ErrorOccured; nothing is shown here.
class iPhotoClass : public QObject {
    Q_OBJECT
public:
    enum State { kNotRead = 0, kReading = 1, kRead = 2, kFailed = 3 };

    explicit iPhotoClass(QObject *parent = nullptr);
    ~iPhotoClass() override;   // stops a read under way and waits for it

    // The folder holding the album data of the last successful read; none otherwise.
    FolderItem Library;

    // Starts a read of the file, or of the user's library when none is given. A
    // call while a read is under way is ignored.
    void ReadiPhotoLibrary(const FolderItem &file = FolderItem());
    bool isReading() const;
    // The album data file: the first entry of the recent-libraries setting, else the
    // first existing of the usual places in the home folder.
    static FolderItem UsersiPhotoLibrary();
    static constexpr const char *kPreferencesDomain = "iApps";
    static constexpr const char *kRecentDatabasesKey = "iPhotoRecentDatabases";

    // The item at an absolute path, each component looked up as it stands; an
    // empty, "." or ".." component, or one that does not exist, gives none.
    FolderItem UnixPathtofolderitem(const QString &path);

    bool Error() const { return !IntErrorMessage.isEmpty(); }
    QString ErrorMessage() const { return IntErrorMessage; }
    int Status() const { return IntStatus.load(); }

    QString iPhotoVersion() const;
    CollectionPtr AlbumList() const;
    DictionaryPtr KeywordList() const;
    DictionaryPtr ItemList() const;

    QString AlbumName(const DictionaryPtr &album) const;
    int32_t AlbumID(const DictionaryPtr &album) const;
    qint64 AlbumItemCount(const DictionaryPtr &album) const;
    QString AlbumType(const DictionaryPtr &album) const;
    // Item key to item, for every entry of the album's key list found in the item list.
    DictionaryPtr AlbumItems(const DictionaryPtr &album);
    DictionaryPtr Album(int32_t id);
    DictionaryPtr Item(int32_t id);

    QString ItemType(const DictionaryPtr &item) const;
    QString ItemName(const DictionaryPtr &item) const;
    QString ItemComment(const DictionaryPtr &item) const;
    int32_t ItemRating(const DictionaryPtr &item) const;
    QDateTime ItemDate(const DictionaryPtr &item) const;   // invalid when the item has none
    // The item's image file when it exists and may be read; none otherwise, with the reason.
    FolderItem ItemFile(const DictionaryPtr &item, bool flag = false);
    Picture ItemThumbnail(const DictionaryPtr &item);      // null picture on failure
    bool HasLibraryBeenUpdated() const;

Q_SIGNALS:
    void ErrorOccured(const QString &text);
    void StartedToReadLibrary();
    void FinishedReadingLibrary();

private:
    struct ReadResult;
    static ReadResult readAlbumData(const FolderItem &file, const std::atomic<bool> *cancel);
    void finishRead(const ReadResult &result);
    void IntError(const QString &text);
    // The item at the path when it exists and may be read; else none, with the reason.
    FolderItem readableItem(const QString &path, const QString &caption, const QString &pathKind, const QString &subject);
    DictValue top(const QString &key) const;

    QString IntErrorMessage;
    DictionaryPtr iPhotoData;
    QDateTime LastCheckDate;
    FolderItem TempLibrary;
    std::atomic<int> IntStatus{kNotRead};
    bool m_reading = false;
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<QThread> m_thread;
};
