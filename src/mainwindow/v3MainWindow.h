#pragma once

#include "controls/DeckedOutWindow.h"
#include "media/iconObject.h"
#include "mainwindow/v3MainWindowControls.h"

#include <QAction>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include <atomic>
#include <functional>

class UnprocessedFilesWindowSink;

// The application's main window: the input and output wells, the Common Tasks,
// the Start button and the status line on its Main panel, six more option
// panels behind the toolbar, and as members the engine, two timers and the
// size-preview thread. One per process, reached through v3MainWindow().
//
// Controls are found by name (letter case ignored) and index; the window keeps
// them in creation order. Engine events arrive as queued signals, so every
// handler runs on the GUI thread.
class v3MainWindow : public DeckedOutWindow {
    Q_OBJECT

public:
    v3MainWindow();
    ~v3MainWindow() override;

    // ---- what the application provides (set once by the application object)
    struct ApplicationHooks {
        // Shows the watermark editor.
        std::function<void()> showWatermarkEditor;
        // Before the main window closes: closes the other windows, whose own
        // closing saves what they hold. False keeps everything open.
        std::function<bool(bool appQuitting)> closeOtherWindows;
        // Ends the application with an exit code.
        std::function<void(int)> quit;
        // Removes the crash marker: the run ended normally.
        std::function<void()> removeCrashDetector;
        // Pops up a submenu of the menu bar ("FileOpen", "FileOutPut") at the mouse.
        std::function<void(const QString &itemName)> popUpSubmenu;
        // Opens a window with the metadata of a file.
        std::function<void(const FolderItem &)> showFileInfo;
    };
    static ApplicationHooks &hooks();

    // ---- members
    QWidget *control(const QString &name, int index = -1) const;
    QList<QObject *> controls() const { return m_controls; }

    v3MainWindowControls::edtext *edtext(int i) const;
    v3MainWindowControls::sttext *sttext(int i) const;
    v3MainWindowControls::cBox *cBox(int i) const;
    v3MainWindowControls::dfw *dfw(int i) const;
    v3MainWindowControls::pMenu *pMenu(int i) const;
    v3MainWindowControls::Sep *Sep(int i) const;
    v3MainWindowControls::FiltercBox *FiltercBox(int i) const;
    v3MainWindowControls::filterpMenu *filterpMenu(int i) const;
    v3MainWindowControls::pButt *pButt(int i) const;
    v3MainWindowControls::lBox *lBox(int i) const;
    v3MainWindowControls::gBox *gBox(int i) const;
    v3MainWindowControls::maincBox *maincBox(int i) const;
    v3MainWindowControls::mainpButt *mainpButt(int i) const;
    v3MainWindowControls::slid *slid(int i) const;
    v3MainWindowControls::iWell *iWell(int i) const;
    v3MainWindowControls::filtercText *filtercText(int i) const;
    v3MainWindowControls::cField *cField(int i) const;
    QStackedWidget *PagePanel1() const;
    QFrame *FilterSep() const;
    QProgressBar *pBar() const;
    QToolButton *dt() const;
    QPushButton *reimport() const;
    QWidget *Canvas1() const;
    QToolBar *myToolBar() const { return m_toolBar; }
    v3MainWindowControls::Timer1 *Timer1() const { return m_timer1; }
    v3MainWindowControls::controlUpdate *controlUpdate() const { return m_controlUpdate; }
    v3MainWindowControls::FileSizeThread *FileSizeThread() const { return m_fileSizeThread; }
    v3MainWindowControls::iPhoto *iPhoto() const { return m_iPhoto; }
    // The toolbar's item at a position (1 is the separator), or none.
    QAction *toolbarItem(int position) const;

    // The engine; the window owns it.
    v3MainWindowControls::engine *engine = nullptr;

    // ---- properties
    bool updating() const { return mupdating; }
    void updating(bool value) { mupdating = value; }
    QPointer<QLineEdit> selallfield;
    QImage ImageFileSizePreview;
    std::atomic<int> FilesizeThreadRunTimes{0};
    // 0 the system's open folder, then the library, roll and shared-album pictures.
    QList<QPixmap> iPhotoIcons;
    // The iDisk, iPod and PSP icon families.
    QList<iconObject> icons;

    // ---- window texts
    static QString kStartProcessing();
    static QString kStopProcessing();
    static QString kPreparing();
    static QString kFilteringFiles();
    static QString kEdit();

    // ---- options: the option map, option fields, filter, IPTC list,
    // numbering preview and settings summary (v3MainWindow_options.cpp)
    void cBox_Action(int index);
    void slid_ValueChanged(int index);
    void cField_Change(int index);
    void cField_TextChanged(int index);
    void cField_LostFocus(int) {}
    void edtext_TextChange(int index);
    void edtext_GotFocus(int index);
    void edtext_LostFocus(int index);
    // A key typed into a field (a Qt key code); true when the field must not take it.
    bool edtext_KeyDown(int index, int key);
    void FiltercBox_Action(int index);
    void filterpMenu_Change(int index);
    void filtercText_Change(int index);
    void filtercText_TextChanged(int index);
    // Clicks and the end of an edit in the IPTC list.
    bool lBox_CellClick(int index, int row, int column);
    void lBox_CellAction(int index, int row, int column);
    void UpdateNumerationPreview();
    // Writes a control's value into the engine property the option map gives it.
    void storeOption(const char *control, int index);

    // ---- end of options

    // ---- set-up, panels, safety check and batch
    void SetupRoutine();
    void ChangePanel(QAction *item, int n);
    void SafetyCheck(bool statusOnly);
    void RefreshDisplay() {}
    void BuildDynamicMenus();
    void UpdateImageFileSizeInfo();
    void ThreadedCodeToUpdateOutPutOPreview();
    QString QuickSettingsOverview() const;
    // The closing steps; true keeps the window open.
    bool Event_dwCancelClose(bool appQuitting);
    // The application quits by other means: the closing steps once, as part of the quit.
    void prepareForQuit();
    // Whether the closing steps have run.
    bool closed() const { return m_closed; }

    // ---- handlers (the index is the sending member's)
    void pButt_Action(int index);
    bool _FileProcess_Action();
    bool _viewOption_Action(int index);
    bool _ViewCommonTasks_Action();
    void Timer1_Action();
    void controlUpdate_Action();
    void engine_WatermarkingStatus(int status);
    void engine_UpdateFileName(const QString &name);
    void engine_UpdatePreview(const QImage &picture);
    void engine_UpdateProgressBar(int current, int total);
    void dt_Action();
    void mainpButt_Action(int index);
    void maincBox_Action(int index);
    void myToolBar_Action(QAction *item);
    // Paths of well items, and well items of paths (empty paths left out).
    static QStringList paths(const QList<FolderItem> &items);
    static QList<FolderItem> folderItems(const QStringList &paths);
    // What the input well holds becomes the engine's input.
    void inputWellToEngine();
    bool dfw_ValidateFolderitem(int index, const FolderItem &f);
    void dfw_Changed(int index);
    void dfw_SelectFiles(int index);
    void dfw_ShowInOS(int index, const FolderItem &f);
    bool dfw_CanShowFileInfo(int index, const FolderItem &f);
    void dfw_ShowFileInfo(int index, const FolderItem &f);
    // A picture the well draws instead of the item's own icon; null keeps the icon.
    QImage dfw_OverrideIcon(int index, const FolderItem &f);
    void FileSizeThread_Run();

    // The menu item whose text and shortcut follow the batch; the application
    // fills it in (the File menu's Start Processing item).
    QPointer<QAction> FileProcess;
    // The panel entries of the View menu, by toolbar position.
    std::function<QAction *(int position)> viewOption;

    // The problem with the output folder that stops a run before it starts, or empty.
    QString outputFolderProblem() const;
    // The sample picture of the Resources folder, whatever the case of its name.
    static QString previewPictureFile(const QString &resourcesFolder);
    // Fills icons and iPhotoIcons from the Resources folder and the system.
    void loadIcons(const QString &resourcesFolder);

    // ---- menus: set, format and size menus, Input and Output submenus,
    // output commands, re-import and the size preview (v3MainWindow_menus.cpp)
    void pMenu_Change(int index);
    void reimport_Action();
    // Carries out a chosen entry of File > Input / File > Output.
    void OpenMenuHandler(QAction *item);
    void OutputMenuHandler(QAction *item);
    void iPhoto_FinishedReadingLibrary();
    bool _editselectAll_Action();
    bool _FileShowBackupFolder_Action();
    bool _OpenItem_Action(int index);
    bool _OutPutItem_Action(int index);
    // The menu bar's items this window uses; none when the bar has no such item.
    static QAction *FileOpen();
    static QAction *FileOutPut();
    static QAction *OpenItem(int index);
    static QAction *OutPutItem(int index);
    static QAction *EditSelectAll();
    // The entries of a submenu ("OpenItem", "OutPutItem") in order.
    static QList<QAction *> submenuEntries(const char *arrayName);
    // True while BuildDynamicMenus runs.
    bool BuildingMenu = false;
    // The result line of the size preview for a saved sample.
    static QString sizePreviewText(int width, int height, qint64 bytes, const QString &formatCaption);

    // ---- end of menus

protected:
    bool dwCancelClose(bool appQuitting) override { return Event_dwCancelClose(appQuitting); }
    void dwEnableMenuItems() override;
    bool event(QEvent *event) override;

private:
    // ---- options (private)
    void hookOptionControls();
    // Before teardown: the option controls' events reach no handler any more.
    void unhookOptionControls();
    // Asks before Quick Process (4) or the watch-folder mode (7) is switched on.
    bool confirmAutomaticMode(int index);

    // ---- end of options (private)

    void CreateControls();
    void AddMenuHandlers();
    void addControl(QObject *control, const QString &name);
    void buildToolbar();
    void hookEngine();
    void DisplayPrefs();
    void setStartCaption(const QString &caption, const char *shortcut);
    bool startRun();
    template <class T>
    T *member(const char *name, int index) const;

    bool mupdating = false;
    bool m_closed = false;
    // The acceptance answers of the drop in progress on the input well.
    int m_dropAsked = 0;
    int m_dropTaken = 0;
    QList<QObject *> m_controls;
    QToolBar *m_toolBar = nullptr;
    v3MainWindowControls::Timer1 *m_timer1 = nullptr;
    v3MainWindowControls::controlUpdate *m_controlUpdate = nullptr;
    v3MainWindowControls::FileSizeThread *m_fileSizeThread = nullptr;
    v3MainWindowControls::iPhoto *m_iPhoto = nullptr;
    UnprocessedFilesWindowSink *m_unprocessedSink = nullptr;

    // ---- menus (private)
    // Binds the menu handlers and hooks the pop-ups, the re-import button and the
    // photo-library reader (called once from the constructor).
    void addMenusHandlers();
    // The Input and Output entries' enabled states and the Select All item.
    void enableMenusItems();
    // The newest request of the size preview, taken on the GUI thread.
    struct SizePreviewRequest {
        int format = 0;
        int quality = 0;
        QString caption;
        QSize frame;
        QString resources;
        quint64 generation = 0;
    };
    SizePreviewRequest sizePreviewRequest() const;
    void showSizePreview(quint64 generation, const QString &text, const QImage &frame);
    mutable QMutex m_previewMutex;
    SizePreviewRequest m_previewRequest;
    bool m_previewActive = false;
    quint64 m_previewServing = 0;   // the preview thread's own

    // ---- end of menus (private)
};

namespace MainWindowAccess {
// The window when it has been made, without making it.
v3MainWindow *ifExists();
// Drops the window (tests start each case afresh).
void reset();
} // namespace MainWindowAccess

// The main window: the one that exists, or a new hidden one; never none. The
// accessor shares the class's name, so code that names the type after this
// line writes `class v3MainWindow` (or uses auto).
v3MainWindow *v3MainWindow();
