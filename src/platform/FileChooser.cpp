#include "platform/FileChooser.h"

#include "platform/GuiDispatcher.h"

#include <atomic>

namespace {
std::atomic<FileChooserService *> g_service{nullptr};
}

FileChooserService *FileChooser::setService(FileChooserService *service)
{
    return g_service.exchange(service);
}

FileChooserService *FileChooser::service()
{
    return g_service.load();
}

QString FileChooser::choose(const FileChooserRequest &request)
{
    QString chosen;
    GuiDispatcher::runBlocking([&] {
        if (FileChooserService *service = g_service.load())
            chosen = service->choose(request);
    });
    return chosen;
}

QString FileChooser::selectFolder(const QString &title, const QString &initialFolder, QObject *parentWindow)
{
    FileChooserRequest request;
    request.mode = FileChooserMode::SelectFolder;
    request.title = title;
    request.initialFolder = initialFolder;
    request.parentWindow = parentWindow;
    return choose(request);
}

QString FileChooser::openFile(const QString &title, const QStringList &nameFilters, const QString &initialFolder,
                              QObject *parentWindow)
{
    FileChooserRequest request;
    request.mode = FileChooserMode::OpenFile;
    request.title = title;
    request.nameFilters = nameFilters;
    request.initialFolder = initialFolder;
    request.parentWindow = parentWindow;
    return choose(request);
}

QString FileChooser::saveFile(const QString &title, const QString &suggestedName, const QStringList &nameFilters,
                              const QString &initialFolder, QObject *parentWindow)
{
    FileChooserRequest request;
    request.mode = FileChooserMode::SaveFile;
    request.title = title;
    request.suggestedName = suggestedName;
    request.nameFilters = nameFilters;
    request.initialFolder = initialFolder;
    request.parentWindow = parentWindow;
    return choose(request);
}
