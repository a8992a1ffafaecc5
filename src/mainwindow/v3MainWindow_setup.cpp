// The set-up that shows the main window, its panels and Common Tasks fold,
// and its closing.
#include "mainwindow/v3MainWindow.h"

#include "core/ErrorReporter.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/PartsOfQRX.h"
#include "imaging/PictureEffects.h"
#include "imaging/TIFFHandler.h"
#include "mainwindow/MainWindowLayout.h"

#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>

namespace {

// SetupRoutine adds these rows, in this order, to both pMenu(1) and pMenu(5).
constexpr const char *kFormatRows[] = {"PICT (no compression)", "Photoshop Document (Quicktime Required)", "PNG", "TIFF"};
// previewPictureFile looks for this name without regard to case, and resourceProblem reports the
// resources as missing when it is not found.
constexpr const char *kPreviewPicture = "preview.JPG";
// This order fixes positions 0, 1 and 2 in icons, and dfw_OverrideIcon picks from those positions
// by the volume's media name.
constexpr const char *kDeviceIcons[] = {"iDiskGenericIcon.icns", "iPod.icns", "PSP.icns"};
// These are appended to iPhotoIcons after the folder picture, so they land at positions 1, 2 and
// 3.
constexpr const char *kLibraryPictures[] = {"sl-icon-small_library.tif", "sl-icon-small_roll.tif",
                                            "sl-icon-small_sharedAlbum.tif"};

QString publisher()
{
    return GlobalApplicationSpecificProperties::ApplicationPublisherName();
}

// Why the resources cannot be used, or empty.
QString resourceProblem(const QString &resources)
{
    // The checks run in order and the first one that fails gives the message: an empty path or
    // absent folder, then an unreadable folder, then no preview picture, then an unreadable
    // preview picture.
    const QFileInfo folder(resources);
    if (resources.isEmpty() || !folder.exists())
        return QStringLiteral("Glimmerlay is unable to get to its much needed resources, according to the Finder the "
                              "resources folder doesn't exist.");
    if (!folder.isReadable())
        return QStringLiteral("Glimmerlay is unable to get to its much needed resources, according to the Finder the "
                              "currently logged in user doesn't have anough access rights to them. Please contact ")
               + publisher() + QStringLiteral(" for assiatance.");
    const QString preview = v3MainWindow::previewPictureFile(resources);
    if (preview.isEmpty())
        return QStringLiteral("Some of Glimmerlay's resources are missing. Please reinstal Glimmerlay.");
    if (!QFileInfo(preview).isReadable())
        return QStringLiteral("Glimmerlay cannot access some of its resources because the currently logged in user "
                              "doesn't have anough access rights to them. Please contact ")
               + publisher() + QStringLiteral(" for assiatance.");
    return QString();
}

} // namespace

// Returns the full path of the first directory entry whose name matches, hidden and system files
// included. It returns an empty string when nothing matches or the folder yields no entries.
QString v3MainWindow::previewPictureFile(const QString &resourcesFolder)
{
    // The name is compared without regard to case, as the original file system did.
    const QDir dir(resourcesFolder);
    const QString wanted = QString::fromLatin1(kPreviewPicture);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

void v3MainWindow::loadIcons(const QString &resources)
{
    // A missing file leaves an empty element: the positions never shift.
    const QDir dir(resources);
    icons.clear();
    for (const char *name : kDeviceIcons)
        icons.append(iconObject(FolderItem(dir.filePath(QLatin1String(name)))));
    // Index 2 always exists here because one element is appended for each kDeviceIcons entry,
    // whether or not its file was found. Only that element loses its small image.
    icons[2].setSmall(nullptr);

    iPhotoIcons.clear();
    // The first iPhotoIcons entry is the 16-pixel picture from SetImageFromIcon, or an empty
    // pixmap when there is none.
    iconObject folder;
    folder.SetImageFromIcon(QStringLiteral("macs"), QStringLiteral("ofld"));
    const PicturePtr open = folder.BestIcon(16);
    iPhotoIcons.append(open && !open->isNull() ? QPixmap::fromImage(open->toARGB()) : QPixmap());
    for (const char *name : kLibraryPictures) {
        const Picture picture = TIFFHandler::OpenAsTIFF(dir.filePath(QLatin1String(name)));
        iPhotoIcons.append(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture.toARGB()));
    }
}

void v3MainWindow::SetupRoutine()
{
    // This registers the routine with ErrorReporter for its whole run. The Remove at the end pairs
    // with it on both the success and the failure path.
    ErrorReporter::Add(QStringLiteral("v3MainWindow"), QStringLiteral("SetupRoutine"), QString());
    // While updating is set, dt_Action and dfw_Changed leave the engine alone, so the controls can
    // be filled without starting any work.
    updating(true);
    // A resourcesFolder hook, when set, takes precedence over PartsOfQRX's resources folder.
    const QString resources = engine->Hooks.resourcesFolder ? engine->Hooks.resourcesFolder()
                                                            : PartsOfQRX::ResourcesFolder().absolutePath();
    const QString problem = resourceProblem(resources);
    // With bad resources nothing is built and the window is never shown; only the alert below
    // appears.
    if (problem.isEmpty()) {
        for (const char *row : kFormatRows) {
            pMenu(1)->addItem(QString::fromLatin1(row));
            pMenu(5)->addItem(QString::fromLatin1(row));
        }
        buildToolbar();
        loadIcons(resources);
        // Expects every row of lBox(0) to have an item in column 1.
        for (int r = 0; r < lBox(0)->rowCount(); ++r)
            lBox(0)->item(r, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each completer draws its suggestions from its own box's model and is parented to that
        // box.
        for (QComboBox *box : std::initializer_list<QComboBox *>{filtercText(0), filtercText(1), filtercText(2), cField(2)})
            box->setCompleter(new QCompleter(box->model(), box));
        // Each row reads as the size's key, " - ", then its name.
        for (const PictureEffects::PictureSize &size : PictureEffects::PictureSizes())
            pMenu(6)->addItem(QString::fromLatin1(size.key) + QStringLiteral(" - ") + QString::fromUtf8(size.name));
        // The input well takes several files and folders at once, while dfw(2) takes folders only.
        // dfw(1) keeps whatever settings it already has.
        dfw(0)->AcceptFiles = true;
        dfw(0)->AcceptFolders = true;
        dfw(0)->allowmultipleitems = true;
        dfw(0)->includeiteminfo = 1;
        dfw(2)->AcceptFolders = true;
        dfw(2)->includeiteminfo = 2;
        DisplayPrefs();
        // Selects the first panel and sizes the window to it before the window is shown.
        ChangePanel(toolbarItem(0), 0);
        // The flag is cleared before SafetyCheck and show, so the checks and later control changes
        // take their normal effect.
        updating(false);
        SafetyCheck(true);
        show();
        BuildDynamicMenus();
        UpdateImageFileSizeInfo();
    }
    // This also clears the flag when the resources check failed and the block above was skipped.
    updating(false);
    if (!problem.isEmpty())
        PartsOfQRX::StandardAlert(QStringLiteral("Critial Glimmerlay Error"), problem);
    ErrorReporter::Remove(QStringLiteral("v3MainWindow"), QStringLiteral("SetupRoutine"));
}

void v3MainWindow::ChangePanel(QAction *item, int)
{
    // A null or separator action changes nothing.
    if (!item || item->isSeparator())
        return;
    // The action's objectName is the panel number, and a name that is not a number gives 0. For
    // example, "3" selects page 3 of PagePanel1.
    const int p = item->objectName().toInt();
    const QList<QAction *> items = m_toolBar->actions();
    for (int i = 0; i < items.size(); ++i) {
        const bool chosen = items[i]->objectName() == item->objectName();
        if (!chosen)
            items[i]->setChecked(false);
        // Keeps the viewOption entries checked in step with the toolbar, skipping position 1.
        if (viewOption && i != 1)
            if (QAction *entry = viewOption(i)) {
                entry->setCheckable(true);
                entry->setChecked(chosen);
            }
    }
    const QString name = GlobalApplicationSpecificProperties::ApplicationName();
    // Panel 0 shows the plain application name and reruns SafetyCheck. Any other panel shows the
    // name, a colon and the action's text.
    if (p == 0) {
        setWindowTitle(name);
        SafetyCheck(false);
    } else {
        setWindowTitle(name + QStringLiteral(": ") + item->text());
    }
    item->setChecked(true);
    PagePanel1()->setCurrentIndex(p);
    // A panel's height is the position of its Sep. For example, a Sep(p) at y 420 gives a page and
    // central widget of 500 by 420.
    const int height = Sep(p)->y();
    PagePanel1()->setFixedSize(500, height);
    centralWidget()->setFixedSize(500, height);
    // An earlier setFixedSize pinned the minimum and maximum to one size. They are freed first,
    // otherwise adjustSize could not change the window's size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->activate();
    adjustSize();
    // The window is then pinned to its new size hint, never narrower than 500.
    setFixedSize(sizeHint().expandedTo(QSize(500, 0)));
}

void v3MainWindow::myToolBar_Action(QAction *item)
{
    if (item)
        ChangePanel(item, 0);
}

bool v3MainWindow::_viewOption_Action(int index)
{
    ChangePanel(toolbarItem(index), 0);
    return true;
}

bool v3MainWindow::_ViewCommonTasks_Action()
{
    // Only flips the fold's check state and reports the action as handled.
    dt()->setChecked(!dt()->isChecked());
    return true;
}

void v3MainWindow::mainpButt_Action(int index)
{
    // Button 0 opens the watermark editor when that hook is set. Buttons 1 and 2 switch to the
    // panel of toolbar item 4, and button 3 to that of item 5.
    switch (index) {
    case 0:
        if (hooks().showWatermarkEditor)
            hooks().showWatermarkEditor();
        break;
    case 1:
    case 2:
        ChangePanel(toolbarItem(4), 0);
        break;
    case 3:
        ChangePanel(toolbarItem(5), 0);
        break;
    default:
        break;
    }
}

void v3MainWindow::dt_Action()
{
    // When open, the fold shows gBox(0) and the controls below it start at the fixed 385. When
    // closed, they move up to where gBox(0) starts: with gBox(0) at y 200, pButt(3) goes to 204
    // and Sep(0) to 238.
    const bool open = dt()->isChecked();
    dt()->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    gBox(0)->setVisible(open);
    const int d = open ? 385 : gBox(0)->y();
    pButt(3)->move(pButt(3)->x(), d + 4);
    // sttext(34) follows pButt(3) to 4 pixels above it, but only while the button is enabled.
    if (pButt(3)->isEnabled())
        sttext(34)->move(sttext(34)->x(), pButt(3)->y() - 4);
    // Sep(0) must move before ChangePanel runs, because ChangePanel takes the first panel's height
    // from Sep(0)'s position.
    Sep(0)->move(Sep(0)->x(), d + 38);
    // During set-up the engine and the panel are left untouched. Otherwise the engine records
    // whether the controls are hidden, and the window switches to and resizes for the first panel.
    if (!updating()) {
        engine->ControlsHidden = !open;
        ChangePanel(toolbarItem(0), 0);
        SafetyCheck(false);
    }
}

