#pragma once

#include "platform/FolderItem.h"

// The freedesktop Trash of the user ($XDG_DATA_HOME/Trash): items live in
// "files", each with a ".trashinfo" record in "info" saying where it came from.
class Trash {
public:
    static FolderItem filesFolder();
    static FolderItem infoFolder();
    // Whether the Trash already holds an item, or its record, of this name.
    static bool nameTaken(const QString &name);
    // Moves the item into the Trash under the given name, never replacing; the
    // outcome is in item.lastErrorCode(). The record is reserved first, so two
    // movers cannot take one name.
    static bool moveIn(FolderItem &item, const QString &name);
};
