/*
 * Tests the import of files dropped on the set list: how a file's kind is decided, and how
 * importFiles treats set files, old XML set files, damaged files and files of other kinds. The
 * fixture makes files to drop in a "drop" folder under the test home. It does this either by
 * saving a set and moving its file out of the sets folder, or by writing a small dictionary as
 * XML. Each test then checks the outcome counts, the library, the sets folder, the dropped files
 * and the dialogs shown.
 */
#include "SetListFixture.h"
#include "editor/SetDropImport.h"
#include "sets/BinaryDictionary.h"
#include "sets/DictValue.h"
#include "sets/XMLDictionary.h"

#include <QFile>

class SetDropImportTest : public SetListFixture {
protected:
    QString dropFolder() const
    {
        // Called once per use; mkpath also succeeds when the folder already exists, so repeated
        // calls are harmless.
        QDir().mkpath(home.file(QStringLiteral("drop")));
        return home.file(QStringLiteral("drop"));
    }
    // A set saved in the sets folder, then moved out as a file to drop.
    QString setFileToDrop(const WatermarkSetPtr &set, const QString &name)
    {
        // Save gives the set its file name in the sets folder. The rename moves that file out
        // under the requested name, so the set exists only as the dropped file.
        EXPECT_TRUE(set->Save());
        const QString target = dropFolder() + u'/' + name;
        EXPECT_TRUE(QFile::rename(setsFolder() + u'/' + set->Filename, target));
        return target;
    }
    QString oldSetFileToDrop(const QString &name)
    {
        // A dictionary holding only a name, written as XML; the old-set tests need no more than a
        // file of that form.
        Dictionary d;
        d.setValue(QStringLiteral("Name"), QStringLiteral("Old"));
        const QString target = dropFolder() + u'/' + name;
        EXPECT_TRUE(XMLDictionary::SaveXML(d, FolderItem(target), false));
        return target;
    }
};

TEST_F(SetDropImportTest, KindsByExtensionInAnyCaseOrByTypeCode)
{
    const QString d = dropFolder();
    struct Case {
        const char *name;
        // Used only for a name without an extension, where it is stored as the file's type
        // attribute.
        const char *typeCode;   // for a name without an extension
        SetDropImport::Kind kind;
    } const cases[] = {
        {"a.glsb", nullptr, SetDropImport::Kind::Bundle},
        {"b.GLIMMERLAY", nullptr, SetDropImport::Kind::OldSet},
        {"c.Glmy", nullptr, SetDropImport::Kind::SetFile},
        {"d.txt", nullptr, SetDropImport::Kind::Other},
        {"noextension", "glmy", SetDropImport::Kind::SetFile},
        {"oldnoextension", "glsf", SetDropImport::Kind::Other},   // the old type differs from its extension
    };
    for (const Case &c : cases) {
        const QString path = d + u'/' + QString::fromLatin1(c.name);
        ASSERT_TRUE(writeFileBytes(path, "x"));
        // Where the file system cannot store the type attribute, the case is skipped instead of
        // failing.
        if (c.typeCode && !FolderItem(path).setMacType(QString::fromLatin1(c.typeCode)))
            continue;   // a file system without extended attributes
        EXPECT_EQ(SetDropImport::kindOf(path), c.kind) << c.name;
    }
    // A folder is never a kind to import.
    EXPECT_EQ(SetDropImport::kindOf(d), SetDropImport::Kind::Other);
    // One importable path among others is enough for the drop to be accepted.
    EXPECT_TRUE(SetDropImport::accepts({d + "/d.txt", d + "/a.glsb"}));
    EXPECT_FALSE(SetDropImport::accepts({d + "/d.txt"}));
}

TEST_F(SetDropImportTest, SetFileJoinsTheLibraryWithoutReplacingAnotherSetsFile)
{
    const auto logo = addSet("Logo");
    // A different set that comes under the same file name as Logo's file.
    auto other = std::make_shared<WatermarkSetObject>();
    other->Name = QStringLiteral("Other");
    // The dropped file carries Logo's file name, so a plain copy into the sets folder would
    // overwrite Logo's file.
    const QString dropped = setFileToDrop(other, logo->Filename);
    const QByteArray logoBytes = readFileBytes(setsFolder() + u'/' + logo->Filename);

    const auto outcome = SetDropImport::importFiles(*engine, {dropped});
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(libraryNames(), (QStringList{"Logo", "Other"}));
    // Logo's bytes are unchanged and the added set has another file name, so the import picked a
    // free one.
    EXPECT_EQ(readFileBytes(setsFolder() + u'/' + logo->Filename), logoBytes);
    const WatermarkSetPtr added = engine->myWatermarkSets.back();
    EXPECT_NE(added->Filename, logo->Filename);
    const WatermarkSetPtr stored = readSetFile(added->Filename);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Name, "Other");
    EXPECT_TRUE(QFile::exists(dropped));   // the dropped file is copied, not moved
}

TEST_F(SetDropImportTest, SameSetAddsNothingAndChangedOneIsAddedBeside)
{
    const auto logo = addSet("Logo");
    const QString identical = dropFolder() + QStringLiteral("/identical.glmy");
    ASSERT_TRUE(QFile::copy(setsFolder() + u'/' + logo->Filename, identical));
    // Same identifier, other content: a set of its own beside the library's.
    auto edited = std::make_shared<WatermarkSetObject>();
    ASSERT_TRUE(edited->Load(FolderItem(identical)));
    edited->Rotation = 30;
    const QString changedFile = dropFolder() + QStringLiteral("/changed.glmy");
    // The changed file keeps the original identifier but a rotation of 30, written as a binary
    // dictionary of the edited settings.
    ASSERT_TRUE(writeFileBytes(changedFile, BinaryDictionary::BinaryStringFromDictionary(edited->Settings())));

    const QStringList before = setFiles();
    // An exact copy of a listed set counts as already there. It adds no file and no entry.
    auto outcome = SetDropImport::importFiles(*engine, {identical});
    EXPECT_EQ(outcome.alreadyThere, 1);
    EXPECT_EQ(setFiles(), before);
    EXPECT_EQ(engine->myWatermarkSets.size(), 1u);

    // The same identifier with other content is added as a separate set under a new identifier;
    // the library's set, in memory and on disk, keeps rotation 0.
    outcome = SetDropImport::importFiles(*engine, {changedFile});
    EXPECT_EQ(outcome.added, 1);
    ASSERT_EQ(engine->myWatermarkSets.size(), 2u);
    const WatermarkSetPtr beside = engine->myWatermarkSets.back();
    EXPECT_NE(beside->ID(), logo->ID());
    EXPECT_EQ(beside->Rotation, 30);
    EXPECT_EQ(logo->Rotation, 0);
    EXPECT_EQ(readSetFile(logo->Filename)->Rotation, 0);
    EXPECT_EQ(setFiles().size(), 2);
}

TEST_F(SetDropImportTest, DamagedFilesAreRefusedAndNothingChanges)
{
    addSet("Logo");
    const QString d = dropFolder();
    ASSERT_TRUE(writeFileBytes(d + "/broken.glmy", "this is no set"));
    ASSERT_TRUE(writeFileBytes(d + "/broken.glimmerlay", "<not xml"));
    const QStringList before = setFiles();
    int changes = 0;
    QObject::connect(engine.get(), &WatermarkingClass::WatermarkSetsChanged, [&] { ++changes; });

    // Each damaged file is refused with its own dialog, whose explanation names the file. The
    // library, the sets folder and the dropped file stay as they were, and no change signal is
    // sent.
    const auto outcome = SetDropImport::importFiles(*engine, {d + "/broken.glmy", d + "/broken.glimmerlay"});
    EXPECT_EQ(outcome.refused, 2);
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.last().message, "The watermark set could not be imported");
    EXPECT_TRUE(dialogs.last().explanation.contains("broken.glimmerlay"));
    EXPECT_EQ(libraryNames(), QStringList{"Logo"});
    EXPECT_EQ(setFiles(), before);
    EXPECT_TRUE(QFile::exists(d + "/broken.glimmerlay"));
    EXPECT_EQ(changes, 0);
}

TEST_F(SetDropImportTest, OldSetFilesMoveInUnderAFreeNameAndOtherFilesAreIgnored)
{
    const QString first = oldSetFileToDrop("Old.Glimmerlay");
    // A file already holds the old set's name in the sets folder, so the dropped file must move in
    // as "Old 1" and leave the other file intact.
    ASSERT_TRUE(writeFileBytes(setsFolder() + "/Old.Glimmerlay", "someone else's"));
    ASSERT_TRUE(writeFileBytes(dropFolder() + "/notes.txt", "text"));

    // The text file is ignored without a dialog. The old set file is moved, not copied, and is not
    // loaded into the library.
    const auto outcome = SetDropImport::importFiles(*engine, {dropFolder() + "/notes.txt", first});
    EXPECT_EQ(outcome.moved, 1);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(readFileBytes(setsFolder() + "/Old.Glimmerlay"), "someone else's");
    EXPECT_TRUE(QFile::exists(setsFolder() + "/Old 1.Glimmerlay"));
    EXPECT_TRUE(engine->myWatermarkSets.empty());   // it joins at the next load
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(SetDropImportTest, SetThatCannotBeSavedIsNotListed)
{
    auto other = std::make_shared<WatermarkSetObject>();
    other->Name = QStringLiteral("Other");
    const QString dropped = setFileToDrop(other, QStringLiteral("Other.glmy"));
    // A file where the sets folder was: nothing can be saved.
    const QString folder = setsFolder();
    // With the sets folder replaced by a plain file, saving the imported set fails. The set is
    // counted as refused, the library stays empty and a "failed to create" message is shown.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(writeFileBytes(folder, "not a folder"));

    const auto outcome = SetDropImport::importFiles(*engine, {dropped});
    EXPECT_EQ(outcome.refused, 1);
    EXPECT_EQ(outcome.added, 0);
    EXPECT_TRUE(engine->myWatermarkSets.empty());
    ASSERT_GT(dialogs.count(), 0);
    EXPECT_TRUE(dialogs.last().message.startsWith("failed to create: "));
}
