#pragma once

#include <QString>

// Showing items in the desktop's file manager, and its kind texts.
class FileManager {
public:
    // Asks the file manager (org.freedesktop.FileManager1.ShowItems) to show and
    // select the item; without one, opens the item's folder. Returns whether either worked.
    static bool reveal(const QString &absolutePath);
    // The kind text the desktop shows for the file ("JPEG image"), empty when unknown.
    static QString kindText(const QString &absolutePath);
};
