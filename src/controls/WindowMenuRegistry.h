#pragma once

class QWidget;

// The application's Window-menu bookkeeping as the windows reach it. The
// application object installs itself; without one (tools, tests of a single
// control) windows simply go unlisted.
class WindowMenuRegistry {
public:
    virtual ~WindowMenuRegistry() = default;
    virtual void addWindowToMenu(QWidget *window) = 0;
    virtual void removeWindowfromMenu(QWidget *window) = 0;
    // Whether a close now is part of quitting the application.
    virtual bool appQuitting() const { return false; }

    // The installed registry; nullptr when none is.
    static WindowMenuRegistry *current();
    // Installs a registry (nullptr: none) and returns the previous one; not owned.
    static WindowMenuRegistry *install(WindowMenuRegistry *registry);
};
