#pragma once

#include "update/UpdateFeed.h"

#include <QString>

// The update window's English texts and the messages built from them.
namespace UpdateTexts {

constexpr char kProgressContactingServer[] = "Contacting server...";
constexpr char kCheck[] = "Check";
constexpr char kErrorNoConnection[] = "No network connection, please ensure you are connected to the internet before trying again.";
constexpr char KUpdateCaption[] = "Update";
constexpr char kMessageNewerVersion[] =
    "There is a newer version of <applicationName> available (<vNumber>) for download. Click \"Update\" to download and "
    "install it. For information on what has changed click the triangle next to \"Show Version Changes\"";
constexpr char kMessageNoNewerVersion[] = "You are using the latest version of <applicationName>, there is currently no update available.";
constexpr char kshowDetails[] = "Show Version Details";
constexpr char kDownloadingUpdate[] = "Downloading the update...";
constexpr char kCalculating[] = "Calculating...";
constexpr char kConnectionEstablished[] = "Connection Established";
constexpr char kDownloadCompleteMessage[] =
    "The <applicationName> update has been downloaded, click \"Install\" to quit and install the update.";
constexpr char kInstall[] = "Install";
constexpr char kDownloadSavedIn[] = "It was saved in the folder \"<folderName>\" as \"<fileName>\".";
constexpr char kReceivingData[] = "Receiving Data...";
constexpr char kCheckingForNewVersion[] =
    "Checking to see if there is an update available for download, this may take a short moment.";

// Replaces the first `placeholder` in `text`, letters compared without case.
QString replaceFirst(const QString &text, const QString &placeholder, const QString &value);

QString newerVersionMessage(const QString &version, const QString &applicationName);
QString noNewerVersionMessage(const QString &applicationName);
QString downloadCompleteMessage(const QString &applicationName);
// The text of kCalculating, looked up like the window's other texts.
QString calculating();
// Where the download went: the folder's own name (Downloads, Desktop) and the file's.
QString downloadSavedIn(const QString &path);
// "The newer version <v> was released on <long date>", a carriage return and
// the decoded release notes (read as UTF-8).
QString releaseDetails(const UpdateFeed &feed);

} // namespace UpdateTexts
