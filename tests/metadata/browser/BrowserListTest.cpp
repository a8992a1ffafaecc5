/*
 * These tests check a MetaDataBrowser row model against an ImageMetaData reader run separately on
 * the same file. Each row is checked through its text columns: 0 holds the tag name, 1 the value,
 * 2 the group id, 3 the row kind, and 4 the key, offset or child count. Expansion flags are shared
 * by every list, so each test closes all of them before it ends and later tests do not start with
 * groups open. Edits go through CellAction and menu ids, and written copies land in a temporary
 * folder.
 */
#include "TestSupport.h"
#include "metadata/browser/MetaDataBrowser.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/tags/TIFFDataObject.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/exif/GPSDataObject.h"
#include "metadata/exif/InteroperabilityDataObject.h"
#include "metadata/iptc/PhotoshopDataObject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Pairs a group id, as it appears in column 2 of a group row, with a getter for the matching block
// in a reader; a null result means the reader found no such block.
struct Opened {
    const char *group;
    // Returns the raw pointer held by the reader, so it is only valid while that reader lives.
    TiffDataCoreClass *(*store)(ImageMetaData &);
};

// The tag-store groups and where the reader keeps each block.
const Opened kStores[] = {
    {"3", [](ImageMetaData &m) -> TiffDataCoreClass * { return m.TIFFData.get(); }},
    {"4", [](ImageMetaData &m) -> TiffDataCoreClass * { return m.ExifData.get(); }},
    {"52", [](ImageMetaData &m) -> TiffDataCoreClass * { return m.SubIFD.get(); }},
    {"12", [](ImageMetaData &m) -> TiffDataCoreClass * { return m.Photoshop.get(); }},
    {"5", [](ImageMetaData &m) -> TiffDataCoreClass * { return m.IPTCData.get(); }},
    {"11", [](ImageMetaData &m) -> TiffDataCoreClass * { return m.GPSData.get(); }},
    {"6", [](ImageMetaData &m) -> TiffDataCoreClass * { return m.Interoperability.get(); }},
};

// Sets every flag from 0 to FlagCount-1, which opens every kind of group; closeAll below clears
// them the same way.
void openAll(MetaDataBrowser &b)
{
    for (int f = 0; f < MetaDataBrowser::FlagCount; ++f)
        b.setFlag(MetaDataBrowser::Flag(f), true);
}

void closeAll(MetaDataBrowser &b)
{
    for (int f = 0; f < MetaDataBrowser::FlagCount; ++f)
        b.setFlag(MetaDataBrowser::Flag(f), false);
}

// Linear scan that returns the first group row whose column 2 equals id, or -1 when that group is
// not listed.
int groupRow(const MetaDataBrowser &b, const QString &id)
{
    for (int r = 0; r < b.count(); ++r)
        if (b.isGroup(r) && b.cell(r, 2) == id)
            return r;
    return -1;
}

} // namespace

// Every block the reader finds has its group, and every tag of it a row with
// the same key and the same text, in the store's order.
TEST(MetaDataBrowserList, RowsAgreeWithTheReader)
{
    // Every readable photo of the test data; the damaged and invalid ones have tests of their own.
    QStringList photos;
    QDirIterator it(testDataPath(QStringLiteral("photos")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Sorts out damaged and invalid files by a path substring, so a file is skipped however
        // deep it sits under those folders.
        if (!path.contains(QLatin1String("/damaged/")) && !path.contains(QLatin1String("/invalid/")))
            photos << path;
    }
    // A fixed order makes a failing file reproducible between runs.
    photos.sort();
    // Guards against a missing test data folder, which would otherwise let the loop pass with
    // nothing checked.
    ASSERT_GT(photos.size(), 40);
    for (const QString &path : std::as_const(photos)) {
        SCOPED_TRACE(path.toStdString());
        ImageMetaData reference;
        reference.DisableStringReport = true;
        reference.ReadFile(path, false);

        MetaDataBrowser b;
        // Displaying with all groups closed and opening them afterwards means the tag rows are
        // built by expansion, not by Display.
        closeAll(b);
        b.Display(path);
        openAll(b);
        int stores = 0;
        for (const Opened &o : kStores) {
            TiffDataCoreClass *store = o.store(reference);
            const int g = groupRow(b, QLatin1String(o.group));
            // A group row must exist exactly when the reader holds the block.
            ASSERT_EQ(store != nullptr, g >= 0) << o.group;
            if (!store)
                continue;
            ++stores;
            // Tag rows start directly below their group row.
            int row = g + 1;
            for (int i = 0; i < store->Count(); ++i) {
                const QString key = store->Key(i);
                const bool iptc = QLatin1String(o.group) == QLatin1String("5");
                // IPTC keys may repeat, and each value gets its own row with 1-based value
                // indexes; every other store has one row per key.
                const int values = iptc ? store->ValueCount(key) : 1;
                for (int v = 1; v <= values; ++v, ++row) {
                    EXPECT_EQ(b.cell(row, 4), key);
                    EXPECT_EQ(b.cell(row, 0), store->TagName(key) + QLatin1Char(':'));
                    EXPECT_EQ(b.cell(row, 1), iptc ? store->StringValue(key, store->Value(key, v)) : store->StringValue(key));
                    EXPECT_EQ(b.cell(row, 2), QLatin1String(o.group));
                }
            }
            // The group row's column 4 counts its child rows: a group at row 10 whose tags end
            // before row 15 must show 4.
            EXPECT_EQ(b.cell(g, 4).toInt(), row - g - 1);
            // After a group's last tag row comes either the end of the list or the next group.
            EXPECT_TRUE(row == b.count() || b.isGroup(row)) << "extra rows in group " << o.group;
        }
        EXPECT_EQ(groupRow(b, QStringLiteral("2")) >= 0, reference.JFIFData != nullptr);
        EXPECT_EQ(groupRow(b, QStringLiteral("10")) >= 0, reference.ColorProfile != nullptr);
        EXPECT_EQ(groupRow(b, QStringLiteral("7")) >= 0, reference.DCT != nullptr);
        EXPECT_EQ(groupRow(b, QStringLiteral("8")) >= 0, !reference.JPEGComment.isEmpty());
        // Group 9 is expected for every readable photo, whatever blocks it holds.
        EXPECT_GE(groupRow(b, QStringLiteral("9")), 0);
        closeAll(b);
    }
}

// Closing removes exactly the rows opening made; flags are kept in the settings
// string, survive a new Display, and wrong lengths change nothing.
TEST(MetaDataBrowserList, OpenFlagsAndSettings)
{
    const QString path = testDataPath(QStringLiteral("photos/cameras/Canon_40D.jpg"));
    MetaDataBrowser b;
    closeAll(b);
    b.Display(path);
    const int groups = b.count();
    // With every flag off, Settings is 15 zero bytes, indexed by flag value as the writes below
    // show.
    EXPECT_EQ(b.Settings(), QByteArray(15, '\0'));
    for (int r = 0; r < b.count(); ++r)
        EXPECT_TRUE(b.isGroup(r));

    const int exif = groupRow(b, QStringLiteral("4"));
    // Expanding a group row sets its flag, and collapsing it must remove exactly the rows it
    // added.
    b.setExpanded(exif, true);
    EXPECT_TRUE(b.flag(MetaDataBrowser::EXIFVisible));
    EXPECT_GT(b.count(), groups);
    b.setExpanded(exif, false);
    EXPECT_EQ(b.count(), groups);
    EXPECT_FALSE(b.flag(MetaDataBrowser::EXIFVisible));

    QByteArray settings(15, '\0');
    settings[MetaDataBrowser::TIFFVisible] = 1;
    settings[MetaDataBrowser::PreviewVisible] = 1;
    // setSettings applies the flags at once, so the TIFF group opens without a new Display.
    b.setSettings(settings);
    EXPECT_EQ(b.Settings(), settings);
    EXPECT_TRUE(b.isExpanded(groupRow(b, QStringLiteral("3"))));
    const int open = b.count();

    // The TIFF flag is shared by every list; the preview flag is not.
    MetaDataBrowser other;
    other.Display(path);
    EXPECT_TRUE(other.isExpanded(groupRow(other, QStringLiteral("3"))));
    EXPECT_FALSE(other.isExpanded(groupRow(other, QStringLiteral("1"))));

    // Lengths 14, 16 and 0 are rejected: neither the stored flags nor the row count may change.
    for (const QByteArray &wrong : {QByteArray(14, '\1'), QByteArray(16, '\1'), QByteArray()}) {
        b.setSettings(wrong);
        EXPECT_EQ(b.Settings(), settings);
        EXPECT_EQ(b.count(), open);
    }
    // Preview slices: one per 18 pixels of the thumbnail, offsets counted down.
    const int preview = groupRow(b, QStringLiteral("1"));
    // With the preview flag on, the preview group is the first row.
    ASSERT_EQ(preview, 0);
    const int slices = b.cell(preview, 4).toInt();
    EXPECT_GT(slices, 0);
    for (int i = 0; i < slices; ++i) {
        // Each slice row is kind 2 with its pixel offset in column 4, so slice 0 is at 0 and slice
        // 2 at 36.
        EXPECT_EQ(b.cell(preview + 1 + i, 3), QStringLiteral("2"));
        EXPECT_EQ(b.cell(preview + 1 + i, 4), QString::number(i * 18));
    }
    // Displaying again keeps the open groups and the same row count.
    b.Display(path);
    EXPECT_EQ(b.count(), open);
    closeAll(b);
}

// A damaged or missing file lists what could be read and says why; never crashes.
TEST(MetaDataBrowserList, DamagedFilesShowWhatCouldBeRead)
{
    QDir damaged(testDataPath(QStringLiteral("photos/damaged")));
    const QStringList files = damaged.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        MetaDataBrowser b;
        openAll(b);
        // Each damaged file must still list group 9, whatever else fails.
        b.Display(damaged.filePath(name));
        EXPECT_GE(groupRow(b, QStringLiteral("9")), 0);
        closeAll(b);
    }
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    // A zero-byte file must leave a non-empty read problem and still list group 9.
    ASSERT_TRUE(writeFileBytes(empty, QByteArray()));
    MetaDataBrowser b;
    b.Display(empty);
    EXPECT_FALSE(b.readProblem().isEmpty());
    EXPECT_GE(groupRow(b, QStringLiteral("9")), 0);
}

// Only the TIFF and IPTC blocks store edits, so only their text rows are editable;
// an unchanged edit stores nothing, a change of case is stored, and the copy
// is a new file beside any earlier one while the original stays as it was.
TEST(MetaDataBrowserList, EditingStoresAndWritesANewCopy)
{
    TempHome home;
    const QString path = testDataPath(QStringLiteral("photos/iptc/Reagan.jpg"));
    const QByteArray original = readFileBytes(path);
    MetaDataBrowser b;
    // Redirects written copies into the temporary home so the test writes nothing outside it.
    b.testFolder = home.file(QStringLiteral("Desktop"));
    closeAll(b);
    b.Display(path);
    openAll(b);
    int iptcRow = -1;
    for (int r = 0; r < b.count(); ++r) {
        const QString group = b.cell(r, 2);
        // Kind 4 in column 3 marks an editable row, and only TIFF or IPTC rows may carry it.
        if (b.cell(r, 3) == QLatin1String("4"))
            EXPECT_TRUE(group == QLatin1String("3") || group == QLatin1String("5")) << group.toStdString();
        if (iptcRow < 0 && group == QLatin1String("5") && b.cell(r, 3) == QLatin1String("4"))
            iptcRow = r;
    }
    ASSERT_GE(iptcRow, 0);
    const QString key = b.cell(iptcRow, 4);
    const QString before = b.cell(iptcRow, 1);

    // Writing back the same text, or a value into column 0, must produce no copy.
    b.CellAction(iptcRow, 1, before);
    EXPECT_TRUE(b.lastTestFile().isEmpty());
    b.CellAction(iptcRow, 0, QStringLiteral("x"));
    EXPECT_TRUE(b.lastTestFile().isEmpty());

    // Flipping the case always gives different text, for example "Ronald" becomes "RONALD", or it
    // is lowered if already upper case, so case changes must count as edits.
    b.CellAction(iptcRow, 1, before.toUpper() == before ? before.toLower() : before.toUpper());
    const QString first = b.lastTestFile();
    ASSERT_FALSE(first.isEmpty()) << b.lastError().toStdString();
    // The model's own IPTC store now holds the edit, and the cell shows it.
    EXPECT_EQ(b.IMD()->IPTCData->Value(key, 1).toText(), b.cell(iptcRow, 1));

    b.CellAction(iptcRow, 1, QStringLiteral("Edited caption"));
    const QString second = b.lastTestFile();
    // Each stored edit writes a separate copy, keeps the earlier one and leaves the source bytes
    // untouched.
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_EQ(readFileBytes(path), original);

    ImageMetaData back;
    // A fresh reader confirms the copy really contains the new value.
    back.ReadFile(second, false);
    ASSERT_TRUE(back.IPTCData);
    EXPECT_EQ(back.IPTCData->Value(key, 1).toText(), QStringLiteral("Edited caption"));
    closeAll(b);
}

TEST(MetaDataBrowserList, AddBlockAndTagMenus)
{
    auto md = std::make_shared<ImageMetaData>();
    MetaDataBrowser b;
    closeAll(b);
    // An empty reader with no file gives a list the menus can add blocks to.
    b.Display(QString(), md);
    auto captions = [&] {
        QStringList out;
        for (const auto &e : b.CreateItemsMenu())
            out << e.caption;
        return out;
    };
    // Without blocks the menu only offers to add them.
    EXPECT_EQ(captions(), (QStringList{"Add TIFF Block", "-", "Add IPTC Block", "-"}));
    b.handleItemsMenu(QStringLiteral("AddTIFF"));
    b.handleItemsMenu(QStringLiteral("AddIPTC"));
    const QStringList full = captions();
    // Once both blocks exist the menu has 80 entries, beginning with the TIFF heading.
    EXPECT_EQ(full.size(), 1 + 9 + 1 + 1 + 67 + 1);
    EXPECT_EQ(full[0], QStringLiteral("TIFF Tags"));
    // Each new block goes just above the last group row.
    EXPECT_EQ(groupRow(b, QStringLiteral("5")), 0);
    EXPECT_EQ(groupRow(b, QStringLiteral("3")), 1);

    b.setFlag(MetaDataBrowser::TIFFVisible, true);
    // A TIF menu id followed by a hex tag adds that tag and returns its row, which is editable.
    const int row = b.handleItemsMenu(QStringLiteral("TIF013B"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(b.cell(row, 4), QStringLiteral("013B"));
    EXPECT_EQ(b.cell(row, 3), QStringLiteral("4"));
    // A TIFF tag already present leaves the menu.
    EXPECT_FALSE(captions().contains(QStringLiteral("Artist")));
    // An IPTC tag can be added twice, giving two values, and it stays on the menu.
    b.handleItemsMenu(QStringLiteral("IPT25"));
    b.handleItemsMenu(QStringLiteral("IPT25"));
    EXPECT_EQ(md->IPTCData->ValueCount(QStringLiteral("25")), 2);
    EXPECT_TRUE(captions().contains(QStringLiteral("Keywords")));
    // A separator id must be ignored without effect.
    b.handleItemsMenu(QStringLiteral("-"));
    closeAll(b);
}

TEST(MetaDataBrowserList, FileSignatures)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *type;
    };
    QByteArray mp3Tail(300, 'x');
    // Puts "tAg" 128 bytes before the end, so the MP3 is found from its tail alone; h.mp3 shows
    // the head check also accepts lower case.
    mp3Tail.replace(300 - 128, 3, "tAg");
    const Case cases[] = {
        {"a.jpg", QByteArray("\xFF\xD8\xFF\xE1zzzz", 8), "JPEG Image"},
        {"b.jpg", QByteArray("\xFF\xD8\xFF\xDBzzzz", 8), "jpg"},
        {"c.tif", QByteArray("II*\0zzzz", 8), "TIFF Image"},
        {"d.tif", QByteArray("MM\0*zzzz", 8), "TIFF Image"},
        {"e.avi", QByteArray("RIFF\0\0\0\0AVI zz", 14), "Windows Audio Video Interleave"},
        {"f.wav", QByteArray("RIFF\0\0\0\0WAVEzz", 14), "Audio for Windows Document"},
        {"g.riff", QByteArray("RIFF\0\0\0\0XXXXzz", 14), "riff"},
        {"h.mp3", QByteArray("id3zzzzz"), "MP3 Audio File"},
        {"i.bin", mp3Tail, "MP3 Audio File"},
        {"j.png", QByteArray("\x89PNG\r\n\x1A\nzz", 10), "Portable Network Graphic Image"},
        {"k.mp4", QByteArray("\0\0\0\x18" "ftypisom", 12), "mp4"},
        {"l.m4a", QByteArray("\0\0\0\x18" "ftypm4a ", 12), "MPEG-4 Audio File"},
        {"noext", QByteArray("zz"), ""},
        {"x.tar.gz", QByteArray("zz"), "gz"},
        {"short", QByteArray(), ""},
    };
    for (const Case &c : cases) {
        const QString p = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(writeFileBytes(p, c.bytes));
        // Unknown signatures fall back to the last extension, such as "jpg", "riff" or "gz"; with
        // no extension the result is empty.
        EXPECT_EQ(MetaDataBrowser::FileType(p), QLatin1String(c.type)) << c.name;
    }
    EXPECT_EQ(MetaDataBrowser::FileType(dir.filePath(QStringLiteral("missing"))), QString());
    // Two upper-case hex digits per byte; passing true reverses the byte order.
    EXPECT_EQ(MetaDataBrowser::ReadAsHex(QByteArray("\x0A\xFF", 2), false), QStringLiteral("0AFF"));
    EXPECT_EQ(MetaDataBrowser::ReadAsHex(QByteArray("\x0A\xFF", 2), true), QStringLiteral("FF0A"));
    EXPECT_EQ(MetaDataBrowser::ReadAsHex(QByteArray(), false), QString());
}
