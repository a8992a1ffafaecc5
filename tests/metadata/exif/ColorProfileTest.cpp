#include "../tags/MetadataTestSupport.h"
#include "core/ByteReader.h"
#include "metadata/exif/ColorProfileObject.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class LogOwner : public MetaDataOwner {
public:
    QStringList lines;
    bool disabled = false;
    void AppendToStringResult(const QString &text) override
    {
        if (!disabled)
            lines << text;
    }
    QString MyFile() const override { return QString(); }
    double TIFFHeaderOffSet() const override { return 0; }
};

struct Tag {
    QByteArray signature;
    QByteArray data;
    int64_t sizeOverride = -1; // a size that reaches past the data
};

// A profile: a 128-byte header with the given fields, the tag table, then the
// tags' data one after another.
QByteArray profile(const QList<Tag> &tags, const char *device = "mntr", const char *platform = "SGI ",
                   int major = 2, int minor = 0x10)
{
    ByteWriter w(ByteOrder::Big);
    w.u32(0);
    w.append("lcms", 4);
    w.u8(uint8_t(major));
    w.u8(uint8_t(minor));
    w.u16(0);
    w.append(device, 4);
    w.append("RGB XYZ ", 8);
    for (int n : {2003, 7, 14, 9, 30, 0})
        w.u16(uint16_t(n));
    w.append("acsp", 4);
    w.append(platform, 4);
    w.pad(4);
    w.append("MAKE", 4);
    w.append("MODL", 4);
    w.pad(128 - w.size());
    w.u32(uint32_t(tags.size()));
    uint32_t offset = uint32_t(132 + 12 * tags.size());
    for (const Tag &t : tags) {
        w.append(t.signature);
        w.u32(offset);
        w.u32(uint32_t(t.sizeOverride >= 0 ? t.sizeOverride : t.data.size()));
        offset += uint32_t(t.data.size());
    }
    for (const Tag &t : tags)
        w.append(t.data);
    w.put32At(0, uint32_t(w.size()));
    return w.bytes();
}

QByteArray descTag(const QByteArray &text)
{
    ByteWriter w(ByteOrder::Big);
    w.append("desc", 4);
    w.pad(4);
    w.u32(uint32_t(text.size() + 1));
    w.append(text);
    w.pad(1);
    return w.bytes();
}

TEST(ColorProfileObject, NamesTypesAndRawData)
{
    ColorProfileObject c;
    EXPECT_EQ(c.TagName("desc"), "profileDescription");
    EXPECT_EQ(c.TagName("DESC"), "profileDescription");
    EXPECT_EQ(c.TagName("zzzz"), "unknown TagID: \"zzzz\"");
    EXPECT_EQ(c.TagType("desc"), 0);
    EXPECT_EQ(c.StringValue("desc"), "");
    c.AddData("desc", 2, descTag("sRGB"));
    EXPECT_EQ(c.TagType("desc"), 2);
    c.RawData = "whole profile";
    EXPECT_EQ(c.asRawData(), "whole profile");
}

TEST(ColorProfileObject, ValueTexts)
{
    auto withType = [](const char *type, const QByteArray &rest) { return QByteArray(type, 4) + rest; };
    ByteWriter mluc(ByteOrder::Big);
    mluc.append("mluc", 4);
    mluc.pad(16);
    mluc.u32(8);  // length of the first record
    mluc.u32(28); // its offset
    mluc.append(QByteArray("\0s\0R\0G\0B", 8));
    ByteWriter badMluc(ByteOrder::Big);
    badMluc.append("mluc", 4);
    badMluc.pad(12);
    badMluc.u32(0x7FFFFFF0);
    badMluc.u32(28);
    ByteWriter badDesc(ByteOrder::Big);
    badDesc.append("desc", 4);
    badDesc.pad(4);
    badDesc.u32(0x7FFFFFFF);
    badDesc.append("ab", 2);

    struct Case { const char *key; QByteArray value; QString text; };
    const Case cases[] = {
        {"desc", descTag("sRGB"), "sRGB"},
        {"cprt", withType("text", QByteArray(4, '\0') + QByteArray("abc\0", 4)), "abc"},
        {"cprt", withType("text", QByteArray(5, '\0')), ""},
        {"tech", withType("sig ", QByteArray(4, '\0') + "CRT "), "Cathode Ray Tube Television"},
        {"tech", withType("sig ", QByteArray(4, '\0') + "none"), ""},
        {"tech", withType("sig ", "ab"), ""},
        {"0000", QByteArray("\x02\x01\x00\x00", 4), "2.1.0.0"},
        {"dmnd", mluc.bytes(), QString::fromLatin1(QByteArray("\0s\0R\0G\0B", 8))},
        {"dmnd", badMluc.bytes(), ""},
        {"dmnd", withType("mluc", "x"), ""},
        {"desc", badDesc.bytes(), ""},
        {"rTRC", withType("curv", QByteArray(36, 'x')), QString::fromLatin1(withType("curv", QByteArray(26, 'x')))},
        {"rTRC", withType("curv", QByteArray(16, 'x')), QString::fromLatin1(withType("curv", QByteArray(16, 'x')))},
    };
    for (const Case &c : cases) {
        ColorProfileObject p;
        p.AddData(c.key, 2, c.value);
        EXPECT_EQ(p.StringValue(c.key), c.text) << c.key;
    }
}

TEST(ColorProfileObject, HeaderAndTagWalk)
{
    LogOwner log;
    ColorProfileObject c;
    c.parent = &log;
    c.RawData = profile({{"desc", descTag("Test")}, {"dmnd", descTag("Maker")}});
    c.ProcessColorProfile();
    EXPECT_EQ(c.PreferredCMMType, "lcms");
    EXPECT_DOUBLE_EQ(c.ProfileVersion, 2.1);
    EXPECT_EQ(c.ColorSpace, "RGB ");
    EXPECT_EQ(c.PCS, "XYZ ");
    EXPECT_EQ(c.ProfileDevice, "Display Device profile");
    EXPECT_EQ(c.PrimaryPlatform, "Silicon Graphics, Inc.");
    const QStringList expected = {
        "ICC Color Profile", "    Color Space: RGB ", "    Created Date: 2003-07-14 09:30:00",
        "    Max Parts: 0", "    Part Count: 0", "    PCS: XYZ ", "    Preferred CMM Type: lcms",
        "    Primary Platform: Silicon Graphics, Inc.", "    Profile Device: Display Device profile",
        "    Profile Version: 2.1", "    profileDescription = Test", "    deviceMfgDesc = Maker",
    };
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(c.StringValue("dmnd"), "[MAKE, Maker]");
    EXPECT_EQ(c.ValueCount("dmdd"), 1);

    c.ProcessColorProfile(); // adds everything again
    EXPECT_EQ(c.ValueCount("desc"), 2);

    log.lines.clear();
    log.disabled = true;
    ColorProfileObject quiet;
    quiet.parent = &log;
    quiet.RawData = profile({{"desc", descTag("Test")}});
    quiet.ProcessColorProfile();
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(quiet.Count(), 3);
}

TEST(ColorProfileObject, HeaderFieldCases)
{
    struct Case { const char *device; const char *platform; int major, minor; QString deviceText, platformText, version; };
    const Case cases[] = {
        {"mntr", "SGI ", 4, 0x20, "Display Device profile", "Silicon Graphics, Inc.", "4.2"},
        {"xxxx", "\0\0\0\0", 2, 0x00, "", "", "2.0"},
        {"PRTR", "appl", 4, 0x30, "Output Device profile", "Apple Computer, Inc.", "4.3"},
    };
    for (const Case &c : cases) {
        LogOwner log;
        ColorProfileObject p;
        p.parent = &log;
        p.RawData = profile({}, c.device, c.platform, c.major, c.minor);
        p.ProcessColorProfile();
        EXPECT_EQ(p.ProfileDevice, c.deviceText);
        EXPECT_EQ(p.PrimaryPlatform, c.platformText);
        EXPECT_EQ(log.lines.value(9), "    Profile Version: " + c.version);
        EXPECT_EQ(p.Count(), 2); // tag count 0: only the header's dmnd and dmdd
    }
}

TEST(ColorProfileObject, ShortAndMalformedProfilesStayInBounds)
{
    LogOwner log;
    ColorProfileObject tiny;
    tiny.parent = &log;
    tiny.RawData = QByteArray(128, 'x');
    tiny.ProcessColorProfile();
    EXPECT_EQ(tiny.Count(), 0);
    EXPECT_TRUE(log.lines.isEmpty());

    for (int size : {129, 130, 131, 132}) {
        ColorProfileObject p;
        p.RawData = profile({}).left(size);
        p.ProcessColorProfile();
        EXPECT_EQ(p.Count(), 2) << size;
    }

    // The second tag's data ends two bytes past the profile: the walk stops there.
    QByteArray walk = profile({{"desc", descTag("A")}, {"cprt", "xx", 4}, {"wtpt", "yy"}});
    ColorProfileObject stopped;
    stopped.RawData = walk.left(walk.size() - 2);
    stopped.ProcessColorProfile();
    EXPECT_TRUE(stopped.hasKey("desc"));
    EXPECT_FALSE(stopped.hasKey("cprt"));
    EXPECT_FALSE(stopped.hasKey("wtpt"));

    // Data ending one byte past the profile take the working copy's zero byte.
    ColorProfileObject oneOver;
    oneOver.RawData = profile({{"cprt", "xy", 3}});
    oneOver.ProcessColorProfile();
    EXPECT_EQ(oneOver.Value("cprt", 1).toBytes(), QByteArray("xy\0", 3));

    // A huge tag count with offsets far outside.
    QByteArray huge = profile({{"desc", descTag("A")}});
    ByteWriter patch(ByteOrder::Big);
    patch.append(huge);
    patch.put32At(128, 0x7FFFFFFF);
    patch.put32At(136, 0xFFFFFFF0);
    ColorProfileObject hostile;
    hostile.RawData = patch.bytes();
    hostile.ProcessColorProfile();
    EXPECT_EQ(hostile.Count(), 2);
}

// The sRGB profile that ships with Debian's free ICC profiles.
TEST(ColorProfileObject, ReadsTheSystemSRGBProfile)
{
    QFile file("/usr/share/color/icc/sRGB.icc");
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "icc-profiles-free is not installed";
    LogOwner log;
    ColorProfileObject c;
    c.parent = &log;
    c.RawData = file.readAll();
    c.ProcessColorProfile();

    // The header as an independent ICC reader reports it for the same file.
    EXPECT_EQ(c.PreferredCMMType, "lcms");                 // ProfileCMMType
    EXPECT_EQ(c.ProfileVersion, 2.3);                      // ProfileVersion 2.3.0
    EXPECT_EQ(c.ProfileDevice, "Display Device profile");  // ProfileClass mntr
    EXPECT_EQ(c.ColorSpace, "RGB ");                       // ColorSpaceData
    EXPECT_EQ(c.PCS, "XYZ ");                              // ProfileConnectionSpace
    EXPECT_EQ(c.CreatedDate, QDateTime(QDate(2004, 8, 13), QTime(12, 18, 6))); // ProfileDateTime
    EXPECT_EQ(c.PrimaryPlatform, "Microsoft Corporation"); // PrimaryPlatform MSFT
    EXPECT_EQ(c.Value("dmnd", 1).toBytes(), "lcms");       // DeviceManufacturer
    EXPECT_EQ(c.Value("dmdd", 1).toBytes(), QByteArray(4, '\0')); // DeviceModel (empty)
    EXPECT_EQ(c.StringValue("desc"), "sRGB");              // ProfileDescription
    // DeviceMfgDesc: the file stores a trailing blank, which is kept here.
    EXPECT_EQ(c.StringValue("dmnd", c.Value("dmnd", 2)), "lcms generated ");
    EXPECT_EQ(c.StringValue("dmdd", c.Value("dmdd", 2)), "sRGB");          // DeviceModelDesc
    EXPECT_EQ(c.StringValue("cprt"), "no copyright, use freely");          // ProfileCopyright
    EXPECT_EQ(c.ValueCount("rTRC"), 1);

    const QStringList header = {
        "ICC Color Profile", "    Color Space: RGB ", "    Created Date: 2004-08-13 12:18:06", "    Max Parts: 0",
        "    Part Count: 0", "    PCS: XYZ ", "    Preferred CMM Type: lcms",
        "    Primary Platform: Microsoft Corporation", "    Profile Device: Display Device profile",
        "    Profile Version: 2.3",
    };
    EXPECT_EQ(log.lines.mid(0, 10), header);
    EXPECT_EQ(log.lines.value(10), "    deviceMfgDesc = lcms generated ");
    EXPECT_EQ(log.lines.value(11), "    profileDescription = sRGB");
    EXPECT_EQ(log.lines.value(12), "    deviceModelDesc = sRGB");
    EXPECT_EQ(c.asRawData(), c.RawData);
}

} // namespace
