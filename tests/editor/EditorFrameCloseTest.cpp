/*
 * Tests what closing the watermark editor asks. With no set in use it asks whether to close
 * anyway, and with watermarking off it offers to enable it. The answers are scripted buttons
 * pressed before close. Each case checks close's result, the messages asked, visibility, the open
 * flag reported through the editor hooks, and WatermarkUse. The remaining tests check that
 * quitting skips the questions and saves changed sets, and that a running preview scan keeps the
 * editor open.
 */
#include "EditorFixture.h"

#include <QFile>

namespace {

const QString kNoSetQuestion = QStringLiteral("Do you want to close the watermark editor when no watermark set has been chosen?");
const QString kEnableQuestion = QStringLiteral("Would you like to enable Watermarking?");

} // namespace

TEST_F(EditorFixture, CloseQuestionsFollowTheSetInUseAndWatermarking)
{
    struct Case {
        const char *what;
        bool setInUse;
        bool watermarkUse;
        QList<DialogButton> answers;
        QStringList asked;     // the messages, in order
        bool closes;
        bool watermarkUseAfter;
    };
    using B = DialogButton;
    // Across the cases, Cancel always keeps the editor open, and Alternate closes it while leaving
    // WatermarkUse as it was.
    const Case cases[] = {
        {"nothing to ask", true, true, {}, {}, true, true},
        {"no set: choose one", false, true, {B::Action}, {kNoSetQuestion}, false, true},
        {"no set: cancel", false, true, {B::Cancel}, {kNoSetQuestion}, false, true},
        // Still no set in use, so the second question is not asked.
        {"no set: close anyway", false, false, {B::Alternate}, {kNoSetQuestion}, true, false},
        {"watermarking off: enable", true, false, {B::Action}, {kEnableQuestion}, true, true},
        {"watermarking off: cancel", true, false, {B::Cancel}, {kEnableQuestion}, false, false},
        {"watermarking off: leave it", true, false, {B::Alternate}, {kEnableQuestion}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared on every pass so addSet leaves exactly one set in the library.
        engine->myWatermarkSets.clear();
        engine->CurrentWatermark = c.setInUse ? addSet("Studio") : nullptr;
        engine->WatermarkUse = c.watermarkUse;
        // Unchecked first, so a checked box afterwards can only come from the answer to the enable
        // question.
        main->maincBox(0)->setChecked(false);
        open();
        // Only the dialogs raised by this pass's close are compared.
        const int before = dialogs.count();
        for (DialogButton b : c.answers)
            dialogs.press(b);
        EXPECT_EQ(editor->close(), c.closes);
        QStringList asked;
        for (const MessageDialogRequest &r : dialogs.requests().mid(before))
            asked << r.message;
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(editor->isVisible(), !c.closes);
        EXPECT_EQ(editorOpenFlag, !c.closes);
        EXPECT_EQ(engine->WatermarkUse, c.watermarkUseAfter);
        if (c.watermarkUseAfter && !c.watermarkUse) {
            // Turned on from the question: the main window shows it too.
            EXPECT_TRUE(main->maincBox(0)->isChecked());
        }
        // Resets the editor so the next case's open builds a fresh one.
        WatermarkEditorAccess::reset();
    }
}

TEST_F(EditorFixture, TheNoSetQuestionOffersItsThreeButtonsOnTheEditor)
{
    open();
    // Cancel is queued so the editor stays open and the single request can be inspected.
    dialogs.press(DialogButton::Cancel);
    editor->close();
    ASSERT_EQ(dialogs.count(), 1);
    const MessageDialogRequest asked = dialogs.last();
    EXPECT_EQ(asked.title, QStringLiteral("Glimmerlay"));
    EXPECT_EQ(ScriptedDialogs::visibleCaptions(asked),
              (QStringList{"Choose a Watermark Set", "Cancel", "Don't Choose a Set"}));
    EXPECT_TRUE(asked.explanation.contains(QStringLiteral("clicking on the \"Use\" button at the bottom of the list.")));
    // The question must be parented to the editor window.
    EXPECT_EQ(asked.parentWindow, editor);
}

TEST_F(EditorFixture, QuittingClosesWithoutQuestionsAndSavesChangedSets)
{
    WatermarkSetPtr changed = addSet("Changed");
    changed->Name = QStringLiteral("Changed again");
    changed->Dirty = true;
    open();
    // Passing true, as the quitting path, must not cancel the close and must raise no dialog, even
    // with no set in use.
    EXPECT_FALSE(editor->Event_CancelClose(true));
    EXPECT_EQ(dialogs.count(), 0);
    // The changed set is saved on close, which clears Dirty.
    EXPECT_FALSE(changed->Dirty);
    // The set's file holds the new name.
    auto reread = std::make_shared<WatermarkSetObject>();
    // Reloads the set from the file named by its Filename in the sets folder.
    ASSERT_TRUE(reread->Load(FolderItem(QDir(setsFolder()).filePath(changed->Filename))));
    EXPECT_EQ(reread->Name, QStringLiteral("Changed again"));
}

TEST_F(EditorFixture, TheEditorStaysOpenWhileThePreviewImagesAreCollected)
{
    open();
    editor->PreviewUpdate = true;
    // While PreviewUpdate is set, both argument values cancel the close without asking anything.
    EXPECT_TRUE(editor->Event_CancelClose(true));
    EXPECT_TRUE(editor->Event_CancelClose(false));
    EXPECT_EQ(dialogs.count(), 0);
    // Cleared again before the fixture is torn down.
    editor->PreviewUpdate = false;
}
