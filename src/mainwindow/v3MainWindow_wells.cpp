// The main window's three drop wells: which items they take, and what a change,
// a click and their small buttons do.
#include "mainwindow/v3MainWindow.h"

#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"

#include <QFileInfo>

namespace {

// The sheet that tells why a dropped item is not taken.
void refuse(QObject *window, const FolderItem &f, const QString &reason, const QString &explanation)
{
    // The message names the file and appends reason after a fixed lead-in. The explanation becomes
    // the sheet's second text, and the sheet is parented to window.
    MessageDialogRequest sheet;
    sheet.title = GlobalApplicationSpecificProperties::ApplicationName();
    sheet.icon = 1;
    sheet.message = QStringLiteral("The file \"") + f.name() + QStringLiteral("\" cannot be used in Glimmerlay because ") + reason;
    sheet.explanation = explanation;
    sheet.parentWindow = window;
    Dialogs::showMessage(sheet);
}

QString unreadableExplanation(const FolderItem &f)
{
    // Names the file's owner as QFileInfo reports it.
    return QStringLiteral("Please change permissions on the file or ask the original owner (") + QFileInfo(f.absolutePath()).owner()
           + QStringLiteral(") to allow you read access.");
}

} // namespace

QStringList v3MainWindow::paths(const QList<FolderItem> &items)
{
    // Keeps the order of items, with one absolute path for each.
    QStringList out;
    for (const FolderItem &item : items)
        out.append(item.absolutePath());
    return out;
}

QList<FolderItem> v3MainWindow::folderItems(const QStringList &paths)
{
    // Empty paths are skipped, so the result can be shorter than paths.
    QList<FolderItem> out;
    for (const QString &path : paths)
        if (!path.isEmpty())
            out.append(FolderItem(path));
    return out;
}

void v3MainWindow::inputWellToEngine()
{
    // The well hands out a copy of its list, so the engine gets a list of its
    // own that later drops cannot change under a running batch.
    engine->inputFolderItem = std::make_shared<QStringList>(paths(dfw(0)->MyFiles()));
}

bool v3MainWindow::dfw_ValidateFolderitem(int index, const FolderItem &f)
{
    // For the input well, m_dropAsked counts every item offered and m_dropTaken every item
    // accepted. dfw_Changed reads both counters and clears them.
    if (index == 0)
        ++m_dropAsked;
    const bool taken = [&] {
        // The checks run in order and the first that fails decides. A null item only records an
        // error, a missing one records an error and shows a sheet, and an unreadable one shows a
        // sheet.
        if (f.isNull()) {
            ErrorReporter::CreateError(QStringLiteral("FileSystem"), QStringLiteral("DropFolderWellValidate a nil folderitem"), -305);
            return false;
        }
        if (!f.exists()) {
            ErrorReporter::CreateError(QStringLiteral("FileSystem"), QStringLiteral("DropFolderWellValidate a non-existant folderitem"), -307);
            refuse(this, f, QStringLiteral("it cannot be found"), QStringLiteral("It may have been moved, renamed or deleted."));
            return false;
        }
        if (!f.isReadable()) {
            refuse(this, f, QStringLiteral("the file cannot be read"), unreadableExplanation(f));
            return false;
        }
        // Readable folders are taken without looking at what they contain.
        if (f.isDirectory())
            return true;
        const QString t = FolderitemExtensions::FileBaseType(f);
        // A base type of NILBINARYSTREAM is refused as unreadable. Only the image base type is
        // taken, and any other type is refused with its name in the explanation.
        if (t.compare(QLatin1String("NILBINARYSTREAM"), Qt::CaseInsensitive) == 0) {
            refuse(this, f, QStringLiteral("the file cannot be read"), unreadableExplanation(f));
            return false;
        }
        if (t.compare(FolderitemExtensions::kFileBaseTypeImage(), Qt::CaseInsensitive) == 0)
            return true;
        refuse(this, f, QStringLiteral("the file is an unsupported type"),
               QStringLiteral("Glimmerlay currently does not watermark ") + t + QStringLiteral(" files."));
        return false;
    }();
    if (index == 0 && taken)
        ++m_dropTaken;
    return taken;
}

void v3MainWindow::dfw_Changed(int index)
{
    // A drop on the input well whose every item was refused changes nothing and starts nothing.
    const bool refusedDrop = index == 0 && m_dropAsked > 0 && m_dropTaken == 0;
    // The counters are cleared on every input-well change, so each change sees only the items
    // offered since the one before.
    if (index == 0)
        m_dropAsked = m_dropTaken = 0;
    // While updating, the engine is not touched, but SafetyCheck below still runs.
    if (!updating()) {
        switch (index) {
        case 0:
            inputWellToEngine();
            // An automatic run starts only when AutoProcess is on, the drop was not wholly refused
            // and the well holds at least one item.
            if (engine->AutoProcess && !refusedDrop && !dfw(0)->MyFiles().isEmpty())
                startRun();
            break;
        case 1:
            // Well 1 sets the thumbnail output folder and well 2 the main one, each as an absolute
            // path.
            engine->outputfolderThumbnail = dfw(1)->MyFile().absolutePath();
            break;
        case 2:
            engine->outputfolderMain = dfw(2)->MyFile().absolutePath();
            break;
        default:
            break;
        }
    }
    SafetyCheck(false);
}

void v3MainWindow::dfw_SelectFiles(int index)
{
    switch (index) {
    case 0:
    case 2:
        // The input well and the main output well hand the choice to the popUpSubmenu hook, when
        // it is set, naming which menu to show.
        if (hooks().popUpSubmenu)
            hooks().popUpSubmenu(index == 0 ? QStringLiteral("FileOpen") : QStringLiteral("FileOutPut"));
        break;
    case 1: {
        const QString current = dfw(1)->MyFile().absolutePath();
        // The chooser opens at the folder that contains the current thumbnail folder. Cancelling
        // returns an empty path and leaves the well as it was.
        const QString start = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
        const QString chosen = FileChooser::selectFolder(QString(), start, this);
        if (!chosen.isEmpty())
            dfw(1)->setMyFile(FolderItem(chosen));
        break;
    }
    default:
        break;
    }
}

void v3MainWindow::dfw_ShowInOS(int, const FolderItem &f)
{
    if (!f.isNull())
        FolderitemExtensions::Reveal(f);
}

bool v3MainWindow::dfw_CanShowFileInfo(int, const FolderItem &f)
{
    // Only items whose file format is JPG offer file info.
    return !f.isNull() && FolderitemExtensions::FileFormat(f) == QLatin1String("JPG");
}

QImage v3MainWindow::dfw_OverrideIcon(int index, const FolderItem &f)
{
    // The output folder on a device shows the device's picture.
    if (index != 2 || f.isNull() || icons.size() < 3)
        return QImage();
    const std::optional<VolumeItem> volume = FolderitemExtensions::Volume(f);
    if (!volume)
        return QImage();
    const QString media = volume->Media();
    // The three media names map to positions 0, 1 and 2 of icons, which is the order of
    // kDeviceIcons. Any other media gives no override.
    const int k = media == QLatin1String("iDisk") ? 0 : media == QLatin1String("iPod") ? 1 : media == QLatin1String("PSP") ? 2 : -1;
    if (k < 0)
        return QImage();
    const PicturePtr picture = icons[k].Thumbnail();
    return picture && !picture->isNull() ? picture->toARGB() : QImage();
}

void v3MainWindow::dfw_ShowFileInfo(int, const FolderItem &f)
{
    if (!f.isNull() && hooks().showFileInfo)
        hooks().showFileInfo(f);
}
