#pragma once

#include "controls/DeckedOutWindow.h"
#include "editor/PreviewImageSource.h"
#include "editor/WatermarkEditorControls.h"
#include "platform/FolderItem.h"
#include "platform/Picture.h"
#include "sets/WatermarkSetObject.h"
#include "sets/fontBox.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPainter;
class WatermarkingClass;
class PreviewRenderer;
class SegmentViewPiece;

// The watermark editor: the library of watermark sets on the left (the set
// list and its tool strip), the live preview with its status strip on the
// right, and under it the property form of the set shown. At most one exists;
// the rest of the application reaches it through WatermarkEditor().
//
// Controls are members found by name (letter case ignored) and index; every
// event of an array's members reaches one handler, given the member's index.
// The window's behaviour is split by concern over several source files: the
// frame, menus and layout (WatermarkEditor.cpp, WatermarkEditor_frame.cpp),
// the set list and set commands (WatermarkEditor_setlist.cpp), the property
// form (WatermarkEditor_form.cpp) and the preview (WatermarkEditor_preview.cpp).
// Each of them may add members in its own block below; private members there
// are fine, as every part is the same class.
class WatermarkEditor : public DeckedOutWindow {
    Q_OBJECT

public:
    WatermarkEditor();
    ~WatermarkEditor() override;

    // ---- what the application provides (set once by the application object)
    struct ApplicationHooks {
        // The application's flag that the editor is open.
        std::function<void(bool open)> setEditorOpen;
    };
    static ApplicationHooks &hooks();

    // The engine: the main window's.
    WatermarkingClass *engine() const;

    // ---- members
    QWidget *control(const QString &name, int index = -1) const;
    QObject *member(const QString &name, int index = -1) const;
    QList<QObject *> controls() const { return m_controls; }

    pnlSegmentView *listTools() const { return m_listTools; }
    WatermarkEditorControls::TabPanel *tPanel() const { return m_tPanel; }
    WatermarkEditorControls::edtext *edtext(int i) const;
    WatermarkEditorControls::sttext *sttext(int i) const;
    WatermarkEditorControls::cField *cField(int i) const;
    WatermarkEditorControls::pmenu *pmenu(int i) const;
    WatermarkEditorControls::dfw *dfw(int i) const;
    WatermarkEditorControls::cBox *cBox(int i) const;
    WatermarkEditorControls::lBox *lBox(int i) const;
    WatermarkEditorControls::pButt *pButt(int i) const;
    WatermarkEditorControls::wmSelector *wmSelector(int i) const;
    WatermarkEditorControls::slid *slid(int i) const;
    WatermarkEditorControls::cButtons *cButtons(int i) const;
    pnlSegmentView *styleButtons() const { return m_styleButtons; }
    WatermarkEditorControls::ProgressWheel *ca() const { return m_ca; }
    WatermarkEditorControls::nButt *nButt(int i) const;
    WatermarkEditorControls::DH *DH(int i) const;
    WatermarkEditorControls::OpenThread *OpenThread() const { return m_openThread; }
    WatermarkEditorControls::UpdateThread *UpdateThread() const { return m_updateThread; }
    WatermarkEditorControls::Canvas *cVas() const { return m_cVas; }

    // ---- properties
    bool updating() const { return mupdating; }
    void updating(bool value) { mupdating = value; }
    Picture DefaultPreview;
    double imagelocation = 0;
    QList<FolderItem> imagearray;
    Picture tempimage;
    Picture cachedpreview;
    int selallfield = 0;
    QList<DictionaryPtr> UndoHandler;
    QString SelectedWatermarkSetname;
    bool IsInsertWindowOpen = false;
    std::atomic<bool> PreviewUpdate{false};
    double CurrentViewScale = 0;
    QColor lastSelColor = QColor(0, 0, 0);
    std::shared_ptr<fontBox> myFontBox;
    // The set shown in the form (a set of the engine's library), or none.
    WatermarkSetPtr currentWatermarkSet() const { return CurrentWatermarkSet; }

    // ---- window texts
    static QString EmptyQuote();
    static QString textAreaHelptag();

    // ---- menu items of the shared menu bar, by name
    static QAction *menuItem(const QString &name, int index = -1);
    static QAction *EditMenu();
    static QAction *EditUndo();
    static QAction *EditSelectAll();
    static QAction *EditInsertSpecial();
    static QAction *FileClose();
    static QAction *FileCreateNewWatermarkSet();
    static QAction *FileUseWatermarkSet();
    static QAction *FileRenameWatermarkSet();
    static QAction *FileDuplicate();
    static QAction *FileBundleSelectedWatermarkSet();
    static QAction *FileBundleAllWatermarkSets();
    static QAction *FileDeleteWatermarkSet();
    // A menu item as a pop-up menu of its children (the Edit menu as the text
    // field's contextual menu); the caller owns it.
    static QMenu *menuOf(QAction *item, QWidget *parent);

    // ---- frame: opening, closing, resizing, menus
    void Event_Resized();
    void Event_Resizing();
    void Event_dwOpen();
    void Event_dwEnableMenuItems();
    void Event_dwClose();
    bool Event_dwCancelClose(bool appQuitting);
    bool _WindowMinimize_Action() override;
    bool _WindowZoom_Action() override;
    bool _FileClose_Action() override;
    bool _editselectAll_Action();
    bool _EditInsertSpecial_Action();
    void DH_Dragging(int index);
    void DH_Open(int index);
    void locatecontrols() {}
    // The geometry text "L:T:W:H:DH0:DH1" of the window as it is now.
    QString geometryText() const;
    // Puts the window where a stored geometry text says; brought back on
    // screen when it would lie off every screen.
    void restoreGeometryText(const QString &text);
    // Whether the window has closed (it is deleted soon after).
    bool closed() const { return m_closed; }
    // The engine's sets changed: the list is rebuilt.
    void engine_WatermarkSetsChanged();

    // ---- set list and set commands (WatermarkEditor_setlist.cpp)
    void listTools_Open();
    void listTools_Action(SegmentViewPiece *piece);
    bool lBox_CellTextPaint(int index, QPainter *g, int row, int column, int x, int y);
    void lBox_DoubleClick(int index);
    void lBox_CellAction(int index, int row, int column);
    void lBox_Change(int index);
    bool lBox_ConstructContextualMenu(int index, QMenu *base, int x, int y);
    void lBox_Open(int index);
    void lBox_DropObject(int index, const QStringList &files, int action);
    bool lBox_KeyDown(int index, const QString &key);
    bool lBox_CellClick(int index, int row, int column, int x, int y);
    bool lBox_ContextualMenuAction(int index, QAction *item);
    bool lBox_CellBackgroundPaint(int index, QPainter *g, int row, int column);
    bool lBox_HeaderPressed(int index, int column);
    void DisplaySetListing();
    void bButtAction(int n);
    bool _FileCreateNewWatermarkSet_Action();
    bool _FileUseWatermarkSet_Action();
    bool _FileRenameWatermarkSet_Action();
    bool _FileDeleteWatermarkSet_Action();
    bool _FileBundleSelectedWatermarkSet_Action();
    bool _FileBundleAllWatermarkSets_Action();
    bool _FileDuplicate_Action();

    // ---- set list (more)
public:
    // The set the list keeps selected across refills, by its identifier, so a
    // rename or two sets of one name never move the selection; empty: the set
    // shown in the form.
    QString SelectedWatermarkSetID;
    // The user's name and e-mail address for a new set's text and a bundle's
    // suggested name; the application may replace where they come from.
    struct UserDetails {
        QString name;
        QString email;
    };
    static std::function<UserDetails()> &userDetails();
    // The identifiers of the set list's selected rows, or of every row, top to bottom.
    QStringList setListIDs(bool selectedOnly) const;

private:
    QString selectedSetID() const;
    void rebuildMainWindowMenus();
    void bundleSets(bool selectedOnly);
    // While a command changes the library in several steps the refills wait for its end.
    bool m_holdSetListing = false;
public:
    // ---- end of set list

    // ---- property form (WatermarkEditor_form.cpp)
    void tPanel_Change();
    void edtext_SelChange(int index);
    void edtext_LostFocus(int index);
    void edtext_GotFocus(int index);
    void edtext_TextChange(int index);
    bool edtext_MouseDown(int index, int x, int y);
    void cField_Change(int index);
    void cField_LostFocus(int index);
    void cField_TextChanged(int index);
    void cField_Open(int index);
    void pmenu_Change(int index);
    bool dfw_ValidateFolderitem(int index, const FolderItem &f);
    void dfw_SelectFiles(int index);
    void dfw_Changed(int index);
    bool dfw_CanShowFileInfo(int index, const FolderItem &f);
    void dfw_ShowInOS(int index, const FolderItem &f);
    void dfw_ShowFileInfo(int index, const FolderItem &f);
    void cBox_Action(int index);
    void pButt_Action(int index);
    void wmSelector_Action(int index);
    void slid_ValueChanged(int index);
    void cButtons_Changed(int index);
    void styleButtons_Open();
    void styleButtons_Action(SegmentViewPiece *piece);
    // Shows a set of the library in the form; saves the set shown before if dirty.
    void DisplayWatermark(const QString &id);
    void updateText();
    QImage createStyleColorIcon(const QColor &colour, int size);
    void MakeDirty();

    // ---- form (more)
    // The form without a set: every control at its first value, nothing written.
    void ClearForm();
    // Whether the set is one of the engine's library (a deleted set is not).
    bool isInLibrary(const WatermarkSetPtr &set) const;

private:
    // A handler writes only with a set of the library shown and no fill under way.
    bool canWrite() const;
    // After a write: the set is dirty, and the preview restarts unless told not to.
    void written(bool preview = true);
    // Selects a mode button; the mode is stored even when the button was selected already.
    void selectMode(int mode);
    void enableApply();
    void showSelectionStyle(const StyleRun &look, int alignment);
    // The text field's background, black behind bright text.
    void showTextContrast(const StyledText &text);
    // One note for the fonts of a set not installed here, each font once per window.
    void reportMissingFonts(const StyledText &text);
    QStringList m_reportedFonts;

public:
    // ---- end of form

    // ---- preview (WatermarkEditor_preview.cpp)
    void nButt_Open(int index);
    void nButt_Action(int index);
    void nButt_MenuAction(int index, QAction *item);
    void OpenThread_Run();
    void UpdateThread_Run();
    void cVas_Paint(QPainter *g);
    void updatepreview();
    void settempimage(int n);
    void ScanFolder(const FolderItem &folder, QHash<QString, bool> &visited);
    void UpdateCanvas();
    // The Insert Items window: shown (brought forward when open) and closed.
    void InsertWindowShow();
    void InsertWindowClose();

    // ---- preview (more)
    // The status line's own text, which a render hides while it runs.
    QString previewStatusText() const { return m_previewStatus; }
    // Why the image shown could not be opened; empty when it could.
    QString previewFailure() const { return m_previewFailure; }
    // True while an image is being prepared or a render runs.
    bool previewBusy() const;
    // Blocks until the preview is prepared and rendered (closing, tests).
    void waitForPreview();
    // The preview's action menu on nButt(2).
    QMenu *previewActionMenu() const { return m_previewMenu; }

private:
    PreviewRenderer *previewRenderer();
    void applyPreparedImage(const PreviewImageSource::Prepared &prepared);
    void setPreviewStatus(const QString &text, bool enabled);
    void showStatusText(const QString &text);
    void previewBusyChanged(bool busy);
    void previewRendered(const Picture &picture);
    // Runs on the GUI thread, from the scan's thread.
    void postToWindow(std::function<void()> work);

    PreviewRenderer *m_previewRenderer = nullptr;
    QMenu *m_previewMenu = nullptr;
    // Each image request gets a number; only the newest one is shown.
    std::shared_ptr<std::atomic<int>> m_prepareLatest = std::make_shared<std::atomic<int>>(0);
    int m_preparing = 0;
    bool m_renderAfterPrepare = false;
    QString m_previewStatus;
    bool m_previewStatusEnabled = true;
    QString m_previewFailure;
    double m_statusPointSize = 0;

public:
    // ---- end of preview

protected:
    void dwOpen() override { Event_dwOpen(); }
    void dwClose() override { Event_dwClose(); }
    bool dwCancelClose(bool appQuitting) override { return Event_dwCancelClose(appQuitting); }
    void dwEnableMenuItems() override { Event_dwEnableMenuItems(); }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void AddMenuHandlers();
    void addControl(QObject *control, const QString &name);
    void wireEvents();
    void followParent(QWidget *parent);
    void boundSplitters();
    // The furthest position of a splitter that leaves the form its design size.
    int splitterBound(int index) const;
    template <class T>
    T *arrayMember(const char *name, int index) const;

    WatermarkSetPtr CurrentWatermarkSet;
    QList<Picture> EffectPreviews;

    bool mupdating = false;
    bool m_closed = false;
    QList<QObject *> m_controls;
    QWidget *m_content = nullptr;
    pnlSegmentView *m_listTools = nullptr;
    WatermarkEditorControls::TabPanel *m_tPanel = nullptr;
    pnlSegmentView *m_styleButtons = nullptr;
    WatermarkEditorControls::ProgressWheel *m_ca = nullptr;
    WatermarkEditorControls::OpenThread *m_openThread = nullptr;
    // The input list as it was when the scan started, for the scan alone.
    QStringList m_scanInputs;
    WatermarkEditorControls::UpdateThread *m_updateThread = nullptr;
    WatermarkEditorControls::Canvas *m_cVas = nullptr;
    // Edge locks: per control the edges that keep their distance to its
    // parent's, and per parent the size the controls were last placed for.
    QHash<QWidget *, unsigned> m_locks;
    QHash<QWidget *, QSize> m_placedFor;
    // Live resizing re-lays the controls; the preview renders once it ends.
    QTimer *m_resizeEnd = nullptr;
};

namespace WatermarkEditorAccess {
// The editor when it exists, without making it.
class WatermarkEditor *ifExists();
// Closes nothing, asks nothing: drops the editor (tests start each case afresh).
void reset();
} // namespace WatermarkEditorAccess

// The editor: the one that exists, or a new one, opened; never none. The
// accessor shares the class's name, so code that names the type after this
// line writes `class WatermarkEditor` (or uses auto).
WatermarkEditor *WatermarkEditor();
