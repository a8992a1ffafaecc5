#pragma once

#include <QIcon>
#include <QString>

// The application's own icon: the sizes rendered from its drawing into the
// Resources folder's "icons" folder at build time. Windows, the first-run
// warning and the about box show it through the application's window icon.
class ApplicationIcon {
public:
    // The icon from this application's Resources folder; null without an
    // application object or when the files are missing.
    static QIcon icon();
    // Every "Glimmerlay-<size>.png" in the folder.
    static QIcon fromFolder(const QString &folder);
};
