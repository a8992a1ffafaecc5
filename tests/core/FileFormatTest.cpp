#include "core/FolderitemExtensions.h"
#include "QtPrinters.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// Literal bytes, embedded zeros included.
template <size_t N>
QByteArray raw(const char (&s)[N])
{
    return QByteArray(s, N - 1);
}

QByteArray padded(QByteArray head, int size)
{
    head.append(QByteArray(qMax(0, size - int(head.size())), '\0'));
    return head;
}

QByteArray with(QByteArray bytes, int offset, const QByteArray &insert)
{
    bytes = padded(bytes, offset + int(insert.size()));
    bytes.replace(offset, insert.size(), insert);
    return bytes;
}
} // namespace

TEST(FileFormat, ContentDecidesThenTheName)
{
    TempHome home;
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *code;
        const char *baseType;
    } cases[] = {
        {"a.bin", padded(hex("FFD8FFE0"), 32), "JPG", "Image"},
        {"a.bin", padded(hex("FFD8FFE1"), 32), "JPG", "Image"},
        // Any FF D8 FF start is a JPEG, whatever marker follows.
        {"photo.jpeg", padded(hex("FFD8FFDB"), 32), "JPG", "Image"},
        {"a", padded(hex("49492A00"), 32), "TIF", "Image"},
        {"a", padded(hex("4D4D002A"), 32), "TIF", "Image"},
        {"a", padded(raw("<?xml version"), 32), "XML", "XML"},
        {"a", padded(raw("MThd"), 32), "MID", "MID"},
        {"a", padded(raw("GIF89a"), 32), "GIF", "Image"},
        {"a", padded(raw("%PDF-1.4"), 32), "PDF", "PDF"},
        {"a", padded(raw("8BPS"), 32), "PSD", "Image"},
        {"a", padded(raw(".RMF"), 32), "RMF", "Movie"},
        {"a", padded(raw("RIFF\x10\0\0\0ACON"), 32), "ANI", "ANI"},
        {"a", padded(raw("RIFF\x10\0\0\0" "AVI "), 32), "AVI", "Movie"},
        {"a", padded(raw("RIFF\x10\0\0\0RMID"), 32), "RMI", "RMI"},
        {"a", padded(raw("RIFF\x10\0\0\0WAVE"), 32), "WAV", "Sound"},
        {"x.wav", padded(raw("RIFF\x10\0\0\0WEBP"), 32), "wav", "Sound"}, // unlisted form type: the name
        {"a", padded(hex("D7CDC69A"), 32), "WMF", "Image"},
        {"a", padded(hex("01000000"), 32), "EMF", "Image"},
        {"a", padded(hex("000001BA"), 32), "MPG", "Movie"},
        {"a", padded(hex("89504E470D0A1A0A"), 32), "PNG", "Image"},
        {"b.dat", padded(hex("89504E4700000000"), 32), "dat", "dat"}, // damaged PNG signature
        {"a", padded(raw("{\\rtf1"), 32), "RTF", "RTF"},
        {"a", padded(hex("3026B2758E66CF11A6D900AA0062CE6C"), 32), "ASF", "Movie"},
        {"a", padded(hex("FFFB9000"), 32), "MP3", "Sound"},
        {"a", padded(raw("ID3\x03"), 32), "MP3", "Sound"},
        {"a", with(padded(raw("BM"), 500), 417, hex("FFFB")), "MP3", "Sound"}, // audio tests run before BMP
        {"a", with(padded(raw("BM"), 400), 400 - 128, "TAG"), "MP3", "Sound"},
        {"a", padded(raw("BM"), 40), "BMP", "Image"},
        {"a", padded(raw("\0\0\0\x18" "ftypmp42"), 32), "MP4", "Movie"},
        {"a", padded(raw("\0\0\0\x18" "ftypM4A "), 32), "MP4", "Movie"},
        {"a", padded(raw("\0\0\0\x14" "ftypqt  "), 32), "MOV", "Movie"},
        {"c.3gp", padded(raw("\0\0\0\x14" "ftyp3gp4"), 32), "3gp", "3gp"},
        {"a", padded(raw("\0\0\0\x08" "moov"), 32), "MOV", "Movie"},
        {"a", padded(raw("\0\0\0\x08" "mdat"), 32), "MOV", "Movie"},
        {"a", padded(raw("#!AMR\n"), 32), "AMR", "Sound"},
        {"x.gif", QByteArray(), "gif", "Image"},
        {"photo.jpg copy", padded(raw("nothing here"), 32), "jpg", "Image"},
        {"Scan.TIFF", padded(raw("nothing here"), 32), "TIFF", "TIFF"},
        {"archive.", padded(raw("nothing here"), 32), "", ""},
        {"noextension", padded(raw("nothing here"), 32), "", ""},
        {"pict.pct", padded(raw("nothing here"), 32), "pct", "Image"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString dir = home.file(QString::number(n++));
        QDir().mkpath(dir);
        QFile f(dir + "/" + c.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const FolderItem item(f.fileName());
        EXPECT_EQ(FolderitemExtensions::FileFormat(item), QString(c.code)) << c.name << " " << c.bytes.left(8).toHex().constData();
        EXPECT_EQ(FolderitemExtensions::FileBaseType(item), QString(c.baseType)) << c.name;
    }
}

TEST(FileFormat, UnreadableItemsAndNone)
{
    TempHome home;
    EXPECT_EQ(FolderitemExtensions::FileFormat(FolderItem(home.path())), "NILBINARYSTREAM");
    EXPECT_EQ(FolderitemExtensions::FileBaseType(FolderItem(home.path())), "NILBINARYSTREAM");
    EXPECT_EQ(FolderitemExtensions::FileFormat(FolderItem(home.file("missing.jpg"))), "NILBINARYSTREAM");
    // A named pipe is never opened: no writer would ever come.
    const QString pipe = home.file("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(FolderitemExtensions::FileFormat(FolderItem(pipe)), "NILBINARYSTREAM");
    EXPECT_THROW(FolderitemExtensions::FileFormat(FolderItem()), std::exception);
}

TEST(FileFormat, RealPhotographs)
{
    const QStringList photos = QDir(testDataPath("photos/cameras")).entryList({"*.jpg", "*.JPG", "*.jpeg"}, QDir::Files);
    if (photos.isEmpty())
        GTEST_SKIP() << "no photographs";
    for (const QString &p : photos)
        EXPECT_EQ(FolderitemExtensions::FileFormat(FolderItem(testDataPath("photos/cameras/" + p))), "JPG") << p.toStdString();
}

TEST(FileFormat, ReadAsHex)
{
    QByteArray bytes = hex("0A00FF");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(FolderitemExtensions::ReadAsHex(&buffer, 0), "");
    EXPECT_EQ(FolderitemExtensions::ReadAsHex(&buffer, 2), "0A00");
    EXPECT_EQ(FolderitemExtensions::ReadAsHex(&buffer, 5), "FF"); // bounded by the bytes there
    EXPECT_EQ(FolderitemExtensions::ReadAsHex(nullptr, 0), "");
    EXPECT_THROW(FolderitemExtensions::ReadAsHex(nullptr, 1), std::exception);
}
