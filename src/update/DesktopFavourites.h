#pragma once

#include <QString>
#include <QStringList>

// The desktop's list of favourite applications, where it keeps one that can be
// written through gsettings with an argument list: GNOME Shell's favorite-apps.
namespace DesktopFavourites {

// Whether gsettings is there and the list can be written.
bool available();
// Adds the launcher (its file name, "<id>.desktop") at the end of the list
// unless it is listed already. Empty on success, else the reason.
QString add(const QString &launcher);

// A GVariant string array as gsettings prints it ("['a', 'b']", "@as []");
// false when the text is not one.
bool parseStringArray(const QString &text, QStringList *items);
QString formatStringArray(const QStringList &items);

} // namespace DesktopFavourites
