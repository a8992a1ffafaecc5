#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"
#include "core/PartsOfQRX.h"
#include "core/konstants.h"
#include "platform/ApplicationQuit.h"
#include "platform/ScriptedDialogs.h"
#include "platform/UrlOpener.h"
#include "QtPrinters.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Alerts

TEST(StandardAlert, FillsPlaceholdersIgnoringCase)
{
    ScriptedDialogs dialogs;
    ScopedDialogService use(&dialogs);
    const QString name = GlobalApplicationSpecificProperties::ApplicationName();
    const QString developer = GlobalApplicationSpecificProperties::ApplicationDeveloperName();
    const QString publisher = GlobalApplicationSpecificProperties::ApplicationPublisherName();

    PartsOfQRX::StandardAlert("<applicationName> and <ApplicationName> by <APPLICATIONDEVELOPER>", "");
    MessageDialogRequest r = dialogs.last();
    EXPECT_EQ(r.message, name + " and " + name + " by " + developer);
    EXPECT_EQ(r.explanation, "");
    EXPECT_EQ(r.title, "");
    EXPECT_EQ(ScriptedDialogs::visibleCaptions(r), QStringList{defaultActionCaption()});
    EXPECT_TRUE(r.parentWindow.isNull());

    QObject window;
    PartsOfQRX::StandardAlert("", "<applicationName> from <ApplicationPublisher>", &window);
    r = dialogs.last();
    EXPECT_EQ(r.explanation, name + " from " + publisher);
    EXPECT_EQ(r.parentWindow.data(), &window);
}

TEST(BFMODMsgDialog, ReturnsThePressedCaptionUnchanged)
{
    ScriptedDialogs dialogs;
    ScopedDialogService use(&dialogs);
    EXPECT_EQ(PartsOfQRX::BFMODMsgDialog("T", "M", "E", "", "", "", 1), defaultActionCaption());
    dialogs.press(DialogButton::Cancel);
    EXPECT_EQ(PartsOfQRX::BFMODMsgDialog("Glimmerlay", "JPEG Quality is set low", "<applicationName>", "Proceed",
                                         "Cancel", "", 1),
              "Cancel");
    const MessageDialogRequest r = dialogs.last();
    EXPECT_EQ(r.explanation, "<applicationName>"); // no placeholders here
    EXPECT_EQ(r.icon, 1);
    EXPECT_EQ(ScriptedDialogs::visibleCaptions(r), (QStringList{"Proceed", "Cancel"}));
}

// Folders

class Folders : public ::testing::Test {
protected:
    void SetUp() override
    {
        PartsOfQRX::ResetFolderCaches();
        ApplicationQuit::reset();
        ApplicationQuit::setHandler([](int) {});
    }
    void TearDown() override
    {
        PartsOfQRX::ResetFolderCaches();
        ApplicationQuit::setHandler({});
        ApplicationQuit::reset();
    }
    TempHome home;
    ScriptedDialogs dialogs;
    ScopedDialogService useDialogs{&dialogs};
    RecordingUrlOpener opener;
    ScopedUrlOpener useOpener{&opener};
};

TEST_F(Folders, SetsFolderIsCreatedInPreferencesAndCached)
{
    const FolderItem folder = PartsOfQRX::WatermarkSetFolder();
    EXPECT_EQ(folder.absolutePath(), home.file(".config/Glimmerlay/com.brightfen.Glimmerlay.sets"));
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_FALSE(ApplicationQuit::requested());
    EXPECT_EQ(PartsOfQRX::WatermarkSetFolder(), folder);

    // Removed while running: the quit dialog, a non-zero quit, and no folder.
    QDir(folder.absolutePath()).removeRecursively();
    EXPECT_TRUE(PartsOfQRX::WatermarkSetFolder().isNull());
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().icon, 2);
    EXPECT_TRUE(ApplicationQuit::requested());
    EXPECT_NE(ApplicationQuit::exitCode(), 0);
}

TEST_F(Folders, UncreatablePreferencesIsFatalWithoutTryingDocuments)
{
    // The configuration home is a file: the folder can be named but not made.
    QFile blocker(home.file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.file("blocked")));
    EXPECT_TRUE(PartsOfQRX::WatermarkSetFolder().isNull());
    qputenv("XDG_CONFIG_HOME", saved);

    EXPECT_FALSE(QFileInfo::exists(home.file("Documents/com.brightfen.Glimmerlay.sets")));
    EXPECT_FALSE(QFileInfo::exists(home.file("Glimmerlay Sets")));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "Glimmerlay will have to quit as it is unable to access the Watermark Sets folder.");
    EXPECT_EQ(ScriptedDialogs::visibleCaptions(dialogs.last()), QStringList{defaultActionCaption()});
    EXPECT_TRUE(ApplicationQuit::requested());
    EXPECT_NE(ApplicationQuit::exitCode(), 0);
    EXPECT_TRUE(opener.opened().isEmpty());
}

TEST_F(Folders, DiskUtilityOfferLaunchesOnlyWhatExists)
{
    QDir().mkpath(home.file("Applications/Utilities"));
    QFile blocker(home.file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.file("blocked")));

    PartsOfQRX::WatermarkSetFolder(); // the program is missing: nothing is launched
    EXPECT_EQ(ScriptedDialogs::visibleCaptions(dialogs.last()), (QStringList{"Open Disk Utility", "Cancel"}));
    EXPECT_TRUE(opener.opened().isEmpty());

    QDir().mkpath(home.file("Applications/Utilities/Disk Utility.app"));
    dialogs.press(DialogButton::Cancel);
    PartsOfQRX::WatermarkSetFolder();
    EXPECT_TRUE(opener.opened().isEmpty());
    PartsOfQRX::WatermarkSetFolder(); // unscripted: the action button
    qputenv("XDG_CONFIG_HOME", saved);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened()[0].toLocalFile(), home.file("Applications/Utilities/Disk Utility.app"));
}

TEST_F(Folders, ResourcesBesideTheExecutable)
{
    const FolderItem resources = PartsOfQRX::ResourcesFolder();
    EXPECT_EQ(resources.absolutePath(), QDir(QCoreApplication::applicationDirPath()).filePath("Resources"));
    EXPECT_EQ(dialogs.count(), 0); // even when the folder is missing
    EXPECT_FALSE(ApplicationQuit::requested());
}

// Stored references and identifiers

TEST(FolderitemSave, RoundTripAndLineBreaks)
{
    EXPECT_EQ(PartsOfQRX::FolderitemSave(FolderItem()), "");
    EXPECT_TRUE(PartsOfQRX::FolderitemLoad("").isNull());

    const FolderItem item(QString::fromUtf8("/home/someone/Pictures/Été 2006/a rather long folder name/IMG_0001.jpg"));
    const QString text = PartsOfQRX::FolderitemSave(item);
    const QStringList lines = text.split('\n');
    ASSERT_GT(lines.size(), 1);
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76);
    EXPECT_LE(lines.last().size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(text.toLatin1()), item.absolutePath().toUtf8());

    QString crlf = text;
    crlf.replace("\n", "\r\n");
    QString cr = text;
    cr.replace("\n", "\r");
    for (const QString &t : {text, crlf, cr})
        EXPECT_EQ(PartsOfQRX::FolderitemLoad(t), item);
    EXPECT_TRUE(PartsOfQRX::FolderitemLoad("not base64 !!").isNull());
    EXPECT_TRUE(PartsOfQRX::FolderitemLoad(QString::fromLatin1(QByteArray("relative").toBase64())).isNull());
}

TEST(UniqueFileID, Pattern)
{
    static const QRegularExpression pattern("^[45][0-9A-F]{7}-[45][0-9A-F]{3}-[45][0-9A-F]{3}-[45][0-9A-F]{7}-[45][0-9A-F]{7}$");
    QString previous;
    for (int i = 0; i < 200; ++i) {
        const QString id = PartsOfQRX::BFModGenerateUniqueFileID();
        ASSERT_TRUE(pattern.match(id).hasMatch()) << id.toStdString();
        const QString digits = QString(id).remove('-');
        for (int p = 0; p < 32; p += 2) {
            const int pair = digits.mid(p, 2).toInt(nullptr, 16);
            EXPECT_GE(pair, 0x41);
            EXPECT_LE(pair, 0x59);
        }
        EXPECT_NE(id, previous);
        previous = id;
    }
}

// Conversions

TEST(Conversions, DatesToTextAndBack)
{
    const QDateTime may(QDate(2006, 5, 14), QTime(9, 5, 7), Qt::LocalTime);
    EXPECT_EQ(PartsOfQRX::AsString(may, false), "20060514090507");
    EXPECT_EQ(PartsOfQRX::AsString(QDateTime(QDate(2007, 1, 1), QTime(0, 0), Qt::LocalTime), false), "20070101000000");
    EXPECT_EQ(PartsOfQRX::AsString(QDateTime(), true), "");
    // "Z" means UTC, written and read.
    EXPECT_EQ(PartsOfQRX::AsString(QDateTime(QDate(2007, 1, 1), QTime(0, 0), Qt::UTC), true), "20070101T000000Z");
    EXPECT_EQ(PartsOfQRX::AsString(may, true), PartsOfQRX::AsString(may.toUTC(), true));
    EXPECT_EQ(PartsOfQRX::AsString(PartsOfQRX::AsDate(PartsOfQRX::AsString(may, true)), false), "20060514090507");
    EXPECT_EQ(PartsOfQRX::AsDate("2006-05-14T09:05:07Z"), QDateTime(QDate(2006, 5, 14), QTime(9, 5, 7), Qt::UTC));

    for (const char *text : {"2006-05-14 09:05:07", "20060514090507", "2006-05-14 09:05:07+02:00"})
        EXPECT_EQ(PartsOfQRX::AsDate(text), may) << text;
    EXPECT_EQ(PartsOfQRX::AsDate("2006-05-14"), QDateTime(QDate(2006, 5, 14), QTime(0, 0), Qt::LocalTime));
    EXPECT_TRUE(PartsOfQRX::AsDate("").isValid());
    EXPECT_TRUE(PartsOfQRX::AsDate("garbage").isValid());
    EXPECT_EQ(PartsOfQRX::BFMODCurrentDateAndTimeAsString().size(), 14);
}

TEST(Conversions, DurationsColoursVersionsSocketErrors)
{
    struct Duration {
        double ticks;
        const char *text;
    } durations[] = {
        {0, "0 seconds"},          {60, "1 second"},          {90, "2 seconds"},
        {3540, "59 seconds"},      {3570, "60 seconds"},      {3600, "1.0 minute"},
        {5400, "1.5 minutes"},     {216000, "1.0 hour"},      {225000, "1.0 hours"},
        {std::numeric_limits<double>::infinity(), "Calculating..."},
    };
    for (const Duration &d : durations)
        EXPECT_EQ(PartsOfQRX::BFModConvertDoubletoTime(d.ticks), QString(d.text)) << d.ticks;

    struct Colour {
        const char *text;
        QColor colour;
    } colours[] = {
        {"#FF8000", QColor(255, 128, 0)}, {"FF8000", QColor(255, 128, 0)}, {"#00FF00", QColor(0, 255, 0)},
        {"", QColor(0, 0, 0)},            {"#F", QColor(15, 0, 0)},        {"&hFF0000", QColor(0, 255, 0)},
        {"zz10g1", QColor(0, 16, 0)},
    };
    for (const Colour &c : colours)
        EXPECT_EQ(PartsOfQRX::AsColor(c.text), c.colour) << c.text;

    struct Version {
        int major, minor, bug;
        double value;
    } versions[] = {{3, 1, 3, 3.13}, {2, 0, 0, 2.0}, {4, 0, 0, 4.0}, {3, 10, 2, 3.102}, {3, 1, 10, 3.11}, {3, 11, 0, 3.11}};
    for (const Version &v : versions)
        EXPECT_DOUBLE_EQ(PartsOfQRX::ApplicationVersion(v.major, v.minor, v.bug), v.value);

    struct Socket {
        int code;
        const char *text;
    } sockets[] = {
        {102, "Connection closed"}, {104, "Connection closed"}, {105, "unknown error :105"},
        {-5, "unknown error :-5"},  {-3224, "Not a charcter device"},
        {64, "A Firewall has blocked the socket, please disable the firewall."},
    };
    for (const Socket &s : sockets)
        EXPECT_EQ(PartsOfQRX::BFModConvertSocketErrorToString(s.code), QString(s.text)) << s.code;
}

// Window placement

TEST(WindowPlacement, ScreensAndPositions)
{
    const QList<PartsOfQRX::ScreenArea> one{{QRect(0, 0, 1280, 800), QRect(0, 22, 1280, 778)}};
    const QList<PartsOfQRX::ScreenArea> two{{QRect(0, 0, 1280, 800), QRect(0, 22, 1280, 778)},
                                            {QRect(1280, 0, 1024, 768), QRect(1280, 0, 1024, 768)}};
    EXPECT_EQ(PartsOfQRX::WindowScreenID(QRect(1280, 100, 10, 10), two), 0); // the shared border: lower index
    EXPECT_EQ(PartsOfQRX::WindowScreenID(QRect(1281, 100, 10, 10), two), 1);
    EXPECT_EQ(PartsOfQRX::WindowScreenID(QRect(5000, 5000, 10, 10), two), 0);

    EXPECT_EQ(PartsOfQRX::WindowPlaceAccordingtoAHIG(QRect(50, 50, 600, 400), one), QPoint(340, 188));
    EXPECT_EQ(PartsOfQRX::WindowPlaceAccordingtoAHIG(QRect(50, 50, 600, 2000), one), QPoint(340, 62));
    const QList<PartsOfQRX::ScreenArea> odd{{QRect(0, 0, 1281, 800), QRect(10, 22, 1281, 778)}};
    EXPECT_EQ(PartsOfQRX::WindowPlaceAccordingtoAHIG(QRect(50, 50, 600, 400), odd).x(), 350);

    struct Case {
        QRect window;
        bool moved;
    } cases[] = {
        {QRect(100, 22, 600, 400), false},            // top on the usable edge
        {QRect(100, 21, 600, 400), true},             // one pixel above
        {QRect(100, 22 + 778 - 30, 600, 400), false}, // exactly 30 from the bottom
        {QRect(100, 22 + 778 - 29, 600, 400), true},
        {QRect(-569, 100, 600, 400), false},          // 31 pixels reach in
        {QRect(-570, 100, 600, 400), false},          // exactly 30
        {QRect(-571, 100, 600, 400), true},           // 29
        {QRect(1250, 100, 600, 400), false},
        {QRect(1251, 100, 600, 400), true},
    };
    for (const Case &c : cases) {
        const auto moved = PartsOfQRX::MakeWindowOnScreen(c.window, one);
        EXPECT_EQ(moved.has_value(), c.moved) << c.window.x() << "," << c.window.y();
        if (moved)
            EXPECT_EQ(*moved, PartsOfQRX::WindowPlaceAccordingtoAHIG(c.window, one));
    }
}

// Localised texts

TEST(Localized, TableThenEnglishAndPlaceholders)
{
    EXPECT_EQ(Localized("VolumeItem.kMediaRemote", "Remote Volume"), "Remote Volume");
    LocalizedTable::install({{"VolumeItem.kMediaRemote", "Entfernter Datenträger"}});
    EXPECT_EQ(Localized("VolumeItem.kMediaRemote", "Remote Volume"), "Entfernter Datenträger");
    EXPECT_EQ(Localized("VolumeItem.kMediaFixedDisk", "Hard Drive"), "Hard Drive");
    LocalizedTable::clear();
    EXPECT_EQ(FillPlaceholders("<A> <a> <b>", {{"<a>", "x"}, {"<B>", "<a>"}}), "x x <a>");
}

TEST(Localized, TheUserLanguagesTableComesFromResources)
{
    TempHome home;
    const QString resources = home.file("Resources");
    QDir().mkpath(resources + "/Localizations");
    writeFileBytes(resources + "/Localizations/de.json", QString::fromUtf8(R"({"konstants.kApply": "Übernehmen"})").toUtf8());
    writeFileBytes(resources + "/Localizations/fr.json", "not a table");
    struct Case {
        QStringList languages;
        QString loaded;   // file name, empty for none
        QString apply;
    };
    const Case cases[] = {
        {{"en-US", "en"}, "", "Apply"},                     // none ships for English
        {{"de-CH", "de"}, "de.json", QString::fromUtf8("Übernehmen")}, // the language without its region
        {{"fr-FR", "de-DE"}, "de.json", QString::fromUtf8("Übernehmen")}, // an unreadable table is passed over
        {{"../../de"}, "", "Apply"},                       // no paths from a language name
    };
    for (const Case &c : cases) {
        LocalizedTable::clear();
        const QString loaded = LocalizedTable::loadForLanguages(resources, c.languages);
        EXPECT_EQ(QFileInfo(loaded).fileName(), c.loaded) << c.languages.join(',').toStdString();
        EXPECT_EQ(konstants::kApply(), c.apply) << c.languages.join(',').toStdString();
    }
    LocalizedTable::clear();
}
