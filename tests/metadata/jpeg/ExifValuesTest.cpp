#include "metadata/jpeg/JPEGMetaData.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class Probe : public JPEGMetaData {
public:
    using JPEGMetaData::FormatEXIFData;
    using JPEGMetaData::hxformat;
    using JPEGMetaData::TypeAsInteger;
};

// Number and date texts follow the user's locale; the cases are written for US English.
class ExifValues : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

} // namespace

TEST_F(ExifValues, TextsByTypeAndTag)
{
    struct Case {
        const char *what;
        bool intel;
        const char *tag;
        const char *type;
        QByteArray raw;
        QString text;
    };
    const QByteArray rational28_10 = bytes({0, 0, 0, 28, 0, 0, 0, 10});
    const Case cases[] = {
        {"orientation, big-endian", false, "0112", "0003", "00060000", "90 deg CCW"},
        {"orientation, little-endian", true, "0112", "0003", "00000006", "90 deg CCW"},
        {"orientation out of the table", false, "0112", "0003", "00090000", "9"},
        {"exposure time as stored", false, "829A", "0005", bytes({0, 0, 0, 10, 0, 0, 4, 0xE2}), "10/1250"},
        {"F number", false, "829d", "0005", rational28_10, "2.8"},
        {"F number, little-endian", true, "829D", "0005", bytes({28, 0, 0, 0, 10, 0, 0, 0}), "2.8"},
        {"F number 4/1", false, "829D", "0005", bytes({0, 0, 0, 4, 0, 0, 0, 1}), "4.0"},
        {"focal length", false, "920A", "0005", bytes({0, 0, 0, 58, 0, 0, 0, 10}), "6 mm"},
        {"X resolution", false, "011A", "0005", bytes({0, 0, 0, 72, 0, 0, 0, 1}), "72"},
        {"subject distance", false, "9206", "0005", bytes({0, 0, 1, 94, 0, 0, 0, 100}), "3.50 m"},
        {"exposure bias, signed", false, "9204", "000A", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 3}), "-0.33"},
        {"digital zoom 0/100", false, "a404", "0005", bytes({0, 0, 0, 0, 0, 0, 0, 100}), "Not Used"},
        {"digital zoom 100/50", false, "a404", "0005", bytes({0, 0, 0, 100, 0, 0, 0, 50}), "Not Used"},
        {"digital zoom 200/100", false, "a404", "0005", bytes({0, 0, 0, 200, 0, 0, 0, 100}), "2.00"},
        {"colour space 1", false, "a001", "0003", "00010000", "sRGB"},
        {"colour space 2", false, "A001", "0003", "00020000", "Uncalibrated"},
        {"metering mode 0", false, "9207", "0003", "00000000", "Unknown"},
        {"metering mode 255", false, "9207", "0003", "00FF0000", "Unknown"},
        {"light source 0", false, "9208", "0003", "00000000", "Unknown"},
        {"flash 16", false, "9209", "0003", "00100000", "Flash did not fire, compulsory flash mode"},
        {"flash 8", false, "9209", "0003", "00080000", "Unknown"},
        {"exposure program 8822", false, "8822", "0003", "00020000", "Normal"},
        {"white balance 5", false, "a403", "0003", "00050000", "Manual"},
        {"custom rendered 3", false, "a401", "0003", "00030000", "Custom"},
        {"contrast 3", false, "a408", "0003", "00030000", "3"},
        {"distance range 0", false, "A40c", "0003", "00000000", "Unknown"},
        {"distance range 4", false, "a40c", "0003", "00040000", "4"},
        {"35 mm focal length 0", false, "a405", "0003", "00000000", "0 mm"},
        {"scene type, big-endian", false, "a301", "0007", "01000000", "Directly photographed image"},
        {"scene type, little-endian", true, "a301", "0007", "00000001", "Directly photographed image"},
        {"scene type 2", false, "a301", "0007", "02000000", "Unknown"},
        {"undefined of four bytes", true, "9000", "0007", "00030201", "00030201"},
        {"undefined of more bytes", false, "9286", "0007", QByteArray("ASCII\0\0\0hello", 13),
         QString::fromLatin1("ASCII\0\0\0hello", 13)},
        {"text without its NULs", false, "010F", "0002", QByteArray("Canon\0\0\0", 8), "Canon"},
        {"a hyphen is no date", false, "0132", "0002", QByteArray("2005-03:05 12:34:56\0", 20),
         "2005-03:05 12:34:56"},
        {"LONG", false, "8769", "0004", "000000F0", "240"},
        {"a type outside the table", false, "1234", "000D", "12345678", "12345678"},
        {"rational without its own rule", false, "a20e", "0005", bytes({0, 0, 0x0B, 0xB8, 0, 0, 0, 1}), "3000/1"},
        {"a non-rational on a fraction rule", false, "829A", "0003", "00010000", "0/0"},
        {"SSHORT", false, "9999", "0008", "FFFE0000", "-2"},
        {"BYTE", true, "0000", "0001", "00000007", "7"},
    };
    Probe probe;
    for (const Case &c : cases) {
        probe.Intel = c.intel;
        EXPECT_EQ(probe.FormatEXIFData(c.tag, c.type, c.raw), c.text) << c.what;
    }
}

TEST_F(ExifValues, DatesFollowDateFormat)
{
    Probe probe;
    const QByteArray date("2005:03:05 12:34:56\0", 20);
    const QString expected[] = {"Mar 5, 2005 12:34:56 PM", "3/5/05 12:34:56 PM", "Saturday, March 5, 2005 12:34:56 PM",
                                ""};
    for (int format = 0; format < 4; ++format) {
        probe.DateFormat = format;
        EXPECT_EQ(probe.FormatEXIFData("9003", "0002", date), expected[format]) << "DateFormat " << format;
    }
}

TEST_F(ExifValues, Helpers)
{
    EXPECT_EQ(Probe::hxformat(QByteArray("\x05")), "05");
    EXPECT_EQ(Probe::hxformat(QByteArray("\xAB")), "AB");
    EXPECT_EQ(Probe::TypeAsInteger("000a"), 8);
    EXPECT_EQ(Probe::TypeAsInteger("000A"), 8);
    EXPECT_EQ(Probe::TypeAsInteger("0003"), 2);
    EXPECT_EQ(Probe::TypeAsInteger("000d"), 0);
}
