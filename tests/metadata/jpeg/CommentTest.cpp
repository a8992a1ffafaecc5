#include "JPEGFixtures.h"

#include "metadata/jpeg/JPEGMetaData.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

QByteArray com(const QByteArray &text)
{
    return segment(0xFE, text);
}

} // namespace

TEST(JPEGComment, Reading)
{
    struct Case {
        const char *what;
        QByteArray file;
        QByteArray comment;
    };
    const Case cases[] = {
        {"after APP0", jpeg({jfifAPP0(), com("hello")}), "hello"},
        {"after the quantisation tables", jpeg({jfifAPP0()}, segment(0xDB, QByteArray(65, 1)) + com("late") + imageTail()),
         "late"},
        {"the first of two", jpeg({com("one"), com("two")}), "one"},
        {"an empty comment", jpeg({com("")}), ""},
        {"none", jpeg({jfifAPP0()}), ""},
        {"not in the compressed data", jpeg({}, imageTail() + com("data")), ""},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "a.jpg", c.file);
        JPEGMetaData meta(path);
        EXPECT_EQ(meta.JPEGComment(), c.comment) << c.what;
        EXPECT_TRUE(meta.triedtoreadjpegcomment) << c.what;
        QFile::remove(path);
        EXPECT_EQ(meta.JPEGComment(), c.comment) << c.what << ": answered without the file";
        EXPECT_TRUE(meta.ErrorMessage.isEmpty()) << c.what;
    }
}

TEST(JPEGComment, ReadingWithoutAFile)
{
    JPEGMetaData none;
    EXPECT_EQ(none.JPEGComment(), "");
    EXPECT_EQ(none.ErrorMessage, "No file set for reading from.");

    QTemporaryDir dir;
    JPEGMetaData missing(dir.filePath("gone.jpg"));
    EXPECT_EQ(missing.JPEGComment(), "");
    EXPECT_EQ(missing.ErrorMessage, "The file \"gone.jpg\" does not exist.");
    EXPECT_FALSE(missing.triedtoreadjpegcomment);
}

TEST(JPEGComment, Writing)
{
    const QByteArray tables = segment(0xDB, QByteArray(65, 1));
    struct Case {
        const char *what;
        QByteArray before;
        QString text;
        QByteArray after;
    };
    const Case cases[] = {
        {"replaces the old one behind APP0", jpeg({jfifAPP0(), com("0123456789")}, tables + imageTail()), "Hi",
         jpeg({jfifAPP0(), com("Hi")}, tables + imageTail())},
        {"moves up behind the head", jpeg({jfifAPP0(), segment(0xE1, "exif"), com("old")}), "new",
         jpeg({jfifAPP0(), com("new"), segment(0xE1, "exif")})},
        {"at the start of image without APP0", jpeg({segment(0xE1, "exif")}), "c",
         jpeg({com("c"), segment(0xE1, "exif")})},
        {"an empty comment", jpeg({jfifAPP0()}), "", jpeg({jfifAPP0(), com("")})},
        {"UTF-8 text", jpeg({}), QString::fromUtf8("Été"), jpeg({com("\xC3\x89t\xC3\xA9")})},
        {"compressed data is left alone", jpeg({}, imageTail() + com("data")), "x",
         jpeg({com("x")}, imageTail() + com("data"))},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "a.jpg", c.before);
        JPEGMetaData meta(path);
        EXPECT_TRUE(meta.setJPEGComment(c.text)) << c.what << ": " << meta.ErrorMessage.toStdString();
        EXPECT_EQ(readAll(path).toHex(' '), c.after.toHex(' ')) << c.what;
        if (!c.text.isEmpty())
            EXPECT_EQ(meta.JPEGComment(), c.text.toUtf8()) << c.what;
    }
}

TEST(JPEGComment, WritingFailures)
{
    QTemporaryDir dir;
    const QByteArray notJPEG("GIF89a....", 10);
    const QString gif = writeFile(dir, "a.gif", notJPEG);
    struct Case {
        const char *what;
        QString file;
        QString text;
        QString message;   // empty: any reason
    };
    const Case cases[] = {
        {"no file", QString(), "x", "No file set for writing to."},
        {"a missing file", dir.filePath("gone.jpg"), "x", "The file \"gone.jpg\" does not exist"},
        {"not a JPEG", gif, "x", {}},
        {"too long for a segment", writeFile(dir, "b.jpg", jpeg({})), QString(65534, u'x'), {}},
    };
    for (const Case &c : cases) {
        const QByteArray before = readAll(c.file);
        JPEGMetaData meta(c.file);
        EXPECT_FALSE(meta.setJPEGComment(c.text)) << c.what;
        if (c.message.isEmpty())
            EXPECT_FALSE(meta.ErrorMessage.isEmpty()) << c.what;
        else
            EXPECT_EQ(meta.ErrorMessage, c.message) << c.what;
        EXPECT_EQ(readAll(c.file), before) << c.what;
    }
}
