// Starting and stopping a batch, the safety check, the progress display and
// the watch-folder poll.
#include "mainwindow/v3MainWindow.h"

#include "controls/LabelTextFit.h"
#include "core/ErrorReporter.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "mainwindow/MainWindowLayout.h"
#include "mainwindow/OptionTexts.h"
#include "platform/Dialogs.h"
#include "platform/DockTile.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

namespace {

// The message line's small font may step down to this size before its text is shortened.
constexpr qreal kSmallestMessagePointSize = 7;

// A caution question on the window with an action and a Cancel button; true for the action.
bool askAsSheet(QObject *window, const QString &message, const QString &explanation, const QString &action)
{
    MessageDialogRequest ask;
    ask.title = GlobalApplicationSpecificProperties::ApplicationName();
    ask.icon = 1;
    ask.message = message;
    ask.explanation = explanation;
    ask.actionCaption = action;
    ask.cancelCaption = QStringLiteral("Cancel");
    ask.parentWindow = window;
    return Dialogs::showMessage(ask).button == DialogButton::Action;
}

} // namespace

void v3MainWindow::hookEngine()
{
    // Queued: the run goes on while the window shows its progress, and every
    // handler runs on the GUI thread in the order the run reported.
    connect(engine, &WatermarkingClass::WatermarkingStatus, this, &v3MainWindow::engine_WatermarkingStatus, Qt::QueuedConnection);
    connect(engine, &WatermarkingClass::UpdateFileName, this, &v3MainWindow::engine_UpdateFileName, Qt::QueuedConnection);
    connect(engine, &WatermarkingClass::UpdatePreview, this, &v3MainWindow::engine_UpdatePreview, Qt::QueuedConnection);
    connect(engine, &WatermarkingClass::UpdateProgressBar, this, &v3MainWindow::engine_UpdateProgressBar, Qt::QueuedConnection);
    connect(engine, &WatermarkingClass::MetadataPreservationReenabled, this, [this] { cBox(6)->setChecked(false); },
            Qt::QueuedConnection);
}

// ---- starting and stopping

void v3MainWindow::pButt_Action(int index)
{
    // Only button 3 is handled here; it is the one whose caption setStartCaption switches between
    // start and stop, and any other index does nothing.
    if (index != 3)
        return;
    // A press during a run asks for a stop instead of starting a second run.
    if (engine->isRunning()) {
        // The image in work is finished; the run then reports its end.
        engine->UserHasCancelled = true;
        return;
    }
    // With box 7 unchecked and the engine not watching the input folder, the run starts at once.
    // SafetyCheck(false) first copies the window's settings into the engine so the run uses them.
    if (!cBox(7)->isChecked() && !engine->WatchInputFolder) {
        SafetyCheck(false);
        startRun();
        return;
    }
    // Otherwise watch mode must be left first. Declining the question leaves the box, the engine
    // flag and the run untouched.
    if (!askAsSheet(this, QStringLiteral("Glimmerlay is in 'Watch Input Folder' mode."),
                    QStringLiteral("While 'Watch Input Folder' is enabled Glimmerlay cannot be used in normal mode. "
                                   "Would you like to disable 'Watch Input Folder' mode and then process?"),
                    QStringLiteral("Disable 'Watch Input Folder' && Process")))
        return;
    // The check box and the engine flag are both cleared, so the window and the engine agree
    // before the settings are stored.
    cBox(7)->setChecked(false);
    engine->WatchInputFolder = false;
    SafetyCheck(false);
    startRun();
}

// Returns false and starts nothing when outputFolderProblem finds a fault. startRun reports
// nothing itself; the message comes from SafetyCheck, which pButt_Action calls just before.
bool v3MainWindow::startRun()
{
    // An output folder that went away or cannot be written is reported now, not
    // after the first image failed.
    if (!outputFolderProblem().isEmpty())
        return false;
    // The poll stays off from here; the run's end turns it on again.
    m_timer1->Mode(0);
    engine->Process();
    return true;
}

// Acts only when the start button is enabled, so a run that SafetyCheck refused cannot be started
// from the menu either. It always returns true, marking the command as handled.
bool v3MainWindow::_FileProcess_Action()
{
    if (pButt(3)->isEnabled())
        pButt(3)->click();
    return true;
}

// Each tick has the engine look at its input folders. The timer is off during a run and is turned
// back on in engine_WatermarkingStatus when the run ends.
void v3MainWindow::Timer1_Action()
{
    engine->CheckInputFolders();
}

// Returns a message for the user when the output folder is unusable, or an empty string when it is
// usable or not chosen yet. SafetyCheck words the not-chosen case itself.
QString v3MainWindow::outputFolderProblem() const
{
    const QString folder = engine->outputfolderMain;
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(folder);
    // A path ending in a slash, such as the root "/", has an empty fileName(), so the whole path
    // is named instead.
    const QString name = info.fileName().isEmpty() ? folder : info.fileName();
    if (!info.isDir())
        return QStringLiteral("The output folder \"") + name
               + QStringLiteral("\" cannot be found. Please choose the output folder again.");
    // Write permission lets files be created in the folder and execute (search) permission lets
    // them be reached. POSIX access() checks both for the real user.
    if (::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("The output folder \"") + name
               + QStringLiteral("\" cannot be written to. Please choose another output folder.");
    return QString();
}

// ---- the safety check

void v3MainWindow::SafetyCheck(bool statusOnly)
{
    // Control changes made while the window fills its own controls are not acted on.
    if (updating())
        return;
    // With statusOnly false, the settings are copied to the engine and saved first. With true,
    // only the status display is refreshed.
    if (!statusOnly) {
        engine->recentsearchstrings = OptionTexts::withRecentSearch(engine->recentsearchstrings, filtercText(2)->currentText());
        engine->IPTCEmbed = cBox(10)->isChecked();
        IPTCDictionary values;
        QTableWidget *list = lBox(0);
        // In each IPTC row, column 0 holds the dataset id and column 2 the value. A missing cell
        // counts as empty text.
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString id = list->item(r, 0) ? list->item(r, 0)->text() : QString();
            QString v = list->item(r, 2) ? list->item(r, 2)->text() : QString();
            // Typed dates are parsed and rewritten in the stored form, so the engine receives a
            // single date format.
            if (OptionTexts::isIptcDateDataset(id) && !v.isEmpty()) {
                v = OptionTexts::storedDate(OptionTexts::parseDate(v));
            }
            // Rows with an empty value are left out, so clearing a value drops that dataset from
            // the engine's dictionary, which is replaced as a whole.
            if (!v.isEmpty())
                values.insert(id, v);
        }
        engine->IPTCvalues = values;
        inputWellToEngine();
        engine->SavePreferences();
    }
    // During a run the status and message lines belong to the progress handlers, so only the
    // settings are stored.
    if (engine->Processing)
        return;

    engine->StartButtonCaption = pButt(3)->text();
    bool ok = engine->SafeToProcess();
    QString message = engine->ProcessMessage;
    const QString folderProblem = outputFolderProblem();
    // A folder problem overrides a ready verdict from the engine. A folder not yet chosen keeps
    // the verdict ready, and the notice is appended to the engine's message with no separator.
    if (ok && !folderProblem.isEmpty()) {
        ok = false;
        message = folderProblem;
    } else if (ok && engine->outputfolderMain.isEmpty()) {
        message += QStringLiteral("No output folder yet: you will be asked for one.");
    }
    QLabel *status = sttext(33);
    QLabel *line = sttext(34);
    QFont font = line->font();
    font.setBold(!ok);
    line->setFont(font);
    QPalette palette = line->palette();
    // When not ready, the message line turns bold and dark red. When ready, it uses the window's
    // normal text colour.
    palette.setColor(QPalette::WindowText, ok ? this->palette().color(QPalette::WindowText) : QColor(0x80, 0, 0));
    line->setPalette(palette);
    if (ok) {
        status->setText(QStringLiteral("Ready to Process"));
        // When ready, the line is 224 wide and sits 4 above the start button's top. When not
        // ready, it takes the status label's row at width 449, because the status label and the
        // progress bar are hidden.
        line->setGeometry(line->x(), pButt(3)->y() - 4, 224, line->height());
    } else {
        line->setGeometry(line->x(), status->y(), 449, line->height());
    }
    pBar()->setVisible(ok);
    status->setVisible(ok);
    // The text steps its font down to 7 points before it is shortened to fit.
    LabelTextFit::setFittedText(line, message, kSmallestMessagePointSize);
    Canvas1()->setVisible(!ok);
    // Disabling the button also blocks _FileProcess_Action, which clicks it only when it is
    // enabled.
    pButt(3)->setEnabled(ok);
    if (FileProcess)
        FileProcess->setEnabled(ok);
}

// ---- the progress display

void v3MainWindow::setStartCaption(const QString &caption, const char *shortcut)
{
    // Puts one caption on the button, on the engine and on the File menu command. The shortcut
    // becomes Ctrl plus the given key, e.g. "." gives Ctrl+. while running and "R" gives Ctrl+R
    // when idle.
    pButt(3)->setText(caption);
    engine->StartButtonCaption = caption;
    if (FileProcess) {
        FileProcess->setText(caption);
        FileProcess->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QLatin1String(shortcut)));
    }
}

void v3MainWindow::engine_WatermarkingStatus(int status)
{
    // Add here and the matching Remove at the end bracket this handler on the error reporter.
    ErrorReporter::Add(QStringLiteral("v3MainWindow"), QStringLiteral("Engine:WatermarkingStatus"), QString::number(status));
    // Status 1 marks the start of a run; any other value is handled as its end.
    const bool running = status == 1;
    if (running) {
        m_timer1->Mode(0);
        sttext(33)->setText(engine->FilterUse ? kFilteringFiles() : kPreparing());
        // A range of 0..0 shows a busy bar until the first progress report sets a real range.
        pBar()->setRange(0, 0);
        setStartCaption(kStopProcessing(), ".");
    } else {
        setStartCaption(kStartProcessing(), "R");
        // At the end of a run the settings are stored again, and the check restores the status
        // label, the message line and the button.
        SafetyCheck(false);
        DockTile::ResetIcon();
        DockTile::UpdateNow();
        // The bar is emptied, set back to 0..10 and emptied again, so nothing is left over from
        // the range the run last set.
        pBar()->setValue(0);
        // The folder poll comes back on here; startRun and the run's start both turned it off.
        m_timer1->Mode(2);
        pBar()->setRange(0, 10);
        pBar()->setValue(0);
        // The preview is cleared, and engine_UpdatePreview ignores any preview that arrives after
        // this.
        dfw(0)->setDisplayPreview(QImage());
    }
    // The input and output wells, the toolbar and group box 0 are disabled during a run and
    // enabled again when it ends.
    for (QWidget *w : std::initializer_list<QWidget *>{dfw(0), dfw(2), m_toolBar, gBox(0)})
        w->setEnabled(!running);
    RefreshDisplay();
    ErrorReporter::Remove(QStringLiteral("v3MainWindow"), QStringLiteral("Engine:WatermarkingStatus"));
}

void v3MainWindow::engine_UpdateFileName(const QString &name)
{
    LabelTextFit::setFittedText(sttext(34), QStringLiteral("Processing  \"") + name + QLatin1Char('"'),
                                kSmallestMessagePointSize);
    RefreshDisplay();
}

void v3MainWindow::engine_UpdatePreview(const QImage &picture)
{
    // A preview that arrives after the run ended is not shown.
    if (engine->Processing)
        dfw(0)->setDisplayPreview(picture);
    RefreshDisplay();
}

void v3MainWindow::engine_UpdateProgressBar(int current, int total)
{
    sttext(33)->setText(MainWindowLayout::progressText(current, total));
    // A total of 0 still gives the range 0..1 rather than the busy 0..0, and current is clamped
    // into the range. For example, 5 of 0 shows as 1 of 1, and -2 shows as 0.
    const int maximum = std::max(total, 1);
    pBar()->setRange(0, maximum);
    pBar()->setValue(std::clamp(current, 0, maximum));
    // Each event draws on a fresh tile.
    DockTile::ResetIcon();
    DockTile::DrawProgressTrack(current, total);
}

// ---- closing

bool v3MainWindow::Event_dwCancelClose(bool appQuitting)
{
    // Returns true to keep the window open and false to let it close. Once a close has gone
    // through, later requests pass without repeating the steps.
    if (m_closed)
        return false;
    if (engine->isRunning()) {
        // When the whole application quits, a run is stopped without asking.
        if (!appQuitting) {
            if (!askAsSheet(this, QStringLiteral("Glimmerlay is processing images."),
                            QStringLiteral("Closing the window stops processing once the image in work is saved. "
                                           "The images already processed are kept."),
                            QStringLiteral("Stop and Close")))
                return true;
        }
        engine->Kill();
    }
    // The other windows close first, so what they save (the editor's sets) is
    // saved while this window and its preferences still stand.
    if (hooks().closeOtherWindows && !hooks().closeOtherWindows(appQuitting))
        return true;
    // Set before the remaining steps, so prepareForQuit and any later close do not run them again.
    m_closed = true;
    m_timer1->Mode(0);
    // Copies the window's settings into the engine. The explicit save after it still runs if
    // SafetyCheck returned early because the window was updating.
    SafetyCheck(false);
    engine->SavePreferences();
    // Closing the window, as opposed to quitting, asks the application to quit with code 0.
    if (!appQuitting && hooks().quit)
        hooks().quit(0);
    if (hooks().removeCrashDetector)
        hooks().removeCrashDetector();
    return false;
}

// Runs the close steps with appQuitting true, which skips the question during a run, unless the
// window has already closed.
void v3MainWindow::prepareForQuit()
{
    if (!m_closed)
        Event_dwCancelClose(true);
}
