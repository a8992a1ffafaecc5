#include "JPEGFixtures.h"
#include "TestSupport.h"

#include "metadata/jpeg/JPEGMetaData.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace fixture;

namespace {

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// "Légende: " is ten bytes in UTF-8: the caption is exactly the 2000 bytes dataset 120 allows.
const QString kCaption = QString::fromUtf8("Légende: ") + QString(1990, u'x');

struct Field {
    const char *dataset;
    QString value;
    const char *exiftoolName;
    const char *exiv2Key;
};

const QList<Field> &fields()
{
    static const QList<Field> f{
        {"5", "Harbour at dawn", "ObjectName", "Iptc.Application2.ObjectName"},
        {"25", QString::fromUtf8("sea\rboat\rÉté à Zürich"), "Keywords", "Iptc.Application2.Keywords"},
        {"80", QString::fromUtf8("Zoë Ångström"), "By-line", "Iptc.Application2.Byline"},
        {"116", QString::fromUtf8("© 2024 Zoë"), "CopyrightNotice", "Iptc.Application2.Copyright"},
        {"120", kCaption, "Caption-Abstract", "Iptc.Application2.Caption"},
        {"90", QString::fromUtf8("Zürich"), "City", "Iptc.Application2.City"},
        {"101", "Schweiz", "Country-PrimaryLocationName", "Iptc.Application2.CountryName"},
    };
    return f;
}

IPTCDictionary userValues()
{
    IPTCDictionary values;
    for (const Field &f : fields())
        values.insert(f.dataset, f.value);
    values.insert("55", "20080507");
    return values;
}

// exiv2's view of a file's header: (address, marker name) for each segment.
QList<QPair<qsizetype, QString>> structure(const QString &path)
{
    QList<QPair<qsizetype, QString>> segments;
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+) \\| 0x[0-9a-f]{4} (\\w+)"));
    for (const QByteArray &l : run("exiv2", {"-pS", path}).split('\n')) {
        const auto m = line.match(QString::fromUtf8(l));
        if (m.hasMatch())
            segments.append({m.captured(1).toLongLong(), m.captured(2)});
    }
    return segments;
}

qsizetype firstDQT(const QString &path)
{
    for (const auto &[address, name] : structure(path))
        if (name == "DQT")
            return address;
    return -1;
}

// exiv2 -pi: each dataset's values in file order.
QMap<QString, QStringList> exiv2Datasets(const QString &path)
{
    QMap<QString, QStringList> values;
    static const QRegularExpression line(QStringLiteral("^(\\S+)\\s+\\S+\\s+\\d+\\s+(.*)$"));
    for (const QByteArray &l : run("exiv2", {"-pi", path}).split('\n')) {
        const auto m = line.match(QString::fromUtf8(l));
        if (m.hasMatch())
            values[m.captured(1)].append(m.captured(2));
    }
    return values;
}

QJsonObject exiftool(const QString &path, const QString &group)
{
    const QJsonDocument doc = QJsonDocument::fromJson(run("exiftool", {"-j", "-" + group + ":all", path}));
    QJsonObject object = doc.array().first().toObject();
    object.remove("SourceFile");
    return object;
}

QStringList photos()
{
    QStringList files;
    for (const QString &name : QDir(testDataPath("photos/iptc")).entryList({"*.jpg"}, QDir::Files, QDir::Name))
        files.append(testDataPath("photos/iptc/" + name));
    files += {testDataPath("photos/cameras/Canon_40D.jpg"), testDataPath("photos/cameras/Nikon_D70.jpg")};
    return files;
}

} // namespace

// The user's IPTC fields written into real photos read back the same in two other
// readers and in ours, beside every dataset of the source they do not name; one
// APP13 results; the image data is untouched; the digest stays current.
TEST(WriteIPTCRealPhotos, ReadBackByOtherReaders)
{
    if (!haveTool("exiftool") || !haveTool("exiv2"))
        GTEST_SKIP() << "exiftool and exiv2 are needed";
    for (const QString &source : photos()) {
        SCOPED_TRACE(source.toStdString());
        QTemporaryDir dir;
        const QByteArray original = readAll(source);
        ASSERT_FALSE(original.isEmpty());
        const QString path = writeFile(dir, "photo.jpg", original);
        QJsonObject photoshopBefore = exiftool(path, "Photoshop");
        const auto datasetsBefore = exiv2Datasets(path);
        JPEGMetaData sourceReader(path);
        ASSERT_TRUE(sourceReader.ReadIPTC());

        JPEGMetaData meta;
        meta.File = path;
        meta.IPTCData = userValues();
        ASSERT_TRUE(meta.WriteIPTC()) << meta.ErrorMessage.toStdString();

        int app13 = 0;
        for (const auto &segment : structure(path))
            app13 += segment.second == "APP13";
        EXPECT_EQ(app13, 1);
        const qsizetype dqtBefore = firstDQT(source), dqtAfter = firstDQT(path);
        ASSERT_GT(dqtBefore, 0);
        EXPECT_TRUE(readAll(path).mid(dqtAfter) == original.mid(dqtBefore)) << "image data from the first DQT on";
        QJsonObject photoshopAfter = exiftool(path, "Photoshop");
        EXPECT_EQ(photoshopAfter.contains("IPTCDigest"), photoshopBefore.contains("IPTCDigest"));
        photoshopAfter.remove("IPTCDigest");
        photoshopBefore.remove("IPTCDigest");
        EXPECT_EQ(photoshopAfter, photoshopBefore) << "other image resources kept";
        EXPECT_FALSE(run("exiftool", {"-validate", "-warning", "-a", path}).contains("IPTCDigest is not current"));

        const QJsonObject iptc = exiftool(path, "IPTC");
        const auto datasets = exiv2Datasets(path);
        for (const Field &f : fields()) {
            const QStringList expected = f.value.split('\r');
            const QJsonValue seen = iptc.value(f.exiftoolName);
            const QStringList fromExiftool = seen.isArray() ? seen.toVariant().toStringList()
                                                            : QStringList{seen.toVariant().toString()};
            EXPECT_EQ(fromExiftool, expected) << f.exiftoolName;
            EXPECT_EQ(datasets.value(f.exiv2Key), expected) << f.exiv2Key;
        }
        EXPECT_EQ(iptc.value("DateCreated").toString(), "2008:05:07");
        EXPECT_EQ(iptc.value("CodedCharacterSet").toString(), "UTF8");
        EXPECT_EQ(datasets.value("Iptc.Application2.RecordVersion"),
                  datasetsBefore.value("Iptc.Application2.RecordVersion", QStringList{"2"}));
        QStringList userKeys{"Iptc.Application2.DateCreated"};
        for (const Field &f : fields())
            userKeys.append(f.exiv2Key);
        for (auto it = datasetsBefore.cbegin(); it != datasetsBefore.cend(); ++it)
            if (!userKeys.contains(it.key()))
                EXPECT_EQ(datasets.value(it.key()), it.value()) << "the source's own " << it.key().toStdString();

        JPEGMetaData reader(path);
        ASSERT_TRUE(reader.ReadIPTC());
        IPTCDictionary expected = *sourceReader.IPTCData;
        expected.insert(userValues());
        if (!expected.contains("0"))
            expected.insert("0", QString::fromLatin1("\0\2", 2));
        EXPECT_EQ(*reader.IPTCData, expected);
        EXPECT_EQ(reader.RawIPTC, meta.RawIPTC);
    }
}

// Every photo of the shared set, broken ones included: the readers neither crash
// nor hang, and the writer either succeeds or leaves the file as it was.
TEST(JPEGMetaDataRealPhotos, HostileFilesAreSurvived)
{
    QDirIterator it(testDataPath("photos"), QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString source = it.next();
        SCOPED_TRACE(source.toStdString());
        const QByteArray original = readAll(source);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "photo.jpg", original);

        JPEGMetaData meta(path);
        meta.ReadIPTC();
        meta.JPEGComment();
        meta.ReadEXIF();
        meta.EXIFThumbnail();

        JPEGMetaData writer(path);
        writer.IPTCData = IPTCDictionary{{"25", "a\rb"}};
        if (!writer.WriteIPTC()) {
            EXPECT_FALSE(writer.ErrorMessage.isEmpty());
            EXPECT_EQ(readAll(path), original);
        }
        ++count;
    }
    EXPECT_GT(count, 30);
}
