/*
 * Decides at start-up whether to offer putting the running application folder in place under the
 * install prefix, asks the user in a fixed-layout dialog, and carries out the answer. Check works
 * out the installed-copy state through InAppsFolder, skips the offer when the copy is already in
 * place or this version's answer was stored, and otherwise runs the dialog modally. The Action
 * button leads to Install (conflict check, setting aside an existing item, then
 * DesktopInstall::install off the GUI thread), optionally AddToDock, then starts the installed
 * copy and may trash the running one. Finder and Dock scripts are not run here: each is appended
 * to a mutex-guarded list, logged and handed to ScriptRecorder.
 */
#include "update/Movanto.h"

#include "core/FolderitemExtensions.h"
#include "core/Localized.h"
#include "update/AppIconCanvas.h"
#include "update/DesktopFavourites.h"
#include "update/DesktopInstall.h"
#include "core/SafeFile.h"
#include "platform/CFPreferences.h"
#include "platform/Dialogs.h"
#include "platform/ScriptRecorder.h"
#include "platform/SystemLog.h"
#include "platform/UserFolders.h"
#include "sets/DictValue.h"
#include "sets/XMLDictionary.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <memory>

namespace {

struct TextRow {
    const char *name;
    const char *english;
};

// Pairs each text name with its English fallback; text() searches it linearly by name.
constexpr TextRow kTexts[] = {
    {"kCaptionInstall", "Install"},
    {"kCaptionNotNow", "Not Now"},
    {"kCaptionNotThisVersion", "Don't Ask Again"},
    {"kCaptionUpdate", "Update"},
    {"kCaptionUseNewer", "Use Newer"},
    {"kDowngradeExplaination",
     "Sometimes using newer versions of software and then going back to an older version can cause problems. Click \"Use "
     "Newer\" to use the newer version, \"Not Now\" and you'll use this older version, or \"Don't Ask Again\" and you'll wont "
     "be asked again."},
    {"kDowngradeMessage",
     "There is already a newer copy of \"<applicationName>\" in your Applications folder, would you prefer to use the newer "
     "version?"},
    {"kDuplicateFile",
     "There is a file in the Applications folder with the same name (<appFileName>), would you like to replace that file or "
     "move to the desktop?"},
    {"kInstallExplaination",
     "Installing <applicationName> into your Applications folder makes it easier to manage your software. Click \"Install\" "
     "to Install. Click \"Not Now\" to be asked next time, or click \"Don't Ask Again\" and you'll never be asked again for "
     "this version."},
    {"kInstallMessage", "Would you like to Install \"<applicationName>\" into your applications folder?"},
    {"kMoveToDesktop", "Move To Desktop"},
    {"kReplace", "Replace"},
    {"kUpdateExplaination",
     "Updating will help to reduce duplicate or outdated copies of your software. Click \"Update\" to update now, click \"Not "
     "Now\" to be asked next time or click \"Don't Ask Again\" and you'll never be asked again for this version."},
    {"kUpdateMessage", "Would you like to update the copy of \"<applicationName>\" in your Applications folder?"},
    {"kCaptionAddToDock", "Add \"<applicationName>\" icon to the Dock?"},
};

// Returns the localized text for `name` under the key "Movanto.<name>", with the row's English as
// fallback; an unknown name gives an empty string.
QString text(const char *name)
{
    for (const TextRow &row : kTexts)
        if (qstrcmp(row.name, name) == 0)
            return Localized((QByteArray("Movanto.") + name).constData(), QString::fromUtf8(row.english));
    return {};
}

// Fixed widget rectangles in pixels; fitToTexts recomputes every vertical position and the button
// widths, so only the left edges and widths of the texts are kept as given.
struct Place {
    int left, top, width, height;
};
constexpr Place kAppIcon{20, 20, 64, 64};
constexpr Place kMessage{96, 20, 384, 33};
constexpr Place kExplanation{96, 64, 384, 20};
constexpr Place kAddToDockCheck{96, 96, 384, 20};
constexpr Place kAlternateActionButton{96, 128, 80, 20};
constexpr Place kCancelButton{273, 128, 80, 20};
constexpr Place kActionButton{400, 128, 80, 20};
constexpr int kWidth = 500;
// Starting height only; fitToTexts replaces it with the height the texts and buttons need.
constexpr int kHeight = 400;

// The offer's texts by installed-copy state.
struct Offer {
    // Matches an InAppsFolder result; states with no row (3 and 4) leave the texts as they were.
    int state;
    const char *message;
    const char *explanation;
    const char *caption;
};
constexpr Offer kOffers[] = {
    {0, "kInstallMessage", "kInstallExplaination", "kCaptionInstall"},
    {1, "kUpdateMessage", "kUpdateExplaination", "kCaptionUpdate"},
    {2, "kDowngradeMessage", "kDowngradeExplaination", "kCaptionUseNewer"},
    {5, "kInstallMessage", "kInstallExplaination", "kCaptionInstall"},
};

constexpr char kInfoPlist[] = "Info.plist";
// The install rules put the application folder into <prefix>/lib/glimmerlay.
constexpr char kInstalledFolder[] = "glimmerlay";
constexpr char kScriptName[] = "MovantoAppleScript.txt";
constexpr char kDockPreferences[] = "com.apple.dock.plist";
// The Dock's preferences are searched, not parsed; more than this is not read.
constexpr qint64 kMostDockBytes = 16 * 1024 * 1024;

// Guards g_scripts, which RunAppleScript appends to and recordedScripts and clearRecordedScripts
// read or empty, possibly from a background thread.
QMutex g_scriptsLock;
QStringList g_scripts;

// An application folder's identifier and version; empty when it holds no readable Info.plist.
struct BundleFacts {
    // True only when Info.plist exists and loads; its fields may still be empty when the plist
    // lacks a key.
    bool found = false;
    QString identifier;
    QString name;
    QString version;
};

// Reads Info.plist directly inside `folder`, the folder holding the executable, not a Contents
// subfolder.
BundleFacts bundleFacts(const QString &folder)
{
    BundleFacts facts;
    const QString plist = QDir(folder).filePath(QLatin1String(kInfoPlist));
    if (!QFileInfo(plist).isFile())
        return facts;
    Dictionary info;
    if (!XMLDictionary::LoadXML(info, FolderItem(plist)))
        return facts;
    facts.found = true;
    facts.identifier = info.Value(QStringLiteral("CFBundleIdentifier")).toString();
    facts.name = info.Value(QStringLiteral("CFBundleName")).toString();
    facts.version = info.Value(QStringLiteral("CFBundleVersion")).toString();
    return facts;
}

void debugLine(const char *line)
{
    qDebug().noquote() << line;
}

int asInteger(double value)
{
    // Truncates toward zero and clamps to the int range, with NaN and infinities giving 0; for
    // example 3.9 gives 3, -2.5 gives -2 and 1e12 gives 2147483647.
    return std::isfinite(value) ? int(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0)) : 0;
}

// Adds no escaping; callers pass text through scriptString first when it can hold quotes or
// backslashes.
QString q(const QString &inner)
{
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString xmlEscaped(QString text)
{
    // The ampersand is replaced first so the entities added for < and > are not escaped again;
    // "a<b&c" gives "a&lt;b&amp;c".
    return text.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;")).replace(u'>', QLatin1String("&gt;"));
}

// The nearest folder of `path` that exists, for asking its volume.
QString existingAncestor(QString path)
{
    // Climbs one parent at a time, stopping at an existing path, at "/" or at an empty string;
    // "/a/b/c" where only "/a" exists gives "/a".
    while (!path.isEmpty() && !QFileInfo::exists(path) && path != QLatin1String("/"))
        path = QFileInfo(path).absolutePath();
    return path;
}

bool present(const QString &path)
{
    const QFileInfo info(path);
    // A dangling symbolic link counts as present, since exists() follows the link and is false for
    // it.
    return info.exists() || info.isSymLink();
}

// A copy inside a build folder is the developer's: it is never moved away.
bool insideBuildFolder(const QString &folder)
{
    // Starts at the folder's parent and climbs to the root, looking for a CMake cache in each
    // folder on the way.
    for (QDir dir(QFileInfo(folder).absolutePath());; ) {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt"))))
            return true;
        if (!dir.cdUp())
            return false;
    }
}

// File and process work goes off the GUI thread; the event loop turns meanwhile.
void inBackground(const std::function<void()> &work)
{
    // Used by Install and AddToDock for DesktopInstall::install and DesktopFavourites::add, which
    // otherwise would block the GUI thread.
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create(work));
    // Connected before start; the signal reaches the loop as a queued call on this thread, so a
    // thread that ends before exec begins still stops the loop once it runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // User input is held back while waiting, so the dialog cannot be clicked again during the
    // work.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The thread has emitted finished but may still be unwinding; waiting before the unique_ptr
    // deletes it avoids destroying a running QThread.
    thread->wait();
}

} // namespace

// Each caption getter looks its text up by the same name in kTexts.
QString Movanto::kCaptionInstall() { return text("kCaptionInstall"); }
QString Movanto::kCaptionNotNow() { return text("kCaptionNotNow"); }
QString Movanto::kCaptionNotThisVersion() { return text("kCaptionNotThisVersion"); }
QString Movanto::kCaptionUpdate() { return text("kCaptionUpdate"); }
QString Movanto::kCaptionUseNewer() { return text("kCaptionUseNewer"); }
QString Movanto::kDowngradeExplaination() { return text("kDowngradeExplaination"); }
QString Movanto::kDowngradeMessage() { return text("kDowngradeMessage"); }
QString Movanto::kDuplicateFile() { return text("kDuplicateFile"); }
QString Movanto::kInstallExplaination() { return text("kInstallExplaination"); }
QString Movanto::kInstallMessage() { return text("kInstallMessage"); }
QString Movanto::kMoveToDesktop() { return text("kMoveToDesktop"); }
QString Movanto::kReplace() { return text("kReplace"); }
QString Movanto::kUpdateExplaination() { return text("kUpdateExplaination"); }
QString Movanto::kUpdateMessage() { return text("kUpdateMessage"); }
QString Movanto::kCaptionAddToDock() { return text("kCaptionAddToDock"); }

// An empty executable path means the running application's, an empty prefix the user prefix;
// applicationsFolder is the prefix's lib folder where the install rules put the application
// folder.
Movanto::Movanto(Version running, const QString &executablePath, const QString &installPrefix)
    : QDialog(nullptr), executable(executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath),
      prefix(installPrefix.isEmpty() ? DesktopInstall::userPrefix() : installPrefix),
      applicationsFolder(DesktopInstall(executable, prefix).libFolder()), m_running(running)
{
    const QString folder = QFileInfo(executable).absolutePath();
    const BundleFacts facts = bundleFacts(folder);
    // Without a readable Info.plist, thisApp and the identifier stay empty, and Check then
    // declines to show the offer.
    if (!facts.found) {
        debugLine("Movanto: Unable to get the main application bundle.");
    } else {
        ApplicationIdentifier = facts.identifier;
        ApplicationName = facts.name;
        thisApp = QDir::cleanPath(folder);
    }
    setObjectName(QStringLiteral("Movanto"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QString());
    setFixedSize(kWidth, kHeight);
    CreateControls();
}

Movanto::~Movanto() = default;

void Movanto::CreateControls()
{
    // Sets each widget's object name and its starting rectangle from the Place table.
    const auto place = [this](QWidget *w, const char *name, const Place &p) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(p.left, p.top, p.width, p.height);
    };
    AppIcon = new AppIconCanvas(this);
    place(AppIcon, "AppIcon", kAppIcon);
    AppIcon->setFocusPolicy(Qt::NoFocus);

    Message = new QLabel(this);
    place(Message, "Message", kMessage);
    QFont bold = Message->font();
    bold.setBold(true);
    Message->setFont(bold);
    Explanation = new QLabel(this);
    place(Explanation, "Explanation", kExplanation);
    QFont small = Explanation->font();
    // Two points smaller than the default but never below 9, so a 10-point font gives 9 rather
    // than 8.
    small.setPointSizeF(std::max(9.0, small.pointSizeF() - 2));
    Explanation->setFont(small);
    for (QLabel *label : {Message, Explanation}) {
        label->setWordWrap(true);
        // Plain text, so an application name holding markup is shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    AddToDockCheck = new QCheckBox(this);
    place(AddToDockCheck, "AddToDockCheck", kAddToDockCheck);
    AlternateActionButton = new QPushButton(kCaptionNotThisVersion(), this);
    place(AlternateActionButton, "AlternateActionButton", kAlternateActionButton);
    CancelButton = new QPushButton(kCaptionNotNow(), this);
    place(CancelButton, "CancelButton", kCancelButton);
    ActionButton = new QPushButton(this);
    place(ActionButton, "ActionButton", kActionButton);
    // Auto-default is off for every button and only the Action button is default, so Return always
    // triggers the action whatever has focus.
    for (QPushButton *b : {AlternateActionButton, CancelButton, ActionButton})
        b->setAutoDefault(false);
    ActionButton->setDefault(true);

    setTabOrder(AddToDockCheck, AlternateActionButton);
    setTabOrder(AlternateActionButton, CancelButton);
    setTabOrder(CancelButton, ActionButton);
    connect(AlternateActionButton, &QPushButton::clicked, this, &Movanto::AlternateActionButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &Movanto::CancelButton_Action);
    connect(ActionButton, &QPushButton::clicked, this, &Movanto::ActionButton_Action);
}

// ---- texts and layout

void Movanto::setOfferTexts(int state)
{
    // Check passes one of 0, 1, 2 or 5 here: it returns earlier for 3, and 4 arises only when
    // thisApp is empty, which Check also rejects first.
    const QList<QPair<QString, QString>> name = {{QStringLiteral("<applicationName>"), ApplicationName}};
    AddToDockCheck->setText(FillPlaceholders(kCaptionAddToDock(), name));
    for (const Offer &offer : kOffers) {
        if (offer.state != state)
            continue;
        Message->setText(FillPlaceholders(text(offer.message), name));
        Explanation->setText(FillPlaceholders(text(offer.explanation), name));
        ActionButton->setText(text(offer.caption));
    }
    // Must follow the text changes, since heights and button widths are measured from the new
    // texts.
    fitToTexts();
}

void Movanto::fitToTexts()
{
    // At least one line high even for empty text; the 100000-pixel height only leaves room for
    // wrapping.
    const auto wrappedHeight = [](const QWidget *w, const QString &s, int width) {
        const QFontMetrics m(w->font());
        return std::max(m.lineSpacing(), m.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, s).height());
    };
    Message->setGeometry(kMessage.left, kMessage.top, kMessage.width, wrappedHeight(Message, Message->text(), kMessage.width));
    const int explanationTop = Message->y() + Message->height() + 14;
    Explanation->setGeometry(kExplanation.left, explanationTop, kExplanation.width,
                             wrappedHeight(Explanation, Explanation->text(), kExplanation.width));
    const int checkTop = Explanation->y() + Explanation->height() + 25;
    // The box and its gap take the first 24 pixels of the check box.
    AddToDockCheck->setGeometry(kAddToDockCheck.left, checkTop, kAddToDockCheck.width,
                                std::max(kAddToDockCheck.height,
                                         wrappedHeight(AddToDockCheck, AddToDockCheck->text(), kAddToDockCheck.width - 24)));
    // Without the box the buttons take its row.
    const int buttonTop = AddToDockCheck->isHidden() ? checkTop : AddToDockCheck->y() + AddToDockCheck->height() + 14;
    const QFontMetrics m(AlternateActionButton->font());
    // Each button is its text's width plus 40 pixels of padding, measured in one font for all
    // three.
    const auto widthOf = [&m](const QPushButton *b) { return m.horizontalAdvance(b->text()) + 40; };
    const int actionWidth = widthOf(ActionButton);
    const int cancelWidth = widthOf(CancelButton);
    // Buttons are right-aligned with a 20-pixel margin and 14 pixels between them; with 80-pixel
    // buttons the Action button starts at 400 and Cancel at 306.
    const int actionLeft = kWidth - (actionWidth + 20);
    const int cancelLeft = actionLeft - (cancelWidth + 14);
    AlternateActionButton->setGeometry(kAlternateActionButton.left, buttonTop, widthOf(AlternateActionButton),
                                       kAlternateActionButton.height);
    CancelButton->setGeometry(cancelLeft, buttonTop, cancelWidth, kCancelButton.height);
    ActionButton->setGeometry(actionLeft, buttonTop, actionWidth, kActionButton.height);
    // The window ends 20 pixels below the button row, so its height follows the wrapped texts.
    setFixedSize(kWidth, CancelButton->y() + CancelButton->height() + 20);
}

// ---- the decision

QString Movanto::AppInAppsFolder() const
{
    // The install rules give the folder its name, whatever the running one's.
    return DesktopInstall(executable, prefix).appFolder();
}

Movanto::InstalledVersion Movanto::reduceVersion(const QString &bundleVersion)
{
    InstalledVersion out;
    QString v = bundleVersion;
    qsizetype at = -1;
    QChar letter;
    for (const QChar candidate : {u'a', u'd', u'b'}) {
        at = v.indexOf(candidate);
        if (at >= 0) {
            letter = candidate;
            break;
        }
    }
    if (at >= 0) {
        const qsizetype next = v.indexOf(letter, at + 1);
        const QString stage = next < 0 ? v.mid(at + 1) : v.mid(at + 1, next - at - 1);
        out.stage = asInteger(textToNumber(stage));
        v = v.left(at);
    } else {
        const QStringList fields = v.split(u'.');
        out.stage = asInteger(textToNumber(fields.value(3)));
        v = fields.mid(0, 3).join(u'.');
    }
    const QStringList fields = v.split(u'.');
    out.major = asInteger(textToNumber(fields.value(0)));
    // Minor and bug are joined as one decimal number, "2" and "3" giving 2.3.
    out.minorAndBug = float(textToNumber(QString(fields.value(1) + u'.' + fields.value(2))));
    return out;
}

// Returns 2 when the installed copy is newer than the running one, 1 when older and 0 when equal.
// A staged installed version (stage 1 or more) is compared only by stage against the running
// nonRelease number, ignoring major, minor and bug.
int Movanto::compareVersions(const InstalledVersion &installed, Version running)
{
    if (installed.stage >= 1) {
        if (running.nonRelease < installed.stage)
            return 2;
        if (installed.stage < running.nonRelease)
            return 1;
        return 0;
    }
    // The running minor and bug are joined the same way reduceVersion joins them, so both sides
    // are compared as like numbers.
    const float runningMinorAndBug = float(textToNumber(QStringLiteral("%1.%2").arg(running.minor).arg(running.bug)));
    if (running.major < installed.major || (running.major == installed.major && runningMinorAndBug < installed.minorAndBug))
        return 2;
    if (installed.major < running.major || (installed.major == running.major && installed.minorAndBug < runningMinorAndBug))
        return 1;
    return 0;
}

// Returns 4 when the running folder is unknown, 3 when it already sits under the applications
// folder or in a lib/glimmerlay folder, 0 when nothing is at the install location, 5 when
// something there is not this application, and otherwise the result of compareVersions.
int Movanto::InAppsFolder() const
{
    if (thisApp.isEmpty())
        return 4;
    // Compared as whole folders, so a sibling whose name merely begins alike is not inside.
    const QString apps = QDir::cleanPath(QDir(applicationsFolder).absolutePath());
    const QString running = QDir::cleanPath(thisApp);
    // Case-insensitive, so a running path differing only in letter case still counts as installed.
    if (running.compare(apps, Qt::CaseInsensitive) == 0 || running.startsWith(apps + u'/', Qt::CaseInsensitive))
        return 3;
    // A copy the desktop install put in place is installed already.
    const QFileInfo parent(QFileInfo(running).absolutePath());
    if (parent.fileName() == QLatin1String(kInstalledFolder) && parent.dir().dirName() == QLatin1String("lib"))
        return 3;
    QFileInfo item(AppInAppsFolder());
    if (!item.exists() && !item.isSymLink())
        return 0;
    if (item.isSymLink()) {
        // A dangling link resolves to an empty path and counts as a foreign item.
        const QString target = item.canonicalFilePath();
        if (target.isEmpty())
            return 5;
        item = QFileInfo(target);
    }
    if (!item.isDir())
        return 5;
    const BundleFacts installed = bundleFacts(item.filePath());
    // An unreadable Info.plist gives an empty identifier, which differs from ours and so also
    // returns 5.
    if (installed.identifier.compare(ApplicationIdentifier, Qt::CaseInsensitive) != 0) {
        debugLine("Movanto: encountered an application in place with the same name, but different identifier.");
        return 5;
    }
    return compareVersions(reduceVersion(installed.version), m_running);
}

QString Movanto::CreateVersionKey(const QString &identifier, Version version)
{
    const QString text = identifier + QStringLiteral("%1.%2.%3.%4").arg(version.major).arg(version.minor).arg(version.bug).arg(version.nonRelease);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString Movanto::CreateVersionKey() const
{
    return CreateVersionKey(ApplicationIdentifier, m_running);
}

bool Movanto::Check()
{
    // Without an identifier the answer could not be remembered, nor the copies told apart.
    if (thisApp.isEmpty() || ApplicationIdentifier.isEmpty())
        return false;
    // Computed before the stored answer is checked, so a copy already in place never reads
    // preferences.
    const int state = InAppsFolder();
    if (state == 3)
        return false;
    // Any stored value for this version's key, written by the Don't Ask Again button, suppresses
    // the offer.
    if (CFPreferences::value(CreateVersionKey(), ApplicationIdentifier).isValid())
        return false;
    // A short question to gsettings, asked before anything is on the screen.
    AddToDockCheck->setVisible(favouritesAvailable());
    setOfferTexts(state);
    // Runs modally; rValue is set by ActionButton_Action, while the other buttons only close the
    // dialog.
    exec();
    return rValue;
}

// ---- the buttons

void Movanto::CancelButton_Action()
{
    // Rejecting stores nothing, so the offer comes back at the next start.
    done(QDialog::Rejected);
}

// Escape and the window's close both go through the Cancel path.
void Movanto::reject()
{
    CancelButton_Action();
}

void Movanto::AlternateActionButton_Action()
{
    // Stores "True" under this version's key so Check skips the offer for this exact version; a
    // failed write is only logged.
    if (!CFPreferences::SetAppValue(CreateVersionKey(), QStringLiteral("True"), ApplicationIdentifier))
        debugLine("Movanto failed to update the plist, this build will not be tracked.");
    done(QDialog::Rejected);
}

void Movanto::keyPressEvent(QKeyEvent *event)
{
    const QString caption = AlternateActionButton->text();
    if ((event->modifiers() & Qt::ControlModifier) && !caption.isEmpty() && !event->text().isEmpty()) {
        // Control turns letters into control characters in the event's text; the key itself tells the letter.
        const QString key = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z ? QString(QChar(event->key())) : event->text();
        if (key.compare(caption.left(1), Qt::CaseInsensitive) == 0) {
            AlternateActionButton->click();
            return;
        }
    }
    // Ctrl+period is an alternative to Escape for Cancel.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_Period) {
        CancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Movanto::ActionButton_Action()
{
    // The state is read again because files may have changed while the dialog was open; when a
    // newer copy is in place, the Use Newer choice skips installing and only starts it.
    if (InAppsFolder() != 2) {
        hide();
        // A cancelled or failed installation is no reason to quit: the start goes on.
        if (!Install()) {
            done(QDialog::Rejected);
            return;
        }
        // A hidden check box means favourites are unavailable, so its checked state is ignored.
        if (!AddToDockCheck->isHidden() && AddToDockCheck->isChecked()) {
            // Lets the hidden dialog and any failure dialogs repaint before the favourites work
            // starts.
            QCoreApplication::processEvents();
            if (!AddToDock()) {
                done(QDialog::Rejected);
                return;
            }
        }
    }
    RunAppleScript(QStringLiteral("tell application ") + q(QStringLiteral("Finder")) + QStringLiteral(" to open file ")
                   + q(scriptString(colonPath(AppInAppsFolder()))));
    // This run ends only when the installed copy runs in its place.
    rValue = startInstalledCopy();
    // Only after the installed copy started, and only when Install found both on one volume and
    // outside a build folder.
    if (rValue && m_trashRunningCopy)
        trashRunningCopy();
    done(rValue ? QDialog::Accepted : QDialog::Rejected);
}

// ---- the script and the Dock

QString Movanto::scriptString(const QString &text)
{
    QString out = text;
    // Backslashes are doubled before quotes are escaped; in the other order the backslash added
    // before each quote would be doubled too.
    out.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return out;
}

// Writes a path as volume name and colon-separated parts, with the root volume called "Startup
// Disk" when it has no name. On such a root, "/home/u/a:b" gives "Startup Disk:home:u:a/b"; under
// a volume "USB" mounted at /media/x, "/media/x/App" gives "USB:App".
QString Movanto::colonPath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Asked of the nearest existing folder, since a path not yet created has no volume of its own.
    const QStorageInfo volume(existingAncestor(absolute));
    QString root = volume.isValid() ? QDir::cleanPath(volume.rootPath()) : QStringLiteral("/");
    QString name = volume.isValid() ? volume.name() : QString();
    if (name.isEmpty())
        name = root == QLatin1String("/") ? QStringLiteral("Startup Disk") : QFileInfo(root).fileName();
    // Drops the root and its following slash, or just the leading slash for the root volume.
    QString rest = absolute.mid(root == QLatin1String("/") ? 1 : root.size() + 1);
    QStringList parts = {name};
    for (QString part : rest.split(u'/', Qt::SkipEmptyParts))
        parts.append(part.replace(u':', u'/'));   // a colon in a name reads as a slash in this form
    return parts.join(u':');
}

bool Movanto::Install()
{
    const QString eol = QStringLiteral("\n");
    // The script names the item in Applications by the running folder's name, while the real
    // install location is job.appFolder().
    const QString appName = scriptString(QFileInfo(thisApp).fileName());
    const QString apps = QStringLiteral(" of folder ") + q(QStringLiteral("Applications")) + QStringLiteral(" of startup disk");
    const QString toTrash = eol + QStringLiteral("move file ") + q(appName) + apps + QStringLiteral(" to trash");
    QString script = QStringLiteral("\nTell Application ") + q(QStringLiteral("Finder"));

    DesktopInstall job(executable, prefix);
    const QString item = job.appFolder();
    // Read before anything moves, since the manifest decides both the conflict check and how the
    // item is replaced.
    const bool ours = job.holdsOwnInstall();
    // Files of another package stop it before anything is asked or changed;
    // an item of the folder's name that is not ours is moved away first.
    const QStringList inTheWay = job.conflicts(present(item) && !ours ? item : QString());
    if (!inTheWay.isEmpty()) {
        showFailure(withName(QStringLiteral("\"<applicationName>\" could not be installed.")),
                    QStringLiteral("These files are in the way and were not put there by an installation of %1; nothing was "
                                   "changed:\n%2").arg(ApplicationName, inTheWay.join(u'\n')));
        return false;
    }
    // Records how an existing item must be moved away before the install, carried out after the
    // script is recorded.
    enum class Aside { None, Trash, Desktop } aside = Aside::None;
    if (present(item)) {
        // Read again here, since Install runs after the dialog and the folder may have changed.
        const int state = InAppsFolder();
        // A newer copy is never replaced.
        if (state == 2)
            return false;
        if (ours) {
            // An earlier install of ours is replaced by its manifest, as the install script does.
            script += toTrash;
        } else if (state == 1) {
            // Only an older copy of this same application goes without a
            // question; anything else of that name is asked about.
            script += toTrash;
            aside = Aside::Trash;
        } else {
            MessageDialogRequest question;
            question.message = FillPlaceholders(kDuplicateFile(), {{QStringLiteral("<AppFileName>"), QFileInfo(thisApp).fileName()}});
            question.actionCaption = kMoveToDesktop();
            question.cancelCaption = QStringLiteral("Cancel");
            question.alternateCaption = kReplace();
            question.icon = 1;
            // Replace trashes the existing item, Move To Desktop moves it there without
            // overwriting, Cancel changes nothing.
            switch (Dialogs::showMessage(question).button) {
            case DialogButton::Alternate:
                script += toTrash;
                aside = Aside::Trash;
                break;
            case DialogButton::Action:
                script += eol + QStringLiteral("move file ") + q(appName) + apps + QStringLiteral(" to Desktop");
                aside = Aside::Desktop;
                break;
            case DialogButton::Cancel:
                return false;
            }
        }
    }
    script += eol + QStringLiteral("copy file ") + q(scriptString(colonPath(thisApp))) + QStringLiteral(" to folder ")
              + q(QStringLiteral("Applications")) + QStringLiteral(" of startup disk");
    const QStorageInfo running(thisApp);
    const QStorageInfo target(existingAncestor(applicationsFolder));
    // A copy running from another volume (a mounted image) stays where it is.
    const bool sameVolume = running.isValid() && target.isValid() && running.rootPath() == target.rootPath();
    if (sameVolume)
        script += eol + QStringLiteral("move file ") + q(scriptString(colonPath(thisApp))) + QStringLiteral(" to trash");
    script += eol + QStringLiteral("end tell") + eol;
    // Only records the script; the moves below and job.install do the actual work.
    RunAppleScript(script);

    QString failure;
    if (aside == Aside::Trash) {
        // Done before job.install, since the install refuses to write over files that are not
        // ours.
        FolderItem moving(item);
        FolderitemExtensions::MoveToTrash(moving);
        if (moving.lastErrorCode() != FolderItem::NoError)
            failure = QStringLiteral("\"%1\" could not be moved to the Trash (error %2).").arg(item).arg(moving.lastErrorCode());
    } else if (aside == Aside::Desktop) {
        const QString desktop = UserFolders::desktop();
        QString why;
        // A file of the same name on the Desktop makes the rename fail rather than be replaced;
        // the reason then fills `why`.
        if (!QDir().mkpath(desktop) || !SafeFile::renameNoReplace(item, QDir(desktop).filePath(QFileInfo(item).fileName()), &why))
            failure = QStringLiteral("\"%1\" could not be moved to the Desktop. %2").arg(item, why);
    }
    if (failure.isEmpty())
        inBackground([&failure, &job] { failure = job.install(); });
    if (!failure.isEmpty()) {
        showFailure(withName(QStringLiteral("\"<applicationName>\" could not be installed.")),
                    failure);
        return false;
    }
    // Read by ActionButton_Action after the installed copy starts; a copy on another volume or in
    // a build folder is kept.
    m_trashRunningCopy = sameVolume && !insideBuildFolder(thisApp);
    return true;
}

// Appends the script to the recorded list, logs it, writes it to a file in a fresh temporary
// folder and records an osascript call on that file; the return is always empty.
QString Movanto::RunAppleScript(const QString &script)
{
    {
        QMutexLocker lock(&g_scriptsLock);
        g_scripts.append(script);
    }
    qInfo().noquote() << "Script not run:" << script;
    // A folder of our own, never a known name in a shared one.
    QTemporaryDir folder;
    const QString file = folder.isValid() ? folder.filePath(QLatin1String(kScriptName)) : QString();
    if (file.isEmpty() || !SafeFile::writeBytes(file, script.toUtf8())) {
        SystemLog::write(QStringLiteral("Movanto cannot create the AppleScript file to process"));
        return {};
    }
    ScriptRecorder::record(QStringLiteral("/usr/bin/osascript"), {file});
    return {};
}

bool Movanto::AddToDock()
{
    // Without a running folder there is nothing to add, which counts as success.
    if (thisApp.isEmpty())
        return true;
    const QString path = AppInAppsFolder();
    QFile dock(QDir(UserFolders::preferences()).filePath(QLatin1String(kDockPreferences)));
    bool listed = false;
    if (dock.open(QIODevice::ReadOnly))
        listed = dock.read(kMostDockBytes).toLower().contains(path.toUtf8().toLower());
    // Only when the path was not found are the Dock quit, the persistent-apps entry and the Dock
    // restart recorded, so a listed path is not added twice.
    if (!listed) {
        const QString tell = QStringLiteral("Tell Application ") + q(QStringLiteral("Dock"));
        ScriptRecorder::record(QStringLiteral("/usr/bin/osascript"), {QStringLiteral("-e"), tell + QStringLiteral(" to quit")});
        ScriptRecorder::record(QStringLiteral("defaults"),
                               {QStringLiteral("write"), QStringLiteral("com.apple.dock"), QStringLiteral("persistent-apps"),
                                QStringLiteral("-array-add"),
                                QStringLiteral("<dict><key>tile-data</key><dict><key>file-data</key><dict><key>_CFURLString</key><string>")
                                    + xmlEscaped(path)
                                    + QStringLiteral("</string><key>_CFURLStringType</key><integer>0</integer></dict></dict></dict>")});
        ScriptRecorder::record(QStringLiteral("/usr/bin/osascript"), {QStringLiteral("-e"), tell + QStringLiteral(" to activate")});
    }
    QString failure;
    // Runs whether or not the Dock was already listed; the favourites entry is named by the
    // desktop id from DesktopInstall plus ".desktop".
    inBackground([&failure] { failure = DesktopFavourites::add(QLatin1String(DesktopInstall::kDesktopId) + QLatin1String(".desktop")); });
    if (failure.isEmpty())
        return true;
    showFailure(withName(QStringLiteral("\"<applicationName>\" was installed but could not be added to the favourites.")),
                failure);
    return false;
}

bool Movanto::favouritesAvailable()
{
    return DesktopFavourites::available();
}

bool Movanto::startInstalledCopy()
{
    const QString program = DesktopInstall(executable, prefix).installedExecutable();
    const QString message = withName(QStringLiteral("The installed copy of \"<applicationName>\" could not be started."));
    // Checked first, so a missing or non-executable file gives a clear reason instead of a failed
    // start.
    if (!QFileInfo(program).isExecutable()) {
        showFailure(message, QStringLiteral("\"%1\" is not there or cannot be run.").arg(program));
        return false;
    }
    // Optional hook called just before the start, and only when the executable is there.
    if (beforeStartingInstalledCopy)
        beforeStartingInstalledCopy();
    qint64 pid = 0;
    // Detached, with the documents list as arguments and the home folder as working folder, so the
    // new copy outlives this run.
    if (!QProcess::startDetached(program, documents, UserFolders::home(), &pid)) {
        showFailure(message, QStringLiteral("\"%1\" could not be started.").arg(program));
        return false;
    }
    qInfo().noquote() << "Movanto started the installed copy" << program << "as process" << pid;
    return true;
}

void Movanto::trashRunningCopy()
{
    FolderItem moving(thisApp);
    FolderitemExtensions::MoveToTrash(moving);
    // A failure is only reported; startInstalledCopy has already succeeded, so the run still ends
    // accepted.
    if (moving.lastErrorCode() != FolderItem::NoError)
        showFailure(withName(QStringLiteral("The copy of \"<applicationName>\" you started could not be moved to the Trash.")),
                    QStringLiteral("\"%1\" stays where it is (error %2).").arg(thisApp).arg(moving.lastErrorCode()));
}

QString Movanto::withName(const QString &text) const
{
    return FillPlaceholders(text, {{QStringLiteral("<applicationName>"), ApplicationName}});
}

void Movanto::showFailure(const QString &message, const QString &reason)
{
    // Logged as well as shown, so failures are recorded even when the dialog is dismissed.
    qWarning().noquote() << "Movanto:" << message << reason;
    MessageDialogRequest alert;
    alert.message = message;
    alert.explanation = reason;
    alert.icon = 1;
    Dialogs::showMessage(alert);
}

QStringList Movanto::recordedScripts()
{
    QMutexLocker lock(&g_scriptsLock);
    // Returns a copy taken under the lock, so later appends do not change it.
    return g_scripts;
}

void Movanto::clearRecordedScripts()
{
    QMutexLocker lock(&g_scriptsLock);
    g_scripts.clear();
}
