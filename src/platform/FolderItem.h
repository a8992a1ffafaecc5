#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A reference to a file or folder by absolute path; it may name an item that
// does not exist. A default-made reference is none. Operations that change the
// disk keep the outcome in lastErrorCode(), as the rest of the program expects
// (0 none, 100 destination missing, 101 not found, 102 access denied, 103 out of
// memory, 104 in use, 105 invalid name, negative: other). Renames and moves never
// replace an existing item.
class FolderItem {
public:
    enum ErrorCode {
        NoError = 0,
        DestDoesNotExist = 100,
        FileNotFound = 101,
        AccessDenied = 102,
        NotEnoughMemory = 103,
        FileInUse = 104,
        InvalidName = 105,
        AlreadyExists = -48,
        IOError = -36,
    };

    FolderItem() = default;
    explicit FolderItem(const QString &path);

    // The persistent form: the absolute path in UTF-8.
    QByteArray saveInfo() const;
    static FolderItem fromSaveInfo(const QByteArray &info);

    bool isNull() const { return m_path.isEmpty(); }
    explicit operator bool() const { return !isNull(); }
    bool operator==(const FolderItem &other) const { return m_path == other.m_path; }

    QString absolutePath() const { return m_path; }
    QString name() const;
    QString displayName() const;
    QString shellPath() const;          // POSIX path with shell-special characters escaped by "\"
    QString urlPath() const;            // file:// URL text
    FolderItem parent() const;          // none for the root
    FolderItem child(const QString &name) const; // none when the name is not a single component
    bool isRoot() const { return m_path == QLatin1String("/"); }

    bool exists() const;
    bool isDirectory() const;
    bool isReadable() const;
    bool isWritable() const;
    qint64 length() const;              // bytes of a file; 0 for a folder or a missing item
    QList<FolderItem> children() const; // entries of a folder, sorted by name, "." and ".." left out

    QString macType() const;
    QString macCreator() const;
    bool setMacType(const QString &code);
    bool setMacCreator(const QString &code);

    bool createAsFolder();
    bool setName(const QString &newName);          // rename in its folder
    bool moveTo(const FolderItem &destination);    // the destination names the new item itself
    bool remove();                                 // a file or an empty folder

    int lastErrorCode() const { return m_lastError; }
    void setLastErrorCode(int code) { m_lastError = code; }
    static int errorCodeForErrno(int err);

private:
    QString m_path;
    int m_lastError = NoError;
};
