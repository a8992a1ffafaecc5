#include "core/PartsOfQRX.h"

#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "platform/ApplicationQuit.h"
#include "platform/Dialogs.h"
#include "platform/UrlOpener.h"
#include "platform/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QUrl>

namespace {
// Found once per run. The lock only keeps threads from racing on first use.
QMutex g_cacheMutex;
FolderItem g_resources;
FolderItem g_setsFolder;

using G = GlobalApplicationSpecificProperties;

// The disk repair program, offered from both folder dialogs when its folder exists.
struct DiskUtilityOffer {
    FolderItem app;
    bool offered = false;
};

DiskUtilityOffer addDiskUtilityOffer(MessageDialogRequest &request)
{
    DiskUtilityOffer offer;
    const FolderItem applications(UserFolders::applications());
    if (!applications.exists())
        return offer;
    const FolderItem utilities = applications.child(QStringLiteral("Utilities"));
    if (!utilities.exists())
        return offer;
    offer.app = utilities.child(QStringLiteral("Disk Utility.app"));
    offer.offered = true;
    QString shown = offer.app.displayName();
    if (shown.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        shown.chop(4); // the file browser hides the application extension
    request.actionCaption = QStringLiteral("Open ") + shown;
    request.cancelCaption = QStringLiteral("Cancel");
    return offer;
}

void showWithDiskUtilityOffer(MessageDialogRequest &request)
{
    const DiskUtilityOffer offer = addDiskUtilityOffer(request);
    const MessageDialogResult result = Dialogs::showMessage(request);
    if (offer.offered && result.button == DialogButton::Action && offer.app.exists())
        UrlOpener::open(QUrl::fromLocalFile(offer.app.absolutePath()));
}

FolderItem formSetsFolderReference()
{
    const QString name = QLatin1String(PartsOfQRX::kSetsFolderName);
    const QString preferences = UserFolders::preferences();
    if (!preferences.isEmpty()) {
        // Our Preferences folder is the application's own; it may not exist yet.
        QDir().mkpath(preferences);
        FolderItem ref = FolderItem(preferences).child(name);
        if (!ref.isNull())
            return ref;
    }
    const QString documents = UserFolders::documents();
    if (!documents.isEmpty())
        if (FolderItem ref = FolderItem(documents).child(name); !ref.isNull())
            return ref;
    // Never the root of the disk: the last place is the user's own home.
    const QString home = UserFolders::home();
    if (!home.isEmpty())
        return FolderItem(home).child(QStringLiteral("Glimmerlay Sets"));
    return FolderItem();
}

void setsFolderFailure()
{
    MessageDialogRequest request;
    request.title = G::ApplicationName();
    request.icon = 2;
    request.message = QStringLiteral("Glimmerlay will have to quit as it is unable to access the Watermark Sets folder.");
    request.explanation =
        QStringLiteral("There is a problem that is preventing Glimmerlay from accessing a very important folder, the "
                       "folder it uses to store watermarks. Please try using \"Disk Utility\" to Repair the Privilages "
                       "or consult the person who manages computer for further assistance, before trying again.");
    showWithDiskUtilityOffer(request);
    ApplicationQuit::request(PartsOfQRX::kFatalExitCode);
}

FolderItem mediaRoot(const QString &kind)
{
    const auto volume = FolderitemExtensions::FindConnectedMedia(kind);
    return volume ? volume->toFolderItem() : FolderItem();
}
} // namespace

FolderItem PartsOfQRX::ResourcesFolder()
{
    {
        QMutexLocker lock(&g_cacheMutex);
        if (g_resources.isNull()) {
            // The application folder holds the executable beside Resources/.
            const QString executable = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
            if (!executable.isEmpty())
                g_resources = FolderItem(executable).parent().child(QStringLiteral("Resources"));
        }
        if (!g_resources.isNull())
            return g_resources;
    }
    MessageDialogRequest request;
    request.message = G::ApplicationName() + QStringLiteral(" is missing its resources and is unable to continue until it can ")
                      + QStringLiteral("access its resources. Clicking \"OK\" will take you to a web page ")
                      + QStringLiteral("where you can download and install a fresh copy of ") + G::ApplicationName()
                      + QStringLiteral(". If you still get this error then please contact ")
                      + G::ApplicationPublisherName() + QStringLiteral(" using ") + G::URLSupportEmailAddress();
    request.actionCaption = QStringLiteral("OK");
    Dialogs::showMessage(request);
    UrlOpener::open(QUrl(G::URLApplicationWebPage()));
    ApplicationQuit::request(kFatalExitCode);
    return FolderItem();
}

FolderItem PartsOfQRX::WatermarkSetFolder()
{
    FolderItem folder;
    {
        QMutexLocker lock(&g_cacheMutex);
        if (g_setsFolder.isNull()) {
            DebugPoint dp("WatermarkingClass", "WatermarkSetFolder", QStringLiteral("Creating Link to Watermark Set Folder"));
            g_setsFolder = formSetsFolderReference();
            if (!g_setsFolder.isNull() && !g_setsFolder.exists())
                g_setsFolder.createAsFolder();
            if (!g_setsFolder.exists())
                g_setsFolder = FolderItem();
        }
        folder = g_setsFolder;
    }
    if (folder.isNull() || !folder.exists()) {
        setsFolderFailure();
        // A folder that is gone is no folder: callers must not go on using it.
        return FolderItem();
    }
    checkPermissions(folder);
    return folder;
}

void PartsOfQRX::checkPermissions(const FolderItem &item)
{
    DebugPoint dp("PartsOfQRX", "checkPermissions", QString());
    if (item.isReadable() && item.isWritable())
        return;
    MessageDialogRequest request;
    request.title = G::ApplicationName();
    request.icon = 1;
    request.message = QStringLiteral("There is a permissions error with file \"") + item.displayName()
                      + QStringLiteral("\" it may lead to problems.");
    request.explanation =
        QStringLiteral("The permissions are incorrect on the file. Please use \"Disk Utility\" to \"Repair "
                       "Permissions\" on your hard drive. Permission errors can cause all sorts of problems ranging "
                       "from data not being saved to the application randomly crashing.");
    showWithDiskUtilityOffer(request);
}

FolderItem PartsOfQRX::iDisk()
{
    return mediaRoot(QStringLiteral("iDisk"));
}

FolderItem PartsOfQRX::iPod()
{
    return mediaRoot(QStringLiteral("iPod"));
}

FolderItem PartsOfQRX::PSP()
{
    return mediaRoot(QStringLiteral("PSP"));
}

void PartsOfQRX::ResetFolderCaches()
{
    QMutexLocker lock(&g_cacheMutex);
    g_resources = FolderItem();
    g_setsFolder = FolderItem();
}
