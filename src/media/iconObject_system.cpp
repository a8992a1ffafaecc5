#include "media/iconObject.h"

void iconObject::SetImageFromIcon(const QString &, const QString &)
{
    Reset();
}

void iconObject::SetImageFromFile(const FolderItem &file)
{
    if (file.isNull())
        return;
    Reset();
}
