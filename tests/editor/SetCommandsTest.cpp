/*
 * Checks the set commands: the pure helpers that build a new set's text and a bundle's file name
 * are called directly with fixed inputs, and the library commands (delete, duplicate, use, gather
 * by identifier) run on a fixture that supplies an engine, a sets folder, a trash listing and a
 * record of shown dialogs. Each library test compares the engine's list and current set, the files
 * on disk and the dialogs. Several pass an identifier that no set has, to pin down how a missing
 * set is handled.
 */
#include "SetListFixture.h"
#include "editor/SetCommands.h"
#include "sets/StyledText.h"

#include <QFile>

TEST(SetCommands, NewSetTextAndItsSettings)
{
    struct Case {
        const char *name, *email, *text;
    } const cases[] = {
        {"Ann Lee", "ann@example.org", "\u00A92024 Ann Lee\rann@example.org"},
        {"Ann Lee", "   ", "\u00A92024 Ann Lee"},
        {"", "", "\u00A92024 "},
        {"Ann", " ann@example.org", "\u00A92024 Ann\r ann@example.org"},   // the address is not trimmed
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetCommands::NewSetText(2024, QString::fromUtf8(c.name), QString::fromUtf8(c.email)),
                  QString::fromUtf8(c.text));

    // Without an address the new set holds one run of sign, year and name. It starts dirty and has
    // no file name yet.
    const WatermarkSetPtr set = SetCommands::NewSet(2024, QStringLiteral("Ann"), QString());
    EXPECT_EQ(set->Name, "Untitled");
    EXPECT_EQ(set->Effect, 4);
    EXPECT_EQ(set->Location, 7);
    EXPECT_TRUE(set->Scale);
    EXPECT_EQ(set->ScaleValue, 75);
    EXPECT_TRUE(set->Dirty);
    EXPECT_TRUE(set->Filename.isEmpty());
    ASSERT_EQ(set->Text()->StyleRunCount(), 1);
    EXPECT_EQ(set->Text()->styleRun(0).Font, "Verdana");
    EXPECT_EQ(set->Text()->styleRun(0).Size, 144);
    EXPECT_EQ(set->Text()->Text(), QStringLiteral("\u00A92024 Ann"));
}

TEST(SetCommands, BundleFileNames)
{
    // A name ending in s, lower or upper case, takes only an apostrophe. Any other name, the empty
    // one too, takes "'s".
    struct Case {
        const char *user, *file;
    } const cases[] = {
        {"Ann Lee", "Ann Lee's watermarks.glsb"},
        {"James", "James' watermarks.glsb"},
        {"JAMES", "JAMES' watermarks.glsb"},
        {"", "'s watermarks.glsb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetCommands::BundleFileName(QString::fromLatin1(c.user)), c.file);
}

class SetCommandsTest : public SetListFixture {};

TEST_F(SetCommandsTest, DeleteMovesFilesToTheTrashAndPicksTheFirstSetInUse)
{
    const auto a = addSet("A"), b = addSet("B"), c = addSet("C");
    engine->CurrentWatermark = b;
    int changes = 0;
    QObject::connect(engine.get(), &WatermarkingClass::WatermarkSetsChanged, [&] { ++changes; });

    // The unknown identifier is skipped without a dialog. The returned identifiers come in the
    // reverse of the order asked for.
    const QStringList removed = SetCommands::DeleteSets(*engine, {b->ID(), c->ID(), QStringLiteral("NO-SUCH-SET")});
    EXPECT_EQ(removed, (QStringList{c->ID(), b->ID()}));   // the last first
    EXPECT_EQ(libraryNames(), QStringList{"A"});
    // The set in use, b, was deleted, so the first set left in the library becomes current.
    EXPECT_EQ(engine->CurrentWatermark, a);
    EXPECT_EQ(setFiles(), QStringList{a->Filename});
    EXPECT_EQ(trashedFiles(), (QStringList{b->Filename, c->Filename}));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(dialogs.count(), 0);   // an identifier of no set is passed over quietly

}

// Deletion must leave the set's dirty flag unable to write it again.
TEST_F(SetCommandsTest, DeletedSetIsLeftUnchangedSoItCannotComeBack)
{
    const auto a = addSet("A");
    a->Dirty = true;
    SetCommands::DeleteSets(*engine, {a->ID()});
    // Saving the still-dirty object afterwards writes no file, so the deleted set cannot reappear
    // in the folder.
    a->SaveIfDirty();
    EXPECT_TRUE(setFiles().isEmpty());
    EXPECT_TRUE(engine->myWatermarkSets.empty());
    EXPECT_EQ(engine->CurrentWatermark, nullptr);
}

TEST_F(SetCommandsTest, DuplicateIsSavedBesideTheOriginal)
{
    const auto a = addSet("Logo");
    a->Rotation = 15;
    ASSERT_TRUE(a->Save());
    engine->CurrentWatermark = a;

    // The copy gets a new identifier and the name with " Copy" appended. It is saved to its own
    // file and listed after the original, while the set in use stays the original.
    const WatermarkSetPtr copy = SetCommands::Duplicate(*engine, a->ID());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->ID(), a->ID());
    EXPECT_EQ(libraryNames(), (QStringList{"Logo", "Logo Copy"}));
    EXPECT_EQ(engine->CurrentWatermark, a);
    const WatermarkSetPtr stored = readSetFile(copy->Filename);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Name, "Logo Copy");
    EXPECT_EQ(stored->Rotation, 15);
    EXPECT_EQ(stored->ID(), copy->ID());
    EXPECT_EQ(SetCommands::Duplicate(*engine, QStringLiteral("NO-SUCH-SET")), nullptr);
}

TEST_F(SetCommandsTest, DuplicateThatCannotBeSavedIsNotListed)
{
    const auto a = addSet("Logo");
    // A file where the sets folder was: nothing can be saved.
    const QString folder = setsFolder();
    // With a plain file where the sets folder was, saving fails. Duplicate then returns null,
    // lists nothing and shows a "failed to create" message.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(writeFileBytes(folder, "not a folder"));
    const WatermarkSetPtr copy = SetCommands::Duplicate(*engine, a->ID());
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(libraryNames(), QStringList{"Logo"});
    ASSERT_GT(dialogs.count(), 0);
    EXPECT_TRUE(dialogs.last().message.startsWith("failed to create: "));
}

TEST_F(SetCommandsTest, UseRecordsTheSetInThePreferences)
{
    const auto a = addSet("A"), b = addSet("B");
    engine->CurrentWatermark = a;
    // The identifier is passed in lower case, so the lookup ignores case.
    EXPECT_EQ(SetCommands::UseSet(*engine, b->ID().toLower()), b);
    EXPECT_EQ(engine->CurrentWatermark, b);

    // A fresh engine sharing the hooks reads the preferences back and finds b, so UseSet stored
    // its choice there.
    WatermarkingClass reloaded;
    reloaded.Hooks = engine->Hooks;
    reloaded.LoadPreferences();
    ASSERT_TRUE(reloaded.CurrentWatermark);
    EXPECT_EQ(reloaded.CurrentWatermark->ID(), b->ID());

    // An identifier of no set leaves none in use, after telling the user.
    EXPECT_EQ(SetCommands::UseSet(*engine, QStringLiteral("NO-SUCH-SET")), nullptr);
    EXPECT_EQ(engine->CurrentWatermark, nullptr);
    EXPECT_TRUE(dialogs.last().message.startsWith("Sorry but Glimmerlay is unable to find"));
}

TEST_F(SetCommandsTest, BundleSetsFollowTheGivenOrder)
{
    const auto a = addSet("A"), b = addSet("B"), c = addSet("C");
    // The result keeps the order of the given identifiers and skips the one that matches no set.
    const auto sets = SetCommands::SetsWithIDs(*engine, {a->ID(), QStringLiteral("gone"), c->ID()});
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0], a);
    EXPECT_EQ(sets[1], c);
}
