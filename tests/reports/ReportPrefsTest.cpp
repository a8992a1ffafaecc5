#include "reports/ReportPrefs.h"

#include "TestSupport.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

const QString kFolder = "TobinVessler";
const QString kName = "ErrorReporter";

QByteArray workedExample()
{
    return QByteArray("TVBPF\x01\x00", 7) + QByteArray("\x00\x0C", 2) + "TobinVessler" + QByteArray("\x00\x0D", 2)
           + "ErrorReporter" + QByteArray("\x00\x01", 2) + QByteArray("\x08\x00\x05", 3) + "Width"
           + QByteArray("\x02\x00\x00\x01\xF4", 5);
}

} // namespace

TEST(ReportPrefs, WorkedExampleIsWrittenByteForByte)
{
    TempHome home;
    PrefsDictionary prefs;
    prefs.set("Width", 500);
    EXPECT_EQ(ReportPrefs::encode(prefs, kFolder, kName), workedExample());

    ASSERT_TRUE(ReportPrefs::SavePrefs(prefs, kFolder, kName));
    const QString path = home.file(".config/Glimmerlay/TobinVessler/ErrorReporter.prefs");
    EXPECT_EQ(ReportPrefs::filePath(kFolder, kName), path);
    EXPECT_EQ(readFileBytes(path), workedExample());
    // Nothing but the file is left in its folder.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"ErrorReporter.prefs"});

    // A smaller dictionary over it leaves nothing of the old file behind.
    ASSERT_TRUE(ReportPrefs::SavePrefs(PrefsDictionary(), kFolder, kName));
    EXPECT_EQ(readFileBytes(path), workedExample().left(13 + 12 + 13 - 2) + QByteArray("\x00\x00", 2));
}

TEST(ReportPrefs, EveryKindComesBackWithItsValue)
{
    PrefsDictionary prefs;
    prefs.set("UserName", QString::fromUtf8("Zoë Ångström ✓"));
    prefs.set("Width", -7);
    prefs.set("Big", qlonglong(-1));
    prefs.set("Ratio", 0.125);
    prefs.set("When", QDateTime(QDate(2009, 5, 9), QTime(12, 16, 25), QTimeZone::utc()));
    prefs.set("Flag", true);
    prefs.set("Tint", QColor(1, 128, 255));
    prefs.set("width", 640);   // the same key: replaces the value, keeps the place

    const PrefsDictionary back = ReportPrefs::decode(ReportPrefs::encode(prefs, kFolder, kName), kFolder, kName);
    ASSERT_EQ(back.count(), 7);
    EXPECT_EQ(back.value("username").toString(), QString::fromUtf8("Zoë Ångström ✓"));
    EXPECT_EQ(back.value("WIDTH").toInt(), 640);
    EXPECT_EQ(back.value("Big").typeId(), QMetaType::ULongLong);
    EXPECT_EQ(back.value("Big").toULongLong(), ~0ull);
    EXPECT_EQ(back.value("Ratio").toDouble(), 0.125);
    EXPECT_EQ(back.value("When").toDateTime(), prefs.value("When").toDateTime());
    EXPECT_TRUE(back.value("Flag").toBool());
    EXPECT_EQ(back.value("Tint").value<QColor>(), QColor(1, 128, 255));
    EXPECT_TRUE(ReportPrefs::encode(prefs, kFolder, kName).contains(QByteArray("\x10\x01\x80\xFF", 4)));
}

TEST(ReportPrefs, ForeignDamagedAndOtherFilesGiveNothing)
{
    const QByteArray good = workedExample();
    QByteArray lowerMagic = good;
    lowerMagic.replace(0, 5, "tvbpf");
    QByteArray wrongVersion = good;
    wrongVersion[6] = 1;
    const struct {
        QByteArray bytes;
        QString folder, name;
        int count;
    } cases[] = {
        {good, kFolder, kName, 1},
        {lowerMagic, kFolder, kName, 1},
        {good, "tobinvessler", "ERRORREPORTER", 1},
        {wrongVersion, kFolder, kName, 0},
        {good, kFolder, "Other", 0},
        {good, "Other", kName, 0},
        {good.left(good.size() - 1), kFolder, kName, 0},
        {good.left(3), kFolder, kName, 0},
        {QByteArray(), kFolder, kName, 0},
        // An entry count far beyond the items that are there.
        {good.left(36) + QByteArray("\xFF\xFF", 2) + good.mid(38), kFolder, kName, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportPrefs::decode(c.bytes, c.folder, c.name).count(), c.count) << c.bytes.toHex().constData();
}

TEST(ReportPrefs, LongStringsAreCutAtACharacterAndTheFileStaysReadable)
{
    PrefsDictionary prefs;
    const QString longText = QString(40000, QChar(0x00E9));   // two bytes each in UTF-8
    prefs.set("UserName", longText);
    prefs.set("Width", 500);
    const PrefsDictionary back = ReportPrefs::decode(ReportPrefs::encode(prefs, kFolder, kName), kFolder, kName);
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.value("UserName").toString(), longText.left(32767));
    EXPECT_EQ(back.value("Width").toInt(), 500);
}

TEST(ReportPrefs, LoadingCreatesTheFolderAndReadsWhatWasSaved)
{
    TempHome home;
    EXPECT_EQ(ReportPrefs::LoadPrefs(kFolder, kName).count(), 0);
    EXPECT_TRUE(QFileInfo(home.file(".config/Glimmerlay/TobinVessler")).isDir());

    PrefsDictionary prefs;
    prefs.set("GeneratorID", "ABC");
    ASSERT_TRUE(ReportPrefs::SavePrefs(prefs, kFolder, kName));
    EXPECT_EQ(ReportPrefs::LoadPrefs(kFolder, kName).value("generatorid").toString(), "ABC");

    // A plain file where the folder belongs: the save fails with a reason, nothing is read.
    TempHome other;
    QDir().mkpath(other.file(".config/Glimmerlay"));
    writeFileBytes(other.file(".config/Glimmerlay/TobinVessler"), "x");
    QString error;
    EXPECT_FALSE(ReportPrefs::SavePrefs(prefs, kFolder, kName, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReportPrefs::LoadPrefs(kFolder, kName).count(), 0);
    EXPECT_EQ(ReportPrefs::SaveErrorMessage(kName),
              "ErrorReporter Preferences Error\r\rUnable to create/access the prefernces file ErrorReporter.prefs");
}
