#include "sets/SetsServices.h"

#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/PartsOfQRX.h"
#include "platform/Dialogs.h"
#include "platform/UserFolders.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace SetsServices {

FolderItem watermarkSetFolder()
{
    return PartsOfQRX::WatermarkSetFolder();
}

QString preferencesFolder()
{
    const QString folder = UserFolders::preferences();
    QDir().mkpath(folder);
    return folder;
}

QString folderitemSave(const FolderItem &item)
{
    return PartsOfQRX::FolderitemSave(item);
}

FolderItem folderitemLoad(const QString &text)
{
    return PartsOfQRX::FolderitemLoad(text);
}

double applicationVersion()
{
    return PartsOfQRX::ApplicationVersion();
}

QString generateUniqueFileID()
{
    return PartsOfQRX::BFModGenerateUniqueFileID();
}

QString userName()
{
    if (const passwd *pw = ::getpwuid(::getuid())) {
        const QString full = QString::fromLocal8Bit(pw->pw_gecos).section(u',', 0, 0).trimmed();
        return full.isEmpty() ? QString::fromLocal8Bit(pw->pw_name) : full;
    }
    return qEnvironmentVariable("USER");
}

bool moveToTrash(const FolderItem &item)
{
    FolderItem moving = item;
    FolderitemExtensions::MoveToTrash(moving);
    return moving.lastErrorCode() == FolderItem::NoError;
}

void alert(const QString &message)
{
    ErrorReporter::LogItem(message);
    MessageDialogRequest request;
    request.message = message;
    Dialogs::showMessage(request);
}

MacCodes macCodes(const QString &path)
{
    const FolderItem item(path);
    return {item.macType(), item.macCreator()};
}

void setMacCodes(const QString &path, const MacCodes &codes)
{
    FolderItem item(path);
    if (!codes.type.isEmpty()) item.setMacType(codes.type);
    if (!codes.creator.isEmpty()) item.setMacCreator(codes.creator);
}

} // namespace SetsServices
