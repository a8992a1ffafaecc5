/*
 * Tests how a watermark set turns into a settings dictionary and back, and how it is named, saved,
 * loaded, cloned and deleted in the sets folder. Each test builds a set, usually with filledSet so
 * that every stored field differs from its default, and compares the result field by field with
 * expectSameStoredFields. Tests that touch disk use SetsHome, so the sets folder is found again
 * inside a fresh temporary home and any error dialog is recorded rather than shown. File names
 * come from the set's name plus a four-digit hexadecimal counter. Saving never overwrites a file
 * that holds a different set.
 */
#include "sets/BinaryDictionary.h"
#include "sets/WatermarkSetObject.h"
#include "sets/XMLDictionary.h"

#include "TestSupport.h"
#include "core/PartsOfQRX.h"
#include "platform/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Every stored field of a set, for field-by-field comparison.
void expectSameStoredFields(const WatermarkSetObject &a, const WatermarkSetObject &b)
{
    EXPECT_EQ(a.PictureFile, b.PictureFile);
    EXPECT_EQ(a.Mode, b.Mode);
    EXPECT_EQ(a.ImageRealtiveLocation, b.ImageRealtiveLocation);
    EXPECT_EQ(a.knockOutWhiteFromPicture, b.knockOutWhiteFromPicture);
    EXPECT_EQ(a.Background, b.Background);
    EXPECT_EQ(a.backgroundShape, b.backgroundShape);
    EXPECT_EQ(a.backgroundColor, b.backgroundColor);
    EXPECT_EQ(a.backgroundTransluncy, b.backgroundTransluncy);
    EXPECT_EQ(a.Rotation, b.Rotation);
    EXPECT_EQ(a.Effect, b.Effect);
    EXPECT_EQ(a.Translucency, b.Translucency);
    EXPECT_EQ(a.Location, b.Location);
    EXPECT_EQ(a.Repeat, b.Repeat);
    EXPECT_EQ(a.OffSetX, b.OffSetX);
    EXPECT_EQ(a.OffSetY, b.OffSetY);
    EXPECT_EQ(a.Scale, b.Scale);
    EXPECT_EQ(a.ScaleValue, b.ScaleValue);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Creator, b.Creator);
    EXPECT_EQ(a.CreatedDate, b.CreatedDate);
    EXPECT_EQ(*a.Text(), *b.Text());
}

// Gives every field a non-default value, so a field dropped on any round trip shows up as a
// mismatch. The text has two paragraphs split by \r, and paragraph 1 is right-aligned, so
// paragraph data is also carried.
WatermarkSetObject filledSet(const QString &pictureFile)
{
    WatermarkSetObject s;
    s.PictureFile = FolderItem(pictureFile);
    s.Mode = 2;
    s.ImageRealtiveLocation = 3;
    s.knockOutWhiteFromPicture = true;
    s.Background = true;
    s.backgroundShape = 2;
    s.backgroundColor = QColor(10, 200, 30);
    s.backgroundTransluncy = 128;
    s.Rotation = -45;
    s.Effect = 7;
    s.Translucency = 99;
    s.Location = 7;
    s.Repeat = true;
    s.OffSetX = 12;
    s.OffSetY = 34;
    s.Scale = true;
    s.ScaleValue = 25;
    s.Name = "Signature";
    s.Creator = "Ada";
    s.CreatedDate = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    StyleRun run;
    run.Text = "© Ada\rAll rights";
    run.Font = "DejaVu Serif";
    run.Size = 36;
    run.TextColor = QColor(250, 128, 0);
    run.Bold = true;
    s.Text()->AppendStyleRun(run);
    s.Text()->setParagraphAlignment(1, kAlignRight);
    return s;
}

// A home of its own, with the sets folder found afresh in it, and scripted dialogs.
struct SetsHome : TempHome {
    SetsHome() { PartsOfQRX::ResetFolderCaches(); }
    ~SetsHome() { PartsOfQRX::ResetFolderCaches(); }
    ScriptedDialogs dialogs;
    ScopedDialogService scoped{&dialogs};
};

QString setsFolder() { return SetsServices::watermarkSetFolder().absolutePath(); }

} // namespace

TEST(WatermarkSetObject, NewSet)
{
    // A default set gets an ID of uppercase hex groups sized 8-4-4-8-8, a fresh one each time, an
    // empty text, ScaleValue 0, no file name and a valid creation time.
    const WatermarkSetObject s;
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{8}-[0-9A-F]{8}$").match(s.ID()).hasMatch()) << s.ID().toStdString();
    EXPECT_NE(s.ID(), WatermarkSetObject().ID());
    EXPECT_EQ(s.Text()->StyleRunCount(), 0);
    EXPECT_EQ(s.ScaleValue, 0);
    EXPECT_TRUE(s.Filename.isEmpty());
    EXPECT_TRUE(s.CreatedDate.isValid());
}

TEST(WatermarkSetObject, SettingsRoundTrip)
{
    TempHome home;
    QFile(home.file("logo.png")).open(QIODevice::WriteOnly);
    const WatermarkSetObject s = filledSet(home.file("logo.png"));
    // Settings holds 23 keys, with ID written last. Each call builds a new dictionary, so editing
    // it later does not reach back into the set.
    const DictionaryPtr settings = s.Settings();
    EXPECT_EQ(settings->Count(), 23);
    EXPECT_EQ(settings->Key(settings->Count() - 1), "ID");
    EXPECT_TRUE(settings->HasKey("BackGroundShape"));
    EXPECT_NE(settings, s.Settings());   // a new dictionary every time

    WatermarkSetObject copy;
    copy.setSettings(*settings);
    expectSameStoredFields(s, copy);
    EXPECT_EQ(copy.ID(), s.ID());

    // Writing into the exported dictionary leaves the set's own Name as it was.
    settings->setValue("Name", "changed");
    EXPECT_EQ(s.Name, "Signature");
}

TEST(WatermarkSetObject, DefaultsAndOlderKeys)
{
    WatermarkSetObject s = filledSet(QString());
    const FolderItem picture("/some/picture.png");
    s.PictureFile = picture;
    const QString oldId = s.ID();
    // An empty dictionary resets each field to its default and draws a new ID. PictureFile is the
    // exception: a missing key leaves it unchanged. Note that ScaleValue defaults to 100 here but
    // to 0 in a new set.
    s.setSettings(Dictionary());
    EXPECT_EQ(s.PictureFile, picture);   // absent key: unchanged
    EXPECT_EQ(s.Mode, 0);
    EXPECT_EQ(s.ScaleValue, 100);
    EXPECT_FALSE(s.Repeat);
    EXPECT_EQ(s.backgroundColor, QColor(0, 0, 0));
    EXPECT_EQ(s.Name, "");
    EXPECT_EQ(s.Creator, "");
    EXPECT_TRUE(s.CreatedDate.isValid());
    EXPECT_NE(s.ID(), oldId);
    EXPECT_EQ(s.Text()->StyleRunCount(), 0);

    // Older key names take precedence over newer ones: WatermarkOffset gives OffSetX 12 rather
    // than 3, and once it is present OffSetY is not read, so 77 stays. WatermarkTextStyle gives
    // Effect 5 over 2. The <b>/<nl> text data wins over the Text bytes and becomes "Old\rtext" in
    // bold. An empty picture path makes the picture null, and an unreadable date still leaves a
    // valid CreatedDate.
    Dictionary old;
    old.setValue("WatermarkPictureFile", "");
    old.setValue("WatermarkOffset", 12);
    old.setValue("OffSetX", 3);
    old.setValue("OffSetY", 4);
    old.setValue("WatermarkTextStyle", 5);
    old.setValue("Effect", 2);
    old.setValue("WatermarkTextAndStyleData", "<b>Old<nl>text");
    old.setValue("Text", DictValue::fromBytes(StyledTextExtensions::rawStyleData(*filledSet(QString()).Text())));
    old.setValue("CreatedDate", "not a date");
    s.OffSetY = 77;
    s.setSettings(old);
    EXPECT_TRUE(s.PictureFile.isNull());
    EXPECT_EQ(s.OffSetX, 12);
    EXPECT_EQ(s.OffSetY, 77);
    EXPECT_EQ(s.Effect, 5);
    EXPECT_EQ(s.Text()->Text(), "Old\rtext");
    EXPECT_TRUE(s.Text()->styleRun(0).Bold);
    EXPECT_TRUE(s.CreatedDate.isValid());
}

TEST(WatermarkSetObject, NumbersFromAFileStayInTheirControlsRanges)
{
    using W = WatermarkSetObject;
    // Each case stores one raw value under a key and names, through a member pointer, the int
    // field it should land in after clamping. For example, ScaleValue 5000 reads as 100 and -3
    // reads as 0, and a 2^40 WatermarkOffset becomes OffSetX 255.
    const struct {
        const char *key;
        DictValue stored;
        int W::*field;
        int expected;
    } cases[] = {
        {"WatermarkScaleWithinPercentage", 5000, &W::ScaleValue, 100},
        {"WatermarkScaleWithinPercentage", 1000000, &W::ScaleValue, 100},
        {"WatermarkScaleWithinPercentage", -3, &W::ScaleValue, 0},
        {"WatermarkScaleWithinPercentage", 33, &W::ScaleValue, 33},
        {"OffSetX", 2147483647, &W::OffSetX, 255},
        {"OffSetX", -5, &W::OffSetX, 0},
        {"WatermarkOffset", qint64(1) << 40, &W::OffSetX, 255},
        {"WatermarkLocation", 9, &W::Location, 8},
        {"WatermarkTransparency", 300, &W::Translucency, 255},
        {"WatermarkBackgroundTransparency", -1, &W::backgroundTransluncy, 0},
        {"watermarkrotate", 100000, &W::Rotation, 999},
        {"watermarkrotate", -30, &W::Rotation, -30},
        {"WatermarkMode", 7, &W::Mode, 2},
        {"WatermarkImageRelativeLocation", 4, &W::ImageRealtiveLocation, 3},
        {"BackGroundShape", 3, &W::backgroundShape, 2},
        {"Effect", 11, &W::Effect, 10},
        {"Effect", 1.0e12, &W::Effect, 10},
    };
    for (const auto &c : cases) {
        // Labels any failure with the key, since several cases share a field.
        SCOPED_TRACE(c.key);
        Dictionary d;
        d.setValue(QString::fromLatin1(c.key), c.stored);
        W s;
        s.setSettings(d);
        EXPECT_EQ(s.*c.field, c.expected);
    }
}

TEST(WatermarkSetObject, NewFileNames)
{
    // File names are the cleaned name followed by the counter as four uppercase hex digits. 10
    // gives 000A and 0x10000 wraps to 0000, so only the low 16 bits are used. The long name is cut
    // to its first 22 characters. Each '.', '/' and tab becomes '_', so "../../etc" cannot climb
    // out of the folder and ".hidden" does not start with a dot.
    const struct {
        const char *name;
        int counter;
        const char *file;
    } cases[] = {
        {"Signature", 0, "Signature0000.glmy"},
        {"Signature", 1, "Signature0001.glmy"},
        {"Holiday Greetings Card Large Print", 0, "Holiday Greetings Card0000.glmy"},
        {"x", 10, "x000A.glmy"},
        {"x", 16, "x0010.glmy"},
        {"x", 0xFFFF, "xFFFF.glmy"},
        {"x", 0x10000, "x0000.glmy"},
        {"", 0, "0000.glmy"},
        {"a/b", 0, "a_b0000.glmy"},
        {"../../etc", 0, "______etc0000.glmy"},
        {".hidden", 0, "_hidden0000.glmy"},
        {"tab\there", 0, "tab_here0000.glmy"},
    };
    for (const auto &c : cases) EXPECT_EQ(WatermarkSetObject::NewFileName(c.name, c.counter), c.file) << c.name;
}

TEST(WatermarkSetObject, SaveLoadCloneDelete)
{
    SetsHome home;
    WatermarkSetObject s = filledSet(home.file("logo.png"));
    s.Dirty = true;
    // Saving a set that has no file name picks NewFileName(Name, 0) and clears Dirty.
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(s.Filename, "Signature0000.glmy");
    EXPECT_FALSE(s.Dirty);
    const QString file = setsFolder() + "/Signature0000.glmy";
    const auto codes = SetsServices::macCodes(file);
    // The type code is checked only where the platform reports one.
    if (!codes.type.isEmpty()) EXPECT_EQ(codes.type, "glmy");

    WatermarkSetObject loaded;
    ASSERT_TRUE(loaded.Load(FolderItem(file)));
    expectSameStoredFields(s, loaded);
    EXPECT_EQ(loaded.ID(), s.ID());
    EXPECT_EQ(loaded.Filename, "Signature0000.glmy");

    // Saving again rewrites the same file; a second set of that name gets the next tag.
    s.Rotation = 90;
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(s.Filename, "Signature0000.glmy");
    ASSERT_TRUE(loaded.Load(FolderItem(file)));
    EXPECT_EQ(loaded.Rotation, 90);

    // A clone shares every stored field but gets a new ID and no file name, so saving it cannot
    // overwrite the original's file.
    const auto clone = s.Clone();
    EXPECT_NE(clone->ID(), s.ID());
    EXPECT_TRUE(clone->Filename.isEmpty());
    expectSameStoredFields(s, *clone);
    clone->Name += " Copy";
    ASSERT_TRUE(clone->Save());
    EXPECT_EQ(clone->Filename, "Signature Copy0000.glmy");
    // A second set with the same name finds counter 0 taken and moves to 0001.
    WatermarkSetObject other;
    other.Name = "Signature";
    ASSERT_TRUE(other.Save());
    EXPECT_EQ(other.Filename, "Signature0001.glmy");
    ASSERT_TRUE(loaded.Load(FolderItem(file)));
    EXPECT_EQ(loaded.ID(), s.ID());   // the first set's file is untouched

    // A clean set writes nothing.
    s.Rotation = 1;
    s.SaveIfDirty();
    ASSERT_TRUE(loaded.Load(FolderItem(file)));
    EXPECT_EQ(loaded.Rotation, 90);

    // Deleting moves the file to the Trash; a never-saved set does nothing.
    s.DeleteFile();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(home.file(".local/share/Trash/files/Signature0000.glmy")));
    EXPECT_TRUE(QFile::exists(home.file(".local/share/Trash/info/Signature0000.glmy.trashinfo")));
    WatermarkSetObject().DeleteFile();
    EXPECT_EQ(home.dialogs.count(), 0);
}

TEST(WatermarkSetObject, ImportedFileNeverReplacesAnotherSet)
{
    SetsHome home;
    WatermarkSetObject resident;
    resident.Name = "Resident";
    resident.Filename = "Travel.glmy";
    ASSERT_TRUE(resident.Save());
    EXPECT_EQ(resident.Filename, "Travel.glmy");

    // A set file from the Desktop with the same file name but another set in it.
    WatermarkSetObject visitor;
    visitor.Name = "Visitor";
    const QString desktop = home.file("Travel.glmy");
    ASSERT_TRUE(BinaryDictionary::SaveAsBinaryDictionary(FolderItem(desktop), visitor.Settings(), nullptr));
    WatermarkSetObject imported;
    ASSERT_TRUE(imported.Load(FolderItem(desktop)));
    EXPECT_EQ(imported.Filename, "Travel.glmy");
    // Travel.glmy already holds a set with another ID, so Save switches to a name built from the
    // visitor's own name, and the resident file still holds the resident's ID.
    ASSERT_TRUE(imported.Save());
    EXPECT_EQ(imported.Filename, "Visitor0000.glmy");
    WatermarkSetObject check;
    ASSERT_TRUE(check.Load(FolderItem(setsFolder() + "/Travel.glmy")));
    EXPECT_EQ(check.ID(), resident.ID());

    // Without a clash the imported file keeps its own name.
    WatermarkSetObject fresh;
    ASSERT_TRUE(BinaryDictionary::SaveAsBinaryDictionary(FolderItem(home.file("Beach.glmy")), fresh.Settings(), nullptr));
    ASSERT_TRUE(fresh.Load(FolderItem(home.file("Beach.glmy"))));
    ASSERT_TRUE(fresh.Save());
    EXPECT_TRUE(QFile::exists(setsFolder() + "/Beach.glmy"));

    // A file name that would leave the folder is not used.
    WatermarkSetObject sneaky;
    sneaky.Name = "Sneaky";
    sneaky.Filename = "../escape.glmy";
    ASSERT_TRUE(sneaky.Save());
    EXPECT_EQ(sneaky.Filename, "Sneaky0000.glmy");
    EXPECT_FALSE(QFile::exists(setsFolder() + "/../escape.glmy"));
}

TEST(WatermarkSetObject, RefusedFilesAndFailedWrites)
{
    SetsHome home;
    WatermarkSetObject s;
    const QString old = home.file("old.xml");
    // Load takes neither an XML-format file nor a missing path. After a failed load the set keeps
    // its fields and its empty file name.
    ASSERT_TRUE(XMLDictionary::SaveXML(*s.Settings(), FolderItem(old), false));
    s.Name = "Unchanged";
    EXPECT_FALSE(s.Load(FolderItem(old)));
    EXPECT_FALSE(s.Load(FolderItem(home.file("missing.glmy"))));
    EXPECT_EQ(s.Name, "Unchanged");
    EXPECT_TRUE(s.Filename.isEmpty());

    // The sets folder cannot hold files: the failure is shown and the set stays dirty.
    const QString folder = setsFolder();
    // A plain file is put where the sets folder should be, so creating the set file fails. Save
    // then returns false, leaves Dirty set and shows exactly one error dialog naming the path it
    // tried.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    s.Dirty = true;
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(s.Dirty);
    ASSERT_EQ(home.dialogs.count(), 1);
    EXPECT_EQ(home.dialogs.last().message, "failed to create: " + folder + "/Unchanged0000.glmy");
}
