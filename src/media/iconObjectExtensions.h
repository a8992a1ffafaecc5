#pragma once

#include "media/iconObject.h"

class QPainter;

// Icon drawing and loading shortcuts for painters and file items.
class iconObjectExtensions {
public:
    static void DrawFileIcon(QPainter *g, const FolderItem &file, int x, int y, int size, int width, int height);
    static void DrawWarningIcon(QPainter *g, int x, int y, int size);       // the caution icon
    static void DrawApplicationIcon(QPainter *g, int x, int y, int size);
    static void DrawStandardIcon(QPainter *g, int number, int x, int y, int size);
    // A new family holding the icon the file manager shows for the item.
    static iconObject Icon(const FolderItem &file);
    // The application's icon at size × size; -1: the largest size it has, unscaled.
    static PicturePtr ApplicationIcon(int size);
    // The application folder (the executable's folder, which mirrors a bundle). No application: NilObjectException.
    static FolderItem ApplicationBundle();

    static constexpr int kCautionIcon = 0x7F03;
};
