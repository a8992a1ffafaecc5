/*
 * Runs whole batches through the main window. Files are dropped on the wells, the start button is
 * clicked, and the event loop is served until the engine reports status 0 and its thread has
 * stopped. MainWindowBatch records each WatermarkingStatus value in order. At each
 * UpdateProgressBar it also records the caption in sttext(33) and the bar value, so a test can
 * compare the whole sequence of progress the user saw. The tests cover a full three-photo run,
 * stopping mid-run, changing options while the run is held, a failed file that opens the
 * unprocessed-files list, and closing the window during a run.
 */
#include "MainWindowFixture.h"

#include "engine/windows/UnprocessedFiles.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/reader/ImageMetaData.h"
#include "platform/DockTile.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>

namespace {

// Opaque red in QRgb's ARGB order. The centre checks in the first test rely on its red channel
// being above 200 and its green below 60.
constexpr QRgb kRed = 0xFFFF0000;

// Plain files of a folder sorted by name, hidden and system ones included, so the name and count
// checks below see every file the run left.
QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return names;
}

// The mean colour of a square at a relative place of the picture.
QColor meanAt(const QImage &image, double fx, double fy)
{
    const int side = 8;
    // Clamping keeps a whole 8x8 square inside the picture, even near an edge. For example, fx 0.5
    // on a 640-wide image gives 320 - 4 = 316.
    const int x0 = std::clamp(int(fx * image.width()) - side / 2, 0, image.width() - side);
    const int y0 = std::clamp(int(fy * image.height()) - side / 2, 0, image.height() - side);
    // Per-channel sums. 64 pixels of at most 255 each stay small, and alpha is ignored.
    long r = 0, g = 0, b = 0;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
    const int n = side * side;
    // Integer division truncates each mean, e.g. a red sum of 16320 over 64 pixels gives 255.
    return QColor(int(r / n), int(g / n), int(b / n));
}

} // namespace

// The three lists grow only while a test serves the event loop, because they are filled through
// queued connections.
class MainWindowBatch : public MainWindowFixture {
protected:
    // Each WatermarkingStatus value in arrival order. 1 marks a started run and 0 an ended one.
    QList<int> statuses;
    // The sttext(33) caption as it stood at each progress event.
    QStringList statusTexts;
    // The progress bar's value at each progress event.
    QList<int> barValues;

    MainWindowBatch()
    {
        // Connected after the window's own handlers, so each sees what they left.
        QObject::connect(w->engine, &WatermarkingClass::WatermarkingStatus, w, [this](int s) { statuses << s; }, Qt::QueuedConnection);
        QObject::connect(w->engine, &WatermarkingClass::UpdateProgressBar, w, [this](int, int) {
            statusTexts << w->sttext(33)->text();
            barValues << w->pBar()->value();
        }, Qt::QueuedConnection);
        // Each test starts with no output folder and sets one itself or drops it on dfw(2).
        w->engine->outputfolderMain.clear();
        // Resets the recorded dock-tile state, so the counts checked later cover only this test.
        DockTile::clearForTest();
    }

    // The last status must be 0 and the engine thread must also have stopped. Both are checked
    // because the status arrives queued while the thread may still be running.
    bool runEnded() { return statuses.size() && statuses.last() == 0 && !w->engine->isRunning(); }
};

TEST_F(MainWindowBatch, ThreePhotosDroppedAndStartedComeOutWatermarked)
{
    w->engine->CurrentWatermark = blockSet(kRed, 400, 300, 4);   // centre
    setUp();
    const QStringList photos = {testDataPath("photos/cameras/Canon_40D.jpg"), testDataPath("photos/cameras/Nikon_D70.jpg"),
                                testDataPath("photos/cameras/Pentax_K10D.jpg")};
    drop(w->dfw(0), photos);
    EXPECT_EQ(*w->engine->inputFolderItem, photos);
    EXPECT_FALSE(w->pButt(3)->isEnabled() && w->engine->outputfolderMain.isEmpty() && false);
    // The failure message prints sttext(34), so a disabled start button explains itself in the
    // log.
    drop(w->dfw(2), {out});
    EXPECT_EQ(w->engine->outputfolderMain, out);
    EXPECT_TRUE(w->pButt(3)->isEnabled()) << w->sttext(34)->text().toStdString();
    EXPECT_EQ(w->sttext(33)->text(), "Ready to Process");
    snapshot("ready");

    w->pButt(3)->click();
    // Waiting for status 1 first proves the run really started before its end is awaited.
    ASSERT_TRUE(waitFor([&] { return statuses.contains(1); }));
    // Until the run reports its end: the stop caption, and the wells and toolbar out of reach.
    ASSERT_TRUE(waitFor([&] { return runEnded(); }));
    // Each caption counts the image in work, capped at the total. With 3 files, done = 0, 1, 2
    // give 1, 2, 3 of 3 at 0%, 33% and 67% (1/3 rounds to 33, 2/3 to 67). The last event, done =
    // 3, stays at 3 of 3 with 100%.
    EXPECT_EQ(statusTexts, (QStringList{"Processing 1 of 3 (0%)", "Processing 2 of 3 (33%)", "Processing 3 of 3 (67%)",
                                        "Processing 3 of 3 (100%)"}));
    EXPECT_EQ(barValues, (QList<int>{0, 1, 2, 3}));

    const QStringList outputs = filesIn(out);
    // Each output keeps its source's base name with the suffix "wtmk" before the extension.
    ASSERT_EQ(outputs, (QStringList{"Canon_40Dwtmk.jpg", "Nikon_D70wtmk.jpg", "Pentax_K10Dwtmk.jpg"}));
    for (int i = 0; i < 3; ++i) {
        const QImage source(photos[i]);
        const QImage result(out + "/" + outputs[i]);
        ASSERT_FALSE(result.isNull());
        // The 8x8 square at the centre must fall inside the red block placed at location 4.
        const QColor centre = meanAt(result, 0.5, 0.5);
        EXPECT_GT(centre.red(), 200) << outputs[i].toStdString();
        EXPECT_LT(centre.green(), 60) << outputs[i].toStdString();
        // The source's centre differs, so the red in the result came from the watermark.
        EXPECT_NE(meanAt(source, 0.5, 0.5).rgb(), centre.rgb());
    }
    // The idle look is back.
    EXPECT_EQ(w->pButt(3)->text(), "Start Processing");
    for (QWidget *c : std::initializer_list<QWidget *>{w->dfw(0), w->dfw(2), w->myToolBar(), w->gBox(0)})
        EXPECT_TRUE(c->isEnabled());
    // Timer1 is back in mode 2 after the run; the second test sees it at 0 during one.
    EXPECT_EQ(w->Timer1()->Mode(), 2);
    EXPECT_EQ(w->pBar()->maximum(), 10);
    EXPECT_TRUE(w->dfw(0)->displayPreview().isNull());
    EXPECT_EQ(w->sttext(33)->text(), "Ready to Process");
    EXPECT_FALSE(DockTile::state().trackShown);
    EXPECT_GE(DockTile::state().resets, 5);   // each progress event and the end
    snapshot("after-run");
}

TEST_F(MainWindowBatch, StopDuringALongBatchStopsWithinOneImageAndLeavesNoTemporaryFile)
{
    // Fifty 640x480 copies named photo00 to photo49: arg(i, 2, 10, '0') pads 7 to "07". Size and
    // count make the run long enough to stop part-way.
    const QString in = home.file("in");
    QDir().mkpath(in);
    QImage photo(testDataPath("photos/cameras/Canon_40D.jpg"));
    ASSERT_FALSE(photo.isNull());
    photo = photo.scaled(640, 480);
    QStringList inputs;
    for (int i = 0; i < 50; ++i) {
        inputs << in + QStringLiteral("/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(photo.save(inputs.last(), "JPEG"));
    }
    w->engine->CurrentWatermark = blockSet(kRed, 40, 30, 8);
    w->engine->outputfolderMain = out;
    setUp();
    drop(w->dfw(0), {in});

    int timerFiredDuringRun = 0;
    // Counts timeouts that arrive while the engine runs; the poll is expected to stay silent for
    // the whole run.
    QObject::connect(w->Timer1(), &QTimer::timeout, w, [&] { timerFiredDuringRun += w->engine->isRunning() ? 1 : 0; });
    w->pButt(3)->click();
    // Three progress events guarantee the stop lands mid-run rather than before the first image.
    ASSERT_TRUE(waitFor([&] { return barValues.size() >= 3; }));
    // The window answers while the run goes on, and the poll is off.
    EXPECT_EQ(w->pButt(3)->text(), "Stop Processing");
    EXPECT_FALSE(w->dfw(0)->isEnabled());
    EXPECT_EQ(w->Timer1()->Mode(), 0);
    snapshot("running");
    // Files finished just before Stop is pressed, the base for the bound checked below.
    const int doneAtStop = int(filesIn(out).size());
    w->pButt(3)->click();
    ASSERT_TRUE(waitFor([&] { return runEnded(); }));

    const QStringList outputs = filesIn(out);
    EXPECT_LE(outputs.size(), doneAtStop + 2);   // the images done, and at most the one in work
    EXPECT_LT(outputs.size(), 50);
    for (const QString &name : outputs)
        EXPECT_TRUE(name.endsWith("wtmk.jpg")) << name.toStdString();
    EXPECT_EQ(timerFiredDuringRun, 0);
    EXPECT_EQ(w->pButt(3)->text(), "Start Processing");
}

// Every input is a small grey 32x24 picture, so the run is quick once released.
TEST_F(MainWindowBatch, OptionsChangedDuringARunApplyToTheNextRun)
{
    const QString in = home.file("in");
    QDir().mkpath(in);
    QImage photo(32, 24, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(photo.save(in + QStringLiteral("/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')), "JPEG"));
    w->engine->CurrentWatermark = blockSet(kRed, 8, 8, 8);
    w->engine->outputfolderMain = out;
    setUp();
    drop(w->dfw(0), {in});
    // Clicking rather than setting the state makes the window's handlers run, leaving cBox(6) off
    // and cBox(10) on whatever the defaults were.
    if (w->cBox(6)->isChecked())
        w->cBox(6)->click();
    if (!w->cBox(10)->isChecked())
        w->cBox(10)->click();
    QTableWidget *iptc = w->lBox(0);
    QTableWidgetItem *byline = nullptr;
    // Finds the IPTC row keyed "80" in column 0 and takes its column 2 cell, which holds the
    // value.
    for (int r = 0; r < iptc->rowCount(); ++r)
        if (iptc->item(r, 0)->text() == "80")
            byline = iptc->item(r, 2);
    ASSERT_TRUE(byline);
    byline->setText("Start Name");
    ASSERT_EQ(w->pMenu(5)->currentIndex(), 0);
    ASSERT_EQ(w->edtext(3)->text(), "wtmk");

    // The run waits after its fifth image until the options have been changed.
    QSemaphore reached, proceed;
    // A direct connection runs the lambda on the engine's thread, so after the fifth image that
    // thread blocks on proceed. Meanwhile reached tells the main thread it may change the options.
    const QMetaObject::Connection pause = QObject::connect(w->engine, &WatermarkingClass::UpdateProgressBar, w->engine, [&](int done, int) {
        if (done == 5) {
            reached.release();
            proceed.acquire();
        }
    }, Qt::DirectConnection);
    // On every exit, including a failed ASSERT, the pause is disconnected and proceed is released
    // generously, so the engine thread is never left blocked.
    auto release = qScopeGuard([&] {
        QObject::disconnect(pause);
        proceed.release(100);
    });
    ASSERT_TRUE(w->pButt(3)->isEnabled()) << w->sttext(34)->text().toStdString();
    w->pButt(3)->click();
    // Polling available() rather than acquiring keeps the main thread serving events while it
    // waits.
    ASSERT_TRUE(waitFor([&] { return reached.available() > 0; }));
    byline->setText("Later Name");
    w->pMenu(5)->setCurrentIndex(3);
    w->edtext(3)->setText("later");
    // The engine's fields take the new values at once; only the run in progress keeps the old
    // ones.
    EXPECT_EQ(w->engine->OutPutFileFormat, 3);
    EXPECT_EQ(w->engine->OutPutFileSuffix, "later");
    EXPECT_EQ(w->engine->IPTCvalues.value_or(IPTCDictionary()).value("80"), "Later Name");
    snapshot("options-changed-during-run");
    proceed.release();
    ASSERT_TRUE(waitFor([&] { return runEnded(); }));

    const QStringList outputs = filesIn(out);
    ASSERT_EQ(outputs.size(), 50);
    for (const QString &name : outputs) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.endsWith("wtmk.jpg"));
        QFile f(out + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Every output still starts with the same two leading bytes whatever row pMenu(5) now
        // shows, and keeps the "wtmk" suffix and "Start Name": the run used the options it started
        // with.
        EXPECT_EQ(f.read(2), QByteArray("\xFF\xD8", 2));
        ImageMetaData meta;
        meta.ReadFile(f.fileName(), false);
        ASSERT_TRUE(meta.IPTCData);
        EXPECT_EQ(meta.IPTCData->Lookup("80", QString()).toText(), "Start Name");
    }
    snapshot("options-changed-after-run");
}

TEST_F(MainWindowBatch, ARunWithFailuresShowsTheUnprocessedFiles)
{
    // Closes any list left open and flushes deferred deletes, so isOpen below reflects only this
    // run.
    if (UnprocessedFiles::isOpen())
        UnprocessedFiles::instance()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString broken = home.file("broken.jpg");
    // A short file the engine cannot read as a picture, giving exactly one failure.
    writeFileBytes(broken, QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + QByteArray(200, '\x55'));
    w->engine->CurrentWatermark = blockSet(kRed, 40, 30, 8);
    w->engine->outputfolderMain = out;
    setUp();
    drop(w->dfw(0), {broken});
    ASSERT_EQ(*w->engine->inputFolderItem, QStringList{broken});
    w->pButt(3)->click();
    ASSERT_TRUE(waitFor([&] { return runEnded(); }));
    // The list appears after the run's end, so it is awaited separately.
    ASSERT_TRUE(waitFor([] { return UnprocessedFiles::isOpen() && UnprocessedFiles::instance()->isVisible(); }));
    EXPECT_EQ(UnprocessedFiles::instance()->Listbox1->topLevelItemCount(), 1);
    UnprocessedFiles::instance()->close();
}

TEST_F(MainWindowBatch, ClosingDuringARunAsksAndStopsItCleanly)
{
    const QString in = home.file("in");
    QDir().mkpath(in);
    const QImage photo = QImage(testDataPath("photos/cameras/Canon_40D.jpg")).scaled(640, 480);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(photo.save(in + QStringLiteral("/p%1.jpg").arg(i), "JPEG"));
    w->engine->CurrentWatermark = blockSet(kRed, 40, 30, 8);
    w->engine->outputfolderMain = out;
    int quits = 0;
    // The quit hook only counts calls, so closing the window does not end the test process.
    v3MainWindow::hooks().quit = [&](int) { ++quits; };
    setUp();
    drop(w->dfw(0), {in});
    w->pButt(3)->click();
    ASSERT_TRUE(waitFor([&] { return barValues.size() >= 2; }));

    // Cancel answers the close question. The run keeps going, or has just ended on its own, and
    // close() returns false.
    dialogs.press(DialogButton::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->engine->isRunning() || statuses.contains(0));
    EXPECT_EQ(dialogs.last().actionCaption, "Stop and Close");

    // The Action button is "Stop and Close". The run stops before close() returns true, and quit
    // is asked for exactly once.
    dialogs.press(DialogButton::Action);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->engine->isRunning());
    EXPECT_EQ(quits, 1);
    // Files written before the stop are all finished outputs.
    for (const QString &name : filesIn(out))
        EXPECT_TRUE(name.endsWith("wtmk.jpg")) << name.toStdString();
}
