#pragma once

#include <QString>

// Where the user's folders are on this system. Each call reads the environment
// afresh, so a test that points HOME and XDG_* elsewhere sees its own folders.
// The folders are named, not created.
class UserFolders {
public:
    static QString home();
    static QString preferences();   // $XDG_CONFIG_HOME/Glimmerlay
    // $XDG_DATA_HOME/Glimmerlay, created when missing: like the Library folder
    // it stands in for, it is always there.
    static QString library();
    static QString logs();          // $XDG_STATE_HOME/Glimmerlay
    static QString documents();
    static QString desktop();
    static QString applications();  // ~/Applications
    static QString dataHome();      // $XDG_DATA_HOME
    static QString trash();         // $XDG_DATA_HOME/Trash

    static constexpr const char *kAppFolderName = "Glimmerlay";
};
