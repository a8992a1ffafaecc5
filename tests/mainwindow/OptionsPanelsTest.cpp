/*
 * Drives the options panels through real clicks, key presses and slider moves, then checks which
 * controls end up enabled, ticked or filled and which engine fields they wrote. The OptionPanels
 * helpers pick a panel by its toolbar item, find IPTC rows by the id in column 0 and type into a
 * value cell as a user does, so most assertions follow the same event path as the running window.
 * Each test calls setUp itself, some after setting engine fields first. dialogs.press is called
 * before the action that raises a box, and dialogs.count and dialogs.last report what was asked.
 */
#include "MainWindowFixture.h"

#include "core/ErrorReporter.h"
#include "imaging/PictureEffects.h"
#include "mainwindow/OptionTexts.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Test helpers; the members they use, such as w, come from MainWindowFixture.
class OptionPanels : public MainWindowFixture {
protected:
    // The keyboard focus works in the active window only.
    void activate()
    {
        // ASSERT_TRUE in a void helper returns from the helper only, so a window that never
        // becomes active fails the test without stopping the caller.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // Passes to ChangePanel every toolbar item among positions 0 to 7 whose object name is the
    // panel number, so show(3) picks the item named "3"; a number that no item carries leaves the
    // panel unchanged.
    void show(int panel)
    {
        for (int pos = 0; pos < 8; ++pos)
            if (QAction *item = w->toolbarItem(pos); item && item->objectName() == QString::number(panel))
                w->ChangePanel(item, 0);
    }

    // Exact match on column 0 of the IPTC list; -1 when no row has that id.
    int iptcRow(const QString &id) const
    {
        for (int r = 0; r < w->lBox(0)->rowCount(); ++r)
            if (w->lBox(0)->item(r, 0)->text() == id)
                return r;
        return -1;
    }

    // Types into the IPTC list's value cell as a user does: a click, the text, Return.
    void editIptc(const QString &id, const QString &text)
    {
        QTableWidget *list = w->lBox(0);
        const int row = iptcRow(id);
        // Column 2 holds the value; a click at its centre opens the editor, whereas a click in
        // column 1 only selects, as the date test checks.
        const QRect cell = list->visualItemRect(list->item(row, 2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QLineEdit *field = nullptr;
        // The last visible line edit under the viewport is taken as the open editor; hidden
        // leftover editors are skipped.
        for (QLineEdit *editor : list->viewport()->findChildren<QLineEdit *>())
            if (editor->isVisible())
                field = editor;
        ASSERT_TRUE(field) << "no editor opened";
        // Select-all then Delete empties any earlier value, so the typed text replaces it rather
        // than being appended.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        // The view commits the edit from its event loop.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(OptionPanels, AutomaticModesAskFirstAndExcludeEachOther)
{
    setUp();
    // Panel 3 holds the Quick Process box 4 and the watch-folder box 7.
    show(3);
    // Declined, by either button: the box ends unticked and nothing else changes.
    for (DialogButton answer : {DialogButton::Action, DialogButton::Cancel}) {
        // The answer is queued before the click, because the click itself raises the box.
        dialogs.press(answer);
        w->cBox(4)->click();
        EXPECT_FALSE(w->cBox(4)->isChecked());
        EXPECT_FALSE(w->engine->AutoProcess);
        EXPECT_TRUE(w->cBox(7)->isEnabled());
        EXPECT_TRUE(w->sttext(20)->isEnabled());
    }
    // Only the last request is inspected; both declined passes ask through the same box.
    const MessageDialogRequest asked = dialogs.last();
    EXPECT_EQ(asked.message, "You are enabling Quick Process, Glimmerlay will watermark images as soon as they are added to "
                             "Glimmerlay. Are you sure that you wish to enable this feature?");
    EXPECT_EQ(asked.alternateCaption, "Enable Quick Process");
    EXPECT_EQ(asked.actionCaption, "Don't Enable");
    EXPECT_TRUE(asked.explanation.startsWith("When this option is enabled Glimmerlay will not require you to click on \"Start Processing\""));
    EXPECT_EQ(asked.parentWindow, w);

    // Accepting is the alternate button, since the action button is captioned "Don't Enable".
    dialogs.press(DialogButton::Alternate);
    w->cBox(4)->click();
    EXPECT_TRUE(w->engine->AutoProcess);
    // With Quick Process on, box 7 and label 20 are greyed, so the two modes cannot both be
    // ticked.
    EXPECT_FALSE(w->cBox(7)->isEnabled());
    EXPECT_FALSE(w->sttext(20)->isEnabled());
    snapshot("options-quick-process-on");

    // Unticking never asks; the watch-folder box then asks in its own words.
    const int before = dialogs.count();
    w->cBox(4)->click();
    EXPECT_EQ(dialogs.count(), before);
    EXPECT_TRUE(w->cBox(7)->isEnabled());
    dialogs.press(DialogButton::Alternate);
    w->cBox(7)->click();
    EXPECT_TRUE(w->engine->WatchInputFolder);
    // While watching, box 4 and label 18 are greyed in turn.
    EXPECT_FALSE(w->cBox(4)->isEnabled());
    EXPECT_FALSE(w->sttext(18)->isEnabled());
    EXPECT_EQ(dialogs.last().alternateCaption, "Enable \"" + w->cBox(7)->text() + "\"");
    EXPECT_TRUE(dialogs.last().message.startsWith("You are enabling \"" + w->cBox(7)->text() + "\", Glimmerlay will watermark images"));
}

TEST_F(OptionPanels, SwitchesEnableWhatDependsOnThem)
{
    setUp();
    // The filter switch: every control of the panel follows it, and no filter loses its tick.
    show(5);
    // Box 5 is the filter switch; it is turned on before filter box 3 is ticked.
    w->cBox(5)->click();
    w->FiltercBox(3)->click();
    for (int i = 0; i <= 10; ++i)
        EXPECT_TRUE(w->FiltercBox(i)->isEnabled()) << i;
    for (int i = 0; i <= 4; ++i)
        EXPECT_TRUE(w->filtercText(i)->isEnabled()) << i;
    for (int i = 0; i <= 2; ++i)
        EXPECT_TRUE(w->filterpMenu(i)->isEnabled()) << i;
    for (int i : {26, 27, 28})
        EXPECT_TRUE(w->sttext(i)->isEnabled()) << i;
    // Switching off greys the panel but keeps FilterPNGs set; only FilterUse goes false.
    w->cBox(5)->click();
    EXPECT_FALSE(w->FiltercBox(3)->isEnabled());
    EXPECT_FALSE(w->filterpMenu(2)->isEnabled());
    EXPECT_FALSE(w->sttext(27)->isEnabled());
    EXPECT_TRUE(w->FiltercBox(3)->isChecked());
    EXPECT_TRUE(w->engine->FilterPNGs);
    EXPECT_FALSE(w->engine->FilterUse);
    snapshot("options-filter-off");

    // Metadata preservation and the IPTC box.
    show(6);
    w->cBox(10)->click();
    EXPECT_TRUE(w->lBox(0)->isEnabled());
    EXPECT_TRUE(w->engine->IPTCEmbed);   // through the full check that ends every change
    // Box 6 greys both box 10 and the list without clearing box 10's tick, and label 15 changes to
    // the disabled wording.
    w->cBox(6)->click();
    EXPECT_FALSE(w->cBox(10)->isEnabled());
    EXPECT_TRUE(w->cBox(10)->isChecked());
    EXPECT_FALSE(w->lBox(0)->isEnabled());
    EXPECT_TRUE(w->sttext(15)->text().startsWith("Embedding IPTC information is currently disabled"));
    snapshot("options-iptc-disabled");
    w->cBox(6)->click();
    EXPECT_TRUE(w->cBox(10)->isEnabled());
    EXPECT_TRUE(w->lBox(0)->isEnabled());
    EXPECT_TRUE(w->sttext(15)->text().startsWith("Embedding IPTC information into the image"));
    w->cBox(10)->click();
    w->cBox(6)->click();
    w->cBox(6)->click();
    EXPECT_FALSE(w->lBox(0)->isEnabled());   // unticked box 10 keeps the list greyed

    // Numbering, and debug logging.
    w->cBox(9)->click();
    // Box 9 enables the pattern field edtext(0) and labels 13 and 30; a second click greys them
    // again.
    for (QWidget *c : std::initializer_list<QWidget *>{w->edtext(0), w->sttext(13), w->sttext(30)})
        EXPECT_TRUE(c->isEnabled());
    w->cBox(9)->click();
    EXPECT_FALSE(w->edtext(0)->isEnabled());
    EXPECT_FALSE(w->sttext(30)->isEnabled());
    // Box 11 works inverted on ErrorReporter::LoggingDisabled: ticking clears the flag, unticking
    // sets it.
    w->cBox(11)->click();
    EXPECT_FALSE(ErrorReporter::LoggingDisabled);
    w->cBox(11)->click();
    EXPECT_TRUE(ErrorReporter::LoggingDisabled);
}

TEST_F(OptionPanels, QualityFieldsGoThroughTheirSliders)
{
    setUp();
    show(1);
    activate();
    // Field 8 and slider 1 both carry the thumbnail JPEG quality.
    QLineEdit *field = w->edtext(8);
    pnlSlider *slider = w->slid(1);
    field->setFocus();
    // Focusing a field records it as selallfield; leaving the field clears it, as checked further
    // down.
    EXPECT_EQ(w->selallfield, field);

    // Typing alone changes nothing until Return, an arrow or leaving the field.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, "55");
    // 40 is the starting thumbnail quality; the typed text has not reached the engine yet.
    EXPECT_EQ(w->engine->ThumbnailJPEGQuality, 40);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(w->engine->ThumbnailJPEGQuality, 55);
    EXPECT_EQ(slider->value(), 55);
    EXPECT_EQ(field->selectedText(), "55");

    // Each case sets a text, presses one key, and expects the field text and engine quality: Up at
    // 100 stays 100, Down at 0 or on an empty field gives 0, Up at 41 gives 42, and Enter commits
    // 41 as it stands.
    struct Case {
        const char *start;
        Qt::Key key;
        const char *text;
        int quality;
    } cases[] = {
        {"100", Qt::Key_Up, "100", 100},
        {"0", Qt::Key_Down, "0", 0},
        {"", Qt::Key_Down, "0", 0},
        {"41", Qt::Key_Up, "42", 42},
        {"41", Qt::Key_Enter, "41", 41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " key " + std::to_string(c.key));
        field->setText(QString::fromLatin1(c.start));
        QTest::keyClick(field, c.key);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(w->engine->ThumbnailJPEGQuality, c.quality);
    }

    // Numbers past 100, signs and letters cannot be typed at all.
    field->setText("10");
    // With the cursor after "10", "0" makes "100"; "5" would make 1005, past 100, and "-x" is a
    // sign and a letter, so those keys are refused and the text stays "100".
    field->setCursorPosition(2);
    QTest::keyClicks(field, "0");
    QTest::keyClicks(field, "5");
    QTest::keyClicks(field, "-x");
    EXPECT_EQ(field->text(), "100");

    // Leaving an emptied field sets 0, and the slider writes the field back.
    field->clear();
    QTest::keyClick(field, Qt::Key_Tab);
    field->clearFocus();
    EXPECT_EQ(w->engine->ThumbnailJPEGQuality, 0);
    EXPECT_EQ(field->text(), "0");
    EXPECT_EQ(w->selallfield, nullptr);

    // The output slider writes its field and the engine; only it asks for a size preview.
    w->slid(0)->setValue(62);
    // Slider 0 carries the output quality and mirrors it into field 7.
    EXPECT_EQ(w->engine->OutputJPEGQuality, 62);
    EXPECT_EQ(w->edtext(7)->text(), "62");
    // Waiting for a size-preview run started by earlier changes keeps that run from counting after
    // the counter is reset.
    w->FileSizeThread()->wait();
    w->FilesizeThreadRunTimes = 0;
    w->slid(1)->setValue(20);
    EXPECT_EQ(w->FilesizeThreadRunTimes, 0);

    // While the window fills itself a slider changes neither its field nor the engine.
    w->updating(true);
    w->slid(1)->setValue(90);
    EXPECT_EQ(w->engine->ThumbnailJPEGQuality, 20);
    EXPECT_EQ(field->text(), "20");
    w->updating(false);
}

TEST_F(OptionPanels, SizeAndResolutionFieldsRefuseWhatTheEngineCannotUse)
{
    // Set before setUp, so the window starts with watermarking off and both folders filled.
    w->engine->WatermarkUse = false;
    *w->engine->inputFolderItem = QStringList{resources};
    w->engine->outputfolderMain = out;
    setUp();
    // Turns the filter switch on, enabling the filter fields typed into below.
    w->cBox(5)->click();
    show(2);
    // Each case clears a field, types key by key and expects what the validator let through:
    // "-640" loses the sign, "0" is below the minimum of 1, a sixth width digit passes the largest
    // side, "12ab3" drops letters, "070000" refuses the leading 0 and then the last 0 that would
    // pass the resolution limit, "2,048KB" keeps its grouped number, and a tenth size digit would
    // pass 999,999,999.
    struct Case {
        QLineEdit *field;
        const char *typed;
        const char *kept;
    } cases[] = {
        {w->edtext(1), "-640", "640"},
        {w->edtext(1), "0", ""},
        {w->edtext(1), "123456", "12345"},
        {w->edtext(2), "12ab3", "123"},
        {w->cField(2)->lineEdit(), "-300", "300"},
        {w->cField(2)->lineEdit(), "070000", "7000"},
        {w->filtercText(0)->lineEdit(), "2,048KB", "2,048"},
        {w->filtercText(1)->lineEdit(), "1234567890", "123456789"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        c.field->clear();
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.field->text(), c.kept);
    }
    EXPECT_EQ(w->engine->ResizeHeight, 123);
    EXPECT_EQ(w->engine->ReSampleResolution, 7000);
    // The grouped text "2,048" reaches the engine as 2048.
    EXPECT_EQ(w->engine->FilterSizeLargerThanSize, 2048.0);

    // An emptied size reaches the engine as 0, which it will not run with.
    w->cBox(2)->click();
    // Clearing without typing still writes the field's value, 0, to the engine.
    w->edtext(1)->clear();
    EXPECT_EQ(w->engine->ResizeWidth, 0);
    // Label 36 follows at once with the real-world size of 0 by 123.
    EXPECT_EQ(w->sttext(36)->text(), PictureEffects::PictureSizeInRealWorld(0, 123));
    show(0);
    // Panel 0 holds Start, pButt(3), which the zero width keeps disabled.
    EXPECT_FALSE(w->pButt(3)->isEnabled());
    EXPECT_TRUE(w->sttext(34)->text().startsWith("Please specify the width to resize to")) << w->sttext(34)->text().toStdString();
    snapshot("options-no-width");
}

TEST_F(OptionPanels, TheNumberingExampleShowsWhatTheEngineWillName)
{
    setUp();
    show(4);
    // Box 9 turns numbering on, so label 30 shows the example name.
    w->cBox(9)->click();
    // The example's counter is matched as digits: "####" becomes four digits starting with 0, a
    // pattern without "####" gets one to three digits appended, only the first "####" is replaced,
    // and neither prefix nor suffix appears. Format index 0 gives .jpg, 1 .pict, 2 .PSD, 3 .png
    // and 4 .tif.
    struct Case {
        const char *pattern, *prefix, *suffix;
        int format;
        const char *looks;   // the example, its counter as \d
    } cases[] = {
        {"image####", "", "wtmk", 0, "^image0\\d{3}\\.jpg$"},
        {"image####", "pre", "wtmk", 4, "^image0\\d{3}\\.tif$"},
        {"image####", "", "", 2, "^image0\\d{3}\\.PSD$"},
        {"photo", "", "wtmk", 3, "^photo\\d{1,3}\\.png$"},
        {"a####b####", "", "", 0, "^a0\\d{3}b####\\.jpg$"},
        {"", "", "", 1, "^\\d{1,3}\\.pict$"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        w->pMenu(5)->setCurrentIndex(c.format);
        w->edtext(9)->setText(c.prefix);
        w->edtext(3)->setText(c.suffix);
        w->edtext(0)->setText(c.pattern);
        EXPECT_TRUE(QRegularExpression(c.looks).match(w->sttext(30)->text()).hasMatch()) << w->sttext(30)->text().toStdString();
    }
    // The engine, numbering into an empty folder, gives the same form.
    w->edtext(0)->setText("trip####");
    w->pMenu(5)->setCurrentIndex(0);
    // SortFileName on the still empty out folder starts its counter at 0, giving trip0000.jpg,
    // which the example's form also matches.
    const QString first = QFileInfo(w->engine->SortFileName(out, home.file("x.jpg"), "wtmk", 0, "pre")).fileName();
    EXPECT_EQ(first, "trip0000.jpg");
    EXPECT_TRUE(QRegularExpression("^trip0\\d{3}\\.jpg$").match(w->sttext(30)->text()).hasMatch());
    snapshot("options-numbering");
}

TEST_F(OptionPanels, IptcDatesAreCheckedWhenAnEditEnds)
{
    setUp();
    show(6);
    activate();
    w->cBox(10)->click();
    QTableWidget *list = w->lBox(0);
    // Row "55" is the one whose value is read as a date; row "90" takes free text.
    const int date = iptcRow("55");

    // A click in the name column only selects; one in the value column edits.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(date, 1)).center());
    EXPECT_TRUE(list->viewport()->findChildren<QLineEdit *>().isEmpty());
    EXPECT_EQ(list->currentRow(), date);

    editIptc("55", "2005-03-14");
    // The cell shows the parsed day in short format, not the typed text.
    EXPECT_EQ(list->item(date, 2)->text(), OptionTexts::shortDate(QDate(2005, 3, 14)));
    EXPECT_EQ(dialogs.count(), 0);
    snapshot("options-iptc-date");
    // A full check copies the list into the engine, where the date is kept in storedDate's
    // eight-digit form.
    w->SafetyCheck(false);
    EXPECT_EQ(w->engine->IPTCvalues->value("55"), "20050314");

    // No date: the message, then an empty cell.
    editIptc("55", "next tuesday");
    // ASSERT, because the checks below read the last request.
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "Date Error");
    // The example in the message is today in the same short format the cells use.
    EXPECT_EQ(dialogs.last().explanation,
              "Glimmerlay was unable to understand the date you had entered, please try again using the format "
              "illustrated in this example "
                  + OptionTexts::shortDate(QDate::currentDate()) + ".");
    EXPECT_EQ(list->item(date, 2)->text(), "");

    // Clearing is accepted without a word; other rows take any text.
    editIptc("55", "");
    editIptc("90", "next tuesday");
    // Still one request: neither the emptied date nor free text in row 90 raised a box.
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(list->item(iptcRow("90"), 2)->text(), "next tuesday");
}

TEST_F(OptionPanels, TheSettingsSummaryDescribesWhatTheWindowShows)
{
    // With watermarking off, the first summary has no Watermarking line.
    w->engine->WatermarkUse = false;
    setUp();
    EXPECT_EQ(w->QuickSettingsOverview().toStdString(), "In: 0 items\nOut: 0 items\nImage Extension: wtmk\nImage Format: JPEG, quality: 60\n");

    // Made now so the thumbnail well can take it at the end.
    QDir().mkpath(home.file("thumbs"));
    // Two files in the input well read as "In: 2 items", and the output well's folder shows as its
    // path instead of an item count.
    w->dfw(0)->setMyFiles({FolderItem(home.file("a.jpg")), FolderItem(home.file("b.jpg"))});
    w->dfw(2)->setMyFile(FolderItem(out));
    w->cBox(3)->click();   // no effect while the Common Tasks thumbnails are off
    // maincBox(0) brings in the Watermarking line, naming the set chosen in pMenu(0).
    w->maincBox(0)->click();
    w->cBox(5)->click();
    w->FiltercBox(10)->click();
    w->FiltercBox(9)->click();
    w->FiltercBox(0)->click();
    w->filtercText(0)->setEditText("2,048");
    // Menu index 1 shows as ">" before the quoted size text.
    w->filterpMenu(0)->setCurrentIndex(1);
    w->filtercText(3)->setEditText("sea");
    w->filtercText(4)->setEditText("sun");
    w->cBox(10)->click();
    w->lBox(0)->item(iptcRow("90"), 2)->setText("Oslo");
    // Filter and IPTC detail lines are indented by eight spaces, and the IPTC value is labelled
    // City rather than by its id.
    EXPECT_EQ(w->QuickSettingsOverview().toStdString(),
              ("In: 2 items\n"
              "Out: " + out + "\n"
              "Watermarking: Enabled, Set Choosen: " + w->pMenu(0)->currentText() + "\n"
              "Filters:\n"
              "        File size > \"2,048\" KB\n"
              "        Keywords: sea\n"
              "        Comments: sun\n"
              "Image Extension: wtmk\n"
              "Image Format: JPEG, quality: 60\n"
              "Insert IPTC Information\n"
              "        City::Oslo\n").toStdString());

    // Thumbnails on: box 3, ticked earlier, now shows as UseCustomFolder, and with no folder in
    // dfw(1) yet the Filters line follows at once.
    w->maincBox(3)->click();
    w->edtext(4)->clear();
    const QString text = w->QuickSettingsOverview();
    EXPECT_TRUE(text.contains("\nThumbnails: x100, ext: thmb, format: JPEG, quality: 40\n        UseCustomFolder: Enabled\n"
                              "Filters:\n"));
    // A folder in dfw(1) adds a Location line under UseCustomFolder.
    w->dfw(1)->setMyFile(FolderItem(home.file("thumbs")));
    EXPECT_TRUE(w->QuickSettingsOverview().contains("        UseCustomFolder: Enabled\n        Location: " + home.file("thumbs") + "\n"));
}
