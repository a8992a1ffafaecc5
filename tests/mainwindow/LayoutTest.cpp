/*
 * Checks the main window's layout table and the window built from it. The table tests need no
 * window: they cover which indexes each control array has and the progress caption's arithmetic.
 * The other tests build the window through MainWindowFixture and cover lookup of controls by name
 * and index, timers and priorities, each panel's height and title, folding the common-tasks area,
 * and finding the sample picture. Most of them call setUp first, because SetupRoutine is what
 * shows the window and fills its pop-ups.
 */
#include "MainWindowFixture.h"

#include "mainwindow/MainWindowLayout.h"

#include <QSet>

using MainWindowLayout::Kind;

TEST(MainWindowLayoutTable, EveryArrayHasTheMembersOfTheDesignAndNoOther)
{
    struct Array {
        const char *name;
        QList<int> members;
    };
    // Gaps in a list, such as sttext 14, 17 and 19, must be absent from the table as well.
    const Array arrays[] = {
        {"edtext", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"sttext", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 26, 27, 28, 29, 30, 31, 32,
                    33, 34, 35, 36, 37, 38, 39, 40}},
        {"cBox", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"dfw", {0, 1, 2}},
        {"pMenu", {0, 1, 5, 6}},
        {"Sep", {0, 1, 2, 3, 4, 5, 6}},
        {"FiltercBox", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"filterpMenu", {0, 1, 2}},
        {"pButt", {3}},
        {"lBox", {0}},
        {"gBox", {0}},
        {"maincBox", {0, 3, 6}},
        {"mainpButt", {0, 1, 3}},
        {"slid", {0, 1}},
        {"iWell", {0}},
        {"filtercText", {0, 1, 2, 3, 4}},
        {"cField", {2}},
    };
    // Keys are lower-cased, so "pButt3" and "pbutt3" count as the same row and a duplicate fails.
    QSet<QString> seen;
    for (const auto &row : MainWindowLayout::rows()) {
        const QString key = QString::fromLatin1(row.name).toLower() + QString::number(row.index);
        EXPECT_FALSE(seen.contains(key)) << row.name << row.index;
        seen.insert(key);
    }
    // Names are matched regardless of case, and the indexes are sorted because the table's order
    // is free.
    for (const Array &a : arrays) {
        QList<int> found;
        for (const auto &row : MainWindowLayout::rows())
            if (QString::fromLatin1(row.name).compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
                found << row.index;
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, a.members) << a.name;
    }
    // The table's controls, the five non-visual members and the toolbar make the window's 115.
    EXPECT_EQ(MainWindowLayout::rows().size() + 5 + 1, 115u);
}

TEST(MainWindowLayoutTable, ProgressTextNeverCountsPastTheTotal)
{
    struct Case {
        int current, total;
        const char *text;
    } cases[] = {
        {0, 12, "Processing 1 of 12 (0%)"},
        {3, 12, "Processing 4 of 12 (25%)"},
        {1, 3, "Processing 2 of 3 (33%)"},
        {2, 3, "Processing 3 of 3 (67%)"},
        {3, 3, "Processing 3 of 3 (100%)"},    // the last event: nothing more in work
        {5, 3, "Processing 3 of 3 (100%)"},
        {0, 0, "Processing 0 of 0"},           // an empty run: no percentage
        {1, 200, "Processing 2 of 200 (1%)"},  // half a percent rounds up
    };
    // The number shown is current + 1 capped at total. The percentage is current / total rounded
    // and is left out when total is 0. For example, 1/200 is 0.5%, shown as 1%.
    for (const Case &c : cases)
        EXPECT_EQ(MainWindowLayout::progressText(c.current, c.total), QString::fromLatin1(c.text)) << c.current << "/" << c.total;
}

using MainWindowBuilt = MainWindowFixture;

TEST_F(MainWindowBuilt, MembersAreFoundByNameInAnyCaseAndIndex)
{
    EXPECT_EQ(w, v3MainWindow());   // the same window, not built again
    EXPECT_FALSE(w->isVisible());
    QWidget *start = w->pButt(3);
    ASSERT_NE(start, nullptr);
    // The name matches in any case, and the index picks the member.
    for (const char *name : {"pBUtt", "pButt", "PBUTT"})
        EXPECT_EQ(w->control(QString::fromLatin1(name), 3), start) << name;
    EXPECT_EQ(w->control("sep", 5), w->Sep(5));
    EXPECT_EQ(w->control("FILTERCTEXT", 1), w->filtercText(1));
    // Indexes that are not in the table give nullptr rather than another member.
    EXPECT_EQ(w->pButt(0), nullptr);
    EXPECT_EQ(w->cField(0), nullptr);
    EXPECT_EQ(w->mainpButt(2), nullptr);
    // Arrays of one kind are still told apart.
    QWidget *box = w->cBox(3);
    // cBox(3) is neither a FiltercBox nor a maincBox, though all three arrays hold check boxes.
    EXPECT_EQ(dynamic_cast<v3MainWindowControls::FiltercBox *>(box), nullptr);
    EXPECT_EQ(dynamic_cast<v3MainWindowControls::maincBox *>(box), nullptr);
    EXPECT_EQ(w->cField(2)->Index, 2);
    EXPECT_EQ(w->pButt(3)->text(), "Start Processing");
    EXPECT_EQ(w->mainpButt(1)->text(), "Edit");

    EXPECT_EQ(w->Timer1()->Mode(), 2);
    EXPECT_EQ(w->Timer1()->Period(), 1000);
    EXPECT_EQ(w->controlUpdate()->Mode(), 0);
    EXPECT_EQ(w->controlUpdate()->Period(), 1);
    EXPECT_EQ(w->FileSizeThread()->Priority, 5);
    EXPECT_EQ(w->engine->Priority, 7);
    EXPECT_EQ(w->engine->Window(), w);
    EXPECT_EQ(w->Timer1()->Window(), w);
}

// SetupRoutine shows the window with the main panel at 423 pixels and fills every format and size
// pop-up.
TEST_F(MainWindowBuilt, SetUpShowsTheMainPanelWithEveryFormatAndSize)
{
    setUp();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->updating());
    EXPECT_EQ(w->windowTitle(), "Glimmerlay");
    EXPECT_EQ(w->centralWidget()->height(), 423);
    EXPECT_EQ(w->pMenu(5)->count(), 5);
    EXPECT_EQ(w->pMenu(1)->itemText(4), "TIFF");
    EXPECT_EQ(w->pMenu(6)->itemText(0), "Click to choose a size");
    // Two rows, including the prompt at row 0, come before the 38 size entries.
    EXPECT_EQ(w->pMenu(6)->count(), 2 + 38);
    EXPECT_TRUE(w->toolbarItem(0)->isChecked());
    EXPECT_FALSE(w->toolbarItem(1)->isEnabled());
    // Either the default caption was replaced or the label is hidden.
    EXPECT_TRUE(w->sttext(33)->text() != "Glimmerlay Rocks" || !w->sttext(33)->isVisibleTo(w));
    EXPECT_NE(w->sttext(34)->text(), "Untitled");
    EXPECT_TRUE(w->dfw(0)->allowmultipleitems);
    EXPECT_EQ(w->dfw(0)->includeiteminfo, 1);
}

TEST_F(MainWindowBuilt, EachPanelTakesItsHeightAndTitle)
{
    setUp();
    struct Case {
        int position;
        int height;
        const char *title;
        const char *png;
    } cases[] = {
        {0, 423, "Glimmerlay", "main"},
        {5, 417, "Glimmerlay: Thumbnails", "thumbnails"},
        {4, 320, "Glimmerlay: Resizing", "resizing"},
        {6, 426, "Glimmerlay: Advanced", "advanced"},
        {3, 446, "Glimmerlay: Saving", "saving"},
        {2, 424, "Glimmerlay: Filter", "filter"},
        {7, 446, "Glimmerlay: IPTC", "iptc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // Each toolbar position switches the panel, resizing the central widget and retitling the
        // window.
        w->myToolBar_Action(w->toolbarItem(c.position));
        EXPECT_EQ(w->centralWidget()->height(), c.height);
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.title));
        int pressed = 0;
        // Exactly one toolbar action stays checked after each switch.
        for (QAction *a : w->myToolBar()->actions())
            pressed += a->isChecked();
        EXPECT_EQ(pressed, 1);
        // Lets the layout settle so the snapshot shows the new panel.
        QApplication::processEvents();
        snapshot(QString::fromLatin1(c.png));
    }
    // The separator changes nothing.
    w->ChangePanel(w->toolbarItem(1), 0);
    EXPECT_EQ(w->windowTitle(), "Glimmerlay: IPTC");
}

TEST_F(MainWindowBuilt, FoldingTheCommonTasksShortensTheMainPanel)
{
    w->engine->CurrentWatermark = blockSet(0xFFFF0000, 10, 10, 0);
    setUp();
    // Clicking dt from the resizing panel goes back to page 0 and folds it.
    w->ChangePanel(w->toolbarItem(4), 0);
    w->dt()->click();
    EXPECT_EQ(w->PagePanel1()->currentIndex(), 0);
    EXPECT_FALSE(w->gBox(0)->isVisible());
    // Folding moves the start button up from 389 to 212 and shortens the panel from 423 to 246,
    // the same 177 pixels.
    EXPECT_EQ(w->pButt(3)->y(), 212);
    EXPECT_EQ(w->centralWidget()->height(), 246);
    EXPECT_TRUE(w->engine->ControlsHidden);
    QApplication::processEvents();
    snapshot("main-folded");
    w->dt()->click();
    EXPECT_EQ(w->pButt(3)->y(), 389);
    EXPECT_EQ(w->centralWidget()->height(), 423);
    EXPECT_FALSE(w->engine->ControlsHidden);
}

TEST_F(MainWindowBuilt, AStoredFoldOpensTheWindowFoldedWithoutWritingItBack)
{
    w->engine->ControlsHidden = true;
    setUp();
    // A stored fold opens at the folded height of 246, yet dt stays unchecked and ControlsHidden
    // keeps its stored true.
    EXPECT_EQ(w->centralWidget()->height(), 246);
    EXPECT_TRUE(w->engine->ControlsHidden);
    EXPECT_FALSE(w->dt()->isChecked());
}

TEST_F(MainWindowBuilt, AMissingSamplePictureStopsTheSetUpWithItsAlert)
{
    // Without the sample picture, SetupRoutine shows one alert and leaves the window hidden and
    // not updating.
    QFile::remove(resources + "/preview.JPG");
    setUp();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->updating());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "Critial Glimmerlay Error");
    EXPECT_EQ(dialogs.last().explanation, "Some of Glimmerlay's resources are missing. Please reinstal Glimmerlay.");
}

TEST_F(MainWindowBuilt, TheSamplePictureIsFoundWhateverTheCaseOfItsName)
{
    QFile::remove(resources + "/preview.JPG");
    // Each spelling is found under its own name; with none present, an empty string is returned.
    for (const char *name : {"preview.jpg", "PREVIEW.JPG", "Preview.Jpg"}) {
        const QString file = resources + "/" + name;
        ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(file, "JPEG"));
        EXPECT_EQ(v3MainWindow::previewPictureFile(resources), file) << name;
        QFile::remove(file);
    }
    EXPECT_EQ(v3MainWindow::previewPictureFile(resources), QString());
}
