/*
 * Tests the watermark set bundle from both ends: export with CreateWatermarkSetBundle, reading
 * with SetBundleArchive::read, and install with ExtractWatermarkBundle and InstallSampleSet. Each
 * test builds a library in the fixture's temporary home, writes or crafts a bundle, then checks
 * the engine's set list, the files in the sets folder and the dialogs the fixture recorded.
 * makeLibrary saves one text set and one picture set and makes them the engine's whole list.
 * writeRawZip writes zip entries with names exactly as given, so the reader's own checks are
 * exercised. filesUnder takes before-and-after snapshots to catch any file written outside the
 * sets folder.
 */
#include "LibraryFixture.h"

#include "engine/SetBundleArchive.h"
#include "sets/BinaryDictionary.h"
#include "sets/XMLDictionary.h"

#include <QDirIterator>
#include <QImage>
#include <QProcess>

#include <archive.h>
#include <archive_entry.h>

namespace {

// A zip written entry by entry exactly as named, the way a hostile tool would.
void writeRawZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    // Entries go through libarchive's zip writer with their names untouched, so traversal,
    // absolute and directory names reach the reader exactly as written.
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, path.toLocal8Bit().constData()), ARCHIVE_OK);
    // Each entry, including "sub/dir/" and "..", is written as a regular file; its size is set in
    // the header before its data follows.
    for (const auto &[name, data] : entries) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, name.constData());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, data.size());
        archive_write_header(a, e);
        archive_write_data(a, data.constData(), size_t(data.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Every file under a folder, relative to it.
QStringList filesUnder(const QString &root)
{
    QStringList out;
    // Hidden and system files are included, so a dotfile written during an install still shows up
    // in the before-and-after comparison.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // Sorted so that two snapshots of an unchanged tree compare equal.
    out.sort();
    return out;
}

} // namespace

class SetBundleTest : public LibraryTest {
protected:
    // A text set and a picture set, saved in the library.
    void makeLibrary()
    {
        // The picture is written before the set that refers to it is saved.
        picturePath = makeDir(QStringLiteral("pictures")) + QStringLiteral("/logo.png");
        QImage logo(40, 20, QImage::Format_ARGB32);
        // The half-transparent fill keeps an alpha channel in the saved PNG; its exact bytes are
        // compared again after an install.
        logo.fill(QColor(200, 30, 30, 128));
        ASSERT_TRUE(logo.save(picturePath));
        text = newSet(QStringLiteral("Copyright"));
        // Location 8 and Mode 1 are read back after an import to show that set settings survive
        // the round trip.
        text->Location = 8;
        pictured = newSet(QStringLiteral("Logo"));
        pictured->Mode = 1;
        pictured->PictureFile = FolderItem(picturePath);
        ASSERT_TRUE(text->Save() && pictured->Save());
        // The engine's list is replaced so that export and import see exactly these two sets, in
        // this order.
        engine->myWatermarkSets = {text, pictured};
    }
    // The path the export is expected to produce: the chosen folder and name with the .glsb
    // extension.
    QString bundlePath() const { return home.file(QStringLiteral("Desktop/sets.glsb")); }

    QString picturePath;
    WatermarkSetPtr text, pictured;
};

TEST_F(SetBundleTest, ExportThenImportRoundTripsSetsAndPictures)
{
    makeLibrary();
    makeDir(QStringLiteral("Desktop"));
    const QString chosen = home.file(QStringLiteral("Desktop/sets.txt"));
    // A .txt name is chosen on purpose; the checks below expect the export to replace the
    // extension rather than write to the given path.
    engine->CreateWatermarkSetBundle(engine->myWatermarkSets, chosen);
    ASSERT_TRUE(QFile::exists(bundlePath())) << "the bundle takes its own extension";
    EXPECT_FALSE(QFile::exists(chosen));

    // Each set's picture entry comes just before the set's own entry, and set entries are named
    // after the set plus .bGlimmerlay.
    const auto entries = SetBundleArchive::read(bundlePath());
    ASSERT_TRUE(entries.has_value());
    QStringList names;
    for (const auto &e : *entries)
        names << e.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Copyright.bGlimmerlay"), QStringLiteral("logo.png"),
                                  QStringLiteral("Logo.bGlimmerlay")}));
    // Entry 2 is the Logo set; its picture reference is now the bare entry name, no longer this
    // machine's path.
    const DictionaryPtr stored = BinaryDictionary::BinaryDictionaryFromString(entries->at(2).data);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Value(QStringLiteral("WatermarkPictureFile")).toString(), QStringLiteral("logo.png"));

    // Runs only when bsdtar is installed: an ordinary zip reader must list the same names in the
    // same order.
    if (haveTool(QStringLiteral("bsdtar"))) {
        QProcess tar;
        tar.start(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), bundlePath()});
        ASSERT_TRUE(tar.waitForFinished());
        EXPECT_EQ(tar.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(tar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), names);
    }

    // Another machine: no sets, no picture where it was.
    const QString textId = text->ID(), pictureId = pictured->ID();
    // The IDs and picture bytes are kept before the sets, their files and the picture are deleted,
    // so the import can be checked on a library that has none of them.
    const QByteArray pictureBytes = readFile(picturePath);
    engine->RemoveSet(text);
    engine->RemoveSet(pictured);
    QFile::remove(picturePath);
    ASSERT_TRUE(setFiles().isEmpty());

    // With false the install asks first, and the queued Action answer presses its Install button;
    // the return value 2 is the number of sets installed.
    dialogs.press(DialogButton::Action);
    EXPECT_EQ(engine->ExtractWatermarkBundle(bundlePath(), false), 2);
    EXPECT_TRUE(dialogs.last().explanation.contains(QStringLiteral("\"sets.glsb\" contains 2 watermark sets.")));
    EXPECT_EQ(dialogs.last().actionCaption, QStringLiteral("Install"));
    ASSERT_EQ(engine->myWatermarkSets.size(), 2u);
    const WatermarkSetPtr logo = engine->watermarkSetFromID(pictureId);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->Name, QStringLiteral("Logo"));
    EXPECT_EQ(logo->Mode, 1);
    // The picture is copied into the sets folder, and the installed set refers to that copy rather
    // than the deleted original.
    EXPECT_EQ(logo->PictureFile.absolutePath(), setsFolder() + QStringLiteral("/logo.png"));
    EXPECT_EQ(readFile(logo->PictureFile.absolutePath()), pictureBytes);
    EXPECT_EQ(engine->watermarkSetFromID(textId)->Location, 8);
    EXPECT_EQ(setFiles().size(), 2);

    // Installed again: the same sets are refreshed, nothing is added twice.
    const WatermarkSetPtr before = engine->myWatermarkSets.front();
    // Same IDs and same content: the second install reuses the existing objects, so the size and
    // the first pointer stay, and no second png copy appears.
    EXPECT_EQ(engine->ExtractWatermarkBundle(bundlePath(), true), 2);
    EXPECT_EQ(engine->myWatermarkSets.size(), 2u);
    EXPECT_EQ(engine->myWatermarkSets.front(), before);
    EXPECT_EQ(setFiles().size(), 2);
    EXPECT_EQ(QDir(setsFolder()).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 1);
}

TEST_F(SetBundleTest, CraftedBundleStaysInTheSetsFolder)
{
    makeLibrary();
    const QString secret = home.file(QStringLiteral("secret.png"));
    writeFile(secret, "not yours");

    // evil carries the picture set's own ID and a picture path that climbs out of the sets folder.
    auto evil = pictured->Settings();
    evil->setValue(QStringLiteral("WatermarkPictureFile"), QStringLiteral("../../outside.png"));
    // pointing refers to a real file in the home folder, saved as FolderitemSave writes it; no
    // installed set may end up using that file.
    auto pointing = Dictionary::create();
    pointing->setValue(QStringLiteral("Name"), QStringLiteral("pointer"));
    pointing->setValue(QStringLiteral("WatermarkPictureFile"), PartsOfQRX::FolderitemSave(FolderItem(secret)));
    const QString crafted = home.file(QStringLiteral("crafted.glsb"));
    // The names cover parent-directory climbing, an absolute path, a directory entry and a bare
    // ".."; only the two set entries should install.
    writeRawZip(crafted, {{"../../outside.png", "PNGBYTES"},
                          {"../evil.bGlimmerlay", BinaryDictionary::BinaryStringFromDictionary(evil)},
                          {"/tmp/abs.bGlimmerlay", BinaryDictionary::BinaryStringFromDictionary(pointing)},
                          {"sub/dir/", ""},
                          {"..", "dots"}});
    // Existing files in the sets folder are never replaced.
    writeFile(setsFolder() + QStringLiteral("/outside.png"), "already here");

    // A sorted snapshot of every file under home, compared after the install to find each file it
    // created.
    const QStringList outsideBefore = filesUnder(home.path());
    EXPECT_EQ(engine->ExtractWatermarkBundle(crafted, true), 2);

    QStringList outsideAfter = filesUnder(home.path());
    // The trailing slash stops a sibling folder whose name starts with the sets folder's name from
    // passing the prefix check.
    const QString setsRelative = QDir(home.path()).relativeFilePath(setsFolder()) + u'/';
    const QStringList added = [&] {
        QStringList a;
        for (const QString &f : outsideAfter)
            if (!outsideBefore.contains(f))
                a << f;
        return a;
    }();
    // Every new file must lie inside the sets folder, whatever its entry name said.
    for (const QString &f : added)
        EXPECT_TRUE(f.startsWith(setsRelative)) << f.toStdString();
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/abs.bGlimmerlay")));
    // The file placed in the sets folder beforehand under the name outside.png keeps its bytes;
    // the incoming picture had to take another name.
    EXPECT_EQ(readFile(setsFolder() + QStringLiteral("/outside.png")), "already here");

    // The set with a known identifier but other content is added beside the
    // library's set, which stays as it was; the other points at no file of this machine.
    EXPECT_EQ(engine->myWatermarkSets.size(), 4u);
    // Four sets: the two library sets plus the two set entries. The library's Logo keeps its
    // object, name and picture path even though evil shares its ID.
    EXPECT_EQ(engine->watermarkSetFromID(pictured->ID()), pictured);
    EXPECT_EQ(pictured->Name, QStringLiteral("Logo"));
    EXPECT_EQ(pictured->PictureFile.absolutePath(), picturePath);
    // The evil set is appended at index 2 with a fresh ID instead of replacing the library's set.
    const WatermarkSetPtr beside = engine->myWatermarkSets.at(2);
    EXPECT_NE(beside->ID(), pictured->ID());
    EXPECT_EQ(beside->Name, QStringLiteral("evil"));
    // The set is named from the entry's base name, and its picture took the first free name,
    // outside-1.png, holding the crafted bytes.
    EXPECT_EQ(beside->PictureFile.absolutePath(), setsFolder() + QStringLiteral("/outside-1.png"));
    EXPECT_EQ(readFile(beside->PictureFile.absolutePath()), "PNGBYTES");
    const WatermarkSetPtr pointer = engine->myWatermarkSets.back();
    EXPECT_EQ(pointer->Name, QStringLiteral("abs"));
    // The reference to the home folder's file is dropped rather than followed, so this set has no
    // picture.
    EXPECT_TRUE(pointer->PictureFile.isNull());
}

TEST_F(SetBundleTest, ReinstallingNeverOverwritesASetTheUserChanged)
{
    makeLibrary();
    // Resources/sample-watermarks.glsb is the file InstallSampleSet reads, so this export becomes
    // the sample bundle.
    const QString bundle = home.file(QStringLiteral("Resources/sample-watermarks.glsb"));
    makeDir(QStringLiteral("Resources"));
    engine->CreateWatermarkSetBundle(engine->myWatermarkSets, bundle);

    // The user moves the text set; the picture set stays as the bundle has it.
    text->Location = 2;
    // After this save, only the text set differs from its copy in the bundle.
    ASSERT_TRUE(text->Save());
    const QByteArray userFile = readFile(setsFolder() + u'/' + text->Filename);
    const QStringList filesBefore = setFiles();

    // The user's file and in-memory set stay as they are. The bundled text set arrives as a third
    // set with a new ID and the bundle's Location 8, while the unchanged picture set is only
    // refreshed.
    engine->InstallSampleSet();
    EXPECT_EQ(readFile(setsFolder() + u'/' + text->Filename), userFile);
    EXPECT_EQ(text->Location, 2);
    ASSERT_EQ(engine->myWatermarkSets.size(), 3u) << "only the changed set comes again, beside the user's";
    const WatermarkSetPtr incoming = engine->myWatermarkSets.back();
    EXPECT_NE(incoming->ID(), text->ID());
    EXPECT_EQ(incoming->Location, 8);
    EXPECT_EQ(setFiles().size(), filesBefore.size() + 1);

    // A set file with that content imported again changes nothing.
    engine->InstallSampleSet();
    // The added copy already matches the bundle's text set, so a second install adds no set and
    // writes no file.
    EXPECT_EQ(engine->myWatermarkSets.size(), 3u);
    EXPECT_EQ(setFiles().size(), filesBefore.size() + 1);
}

TEST_F(SetBundleTest, DamagedOrDeclinedBundlesInstallNothing)
{
    makeLibrary();
    engine->CreateWatermarkSetBundle(engine->myWatermarkSets, home.file(QStringLiteral("good.glsb")));
    const QByteArray good = readFile(home.file(QStringLiteral("good.glsb")));
    ASSERT_FALSE(good.isEmpty());

    // Three bundles that cannot be read: random bytes, the first half of a valid bundle, and an
    // empty file.
    const struct {
        const char *name;
        QByteArray bytes;
    } damaged[] = {
        {"random.glsb", QByteArray(3000, '\x5a')},
        {"truncated.glsb", good.left(good.size() / 2)},
        {"empty.glsb", QByteArray()},
    };
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.name);
        const QString path = home.file(QString::fromLatin1(d.name));
        writeFile(path, d.bytes);
        // Each one returns -1, leaves the two library sets alone and shows exactly one error
        // dialog, even though true skips the confirmation.
        const int shown = dialogs.count();
        EXPECT_EQ(engine->ExtractWatermarkBundle(path, true), -1);
        EXPECT_EQ(engine->myWatermarkSets.size(), 2u);
        ASSERT_EQ(dialogs.count(), shown + 1);
        EXPECT_EQ(dialogs.last().message, QStringLiteral("The watermark bundle could not be installed"));
    }

    // Declining the confirmation also returns -1 and installs nothing.
    dialogs.press(DialogButton::Cancel);
    EXPECT_EQ(engine->ExtractWatermarkBundle(home.file(QStringLiteral("good.glsb")), false), -1);
    EXPECT_EQ(engine->myWatermarkSets.size(), 2u);

    // Limits: an entry larger than allowed refuses the whole bundle.
    QString why;
    // Sixteen bytes is smaller than any entry in this bundle, so the first entry checked already
    // exceeds the limit.
    SetBundleLimits tight;
    tight.maxEntrySize = 16;
    EXPECT_FALSE(SetBundleArchive::read(home.file(QStringLiteral("good.glsb")), &why, tight).has_value());
    EXPECT_TRUE(why.contains(QStringLiteral("larger than")));
    tight = SetBundleLimits();
    // The good bundle holds three entries, two sets and one picture, which is one more than this
    // limit allows.
    tight.maxEntries = 2;
    EXPECT_FALSE(SetBundleArchive::read(home.file(QStringLiteral("good.glsb")), &why, tight).has_value());
}

TEST_F(SetBundleTest, SampleSetIsMarkedOnlyWhenInstalled)
{
    // With no sample bundle at Resources, nothing is installed, the flag stays false and no
    // preferences file is written.
    engine->seenWarningDialog = true;
    engine->InstallSampleSet();
    EXPECT_FALSE(engine->InstalledSampleSet);
    EXPECT_FALSE(QFile::exists(prefsFolder() + QStringLiteral("/com.Brightfen.Glimmerlay3.prefs")));

    // A damaged sample bundle does not count either.
    makeDir(QStringLiteral("Resources"));
    // A sample bundle that cannot be read leaves the flag unset as well.
    writeFile(home.file(QStringLiteral("Resources/sample-watermarks.glsb")), "garbage");
    engine->InstallSampleSet();
    EXPECT_FALSE(engine->InstalledSampleSet);

    // A real bundle goes to the sample path. Clearing the list while the set files stay on disk
    // lets the install add the sets back.
    makeLibrary();
    engine->CreateWatermarkSetBundle(engine->myWatermarkSets, home.file(QStringLiteral("Resources/sample-watermarks.glsb")));
    engine->myWatermarkSets.clear();
    const int asked = dialogs.count();
    engine->InstallSampleSet();
    // The flag is set and saved to the preferences file, read back here as an XML dictionary.
    EXPECT_TRUE(engine->InstalledSampleSet);
    EXPECT_EQ(dialogs.count(), asked) << "the sample set installs without a question";
    Dictionary saved;
    ASSERT_TRUE(XMLDictionary::LoadXML(saved, FolderItem(prefsFolder() + QStringLiteral("/com.Brightfen.Glimmerlay3.prefs"))));
    EXPECT_TRUE(saved.Value(QStringLiteral("InstalledSampleSet")).toBoolean());

    // Reinstalled: the sample sets are refreshed, not doubled.
    engine->InstallSampleSet();
    // The sets already in the list match by ID and content, so the count stays at 2.
    EXPECT_EQ(engine->myWatermarkSets.size(), 2u);
}

TEST_F(SetBundleTest, PicturesOfOneNameInTwoFoldersStayApart)
{
    QStringList paths;
    std::vector<WatermarkSetPtr> sets;
    // Two pictures share the name logo.png in different folders, with different colours so their
    // bytes differ.
    for (const auto &[folder, colour] : {std::pair{"red", Qt::red}, std::pair{"blue", Qt::blue}}) {
        const QString path = makeDir(QString::fromLatin1(folder)) + QStringLiteral("/logo.png");
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(colour);
        ASSERT_TRUE(logo.save(path));
        WatermarkSetPtr set = newSet(QString::fromLatin1(folder));
        set->PictureFile = FolderItem(path);
        sets.push_back(set);
        paths << path;
    }
    // The red set appears twice in the list, yet the entries below hold it and its picture only
    // once.
    sets.push_back(sets.front());   // a picture that two sets use is carried once
    makeDir(QStringLiteral("Desktop"));
    ASSERT_TRUE(engine->CreateWatermarkSetBundle(sets, bundlePath()));
    const auto entries = SetBundleArchive::read(bundlePath());
    ASSERT_TRUE(entries.has_value());
    QStringList names;
    for (const auto &e : *entries)
        names << e.name;
    // Blue's picture becomes logo-1.png in the bundle to keep it apart from red's logo.png.
    EXPECT_EQ(names, (QStringList{"logo.png", "red.bGlimmerlay", "logo-1.png", "blue.bGlimmerlay"}));

    ASSERT_EQ(engine->ExtractWatermarkBundle(bundlePath(), true), 2);
    ASSERT_EQ(engine->myWatermarkSets.size(), 2u);
    // Installed sets keep bundle order, red then blue, matching paths; each must carry its own
    // picture's bytes.
    for (int i = 0; i < 2; ++i) {
        const WatermarkSetPtr installed = engine->myWatermarkSets[size_t(i)];
        SCOPED_TRACE(installed->Name.toStdString());
        EXPECT_EQ(readFile(installed->PictureFile.absolutePath()), readFile(paths[i]));
    }
}

TEST_F(SetBundleTest, TheWriterRefusesWhatItsReaderWouldBeforeWritingAnything)
{
    makeLibrary();
    makeDir(QStringLiteral("Desktop"));
    // The earlier bundle's bytes must still be there after every refused write.
    writeFile(bundlePath(), "the earlier bundle");
    // Sparse files: their sizes are checked before a byte is read.
    const auto sparse = [&](const QString &name, qint64 size) {
        QFile f(makeDir(QStringLiteral("big")) + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size));
        return FolderItem(f.fileName());
    };
    // One picture one byte over the per-entry limit; nine pictures of 60 MiB each, which the
    // writer refuses with the whole-contents message.
    const struct {
        const char *what;
        int pictures;
        qint64 size;
        const char *reason;
    } cases[] = {
        {"one entry over the limit", 1, SetBundleLimits().maxEntrySize + 1, "is larger than"},
        {"the whole over the limit", 9, 60ll * 1024 * 1024, "contents are larger than"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the text set, so the bundle would hold other content as well.
        std::vector<WatermarkSetPtr> sets{text};
        for (int i = 0; i < c.pictures; ++i) {
            WatermarkSetPtr set = newSet(QStringLiteral("Big %1").arg(i));
            set->PictureFile = sparse(QStringLiteral("big%1.png").arg(i), c.size);
            sets.push_back(set);
        }
        const int shown = dialogs.count();
        // The refused export returns false, shows exactly one dialog naming the reason, and leaves
        // the old file untouched.
        EXPECT_FALSE(engine->CreateWatermarkSetBundle(sets, bundlePath()));
        ASSERT_EQ(dialogs.count(), shown + 1);
        EXPECT_EQ(dialogs.last().message, QStringLiteral("Failed to Create Watermark Set Bundle"));
        EXPECT_TRUE(dialogs.last().explanation.contains(QString::fromLatin1(c.reason)))
            << dialogs.last().explanation.toStdString();
        EXPECT_EQ(readFile(bundlePath()), "the earlier bundle");
    }
}

TEST_F(SetBundleTest, AnEntryThatExpandsAbsurdlyRefusesTheBundle)
{
    makeLibrary();
    // 2 MB of zeros deflate to about 2 KB: no picture compresses like that.
    const DictionaryPtr settings = pictured->Settings();
    settings->setValue(QStringLiteral("WatermarkPictureFile"), QStringLiteral("zeros.png"));
    const QString bomb = home.file(QStringLiteral("bomb.glsb"));
    writeRawZip(bomb, {{"zeros.png", QByteArray(2 * 1024 * 1024, '\0')},
                       {"Zeros.bGlimmerlay", BinaryDictionary::BinaryStringFromDictionary(settings)}});
    QString why;
    // The reader refuses it on the expansion ratio and puts the reason into why.
    EXPECT_FALSE(SetBundleArchive::read(bomb, &why).has_value());
    EXPECT_TRUE(why.contains(QStringLiteral("expands more than 100 times"))) << why.toStdString();
    const int shown = dialogs.count();
    // The install fails as a whole: it returns -1, shows one dialog, adds no set and writes no
    // zeros.png.
    EXPECT_EQ(engine->ExtractWatermarkBundle(bomb, true), -1);
    EXPECT_EQ(dialogs.count(), shown + 1);
    EXPECT_EQ(engine->myWatermarkSets.size(), 2u);
    EXPECT_FALSE(QFile::exists(setsFolder() + QStringLiteral("/zeros.png")));

    // The same bytes stored as they are read whole.
    SetBundleArchive::write(bomb, {{"zeros.png", QByteArray(2 * 1024 * 1024, '\0')}});
    // The same content at a ratio near 1 is accepted, so the refusal above came from the ratio and
    // not from the bytes or their size.
    EXPECT_TRUE(SetBundleArchive::read(bomb, &why).has_value()) << why.toStdString();
}
