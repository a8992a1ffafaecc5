/*
 * Tests that the main window's option controls and the engine's preferences stay in step. Each
 * control should write the engine property it shows, and stored preferences should fill the
 * controls without changing the engine. Settings should survive a close and a fresh start, and
 * out-of-range stored values should be pulled into what a control offers. The Options fixture
 * resets folder caches, can save a preferences file full of non-default values, and loads it
 * before the window is built. The tests act through the type helper as a user would and snapshot
 * each option panel.
 */
#include "MainWindowFixture.h"

#include "core/ErrorReporter.h"
#include "core/PartsOfQRX.h"
#include "imaging/PictureEffects.h"
#include "mainwindow/OptionTexts.h"

#include <QTest>

#include <variant>

namespace {

// Types into a field (or an editable combo box's field) as the keyboard does,
// replacing what it held.
void type(QWidget *target, const QString &text, bool confirm = false)
{
    // Anything that is not a QLineEdit is taken to be a combo box, and its line edit is typed
    // into.
    QLineEdit *field = qobject_cast<QLineEdit *>(target);
    if (!field)
        field = qobject_cast<QComboBox *>(target)->lineEdit();
    // Clearing by select-all and Delete sends real key events, so edit handlers see the emptying
    // as they would from a user.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    // Return is sent only on request; below, only the two quality fields are typed with confirm.
    if (confirm)
        QTest::keyClick(field, Qt::Key_Return);
}

using Value = std::variant<bool, int, double, QString>;

// Tests either call setUp straight away for default preferences, or save a preferences file first
// and then call loadAndSetUp.
class Options : public MainWindowFixture {
protected:
    // The folders found for an earlier test's home are not this one's.
    Options() { PartsOfQRX::ResetFolderCaches(); }

    // Preferences with no value at a default, as another run left them.
    void writeChangedPreferences()
    {
        // Both folders exist before their paths are stored; the second test expects the wells to
        // show exactly these paths.
        QDir().mkpath(home.file("thumbs"));
        QDir().mkpath(home.file("in"));
        WatermarkingClass e;
        // Defaults come first, so every field not assigned below keeps its startup value and only
        // the listed ones differ.
        e.ApplyStartupDefaults();
        e.seenWarningDialog = true;
        e.InstalledSampleSet = true;
        e.WatermarkUse = false;
        e.ResizeUse = true;
        e.ResizeWidth = 1024;
        e.ResizeHeight = 768;
        e.OutPutFileSuffix = " -mark";
        e.OutputFilePrefix = "pre_";
        e.ThumbnailFileFormat = 3;
        e.ThumbnailJPEGQuality = 55;
        e.ThumbnailUse = true;
        e.ThumbnailWidth = 160;
        e.ThumbnailHeight = 120;
        e.ThumbnailExtension = "small";
        e.thumbnailOwnOutputFolderUse = true;
        e.outputfolderThumbnail = home.file("thumbs");
        e.CreateMacOSIcon = true;
        e.ReSampleUse = true;
        e.ReSampleResolution = 300;
        e.AutoProcess = true;
        e.FilterUse = true;
        e.FilterNameContains = true;
        // The name text holds ':' and '|'; the second test expects it back unchanged in the name
        // field.
        e.FilterNameContainsString = "a:b|c";
        e.FilterNameContainsPattern = 2;
        e.FilterSizeLargerThan = true;
        // The second test expects the larger-than field to show OptionTexts::sizeText(2048) rather
        // than the bare number.
        e.FilterSizeLargerThanSize = 2048;
        e.FilterSizeLargerThanPattern = 1;
        e.FilterSizeSmallerThan = true;
        e.FilterSizeSmallerThanSize = 5;
        e.FilterSizeSmallerThanPattern = 2;
        e.FilterJPEGs = true;
        e.FilterTIFFs = true;
        e.FilterGIFs = true;
        e.FilterPSDs = true;
        e.FilterKeyWordUse = true;
        e.FilterCommentUse = true;
        e.FilterKeyWord = "sea";
        e.FilterComment = "sun";
        // "old" is added first and "a:b|c" second, so the rows read newest first as {"a:b|c",
        // "old"}.
        e.recentsearchstrings = OptionTexts::withRecentSearch(OptionTexts::withRecentSearch(QString(), "old"), "a:b|c");
        e.IPTCEmbed = true;
        e.SimplyConvert = true;
        e.FileNamesNumerateUse = true;
        e.FileNamesNumeratePattern = "trip####";
        e.OutputJPEGQuality = 85;
        // Dataset "55" holds a date as eight digits and is expected to appear as
        // shortDate(2005-03-14). "65" is expected to be absent from the list, and "120" keeps its
        // '|'.
        e.IPTCvalues = IPTCDictionary{{"55", "20050314"}, {"65", "no such row"}, {"90", "Oslo"}, {"120", "one|two"}};
        *e.inputFolderItem = QStringList{home.file("in")};
        e.outputfolderMain = out;
        e.ControlsHidden = true;
        // Only the file is written here; the window sees these values once loadAndSetUp loads
        // them.
        e.SavePreferences();
    }

    // The warning hook answers true so loading raises no dialog, and LoadPreferences runs before
    // setUp so the window is filled from the loaded values.
    void loadAndSetUp()
    {
        w->engine->Hooks.displayWarning = [] { return true; };
        w->engine->LoadPreferences();
        setUp();
    }

    // Each option panel as it stands.
    void snapshotPanels(const QString &prefix)
    {
        // For each panel number p, the toolbar positions 0 to 7 are searched for an item whose
        // objectName is that number. If one is found, that panel is shown before its snapshot; if
        // none is, the snapshot shows whichever panel was left showing.
        const char *names[] = {"main", "thumbnails", "resizing", "advanced", "saving", "filter", "iptc"};
        for (int p = 0; p < 7; ++p) {
            for (int pos = 0; pos < 8; ++pos) {
                QAction *item = w->toolbarItem(pos);
                if (item && item->objectName() == QString::number(p))
                    w->ChangePanel(item, 0);
            }
            snapshot(prefix + "-" + names[p]);
        }
        // Returns to the first toolbar item's panel so later steps start from a known panel.
        w->ChangePanel(w->toolbarItem(0), 0);
    }
};

} // namespace

TEST_F(Options, EveryControlDrivesTheEnginePropertyItShows)
{
    setUp();
    WatermarkingClass &e = *w->engine;
    // The filter controls and the pattern field are only usable under their switches.
    w->cBox(5)->click();
    // With these two switches clicked here, the "Filter switch" and "Rename numerically" cases
    // below only read the result, with empty actions.
    w->cBox(9)->click();
    // The output quality is usable while the output format is JPEG, as it is here.
    w->edtext(7)->setEnabled(true);
    w->slid(0)->setEnabled(true);
    // Answers ahead of time, with the Alternate button, the dialog raised when the Quick Process
    // case clicks its box.
    dialogs.press(DialogButton::Alternate);   // "Enable Quick Process"

    // Values are compared as variants, so the type must match as well as the number: the filter
    // sizes expect 2048.0 as a double, while the widths expect ints.
    struct Case {
        const char *what;
        std::function<void()> act;
        std::function<Value()> property;
        Value expected;
    };
    auto click = [](QAbstractButton *b) { return [b] { b->click(); }; };
    // The cases run in order and build on each other. The panel thumbnail box turns off what the
    // Common Tasks box turned on. Embed IPTC first re-clicks cBox(6) to undo "Disable metadata".
    // The output slider's 70 overwrites the typed 75, and the right key takes the thumbnail
    // quality from 35 to 36. Index 2 replaces the typed resolution of 300 with 144.
    const Case cases[] = {
        {"Watermark the images", click(w->maincBox(0)), [&] { return Value(e.WatermarkUse); }, false},
        {"Just convert", click(w->maincBox(6)), [&] { return Value(e.SimplyConvert); }, true},
        {"Create thumbnails (Common Tasks)", click(w->maincBox(3)), [&] { return Value(e.ThumbnailUse); }, true},
        {"Create thumbnails (panel)", click(w->cBox(1)), [&] { return Value(e.ThumbnailUse); }, false},
        {"Resample", click(w->cBox(0)), [&] { return Value(e.ReSampleUse); }, true},
        {"Resize", click(w->cBox(2)), [&] { return Value(e.ResizeUse); }, true},
        {"Separate thumbnail folder", click(w->cBox(3)), [&] { return Value(e.thumbnailOwnOutputFolderUse); }, true},
        {"Quick Process", click(w->cBox(4)), [&] { return Value(e.AutoProcess); }, true},
        {"Filter switch", [&] {}, [&] { return Value(e.FilterUse); }, true},
        {"Disable metadata", click(w->cBox(6)), [&] { return Value(e.disableIPTCcoping); }, true},
        {"Mac icon", click(w->cBox(8)), [&] { return Value(e.CreateMacOSIcon); }, true},
        {"Rename numerically", [&] {}, [&] { return Value(e.FileNamesNumerateUse); }, true},
        {"Embed IPTC", [&] { w->cBox(6)->click(); w->cBox(10)->click(); }, [&] { return Value(e.IPTCEmbed); }, true},
        {"Debug logging", click(w->cBox(11)), [&] { return Value(!ErrorReporter::LoggingDisabled); }, true},
        {"Resize width", [&] { type(w->edtext(1), "1600"); }, [&] { return Value(e.ResizeWidth); }, 1600},
        {"Resize height", [&] { type(w->edtext(2), "1200"); }, [&] { return Value(e.ResizeHeight); }, 1200},
        {"Suffix", [&] { type(w->edtext(3), " _x"); }, [&] { return Value(e.OutPutFileSuffix); }, QString(" _x")},
        {"Prefix", [&] { type(w->edtext(9), "p_"); }, [&] { return Value(e.OutputFilePrefix); }, QString("p_")},
        {"Thumbnail width", [&] { type(w->edtext(4), "150"); }, [&] { return Value(e.ThumbnailWidth); }, 150},
        {"Thumbnail height", [&] { type(w->edtext(5), "90"); }, [&] { return Value(e.ThumbnailHeight); }, 90},
        {"Thumbnail extension", [&] { type(w->edtext(6), "th"); }, [&] { return Value(e.ThumbnailExtension); }, QString("th")},
        {"Pattern", [&] { type(w->edtext(0), "img####"); }, [&] { return Value(e.FileNamesNumeratePattern); }, QString("img####")},
        {"Output quality field", [&] { type(w->edtext(7), "75", true); }, [&] { return Value(e.OutputJPEGQuality); }, 75},
        {"Thumbnail quality field", [&] { type(w->edtext(8), "35", true); }, [&] { return Value(e.ThumbnailJPEGQuality); }, 35},
        {"Output quality slider", [&] { w->slid(0)->setValue(70); }, [&] { return Value(e.OutputJPEGQuality); }, 70},
        {"Thumbnail quality slider", [&] { w->slid(1)->keyDown(Qt::Key_Right, true); }, [&] { return Value(e.ThumbnailJPEGQuality); }, 36},
        {"Resolution typed", [&] { type(w->cField(2), "300"); }, [&] { return Value(e.ReSampleResolution); }, 300},
        {"Resolution chosen", [&] { w->cField(2)->setCurrentIndex(2); }, [&] { return Value(e.ReSampleResolution); }, 144},
        {"Larger than", click(w->FiltercBox(0)), [&] { return Value(e.FilterSizeLargerThan); }, true},
        {"Smaller than", click(w->FiltercBox(1)), [&] { return Value(e.FilterSizeSmallerThan); }, true},
        {"JPEG", click(w->FiltercBox(2)), [&] { return Value(e.FilterJPEGs); }, true},
        {"PNG", click(w->FiltercBox(3)), [&] { return Value(e.FilterPNGs); }, true},
        {"TIFF", click(w->FiltercBox(4)), [&] { return Value(e.FilterTIFFs); }, true},
        {"Name contains", click(w->FiltercBox(5)), [&] { return Value(e.FilterNameContains); }, true},
        {"GIF", click(w->FiltercBox(6)), [&] { return Value(e.FilterGIFs); }, true},
        {"PICT", click(w->FiltercBox(7)), [&] { return Value(e.FilterPICTs); }, true},
        {"PSD", click(w->FiltercBox(8)), [&] { return Value(e.FilterPSDs); }, true},
        {"In keywords", click(w->FiltercBox(9)), [&] { return Value(e.FilterKeyWordUse); }, true},
        {"In comments", click(w->FiltercBox(10)), [&] { return Value(e.FilterCommentUse); }, true},
        {"Larger-than unit", [&] { w->filterpMenu(0)->setCurrentIndex(2); }, [&] { return Value(e.FilterSizeLargerThanPattern); }, 2},
        {"Smaller-than unit", [&] { w->filterpMenu(1)->setCurrentIndex(1); }, [&] { return Value(e.FilterSizeSmallerThanPattern); }, 1},
        {"Name position", [&] { w->filterpMenu(2)->setCurrentIndex(2); }, [&] { return Value(e.FilterNameContainsPattern); }, 2},
        {"Larger-than size typed", [&] { type(w->filtercText(0), "2048"); }, [&] { return Value(e.FilterSizeLargerThanSize); }, 2048.0},
        {"Smaller-than size chosen", [&] { w->filtercText(1)->setCurrentIndex(2); }, [&] { return Value(e.FilterSizeSmallerThanSize); }, 5.0},
        {"Name text, blanks kept", [&] { type(w->filtercText(2), " a:b|c "); }, [&] { return Value(e.FilterNameContainsString); }, QString(" a:b|c ")},
        {"Keyword text", [&] { type(w->filtercText(3), "sea"); }, [&] { return Value(e.FilterKeyWord); }, QString("sea")},
        {"Comment text", [&] { type(w->filtercText(4), "sun"); }, [&] { return Value(e.FilterComment); }, QString("sun")},
        {"Common Tasks fold", [&] { w->dt()->click(); }, [&] { return Value(e.ControlsHidden); }, true},
        {"Thumbnail format", [&] { w->pMenu(1)->setCurrentIndex(3); }, [&] { return Value(e.ThumbnailFileFormat); }, 3},
        {"Output format", [&] { w->pMenu(5)->setCurrentIndex(4); }, [&] { return Value(e.OutPutFileFormat); }, 4},
    };
    // SCOPED_TRACE labels any failure with the case name, and EXPECT rather than ASSERT lets the
    // remaining cases run.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(c.property(), c.expected);
    }
    // The twins follow each other; the quality fields show their slider's value,
    // and are usable for JPEG only.
    EXPECT_FALSE(w->maincBox(3)->isChecked());
    // The output format row 4, set last, greys the output quality field; thumbnail format row 3
    // greys the thumbnail slider.
    EXPECT_FALSE(w->edtext(7)->isEnabled());
    EXPECT_FALSE(w->slid(1)->isEnabled());
    // The fields show the sliders' last values: 70 from setValue and 36 from one step above 35.
    EXPECT_EQ(w->edtext(7)->text(), "70");
    EXPECT_EQ(w->edtext(8)->text(), "36");
    snapshotPanels("options-set");

    // Every change above reached the preferences file.
    WatermarkingClass next;
    next.Hooks.resourcesFolder = [this] { return resources; };
    next.Hooks.displayWarning = [] { return true; };
    next.LoadPreferences();
    EXPECT_EQ(next.ResizeWidth, 1600);
    EXPECT_EQ(next.FilterNameContainsString, " a:b|c ");
    EXPECT_EQ(next.FilterSizeLargerThanSize, 2048.0);
    EXPECT_EQ(next.ReSampleResolution, 144);
}

TEST_F(Options, StoredPreferencesShownInTheWindowSetEveryControl)
{
    writeChangedPreferences();
    loadAndSetUp();
    EXPECT_FALSE(w->updating());
    // AutoProcess is on in the file, yet no dialog is expected; if one appears, its message is
    // printed with the failure.
    EXPECT_EQ(dialogs.count(), 0) << dialogs.last().message.toStdString();   // Quick Process came from the file: nobody is asked

    // The control is named by its accessor and index and fetched through w->control; shown holds
    // whatever the kind of control displays.
    struct Check {
        const char *control;
        int index;
        QVariant shown;   // a check box's tick, a field's text, a menu's row or a slider's value
    };
    const QString larger = OptionTexts::sizeText(2048);
    // pMenu(5) expects row 0 because the saved file leaves the output format at its default.
    // cBox(6) stays unticked while cBox(10) shows IPTCEmbed.
    const Check checks[] = {
        {"maincBox", 0, false}, {"maincBox", 3, true}, {"maincBox", 6, true},
        {"cBox", 0, true}, {"cBox", 1, true}, {"cBox", 2, true}, {"cBox", 3, true}, {"cBox", 4, true},
        {"cBox", 5, true}, {"cBox", 6, false}, {"cBox", 7, false}, {"cBox", 8, true}, {"cBox", 9, true},
        {"cBox", 10, true}, {"cBox", 11, false},
        {"edtext", 0, "trip####"}, {"edtext", 1, "1024"}, {"edtext", 2, "768"}, {"edtext", 3, " -mark"},
        {"edtext", 4, "160"}, {"edtext", 5, "120"}, {"edtext", 6, "small"}, {"edtext", 7, "85"},
        {"edtext", 8, "55"}, {"edtext", 9, "pre_"},
        {"pMenu", 1, 3}, {"pMenu", 5, 0}, {"slid", 0, 85}, {"slid", 1, 55}, {"cField", 2, "300"},
        {"FiltercBox", 0, true}, {"FiltercBox", 1, true}, {"FiltercBox", 2, true}, {"FiltercBox", 3, false},
        {"FiltercBox", 4, true}, {"FiltercBox", 5, true}, {"FiltercBox", 6, true}, {"FiltercBox", 7, false},
        {"FiltercBox", 8, true}, {"FiltercBox", 9, true}, {"FiltercBox", 10, true},
        {"filterpMenu", 0, 1}, {"filterpMenu", 1, 2}, {"filterpMenu", 2, 2},
        {"filtercText", 0, larger}, {"filtercText", 1, "5"}, {"filtercText", 2, "a:b|c"},
        {"filtercText", 3, "sea"}, {"filtercText", 4, "sun"},
    };
    for (const Check &c : checks) {
        SCOPED_TRACE(std::string(c.control) + std::to_string(c.index));
        QWidget *control = w->control(c.control, c.index);
        ASSERT_TRUE(control);
        QVariant shown;
        // Buttons are tried first and pnlSlider before QComboBox. An editable combo is read by its
        // text and a fixed one by its row; a control of none of these kinds leaves shown invalid,
        // so the comparison fails.
        if (auto *box = qobject_cast<QAbstractButton *>(control))
            shown = box->isChecked();
        else if (auto *field = qobject_cast<QLineEdit *>(control))
            shown = field->text();
        else if (auto *slider = qobject_cast<pnlSlider *>(control))
            shown = slider->value();
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            shown = combo->isEditable() ? QVariant(combo->currentText()) : QVariant(combo->currentIndex());
        EXPECT_EQ(shown, c.shown);
    }
    // The recent name texts as rows, newest first, the shown text left alone.
    QStringList rows;
    // The name field's drop-down rows must hold the recent texts while its current text stays as
    // shown.
    for (int i = 0; i < w->filtercText(2)->count(); ++i)
        rows << w->filtercText(2)->itemText(i);
    EXPECT_EQ(rows, (QStringList{"a:b|c", "old"}));
    // The IPTC list: the date in the short form with its whole year, unknown datasets ignored.
    QTableWidget *list = w->lBox(0);
    // Only rows with a value in column 2 are kept, keyed by the dataset number in column 0; the
    // missing "65" shows unknown datasets are dropped.
    QMap<QString, QString> cells;
    for (int r = 0; r < list->rowCount(); ++r)
        if (!list->item(r, 2)->text().isEmpty())
            cells[list->item(r, 0)->text()] = list->item(r, 2)->text();
    EXPECT_EQ(cells, (QMap<QString, QString>{{"55", OptionTexts::shortDate(QDate(2005, 3, 14))}, {"90", "Oslo"}, {"120", "one|two"}}));
    // Checks that the short date form keeps all four digits of the year.
    EXPECT_TRUE(cells["55"].contains("2005"));
    // Wells and the fold.
    EXPECT_EQ(v3MainWindow::paths(w->dfw(0)->MyFiles()), QStringList{home.file("in")});
    EXPECT_EQ(w->dfw(1)->MyFile().absolutePath(), home.file("thumbs"));
    EXPECT_EQ(w->dfw(2)->MyFile().absolutePath(), out);
    // ControlsHidden shows as an unticked fold and a hidden gBox(0); isVisibleTo(w) judges this
    // relative to the window, even while the window itself is not shown.
    EXPECT_FALSE(w->dt()->isChecked());
    EXPECT_FALSE(w->gBox(0)->isVisibleTo(w));

    // The states that follow from the values.
    EXPECT_TRUE(w->FiltercBox(3)->isEnabled());
    EXPECT_TRUE(w->filtercText(4)->isEnabled());
    EXPECT_TRUE(w->edtext(0)->isEnabled());
    EXPECT_TRUE(w->sttext(30)->isEnabled());
    EXPECT_FALSE(w->cBox(7)->isEnabled());   // Quick Process greys the watch-folder mode
    EXPECT_TRUE(w->lBox(0)->isEnabled());
    // The label beside the resize fields shows PictureSizeInRealWorld for the stored 1024 by 768.
    EXPECT_EQ(w->sttext(36)->text(), PictureEffects::PictureSizeInRealWorld(1024, 768));
    // Output as JPEG: its quality controls work; thumbnails as row 3: theirs are greyed.
    for (QWidget *c : {static_cast<QWidget *>(w->sttext(37)), static_cast<QWidget *>(w->slid(0)), static_cast<QWidget *>(w->edtext(7))})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    for (QWidget *c : {static_cast<QWidget *>(w->sttext(38)), static_cast<QWidget *>(w->slid(1)), static_cast<QWidget *>(w->edtext(8))})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();

    // Filling the window changed nothing in the engine.
    EXPECT_EQ(w->engine->FilterSizeLargerThanSize, 2048.0);
    EXPECT_EQ(w->engine->FilterNameContainsString, "a:b|c");
    EXPECT_EQ(w->engine->ReSampleResolution, 300);
    EXPECT_EQ(w->engine->OutputJPEGQuality, 85);
    EXPECT_TRUE(w->engine->ControlsHidden);
    snapshotPanels("options-from-preferences");
}

TEST_F(Options, WhatTheUserSetSurvivesAQuitAndTheNextStart)
{
    setUp();
    w->cBox(5)->click();
    w->FiltercBox(5)->click();
    type(w->filtercText(2), "x:y|z");
    type(w->edtext(1), "1280");
    w->edtext(7)->setEnabled(true);   // the output format is JPEG
    // The quality field is confirmed with Return; after the restart both the slider and the field
    // are expected to show 88.
    type(w->edtext(7), "88", true);
    w->cBox(10)->click();
    QTableWidget *list = w->lBox(0);
    // Row "55" gets a leap-day date in short form; after the restart the engine is expected to
    // hold it as the eight digits 20240229.
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0)->text() == "55")
            list->item(r, 2)->setText(OptionTexts::shortDate(QDate(2024, 2, 29)));
    // The quit hook is swapped for one that does nothing, and close must be accepted; the restart
    // below depends on what closing saved.
    v3MainWindow::hooks().quit = [](int) {};
    ASSERT_TRUE(w->close());

    // The next start: a new window over the same home.
    MainWindowAccess::reset();
    w = v3MainWindow();
    w->engine->Hooks.resourcesFolder = [this] { return resources; };
    loadAndSetUp();
    EXPECT_TRUE(w->cBox(5)->isChecked());
    EXPECT_TRUE(w->FiltercBox(5)->isChecked());
    EXPECT_EQ(w->filtercText(2)->currentText(), "x:y|z");
    // Index 0 means the newly typed text became the first row of the recent list.
    EXPECT_EQ(w->filtercText(2)->findText("x:y|z"), 0);
    EXPECT_EQ(w->edtext(1)->text(), "1280");
    EXPECT_EQ(w->slid(0)->value(), 88);
    EXPECT_EQ(w->edtext(7)->text(), "88");
    EXPECT_TRUE(w->cBox(10)->isChecked());
    EXPECT_EQ(w->engine->IPTCvalues.value_or(IPTCDictionary()).value("55"), "20240229");
    snapshot("options-after-restart");
}

// The engine is given values out of range before setUp, with no preferences loaded. The controls
// bring them within their ranges: 150 goes to 100, -4 to 0, and the out-of-range menu rows to row
// 0. The engine is expected to hold the same corrected values.
TEST_F(Options, StoredValuesOutsideWhatAControlOffersAreBroughtWithinIt)
{
    w->engine->OutputJPEGQuality = 150;
    w->engine->ThumbnailJPEGQuality = -4;
    w->engine->FilterSizeLargerThanPattern = 7;
    w->engine->ThumbnailFileFormat = 9;
    setUp();
    EXPECT_EQ(w->slid(0)->value(), 100);
    EXPECT_EQ(w->edtext(7)->text(), "100");
    EXPECT_EQ(w->engine->OutputJPEGQuality, 100);
    EXPECT_EQ(w->edtext(8)->text(), "0");
    EXPECT_EQ(w->engine->ThumbnailJPEGQuality, 0);
    EXPECT_EQ(w->filterpMenu(0)->currentIndex(), 0);
    EXPECT_EQ(w->engine->FilterSizeLargerThanPattern, 0);
    EXPECT_EQ(w->pMenu(1)->currentIndex(), 0);
    EXPECT_EQ(w->engine->ThumbnailFileFormat, 0);
}
