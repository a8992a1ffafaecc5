#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

// The installer's offer at start-up: to install the running application folder
// for the user where the install rules put it (~/.local/lib/glimmerlay, which
// stands in for the Applications folder), to update an older copy there, or to
// use a newer copy there instead; then the installed copy is started and this
// run ends. "Don't Ask Again" silences the offer for the running build. The
// Finder script and the Dock commands are still built as exact texts and
// argument lists and logged; the work itself is done here (DesktopInstall,
// DesktopFavourites).
class Movanto : public QDialog {
    Q_OBJECT
public:
    struct Version {
        int major = 0;
        int minor = 0;
        int bug = 0;
        int nonRelease = 0;
    };
    // An installed copy's version as compared here: minor and bug read as one
    // decimal number, and the stage number of a pre-release.
    struct InstalledVersion {
        int major = 0;
        float minorAndBug = 0;
        int stage = 0;
    };

    // Gathers the facts of the running copy: the application folder is the
    // executable's folder when it holds an Info.plist (an application folder
    // laid out like a bundle); a bare executable has none to offer. The
    // install goes under `prefix`, ~/.local unless given.
    explicit Movanto(Version running, const QString &executable = QString(), const QString &prefix = QString());
    ~Movanto() override;

    QString ApplicationIdentifier;
    QString ApplicationName;
    QString thisApp;              // the running application folder; empty when not located
    QString executable;           // the running executable
    QString prefix;
    QString applicationsFolder;   // <prefix>/lib/glimmerlay
    bool rValue = false;
    // Called just before the installed copy starts: the running copy lets go
    // of what the started one must have (its single-instance socket).
    std::function<void()> beforeStartingInstalledCopy;
    // The documents this run was started with, opened by the installed copy instead.
    QStringList documents;

    // The start-up decision: shows the offer modally when there is one; true
    // when the application must quit now, the installed copy having been opened instead.
    bool Check();
    // 0 nothing there (or the same copy), 1 an older copy, 2 a newer copy,
    // 3 running from the Applications folder (or where the desktop install put it),
    // 4 not located, 5 something else of that name.
    int InAppsFolder() const;
    QString AppInAppsFolder() const;
    QString CreateVersionKey() const;
    static QString CreateVersionKey(const QString &identifier, Version version);

    static InstalledVersion reduceVersion(const QString &bundleVersion);
    // 0 same, 1 the installed copy is older, 2 it is newer.
    static int compareVersions(const InstalledVersion &installed, Version running);

    void ActionButton_Action();
    void AlternateActionButton_Action();
    void CancelButton_Action();
    // Builds and logs the installation script, then installs; false when the
    // user cancelled, nothing may be installed, or it failed (the user was told).
    bool Install();
    // Logs the Dock commands, then adds the launcher to the desktop's
    // favourites; false when that failed (the user was told).
    bool AddToDock();
    // Writes the script into a private temporary folder and logs the command
    // that would run it; nothing runs here, so the output is empty.
    QString RunAppleScript(const QString &script);
    // Starts the installed copy in this one's place; false when it could not (the user was told).
    bool startInstalledCopy();
    // Whether the desktop has a list of favourites this program can write; the
    // Dock check box is shown only then.
    static bool favouritesAvailable();

    // Every script given to RunAppleScript in this process, oldest first.
    static QStringList recordedScripts();
    static void clearRecordedScripts();

    // A path in the colon form: the volume's name, then each folder.
    static QString colonPath(const QString &path);
    // The item name of `path` as it stands in a script string.
    static QString scriptString(const QString &text);

    static QString kCaptionInstall();
    static QString kCaptionNotNow();
    static QString kCaptionNotThisVersion();
    static QString kCaptionUpdate();
    static QString kCaptionUseNewer();
    static QString kDowngradeExplaination();
    static QString kDowngradeMessage();
    static QString kDuplicateFile();
    static QString kInstallExplaination();
    static QString kInstallMessage();
    static QString kMoveToDesktop();
    static QString kReplace();
    static QString kUpdateExplaination();
    static QString kUpdateMessage();
    static QString kCaptionAddToDock();

    QWidget *AppIcon = nullptr;
    QLabel *Message = nullptr;
    QLabel *Explanation = nullptr;
    QCheckBox *AddToDockCheck = nullptr;
    QPushButton *AlternateActionButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *ActionButton = nullptr;

    // Sets the offer's texts for an installed-copy state and fits the window to them.
    void setOfferTexts(int state);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void CreateControls();
    void fitToTexts();

    QString withName(const QString &text) const;
    void showFailure(const QString &message, const QString &reason);
    void trashRunningCopy();

    Version m_running;
    bool m_trashRunningCopy = false;
};
