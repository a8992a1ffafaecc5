#include "LibraryFixture.h"

#include "sets/DictValue.h"
#include "sets/XMLDictionary.h"

namespace {

const QString kCurrentFile = QStringLiteral("com.Brightfen.Glimmerlay3.prefs");

// Every saved property as "name=value", so a failed comparison names the key.
QStringList snapshot(const WatermarkingClass &e)
{
    QStringList s;
    auto add = [&](const char *name, const QVariant &v) { s << QString::fromLatin1(name) + u'=' + v.toString(); };
    add("AutoProcess", e.AutoProcess);
    add("CreateMacOSIcon", e.CreateMacOSIcon);
    add("disableAutoCheck", e.disableAutoCheck);
    add("disableIPTCcoping", e.disableIPTCcoping);
    add("LastArchiveTemplate", e.LastArchiveTemplate);
    add("OutPutFileSuffix", e.OutPutFileSuffix);
    add("OutputFilePrefix", e.OutputFilePrefix);
    add("OutPutFileFormat", e.OutPutFileFormat);
    add("OutputJPEGQuality", e.OutputJPEGQuality);
    add("outputfolderMain", e.outputfolderMain);
    add("outputfolderThumbnail", e.outputfolderThumbnail);
    add("ReSampleResolution", e.ReSampleResolution);
    add("ReSampleUse", e.ReSampleUse);
    add("ResizeHeight", e.ResizeHeight);
    add("ResizeUse", e.ResizeUse);
    add("ResizeWidth", e.ResizeWidth);
    add("ThumbnailExtension", e.ThumbnailExtension);
    add("ThumbnailFileFormat", e.ThumbnailFileFormat);
    add("ThumbnailJPEGQuality", e.ThumbnailJPEGQuality);
    add("ThumbnailHeight", e.ThumbnailHeight);
    add("thumbnailOwnOutputFolderUse", e.thumbnailOwnOutputFolderUse);
    add("ThumbnailUse", e.ThumbnailUse);
    add("ThumbnailWidth", e.ThumbnailWidth);
    add("WatchInputFolder", e.WatchInputFolder);
    add("WatermarkEditorDimensions", e.WatermarkEditorDimensions);
    add("WatermarkUse", e.WatermarkUse);
    add("FilterUse", e.FilterUse);
    add("FilterNameContains", e.FilterNameContains);
    add("FilterNameContainsString", e.FilterNameContainsString);
    add("FilterNameContainsPattern", e.FilterNameContainsPattern);
    add("FilterSizeLargerThan", e.FilterSizeLargerThan);
    add("FilterSizeLargerThanSize", e.FilterSizeLargerThanSize);
    add("FilterSizeLargerThanPattern", e.FilterSizeLargerThanPattern);
    add("FilterSizeSmallerThan", e.FilterSizeSmallerThan);
    add("FilterSizeSmallerThanSize", e.FilterSizeSmallerThanSize);
    add("FilterSizeSmallerThanPattern", e.FilterSizeSmallerThanPattern);
    add("FilterJPEGs", e.FilterJPEGs);
    add("FilterPNGs", e.FilterPNGs);
    add("FilterTIFFs", e.FilterTIFFs);
    add("FilterGIFs", e.FilterGIFs);
    add("FilterPICTs", e.FilterPICTs);
    add("FilterPSDs", e.FilterPSDs);
    add("recentsearchstrings", e.recentsearchstrings);
    add("FilterKeyWordUse", e.FilterKeyWordUse);
    add("FilterKeyWord", e.FilterKeyWord);
    add("FilterCommentUse", e.FilterCommentUse);
    add("FilterComment", e.FilterComment);
    add("InsertWindowDimensions", e.InsertWindowDimensions);
    add("IPTCEmbed", e.IPTCEmbed);
    QStringList iptc;
    if (e.IPTCvalues)
        for (auto it = e.IPTCvalues->cbegin(); it != e.IPTCvalues->cend(); ++it)
            iptc << it.key() + u'>' + it.value();
    add("IPTCvalues", e.IPTCvalues ? iptc.join(u';') : QStringLiteral("<none>"));
    add("SimplyConvert", e.SimplyConvert);
    add("FileNamesNumerateUse", e.FileNamesNumerateUse);
    add("FileNamesNumeratePattern", e.FileNamesNumeratePattern);
    add("InstalledSampleSet", e.InstalledSampleSet);
    add("ControlsHidden", e.ControlsHidden);
    add("inputFolderItem", e.inputFolderItem->join(u';'));
    add("seenWarningDialog", e.seenWarningDialog);
    add("CurrentWatermark", e.CurrentWatermark ? e.CurrentWatermark->ID() : QString());
    return s;
}

} // namespace

class PreferencesTest : public LibraryTest {
protected:
    void writePrefs(const QString &name, const Dictionary &d)
    {
        ASSERT_TRUE(XMLDictionary::SaveXML(d, FolderItem(prefsFolder() + u'/' + name), false));
    }
    Dictionary savedPrefs()
    {
        Dictionary d;
        EXPECT_TRUE(XMLDictionary::LoadXML(d, FolderItem(prefsFolder() + u'/' + kCurrentFile)));
        return d;
    }
    std::unique_ptr<WatermarkingClass> restarted()
    {
        auto e = std::make_unique<WatermarkingClass>();
        e->ApplyStartupDefaults();
        e->Hooks = engine->Hooks;
        e->LoadPreferences();
        return e;
    }
};

TEST_F(PreferencesTest, EveryKeySurvivesARestart)
{
    auto set = newSet(QStringLiteral("Signature"));
    ASSERT_TRUE(set->Save());
    WatermarkingClass &e = *engine;
    e.myWatermarkSets.push_back(set);
    e.CurrentWatermark = set;
    e.AutoProcess = e.CreateMacOSIcon = e.disableAutoCheck = e.disableIPTCcoping = true;
    e.LastArchiveTemplate = QStringLiteral("archive");
    e.OutPutFileSuffix = QStringLiteral("-web");
    e.OutputFilePrefix = QStringLiteral("pre_");
    e.OutPutFileFormat = 3;
    e.OutputJPEGQuality = 77;
    e.outputfolderMain = makeDir(QStringLiteral("out"));
    e.outputfolderThumbnail = makeDir(QStringLiteral("thumbs dir"));
    e.ReSampleResolution = 300;
    e.ReSampleUse = e.ResizeUse = true;
    e.ResizeHeight = 480;
    e.ResizeWidth = 1024;
    e.ThumbnailExtension = QStringLiteral("small");
    e.ThumbnailFileFormat = 4;
    e.ThumbnailJPEGQuality = 33;
    e.ThumbnailHeight = 90;
    e.thumbnailOwnOutputFolderUse = e.ThumbnailUse = e.WatchInputFolder = true;
    e.ThumbnailWidth = 120;
    e.WatermarkEditorDimensions = QStringLiteral("10,20,600,400");
    e.WatermarkUse = false;
    e.FilterUse = e.FilterNameContains = e.FilterSizeLargerThan = e.FilterSizeSmallerThan = true;
    e.FilterNameContainsString = QStringLiteral("IMG");
    e.FilterNameContainsPattern = 2;
    e.FilterSizeLargerThanSize = 1.5;
    e.FilterSizeLargerThanPattern = 1;
    e.FilterSizeSmallerThanSize = 20.25;
    e.FilterSizeSmallerThanPattern = 2;
    e.FilterJPEGs = e.FilterPNGs = e.FilterTIFFs = e.FilterGIFs = e.FilterPICTs = e.FilterPSDs = true;
    e.recentsearchstrings = QStringLiteral("IMG:DSC");
    e.FilterKeyWordUse = e.FilterCommentUse = true;
    e.FilterKeyWord = QStringLiteral("holiday");
    e.FilterComment = QStringLiteral("best");
    e.InsertWindowDimensions = QStringLiteral("1,2,3,4");
    e.IPTCEmbed = true;
    e.IPTCvalues = IPTCDictionary{{QStringLiteral("80"), QStringLiteral("Ann | Bob")},
                                  {QStringLiteral("116"), QStringLiteral("(c) 2024")},
                                  {QStringLiteral("120"), QStringLiteral("a|b|c")}};
    e.SimplyConvert = e.FileNamesNumerateUse = true;
    e.FileNamesNumeratePattern = QStringLiteral("shot###");
    e.InstalledSampleSet = e.ControlsHidden = e.seenWarningDialog = true;
    *e.inputFolderItem = {makeDir(QStringLiteral("in 1")), makeDir(QStringLiteral("in 2"))};
    const QStringList before = snapshot(e);
    e.SavePreferences();

    // Written whole through a temporary file: nothing else is left beside it.
    EXPECT_EQ(QDir(prefsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{kCurrentFile});
    EXPECT_EQ(savedPrefs().Value(QStringLiteral("IPTCValueCount")).toInteger(), 2);

    auto again = restarted();
    EXPECT_EQ(snapshot(*again), before);
    EXPECT_EQ(warnings, 0);
    EXPECT_TRUE(dialogs.requests().isEmpty()) << shownMessages().join(u'\n').toStdString();
}

TEST_F(PreferencesTest, MissingKeysKeepOrAssign)
{
    // A file that holds some other key: the missing ones keep their value or take their own.
    Dictionary d;
    d.setValue(QStringLiteral("AutoProcess"), true);
    d.setValue(QStringLiteral("OutputJPEGQuality"), 70);
    d.setValue(QStringLiteral("ThumbnailJPEGQuality"), 45);
    writePrefs(kCurrentFile, d);
    WatermarkingClass &e = *engine;
    e.disableAutoCheck = e.FilterCommentUse = e.IPTCEmbed = e.SimplyConvert = e.ResizeUse = true;
    e.OutPutFileSuffix = e.OutputFilePrefix = e.FilterComment = QStringLiteral("x");
    e.FileNamesNumeratePattern = QStringLiteral("p#");
    e.ResizeWidth = 800;
    e.LoadPreferences();

    EXPECT_TRUE(e.AutoProcess);
    EXPECT_EQ(e.OutputJPEGQuality, 70);
    EXPECT_EQ(e.ResizeHeight, 640) << "a missing height keeps its start-up value";
    EXPECT_EQ(e.ResizeWidth, 800);
    EXPECT_TRUE(e.ResizeUse);
    EXPECT_FALSE(e.disableAutoCheck);
    EXPECT_FALSE(e.FilterCommentUse);
    EXPECT_FALSE(e.IPTCEmbed);
    EXPECT_FALSE(e.SimplyConvert);
    EXPECT_EQ(e.OutPutFileSuffix, QStringLiteral("wtmk"));
    EXPECT_EQ(e.OutputFilePrefix, QString());
    EXPECT_EQ(e.FilterComment, QString());
    EXPECT_EQ(e.FileNamesNumeratePattern, QStringLiteral("image####"));
    EXPECT_FALSE(e.IPTCvalues.has_value());
    EXPECT_EQ(warnings, 1) << "no seenWarningDialog: the warning comes";
}

TEST_F(PreferencesTest, NoFileKeepsStartupValuesAndWarns)
{
    const QStringList before = snapshot(*engine);
    engine->LoadPreferences();
    QStringList after = snapshot(*engine);
    after.replaceInStrings(QStringLiteral("seenWarningDialog=true"), QStringLiteral("seenWarningDialog=false"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(engine->seenWarningDialog);
    EXPECT_EQ(quitCode, -1);

    // Accepted once and saved: the next start asks no more.
    engine->SavePreferences();
    restarted();
    EXPECT_EQ(warnings, 1);
}

TEST_F(PreferencesTest, DecliningTheWarningQuits)
{
    acceptWarning = false;
    engine->LoadPreferences();
    EXPECT_EQ(quitCode, 0);
    EXPECT_FALSE(engine->seenWarningDialog);
}

TEST_F(PreferencesTest, ShiftReadsNoFile)
{
    engine->ResizeWidth = 999;
    engine->seenWarningDialog = true;
    engine->SavePreferences();
    engine->ResizeWidth = 640;
    engine->Hooks.shiftKeyDown = [] { return true; };
    engine->LoadPreferences();
    EXPECT_EQ(engine->ResizeWidth, 640);
    EXPECT_EQ(warnings, 1);
}

TEST_F(PreferencesTest, OldFormatCodesCarryTheQuality)
{
    struct Case {
        int stored;
        int format, quality;
    };
    const Case cases[] = {{0, 0, 100}, {1, 0, 80}, {2, 0, 50}, {3, 0, 20}, {5, 2, 80}, {6, 3, 80}, {7, 4, 80}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        Dictionary d;
        d.setValue(QStringLiteral("OutPutFileFormat"), c.stored);
        d.setValue(QStringLiteral("ThumbnailFileFormat"), c.stored);
        d.setValue(QStringLiteral("seenWarningDialog"), true);
        writePrefs(kCurrentFile, d);
        auto e = restarted();
        EXPECT_EQ(e->OutPutFileFormat, c.format);
        EXPECT_EQ(e->OutputJPEGQuality, c.quality);
        EXPECT_EQ(e->ThumbnailFileFormat, c.format);
        EXPECT_EQ(e->ThumbnailJPEGQuality, c.quality);
    }
}

TEST_F(PreferencesTest, ReaderSpellingsAndLegacyKeys)
{
    const QString kept = makeDir(QStringLiteral("kept")), gone = makeDir(QStringLiteral("gone"));
    const QString legacyOut = makeDir(QStringLiteral("legacy out"));
    Dictionary d;
    d.setValue(QStringLiteral("DISABLEAUTOCHECK"), true);
    d.setValue(QStringLiteral("filtertiffs"), true);
    d.setValue(QStringLiteral("outputfileextension"), QStringLiteral("_wm"));
    d.setValue(QStringLiteral("outputfolder"), PartsOfQRX::FolderitemSave(FolderItem(legacyOut)));
    auto items = Collection::create();
    for (const QString &p : {gone, kept})
        items->Add(PartsOfQRX::FolderitemSave(FolderItem(p)));
    d.setValue(QStringLiteral("InputItems"), items);
    d.setValue(QStringLiteral("seenWarningDialog"), true);
    writePrefs(kCurrentFile, d);
    QDir(gone).removeRecursively();

    auto e = restarted();
    EXPECT_TRUE(e->disableAutoCheck);
    EXPECT_TRUE(e->FilterTIFFs);
    EXPECT_EQ(e->OutPutFileSuffix, QStringLiteral("_wm"));
    EXPECT_EQ(e->outputfolderMain, legacyOut);
    EXPECT_EQ(*e->inputFolderItem, QStringList{kept}) << "a deleted input folder is dropped";

    // The current key counts even when empty; the legacy one only without it.
    d.setValue(QStringLiteral("OutputFolderMain"), QString());
    writePrefs(kCurrentFile, d);
    EXPECT_EQ(restarted()->outputfolderMain, QString());
}

TEST_F(PreferencesTest, UserIPTCValues)
{
    // Empty: the count is -1 and it reads back empty, not none.
    engine->IPTCvalues = IPTCDictionary();
    engine->SavePreferences();
    Dictionary saved = savedPrefs();
    EXPECT_EQ(saved.Value(QStringLiteral("IPTCValueCount")).toInteger(), -1);
    auto e = restarted();
    ASSERT_TRUE(e->IPTCvalues.has_value());
    EXPECT_TRUE(e->IPTCvalues->isEmpty());

    // A hostile count costs nothing: only entries that are there are read.
    Dictionary d;
    d.setValue(QStringLiteral("IPTCValueCount"), 2147483647);
    d.setValue(QStringLiteral("IPTCValue7"), QStringLiteral("25|key|words"));
    d.setValue(QStringLiteral("IPTCValue0"), QStringLiteral("5"));
    writePrefs(kCurrentFile, d);
    e = restarted();
    ASSERT_TRUE(e->IPTCvalues.has_value());
    EXPECT_EQ(e->IPTCvalues->value(QStringLiteral("25")), QStringLiteral("key|words"));
    EXPECT_TRUE(e->IPTCvalues->contains(QStringLiteral("5")));
}

TEST_F(PreferencesTest, OlderFilesAreReadOnceThenRemoved)
{
    Dictionary old;
    old.setValue(QStringLiteral("ResizeWidth"), 321);
    old.setValue(QStringLiteral("seenWarningDialog"), true);
    writePrefs(QStringLiteral("com.brightfen.Glimmerlay.prefs"), old);
    Dictionary older;
    older.setValue(QStringLiteral("ResizeWidth"), 111);
    writePrefs(QStringLiteral("com.brightfen.yund.prefs"), older);

    engine->LoadPreferences();
    EXPECT_EQ(engine->ResizeWidth, 321) << "the first existing older name wins";
    EXPECT_EQ(warnings, 0);
    engine->SavePreferences();
    const QStringList left = QDir(prefsFolder()).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{kCurrentFile});
    EXPECT_EQ(restarted()->ResizeWidth, 321);
}

TEST_F(PreferencesTest, DamagedFilesAndAMissingCurrentSet)
{
    writeFile(prefsFolder() + u'/' + kCurrentFile, QByteArrayLiteral("<xmldict version=\"1.1\"><dict><key>a"));
    engine->LoadPreferences();
    EXPECT_EQ(engine->ResizeHeight, 640);
    EXPECT_EQ(warnings, 1);

    Dictionary d;
    d.setValue(QStringLiteral("CurrentWatermark"), QStringLiteral("0000-GONE"));
    d.setValue(QStringLiteral("seenWarningDialog"), true);
    writePrefs(kCurrentFile, d);
    auto e = restarted();
    EXPECT_EQ(e->CurrentWatermark, nullptr);
    EXPECT_TRUE(shownMessages().contains(
        QStringLiteral("Sorry but Glimmerlay is unable to find the watermark set with the ID 0000-GONE")));
}
