#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

// Choosing a folder, a file to open or a name to save under.
enum class FileChooserMode { SelectFolder, OpenFile, SaveFile };

struct FileChooserRequest {
    FileChooserMode mode = FileChooserMode::OpenFile;
    QString title;
    QString prompt;
    QString initialFolder;             // absolute path, empty for the platform's choice
    QString suggestedName;             // SaveFile only
    QStringList nameFilters;           // e.g. "Images (*.jpg *.png)"; empty: every file
    QPointer<QObject> parentWindow;    // a window shows it as a sheet
};

// What puts the chooser on the screen. Always called on the GUI thread.
// Returns the absolute path chosen, or an empty text when cancelled.
class FileChooserService {
public:
    virtual ~FileChooserService() = default;
    virtual QString choose(const FileChooserRequest &request) = 0;
};

// The registry, callable from any thread like Dialogs. With no service installed
// every chooser is cancelled.
class FileChooser {
public:
    static QString choose(const FileChooserRequest &request);
    static QString selectFolder(const QString &title, const QString &initialFolder = QString(),
                                QObject *parentWindow = nullptr);
    static QString openFile(const QString &title, const QStringList &nameFilters = {},
                            const QString &initialFolder = QString(), QObject *parentWindow = nullptr);
    static QString saveFile(const QString &title, const QString &suggestedName,
                            const QStringList &nameFilters = {}, const QString &initialFolder = QString(),
                            QObject *parentWindow = nullptr);

    static FileChooserService *setService(FileChooserService *service);
    static FileChooserService *service();
};

class ScopedFileChooserService {
public:
    explicit ScopedFileChooserService(FileChooserService *service) : m_previous(FileChooser::setService(service)) {}
    ~ScopedFileChooserService() { FileChooser::setService(m_previous); }
    ScopedFileChooserService(const ScopedFileChooserService &) = delete;
    ScopedFileChooserService &operator=(const ScopedFileChooserService &) = delete;

private:
    FileChooserService *m_previous;
};
