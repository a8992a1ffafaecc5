/*
 * Checks iPhotoClass, which reads an iPhoto AlbumData.xml property list in the background and then
 * answers album and item queries, and checks that AlbumDataReader refuses entity declarations. A
 * Recorder counts the reader's start, finish and error signals. waitForRead runs an event loop
 * until the finish arrives, and Library builds a small library in a temporary home. The tests
 * cover a full read with its queries, each failing read, the recent-libraries setting, literal
 * path walking, and a file of more than 50 MiB read while the caller stays free.
 */
#include "TestSupport.h"
#include "media/AlbumDataReader.h"
#include "media/iPhotoClass.h"
#include "platform/CFPreferences.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// What a reader announced during one read.
struct Recorder {
    QStringList errors;
    int started = 0;
    int finished = 0;
    // Connected before any read starts, so the one StartedToReadLibrary and the
    // FinishedReadingLibrary of a read are both counted.
    explicit Recorder(iPhotoClass &reader)
    {
        QObject::connect(&reader, &iPhotoClass::ErrorOccured, [this](const QString &t) { errors << t; });
        QObject::connect(&reader, &iPhotoClass::StartedToReadLibrary, [this] { ++started; });
        QObject::connect(&reader, &iPhotoClass::FinishedReadingLibrary, [this] { ++finished; });
    }
};

// Runs the event loop until the reader has finished (a generous limit keeps a fault from hanging the run).
void waitForRead(iPhotoClass &reader)
{
    QEventLoop loop;
    QObject::connect(&reader, &iPhotoClass::FinishedReadingLibrary, &loop, &QEventLoop::quit);
    // 300000 ms, five minutes.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    // The loop runs only while a read is under way. A read that has already ended will not finish
    // again, so waiting would only run out the limit.
    if (reader.Status() == iPhotoClass::kReading)
        loop.exec();
}

QByteArray plist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" \"http://localhost:1/never-fetched.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n" + body + "</dict></plist>\n";
}

// A library of two images (one missing on disk) and four albums.
QByteArray fixtureAlbumData(const QString &folder)
{
    // One album has no id, one uses "albumid" and one repeats id 7. The KeyList of album 7 repeats
    // 11 and names the missing 99. Item 12 names a file that does not exist, and item -5 has a
    // dict where its path should be.
    const QByteArray f = folder.toUtf8();
    return plist("<key>Application Version</key><string>6.0.6</string>\n"
                 "<key>List of Keywords</key><dict><key>1</key><string>Holiday</string></dict>\n"
                 "<key>List Of Albums</key><array>\n"
                 " <dict><key>AlbumName</key><string>No id</string></dict>\n"
                 " <dict><key>AlbumId</key><integer>7</integer><key>AlbumName</key><string>Trip</string>"
                 "  <key>Album Type</key><string>Regular</string><key>PhotoCount</key><integer>3</integer>"
                 "  <key>KeyList</key><array><string>11</string><string>12</string><string>11</string><string>99</string></array></dict>\n"
                 " <dict><key>albumid</key><integer>8</integer><key>AlbumName</key><string>Lower case id</string>"
                 "  <key>KeyList</key><string>not a list</string></dict>\n"
                 " <dict><key>AlbumID</key><integer>7</integer><key>AlbumName</key><string>Second seven</string></dict>\n"
                 "</array>\n"
                 "<key>Master Image List</key><dict>\n"
                 " <key>11</key><dict><key>Caption</key><string>Beach</string><key>MediaType</key><string>Image</string>"
                 "  <key>Comment</key><string>warm</string><key>Rating</key><integer>4</integer>"
                 "  <key>DateAsTimerInterval</key><real>86400.5</real>"
                 "  <key>ImagePath</key><string>" + f + "/Originals/beach.jpg</string>"
                 "  <key>ThumbPath</key><string>" + f + "/Thumbs/beach.png</string></dict>\n"
                 " <key>12</key><dict><key>ImagePath</key><string>" + f + "/Originals/gone.jpg</string></dict>\n"
                 " <key>-5</key><dict><key>Caption</key><string>Negative</string><key>ImagePath</key><dict/></dict>\n"
                 "</dict>\n");
}

struct Library {
    TempHome home;
    QString folder;
    QString albumData;
    Library()
    {
        folder = home.file("Pictures/iPhoto Library");
        QDir().mkpath(folder + "/Originals");
        QDir().mkpath(folder + "/Thumbs");
        // Only the original's existence matters, so its content is arbitrary. The thumbnail is a
        // real 4×4 PNG because ItemThumbnail decodes it.
        writeFileBytes(folder + "/Originals/beach.jpg", "jpeg bytes");
        QImage thumb(4, 4, QImage::Format_RGB32);
        thumb.fill(qRgb(1, 2, 3));
        thumb.save(folder + "/Thumbs/beach.png");
        albumData = folder + "/AlbumData.xml";
        writeFileBytes(albumData, fixtureAlbumData(folder));
    }
};

TEST(iPhotoClass, FixtureLibraryListsItsAlbumsAndItems)
{
    Library lib;
    iPhotoClass reader;
    Recorder events(reader);
    EXPECT_EQ(reader.Status(), iPhotoClass::kNotRead);
    EXPECT_FALSE(reader.AlbumList());
    EXPECT_FALSE(reader.Album(7));
    EXPECT_FALSE(reader.Error());

    // Status turns to kReading at once, but no finish has arrived yet.
    reader.ReadiPhotoLibrary();   // found in the usual place under the home folder
    EXPECT_EQ(reader.Status(), iPhotoClass::kReading);
    EXPECT_EQ(events.finished, 0) << "the outcome arrives through the event loop";
    waitForRead(reader);
    ASSERT_EQ(reader.Status(), iPhotoClass::kRead) << reader.ErrorMessage().toStdString();
    EXPECT_EQ(events.started, 1);
    EXPECT_EQ(events.finished, 1);
    EXPECT_TRUE(events.errors.isEmpty());
    EXPECT_EQ(reader.Library.absolutePath(), lib.folder);
    EXPECT_EQ(reader.iPhotoVersion(), "6.0.6");
    ASSERT_TRUE(reader.KeywordList());
    ASSERT_TRUE(reader.AlbumList());
    // The album without an id is still counted, which makes four.
    EXPECT_EQ(reader.AlbumList()->Count(), 4);
    EXPECT_FALSE(reader.HasLibraryBeenUpdated());

    // The first album with the id wins; the album without an id before it leaves its text.
    const DictionaryPtr trip = reader.Album(7);
    ASSERT_TRUE(trip);
    EXPECT_EQ(reader.AlbumName(trip), "Trip");
    // Passing over the album with no id leaves this text even though the lookup succeeds.
    EXPECT_EQ(reader.ErrorMessage(), "No AlbumID defined in the Album (Album).");
    EXPECT_EQ(reader.AlbumID(trip), 7);
    // The count comes from PhotoCount, 3, not from the four keys in KeyList.
    EXPECT_EQ(reader.AlbumItemCount(trip), 3);
    EXPECT_EQ(reader.AlbumType(trip), "Regular");
    ASSERT_TRUE(reader.Album(8));
    EXPECT_EQ(reader.AlbumID(reader.Album(8)), 8);

    events.errors.clear();
    const DictionaryPtr items = reader.AlbumItems(trip);
    // Keys 11, 12, 11, 99 give two items: the repeated 11 collapses and 99 is missing. Only the
    // missing one is signalled.
    EXPECT_EQ(items->Count(), 2);
    EXPECT_EQ(events.errors, QStringList{"No item with the ID 99 in the Master Image List (AlbumItems)"});
    reader.AlbumItems(reader.Album(8));
    // Album 8's KeyList is a string rather than an array, so it counts as not defined.
    EXPECT_EQ(reader.ErrorMessage(), "No KeyList defined in the album (AlbumItems)");

    const DictionaryPtr beach = items->Value("11").dictionary();
    ASSERT_TRUE(beach);
    EXPECT_EQ(reader.ItemName(beach), "Beach");
    EXPECT_EQ(reader.ItemType(beach), "Image");
    EXPECT_EQ(reader.ItemComment(beach), "warm");
    EXPECT_EQ(reader.ItemRating(beach), 4);
    // DateAsTimerInterval counts seconds from 2001-01-01 00:00 UTC, so 86400.5 is one day and half
    // a second later.
    EXPECT_EQ(reader.ItemDate(beach), QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC));
    EXPECT_EQ(reader.ItemFile(beach).absolutePath(), lib.folder + "/Originals/beach.jpg");
    EXPECT_FALSE(reader.Error());
    EXPECT_EQ(reader.ItemThumbnail(beach).size(), QSize(4, 4));

    events.errors.clear();
    EXPECT_TRUE(reader.ItemFile(items->Value("12").dictionary()).isNull());
    const QString gone = lib.folder + "/Originals/gone.jpg";
    ASSERT_EQ(events.errors.size(), 2);
    // The walked path is reported without its leading "/". The second text names the item by its
    // Caption, which item 12 lacks, hence "".
    EXPECT_EQ(events.errors[0], "filepath is invalid: " + gone.mid(1));
    EXPECT_EQ(events.errors[1], "Unable to resolve the file path for \"\". Path=" + gone);
    EXPECT_EQ(reader.ItemThumbnail(items->Value("12").dictionary()).isNull(), true);
    // The name is empty here, hence two spaces in the text.
    EXPECT_EQ(reader.ErrorMessage(), "No ThumbPath tag for  (ItemThumbnail)");

    // Item keys are texts; a negative id is looked up by its digits; a wrong type is no path.
    ASSERT_TRUE(reader.Item(11));
    // Master Image List keys are texts, so id -5 is looked up as "-5".
    const DictionaryPtr negative = reader.Item(-5);
    ASSERT_TRUE(negative);
    EXPECT_TRUE(reader.ItemFile(negative).isNull());
    EXPECT_TRUE(reader.ErrorMessage().startsWith("Unable to resolve the file path for \"Negative\""));
    EXPECT_FALSE(reader.Item(3));
    EXPECT_EQ(reader.ErrorMessage(), "No item with the ID 3 in the Master Image List (iTem).");

    // A second read empties the data at once.
    reader.ReadiPhotoLibrary(FolderItem(lib.albumData));
    EXPECT_EQ(reader.Status(), iPhotoClass::kReading);
    EXPECT_FALSE(reader.AlbumList());
    EXPECT_TRUE(reader.Library.isNull());
    waitForRead(reader);
    EXPECT_EQ(reader.Status(), iPhotoClass::kRead);
}

TEST(iPhotoClass, EveryFailedReadEndsWithItsTextStatusAndFinish)
{
    TempHome home;
    const QString garbage = home.file("garbage.xml"), array = home.file("array.xml"), other = home.file("other.xml"),
                  wrongType = home.file("wrong type.xml");
    writeFileBytes(garbage, "<plist><dict><key>a</key>");
    writeFileBytes(array, "<plist version=\"1.0\"><array/></plist>");
    writeFileBytes(other, plist("<key>Name</key><string>preferences</string>"));
    writeFileBytes(wrongType, plist("<key>List Of Albums</key><string>none</string>"));
    const QString loadError = "An Error occured while reading the Album Data from the iPhoto Library: ";
    const QString notALibrary = "The specified iPhoto Library (%1) doesn't appear to be an iPhoto Library.";
    struct Case {
        const char *name;
        QString file;
        int status;
        QString text;
    };
    // Each case must end with its text both in ErrorMessage and as a single ErrorOccured signal,
    // one finish, no library and no albums.
    const Case cases[] = {
        {"no library anywhere", QString(), iPhotoClass::kReading,
         "No iPhoto Library specified and I cannot find one in the users area."},
        {"missing file", home.file("nothing.xml"), iPhotoClass::kReading,
         "No iPhoto Library specified and I cannot find one in the users area."},
        {"not XML", garbage, iPhotoClass::kFailed, loadError + garbage},
        {"plist of an array", array, iPhotoClass::kFailed, loadError + array},
        {"another property list", other, iPhotoClass::kFailed, notALibrary.arg(FolderItem(other).shellPath())},
        {"album list of the wrong type", wrongType, iPhotoClass::kFailed, notALibrary.arg(FolderItem(wrongType).shellPath())},
    };
    for (const Case &c : cases) {
        iPhotoClass reader;
        Recorder events(reader);
        reader.ReadiPhotoLibrary(c.file.isEmpty() ? FolderItem() : FolderItem(c.file));
        waitForRead(reader);
        EXPECT_EQ(reader.Status(), c.status) << c.name;
        EXPECT_EQ(reader.ErrorMessage(), c.text) << c.name;
        EXPECT_EQ(events.errors, QStringList{c.text}) << c.name;
        EXPECT_EQ(events.finished, 1) << c.name;
        EXPECT_TRUE(reader.Library.isNull()) << c.name;
        EXPECT_FALSE(reader.HasLibraryBeenUpdated()) << c.name;
        EXPECT_FALSE(reader.Album(1)) << c.name;
        // Even after a failed read, AlbumItems with a null album gives an empty dictionary rather
        // than null.
        EXPECT_EQ(reader.AlbumItems(nullptr)->Count(), 0) << c.name;
    }
}

TEST(iPhotoClass, TheRecentLibrariesSettingNamesTheFile)
{
    Library lib;
    const QString elsewhere = lib.home.file("Elsewhere/AlbumData.xml");
    QDir().mkpath(lib.home.file("Elsewhere"));
    QFile::copy(lib.albumData, elsewhere);
    // The setting lists file URLs; the first is chosen even though the second also exists.
    ASSERT_TRUE(CFPreferences::SetAppValue(iPhotoClass::kRecentDatabasesKey,
                                           QStringList{QUrl::fromLocalFile(elsewhere).toString(), lib.albumData},
                                           iPhotoClass::kPreferencesDomain));
    EXPECT_EQ(iPhotoClass::UsersiPhotoLibrary().absolutePath(), elsewhere);

    // An empty list names no library.
    CFPreferences::SetAppValue(iPhotoClass::kRecentDatabasesKey, QStringList{}, iPhotoClass::kPreferencesDomain);
    EXPECT_TRUE(iPhotoClass::UsersiPhotoLibrary().isNull()) << "an empty list names no library";
    // With the value cleared, the library falls back to the usual place under the home folder.
    CFPreferences::SetAppValue(iPhotoClass::kRecentDatabasesKey, QVariant(), iPhotoClass::kPreferencesDomain);
    EXPECT_EQ(iPhotoClass::UsersiPhotoLibrary().absolutePath(), lib.albumData);
}

TEST(iPhotoClass, PathsAreWalkedLiterally)
{
    TempHome home;
    QDir().mkpath(home.file("a/b"));
    writeFileBytes(home.file("a/b/c.jpg"), "x");
    iPhotoClass reader;
    struct Case {
        QString path;
        bool found;
    };
    const QString base = home.path();
    // Components are not normalised: "..", "." and empty components fail, as do a trailing slash
    // and an empty path.
    const Case cases[] = {
        {base + "/a/b/c.jpg", true},
        {base.mid(1) + "/a/b/c.jpg", true},          // no leading "/": from the root all the same
        {base + "/a/../a/b/c.jpg", false},
        {base + "/a/./b/c.jpg", false},
        {base + "//a/b/c.jpg", false},
        {base + "/a/b/", false},
        {"", false},
        {base + "/a/b/missing.jpg", false},
    };
    for (const Case &c : cases) {
        const FolderItem item = reader.UnixPathtofolderitem(c.path);
        EXPECT_EQ(!item.isNull(), c.found) << c.path.toStdString();
        if (!c.found) {
            // The error text drops a single leading "/" from the path as given.
            const QString walked = c.path.startsWith('/') ? c.path.mid(1) : c.path;
            EXPECT_EQ(reader.ErrorMessage(), "filepath is invalid: " + walked) << c.path.toStdString();
        }
    }
}

TEST(iPhotoClass, ALargeAlbumFileIsReadOffTheCallersThread)
{
    TempHome home;
    const QString file = home.file("AlbumData.xml");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Keeps the prologue but drops the closing "</dict></plist>", so keys can be added inside the
    // top dictionary.
    out.write(plist({}).left(plist({}).indexOf("</dict></plist>")));
    out.write("<key>List Of Albums</key><array><dict><key>AlbumId</key><integer>1</integer><key>KeyList</key><array>"
              "<string>1</string></array></dict></array>\n<key>Master Image List</key><dict>\n");
    int items = 0;
    // Items are appended until the file passes 50 × 1024 × 1024 = 52428800 bytes; items ends as
    // the highest id written.
    while (out.size() < 50ll * 1024 * 1024) {
        const QByteArray n = QByteArray::number(++items);
        out.write("<key>" + n + "</key><dict><key>Caption</key><string>Picture " + n
                  + "</string><key>ImagePath</key><string>/Users/someone/Pictures/iPhoto Library/Originals/2006/"
                    "Roll 1/IMG_" + n + ".JPG</string><key>Rating</key><integer>3</integer></dict>\n");
    }
    // Closes the Master Image List, the top dictionary and the plist.
    out.write("</dict></dict></plist>\n");
    out.close();

    iPhotoClass reader;
    Recorder events(reader);
    reader.ReadiPhotoLibrary(FolderItem(file));
    EXPECT_EQ(reader.Status(), iPhotoClass::kReading);
    // A read done on the calling thread would already have finished here.
    EXPECT_TRUE(reader.isReading() || events.finished == 0);
    waitForRead(reader);
    ASSERT_EQ(reader.Status(), iPhotoClass::kRead) << reader.ErrorMessage().toStdString();
    EXPECT_EQ(reader.ItemList()->Count(), items);
    // Album 1's only key is "1", the first item written.
    EXPECT_EQ(reader.AlbumItems(reader.Album(1))->Count(), 1);

    // A reader that goes away during a read stops the load instead of waiting it out.
    auto leaving = std::make_unique<iPhotoClass>();
    leaving->ReadiPhotoLibrary(FolderItem(file));
    // Only that destruction returns is checked; nothing else is asserted.
    leaving.reset();
}

} // namespace

namespace {

TEST(AlbumDataReader, ADocumentTypeDeclaringEntitiesIsRefused)
{
    QTemporaryDir dir;
    // Both texts have a document type; only the second declares an entity in it.
    const struct {
        const char *what;
        QByteArray text;
        bool read;
    } cases[] = {
        {"plain document type", plist("<key>a</key><string>b</string>"), true},
        {"entity declared",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY e \"xyz\">]>"
         "<plist version=\"1.0\"><dict><key>a</key><string>&e;</string></dict></plist>",
         false},
    };
    for (const auto &c : cases) {
        // Each case is written to a file named after it.
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        ASSERT_TRUE(writeFileBytes(path, c.text));
        Dictionary d;
        // A refused document also leaves the dictionary without "a", so the value is an empty
        // text.
        EXPECT_EQ(AlbumDataReader::load(d, FolderItem(path)), c.read) << c.what;
        EXPECT_EQ(d.Value("a").toString(), c.read ? QStringLiteral("b") : QString()) << c.what;
    }
}

} // namespace
