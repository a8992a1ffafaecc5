#include "JPEGFixtures.h"

#include "metadata/jpeg/JPEGMetaData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace fixture;

namespace {

// The three datasets every record starts with: envelope version 4, UTF-8, application version 2.
const QByteArray kRecordStart = dataset(1, 0, QByteArray("\0\4", 2)) + dataset(1, 90, QByteArray("\x1B%G"))
                              + dataset(2, 0, QByteArray("\0\2", 2));

QByteArray iptcSegment(const QByteArray &otherResourcesBefore, const QByteArray &record2,
                       const QByteArray &otherResourcesAfter = {})
{
    return photoshopAPP13(otherResourcesBefore + resource(0x0404, kRecordStart + record2) + otherResourcesAfter);
}

struct WriteResult {
    bool ok;
    QByteArray raw;
    QByteArray file;
    QString error;
};

WriteResult writeInto(const QByteArray &original, const IPTCDictionary &values)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "a.jpg", original);
    JPEGMetaData meta;
    meta.File = path;
    meta.IPTCData = values;
    const bool ok = meta.WriteIPTC();
    return {ok, meta.RawIPTC, readAll(path), meta.ErrorMessage};
}

} // namespace

TEST(WriteIPTC, EmptyValuesGiveTheFixedRecordInOneSegment)
{
    const WriteResult r = writeInto(jpeg({jfifAPP0()}), {});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray expected = QByteArray("\xFF\xED\x00\x32" "Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\0\x16", 30)
                              + kRecordStart;
    EXPECT_EQ(r.raw.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(r.file, jpeg({jfifAPP0(), expected}));
}

TEST(WriteIPTC, ValuesBecomeDatasets)
{
    const QString caption2000 = QString(2000, u'c');
    struct Case {
        const char *what;
        IPTCDictionary values;
        QByteArray record2;
    };
    const QString euros = QString(11, QChar(0x20AC));  // 33 bytes in UTF-8
    const Case cases[] = {
        {"a keyword per line", {{"25", "a\rb"}}, dataset(2, 25, "a") + dataset(2, 25, "b")},
        {"any line break, empty lines dropped", {{"25", "sea\nboat\r\n\r\nsky"}},
         dataset(2, 25, "sea") + dataset(2, 25, "boat") + dataset(2, 25, "sky")},
        {"leading zeros in a key", {{"080", "Ann"}}, dataset(2, 80, "Ann")},
        {"a caption keeps its lines in one dataset", {{"120", "one\rtwo"}}, dataset(2, 120, "one\rtwo")},
        {"ascending dataset order", {{"120", "c"}, {"25", "k"}, {"5", "n"}},
         dataset(2, 5, "n") + dataset(2, 25, "k") + dataset(2, 120, "c")},
        {"an empty value gives no dataset", {{"5", ""}}, {}},
        {"the record version is ours", {{"0", "zz"}}, {}},
        {"a 2000-byte caption is whole", {{"120", caption2000}}, dataset(2, 120, caption2000.toUtf8())},
        {"a longer caption is cut to 2000", {{"120", caption2000 + "dd"}}, dataset(2, 120, caption2000.toUtf8())},
        {"an object name is cut to 64", {{"5", QString(70, u'x')}}, dataset(2, 5, QByteArray(64, 'x'))},
        {"a city of 32 bytes is whole", {{"90", QString(32, u'y')}}, dataset(2, 90, QByteArray(32, 'y'))},
        {"text is UTF-8", {{"25", QString::fromUtf8("Été\rZürich")}},
         dataset(2, 25, "\xC3\x89t\xC3\xA9") + dataset(2, 25, "Z\xC3\xBCrich")},
        {"a cut never splits a character", {{"90", euros}}, dataset(2, 90, QString(10, QChar(0x20AC)).toUtf8())},
        {"a dataset outside the standard is not cut", {{"221", QString(300, u'p')}},
         dataset(2, 221, QByteArray(300, 'p'))},
    };
    for (const Case &c : cases) {
        const WriteResult r = writeInto(jpeg({}), c.values);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(r.file, jpeg({iptcSegment({}, c.record2)})) << c.what;
    }
}

TEST(WriteIPTC, PlacesOneSegmentAndKeepsTheOtherResources)
{
    const IPTCDictionary values{{"5", "Harbour"}};
    const QByteArray record2 = dataset(2, 5, "Harbour");
    const QByteArray app1 = segment(0xE1, QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\0", 16));
    const QByteArray oldIPTC = kRecordStart + dataset(2, 5, "Old name") + dataset(2, 25, "old");
    const QByteArray merged = record2 + dataset(2, 25, "old");   // the old record's other dataset stays
    const QByteArray res03ED = resource(0x03ED, QByteArray(16, '\x02'));
    const QByteArray resOdd = resource(0x0411, "abc");
    const QByteArray adobeCM = segment(0xED, "Adobe_CM\0\1");
    struct Case {
        const char *what;
        QByteArray before, after;
    };
    const Case cases[] = {
        {"after APP0", jpeg({jfifAPP0(), app1}), jpeg({jfifAPP0(), iptcSegment({}, record2), app1})},
        {"right after the start of image when APP1 comes first", jpeg({app1}),
         jpeg({iptcSegment({}, record2), app1})},
        {"in place of the old segment, other resources kept",
         jpeg({jfifAPP0(), app1, photoshopAPP13(resource(0x0404, oldIPTC) + res03ED + resOdd)}),
         jpeg({jfifAPP0(), app1, iptcSegment({}, merged, res03ED + resOdd)})},
        {"the IPTC resource keeps its place among the others",
         jpeg({photoshopAPP13(res03ED + resource(0x0404, oldIPTC)), app1}),
         jpeg({iptcSegment(res03ED, merged), app1})},
        {"a segment without an IPTC resource gains one",
         jpeg({jfifAPP0(), photoshopAPP13(res03ED)}), jpeg({jfifAPP0(), iptcSegment({}, record2, res03ED)})},
        {"several segments become one, copies kept once",
         jpeg({jfifAPP0(), photoshopAPP13(resource(0x0404, oldIPTC) + res03ED), app1,
               photoshopAPP13(resource(0x0404, oldIPTC) + res03ED + resOdd)}),
         jpeg({jfifAPP0(), iptcSegment({}, merged, res03ED + resOdd), app1})},
        {"the old segment is the last thing in the file", jpeg({jfifAPP0(), photoshopAPP13(resource(0x0404, oldIPTC))}, {}),
         jpeg({jfifAPP0(), iptcSegment({}, merged)}, {})},
        {"an APP13 of another kind stays", jpeg({adobeCM}), jpeg({iptcSegment({}, record2), adobeCM})},
    };
    for (const Case &c : cases) {
        const WriteResult r = writeInto(c.before, values);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(r.file.toHex(' '), c.after.toHex(' ')) << c.what;
    }
}

TEST(WriteIPTC, SecondCallLeavesTheFileAsTheFirst)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "a.jpg", jpeg({jfifAPP0(), photoshopAPP13(resource(0x03ED, "xy"))}));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const auto permissions = QFileInfo(path).permissions();
    JPEGMetaData meta;
    meta.File = path;
    meta.IPTCData = IPTCDictionary{{"25", "sea\rboat"}, {"120", "Caption"}};
    ASSERT_TRUE(meta.WriteIPTC());
    const QByteArray once = readAll(path);
    ASSERT_TRUE(meta.WriteIPTC());
    EXPECT_EQ(readAll(path), once);
    EXPECT_EQ(QFileInfo(path).permissions(), permissions) << "the rewrite keeps the file's permissions";
}

TEST(WriteIPTC, FailuresAreReportedAndLeaveTheFileAlone)
{
    const QByteArray good = jpeg({jfifAPP0()});
    struct Case {
        const char *what;
        QByteArray file;          // empty: no file at all
        std::optional<IPTCDictionary> values;
        bool setFile = true;
    };
    const Case cases[] = {
        {"no values given", good, std::nullopt},
        {"no file set", good, IPTCDictionary{{"5", "x"}}, false},
        {"the file is missing", {}, IPTCDictionary{{"5", "x"}}},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1A\n rest", 13), IPTCDictionary{{"5", "x"}}},
        {"a segment running past the end", QByteArray("\xFF\xD8\xFF\xE1\x10\x00Exif", 10),
         IPTCDictionary{{"5", "x"}}},
        {"garbage between segments", QByteArray("\xFF\xD8\x00\x00\xFF\xDB", 6), IPTCDictionary{{"5", "x"}}},
        {"a key that is not a dataset", good, IPTCDictionary{{"abc", "x"}}},
        {"a dataset number above 255", good, IPTCDictionary{{"300", "x"}}},
        {"a value no dataset can hold", good, IPTCDictionary{{"221", QString(40000, u'v')}}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = c.file.isEmpty() ? dir.filePath("missing.jpg") : writeFile(dir, "a.jpg", c.file);
        JPEGMetaData meta;
        if (c.setFile)
            meta.File = path;
        meta.IPTCData = c.values;
        EXPECT_FALSE(meta.WriteIPTC()) << c.what;
        EXPECT_FALSE(meta.ErrorMessage.isEmpty()) << c.what;
        EXPECT_EQ(readAll(path), c.file) << c.what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.file.isEmpty() ? 0 : 1)
            << c.what << ": no temporary file left";
    }
}

TEST(WriteIPTC, ReadOnlyFileIsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    QTemporaryDir dir;
    const QByteArray original = jpeg({jfifAPP0()});
    const QString path = writeFile(dir, "a.jpg", original);
    QFile::setPermissions(path, QFile::ReadOwner);
    JPEGMetaData meta(path);
    meta.IPTCData = IPTCDictionary{{"5", "x"}};
    EXPECT_FALSE(meta.WriteIPTC());
    EXPECT_EQ(meta.ErrorMessage, "Not permitted to write to file \"a.jpg\"");
    EXPECT_EQ(readAll(path), original);
}

// The user's fields go into the source's own record: every dataset they do not
// name travels byte for byte, whatever its length or record.
TEST(WriteIPTC, SourceDatasetsTheUserDidNotSetStay)
{
    const QByteArray destination = dataset(1, 5, "Europe");
    const QByteArray category = dataset(2, 15, "Landscape");            // longer than the standard's 3
    const QByteArray program = dataset(2, 65, QByteArray(40, 'p'));     // longer than 32
    const QByteArray time = dataset(2, 60, "13:59:26.054-06:00");       // longer than 11
    const QByteArray emptyKeyword = dataset(2, 25, "");
    const QByteArray extended = QByteArray("\x1C\x02\x78\x80\x04\x00\x00\x00\x03" "cap", 12);
    const QByteArray version = dataset(2, 0, QByteArray("\0\2", 2));
    const QByteArray utf8 = dataset(1, 90, "\x1B%G");
    const QByteArray damagedSet = QByteArray("\x1C\x01\x5A\x00\x05\x1B%G", 8);
    const QByteArray urgency = dataset(2, 10, "5");
    struct Case {
        const char *what;
        QByteArray source;
        IPTCDictionary values;
        QByteArray expected;
    };
    const Case cases[] = {
        {"only the user's datasets change, in place and in order",
         destination + utf8 + version + dataset(2, 5, "Old") + category + emptyKeyword + time + program
             + dataset(2, 80, "Ann") + dataset(2, 80, "Bob") + extended + emptyKeyword,
         {{"80", "Zoë"}, {"5", ""}, {"20", "Extra"}},
         destination + utf8 + version + dataset(2, 5, "Old") + category + dataset(2, 20, "Extra") + emptyKeyword
             + time + program + dataset(2, 80, "Zo\xC3\xAB") + extended + emptyKeyword},
        {"a Latin-1 record gets Latin-1 text and no declaration",
         version + dataset(2, 90, "Z\xFCrich"), {{"80", "Zoë"}},
         version + dataset(2, 80, "Zo\xEB") + dataset(2, 90, "Z\xFCrich")},
        {"an undeclared ASCII record is declared UTF-8 for non-ASCII text",
         destination + version + category, {{"80", "Zoë"}},
         destination + utf8 + version + category + dataset(2, 80, "Zo\xC3\xAB")},
        {"ASCII text needs no declaration", version + category, {{"80", "Ann"}},
         version + category + dataset(2, 80, "Ann")},
        {"a record without record 2 gains its version", destination, {{"80", "Ann"}},
         destination + version + dataset(2, 80, "Ann")},
        {"the user's text is cut to the standard", version, {{"15", "Landscape"}}, version + dataset(2, 15, "Lan")},
        {"padding after the datasets is dropped", version + category + QByteArray(1, '\0'), {{"80", "Ann"}},
         version + category + dataset(2, 80, "Ann")},
        // A character set whose length swallows the first two bytes of the next header.
        {"datasets after a damaged length travel too",
         destination + damagedSet + version + urgency + category + dataset(2, 25, "kw") + dataset(2, 120, "cap"),
         {{"80", "Ann"}},
         destination + damagedSet + version.left(2) + urgency + category + dataset(2, 25, "kw") + dataset(2, 80, "Ann")
             + dataset(2, 120, "cap")},
    };
    for (const Case &c : cases) {
        const QByteArray before = jpeg({jfifAPP0(), photoshopAPP13(resource(0x0404, c.source))});
        const WriteResult r = writeInto(before, c.values);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(r.file.toHex(' ').toStdString(), jpeg({jfifAPP0(), photoshopAPP13(resource(0x0404, c.expected))}).toHex(' ').toStdString())
            << c.what;
    }
}

// A second record keeps its own datasets but no old value of a field the user set;
// the digest resource follows the new record.
TEST(WriteIPTC, FurtherRecordsAndTheDigestFollowTheUser)
{
    const QByteArray first = dataset(2, 0, QByteArray("\0\2", 2)) + dataset(2, 80, "Old") + dataset(2, 110, "one");
    const QByteArray second = dataset(2, 0, QByteArray("\0\2", 2)) + dataset(2, 80, "Older") + dataset(2, 110, "two");
    const QByteArray digest = resource(0x0425, QByteArray(16, '\x11'));
    const WriteResult r = writeInto(jpeg({photoshopAPP13(resource(0x0404, first) + digest),
                                          photoshopAPP13(resource(0x0404, second))}),
                                    {{"80", "Ann"}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray newFirst = dataset(2, 0, QByteArray("\0\2", 2)) + dataset(2, 80, "Ann") + dataset(2, 110, "one");
    const QByteArray newSecond = dataset(2, 0, QByteArray("\0\2", 2)) + dataset(2, 110, "two");
    const QByteArray md5 = QCryptographicHash::hash(newFirst, QCryptographicHash::Md5);
    EXPECT_EQ(r.file.toHex(' ').toStdString(),
              jpeg({photoshopAPP13(resource(0x0404, newFirst) + resource(0x0425, md5) + resource(0x0404, newSecond))})
                  .toHex(' ').toStdString());
}

// Resources that continue from one APP13 segment into the next are read as one
// run and written back whole, in as many segments as they need.
TEST(WriteIPTC, ResourcesSplitOverSegmentsAreJoined)
{
    const QByteArray record = dataset(2, 0, QByteArray("\0\2", 2)) + dataset(2, 80, "Old") + dataset(2, 15, "Landscape");
    QByteArray path(70000, '\0');
    for (int i = 0; i < path.size(); ++i)
        path[i] = char(i * 7);
    const QByteArray run = resource(0x0404, record) + resource(0x07D0, path) + resource(0x0BB7, "Path 1");
    const qsizetype cut = 40000;   // inside the clipping path
    const QByteArray before = jpeg({jfifAPP0(), photoshopAPP13(run.left(cut)), photoshopAPP13(run.mid(cut))});
    const WriteResult r = writeInto(before, {{"80", "Ann"}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    const QByteArray newRecord = dataset(2, 0, QByteArray("\0\2", 2)) + dataset(2, 80, "Ann") + dataset(2, 15, "Landscape");
    const QByteArray newRun = resource(0x0404, newRecord) + resource(0x07D0, path) + resource(0x0BB7, "Path 1");
    const qsizetype room = 65533 - 14;
    EXPECT_EQ(r.file.toHex(' ').toStdString(),
              jpeg({jfifAPP0(), photoshopAPP13(newRun.left(room)), photoshopAPP13(newRun.mid(room))}).toHex(' ').toStdString());
}

// A new APP13 goes behind every APP0 segment, so readers of a JFXX or CIFF APP0
// still find it where they look.
TEST(WriteIPTC, NewSegmentFollowsTheLastAPP0)
{
    const QByteArray jfxx = segment(0xE0, QByteArray("JFXX\0\x13", 6));
    const QByteArray ciff = segment(0xE0, QByteArray("\0\0\0\0CIFF", 9));
    const QByteArray app1 = segment(0xE1, "x");
    const WriteResult r = writeInto(jpeg({jfifAPP0(), jfxx, ciff, app1}), {{"80", "Ann"}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.file.toHex(' ').toStdString(), jpeg({jfifAPP0(), jfxx, ciff, iptcSegment({}, dataset(2, 80, "Ann")), app1}).toHex(' ').toStdString());
}
