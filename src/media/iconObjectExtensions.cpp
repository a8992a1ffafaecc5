/*
 * Static shortcuts that forward drawing to iconObject's own painters and build icon families from
 * files. The application icon and bundle come from ApplicationBundle, which throws
 * NilObjectException when no QCoreApplication exists or its folder is null.
 */
#include "media/iconObjectExtensions.h"

#include "platform/NilObjectException.h"

#include <QCoreApplication>

void iconObjectExtensions::DrawFileIcon(QPainter *g, const FolderItem &file, int x, int y, int size, int width, int height)
{
    iconObject::DrawFileIcon(g, file, x, y, size, width, height);
}

void iconObjectExtensions::DrawWarningIcon(QPainter *g, int x, int y, int size)
{
    // A null painter always throws here, whether or not the standard icon exists.
    if (!g)
        throw NilObjectException("iconObjectExtensions.DrawWarningIcon");
    DrawStandardIcon(g, kCautionIcon, x, y, size);
}

void iconObjectExtensions::DrawApplicationIcon(QPainter *g, int x, int y, int size)
{
    // The bundle is looked up before the painter is checked, so without an application the
    // exception names ApplicationBundle even when g is also null.
    const FolderItem bundle = ApplicationBundle();
    if (!g)
        throw NilObjectException("iconObjectExtensions.DrawApplicationIcon");
    // Passing -1 as the height makes the surface the device itself, so the top edge is
    // deviceHeight - height + y = y.
    DrawFileIcon(g, bundle, x, y, size, -1, -1);
}

void iconObjectExtensions::DrawStandardIcon(QPainter *g, int number, int x, int y, int size)
{
    iconObject::DrawStandardIcon(g, number, x, y, size);
}

iconObject iconObjectExtensions::Icon(const FolderItem &file)
{
    iconObject icon;
    // A null or missing file gives a family with no images rather than an exception.
    icon.SetImageFromFile(file);
    return icon;
}

FolderItem iconObjectExtensions::ApplicationBundle()
{
    if (!QCoreApplication::instance())
        throw NilObjectException("iconObjectExtensions.ApplicationBundle");
    const FolderItem folder(QCoreApplication::applicationDirPath());
    if (folder.isNull())
        throw NilObjectException("iconObjectExtensions.ApplicationBundle");
    return folder;
}

PicturePtr iconObjectExtensions::ApplicationIcon(int size)
{
    iconObject icon;
    icon.SetImageFromFile(ApplicationBundle());
    // Other sizes go through BestIcon rather than the converted whole family.
    return size == -1 ? icon.Operator_Convert() : icon.BestIcon(size);
}
