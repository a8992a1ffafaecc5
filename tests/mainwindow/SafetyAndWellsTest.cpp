/*
 * Checks the status area and the drop wells: what SafetyCheck shows and copies, how the output
 * folder is vetted before a run, which dropped items each well keeps, the order of shutdown steps,
 * and the question asked when Start is pressed in watch mode. SafetyCheck(true) only updates the
 * status text and the Start button. SafetyCheck(false) also copies window-only state, such as IPTC
 * values, recent name texts and the input well's list, into the engine. Tests replace hooks on
 * v3MainWindow to record shutdown calls and file-info requests.
 */
#include "MainWindowFixture.h"

#include <QDate>
#include <QLocale>
#include <QMouseEvent>
#include <QSettings>

using MainWindowChecks = MainWindowFixture;

namespace {

// Row of the IPTC id in column 0, or -1 when absent.
int rowOf(QTableWidget *list, const QString &id)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0)->text() == id)
            return r;
    return -1;
}

} // namespace

TEST_F(MainWindowChecks, TheStatusAreaShowsEitherReadyOrTheFirstProblem)
{
    setUp();
    // No set in use: not ready, in dark red bold over the status row, Start disabled.
    EXPECT_FALSE(w->pButt(3)->isEnabled());
    EXPECT_FALSE(w->sttext(33)->isVisibleTo(w));
    EXPECT_FALSE(w->pBar()->isVisibleTo(w));
    EXPECT_TRUE(w->Canvas1()->isVisibleTo(w));
    // When not ready, label 34 moves up to the top of label 33, which is hidden, and widens to
    // 449.
    EXPECT_EQ(w->sttext(34)->geometry().top(), w->sttext(33)->geometry().top());
    EXPECT_EQ(w->sttext(34)->width(), 449);
    EXPECT_TRUE(w->sttext(34)->font().bold());
    EXPECT_EQ(w->sttext(34)->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
    EXPECT_TRUE(w->sttext(34)->text().startsWith("Please choose a watermark"));
    snapshot("not-ready");

    // A set in use plus both folders is enough for the check to pass here.
    w->engine->CurrentWatermark = blockSet(0xFFFF0000, 10, 10, 0);
    *w->engine->inputFolderItem = QStringList{home.path()};
    w->engine->outputfolderMain = out;
    w->SafetyCheck(true);
    EXPECT_TRUE(w->pButt(3)->isEnabled());
    EXPECT_EQ(w->sttext(33)->text(), "Ready to Process");
    // When ready, label 34 sits 4 pixels above Start, narrows to 224 and loses the bold, and
    // Canvas1 is hidden.
    EXPECT_EQ(w->sttext(34)->y(), w->pButt(3)->y() - 4);
    EXPECT_EQ(w->sttext(34)->width(), 224);
    EXPECT_FALSE(w->sttext(34)->font().bold());
    EXPECT_FALSE(w->Canvas1()->isVisibleTo(w));
    EXPECT_TRUE(w->sttext(34)->text().startsWith("Click \"Start Processing\" to watermark images"));
}

TEST_F(MainWindowChecks, AnOutputFolderThatIsGoneOrNotWritableIsReportedBeforeTheRun)
{
    w->engine->CurrentWatermark = blockSet(0xFFFF0000, 10, 10, 0);
    *w->engine->inputFolderItem = QStringList{home.path()};
    setUp();
    // Each message names only the folder's last path component, "gone" or "self".
    struct Case {
        QString folder;
        const char *says;
    } cases[] = {
        {home.file("gone"), "The output folder \"gone\" cannot be found."},
        {QStringLiteral("/proc/self"), "The output folder \"self\" cannot be written to."},   // not even root may write here
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        w->engine->outputfolderMain = c.folder;
        w->SafetyCheck(false);
        EXPECT_FALSE(w->pButt(3)->isEnabled());
        EXPECT_TRUE(w->sttext(34)->text().startsWith(QString::fromLatin1(c.says))) << w->sttext(34)->text().toStdString();
        // The menu command cannot start it either.
        w->_FileProcess_Action();
        EXPECT_FALSE(w->engine->isRunning());
    }
    // No folder at all is not silent: the message says the run will ask.
    w->engine->outputfolderMain.clear();
    w->SafetyCheck(false);
    EXPECT_TRUE(w->pButt(3)->isEnabled());
    EXPECT_TRUE(w->sttext(34)->text().endsWith("No output folder yet: you will be asked for one."));
}

TEST_F(MainWindowChecks, AFullCheckCopiesTheWindowOnlyStateAndSavesIt)
{
    setUp();
    QTableWidget *list = w->lBox(0);
    const QDate may7(2008, 5, 7);
    // Typed in the default locale's short format, as a user would see it.
    list->item(rowOf(list, "55"), 2)->setText(QLocale().toString(may7, QLocale::ShortFormat));
    // A blank value is copied as it stands, both spaces included.
    list->item(rowOf(list, "80"), 2)->setText("  ");
    list->item(rowOf(list, "90"), 2)->setText("Oslo");
    {
        // Ticked without its handler, whose own full check would copy at once.
        const QSignalBlocker quiet(w->cBox(10));
        w->cBox(10)->setChecked(true);
    }
    w->filtercText(2)->setEditText("abc");

    w->SafetyCheck(true);   // status only: nothing copied
    EXPECT_FALSE(w->engine->IPTCEmbed);
    // IPTCvalues may still be null, so both a null and an empty dictionary pass.
    EXPECT_FALSE(w->engine->IPTCvalues && !w->engine->IPTCvalues->isEmpty());

    w->SafetyCheck(false);
    EXPECT_TRUE(w->engine->IPTCEmbed);
    ASSERT_TRUE(w->engine->IPTCvalues);
    // The date is converted to its eight-digit stored form.
    EXPECT_EQ(*w->engine->IPTCvalues, (IPTCDictionary{{"55", "20080507"}, {"80", "  "}, {"90", "Oslo"}}));

    // Recent name texts: once each, letter case ignored, newest first.
    const QString before = w->engine->recentsearchstrings;
    w->SafetyCheck(false);
    // "ABC" matches "abc" when case is ignored and adds nothing; "x" is then put first.
    w->filtercText(2)->setEditText("ABC");
    w->SafetyCheck(false);
    w->filtercText(2)->setEditText("x");
    w->SafetyCheck(false);
    EXPECT_EQ(w->engine->recentsearchstrings, ":x:" + before);
    // before was taken after a copy that had already added "abc", hence its leading ":abc:".
    EXPECT_TRUE(before.startsWith(":abc:"));

    // A check while the window fills itself does nothing.
    w->updating(true);
    w->filtercText(2)->setEditText("zz");
    w->SafetyCheck(false);
    EXPECT_FALSE(w->engine->recentsearchstrings.contains(":zz:"));
    w->updating(false);
}

TEST_F(MainWindowChecks, RefusedDropsSayWhyAndAnAllRefusedDropStartsNothing)
{
    w->engine->CurrentWatermark = blockSet(0xFFFF0000, 10, 10, 0);
    w->engine->outputfolderMain = out;
    w->engine->AutoProcess = true;   // Quick Process would start at once
    setUp();
    const QString movie = home.file("IMG_1.mov");
    // Three drops follow: a file with a .mov name and these bytes, a plain text file, and a path
    // that does not exist.
    writeFileBytes(movie, QByteArray("\x00\x00\x00\x14" "ftypqt  ", 12) + QByteArray(64, '\0'));
    const QString text = home.file("notes.txt");
    writeFileBytes(text, "plain words");
    const QString gone = home.file("gone.jpg");

    // One box per refused item, in drop order; nothing reaches the well, so Quick Process has
    // nothing to start.
    drop(w->dfw(0), {movie, text, gone});
    EXPECT_TRUE(w->dfw(0)->MyFiles().isEmpty());
    EXPECT_FALSE(w->engine->isRunning());
    ASSERT_EQ(dialogs.count(), 3);
    const QList<MessageDialogRequest> sheets = dialogs.requests();
    EXPECT_EQ(sheets[0].message, "The file \"IMG_1.mov\" cannot be used in Glimmerlay because the file is an unsupported type");
    EXPECT_EQ(sheets[0].explanation, "Glimmerlay currently does not watermark Movie files.");
    EXPECT_TRUE(sheets[1].explanation.startsWith("Glimmerlay currently does not watermark "));
    EXPECT_EQ(sheets[2].message, "The file \"gone.jpg\" cannot be used in Glimmerlay because it cannot be found");
    EXPECT_EQ(sheets[0].parentWindow, w);

    // A folder is taken without a look inside; Quick Process then starts.
    drop(w->dfw(0), {home.file("Resources")});
    EXPECT_EQ(v3MainWindow::paths(w->dfw(0)->MyFiles()), QStringList{home.file("Resources")});
    // The run Quick Process started must finish before the test ends.
    EXPECT_TRUE(waitFor([&] { return !w->engine->Processing && !w->engine->isRunning(); }));
}

TEST_F(MainWindowChecks, OnlyFoldersReachTheOutputWell)
{
    setUp();
    const QString file = home.file("a.jpg");
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(file, "JPEG"));
    // A file dropped on the output well is ignored without a box.
    drop(w->dfw(2), {file});
    EXPECT_TRUE(w->engine->outputfolderMain.isEmpty());
    EXPECT_EQ(dialogs.count(), 0);
    // Of two dropped folders, only the first is kept.
    drop(w->dfw(2), {out, home.file("Resources")});
    EXPECT_EQ(w->engine->outputfolderMain, out);
    EXPECT_EQ(v3MainWindow::paths(w->dfw(2)->MyFiles()), QStringList{out});
}

TEST_F(MainWindowChecks, ClosingSavesAfterTheOtherWindowsAndQuitsOnce)
{
    w->engine->outputfolderMain = out;
    setUp();
    QStringList order;
    // Each hook appends to order, so the test sees the sequence of the three shutdown steps.
    v3MainWindow::hooks().closeOtherWindows = [&](bool) {
        order << "others";
        // What another window saves on its way out still reaches the real window.
        v3MainWindow()->engine->ResizeWidth = 1234;
        return true;
    };
    v3MainWindow::hooks().quit = [&](int code) { order << QStringLiteral("quit %1").arg(code); };
    v3MainWindow::hooks().removeCrashDetector = [&] { order << "crash marker"; };
    EXPECT_TRUE(w->close());
    EXPECT_EQ(order, (QStringList{"others", "quit 0", "crash marker"}));
    EXPECT_EQ(v3MainWindow(), w);   // no fresh window during shutdown

    // What the next start reads.
    WatermarkingClass next;
    next.Hooks.resourcesFolder = [this] { return resources; };
    next.Hooks.displayWarning = [] { return true; };
    // A fresh engine reading preferences sees 1234, so saving came after closeOtherWindows ran.
    next.LoadPreferences();
    EXPECT_EQ(next.ResizeWidth, 1234);
    EXPECT_EQ(next.outputfolderMain, out);

    // Quitting afterwards runs nothing twice.
    w->prepareForQuit();
    // prepareForQuit after close repeats none of the three steps.
    EXPECT_EQ(order.size(), 3);
}

TEST_F(MainWindowChecks, StartInWatchModeAsksFirst)
{
    w->engine->CurrentWatermark = blockSet(0xFFFF0000, 10, 10, 0);
    w->engine->outputfolderMain = out;
    *w->engine->inputFolderItem = QStringList{home.file("Resources")};
    w->engine->WatchInputFolder = true;
    setUp();
    EXPECT_TRUE(w->cBox(7)->isChecked());
    // Cancel leaves watch mode on and starts nothing.
    dialogs.press(DialogButton::Cancel);
    w->pButt(3)->click();
    ASSERT_EQ(dialogs.count(), 1);
    // "&&" is how a Qt caption shows a single ampersand.
    EXPECT_EQ(dialogs.last().actionCaption, "Disable 'Watch Input Folder' && Process");
    EXPECT_TRUE(w->engine->WatchInputFolder);
    EXPECT_FALSE(w->engine->isRunning());

    // The action button turns watch mode off, unticks box 7 and runs.
    dialogs.press(DialogButton::Action);
    w->pButt(3)->click();
    EXPECT_FALSE(w->engine->WatchInputFolder);
    EXPECT_FALSE(w->cBox(7)->isChecked());
    EXPECT_TRUE(waitFor([&] { return !w->engine->isRunning(); }));
}

TEST_F(MainWindowChecks, TheInputWellHandsTheEngineACopyAndItsInfoButtonOpensTheInfoWindow)
{
    QList<FolderItem> shown;
    v3MainWindow::hooks().showFileInfo = [&](const FolderItem &f) { shown.append(f); };
    setUp();
    const QString photo = resources + "/preview.JPG";
    drop(w->dfw(0), {photo});
    // A dropped file goes into the engine's input list as its path.
    ASSERT_EQ(*w->engine->inputFolderItem, QStringList{photo});

    // A list the engine holds (as a run does) is not changed by the well.
    const std::shared_ptr<QStringList> held = w->engine->inputFolderItem;
    // The copied shared_ptr keeps the list the engine held; RemoveFolderItems leaves it intact and
    // gives the engine a new, empty list.
    w->dfw(0)->RemoveFolderItems();
    EXPECT_EQ(*held, QStringList{photo});
    EXPECT_TRUE(w->engine->inputFolderItem->isEmpty());

    // A full check puts what the well holds back into the engine.
    drop(w->dfw(0), {photo});
    *w->engine->inputFolderItem = QStringList{resources};
    // The full check replaces the engine's list with the well's contents.
    w->SafetyCheck(false);
    EXPECT_EQ(*w->engine->inputFolderItem, QStringList{photo});

    // The info button, laid out by a drawing, asks the application to show the file.
    w->show();
    // grab paints the well, which lays out ButtonX and ButtonY; GetInfoAvailable is true with one
    // file.
    w->dfw(0)->grab();
    ASSERT_TRUE(w->dfw(0)->GetInfoAvailable());
    // Two pixels inside the corner of button 2, the info button.
    const QPointF at(w->dfw(0)->ButtonX[2] + 2, w->dfw(0)->ButtonY[2] + 2);
    // Press then release are sent straight to the well; the release carries no held buttons.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, w->dfw(0)->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->dfw(0), &click);
    }
    snapshot("input-well-one-photo");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().absolutePath(), photo);
}
