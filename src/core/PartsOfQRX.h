#pragma once

#include "platform/FolderItem.h"
#include "platform/ScreenPlacement.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

class QObject;

// The application's utility module: alerts, its folders, stored references and
// identifiers, conversions and window placement.
class PartsOfQRX {
public:
    // Alerts and message dialogs; both wait for the user from any thread.
    static void StandardAlert(const QString &message, const QString &explanation, QObject *parentWindow = nullptr);
    static QString BFMODMsgDialog(const QString &title, const QString &message, const QString &explanation,
                                  const QString &actionCaption, const QString &cancelCaption,
                                  const QString &alternateCaption, int icon, QObject *parentWindow = nullptr);

    // The application's folders, found once per run. A folder that cannot be had
    // is fatal: an explanation, then a quit request with kFatalExitCode.
    static FolderItem ResourcesFolder();
    static FolderItem WatermarkSetFolder();            // none after the fatal path
    static void checkPermissions(const FolderItem &item);
    static FolderItem iDisk();
    static FolderItem iPod();
    static FolderItem PSP();
    static constexpr int kFatalExitCode = 1;
    static constexpr const char *kSetsFolderName = "com.brightfen.Glimmerlay.sets";
    static void ResetFolderCaches();                   // for tests: forget what was found

    // Stored references and identifiers.
    static QString FolderitemSave(const FolderItem &item);
    static FolderItem FolderitemLoad(const QString &text);
    static QString BFModGenerateUniqueFileID();

    // Conversions; none fails.
    static QString AsString(const QDateTime &date, bool iso);  // an invalid date is nil
    static QString BFMODCurrentDateAndTimeAsString();
    static QDateTime AsDate(const QString &text);
    static QString BFModConvertDoubletoTime(double ticks);
    static QColor AsColor(const QString &text);
    static double ApplicationVersion();
    static double ApplicationVersion(int major, int minor, int bug);
    static QString BFModConvertSocketErrorToString(int code);

    // Window placement over screens given as whole and usable areas (the rules live with the platform).
    using ScreenArea = ScreenPlacement::ScreenArea;
    static QList<ScreenArea> Screens() { return ScreenPlacement::Screens(); }
    static int WindowScreenID(const QRect &window, const QList<ScreenArea> &screens)
    {
        return ScreenPlacement::WindowScreenID(window, screens);
    }
    static QPoint WindowPlaceAccordingtoAHIG(const QRect &window, const QList<ScreenArea> &screens)
    {
        return ScreenPlacement::WindowPlaceAccordingtoAHIG(window, screens);
    }
    static std::optional<QPoint> MakeWindowOnScreen(const QRect &window, const QList<ScreenArea> &screens)
    {
        return ScreenPlacement::MakeWindowOnScreen(window, screens);
    }
};
