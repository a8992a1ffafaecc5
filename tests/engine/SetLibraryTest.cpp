/*
 * Tests the engine's on-disk set library: how OpenAllSets scans the sets folder, converts old XML
 * set files and the combined AllWatermarkSets.xml, and how RemoveSet, watermarkSetFromID and
 * SaveWatermarkSet behave. Each test writes files into the fixture's sets folder, calls the
 * engine, then checks myWatermarkSets, the files left by setFiles and the dialogs shown.
 * legacySettings and writeLegacy build old-format content. notices counts how often the
 * format-change notice was shown, which should be once per migration.
 */
#include "LibraryFixture.h"

#include "sets/BinaryDictionary.h"
#include "sets/DictValue.h"
#include "sets/XMLDictionary.h"

namespace {

// Builds a dictionary from literal key and value pairs, the shape the old set files stored.
DictionaryPtr legacySettings(std::initializer_list<std::pair<const char *, DictValue>> values)
{
    auto d = Dictionary::create();
    for (const auto &[k, v] : values)
        d->setValue(QString::fromLatin1(k), v);
    return d;
}

} // namespace

class SetLibraryTest : public LibraryTest {
protected:
    // The folder under Documents where converted old files are moved aside.
    QString previousFolder() const { return home.file(QStringLiteral("Documents/Previous Glimmerlay watermarks")); }
    // Writes d under name in the sets folder as an XML dictionary, the old set format.
    void writeLegacy(const QString &name, const Dictionary &d)
    {
        ASSERT_TRUE(XMLDictionary::SaveXML(d, FolderItem(setsFolder() + u'/' + name), false));
    }
    // Counts only the shown messages with this exact title, not dialogs in general.
    int notices() const { return int(shownMessages().count(QStringLiteral("Glimmerlay watermark file format has changed, please read below"))); }
};

TEST_F(SetLibraryTest, ScanLoadsSetFilesOnly)
{
    auto a = newSet(QStringLiteral("Alpha"));
    auto b = newSet(QStringLiteral("Beta"));
    ASSERT_TRUE(a->Save());
    ASSERT_TRUE(b->Save());
    // The upper-case extension must still be recognized as a set file.
    QFile::rename(setsFolder() + u'/' + b->Filename, setsFolder() + QStringLiteral("/BETA.GLMY"));
    // None of these load: a text file, a .glmy file that is not a dictionary, or a folder named
    // old.glmy. If subfolders were scanned, inside.glmy would add a third Alpha.
    writeFile(setsFolder() + QStringLiteral("/notes.txt"), "text");
    writeFile(setsFolder() + QStringLiteral("/broken.glmy"), "not a dictionary");
    QDir(setsFolder()).mkdir(QStringLiteral("old.glmy"));
    QFile::copy(setsFolder() + u'/' + a->Filename, setsFolder() + QStringLiteral("/old.glmy/inside.glmy"));

    // The broken file is skipped silently: it stays on disk and no dialog is shown.
    EXPECT_EQ(engine->OpenAllSets(false), 0);
    ASSERT_EQ(engine->myWatermarkSets.size(), 2u);
    QStringList names;
    for (const auto &s : engine->myWatermarkSets)
        names << s->Name;
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_TRUE(QFile::exists(setsFolder() + QStringLiteral("/broken.glmy")));
    EXPECT_TRUE(dialogs.requests().isEmpty());

    // A second scan refreshes the same sets instead of adding them again.
    const WatermarkSetPtr first = engine->myWatermarkSets.front();
    // With true, the rescan reuses the existing objects, so the count and the first pointer stay
    // the same.
    EXPECT_EQ(engine->OpenAllSets(true), 0);
    EXPECT_EQ(engine->myWatermarkSets.size(), 2u);
    EXPECT_EQ(engine->myWatermarkSets.front(), first);
}

TEST_F(SetLibraryTest, CopiedSetFilesWithOneIdentifierStayApart)
{
    // A set file copied and renamed in the file manager carries the same identifier.
    auto a = newSet(QStringLiteral("Alpha"));
    a->Location = 1;
    ASSERT_TRUE(a->Save());
    // The copy holds the same bytes, so it carries the original's identifier.
    const QString original = setsFolder() + u'/' + a->Filename, copy = setsFolder() + QStringLiteral("/Copy of Alpha.glmy");
    ASSERT_TRUE(QFile::copy(original, copy));
    // Loading and saving the copy changes only that file's Location, so the two files share an ID
    // but differ in content.
    auto edited = std::make_shared<WatermarkSetObject>();
    ASSERT_TRUE(edited->Load(FolderItem(copy)));
    edited->Location = 5;
    ASSERT_TRUE(edited->Save());

    // Both files load as separate sets, told apart by file name, each with its own Location.
    ASSERT_EQ(engine->OpenAllSets(false), 0);
    ASSERT_EQ(engine->myWatermarkSets.size(), 2u);
    std::map<QString, WatermarkSetPtr> byFile;
    for (const auto &s : engine->myWatermarkSets)
        byFile[s->Filename] = s;
    ASSERT_EQ(byFile.size(), 2u);
    EXPECT_EQ(byFile.at(a->Filename)->Location, 1);
    EXPECT_EQ(byFile.at(QStringLiteral("Copy of Alpha.glmy"))->Location, 5);

    // A save of either writes its own file only.
    const QByteArray copyBytes = readFile(copy);
    byFile.at(a->Filename)->Location = 3;
    ASSERT_TRUE(byFile.at(a->Filename)->Save());
    EXPECT_EQ(readFile(copy), copyBytes);
    auto reread = std::make_shared<WatermarkSetObject>();
    ASSERT_TRUE(reread->Load(FolderItem(original)));
    EXPECT_EQ(reread->Location, 3);
    EXPECT_EQ(setFiles().size(), 2);

    // Removing the copy leaves the original, its file and its place in the library.
    const WatermarkSetPtr kept = byFile.at(a->Filename);
    // Removing the copy deletes only its own file, even though its ID matches the original's.
    engine->RemoveSet(byFile.at(QStringLiteral("Copy of Alpha.glmy")));
    ASSERT_EQ(engine->myWatermarkSets.size(), 1u);
    EXPECT_EQ(engine->myWatermarkSets.front(), kept);
    EXPECT_EQ(setFiles(), QStringList{a->Filename});
    engine->RemoveSet(kept);
    EXPECT_TRUE(engine->myWatermarkSets.empty());
    EXPECT_TRUE(setFiles().isEmpty());
}

TEST_F(SetLibraryTest, OldSetFilesAreConvertedOnceAndMovedAside)
{
    // The stored name is ignored and the set is named after its file; the old keys wmloc and
    // wmtran become Location and Translucency.
    writeLegacy(QStringLiteral("Holiday.Glimmerlay"),
                *legacySettings({{"Name", QStringLiteral("ignored")}, {"wmloc", 7}, {"wmtran", 90}}));
    // Only the part of the file name before the first dot, "My", is kept, and
    // WatermarkTransparency wins over wmtran.
    writeLegacy(QStringLiteral("My.Old.Set.Glimmerlay"),
                *legacySettings({{"WatermarkTransparency", 40}, {"wmtran", 200}}));
    // Not XML: it is reported with a Watermark Set Error dialog and still moved aside.
    writeFile(setsFolder() + QStringLiteral("/Broken.Glimmerlay"), "this is not xml <<<");
    // The previous folder already holds a file of that name: nothing is lost.
    QDir().mkpath(previousFolder());
    writeFile(previousFolder() + QStringLiteral("/Holiday.Glimmerlay"), "from an earlier run");
    // A single file whose dictionary-valued entries each become a set; the integer entry junk
    // yields no set.
    auto all = Dictionary::create();
    all->setValue(QStringLiteral("one"), legacySettings({{"Name", QStringLiteral("Combined One")}}));
    all->setValue(QStringLiteral("two"), legacySettings({{"Name", QStringLiteral("Combined Two")}}));
    all->setValue(QStringLiteral("junk"), 5);
    ASSERT_TRUE(BinaryDictionary::SaveAsBinaryDictionary(FolderItem(setsFolder() + QStringLiteral("/AllWatermarkSets.xml")),
                                                         all, nullptr));

    // One format notice covers all the converted files and names the folder they went to.
    EXPECT_EQ(engine->OpenAllSets(false), 2);
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(dialogs.last().explanation.contains(QStringLiteral("\"Previous Glimmerlay watermarks\"")), true);
    EXPECT_TRUE(shownMessages().contains(QStringLiteral("Watermark Set Error")));

    std::map<QString, WatermarkSetPtr> byName;
    for (const auto &s : engine->myWatermarkSets)
        byName[s->Name] = s;
    // Four sets result, Holiday, My and the two combined ones, each now saved as a new-format
    // file.
    ASSERT_EQ(byName.size(), 4u);
    EXPECT_EQ(byName.at(QStringLiteral("Holiday"))->Location, 7);
    EXPECT_EQ(byName.at(QStringLiteral("Holiday"))->Translucency, 90);
    EXPECT_EQ(byName.at(QStringLiteral("My"))->Translucency, 40);
    EXPECT_TRUE(byName.count(QStringLiteral("Combined One")) && byName.count(QStringLiteral("Combined Two")));
    EXPECT_EQ(setFiles().size(), 4);

    // Every old file is moved aside, including the broken and combined ones. Holiday arrives as
    // "Holiday 1.Glimmerlay" because its name was taken, and the earlier file keeps its bytes.
    const QStringList moved = QDir(previousFolder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(moved, (QStringList{QStringLiteral("AllWatermarkSets.xml"), QStringLiteral("Broken.Glimmerlay"),
                                  QStringLiteral("Holiday 1.Glimmerlay"), QStringLiteral("Holiday.Glimmerlay"),
                                  QStringLiteral("My.Old.Set.Glimmerlay")}));
    EXPECT_EQ(readFile(previousFolder() + QStringLiteral("/Holiday.Glimmerlay")), "from an earlier run");

    // Migrated once: the next start converts nothing and says nothing.
    auto restarted = std::make_unique<WatermarkingClass>();
    // A fresh engine on the same folder finds no old files, loads the four converted sets and
    // shows no dialog.
    const int before = dialogs.count();
    EXPECT_EQ(restarted->OpenAllSets(false), 0);
    EXPECT_EQ(restarted->myWatermarkSets.size(), 4u);
    EXPECT_EQ(dialogs.count(), before);
}

TEST_F(SetLibraryTest, ReimportLeavesTheCombinedFile)
{
    auto all = Dictionary::create();
    all->setValue(QStringLiteral("one"), legacySettings({{"Name", QStringLiteral("Combined")}}));
    const QString combined = setsFolder() + QStringLiteral("/AllWatermarkSets.xml");
    ASSERT_TRUE(BinaryDictionary::SaveAsBinaryDictionary(FolderItem(combined), all, nullptr));
    // With true, the combined file is neither converted nor moved, and no notice is shown.
    EXPECT_EQ(engine->OpenAllSets(true), 0);
    EXPECT_TRUE(engine->myWatermarkSets.empty());
    EXPECT_TRUE(QFile::exists(combined));
    EXPECT_EQ(notices(), 0);
}

TEST_F(SetLibraryTest, FindAndRemoveByIdentifier)
{
    auto a = newSet(QStringLiteral("A"));
    auto b = newSet(QStringLiteral("B"));
    ASSERT_TRUE(a->Save() && b->Save());
    engine->myWatermarkSets = {a, b};
    engine->CurrentWatermark = a;

    // IDs match regardless of case, and a match shows no dialog.
    EXPECT_EQ(engine->watermarkSetFromID(b->ID().toLower()), b);
    EXPECT_TRUE(dialogs.requests().isEmpty());
    // A miss returns null and shows an error that names the ID.
    EXPECT_EQ(engine->watermarkSetFromID(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(dialogs.last().message,
              QStringLiteral("Sorry but Glimmerlay is unable to find the watermark set with the ID nope"));

    // A copy with the same identifier removes the library's set, and its file.
    auto sameId = std::make_shared<WatermarkSetObject>();
    // An object outside the library that carries a's settings removes the library's a and its file
    // by ID. CurrentWatermark still holds a, and a set still counts as chosen.
    sameId->setSettings(*a->Settings());
    engine->RemoveSet(sameId);
    ASSERT_EQ(engine->myWatermarkSets.size(), 1u);
    EXPECT_EQ(engine->myWatermarkSets.front(), b);
    EXPECT_EQ(setFiles(), QStringList{b->Filename});
    EXPECT_EQ(engine->CurrentWatermark, a);
    EXPECT_TRUE(engine->IsASetChosen());

    // a's file is gone, so a rescan cannot load that set again.
    engine->OpenAllSets(false);
    EXPECT_EQ(engine->myWatermarkSets.size(), 1u) << "a removed set does not come back at the next scan";
}

TEST_F(SetLibraryTest, OldSetFileWriter)
{
    Dictionary first, second;
    first.setValue(QStringLiteral("Name"), QStringLiteral("one"));
    second.setValue(QStringLiteral("Name"), QStringLiteral("two"));
    // Each call writes the name plus .Glimmerlay as an XML dictionary. The second call replaces
    // the first, and a dotted name keeps its dots.
    engine->SaveWatermarkSet(QStringLiteral("Autumn"), first);
    engine->SaveWatermarkSet(QStringLiteral("Autumn"), second);
    engine->SaveWatermarkSet(QStringLiteral("Logo.Dark"), first);
    const QString autumn = setsFolder() + QStringLiteral("/Autumn.Glimmerlay");
    Dictionary read;
    ASSERT_TRUE(XMLDictionary::LoadXML(read, FolderItem(autumn)));
    EXPECT_EQ(read.Value(QStringLiteral("Name")).toString(), QStringLiteral("two"));
    EXPECT_TRUE(readFile(autumn).contains("xmldict"));
    EXPECT_TRUE(QFile::exists(setsFolder() + QStringLiteral("/Logo.Dark.Glimmerlay")));
    const FolderItem f(autumn);
    if (!f.macType().isEmpty())   // some file systems keep no extended attributes
        EXPECT_EQ(f.macType() + f.macCreator(), QStringLiteral("glsfyund"));

    // A name that is a path writes nothing anywhere and says so.
    engine->SaveWatermarkSet(QStringLiteral("../escape"), first);
    // A name containing a path component is refused with an error dialog, and nothing is written
    // in the parent folder.
    EXPECT_FALSE(QFile::exists(QFileInfo(setsFolder()).path() + QStringLiteral("/escape.Glimmerlay")));
    EXPECT_EQ(dialogs.last().message, QStringLiteral("Watermark Set Error"));
}
