/*
 * Tests saving and copying the preview picture. PreviewSave::save runs PreviewActions::SavePreview
 * on a 120 by 80 solid picture. After every call it checks that the engine's session backup folder
 * and cancel flag still hold what a running batch set, so a save never disturbs a batch. The
 * scripted chooser supplies the typed paths and the scripted dialogs answer the duplicate
 * question.
 */
#include "PreviewTestSupport.h"
#include "editor/PreviewActions.h"
#include "imaging/FileTypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>

namespace {

Picture preview()
{
    // A solid fill lets the clipboard test check the colour of a single pixel.
    Picture p(120, 80);
    p.image().fill(qRgb(10, 200, 30));
    return p;
}

} // namespace

class PreviewSave : public PreviewFixture {
protected:
    // What a batch running meanwhile holds; no save may touch it.
    const QString batchBackups = home.file("batch-backups");

    PreviewSave()
    {
        engine.SessionBackUpFolder = batchBackups;
        engine.UserHasCancelled = false;
    }

    PreviewActions::SaveOutcome save(const Picture &picture = preview())
    {
        // The picture is passed in through a function, and each call returns the lambda's captured
        // copy.
        auto outcome = PreviewActions::SavePreview(engine, [picture] { return picture; }, nullptr);
        EXPECT_EQ(engine.SessionBackUpFolder, batchBackups);
        EXPECT_FALSE(engine.UserHasCancelled);
        return outcome;
    }
};

TEST_F(PreviewSave, WithoutAPictureNothingIsAskedOrWrittenAndTheUserIsTold)
{
    // A null picture ends the save before the chooser is asked and shows one message; copying it
    // to the clipboard returns false.
    const auto outcome = save(Picture());
    EXPECT_EQ(outcome.result, PreviewActions::SaveResult::NoPicture);
    EXPECT_TRUE(chooser.requests().isEmpty());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().message.contains(QStringLiteral("no preview picture")));
    EXPECT_FALSE(PreviewActions::CopyToClipboard(Picture()));
}

TEST_F(PreviewSave, WritesTheTypedNameInTheOutputFormat)
{
    const struct {
        int format;
        const char *typed, *written, *decodedAs;
    } cases[] = {
        {0, "Watermarked Image", "Watermarked Image.jpg", "jpeg"},
        {3, "shot.PNG", "shot.PNG", "png"},
        {4, "Mark", "Mark.tif", "tiff"},
        {3, "LOUD", "LOUD.PNG", "png"},
        // Another format's extension gives way to the format's own; other dots stay.
        {0, "shot.png", "shot.jpg", "jpeg"},
        {0, "photo.jpeg", "photo.jpeg", "jpeg"},
        {4, "SCAN.GIF", "SCAN.TIF", "tiff"},
        {3, "v1.2", "v1.2.png", "png"},
    };
    // The output format sets the extension: 0 gives .jpg, 3 gives .png and 4 gives .tif. A typed
    // extension of that format is kept, and another image format's extension is replaced. A name
    // in capitals gets a capital extension, and a dot not followed by an image extension stays
    // part of the name.
    for (const auto &c : cases) {
        engine.OutPutFileFormat = c.format;
        chooser.queue(QDir(out).filePath(QString::fromLatin1(c.typed)));
        const auto outcome = save();
        EXPECT_EQ(outcome.result, PreviewActions::SaveResult::Saved) << c.typed;
        EXPECT_EQ(outcome.file, QDir(out).filePath(QString::fromLatin1(c.written)));
        QImageReader reader(outcome.file);
        EXPECT_EQ(reader.format(), QByteArray(c.decodedAs)) << c.typed;
        EXPECT_EQ(reader.size(), QSize(120, 80));
    }
    // The first case uses format 0, so the first request offered the JPEG filter and the default
    // name.
    EXPECT_EQ(chooser.requests().first().suggestedName, QStringLiteral("Watermarked Image"));
    EXPECT_EQ(chooser.requests().first().nameFilters, QStringList{ImageTypes::JPEGImages().dialogFilter()});
    EXPECT_EQ(dialogs.count(), 0);
    // Only the files typed: no numbered or prefixed names beside them.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 8);
}

TEST_F(PreviewSave, TheDuplicateQuestionDecides)
{
    engine.OutPutFileFormat = 3;
    const QString target = QDir(out).filePath("mine.png");
    const QByteArray old = "the user's old file";

    struct Case {
        DialogButton answer;
        PreviewActions::SaveResult result;
        const char *written;   // empty: nothing written
        bool oldKept;
    } cases[] = {
        {DialogButton::Cancel, PreviewActions::SaveResult::Cancelled, "", true},
        {DialogButton::Action, PreviewActions::SaveResult::Saved, "mine0000.png", true},
        {DialogButton::Alternate, PreviewActions::SaveResult::Saved, "mine.png", false},
    };
    // Each pass empties the output folder and writes the old file again, so the cases never see
    // each other's files.
    for (const Case &c : cases) {
        for (const QString &f : QDir(out).entryList(QDir::Files))
            QFile::remove(QDir(out).filePath(f));
        writeFileBytes(target, old);
        chooser.queue(target);
        dialogs.press(c.answer);
        const auto outcome = save();
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(readFileBytes(target) == old, c.oldKept);
        // An empty written name marks the cancel case, where only the old mine.png is left.
        if (*c.written) {
            EXPECT_EQ(outcome.file, QDir(out).filePath(QString::fromLatin1(c.written)));
            EXPECT_EQ(QImage(outcome.file).size(), QSize(120, 80));
        } else {
            EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"mine.png"});
        }
        if (!c.oldKept) {
            // The replaced file is kept in a backup folder of the save's own.
            EXPECT_EQ(readFileBytes(outcome.backup), old);
            EXPECT_FALSE(outcome.backup.startsWith(batchBackups));
        }
    }
    // One question is asked per case, and it offers these three captions in this order.
    EXPECT_EQ(dialogs.count(), 3);
    EXPECT_EQ(ScriptedDialogs::visibleCaptions(dialogs.last()),
              (QStringList{"Don't Overwrite", "Cancel", "Overwrite"}));
}

TEST_F(PreviewSave, CancelledDialogAndFailedWrite)
{
    // Cancelled: nothing changes.
    EXPECT_EQ(save().result, PreviewActions::SaveResult::Cancelled);
    EXPECT_EQ(dialogs.count(), 0);

    // A folder that is not there: the user is told.
    chooser.queue(home.file("gone/x.jpg"));
    // The missing folder makes the write fail. The message names the file, and the folder is not
    // created.
    EXPECT_EQ(save().result, PreviewActions::SaveResult::Failed);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.last().message.startsWith(QStringLiteral("Unable to save the file \"x.jpg\"")));
    EXPECT_FALSE(QFileInfo::exists(home.file("gone")));
}

TEST(PreviewCopy, PutsThePreviewOnTheClipboard)
{
    // Returns true once the picture is on the clipboard, and the clipboard image keeps its size
    // and colour.
    ASSERT_TRUE(PreviewActions::CopyToClipboard(preview()));
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(120, 80));
    EXPECT_EQ(copied.pixel(5, 5), qRgb(10, 200, 30));
}
