/*
 * Checks that the main window's texts fit their labels: the message line (label 34) under several
 * output-folder setups and while a run names a long file, then every label on each toolbar panel.
 * clippedLabels returns a description of each label under the central widget whose text does not
 * fit; every check expects that list to be empty and prints it otherwise. Each state is also saved
 * with snapshot for visual review.
 */
#include "LabelFitCheck.h"
#include "MainWindowFixture.h"

using WindowTexts = MainWindowFixture;

namespace {
// Puts one clipped label per line in a failure message.
QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}
} // namespace

TEST_F(WindowTexts, TheMessageLineFitsInEveryLook)
{
    // Set before setUp so that the window starts with a watermark and an input folder already
    // chosen.
    w->engine->CurrentWatermark = blockSet(0xFFFF0000, 10, 10, 0);
    *w->engine->inputFolderItem = QStringList{home.path()};
    setUp();
    QLabel *line = w->sttext(34);
    // What the line says, whether it shows all of it or shortened with the whole as its tip.
    auto says = [&] { return line->toolTip().isEmpty() ? line->text() : line->toolTip(); };
    // Each case names its trace and snapshot, changes the engine state, and gives the tail the
    // message must end with; whole marks cases that must fit without being shortened.
    struct Case {
        const char *name;
        std::function<void()> set;
        const char *endsWith;
        bool whole = false; // shown without shortening
    } cases[] = {
        {"no-output", [&] { w->engine->outputfolderMain.clear(); }, "No output folder yet: you will be asked for one.", true},
        {"no-output-iptc",
         [&] {
             w->engine->ResizeUse = true;
             w->engine->ResizeWidth = w->engine->ResizeHeight = 100;
             w->cBox(10)->setChecked(true);
         },
         "No output folder yet: you will be asked for one."},
        {"ready", [&] { w->engine->outputfolderMain = out; }, "and embedd IPTC. ", true},
        {"gone", [&] { w->engine->outputfolderMain = home.file("a folder whose name is long enough to need two lines"); },
         "Please choose the output folder again.", true},
    };
    // The cases share one window and nothing is reset between them: "no-output-iptc" still has no
    // output folder because "no-output" cleared it, and "ready" keeps the resize and checkbox 10
    // set by the case before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        // SafetyCheck recomputes the message; processEvents lets pending layout work run before
        // the label is measured.
        w->SafetyCheck(false);
        QApplication::processEvents();
        EXPECT_TRUE(says().endsWith(QString::fromLatin1(c.endsWith))) << says().toStdString();
        if (c.whole)
            EXPECT_EQ(line->text(), says());
        EXPECT_TRUE(clippedLabels(w->centralWidget()).isEmpty()) << joined(clippedLabels(w->centralWidget())).toStdString();
        snapshot(QStringLiteral("message-") + QLatin1String(c.name));
    }
    // While a run works on a file with a long name.
    w->engine_UpdateFileName("a photograph with a name far longer than the line beside the button.jpg");
    // The file name ends the message inside quotes, so the name's end must survive, either in the
    // text or in the tooltip.
    EXPECT_TRUE(says().endsWith("the button.jpg\"")) << says().toStdString();
    EXPECT_TRUE(clippedLabels(w->centralWidget()).isEmpty()) << joined(clippedLabels(w->centralWidget())).toStdString();
    snapshot("message-processing");
}

TEST_F(WindowTexts, EveryPanelsLabelsFit)
{
    setUp();
    // Positions 0 to 7 are visited; empty slots and separators have no panel and are skipped.
    for (int position = 0; position < 8; ++position) {
        QAction *item = w->toolbarItem(position);
        if (!item || item->isSeparator())
            continue;
        SCOPED_TRACE(item->text().toStdString());
        w->ChangePanel(item, 0);
        QApplication::processEvents();
        EXPECT_TRUE(clippedLabels(w->centralWidget()).isEmpty()) << joined(clippedLabels(w->centralWidget())).toStdString();
        snapshot(QStringLiteral("texts-panel-%1").arg(position));
    }
}
