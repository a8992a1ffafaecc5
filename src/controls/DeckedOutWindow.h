#pragma once

#include <QMainWindow>

// The base of the application's document windows (main window, watermark
// editor, help viewer). It keeps the window's entry in the Window menu, serves
// File > Close, Window > Minimize and Window > Zoom for the front window and
// enables them from the window's own frame buttons, and records whether the
// window is minimized or zoomed. The framework events it consumes are offered
// again to subclasses as the dw hooks; subclasses implement those, never
// showEvent, closeEvent or changeEvent themselves.
class DeckedOutWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DeckedOutWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~DeckedOutWindow() override;

    // The recorded states; at most one is true. They follow the Minimize,
    // Maximize and Restore events only, so a menu command never sets them itself.
    bool isMinimized() const { return m_isMinimized; }
    bool isMaximized() const { return m_isMaximized; }

    // The window's frame buttons, as its flags give them.
    bool MinimizeButton() const;
    bool MaximizeButton() const;
    bool CloseButton() const;

    // The framework events as the base class handles them; the Qt events below
    // lead here, and tests may raise them directly.
    void Event_Minimize();
    void Event_Restore();
    void Event_Maximize();
    void Event_EnableMenuItems();
    void Event_Open();
    void Event_Close();
    bool Event_CancelClose(bool appQuitting);

    // Menu handlers for the front window; a subclass overrides one to replace
    // it. Each answers false, so the choice also reaches the application.
    virtual bool _WindowMinimize_Action();
    virtual bool _WindowZoom_Action();
    virtual bool _FileClose_Action();

protected:
    // Hooks for subclasses; those not implemented do nothing.
    virtual void dwEnableMenuItems() {}
    virtual void dwRestore() {}
    virtual void dwMaximize() {}
    virtual void dwMinimize() {}
    virtual void dwOpen() {}
    virtual void dwClose() {}
    // true keeps the window open.
    virtual bool dwCancelClose(bool appQuitting)
    {
        Q_UNUSED(appQuitting);
        return false;
    }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool isFrontWindow() const;

    bool m_isMinimized = false;
    bool m_isMaximized = false;
    bool m_listed = false;   // holds a Window-menu entry
};
